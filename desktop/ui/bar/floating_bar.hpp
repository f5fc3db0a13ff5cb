#pragma once
// The entry points the rest of the program calls to reach the native windows. The
// windows live on the bar thread, owned by the window set (kit/window_set_win32); off
// Windows there is no bar, and every entry point does what a missing bar means.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "desktop/settings/appearance.hpp"
#include "desktop/ui/kit/window_handles.hpp"
#include "hook/hook_controller.hpp"

namespace quillmark {

inline constexpr const char* BAR_THREAD_NAME = "quillmark-floating-bar";
inline constexpr const char* BAR_PANIC_FILE = "quillmark_bar_panic.log";
inline constexpr std::string_view BAR_WINDOW_TITLE = "Quillmark Odia — Desktop IME";

// Hands the windows a new appearance: the bar thread keeps it and every open native
// window repaints with it there. Any thread (on the bar thread itself it is carried out
// at once); does nothing while there is no bar (headless run, or before the bar thread
// has made it). The program's start-up makes it the appearance listener.
void notify_appearance_changed(const UiAppearanceConfig& config);

// Starts the bar's thread and returns once the bar window exists, has failed, or a
// few seconds have passed (the caller then lets go of its InstanceClaim); a thread
// that cannot be started is ignored.
void spawn_floating_bar(HookController hook);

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
