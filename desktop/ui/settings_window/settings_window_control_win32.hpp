#pragma once
// The Win32 shell of the settings window control: finding the window and the window
// calls the portable steps of settings_window_control.hpp run over. Windows only.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "desktop/ui/settings_window/settings_window_control.hpp"

namespace quillmark {

// The window a route acts on (settings_route_window): the native settings window while
// it is shown, unless the route sizes or clips; else a visible browser window showing
// the settings page (is_settings_browser_window); null when there is neither.
struct FoundSettingsWindow {
  HWND hwnd = nullptr;
  SettingsRouteWindow kind = SettingsRouteWindow::None;
};
FoundSettingsWindow find_settings_window(bool sizes_or_clips = false, RequesterProcess requester = {});
HWND find_settings_hwnd(bool sizes_or_clips = false, RequesterProcess requester = {});

ViewportInsets measure_chrome_viewport_insets(HWND window, float scale);

// Every browser window showing the page, in the system's order, with its process.
struct BrowserWindows {
  std::vector<HWND> windows;
  std::vector<std::uint32_t> processes;
};

// Enumeration callbacks; lparam points at the caller's search state (BrowserWindows,
// PageAreaSearch).
BOOL CALLBACK enum_settings_wnd_proc(HWND window, LPARAM lparam);
BOOL CALLBACK enum_render_child_proc(HWND window, LPARAM lparam);

}  // namespace quillmark
