#include "desktop/ui/keyboard_viewer_win32.hpp"

namespace quillmark {

// The window arrives with the bar context; until then the viewer does nothing.
void toggle_keyboard_layout_window(HWND) {}

LRESULT CALLBACK kbd_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

void render_keyboard_layered(HWND) {}

}  // namespace quillmark
