/*
 * Maps a pause reason to its fixed text, with the enabled check first so that a reason left set
 * while Odia is off yields nothing.
 */
#include "desktop/ui/kit/pause_text.hpp"

namespace quillmark {

std::optional<std::string_view> typing_pause_text(bool enabled, TypingPause pause) {
  if (!enabled) return std::nullopt;
  switch (pause) {
    case TypingPause::None:
      return std::nullopt;
    case TypingPause::PasswordField:
      return PAUSE_PASSWORD_TEXT;
    case TypingPause::Unreachable:
      return PAUSE_UNREACHABLE_TEXT;
    case TypingPause::ProgramOff:
      return PAUSE_PROGRAM_OFF_TEXT;
    case TypingPause::FullScreen:
      return PAUSE_FULL_SCREEN_TEXT;
  }
  return std::nullopt;
}

}  // namespace quillmark
