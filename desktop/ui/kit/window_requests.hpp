#pragma once
// What one native window asks of the others (open the settings window, repaint the bar,
// show the keyboard viewer, ...), so that no window's shell includes another's. The
// window set fills it on the bar thread before it creates any window; every request is
// made and carried out on the bar thread. A request nobody answers does nothing (a
// headless process, native tests).
#include <functional>

#include "desktop/ui/kit/bar_context.hpp"

namespace quillmark {

struct WindowRequests {
  std::function<void()> open_bar;                         // show the bar at home, animate it open
  std::function<void()> repaint_bar;
  std::function<void()> frames;                           // something began to animate
  std::function<void(WindowHandle owner)> open_settings;  // on the owner's monitor
  std::function<void()> toggle_viewer;
  std::function<void()> confirm_exit;
  std::function<void()> exit_now;                         // without the confirmation
  std::function<void(WindowHandle)> repaint_confirm;
  std::function<void(WindowHandle)> repaint_viewer;
  std::function<void(WindowHandle)> repaint_settings;
};

// Replaces the answers (the window set, at start). Bar thread only.
void set_window_requests(WindowRequests requests);
// The current answers; every member may be empty. Bar thread only.
const WindowRequests& window_requests();

// Calls a request when it is answered.
template <class... Args>
void ask(const std::function<void(Args...)>& request, Args... args) {
  if (request) request(args...);
}

}  // namespace quillmark
