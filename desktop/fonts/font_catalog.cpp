#include "desktop/fonts/font_catalog.hpp"

#include <array>
#include <memory>
#include <set>
#include <system_error>
#include <thread>

#include "core/text.hpp"
#include "desktop/fonts/font_apply.hpp"

namespace quillmark {

// ---------- categories and entries ----------

nlohmann::ordered_json installed_font_entry_to_json(const InstalledFontEntry& entry) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["name"] = entry.name;
  j["category"] = system_font_category_json_name(entry.category);
  // A family without an encoding still gets the key, as null, so entries have the same three
  // members.
  if (entry.encoding)
    j["encoding"] = font_encoding_json_name(*entry.encoding);
  else
    j["encoding"] = nullptr;
  return j;
}

// The ordered type keeps insertion order, and append_font_catalog_json depends on it: that
// function writes the first four keys by hand and takes the last four from here. Adding, renaming
// or moving a key needs the same change there and in catalog_lists_text, or the two texts stop
// matching.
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
  // The first match in list order wins: with OR-TTB and OR-TTA installed, a list from
  // build_font_list gives OR-TTA for Akruti98.
  for (const InstalledFontEntry& f : installed)
    if (f.encoding == target) return f.name;
  // Reached only when no listed font has the encoding, so the returned name need not be installed.
  // The default serves Akruti99 and any other encoding without a case.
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
  // The set sorts and removes duplicates: "Kalinga", "@Kalinga", "", "Arial", "Kalinga" leave
  // Arial and Kalinga.
  for (const std::string& n : reported_names) {
    if (n.empty() || n.front() == '@') continue;
    names.insert(n);
  }
  std::vector<InstalledFontEntry> out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    SystemFontCategory category = classify_font_by_name(name);
    // An empty probe is allowed and must be tested before the call, since calling an empty
    // std::function throws. The category has to be settled before the push below, which derives
    // the encoding from it: a glyph hit thus also makes the encoding Unicode.
    if (category == SystemFontCategory::GeneralSystem && has_odia_glyphs && has_odia_glyphs(name))
      category = SystemFontCategory::OdiaUnicode;
    out.push_back(InstalledFontEntry{name, category, corresponding_encoding(category)});
  }
  return out;
}

// ---------- the state ----------

std::atomic<GuardedFontState*> FONT_STATE{nullptr};

namespace {

// Guards only the override. It is separate from the state's mutex because the first scan runs
// before the state exists.
std::mutex& scanner_mutex() {
  static std::mutex m;
  return m;
}
FontScanner& scanner_override() {
  static FontScanner s;
  return s;
}

// The override is copied under the lock and called after its release, so a long scan does not
// block set_font_scanner_for_testing.
std::vector<InstalledFontEntry> run_scanner() {
  FontScanner s;
  {
    std::lock_guard lock(scanner_mutex());
    s = scanner_override();
  }
  return s ? s() : scan_installed_fonts();
}

}  // namespace

void set_font_scanner_for_testing(FontScanner scanner) {
  std::lock_guard lock(scanner_mutex());
  scanner_override() = std::move(scanner);
}

FontManagerState make_initial_font_state(std::vector<InstalledFontEntry> scanned) {
  FontManagerState s;
  s.cached_fonts = std::move(scanned);
  // A scan of Arial, Kalinga and Nirmala UI makes Kalinga active, as the first match in list
  // order. Without an OdiaUnicode family the default name stays, installed or not.
  for (const auto& f : s.cached_fonts) {
    if (f.category == SystemFontCategory::OdiaUnicode) {
      s.active_font = f.name;
      break;
    }
  }
  return s;
}

// The static's initialiser runs once, and other first callers wait for it; a scanner must
// therefore never call back into this function. The pointer is stored only after the state is
// filled, so whoever loads it sees a complete state. The object is never deleted, which lets
// detached threads keep using it.
GuardedFontState& state_mutex() {
  static GuardedFontState* state = [] {
    auto* g = new GuardedFontState();
    g->state = make_initial_font_state(run_scanner());
    FONT_STATE.store(g, std::memory_order_release);
    return g;
  }();
  return *state;
}

// Takes no lock: the caller holds the mutex or owns the state. Each font falls into exactly one
// group, so both list sizes plus other_fonts_count equal the size of all_fonts.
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
  if (scanned) {
    g.state.cached_fonts = std::move(*scanned);
    ++g.fonts_revision;
  }
  return catalog_from_state(g.state);
}

namespace {

// The serialised font lists of the catalog, kept for the fonts they were written from:
// the lists change only with a scan, while the state route asks for them many times a
// second. Guarded by the font state's mutex.
struct CatalogListsCache {
  std::uint64_t fonts_revision = 0;
  std::shared_ptr<const std::string> text;  // from ,"odia_unicode_fonts" to the closing brace
};

CatalogListsCache& catalog_lists_cache() {
  static CatalogListsCache cache;
  return cache;
}

// The dump settings must equal those in font_catalog_json_text, or the two JSON texts would
// differ.
std::string json_text(const nlohmann::ordered_json& j) {
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::shared_ptr<const std::string> catalog_lists_text(const GuardedFontState& g) {
  const FontManagerState& state = g.state;
  CatalogListsCache& cache = catalog_lists_cache();
  if (!cache.text || cache.fonts_revision != g.fonts_revision) {
    FontManagerState lists_only;
    lists_only.cached_fonts = state.cached_fonts;
    nlohmann::ordered_json j = font_catalog_to_json(catalog_from_state(lists_only));
    nlohmann::ordered_json lists = nlohmann::ordered_json::object();
    for (const char* key : {"odia_unicode_fonts", "akruti_and_legacy_fonts", "other_fonts_count", "all_fonts"})
      lists[key] = std::move(j[key]);
    std::string text = json_text(lists);  // {"odia_unicode_fonts":...}
    text[0] = ',';
    cache.fonts_revision = g.fonts_revision;
    cache.text = std::make_shared<const std::string>(std::move(text));
  }
  return cache.text;
}

}  // namespace

FontCatalogReplyParts font_catalog_reply_parts() {
  GuardedFontState& g = state_mutex();
  std::lock_guard lock(g.mutex);
  const FontManagerState& s = g.state;
  return FontCatalogReplyParts{
      s.active_font, s.auto_apply_to_apps,
      s.last_target_title.empty() ? std::string(NO_TARGET_APP_LABEL) : s.last_target_title, s.last_sync_message,
      catalog_lists_text(g)};
}

void append_font_catalog_json(std::string& out, const FontCatalogReplyParts& parts) {
  const std::string active_font_json = json_text(parts.active_font);
  const std::string last_target_app_json = json_text(parts.last_target_app);
  const std::string last_sync_message_json = json_text(parts.last_sync_message);
  out.reserve(out.size() + 128 + active_font_json.size() + last_target_app_json.size() +
              last_sync_message_json.size() + parts.lists->size());
  out += "{\"active_font\":";
  out += active_font_json;
  out += ",\"auto_apply_to_apps\":";
  out += parts.auto_apply_to_apps ? "true" : "false";
  out += ",\"last_target_app\":";
  out += last_target_app_json;
  out += ",\"last_sync_message\":";
  out += last_sync_message_json;
  out += *parts.lists;
}

void append_font_catalog_json(std::string& out) { append_font_catalog_json(out, font_catalog_reply_parts()); }

QuickBarFonts get_quick_bar_fonts() {
  SystemFontCatalog c = get_font_catalog(false);
  return QuickBarFonts{std::move(c.active_font), std::move(c.odia_unicode_fonts), std::move(c.akruti_and_legacy_fonts)};
}

std::optional<SystemFontCatalog> font_catalog_if_scanned() {
  GuardedFontState* g = FONT_STATE.load(std::memory_order_acquire);
  if (g == nullptr) return std::nullopt;
  // Once the state exists its lock is only ever held for short updates (rescans run
  // without it): waiting for it is not waiting for a scan.
  std::unique_lock lock(g->mutex);
  return catalog_from_state(g->state);
}

std::optional<QuickBarFonts> quick_bar_fonts_if_scanned() {
  std::optional<SystemFontCatalog> c = font_catalog_if_scanned();
  if (!c) return std::nullopt;
  return QuickBarFonts{std::move(c->active_font), std::move(c->odia_unicode_fonts), std::move(c->akruti_and_legacy_fonts)};
}

// The thread only triggers the creation in state_mutex(), so a request arriving meanwhile waits
// for that same scan and starts no second one.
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

}  // namespace quillmark
