// Off Windows there are no native windows. These are the only entry points that parts
// built everywhere call: no bar is ever created, so there is no earlier instance's bar
// to find and nothing to repaint, and there is never a settings window to act on.
#include "desktop/ui/bar/floating_bar.hpp"
#include "desktop/ui/settings_window/settings_window_control.hpp"

namespace quillmark {

void notify_appearance_changed(const UiAppearanceConfig&) {}

void spawn_floating_bar(HookController) {}

bool focus_existing_bar_window() { return false; }

bool drag_settings_window(RequesterProcess) { return false; }
bool close_settings_window(RequesterProcess) { return false; }
bool move_settings_window_by(std::int32_t, std::int32_t, RequesterProcess) { return false; }
bool minimize_settings_window(RequesterProcess) { return false; }
bool apply_settings_window_frame(std::int32_t, std::int32_t, std::int32_t, bool, float, RequesterProcess) { return false; }

}  // namespace quillmark
