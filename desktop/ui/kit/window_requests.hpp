#pragma once
// What one native window asks of the others (open the settings window, repaint the bar,
// show the keyboard viewer, ...), so that no window's shell includes another's. The
// window set fills it on the bar thread before it creates any window; every request is
// made and carried out on the bar thread. A request nobody answers does nothing (a
// headless process, native tests).
#include <functional>

#include "desktop/ui/kit/window_handles.hpp"
#include "desktop/settings/appearance_config.hpp"
#include "hook/hook_controller.hpp"

namespace quillmark {

// The one repaint request: how each window is painted again, by its handle. The window
// set answers it for every window; a hidden window is left until it is shown.
struct RepaintPort {
  std::function<void(WindowHandle)> render_bar;
  std::function<void(WindowHandle)> update_tray_icon;  // the tray icon's colour, on the bar's handle
  std::function<void(WindowHandle)> render_confirm;
  std::function<void(WindowHandle)> render_kbd;
  std::function<void(WindowHandle)> render_settings;
};
// Calls the port for every window that exists, in order: bar (then the tray icon's
// colour), exit confirmation, keyboard viewer, settings window.
void repaint_windows(const WindowHandles& handles, const RepaintPort& port);

struct WindowRequests {
  std::function<void()> open_bar;                         // show the bar at home, animate it open
  std::function<void()> frames;                           // something began to animate
  std::function<void(WindowHandle owner)> open_settings;  // on the owner's monitor
  std::function<void()> toggle_viewer;
  std::function<void()> confirm_exit;
  std::function<void()> exit_now;                         // without the confirmation
  RepaintPort repaint;
  std::function<SessionSnapshot()> shown_session;         // the session as the bar last took it
  std::function<UiAppearanceConfig()> shown_appearance;   // the appearance the bar was last handed
};

// Replaces the answers (the window set, at start). Bar thread only.
void set_window_requests(WindowRequests requests);
// The current answers; every member may be empty. Bar thread only.
const WindowRequests& window_requests();

// The appearance the windows show: the one the bar was handed, or (nobody answers) the
// current record.
UiAppearanceConfig windows_appearance();

// Calls a request when it is answered.
template <class... Args>
void ask(const std::function<void(Args...)>& request, Args... args) {
  if (request) request(args...);
}

// The bar painted again, when there is one.
void repaint_bar();

}  // namespace quillmark
