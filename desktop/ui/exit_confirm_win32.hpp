#pragma once
// The exit confirmation window's procedure, for the bar thread's class registration.
// Windows builds only.
#include <windows.h>

namespace quillmark {

// The exit path: the tray icon removed, the whole process ended with code 0. Also what
// the bar does when `quillmark.exe --exit` asks it to end.
[[noreturn]] void exit_application_now();

// Never lets an exception reach the system.
LRESULT CALLBACK confirm_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept;

}  // namespace quillmark
