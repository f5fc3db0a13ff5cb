#pragma once
// The pixels of the tray icon: the logo with the hexagon in the accent colour and a
// white pencil, premultiplied, on a transparent 32 × 32 square.
#include <array>
#include <cstdint>

#include "desktop/ui/render/color.hpp"

namespace quillmark {

inline constexpr int TRAY_ICON_SIZE = 32;
using TrayIconPixels = std::array<std::uint32_t, TRAY_ICON_SIZE * TRAY_ICON_SIZE>;

// Rows top first, words 0xAARRGGBB with premultiplied colour.
TrayIconPixels tray_icon_pixels(Rgb accent);

}  // namespace quillmark
