#pragma once
// What the bar and the tray tip say while keys are not composed where they go.
#include <optional>
#include <string_view>

#include "hook/hook_controller.hpp"

namespace quillmark {

inline constexpr std::string_view PAUSE_PASSWORD_TEXT = "Odia paused in password fields";
inline constexpr std::string_view PAUSE_UNREACHABLE_TEXT = "Odia not available in this window (administrator)";
inline constexpr std::string_view PAUSE_PROGRAM_OFF_TEXT = "Odia off in this program";
inline constexpr std::string_view PAUSE_FULL_SCREEN_TEXT = "Odia paused in full screen";

// Said instead of the typing state while Odia is on but paused; none otherwise (with
// Odia off nothing is composed anywhere, so nothing is paused).
std::optional<std::string_view> typing_pause_text(bool enabled, TypingPause pause);

}  // namespace quillmark
