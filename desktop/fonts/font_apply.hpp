#pragma once
// Applying a chosen font to the program the user was last working in: the selection,
// the target window the bar records, the apply jobs (one at a time, only the latest
// selection's result kept), the PowerShell script and its command line.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/encoding.hpp"
#include "desktop/fonts/font_catalog.hpp"

namespace quillmark {

std::string_view enc_label(std::optional<FontEncoding> encoding);

// Makes font_name the active font and, with auto-apply on, starts the apply job for the
// last recorded target window. Returns the implied encoding and a fresh catalog.
std::pair<std::optional<FontEncoding>, SystemFontCatalog> select_and_sync_font(const std::string& font_name);
void set_auto_apply_to_apps(bool enabled);

// Whether a foreground window report may become the target (own windows, the desktop
// and empty titles never do).
bool is_recordable_target(std::intptr_t hwnd, std::uint32_t pid, std::uint32_t own_pid, std::string_view title);
// Called every frame tick; never creates the state and never waits for its lock.
void record_external_foreground_window(std::intptr_t hwnd, std::uint32_t pid, std::string title);
// The process of the last window recorded so, 0 when none was (or the fonts are not
// scanned yet): the program the user was in before opening one of ours.
std::uint32_t last_external_process_id();

// Runs the apply script against the running programs and returns the status message.
std::string apply_font_to_external_apps(const std::string& font_name, std::intptr_t target_hwnd,
                                        std::uint32_t target_pid);

// Escapings: doubling of every quote PowerShell recognises (U+0027, U+2018..U+201B);
// JavaScript single-quoted literal (backslash and quote escaped, line breaks as escapes).
std::string escape_powershell_single_quoted(std::string_view text);
std::string escape_javascript_single_quoted(std::string_view text);
std::string build_apply_script(std::string_view font_name);
// A hung program (a modal dialog, a stuck COM call) must not hold the job forever.
inline constexpr std::chrono::seconds APPLY_SCRIPT_TIMEOUT{30};

// What running the apply script gave.
struct ScriptRun {
  enum class Status : std::uint8_t { NotStarted, Finished, TimedOut };
  Status status = Status::NotStarted;
  std::string output;  // standard output; after a time-out what had arrived

  ScriptRun() = default;
  ScriptRun(std::nullopt_t) {}
  // A finished run with this output; none: not started.
  ScriptRun(std::optional<std::string> finished)
      : status(finished ? Status::Finished : Status::NotStarted), output(finished.value_or("")) {}
  static ScriptRun timed_out(std::string partial) {
    ScriptRun r;
    r.status = Status::TimedOut;
    r.output = std::move(partial);
    return r;
  }
  bool started() const { return status != Status::NotStarted; }
};

// The message for a run: its trimmed output, the fallback when it was not started or
// printed nothing, the time-out message when it was ended.
std::string apply_message_from_output(std::string_view font_name, const ScriptRun& run);
std::string apply_timeout_message(std::string_view font_name);

inline constexpr std::string_view POWERSHELL_RELATIVE_PATH = "WindowsPowerShell\\v1.0\\powershell.exe";
std::vector<std::string> powershell_arguments(const std::string& script);
// One Windows command line whose standard parsing gives back exactly these arguments.
std::string quote_windows_command_line(std::span<const std::string> argv);

// The platform side of applying: raising the target window and running PowerShell.
// Replaceable in tests.
struct ExternalAppHooks {
  std::function<void(std::intptr_t hwnd)> bring_to_foreground;
  std::function<ScriptRun(const std::string& script)> run_script;
};
void set_external_app_hooks_for_testing(std::optional<ExternalAppHooks> hooks);

namespace font_platform {
void bring_to_foreground(std::intptr_t hwnd);
ScriptRun run_powershell_script(const std::string& script, std::chrono::milliseconds timeout);
// Runs program with argv (argv[0] included) hidden, reads its output to the end and
// waits for it, at most `timeout`; then it is ended, with every process it started.
// The child gets only its standard handles. Not started: the program is missing.
ScriptRun run_hidden_capture(const std::string& program, std::span<const std::string> argv,
                             std::chrono::milliseconds timeout);
std::uint32_t current_process_id();
void name_current_thread(const std::string& name);
}  // namespace font_platform

}  // namespace quillmark
