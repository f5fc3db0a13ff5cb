#pragma once
// The floating bar module: the entry points the rest of the program calls. The
// windows themselves live on the bar's thread (floating_bar_win32); off Windows
// there is no bar, and every entry point does what a missing bar means.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "desktop/settings/appearance.hpp"
#include "desktop/ui/kit/bar_context.hpp"
#include "hook/hook_controller.hpp"

namespace quillmark {

inline constexpr const char* BAR_THREAD_NAME = "quillmark-floating-bar";
inline constexpr const char* BAR_PANIC_FILE = "quillmark_bar_panic.log";
inline constexpr std::string_view BAR_WINDOW_TITLE = "Quillmark Odia — Desktop IME";

// Tells the bar thread that the appearance changed; every open native window repaints
// there. Any thread; does nothing while no bar context exists (headless run, or before
// the bar thread has started). The program's start-up makes it the appearance listener.
void notify_appearance_changed();
// Posts one of the private messages to the bar window (nothing off Windows or without one).
void post_to_bar(WindowHandle bar, std::uint32_t message);

// What the repaint does for each open window, in order: bar (then the tray icon's
// colour), exit confirmation, keyboard viewer, settings window.
struct RepaintPort {
  std::function<void(WindowHandle)> render_bar;
  std::function<void(WindowHandle)> update_tray_icon;
  std::function<void(WindowHandle)> render_confirm;
  std::function<void(WindowHandle)> render_kbd;
  std::function<void(WindowHandle)> render_settings;
};
// Calls the port for every window that exists; BAR_CTX must not be held.
void repaint_windows(const WindowHandles& handles, const RepaintPort& port);

// Starts the bar's thread and returns once the bar window exists, has failed, or a
// few seconds have passed (the caller then lets go of its InstanceClaim); a thread
// that cannot be started is ignored.
void spawn_floating_bar(HookController hook, std::uint16_t ui_port);

// Finds another process's bar by its class and asks it to come forward (and to open
// its settings window when the command line asks for that). True when one was found:
// the caller then exits. Start-up holds its InstanceClaim around the search.
bool focus_existing_bar_window();

// Whether the command line asks for the native settings window at start.
bool wants_open_settings(std::span<const std::string> args);

// The crash record's text for a failure caught on the bar thread.
std::string panic_log_text(const std::exception_ptr& failure);
// Writes it to BAR_PANIC_FILE in dir, replacing the file; errors are ignored.
void write_panic_log(const std::filesystem::path& dir, std::string_view text);
// Runs body, and on a failure that unwinds writes the crash record into dir.
void run_guarded(const std::function<void()>& body, const std::filesystem::path& dir);

}  // namespace quillmark
