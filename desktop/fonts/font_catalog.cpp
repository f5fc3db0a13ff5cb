#include "desktop/fonts/font_catalog.hpp"

#include <array>
#include <memory>
#include <set>
#include <system_error>
#include <thread>

#include "core/text.hpp"

namespace quillmark {

// ---------- categories and entries ----------

nlohmann::ordered_json installed_font_entry_to_json(const InstalledFontEntry& entry) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["name"] = entry.name;
  j["category"] = system_font_category_json_name(entry.category);
  if (entry.encoding)
    j["encoding"] = font_encoding_json_name(*entry.encoding);
  else
    j["encoding"] = nullptr;
  return j;
}

nlohmann::ordered_json font_catalog_to_json(const SystemFontCatalog& catalog) {
  auto list = [](const std::vector<InstalledFontEntry>& fonts) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const auto& f : fonts) a.push_back(installed_font_entry_to_json(f));
    return a;
  };
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["active_font"] = catalog.active_font;
  j["auto_apply_to_apps"] = catalog.auto_apply_to_apps;
  j["last_target_app"] = catalog.last_target_app;
  j["last_sync_message"] = catalog.last_sync_message;
  j["odia_unicode_fonts"] = list(catalog.odia_unicode_fonts);
  j["akruti_and_legacy_fonts"] = list(catalog.akruti_and_legacy_fonts);
  j["other_fonts_count"] = catalog.other_fonts_count;
  j["all_fonts"] = list(catalog.all_fonts);
  return j;
}

std::string font_catalog_json_text(const SystemFontCatalog& catalog) {
  // Names and titles come from the system and may hold invalid UTF-8: replace, never throw.
  return font_catalog_to_json(catalog).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// ---------- classification and scan decisions ----------

std::string document_font_for(FontEncoding target, std::span<const InstalledFontEntry> installed) {
  if (target == FontEncoding::Unicode) return std::string(DEFAULT_ACTIVE_FONT);
  for (const InstalledFontEntry& f : installed)
    if (f.encoding == target) return f.name;
  switch (target) {
    case FontEncoding::Akruti98: return "OR-TTSarala";
    case FontEncoding::Akruti06: return "AkrutiOri06Sarala";
    case FontEncoding::Srilipi: return "SHREE-ORI-0908";
    default: return "AkrutiOriSarala-99";
  }
}


std::vector<InstalledFontEntry> build_font_list(std::span<const std::string> reported_names,
                                                const OdiaGlyphProbe& has_odia_glyphs) {
  // std::string orders by unsigned bytes, which is the ordinal UTF-8 order wanted.
  std::set<std::string> names;
  for (const std::string& n : reported_names) {
    if (n.empty() || n.front() == '@') continue;
    names.insert(n);
  }
  std::vector<InstalledFontEntry> out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    SystemFontCategory category = classify_font_by_name(name);
    if (category == SystemFontCategory::GeneralSystem && has_odia_glyphs && has_odia_glyphs(name))
      category = SystemFontCategory::OdiaUnicode;
    out.push_back(InstalledFontEntry{name, category, corresponding_encoding(category)});
  }
  return out;
}

// ---------- the state ----------

std::atomic<GuardedFontState*> FONT_STATE{nullptr};

namespace {

std::mutex& scanner_mutex() {
  static std::mutex m;
  return m;
}
FontScanner& scanner_override() {
  static FontScanner s;
  return s;
}

std::vector<InstalledFontEntry> run_scanner() {
  FontScanner s;
  {
    std::lock_guard lock(scanner_mutex());
    s = scanner_override();
  }
  return s ? s() : scan_installed_fonts();
}

std::mutex& hooks_mutex() {
  static std::mutex m;
  return m;
}
std::optional<ExternalAppHooks>& hooks_override() {
  static std::optional<ExternalAppHooks> h;
  return h;
}

}  // namespace

void set_font_scanner_for_testing(FontScanner scanner) {
  std::lock_guard lock(scanner_mutex());
  scanner_override() = std::move(scanner);
}

FontManagerState make_initial_font_state(std::vector<InstalledFontEntry> scanned) {
  FontManagerState s;
  s.cached_fonts = std::move(scanned);
  for (const auto& f : s.cached_fonts) {
    if (f.category == SystemFontCategory::OdiaUnicode) {
      s.active_font = f.name;
      break;
    }
  }
  return s;
}

GuardedFontState& state_mutex() {
  static GuardedFontState* state = [] {
    auto* g = new GuardedFontState();
    g->state = make_initial_font_state(run_scanner());
    FONT_STATE.store(g, std::memory_order_release);
    return g;
  }();
  return *state;
}

SystemFontCatalog catalog_from_state(const FontManagerState& state) {
  SystemFontCatalog c;
  c.active_font = state.active_font;
  c.auto_apply_to_apps = state.auto_apply_to_apps;
  c.last_target_app = state.last_target_title.empty() ? std::string(NO_TARGET_APP_LABEL) : state.last_target_title;
  c.last_sync_message = state.last_sync_message;
  for (const auto& f : state.cached_fonts) {
    switch (f.category) {
      case SystemFontCategory::OdiaUnicode: c.odia_unicode_fonts.push_back(f); break;
      case SystemFontCategory::GeneralSystem: ++c.other_fonts_count; break;
      default: c.akruti_and_legacy_fonts.push_back(f); break;
    }
  }
  c.all_fonts = state.cached_fonts;
  return c;
}

SystemFontCatalog get_font_catalog(bool force_rescan) {
  GuardedFontState& g = state_mutex();
  // A scan takes long on machines with many fonts: it runs without the lock, and its
  // result is swapped in. A scan that found nothing is kept like any other result, so
  // that polling an empty catalog never rescans.
  std::optional<std::vector<InstalledFontEntry>> scanned;
  if (force_rescan) scanned = run_scanner();
  std::lock_guard lock(g.mutex);
  if (scanned) g.state.cached_fonts = std::move(*scanned);
  return catalog_from_state(g.state);
}

namespace {

// The serialised font lists of the catalog, kept for the fonts they were written from:
// the lists change only with a scan, while the state route asks for them many times a
// second. Guarded by the font state's mutex.
struct CatalogListsCache {
  std::vector<InstalledFontEntry> fonts;
  std::shared_ptr<const std::string> text;  // from ,"odia_unicode_fonts" to the closing brace
};

CatalogListsCache& catalog_lists_cache() {
  static CatalogListsCache cache;
  return cache;
}

std::string json_text(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::shared_ptr<const std::string> catalog_lists_text(const FontManagerState& state) {
  CatalogListsCache& cache = catalog_lists_cache();
  if (!cache.text || cache.fonts != state.cached_fonts) {
    FontManagerState lists_only;
    lists_only.cached_fonts = state.cached_fonts;
    nlohmann::ordered_json j = font_catalog_to_json(catalog_from_state(lists_only));
    nlohmann::ordered_json lists = nlohmann::ordered_json::object();
    for (const char* key : {"odia_unicode_fonts", "akruti_and_legacy_fonts", "other_fonts_count", "all_fonts"})
      lists[key] = std::move(j[key]);
    std::string text = json_text(lists);  // {"odia_unicode_fonts":...}
    text[0] = ',';
    cache.fonts = state.cached_fonts;
    cache.text = std::make_shared<const std::string>(std::move(text));
  }
  return cache.text;
}

}  // namespace

void append_font_catalog_json(std::string& out) {
  GuardedFontState& g = state_mutex();
  std::string active_font;
  bool auto_apply = true;
  std::string last_target_app;
  std::string last_sync_message;
  std::shared_ptr<const std::string> lists;
  {
    std::lock_guard lock(g.mutex);
    const FontManagerState& s = g.state;
    active_font = s.active_font;
    auto_apply = s.auto_apply_to_apps;
    last_target_app = s.last_target_title.empty() ? std::string(NO_TARGET_APP_LABEL) : s.last_target_title;
    last_sync_message = s.last_sync_message;
    lists = catalog_lists_text(s);
  }
  const std::string active_font_json = json_text(active_font);
  const std::string last_target_app_json = json_text(last_target_app);
  const std::string last_sync_message_json = json_text(last_sync_message);
  out.reserve(out.size() + 128 + active_font_json.size() + last_target_app_json.size() +
              last_sync_message_json.size() + lists->size());
  out += "{\"active_font\":";
  out += active_font_json;
  out += ",\"auto_apply_to_apps\":";
  out += auto_apply ? "true" : "false";
  out += ",\"last_target_app\":";
  out += last_target_app_json;
  out += ",\"last_sync_message\":";
  out += last_sync_message_json;
  out += *lists;
}

QuickBarFonts get_quick_bar_fonts() {
  SystemFontCatalog c = get_font_catalog(false);
  return QuickBarFonts{std::move(c.active_font), std::move(c.odia_unicode_fonts), std::move(c.akruti_and_legacy_fonts)};
}

std::optional<QuickBarFonts> quick_bar_fonts_if_scanned() {
  GuardedFontState* g = FONT_STATE.load(std::memory_order_acquire);
  if (g == nullptr) return std::nullopt;
  // Once the state exists its lock is only ever held for short updates (rescans run
  // without it): waiting for it is not waiting for a scan.
  std::unique_lock lock(g->mutex);
  SystemFontCatalog c = catalog_from_state(g->state);
  return QuickBarFonts{std::move(c.active_font), std::move(c.odia_unicode_fonts), std::move(c.akruti_and_legacy_fonts)};
}

void init_font_catalog_async() {
  try {
    std::thread([] {
      font_platform::name_current_thread("quillmark-font-scanner");
      (void)state_mutex();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the first catalog request scans instead.
  }
}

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
    const std::uint64_t selection = ++g.jobs.latest_selection;
    if (s.auto_apply_to_apps) {
      ApplyRequest request{font_name, s.last_target_hwnd, s.last_target_pid, selection};
      if (g.jobs.running) {
        g.jobs.pending = std::move(request);
      } else {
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
    std::string message = apply_font_to_external_apps(job.font_name, job.target_hwnd, job.target_pid);
    GuardedFontState& g = state_mutex();
    std::lock_guard lock(g.mutex);
    if (job.selection == g.jobs.latest_selection) g.state.last_sync_message = std::move(message);
    if (!g.jobs.pending) {
      g.jobs.running = false;
      return;
    }
    job = std::move(*g.jobs.pending);
    g.jobs.pending.reset();
  }
}

}  // namespace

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
      g.jobs.running = false;
      g.jobs.pending.reset();
    }
  }
  return {matched, std::move(catalog)};
}

void set_auto_apply_to_apps(bool enabled) {
  GuardedFontState& g = state_mutex();
  std::lock_guard lock(g.mutex);
  g.state.auto_apply_to_apps = enabled;
}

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
  if (hwnd != s.last_target_hwnd || title != s.last_target_title) {
    s.last_target_hwnd = hwnd;
    s.last_target_pid = pid;
    s.last_target_title = std::move(title);
  }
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
      case 0x2028: out += "\\u2028"; break;
      case 0x2029: out += "\\u2029"; break;
      default: append_utf8(out, c);
    }
  }
  return out;
}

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
  s += "try { [Console]::OutputEncoding = New-Object System.Text.UTF8Encoding($false) } catch {}\n";
  s += "$font = '" + escape_powershell_single_quoted(font_name) + "'\n";
  s += "$applied = @()\n";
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
  s += "if ($applied.Count -gt 0) {\n"
       "  [Console]::Out.WriteLine('Applied font ''' + $font + ''' to: ' + ($applied -join ', '))\n"
       "} else {\n"
       "  [Console]::Out.WriteLine('Active font set to ''' + $font + ''' (Open Word/Excel/Photoshop/Illustrator to auto-apply)')\n"
       "}\n";
  return s;
}

std::vector<std::string> powershell_arguments(const std::string& script) {
  return {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command", script};
}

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
