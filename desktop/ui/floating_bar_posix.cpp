// Off Windows there are no native windows: no bar is ever created, so there is no
// earlier instance's bar to find and nothing to repaint.
#include "desktop/ui/floating_bar.hpp"

namespace quillmark {

RepaintPort native_repaint_port() { return {}; }

void post_to_bar(WindowHandle, std::uint32_t) {}

void spawn_floating_bar(HookController, std::uint16_t) {}

bool focus_existing_bar_window() { return false; }

}  // namespace quillmark
