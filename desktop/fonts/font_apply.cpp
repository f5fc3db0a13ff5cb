#include "desktop/fonts/font_apply.hpp"

#include <mutex>
#include <system_error>
#include <thread>

#include "core/text.hpp"

namespace quillmark {

namespace {

std::mutex& hooks_mutex() {
  static std::mutex m;
  return m;
}
// Read and written under hooks_mutex. An engaged value replaces the platform calls altogether, so
// a hook left empty means that step is skipped, not done for real.
std::optional<ExternalAppHooks>& hooks_override() {
  static std::optional<ExternalAppHooks> h;
  return h;
}

}  // namespace

// ---------- selection and target recording ----------

std::string_view enc_label(std::optional<FontEncoding> encoding) {
  return encoding ? encoding_short_name(*encoding) : "System Font";
}

namespace {

// The selection under the lock: the state's new values, the implied encoding, and the
// request to start a job with when none is running (a running one takes it next).
std::pair<std::optional<FontEncoding>, std::optional<ApplyRequest>> select_font(const std::string& font_name) {
  std::optional<FontEncoding> matched;
  std::optional<ApplyRequest> start;
  {
    GuardedFontState& g = state_mutex();
    std::lock_guard lock(g.mutex);
    FontManagerState& s = g.state;
    s.active_font = font_name;
    // Counted even when auto-apply is off, so that a job still running for an earlier font can no
    // longer overwrite this selection's message.
    const std::uint64_t selection = ++g.jobs.latest_selection;
    if (s.auto_apply_to_apps) {
      ApplyRequest request{font_name, s.last_target_hwnd, s.last_target_pid, selection};
      if (g.jobs.running) {
        // Replaces a request that has not started: with A running, choosing B and then C leaves
        // only C, and B is never applied.
        g.jobs.pending = std::move(request);
      } else {
        // Set under the same lock that found it false, so two selections cannot both start a
        // worker. The caller now has to start one or clear the flag again.
        g.jobs.running = true;
        start = std::move(request);
      }
    }
    bool found = false;
    for (const auto& f : s.cached_fonts) {
      if (ascii_iequals(f.name, font_name)) {
        matched = f.encoding;
        found = true;
        break;
      }
    }
    // The name is classified only when the catalog has no such font; a cached entry's encoding is
    // taken as it stands.
    if (!found) matched = corresponding_encoding(classify_font_by_name(font_name));
    s.last_sync_message =
        "Selected '" + font_name + "' (" + std::string(enc_label(matched)) + ") \u2014 syncing to active app...";
  }
  return {matched, std::move(start)};
}

// Runs requests one after the other until none is pending. A result is stored only
// while its selection is still the latest one.
void run_apply_jobs(ApplyRequest job) {
  for (;;) {
    // Runs without the state lock, since the script may take until its timeout and selections must
    // still get through meanwhile.
    std::string message = apply_font_to_external_apps(job.font_name, job.target_hwnd, job.target_pid);
    GuardedFontState& g = state_mutex();
    std::lock_guard lock(g.mutex);
    // If selection 5 finishes after 6 was made, latest_selection is 6 and the result of 5 is
    // dropped.
    if (job.selection == g.jobs.latest_selection) g.state.last_sync_message = std::move(message);
    // Looking for a pending request and clearing running happen under one lock. A new selection
    // therefore either leaves its request before this check or finds running false and starts its
    // own worker; none is stranded in between.
    if (!g.jobs.pending) {
      g.jobs.running = false;
      return;
    }
    job = std::move(*g.jobs.pending);
    // A moved-from optional still holds a value, so without the reset the loop would never see
    // pending as empty.
    g.jobs.pending.reset();
  }
}

}  // namespace

// Returns without waiting for the script: the detached worker stores its result in
// last_sync_message later.
std::pair<std::optional<FontEncoding>, SystemFontCatalog> select_and_sync_font(const std::string& font_name) {
  auto [matched, start] = select_font(font_name);
  // Taken before the apply job starts, so the reply carries the selection message
  // and never a result the job happened to store first.
  SystemFontCatalog catalog = get_font_catalog(false);
  if (start) {
    try {
      std::thread(run_apply_jobs, std::move(*start)).detach();
    } catch (const std::system_error&) {
      // No thread to be had: the font is selected all the same, only not applied.
      GuardedFontState& g = state_mutex();
      std::lock_guard lock(g.mutex);
      // With running left true, every later request would wait in pending for a worker that does
      // not exist.
      g.jobs.running = false;
      g.jobs.pending.reset();
    }
  }
  return {matched, std::move(catalog)};
}

// Counts from the next selection on; a job already running or pending still goes through.
void set_auto_apply_to_apps(bool enabled) {
  GuardedFontState& g = state_mutex();
  std::lock_guard lock(g.mutex);
  g.state.auto_apply_to_apps = enabled;
}

// The title tests respect case. The first two match prefixes, while the desktop shell's "Program
// Manager" must match whole, so a document called "Program Manager notes" is still recorded.
bool is_recordable_target(std::intptr_t hwnd, std::uint32_t pid, std::uint32_t own_pid, std::string_view title) {
  if (hwnd == 0 || pid == own_pid || title.empty()) return false;
  if (title.starts_with("Quillmark") || title.starts_with("Confirm Exit") || title == "Program Manager") return false;
  return true;
}

void record_external_foreground_window(std::intptr_t hwnd, std::uint32_t pid, std::string title) {
  if (!is_recordable_target(hwnd, pid, font_platform::current_process_id(), title)) return;
  GuardedFontState* g = FONT_STATE.load(std::memory_order_acquire);
  if (g == nullptr) return;
  std::unique_lock lock(g->mutex, std::try_to_lock);
  if (!lock.owns_lock()) return;  // busy (a rescan, say): the next tick reports again
  FontManagerState& s = g->state;
  // The title is compared too, because one window can change its title while keeping its handle.
  if (hwnd != s.last_target_hwnd || title != s.last_target_title) {
    s.last_target_hwnd = hwnd;
    s.last_target_pid = pid;
    s.last_target_title = std::move(title);
  }
}

std::uint32_t last_external_process_id() {
  GuardedFontState* g = FONT_STATE.load(std::memory_order_acquire);
  if (g == nullptr) return 0;
  std::lock_guard lock(g->mutex);
  return g->state.last_target_pid;
}

// ---------- applying ----------

void set_external_app_hooks_for_testing(std::optional<ExternalAppHooks> hooks) {
  std::lock_guard lock(hooks_mutex());
  hooks_override() = std::move(hooks);
}

std::string apply_font_to_external_apps(const std::string& font_name, std::intptr_t target_hwnd,
                                        std::uint32_t /*target_pid*/) {
  std::optional<ExternalAppHooks> hooks;
  {
    std::lock_guard lock(hooks_mutex());
    // Copied so that the hooks run without the mutex held; a hook may then replace the hooks
    // without deadlock.
    hooks = hooks_override();
  }
  if (target_hwnd != 0) {
    if (hooks && hooks->bring_to_foreground)
      hooks->bring_to_foreground(target_hwnd);
    else if (!hooks)
      font_platform::bring_to_foreground(target_hwnd);
  }
  const std::string script = build_apply_script(font_name);
  ScriptRun run;
  if (hooks)
    run = hooks->run_script ? hooks->run_script(script) : ScriptRun{};
  else
    run = font_platform::run_powershell_script(script, APPLY_SCRIPT_TIMEOUT);
  return apply_message_from_output(font_name, run);
}

std::string apply_timeout_message(std::string_view font_name) {
  return "Font '" + std::string(font_name) + "' not applied: the program did not answer within " +
         std::to_string(APPLY_SCRIPT_TIMEOUT.count()) + " seconds";
}

// The timeout is tested first, so partial output of a stopped script is never shown as a result. A
// run that did not start or printed only white space gives the fallback; otherwise the trimmed
// output is the message.
std::string apply_message_from_output(std::string_view font_name, const ScriptRun& run) {
  if (run.status == ScriptRun::Status::TimedOut) return apply_timeout_message(font_name);
  const std::string fallback = "Active font set to '" + std::string(font_name) + "'";
  if (!run.started()) return fallback;
  std::u32string s = decode_utf8(run.output);
  std::size_t b = 0, e = s.size();
  while (b < e && is_white_space(s[b])) ++b;
  while (e > b && is_white_space(s[e - 1])) --e;
  if (b == e) return fallback;
  return encode_utf8(std::u32string_view(s).substr(b, e - b));
}

// PowerShell also accepts the curly quotes U+2018 to U+201B as single quotes, so each of them is
// doubled like the plain one: O'Hara becomes O''Hara.
std::string escape_powershell_single_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char32_t c : decode_utf8(text)) {
    append_utf8(out, c);
    if (c == U'\'' || (c >= 0x2018 && c <= 0x201B)) append_utf8(out, c);
  }
  return out;
}

std::string escape_javascript_single_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char32_t c : decode_utf8(text)) {
    switch (c) {
      case U'\\': out += "\\\\"; break;
      case U'\'': out += "\\'"; break;
      // A raw line break ends a literal early in JavaScript; escaped, the name stays whole.
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      // JavaScript engines before ECMAScript 2019 treat U+2028 and U+2029 as line breaks inside a
      // literal too.
      case 0x2028: out += "\\u2028"; break;
      case 0x2029: out += "\\u2029"; break;
      default: append_utf8(out, c);
    }
  }
  return out;
}

// The name passes through two layers for the Adobe programs, escaped for JavaScript first and for
// PowerShell last, the reverse of the order in which they are read. O'Hara becomes O\'Hara, then
// O\''Hara; PowerShell turns that back into O\'Hara and JavaScript into O'Hara.
std::string build_apply_script(std::string_view font_name) {
  const std::string js_font = escape_javascript_single_quoted(font_name);
  // Each snippet evaluates to 'applied' only when it has set the font; DoJavaScript
  // hands that value back to the script.
  const std::string photoshop_js =
      "(function () { try { if (app.documents.length > 0) { var lyr = app.activeDocument.activeLayer; "
      "if (lyr.kind == LayerKind.TEXT) { lyr.textItem.font = '" + js_font + "'; return 'applied'; } } } "
      "catch (e) {} return ''; })();";
  const std::string illustrator_js =
      "(function () { try { if (app.documents.length > 0 && app.selection.length > 0 && app.selection[0].textRange) { "
      "var want = '" + js_font + "'; "
      "for (var i = 0; i < app.textFonts.length; i++) { var tf = app.textFonts[i]; "
      "if (tf.family == want || tf.name == want) { "
      "app.selection[0].textRange.characterAttributes.textFont = tf; return 'applied'; } } } } "
      "catch (e) {} return ''; })();";

  // Only single-quoted literals carry data; the template holds no double quote, so the
  // command line needs no quoting beyond the font name itself. 'Stop' turns every
  // failure of a step into a jump to its catch, so a program is listed only after the
  // line that sets the font there has run without error.
  std::string s;
  s += "$ErrorActionPreference = 'Stop'\n";
  // Makes the output UTF-8, as apply_message_from_output decodes it; $false leaves out the byte
  // order mark. The try of its own keeps a failure here from ending the script under 'Stop'.
  s += "try { [Console]::OutputEncoding = New-Object System.Text.UTF8Encoding($false) } catch {}\n";
  s += "$font = '" + escape_powershell_single_quoted(font_name) + "'\n";
  s += "$applied = @()\n";
  // GetActiveObject only attaches to a running Word and throws when there is none. NameOther and
  // NameBi have their own try, so a failure there does not keep Word off the list.
  s += "try {\n"
       "  $word = [System.Runtime.InteropServices.Marshal]::GetActiveObject('Word.Application')\n"
       "  if ($word -and $word.Selection) {\n"
       "    $word.Selection.Font.Name = $font\n"
       "    try { $word.Selection.Font.NameOther = $font } catch {}\n"
       "    try { $word.Selection.Font.NameBi = $font } catch {}\n"
       "    $applied += 'Microsoft Word'\n"
       "  }\n"
       "} catch {}\n";
  s += "try {\n"
       "  $excel = [System.Runtime.InteropServices.Marshal]::GetActiveObject('Excel.Application')\n"
       "  $cells = $null\n"
       "  if ($excel) {\n"
       "    if ($excel.Selection) { $cells = $excel.Selection } elseif ($excel.ActiveCell) { $cells = $excel.ActiveCell }\n"
       "  }\n"
       "  if ($cells) {\n"
       "    $cells.Font.Name = $font\n"
       "    $applied += 'Microsoft Excel'\n"
       "  }\n"
       "} catch {}\n";
  s += "try {\n"
       "  $ppt = [System.Runtime.InteropServices.Marshal]::GetActiveObject('PowerPoint.Application')\n"
       "  if ($ppt -and $ppt.ActiveWindow -and $ppt.ActiveWindow.Selection) {\n"
       "    $range = $ppt.ActiveWindow.Selection.TextRange\n"
       "    if ($range) {\n"
       "      $range.Font.Name = $font\n"
       "      try { $range.Font.NameOther = $font } catch {}\n"
       "      $applied += 'PowerPoint'\n"
       "    }\n"
       "  }\n"
       "} catch {}\n";
  // The process check comes first because New-Object would otherwise launch the program.
  // SilentlyContinue overrides 'Stop' for that lookup, so an absent process is simply false.
  s += "try {\n"
       "  if (Get-Process -Name 'Photoshop' -ErrorAction SilentlyContinue) {\n"
       "    $photoshop = New-Object -ComObject 'Photoshop.Application'\n"
       "    $result = $photoshop.DoJavaScript('" + escape_powershell_single_quoted(photoshop_js) + "')\n"
       "    if ([string]$result -eq 'applied') { $applied += 'Adobe Photoshop' }\n"
       "  }\n"
       "} catch {}\n";
  s += "try {\n"
       "  if (Get-Process -Name 'Illustrator' -ErrorAction SilentlyContinue) {\n"
       "    $illustrator = New-Object -ComObject 'Illustrator.Application'\n"
       "    $result = $illustrator.DoJavaScript('" + escape_powershell_single_quoted(illustrator_js) + "')\n"
       "    if ([string]$result -eq 'applied') { $applied += 'Adobe Illustrator' }\n"
       "  }\n"
       "} catch {}\n";
  // Inside these literals a doubled quote prints as one, so the name appears in single quotes.
  // This line is what apply_message_from_output passes on.
  s += "if ($applied.Count -gt 0) {\n"
       "  [Console]::Out.WriteLine('Applied font ''' + $font + ''' to: ' + ($applied -join ', '))\n"
       "} else {\n"
       "  [Console]::Out.WriteLine('Active font set to ''' + $font + ''' (Open Word/Excel/Photoshop/Illustrator to auto-apply)')\n"
       "}\n";
  return s;
}

std::vector<std::string> powershell_arguments(const std::string& script) {
  // The script has to stay last, since PowerShell takes everything after -Command as command text.
  // NonInteractive makes a prompt fail instead of waiting for an answer.
  return {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command", script};
}

// Follows the argument rules of the Microsoft C runtime. An empty argument must be written as a
// quoted pair or it would vanish from the line.
std::string quote_windows_command_line(std::span<const std::string> argv) {
  std::string line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& arg = argv[i];
    if (i > 0) line += ' ';
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
      line += arg;
      continue;
    }
    // Quoted: backslashes count only before a quote, so those runs are doubled.
    line += '"';
    std::size_t backslashes = 0;
    for (char c : arg) {
      if (c == '\\') {
        ++backslashes;
      } else if (c == '"') {
        // The run is doubled and one more backslash escapes the quote itself: one backslash before
        // a quote becomes three.
        line.append(backslashes * 2 + 1, '\\');
        line += '"';
        backslashes = 0;
      } else {
        line.append(backslashes, '\\');
        line += c;
        backslashes = 0;
      }
    }
    line.append(backslashes * 2, '\\');
    line += '"';
  }
  return line;
}

}  // namespace quillmark
