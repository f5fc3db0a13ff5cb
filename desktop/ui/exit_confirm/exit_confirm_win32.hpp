#pragma once
// The exit confirmation window's Win32 shell: opening and painting it, its procedure
// for the bar thread's class registration, and the exit path. Windows builds only.
#include <windows.h>

#include "desktop/ui/exit_confirm/exit_confirm.hpp"

namespace quillmark {

// Opens the window centred on the primary screen, fading in from 0.25, owned by owner;
// while one is open, only brings it to the front (its fade goes on where it was). On
// the bar's thread: the bar's close button and WM_CLOSE, the tray menu's "Exit".
void open_exit_confirmation_window(WindowHandle owner, ConfirmWindowState& state);
// Paints the window from its own state and the current appearance,
// and pushes it to the screen. Bar thread: also the frames while the fade runs (after
// advance_confirm_anim) and the appearance repaint.
void render_confirm_layered(WindowHandle hwnd);

// Never lets an exception reach the system.
LRESULT CALLBACK confirm_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept;

}  // namespace quillmark
