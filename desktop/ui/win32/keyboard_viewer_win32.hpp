#pragma once
// The keyboard layout viewer's window: a fixed-size layered card that lives on the
// floating bar's thread, hidden rather than destroyed.
#include <windows.h>

namespace quillmark {

// Shows the viewer if it is hidden or missing (creating it under the bar the first
// time), hides it if it is visible; the bar is repainted either way. Bar thread only.
void toggle_keyboard_layout_window(HWND bar_window);

LRESULT CALLBACK kbd_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Draws the whole viewer for the current layout and appearance and pushes it to the
// screen. Any thread: the bar context is locked only to read the layout and the close
// button's state.
void render_keyboard_layered(HWND window);

}  // namespace quillmark
