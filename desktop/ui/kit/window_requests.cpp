#include "desktop/ui/kit/window_requests.hpp"

#include <utility>

#include "desktop/settings/appearance.hpp"

namespace quillmark {

namespace {
// No lock: set and read on the bar thread only.
WindowRequests& answers() {
  static WindowRequests requests;
  return requests;
}
}  // namespace

void set_window_requests(WindowRequests requests) { answers() = std::move(requests); }

const WindowRequests& window_requests() { return answers(); }

void repaint_windows(const WindowHandles& h, const RepaintPort& port) {
  const auto call = [](const std::function<void(WindowHandle)>& f, WindowHandle w) {
    if (w != 0 && f) f(w);
  };
  call(port.render_bar, h.bar);
  call(port.update_tray_icon, h.bar);
  call(port.render_confirm, h.confirm);
  call(port.render_kbd, h.kbd);
  call(port.render_settings, h.settings);
}

void repaint_bar() {
  const WindowHandle bar = OPEN_WINDOWS.bar.load(std::memory_order_acquire);
  if (bar != 0) ask(answers().repaint.render_bar, bar);
}

UiAppearanceConfig windows_appearance() {
  const auto& shown = answers().shown_appearance;
  return shown ? shown() : get_appearance();
}

}  // namespace quillmark
