#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.hpp"
#include "desktop/ui/bar/bar_state.hpp"
#include "desktop/ui/kit/popups.hpp"

namespace quillmark {
namespace {

using Kind = EncodingMenuChoice::Kind;

InstalledFontEntry font(std::string name, SystemFontCategory category) {
  return InstalledFontEntry{std::move(name), category, corresponding_encoding(category)};
}

std::vector<InstalledFontEntry> unicode_fonts(int n) {
  std::vector<InstalledFontEntry> v;
  for (int i = 0; i < n; ++i) v.push_back(font("Odia Font " + std::to_string(i), SystemFontCategory::OdiaUnicode));
  return v;
}

// The checked, greyed and identified lines of a menu, as one comparable text per line.
std::vector<std::string> describe(const std::vector<MenuItem>& items) {
  std::vector<std::string> out;
  for (const MenuItem& it : items) {
    if (it.kind == MenuItemKind::Separator) {
      out.push_back("---");
      continue;
    }
    std::string s = std::to_string(it.id) + " " + it.text;
    if (it.checked) s += " [x]";
    if (it.greyed) s += " (grey)";
    out.push_back(s);
  }
  return out;
}

TEST(MenuText, AmpersandsShowLiterally) {
  const struct {
    const char* text;
    const char* platform;
  } cases[] = {{"Browse & Sync All Installed Fonts in Settings...", "Browse && Sync All Installed Fonts in Settings..."},
               {"Open", "Open"},
               {"&&", "&&&&"},
               {"Font: R&D Sans  [Unicode]", "Font: R&&D Sans  [Unicode]"},
               {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(platform_menu_text(c.text), c.platform);
}

TEST(LayoutMenu, ItemsAndChecks) {
  EXPECT_EQ(describe(layout_menu_items(InputLayout::Phonetic)),
            (std::vector<std::string>{"1 Phonetic (Roman \u2192 Odia) [x]", "2 Remington (Srilipi Typewriter)"}));
  EXPECT_EQ(describe(layout_menu_items(InputLayout::Remington)),
            (std::vector<std::string>{"1 Phonetic (Roman \u2192 Odia)", "2 Remington (Srilipi Typewriter) [x]"}));
}

TEST(LayoutMenu, Choices) {
  const struct {
    unsigned id;
    std::optional<InputLayout> expected;
  } cases[] = {{0, std::nullopt}, {1, InputLayout::Phonetic}, {2, InputLayout::Remington}, {3, std::nullopt},
               {99, std::nullopt}, {100, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(layout_menu_choice(c.id), c.expected) << c.id;
}

TEST(EncodingMenu, WholeListWithTwoSmallSections) {
  QuickBarFonts fonts{"Kalinga",
                      {font("Kalinga", SystemFontCategory::OdiaUnicode), font("Noto Sans Oriya", SystemFontCategory::OdiaUnicode)},
                      {font("AkrutiOriSarala", SystemFontCategory::Akruti99)}};
  const EncodingMenu menu = build_encoding_menu(FontEncoding::Unicode, fonts);
  EXPECT_EQ(describe(menu.items), (std::vector<std::string>{
                                      "1 Odia Unicode (Standard) [x]",
                                      "2 Akruti Oriya 99 (Sarala)",
                                      "3 Akruti Oriya 98 (OR-TT)",
                                      "4 Akruti Oriya 06 (Aprant)",
                                      "5 ShreeLipi / Srilipi (Shree-Ori)",
                                      "---",
                                      "0 \u2500\u2500 Installed Odia Unicode Fonts (Auto-Sync to App) \u2500\u2500 (grey)",
                                      "100 Font: Kalinga  [Unicode] [x]",
                                      "101 Font: Noto Sans Oriya  [Unicode]",
                                      "---",
                                      "0 \u2500\u2500 Installed Akruti / ShreeLipi Fonts \u2500\u2500 (grey)",
                                      "102 Font: AkrutiOriSarala  [Akruti 99]",
                                      "---",
                                      "99 Browse & Sync All Installed Fonts in Settings...",
                                  }));
  ASSERT_EQ(menu.listed.size(), 3u);
  EXPECT_EQ(menu.listed[2].name, "AkrutiOriSarala");
}

TEST(EncodingMenu, BeforeTheScanIsInTheFontsAreOneGreyedLine) {
  const EncodingMenu menu = build_encoding_menu(FontEncoding::Akruti98, std::nullopt);
  EXPECT_EQ(describe(menu.items), (std::vector<std::string>{
                                      "1 Odia Unicode (Standard)",
                                      "2 Akruti Oriya 99 (Sarala)",
                                      "3 Akruti Oriya 98 (OR-TT) [x]",
                                      "4 Akruti Oriya 06 (Aprant)",
                                      "5 ShreeLipi / Srilipi (Shree-Ori)",
                                      "---",
                                      "0 Scanning fonts\u2026 (grey)",
                                      "---",
                                      "99 Browse & Sync All Installed Fonts in Settings...",
                                  }));
  EXPECT_TRUE(menu.listed.empty());
  EXPECT_EQ(encoding_menu_choice(menu, 100).kind, EncodingMenuChoice::Kind::Nothing);
  EXPECT_EQ(encoding_menu_choice(menu, 3), (EncodingMenuChoice{EncodingMenuChoice::Kind::Encoding, FontEncoding::Akruti98, {}}));
}

TEST(EncodingMenu, SectionsAreCutAndIdentifiersRunOn) {
  std::vector<InstalledFontEntry> legacy_3 = {font("Akruti A", SystemFontCategory::Akruti99),
                                              font("OR-TT B", SystemFontCategory::Akruti98),
                                              font("Shree-Ori C", SystemFontCategory::Srilipi)};
  std::vector<InstalledFontEntry> legacy_20;
  for (int i = 0; i < 20; ++i) legacy_20.push_back(font("Akruti " + std::to_string(i), SystemFontCategory::Akruti06));

  const struct {
    const char* name;
    int unicode_count;
    std::vector<InstalledFontEntry> legacy;
    unsigned first_unicode_id, last_unicode_id;  // 0, 0 when none
    unsigned first_legacy_id, last_legacy_id;
    bool no_legacy_note;
  } cases[] = {
      {"20 unicode, 3 legacy", 20, legacy_3, 100, 111, 112, 114, false},
      {"12 unicode, 3 legacy", 12, legacy_3, 100, 111, 112, 114, false},
      {"2 unicode, 20 legacy", 2, legacy_20, 100, 101, 102, 116, false},
      {"no unicode, 3 legacy", 0, legacy_3, 0, 0, 100, 102, false},
      {"5 unicode, no legacy", 5, {}, 100, 104, 0, 0, true},
      {"nothing installed", 0, {}, 0, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodingMenu menu = build_encoding_menu(FontEncoding::Unicode, QuickBarFonts{"", unicode_fonts(c.unicode_count), c.legacy});
    std::vector<unsigned> unicode_ids, legacy_ids;
    bool in_legacy = false, note = false;
    for (const MenuItem& it : menu.items) {
      if (it.text == LEGACY_FONTS_TITLE) in_legacy = true;
      if (it.text == NO_LEGACY_FONTS_NOTE) {
        note = true;
        EXPECT_TRUE(it.greyed);
        EXPECT_EQ(it.id, 0u);
      }
      if (it.id >= ENCODING_MENU_FIRST_FONT_ID) (in_legacy ? legacy_ids : unicode_ids).push_back(it.id);
    }
    auto check_run = [](const std::vector<unsigned>& ids, unsigned first, unsigned last) {
      if (first == 0) {
        EXPECT_TRUE(ids.empty());
        return;
      }
      ASSERT_EQ(ids.size(), last - first + 1);
      for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], first + i);
    };
    check_run(unicode_ids, c.first_unicode_id, c.last_unicode_id);
    check_run(legacy_ids, c.first_legacy_id, c.last_legacy_id);
    EXPECT_EQ(note, c.no_legacy_note);
    EXPECT_EQ(menu.listed.size(), unicode_ids.size() + legacy_ids.size());
    // The last line is always the way to the full list.
    EXPECT_EQ(menu.items.back().id, ENCODING_MENU_SETTINGS_ID);
  }
}

TEST(EncodingMenu, CheckedItems) {
  const QuickBarFonts fonts{"kalinga",
                            {font("Kalinga", SystemFontCategory::OdiaUnicode), font("Utkal", SystemFontCategory::OdiaUnicode)},
                            {font("KALINGA", SystemFontCategory::Akruti99), font("Akruti Sarala", SystemFontCategory::Akruti99),
                             font("Kalinga", SystemFontCategory::Akruti06)}};
  // Columns: the five encodings, then the five fonts in menu order.
  const struct {
    FontEncoding current;
    std::vector<unsigned> checked;
  } cases[] = {
      {FontEncoding::Unicode, {1, 100}},
      // The active name matches both Unicode and legacy entries; only those of the
      // current encoding are checked.
      {FontEncoding::Akruti99, {2, 102}},
      {FontEncoding::Akruti98, {3}},
      {FontEncoding::Akruti06, {4, 104}},
      {FontEncoding::Srilipi, {5}},
  };
  for (const auto& c : cases) {
    const EncodingMenu menu = build_encoding_menu(c.current, fonts);
    std::vector<unsigned> checked;
    for (const MenuItem& it : menu.items)
      if (it.checked) checked.push_back(it.id);
    EXPECT_EQ(checked, c.checked) << static_cast<int>(c.current);
  }
}

TEST(EncodingMenu, ActiveFontThatIsNotListedChecksNoFont) {
  const QuickBarFonts fonts{"Nirmala UI", unicode_fonts(3), {}};
  const EncodingMenu menu = build_encoding_menu(FontEncoding::Unicode, fonts);
  for (const MenuItem& it : menu.items)
    if (it.id >= ENCODING_MENU_FIRST_FONT_ID) {
      EXPECT_FALSE(it.checked) << it.text;
    }
}

TEST(EncodingMenu, IdentifiersToChoices) {
  const EncodingMenu menu = build_encoding_menu(
      FontEncoding::Unicode, QuickBarFonts{"", unicode_fonts(20), {font("Akruti A", SystemFontCategory::Akruti99),
                                                                    font("OR-TT B", SystemFontCategory::Akruti98),
                                                                    font("Shree-Ori C", SystemFontCategory::Srilipi)}});
  const struct {
    unsigned id;
    EncodingMenuChoice expected;
  } cases[] = {
      {0, {}},
      {1, {Kind::Encoding, FontEncoding::Unicode, {}}},
      {2, {Kind::Encoding, FontEncoding::Akruti99, {}}},
      {3, {Kind::Encoding, FontEncoding::Akruti98, {}}},
      {4, {Kind::Encoding, FontEncoding::Akruti06, {}}},
      {5, {Kind::Encoding, FontEncoding::Srilipi, {}}},
      {6, {}},
      {98, {}},
      {99, {Kind::OpenSettings, FontEncoding::Unicode, {}}},
      {100, {Kind::Font, FontEncoding::Unicode, "Odia Font 0"}},
      {111, {Kind::Font, FontEncoding::Unicode, "Odia Font 11"}},
      {112, {Kind::Font, FontEncoding::Unicode, "Akruti A"}},
      {114, {Kind::Font, FontEncoding::Unicode, "Shree-Ori C"}},
      {115, {}},
      {1000, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(encoding_menu_choice(menu, c.id), c.expected) << c.id;
}

TEST(EncodingMenu, CarryingOutChoices) {
  const struct {
    const char* name;
    EncodingMenuChoice choice;
    FontEncoding current;
    std::optional<FontEncoding> implied;  // what selecting the font reports
    std::optional<FontEncoding> expected;
    const char* selected;  // font handed to the selection, "" for none
    bool settings_opened;
  } cases[] = {
      {"dismissed", {}, FontEncoding::Akruti98, std::nullopt, std::nullopt, "", false},
      {"an encoding", {Kind::Encoding, FontEncoding::Srilipi, {}}, FontEncoding::Unicode, std::nullopt, FontEncoding::Srilipi, "", false},
      {"browse", {Kind::OpenSettings, FontEncoding::Unicode, {}}, FontEncoding::Akruti06, std::nullopt, std::nullopt, "", true},
      {"unicode font under Akruti06", {Kind::Font, FontEncoding::Unicode, "Kalinga"}, FontEncoding::Akruti06,
       FontEncoding::Unicode, FontEncoding::Unicode, "Kalinga", false},
      {"font without encoding keeps current", {Kind::Font, FontEncoding::Unicode, "Arial"}, FontEncoding::Akruti99,
       std::nullopt, FontEncoding::Akruti99, "Arial", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string selected;
    bool settings = false;
    EncodingChoiceActions actions{[&](const std::string& name) {
                                    selected = name;
                                    return c.implied;
                                  },
                                  [&] { settings = true; }};
    EXPECT_EQ(carry_out_encoding_choice(c.choice, c.current, actions), c.expected);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(settings, c.settings_opened);
  }
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

TEST(MenuPosition, JustBelowTheZonesAtTheOwnersScale) {
  const Rect bar = rect(698, 30, 1250, 108);
  EXPECT_EQ(menu_position(bar, LAYOUT_MENU_ANCHOR, SCALE_100), (MenuPoint{783, 58}));
  EXPECT_EQ(menu_position(bar, LAYOUT_MENU_ANCHOR, Scale{144}), (MenuPoint{826, 72}));
  EXPECT_EQ(menu_position(bar, ENCODING_MENU_ANCHOR, Scale{144}), (MenuPoint{991, 72}));
  // The menus open at the left edges of the zones they belong to, as drawn.
  EXPECT_EQ(Scale{144}.px(LAYOUT_MENU_ANCHOR.dx), Scale{144}.rect(hit_zone_rect(HitZone::LayoutDropdown)).left);
  EXPECT_EQ(Scale{120}.px(ENCODING_MENU_ANCHOR.dx), Scale{120}.rect(hit_zone_rect(HitZone::EncodingDropdown)).left);
}

TEST(MenuPosition, AMenuOfTheSettingsWindowOpensUnderItsRow) {
  // The layout row of the settings window (22, 76)-(296, 106), the window at (328, 232).
  const Rect settings = rect(328, 232, 952, 568);
  const MenuAnchor under_layout = menu_anchor_below(rect(22, 76, 296, 106));
  EXPECT_EQ(menu_position(settings, under_layout, SCALE_100), (MenuPoint{350, 340}));
  EXPECT_EQ(menu_position(settings, under_layout, Scale{144}), (MenuPoint{361, 394}));
  // Not over the tab strip, as the bar's anchors would put it.
  EXPECT_GT(menu_position(settings, under_layout, SCALE_100).y, settings.top + 32);
}

}  // namespace
}  // namespace quillmark
