#pragma once
// The floating bar's Win32 shell: the window procedure, the frame timer, the paint and
// the news from other threads. The decisions are in bar_state and bar_paint; this only
// feeds them and carries out their answers. The window set starts it. Windows builds only.
#include <windows.h>

#include "desktop/settings/appearance_config.hpp"
#include "desktop/ui/bar/bar_state.hpp"
#include "desktop/ui/render/color.hpp"
#include "desktop/ui/bar/floating_bar.hpp"
#include "desktop/ui/kit/window_handles.hpp"
#include "desktop/ui/tray/tray_icon_win32.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"

namespace quillmark {

inline constexpr UINT_PTR FRAME_TIMER_ID = 201;
inline constexpr UINT FRAME_PERIOD_MS = 16;

// The bar window's own state: its portable part (zones, animation, the session shown),
// its drag, its tray icon, whether the frame timer runs and the pointer's
// leaving is asked for, and the event hooks that tell it of the window in front. Owned
// by the window set and handed to the bar's procedure at creation; bar thread only, so
// no lock.
struct BarWindowState {
  BarState bar;
  UiAppearanceConfig appearance;  // as last handed, with its colours
  ThemeColors theme;
  HookController hook;
  ConfirmWindowState* confirm = nullptr;  // the confirmation's state: the bar's frames carry its fade
  NoActivateDrag drag;
  TrayIcon tray;
  bool frames_running = false;
  bool tracking_leave = false;
  bool stepped_aside = false;  // hidden for a full screen, to be shown when it leaves
  bool hook_failed = false;    // as last told: nothing is typed, the strip says so
  HWINEVENTHOOK foreground_hook = nullptr;
  HWINEVENTHOOK title_hook = nullptr;
  DWORD title_pid = 0;
};

// The bar keeps the appearance it is handed, its colours resolved once.
void take_appearance(BarWindowState& state, const UiAppearanceConfig& config);

// Creates the bar (its class registered), shows it at its home and starts telling it
// of session and foreground changes. Null when it cannot be created. Bar thread.
HWND create_floating_bar(BarWindowState& state);
// The bar thread's message loop, for every native window; counts its wake-ups.
void run_bar_message_loop();

LRESULT CALLBACK bar_wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Paints the whole bar from its own state and the current appearance. Bar thread.
void render_layered_bar(HWND hwnd);
// One frame of the timer, which runs only while something animates.
void on_frame_tick(HWND hwnd);
// Shows the bar at its home position and animates it open.
void trigger_open_animation(HWND hwnd);

}  // namespace quillmark
