#pragma once
// The floating bar's Win32 shell: the bar thread, the window procedure, the frame
// timer, the paint and the single-instance hand-over. The decisions are in
// bar_state and bar_paint; this only feeds them and carries out their answers.
// Windows builds only.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "desktop/ui/bar_context.hpp"
#include "hook/hook_controller.hpp"

namespace quillmark {

inline constexpr UINT_PTR FRAME_TIMER_ID = 201;
inline constexpr UINT FRAME_PERIOD_MS = 16;
// Adding the tray icon again after the shell refused it, every 2 s for a minute.
inline constexpr UINT_PTR TRAY_RETRY_TIMER_ID = 202;
inline constexpr UINT TRAY_RETRY_MS = 2000;
inline constexpr int TRAY_RETRY_LIMIT = 30;

// The bar thread's body: registers the window classes, fills BAR_CTX, creates and
// shows the bar and runs the message loop of every native window. window_ready is
// called once the bar is shown; when it cannot be created the function returns at
// once without calling it.
void run_floating_bar(HookController hook, std::uint16_t ui_port, const std::function<void()>& window_ready = {});

LRESULT CALLBACK wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Paints the whole bar from BAR_CTX and the current appearance. Any thread.
void render_layered_bar(HWND hwnd);
// One 16 ms step; also run at once after a click so the bar shows its effect.
void on_frame_tick(HWND hwnd);
// Shows the bar at its home position and animates it open.
void trigger_open_animation(HWND hwnd);

// Finds another process's bar by its class and asks it to come forward, on a
// short-lived thread of its own. True when one was found.
bool focus_existing_bar_window();

}  // namespace quillmark
