#pragma once
// The floating bar's Win32 shell: the window procedure, the frame timer, the paint and
// the news from other threads. The decisions are in bar_state and bar_paint; this only
// feeds them and carries out their answers. The window set starts it. Windows builds only.
#include <windows.h>

#include "desktop/ui/kit/bar_context.hpp"
#include "desktop/ui/bar/floating_bar.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"

namespace quillmark {

inline constexpr UINT_PTR FRAME_TIMER_ID = 201;
inline constexpr UINT FRAME_PERIOD_MS = 16;
// Adding the tray icon again after the shell refused it, every 2 s for a minute.
inline constexpr UINT_PTR TRAY_RETRY_TIMER_ID = 202;
inline constexpr UINT TRAY_RETRY_MS = 2000;
inline constexpr int TRAY_RETRY_LIMIT = 30;

// The bar window's own state: its drag, the tray icon's retries, whether the frame
// timer runs and the pointer's leaving is asked for, and the event hooks that tell it
// of the window in front. Owned by the window set and handed to the bar's procedure at
// creation; bar thread only, so no lock.
struct BarWindowState {
  NoActivateDrag drag;
  int tray_retries = 0;
  bool frames_running = false;
  bool tracking_leave = false;
  HWINEVENTHOOK foreground_hook = nullptr;
  HWINEVENTHOOK title_hook = nullptr;
  DWORD title_pid = 0;
};

// Creates the bar (its class registered), shows it at its home and starts telling it
// of session and foreground changes. Null when it cannot be created. Bar thread.
HWND create_floating_bar(BarWindowState& state);
// The bar thread's message loop, for every native window; counts its wake-ups.
void run_bar_message_loop();

// The windows' repaint, on the bar thread.
RepaintPort native_repaint_port();

LRESULT CALLBACK wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Paints the whole bar from BAR_CTX and the current appearance. Bar thread.
void render_layered_bar(HWND hwnd);
// One frame of the timer, which runs only while something animates.
void on_frame_tick(HWND hwnd);
// Shows the bar at its home position and animates it open.
void trigger_open_animation(HWND hwnd);

}  // namespace quillmark
