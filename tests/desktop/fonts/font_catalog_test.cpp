/*
 * Pins down how font families are classified, listed, cached and served, mostly through fake
 * scanners in place of the machine's own fonts. Names go through the name rules and, where those
 * decide nothing, a glyph probe; the resulting list becomes the state from which the catalog, its
 * JSON and the quick bar groups are built. That state lives behind the process-wide FONT_STATE and
 * outlives a single test, so the cache tests force a rescan or compare scan counts relatively.
 * Tests that need a process with no state yet run as death tests and report through exit codes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include "core/text.hpp"
#include "desktop/fonts/font_catalog.hpp"

namespace quillmark {
namespace {

using enum SystemFontCategory;

TEST(FontCategory, LabelsEncodingsAndJsonNames) {
  const struct {
    SystemFontCategory c;
    const char* badge;
    // Empty for GeneralSystem alone: a plain system font has no matching text encoding, and the
    // JSON test further down expects null for it.
    std::optional<FontEncoding> enc;
    // Kept apart from the badge because neither can be derived from the other: Srilipi shows as
    // "ShreeLipi" but is written as "srilipi".
    const char* json;
  } cases[] = {
      {OdiaUnicode, "Unicode", FontEncoding::Unicode, "odia_unicode"},
      {Akruti99, "Akruti 99", FontEncoding::Akruti99, "akruti99"},
      {Akruti98, "Akruti 98", FontEncoding::Akruti98, "akruti98"},
      {Akruti06, "Akruti 06", FontEncoding::Akruti06, "akruti06"},
      {Srilipi, "ShreeLipi", FontEncoding::Srilipi, "srilipi"},
      {GeneralSystem, "System", std::nullopt, "general_system"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(badge_label(c.c), c.badge);
    EXPECT_EQ(corresponding_encoding(c.c), c.enc);
    EXPECT_EQ(system_font_category_json_name(c.c), c.json);
  }
}

// The first matching rule wins, so the mixed names matter most. "OR-TTSarala" meets both the OR-TT
// prefix (Akruti98) and the word sarala (Akruti99) and must come out as Akruti98;
// "AkrutiOri06Aprant" starts like an Akruti99 name but the Akruti06 rule is tried earlier. Legacy
// rules also go before the Unicode ones, as "Srilipi Odia" shows. Reordering the rules changes
// these rows even if each rule stays the same.
TEST(ClassifyFontByName, RulesInOrder) {
  const struct {
    const char* name;
    SystemFontCategory expected;
  } cases[] = {
      // each rule on its own
      {"My Aprant", Akruti06}, {"xAKRUTI06x", Akruti06}, {"zzakrutiori06", Akruti06},
      {"OR-TT Tanvi", Akruti98}, {"ORTT Sagar", Akruti98}, {"New Akruti98", Akruti98},
      {"AkrutiOriTanvi", Akruti99}, {"Akruti Plain", Akruti99}, {"Big SARALA", Akruti99},
      {"Shree-Ori-0701", Srilipi}, {"ShreeOri7", Srilipi}, {"SDL-Ori Bold", Srilipi}, {"The Srilipi", Srilipi},
      {"Nirmala UI", OdiaUnicode}, {"Kalinga", OdiaUnicode}, {"Noto Sans Odia", OdiaUnicode},
      {"Noto Sans Oriya", OdiaUnicode}, {"Utkal", OdiaUnicode}, {"Baloo Bhaina 2", OdiaUnicode},
      {"Samyak Oriya", OdiaUnicode}, {"Lohit Odia", OdiaUnicode}, {"SakalBharati", OdiaUnicode},
      // order decides
      {"OR-TTSarala", Akruti98}, {"AkrutiOri06Aprant", Akruti06}, {"Aprant Unicode", Akruti06},
      {"AkrutiOriSarala", Akruti99}, {"Sarala Unicode", Akruti99}, {"Akruti98 Sarala", Akruti98},
      {"Srilipi Odia", Srilipi}, {"Akruti Nirmala", Akruti99},
      // begins-with rules do not match inside
      {"X OR-TT", GeneralSystem}, {"New ORTT", GeneralSystem}, {"My Shree-Ori", GeneralSystem},
      {"Old SDL-Ori", GeneralSystem}, {"The AkrutiOri", GeneralSystem},
      // ASCII-only lower-casing; no match
      {"BALOO BHAINA", OdiaUnicode}, {"Baloo  Bhaina", GeneralSystem}, {"Arial", GeneralSystem}, {"", GeneralSystem},
      {"\xC3\x96" "dia", GeneralSystem},  // Ödia: the Ö is not an o
      {"Zapfino", GeneralSystem},
  };
  // The name is streamed into the message because all rows share this one line, and the failing
  // row could not be told otherwise.
  for (const auto& c : cases) EXPECT_EQ(classify_font_by_name(c.name), c.expected) << c.name;
}

// Of the 14 reported names, the empty one and the "@" variant are dropped and the repeats of
// Zapfino and Kalinga collapse, which leaves 10. Names differing only in case, such as "Arial" and
// "arial", stay separate entries.
TEST(BuildFontList, OrderDuplicatesVerticalVariantsAndProbe) {
  const std::vector<std::string> reported = {
      "arial", "Zapfino", "@MS Gothic", "Nirmala UI", "Kalinga", "Zapfino", "", "Mystery Sans", "Arial",
      "\xC3\x96zel", "Latin Only", "MS Gothic", "Kalinga", "AkrutiOriSarala"};
  std::vector<std::string> probed;
  // The probe records its calls and claims Odia glyphs for one name only, so the test sees both
  // which names were asked about and what a positive answer does to the category.
  auto list = build_font_list(reported, [&](const std::string& n) {
    probed.push_back(n);
    return n == "Mystery Sans";
  });
  std::vector<std::string> names;
  for (const auto& e : list) names.push_back(e.name);
  // The order is by byte value, not by language rules: capitals come before small letters, so
  // "arial" follows "Zapfino", and the name starting with byte C3 comes last.
  EXPECT_EQ(names, (std::vector<std::string>{"AkrutiOriSarala", "Arial", "Kalinga", "Latin Only", "MS Gothic",
                                             "Mystery Sans", "Nirmala UI", "Zapfino", "arial", "\xC3\x96zel"}));
  // Only names the rules leave open are probed, each once.
  EXPECT_EQ(probed, (std::vector<std::string>{"Arial", "Latin Only", "MS Gothic", "Mystery Sans", "Zapfino", "arial",
                                              "\xC3\x96zel"}));
  for (const auto& e : list) {
    // The encoding must follow the final category, including one that the probe changed, so it
    // cannot be fixed before probing.
    EXPECT_EQ(e.encoding, corresponding_encoding(e.category)) << e.name;
    if (e.name == "Mystery Sans") {
      // No name rule matches this one; without the probe's yes it would be GeneralSystem like
      // "Latin Only".
      EXPECT_EQ(e.category, OdiaUnicode);
    }
    if (e.name == "Latin Only") {
      EXPECT_EQ(e.category, GeneralSystem);
    }
    if (e.name == "AkrutiOriSarala") {
      EXPECT_EQ(e.category, Akruti99);
    }
  }
}

// The choice follows list order. "Nirmala UI" is only the fallback for a list with no Odia Unicode
// family, whether empty or holding other fonts, and gets no preference when it is installed: with
// Kalinga listed before it, Kalinga becomes active.
TEST(FontState, InitialActiveFontIsTheFirstOdiaUnicodeFamily) {
  auto entry = [](std::string n, SystemFontCategory c) { return InstalledFontEntry{n, c, corresponding_encoding(c)}; };
  EXPECT_EQ(make_initial_font_state({}).active_font, "Nirmala UI");
  EXPECT_EQ(make_initial_font_state({entry("Arial", GeneralSystem), entry("OR-TT", Akruti98)}).active_font,
            "Nirmala UI");
  EXPECT_EQ(make_initial_font_state({entry("Kalinga", OdiaUnicode), entry("Nirmala UI", OdiaUnicode)}).active_font,
            "Kalinga");
  FontManagerState s = make_initial_font_state({entry("Arial", GeneralSystem)});
  EXPECT_TRUE(s.auto_apply_to_apps);
  // Zero handle, zero pid and an empty title together stand for no target window yet; the catalog
  // test below shows the text that replaces the empty title.
  EXPECT_EQ(s.last_target_hwnd, 0);
  EXPECT_EQ(s.last_target_pid, 0u);
  EXPECT_EQ(s.last_target_title, "");
  EXPECT_EQ(s.last_sync_message, "Ready \u2014 select any font to sync with Word, Excel, Photoshop, or Illustrator.");
}

// Eight names in mixed order, with a probe that says no to everything, so Arial and Courier stay
// GeneralSystem and every other category comes from the name alone.
std::vector<InstalledFontEntry> sample_fonts() {
  return build_font_list(std::vector<std::string>{"Arial", "AkrutiOriSarala", "Kalinga", "OR-TTSarala",
                                                  "Shree-Ori-0701", "Nirmala UI", "Courier", "AkrutiOri06Aprant"},
                         [](const std::string&) { return false; });
}

TEST(DocumentFont, AnInstalledFontOfTheTargetElseAUsualName) {
  const std::vector<InstalledFontEntry> installed = {
      {"Kalinga", SystemFontCategory::OdiaUnicode, FontEncoding::Unicode},
      {"AkrutiOriSarala-99 Bold", SystemFontCategory::Akruti99, FontEncoding::Akruti99},
      {"SHREE-ORI-0902", SystemFontCategory::Srilipi, FontEncoding::Srilipi}};
  // For Unicode the usual name is returned although only Kalinga is installed; the legacy targets
  // below take the installed family of their encoding instead, with its exact spelling.
  EXPECT_EQ(document_font_for(FontEncoding::Unicode, installed), "Nirmala UI");
  EXPECT_EQ(document_font_for(FontEncoding::Akruti99, installed), "AkrutiOriSarala-99 Bold");
  EXPECT_EQ(document_font_for(FontEncoding::Srilipi, installed), "SHREE-ORI-0902");
  // The usual names are what the name rules take for that encoding.
  for (FontEncoding e : {FontEncoding::Akruti99, FontEncoding::Akruti98, FontEncoding::Akruti06, FontEncoding::Srilipi})
    EXPECT_EQ(corresponding_encoding(classify_font_by_name(document_font_for(e, {}))), e);
}

// The snapshot splits the cached list into groups without sorting again, so each group keeps the
// cache's order.
TEST(FontCatalog, SnapshotGroupsInCacheOrderAndJson) {
  FontManagerState s = make_initial_font_state(sample_fonts());
  SystemFontCatalog c = catalog_from_state(s);
  auto names = [](const std::vector<InstalledFontEntry>& v) {
    std::vector<std::string> out;
    for (const auto& e : v) out.push_back(e.name);
    return out;
  };
  EXPECT_EQ(c.active_font, "Kalinga");
  EXPECT_EQ(c.last_target_app, "Active Desktop App (Word / Excel / Photoshop / Illustrator)");
  EXPECT_EQ(names(c.odia_unicode_fonts), (std::vector<std::string>{"Kalinga", "Nirmala UI"}));
  // Four encodings share this group and are not arranged by encoding: the order is purely by name,
  // giving Akruti06, Akruti99, Akruti98, Srilipi.
  EXPECT_EQ(names(c.akruti_and_legacy_fonts),
            (std::vector<std::string>{"AkrutiOri06Aprant", "AkrutiOriSarala", "OR-TTSarala", "Shree-Ori-0701"}));
  // General fonts are only counted here, Arial and Courier making 2; their entries appear in
  // all_fonts.
  EXPECT_EQ(c.other_fonts_count, 2u);
  EXPECT_EQ(c.all_fonts, s.cached_fonts);

  s.last_target_title = "Report.docx - Word";
  EXPECT_EQ(catalog_from_state(s).last_target_app, "Report.docx - Word");

  // Filled by hand, with lists that do not agree with each other (all_fonts lacks Kalinga), which
  // shows that the serializer writes the fields as given and derives nothing from them.
  SystemFontCatalog small;
  small.active_font = "Kalinga";
  small.auto_apply_to_apps = false;
  small.last_target_app = "T";
  small.last_sync_message = "M";
  small.odia_unicode_fonts = {{"Kalinga", OdiaUnicode, FontEncoding::Unicode}};
  small.akruti_and_legacy_fonts = {{"OR-TT", Akruti98, FontEncoding::Akruti98}};
  small.other_fonts_count = 1;
  small.all_fonts = {{"Arial", GeneralSystem, std::nullopt}};
  // Compared as exact text, so key order and the absence of spaces are part of what is checked.
  // The adjacent raw strings join into one line.
  EXPECT_EQ(font_catalog_json_text(small),
            R"({"active_font":"Kalinga","auto_apply_to_apps":false,"last_target_app":"T","last_sync_message":"M",)"
            R"("odia_unicode_fonts":[{"name":"Kalinga","category":"odia_unicode","encoding":"unicode"}],)"
            R"("akruti_and_legacy_fonts":[{"name":"OR-TT","category":"akruti98","encoding":"akruti98"}],)"
            R"("other_fonts_count":1,"all_fonts":[{"name":"Arial","category":"general_system","encoding":null}]})");
}

TEST(FontCatalog, CacheIsReusedUntilRescan) {
  std::atomic<int> scans{0};
  std::vector<std::string> installed = {"Arial", "Kalinga"};
  // Guards the installed list, since the scanner may run on another thread while the test edits
  // it. The scan counter is atomic for the same reason.
  std::mutex m;
  set_font_scanner_for_testing([&] {
    ++scans;
    std::lock_guard lock(m);
    return build_font_list(installed, [](const std::string&) { return false; });
  });
  init_font_catalog_async();  // returns at once; the state may already exist
  // Asking for a rescan makes the fake scanner's two fonts the cached result even if an earlier
  // test in this process had already filled the state.
  SystemFontCatalog first = get_font_catalog(true);
  EXPECT_NE(FONT_STATE.load(), nullptr);
  // A baseline rather than a fixed number: how many scans have run by now depends on whether the
  // state existed before this test.
  const int after_first = scans.load();
  EXPECT_EQ(first.all_fonts.size(), 2u);
  {
    std::lock_guard lock(m);
    installed.push_back("Noto Sans Oriya");
  }
  EXPECT_EQ(get_font_catalog(false).all_fonts.size(), 2u) << "installed later: not listed before a rescan";
  // The quick bar reads the same cache: Kalinga is its one Odia Unicode font until the rescan
  // brings in "Noto Sans Oriya".
  EXPECT_EQ(get_quick_bar_fonts().odia_unicode_fonts.size(), 1u);
  EXPECT_EQ(scans.load(), after_first);
  SystemFontCatalog rescanned = get_font_catalog(true);
  EXPECT_EQ(rescanned.all_fonts.size(), 3u);
  // One explicit rescan costs exactly one scan, and the quick bar calls that follow must agree
  // with its result.
  EXPECT_EQ(scans.load(), after_first + 1);
  QuickBarFonts quick = get_quick_bar_fonts();
  EXPECT_EQ(quick.active_font, rescanned.active_font);
  EXPECT_EQ(quick.odia_unicode_fonts, rescanned.odia_unicode_fonts);
  EXPECT_EQ(quick.akruti_and_legacy_fonts, rescanned.akruti_and_legacy_fonts);

  // A scan that found nothing is a result like any other: requests do not scan again
  // (the page polls every 1.5 s) until a rescan is asked for.
  {
    std::lock_guard lock(m);
    installed.clear();
  }
  (void)get_font_catalog(true);
  const int after_empty = scans.load();
  {
    std::lock_guard lock(m);
    installed = {"Utkal"};
  }
  // Utkal is installed by now, so a lookup that took an empty cache for a missing one would find
  // it here and raise the count.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(get_font_catalog(false).all_fonts.empty());
  EXPECT_TRUE(get_quick_bar_fonts().odia_unicode_fonts.empty());
  EXPECT_EQ(scans.load(), after_empty);
  EXPECT_EQ(get_font_catalog(true).all_fonts.size(), 1u);
  // The fake scanner holds references to locals of this test, so it must be replaced before they
  // go out of scope.
  set_font_scanner_for_testing({});
}

// A rescan runs without the font state's lock: the others (the bar's tick, the page's
// poll) are served meanwhile, and the result is swapped in afterwards.
TEST(FontCatalog, RescanRunsWithoutTheLock) {
  (void)get_font_catalog(false);
  GuardedFontState* g = FONT_STATE.load();
  ASSERT_NE(g, nullptr);
  // Stays -1 if the scanner never ran, so a skipped rescan fails the check for 1 just as a held
  // lock (0) does.
  std::atomic<int> lock_was_free{-1};
  set_font_scanner_for_testing([&] {
    // Asked from another thread: the scanning thread itself must not try a mutex it may hold.
    std::thread probe([&] {
      const bool free = g->mutex.try_lock();
      if (free) g->mutex.unlock();
      lock_was_free = free ? 1 : 0;
    });
    // Joining inside the scanner settles the answer while the scan is still in progress; joined
    // later, the probe could find the mutex free merely because the rescan was over.
    probe.join();
    return build_font_list(std::vector<std::string>{"Kalinga", "Arial"}, [](const std::string&) { return false; });
  });
  const SystemFontCatalog c = get_font_catalog(true);
  EXPECT_EQ(lock_was_free.load(), 1);
  EXPECT_EQ(c.all_fonts.size(), 2u);
  // An ordinary request afterwards returns the same catalog, so the result was stored and not just
  // handed to the caller.
  EXPECT_EQ(get_font_catalog(false), c);
  set_font_scanner_for_testing({});
}

// The bar's encoding menu asks without waiting: none while the first scan runs (a fresh
// process, so nothing has created the state yet), the fonts once it is in.
TEST(QuickBarFontsDeathTest, NoneUntilTheScanIsIn) {
  // This style runs the test program anew for the child instead of only forking, so no state or
  // threads from earlier tests are carried over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code carries the verdict: 3 means nothing was returned while the scan was held back,
  // 4 that fonts came too early, and 5 that the finished result was missing or wrong, which
  // overrides the other two.
  EXPECT_EXIT(
      {
        static std::atomic<bool> scanning{false};
        static std::atomic<bool> release{false};
        set_font_scanner_for_testing([] {
          // Signals that the scan is under way, then holds it until released, so the question is
          // asked in the middle of a scan and not before or after it.
          scanning = true;
          while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          return build_font_list(std::vector<std::string>{"Kalinga", "Arial"}, [](const std::string&) { return false; });
        });
        init_font_catalog_async();
        for (int i = 0; i < 1000 && !scanning; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        int verdict = quick_bar_fonts_if_scanned() ? 4 : 3;
        release = true;
        for (int i = 0; i < 1000 && FONT_STATE.load() == nullptr; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto after = quick_bar_fonts_if_scanned();
        if (!after || after->odia_unicode_fonts.size() != 1 || after->active_font != "Kalinga") verdict = 5;
        std::_Exit(verdict);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST(QuickBarFonts, OnceScannedTheSameAsTheWaitingCall) {
  (void)get_font_catalog(false);
  const std::optional<QuickBarFonts> scanned = quick_bar_fonts_if_scanned();
  // Must be an ASSERT, as the lines below dereference the optional.
  ASSERT_TRUE(scanned.has_value());
  const QuickBarFonts waited = get_quick_bar_fonts();
  EXPECT_EQ(scanned->active_font, waited.active_font);
  EXPECT_EQ(scanned->odia_unicode_fonts, waited.odia_unicode_fonts);
  EXPECT_EQ(scanned->akruti_and_legacy_fonts, waited.akruti_and_legacy_fonts);
}

// Returns "?" on Windows when the name cannot be read, which matches no expected name, so the test
// fails instead of crashing.
std::string current_thread_name() {
#ifdef _WIN32
  using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  // Looked up at run time, so the program still loads on a system whose kernel32 does not export
  // the function.
  auto fn = reinterpret_cast<GetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  if (fn == nullptr) return "?";
  PWSTR desc = nullptr;
  if (FAILED(fn(GetCurrentThread(), &desc)) || desc == nullptr) return "?";
  std::wstring w(desc);
  // The system allocates the description and the caller must free it; the text has been copied
  // into the wstring just before.
  LocalFree(desc);
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(w.data()), w.size()));
#else
  // Zero-filled, so a failed call yields an empty string. Linux names take at most 16 bytes with
  // the terminator, which fits.
  char buf[32] = {};
  pthread_getname_np(pthread_self(), buf, sizeof buf);
  return buf;
#endif
}

// In a fresh process: the first scan runs on the named scanner thread, not the caller's.
TEST(FontCatalogDeathTest, FirstScanRunsOnTheScannerThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
#ifdef _WIN32
  // Static, so that the scanner lambda can read it without capturing anything.
  static const std::string expected = "quillmark-font-scanner";
#else
  static const std::string expected = "quillmark-font-";  // the kernel keeps 15 bytes
#endif
  // Exit code 0 would mean that no scan ran within about ten seconds, 4 that it ran on some other
  // thread.
  EXPECT_EXIT(
      {
        static std::atomic<int> verdict{0};
        set_font_scanner_for_testing([] {
          // Stored before the scan returns, and so before its result can be published; the waiting
          // loop therefore cannot see the state and miss the verdict.
          verdict = current_thread_name() == expected ? 3 : 4;
          return std::vector<InstalledFontEntry>{};
        });
        init_font_catalog_async();
        for (int i = 0; i < 1000 && FONT_STATE.load() == nullptr; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::_Exit(verdict.load());
      },
      ::testing::ExitedWithCode(3), "");
}

// The scan of the system this test runs on: whatever is installed, the list keeps the
// rules on order, uniqueness and encodings.
TEST(ScanInstalledFonts, RealSystemListIsOrderedAndConsistent) {
  auto fonts = scan_installed_fonts();
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    EXPECT_FALSE(fonts[i].name.empty());
    EXPECT_NE(fonts[i].name.front(), '@');
    EXPECT_EQ(fonts[i].encoding, corresponding_encoding(fonts[i].category)) << fonts[i].name;
    if (i > 0) {
      // Strictly less checks order and uniqueness at once: an equal neighbour would be a
      // duplicate.
      EXPECT_LT(fonts[i - 1].name, fonts[i].name);
    }
  }
  auto it = std::find_if(fonts.begin(), fonts.end(), [](const auto& e) { return e.name == "Noto Sans Oriya"; });
  // The font may not be installed on this machine, so its absence is not a failure.
  if (it != fonts.end()) {
    EXPECT_EQ(it->category, OdiaUnicode);
  }
#ifndef _WIN32
  // fontconfig answers the glyph probe from the face's character set: Noto Sans (Latin)
  // has no Odia letters.
  auto latin = std::find_if(fonts.begin(), fonts.end(), [](const auto& e) { return e.name == "Noto Sans"; });
  if (latin != fonts.end()) {
    EXPECT_EQ(latin->category, GeneralSystem);
  }
#endif
}

}  // namespace
}  // namespace quillmark
