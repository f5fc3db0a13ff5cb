#include "desktop/ui/settings_window_control.hpp"

namespace quillmark {

// No windows here: there is never a settings window to act on.
bool drag_settings_window() { return false; }
bool close_settings_window() { return false; }
bool move_settings_window_by(std::int32_t, std::int32_t) { return false; }
bool minimize_settings_window() { return false; }
bool apply_settings_window_frame(std::int32_t, std::int32_t, std::int32_t, bool, float) { return false; }

}  // namespace quillmark
