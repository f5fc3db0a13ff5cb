#include "desktop/ui/bar/floating_bar.hpp"

#include <fstream>

#include "desktop/ui/kit/messages.hpp"

namespace quillmark {

void notify_appearance_changed() {
  // Never creates the context: a headless run has none and repaints nothing.
  if (!BAR_CTX.get()) return;
  post_to_bar(copy_window_handles(BAR_CTX).bar, WM_APP_APPEARANCE_CHANGED);
}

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

bool wants_open_settings(std::span<const std::string> args) {
  for (const std::string& arg : args)
    if (arg == "--open-settings") return true;
  return false;
}

std::string panic_log_text(const std::exception_ptr& failure) {
  std::string message = "Unknown panic in floating bar";
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (const std::string& s) {
    message = s;
  } catch (const char* s) {
    if (s) message = s;
  } catch (...) {
  }
  return "PANIC: " + message + "\n";
}

void write_panic_log(const std::filesystem::path& dir, std::string_view text) {
  std::ofstream out(dir / BAR_PANIC_FILE, std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void run_guarded(const std::function<void()>& body, const std::filesystem::path& dir) {
  try {
    body();
  } catch (...) {
    // Anything else the thread could do here might fail the same way.
    try {
      write_panic_log(dir, panic_log_text(std::current_exception()));
    } catch (...) {
    }
  }
}

}  // namespace quillmark
