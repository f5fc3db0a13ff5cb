#pragma once
// The keyboard layout viewer's window: a fixed-size layered card that lives on the
// floating bar's thread, hidden rather than destroyed.
#include <windows.h>

#include "desktop/ui/keyboard_viewer/keyboard_viewer.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"

namespace quillmark {

// Shows the viewer if it is hidden or missing (creating it under the bar the first
// time), hides it if it is visible; the bar is repainted either way. Bar thread only.
// The viewer window's own state: its close button and its drag. Owned by the window
// set, handed to the window's procedure at creation; bar thread only, so no lock.
struct KbdWindowState {
  WindowHandle window = 0;  // created once, then hidden and shown
  KbdCloseState close;
  NoActivateDrag drag;
};

void toggle_keyboard_layout_window(HWND bar_window, KbdWindowState& state);

LRESULT CALLBACK kbd_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Draws the whole viewer for the current layout and appearance and pushes it to the
// screen, the layout as the bar last took it from the session. Bar thread.
void render_keyboard_layered(HWND window);

}  // namespace quillmark
