/*
 * Runs all native windows on one thread and connects them through a table of callbacks, so that a
 * window asks for an action without knowing who carries it out. spawn_floating_bar starts that
 * thread and waits a limited time for its signal; run_window_set prepares the thread, fills the
 * shared window states, installs the callbacks, creates the bar and stays in the message loop. A
 * second start of the program uses focus_existing_bar_window instead, which finds the running bar
 * by its class name and posts messages to it.
 */
#include "desktop/ui/window_set_win32.hpp"

#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/settings/appearance.hpp"
#include "desktop/ui/bar/bar_state.hpp"
#include "desktop/ui/exit_confirm/exit_confirm.hpp"
#include "desktop/ui/exit_confirm/exit_confirm_win32.hpp"
#include "desktop/ui/bar/floating_bar.hpp"
#include "desktop/ui/bar/floating_bar_win32.hpp"
#include "desktop/ui/kit/interactive_desktop.hpp"
#include "desktop/ui/tray/tray_icon_win32.hpp"
#include "desktop/ui/settings_window/words_editor_win32.hpp"
#include "desktop/ui/keyboard_viewer/keyboard_viewer_win32.hpp"
#include "desktop/ui/settings_window/settings_window_win32.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"
#include "desktop/ui/kit/window_requests.hpp"
#include "hook/win32_hook.hpp"

namespace quillmark {

namespace {

// How long spawn_floating_bar waits for the bar window before it returns.
constexpr auto BAR_READY_WAIT = std::chrono::seconds(10);

// The program's own name comes first, as in argv. CommandLineToArgvW returns a single block, so
// one LocalFree releases it after each argument has been converted; when it fails the list is
// empty.
std::vector<std::string> command_line_args() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return args;
  for (int i = 0; i < count; ++i) args.push_back(from_wide(argv[i]));
  LocalFree(argv);
  return args;
}

// A class must be registered before a window of it can be created, so this runs ahead of
// create_floating_bar. BAR_CLASS_NAME is also what focus_existing_bar_window searches for from
// another process.
void register_window_classes() {
  register_window_class(BAR_CLASS_NAME, bar_wnd_proc);
  register_window_class(CONFIRM_CLASS_NAME, confirm_wnd_proc);
  register_window_class(KBD_VIEWER_CLASS_NAME, kbd_wnd_proc);
  register_window_class(SETTINGS_WINDOW_CLASS_NAME, settings_wnd_proc);
  register_window_class(WORDS_EDITOR_CLASS_NAME, words_editor_wnd_proc);
}

// Each window's own state, kept here for as long as the bar thread runs and handed to
// the window's procedure when the window is created.
struct WindowStates {
  BarWindowState bar;
  ConfirmWindowState confirm;
  KbdWindowState viewer;
  SettingsWindowState settings = make_settings_window_state();
};

// Built on the first call and kept until the process ends, so the references handed to windows and
// callbacks stay valid.
WindowStates& window_states() {
  static WindowStates states;  // bar thread only
  return states;
}

// Every window's requests of the others, answered by the window that can.
WindowRequests requests_of_windows() {
  WindowRequests asks;
  // The handle is read again at each request, because the callbacks are installed before the bar
  // exists. While it is null, open_bar and frames do nothing.
  const auto bar = [] { return to_hwnd(OPEN_WINDOWS.bar.load(std::memory_order_acquire)); };
  asks.open_bar = [bar] {
    if (HWND b = bar()) trigger_open_animation(b);
  };
  asks.frames = [bar] {
    // Posting returns at once and leaves the work to the bar's own message loop.
    if (HWND b = bar()) PostMessageW(b, WM_APP_ANIMATE, 0, 0);
  };
  asks.open_settings = [](WindowHandle owner) {
    open_native_settings_window(to_hwnd(owner), window_states().settings);
  };
  asks.toggle_viewer = [bar] { toggle_keyboard_layout_window(bar(), window_states().viewer); };
  asks.confirm_exit = [] {
    open_exit_confirmation_window(OPEN_WINDOWS.bar.load(std::memory_order_acquire), window_states().confirm);
  };
  // ExitProcess does not return, so removing the tray icon is handed over as a separate step that
  // can be done before it.
  asks.exit_now = [] {
    exit_application(OPEN_WINDOWS.bar.load(std::memory_order_acquire),
                     ExitSteps{[](WindowHandle bar) { TrayIcon::remove(to_hwnd(bar)); }, [] { ExitProcess(0); }});
  };
  asks.repaint.render_bar = [](WindowHandle w) { render_layered_bar(to_hwnd(w)); };
  asks.repaint.update_tray_icon = [](WindowHandle w) { window_states().bar.tray.update_icon(to_hwnd(w)); };
  asks.repaint.render_confirm = [](WindowHandle w) { render_confirm_layered(w); };
  asks.repaint.render_kbd = [](WindowHandle w) { render_keyboard_layered(to_hwnd(w)); };
  asks.repaint.render_settings = [](WindowHandle w) {
    // A hidden settings window is not drawn.
    if (IsWindowVisible(to_hwnd(w))) render_settings_layered(to_hwnd(w));
  };
  asks.shown_session = [] { return window_states().bar.bar.shown; };
  asks.shown_appearance = [] { return window_states().bar.appearance; };
  return asks;
}

}  // namespace

void run_window_set(HookController hook, const std::function<void()>& window_ready) {
  // This comes before any window is created, since Windows refuses to move a thread to another
  // desktop once it owns a window.
  attach_thread_to_interactive_desktop();
  join_access_apartment();
  register_embedded_inter_font();
  const TypingConfig config = hook.get_config();
  WindowStates& states = window_states();
  // The appearance is stored first because the opacity on the next line is worked out from it.
  take_appearance(states.bar, get_appearance());
  states.bar.bar = make_bar_state(config, target_opacity_for(states.bar.appearance, false));
  states.bar.confirm = &states.confirm;
  // The bar gets a copy and the settings state takes the original, so hook must not be used after
  // these two lines; the configuration was read from it above.
  states.bar.hook = hook;
  states.settings.hook = std::move(hook);

  register_window_classes();
  // Installed before the bar is created, so that messages handled during its creation already find
  // their callbacks.
  set_window_requests(requests_of_windows());
  HWND bar = create_floating_bar(window_states().bar);
  if (bar == nullptr) return;
  if (window_ready) window_ready();

  // Opened only after window_ready, so a starter waiting in spawn_floating_bar is not held up by
  // the settings window.
  if (wants_open_settings(command_line_args())) open_native_settings_window(bar, window_states().settings);
  run_bar_message_loop();
}

void spawn_floating_bar(HookController hook) {
  struct Signal {
    std::promise<void> promise;
    std::atomic<bool> sent{false};
    void send() {
      // Setting a promise twice throws, and send is called up to twice: when the bar is shown and
      // when the thread's body ends. The exchange lets only the first call through.
      if (!sent.exchange(true)) promise.set_value();
    }
  };
  // Shared ownership, because the thread is detached and may still send after this function has
  // stopped waiting and returned.
  auto signal = std::make_shared<Signal>();
  std::future<void> ready = signal->promise.get_future();
  try {
    std::thread([hook = std::move(hook), signal]() mutable {
      set_current_thread_name(BAR_THREAD_NAME);
      std::error_code ec;
      std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
      run_guarded([&] { run_window_set(std::move(hook), [&] { signal->send(); }); }, temp);
      // Reached also when the bar could not be created, so the caller does not sit out the full
      // ten seconds.
      signal->send();
    }).detach();
  } catch (const std::system_error&) {
    // The thread could not be started, so no signal will come and there is nothing to wait for.
    return;
  }
  // The result is not looked at: the caller goes on whether the bar was shown, failed or is still
  // starting.
  ready.wait_for(BAR_READY_WAIT);
}

bool focus_existing_bar_window() {
  bool found = false;
  try {
    // A fresh thread owns no windows and can therefore change desktop, while the caller's thread
    // keeps its own. The join below ends it before found goes out of scope.
    std::thread([&found] {
      attach_thread_to_interactive_desktop();
      HWND bar = FindWindowW(BAR_CLASS_NAME, nullptr);
      if (bar == nullptr) return;
      // The bar shows itself without taking the keyboard; a settings window it opens
      // may come to the front, as this start was the user's own doing.
      DWORD pid = 0;
      // The permission is given before the messages are posted, so that it is in place when the
      // other process handles them.
      if (GetWindowThreadProcessId(bar, &pid) != 0 && pid != 0) AllowSetForegroundWindow(pid);
      PostMessageW(bar, WM_APP_OPEN_BAR, 0, 0);
      // Posted after the open request, and messages from one thread to one window arrive in order,
      // so the bar opens first.
      if (wants_open_settings(command_line_args())) PostMessageW(bar, WM_APP_OPEN_SETTINGS, 0, 0);
      found = true;
    }).join();
  } catch (...) {
    return false;  // the probe could not run: nothing was found
  }
  return found;
}

}  // namespace quillmark
