#pragma once
// The native settings window's clickable areas. BarContext keeps the one under the
// pointer and the one pressed; the settings window defines the rest of the zones.
#include <cstdint>

namespace quillmark {

enum class SettingsZone : std::uint8_t { None };

}  // namespace quillmark
