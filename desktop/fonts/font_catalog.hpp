#pragma once
// The font catalog: the installed font families sorted into Odia categories, the
// active font, and the one state (FONT_STATE) that the apply jobs (font_apply.hpp)
// share with it.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/encoding.hpp"
#include "desktop/fonts/font_names.hpp"

namespace quillmark {

struct InstalledFontEntry {
  std::string name;
  SystemFontCategory category = SystemFontCategory::GeneralSystem;
  std::optional<FontEncoding> encoding;
  friend bool operator==(const InstalledFontEntry&, const InstalledFontEntry&) = default;
};

inline constexpr std::string_view DEFAULT_ACTIVE_FONT = "Nirmala UI";
// The longest font name taken from a caller. Windows keeps family names to 31 UTF-16
// units (at most 93 bytes of UTF-8); the selected name is stored and served again.
inline constexpr std::size_t MAX_FONT_NAME_BYTES = 128;
inline constexpr std::string_view READY_SYNC_MESSAGE =
    "Ready \u2014 select any font to sync with Word, Excel, Photoshop, or Illustrator.";
inline constexpr std::string_view NO_TARGET_APP_LABEL = "Active Desktop App (Word / Excel / Photoshop / Illustrator)";

struct FontManagerState {
  std::string active_font{DEFAULT_ACTIVE_FONT};
  bool auto_apply_to_apps = true;
  std::intptr_t last_target_hwnd = 0;
  std::uint32_t last_target_pid = 0;
  std::string last_target_title;
  std::string last_sync_message{READY_SYNC_MESSAGE};
  std::vector<InstalledFontEntry> cached_fonts;
};

// One font application request, as the job runs it.
struct ApplyRequest {
  std::string font_name;
  std::intptr_t target_hwnd = 0;
  std::uint32_t target_pid = 0;
  std::uint64_t selection = 0;  // the selection it was made for
};

// The apply jobs: one runs at a time; a selection made meanwhile waits as `pending`
// (a later one replaces it, never run). Only the result of the latest selection
// becomes `last_sync_message`: a slow job never overwrites a newer selection's text.
struct ApplyJobs {
  std::uint64_t latest_selection = 0;  // counts every selection, applied or not
  bool running = false;
  std::optional<ApplyRequest> pending;
};

struct GuardedFontState {
  std::mutex mutex;
  FontManagerState state;
  ApplyJobs jobs;  // guarded by the same mutex
  std::uint64_t fonts_revision = 0;  // counts the scan results stored in state.cached_fonts
};

// FONT_STATE: null until the state has been created (with its first scan). Readers
// that must never create it or wait for the scan look here.
extern std::atomic<GuardedFontState*> FONT_STATE;

// The state, created on the first call; concurrent first callers wait for the scan.
GuardedFontState& state_mutex();

// The default state over a scan result: active font = the first Odia Unicode family.
FontManagerState make_initial_font_state(std::vector<InstalledFontEntry> scanned);

struct SystemFontCatalog {
  std::string active_font;
  bool auto_apply_to_apps = true;
  std::string last_target_app;
  std::string last_sync_message;
  std::vector<InstalledFontEntry> odia_unicode_fonts;
  std::vector<InstalledFontEntry> akruti_and_legacy_fonts;
  std::size_t other_fonts_count = 0;
  std::vector<InstalledFontEntry> all_fonts;
  friend bool operator==(const SystemFontCatalog&, const SystemFontCatalog&) = default;
};

SystemFontCatalog catalog_from_state(const FontManagerState& state);

nlohmann::ordered_json installed_font_entry_to_json(const InstalledFontEntry& entry);
nlohmann::ordered_json font_catalog_to_json(const SystemFontCatalog& catalog);
std::string font_catalog_json_text(const SystemFontCatalog& catalog);

// The scan's decisions, apart from the platform: names as the system reports them
// (any order, duplicates and vertical "@" variants included) and a glyph probe asked
// only about names the name rules leave as GeneralSystem. Result sorted by UTF-8 bytes.
using OdiaGlyphProbe = std::function<bool(const std::string& name)>;
std::vector<InstalledFontEntry> build_font_list(std::span<const std::string> reported_names,
                                                const OdiaGlyphProbe& has_odia_glyphs);

// The installed families of this system (GDI on Windows, fontconfig elsewhere).
std::vector<InstalledFontEntry> scan_installed_fonts();

// Test seam: replaces the scanner that the state uses (creation and rescans); an empty
// function restores the system scanner.
using FontScanner = std::function<std::vector<InstalledFontEntry>()>;
void set_font_scanner_for_testing(FontScanner scanner);

SystemFontCatalog get_font_catalog(bool force_rescan);
// The catalog without waiting for the first scan: none until it is in.
std::optional<SystemFontCatalog> font_catalog_if_scanned();

// Appends font_catalog_json_text(get_font_catalog(false)), byte for byte, without
// building the catalog: the font lists are serialised once for each scan result.
void append_font_catalog_json(std::string& out);

// What that text is written from, taken under the state's lock: equal parts give the
// same bytes (the lists are the one text serialised for each scan result).
struct FontCatalogReplyParts {
  std::string active_font;
  bool auto_apply_to_apps = true;
  std::string last_target_app;
  std::string last_sync_message;
  std::shared_ptr<const std::string> lists;
  friend bool operator==(const FontCatalogReplyParts&, const FontCatalogReplyParts&) = default;
};
FontCatalogReplyParts font_catalog_reply_parts();
void append_font_catalog_json(std::string& out, const FontCatalogReplyParts& parts);

struct QuickBarFonts {
  std::string active_font;
  std::vector<InstalledFontEntry> odia_unicode_fonts;
  std::vector<InstalledFontEntry> akruti_and_legacy_fonts;
};
QuickBarFonts get_quick_bar_fonts();
// The same without waiting for the first scan: none until it is in.
std::optional<QuickBarFonts> quick_bar_fonts_if_scanned();

// The font a converted Word document's runs get when the user named none: for a legacy
// target the first installed font of that encoding, else a usual name of one; for
// Unicode "Nirmala UI".
std::string document_font_for(FontEncoding target, std::span<const InstalledFontEntry> installed);

// Starts the first scan on the thread "quillmark-font-scanner" and returns at once.
void init_font_catalog_async();

}  // namespace quillmark
