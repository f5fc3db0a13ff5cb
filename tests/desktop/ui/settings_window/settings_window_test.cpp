/*
 * Checks the settings window from its geometry up to its painted pixels. The first tests call
 * plain functions: which zone lies under a point, and what a click makes of the appearance,
 * converter or preferences record. The SettingsActions tests then send clicks through
 * perform_settings_action, with a Recorder standing in for the platform, and for work done on a
 * worker they run the posted report before reading the result. The last group builds scenes from a
 * SettingsView and looks up texts, shapes and pixels in them. Typing configuration, appearance,
 * preferences, user words and the font scanner are shared by the whole process, so tests that
 * depend on them set them first and many put them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <future>
#include <atomic>

#include "desktop/document/docx_convert.hpp"
#include "tests/desktop/document/zip_fixture.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/converter.hpp"
#include "core/text.hpp"
#include "desktop/fonts/font_catalog.hpp"
#include "desktop/settings/appearance.hpp"
#include "desktop/settings/persistence.hpp"
#include "desktop/ui/kit/window_handles.hpp"
#include "desktop/ui/settings_window/settings_actions.hpp"
#include "desktop/ui/settings_window/settings_scene.hpp"
#include "desktop/ui/settings_window/settings_zones.hpp"
#include "desktop/ui/render/color.hpp"
#include "../../scoped_env.hpp"
#include "tests/desktop/ui/kit/posted_tasks.hpp"

namespace quillmark {

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads must stay in the
// namespace of their types; inside the unnamed namespace below they would not be found. The braces
// turn the index into an int, so it prints as a number even if its own type is character-sized.
void PrintTo(const SettingsZone& z, std::ostream* os) {
  *os << "zone " << static_cast<int>(z.kind) << "/" << int{z.index};
}
// Prints left, top, right, bottom, the same order as the initialisers in ZONE_TABLE, so a failed
// comparison can be held against its table row directly.
void PrintTo(const ZoneRect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using testing_support::ScopedEnv;
using testing_support::ScratchDir;
using Z = SettingsZone;

// --- zones

struct ZoneRow {
  SettingsZone zone;
  int tab;  // -1: every tab
  // Left, top, right, bottom at 100 % scale, with right and bottom exclusive. {126, 6, 218, 32}
  // covers x 126 to 217 and y 6 to 31, so it is 92 wide and 26 high.
  ZoneRect rect;
};

// Typed in from the design table, independently of the implementation.
const ZoneRow ZONE_TABLE[] = {
    {Z::TabTyping, -1, {126, 6, 218, 32}},
    {Z::TabAppearance, -1, {220, 6, 298, 32}},
    {Z::TabConverter, -1, {300, 6, 372, 32}},
    {Z::TabInfo, -1, {374, 6, 462, 32}},
    {Z::TabWords, -1, {464, 6, 512, 32}},
    {Z::BtnToggleHook, -1, {516, 7, 556, 31}},
    {Z::BtnQuickTheme, -1, {560, 7, 578, 31}},
    {Z::BtnMinimize, -1, {580, 7, 598, 31}},
    {Z::BtnClose, -1, {600, 7, 618, 31}},
    {Z::CmbLayout, 0, {22, 76, 296, 106}},
    {Z::CmbEncoding, 0, {22, 114, 296, 144}},
    {Z::CmbSystemFont, 0, {22, 152, 254, 182}},
    {Z::BtnRescanFonts, 0, {260, 152, 296, 182}},
    {Z::ChkAutoApplyFont, 0, {22, 190, 296, 220}},
    {Z::ChkOdiaNumerals, 0, {22, 228, 296, 258}},
    {Z::BtnOpenKbdViewer, 0, {22, 264, 296, 292}},
    {Z::BtnModeDark, 1, {22, 76, 156, 106}},
    {Z::BtnModeLight, 1, {162, 76, 296, 106}},
    {Z::Swatch(0), 1, {22, 116, 156, 152}},
    {Z::Swatch(1), 1, {162, 116, 296, 152}},
    {Z::Swatch(2), 1, {22, 160, 156, 196}},
    {Z::Swatch(3), 1, {162, 160, 296, 196}},
    {Z::Swatch(4), 1, {22, 204, 156, 240}},
    {Z::Swatch(5), 1, {162, 204, 296, 240}},
    {Z::Swatch(6), 1, {22, 248, 156, 284}},
    {Z::Swatch(7), 1, {162, 248, 296, 284}},
    {Z::ChkTransparent, 1, {328, 76, 602, 114}},
    {Z::BtnOpacityDown, 1, {328, 150, 362, 178}},
    {Z::BtnOpacityBar, 1, {368, 152, 562, 176}},
    {Z::BtnOpacityUp, 1, {568, 150, 602, 178}},
    {Z::ChkOpaqueHover, 1, {328, 194, 602, 232}},
    {Z::BtnConvSource, 2, {22, 54, 184, 84}},
    {Z::BtnConvSwap, 2, {190, 54, 222, 84}},
    {Z::BtnConvTarget, 2, {228, 54, 390, 84}},
    {Z::BtnConvPaste, 2, {398, 54, 502, 84}},
    {Z::BtnConvCopy, 2, {508, 54, 602, 84}},
    {Z::BtnSampleAkruti, 2, {22, 260, 156, 290}},
    {Z::BtnSampleUnicode, 2, {162, 260, 296, 290}},
    {Z::BtnConvDocument, 2, {458, 95, 596, 117}},
    {Z::ChkSuggestWords, 4, {22, 76, 296, 106}},
    {Z::ChkLearnChoices, 4, {22, 114, 296, 144}},
    {Z::ChkBestFirst, 4, {22, 152, 296, 182}},
    {Z::BtnLearnWords, 4, {328, 148, 602, 178}},
    {Z::BtnEditWords, 4, {328, 186, 602, 216}},
    {Z::ChkRememberTyping, 3, {328, 76, 602, 106}},
    {Z::ChkStartOn, 3, {328, 112, 602, 142}},
    {Z::ChkPauseFullScreen, 3, {328, 148, 602, 178}},
    {Z::BtnToggleKey, 3, {328, 184, 602, 214}},
    {Z::BtnOffInFront, 3, {328, 220, 602, 250}},
};

// Builds the text for failure messages, in the same kind/index form that PrintTo gives. The index
// matters because the swatches share one kind and differ by index alone.
std::string zone_name(SettingsZone z) {
  return "zone " + std::to_string(static_cast<int>(z.kind)) + "/" + std::to_string(z.index);
}

// Takes each table row through all five tabs, so a zone must both answer on its own tab and stay
// silent on the others. The same pixel can belong to different zones: (22, 76) is CmbLayout on tab
// 0 and BtnModeDark on tab 1.
TEST(SettingsZones, EveryZoneOnItsTabsAtItsCornersAndNowhereElse) {
  for (const ZoneRow& row : ZONE_TABLE) {
    const ZoneRect r = row.rect;
    EXPECT_EQ(settings_zone_rect(row.zone), r) << zone_name(row.zone);
    for (int tab = 0; tab < 5; ++tab) {
      const bool shown = row.tab == -1 || row.tab == tab;
      // Inside: the four corner pixels (right and bottom exclusive) and the middle.
      const int xs[] = {r.left, r.right - 1, r.left, r.right - 1, (r.left + r.right) / 2};
      // xs and ys are read as pairs: index 0 is top left, 1 top right, 2 bottom left, 3 bottom
      // right and 4 the middle. For TabTyping that gives (126, 6), (217, 6), (126, 31), (217, 31)
      // and (172, 19).
      const int ys[] = {r.top, r.top, r.bottom - 1, r.bottom - 1, (r.top + r.bottom) / 2};
      for (int i = 0; i < 5; ++i) {
        // Another tab's zone may sit in the same place; this one only on its own tab.
        const SettingsZone got = hit_test_settings_zone(static_cast<std::size_t>(tab), xs[i], ys[i]);
        // Comparing two booleans tests both directions at once: a hit is required where the zone
        // is shown, and a hit is an error where it is not. On a foreign tab any other result will
        // do, including another zone.
        EXPECT_EQ(got == row.zone, shown) << zone_name(row.zone) << " tab " << tab << " at " << xs[i] << ","
                                          << ys[i] << " gave " << zone_name(got);
      }
      // Just outside each edge: never this zone.
      const int ox[] = {r.left - 1, r.right, (r.left + r.right) / 2, (r.left + r.right) / 2};
      // Pairs with ox: left of, right of, above and below the box, each at the middle of that
      // side. As right and bottom are exclusive, r.right and r.bottom are already the first pixels
      // outside.
      const int oy[] = {(r.top + r.bottom) / 2, (r.top + r.bottom) / 2, r.top - 1, r.bottom};
      for (int i = 0; i < 4; ++i) {
        EXPECT_NE(hit_test_settings_zone(static_cast<std::size_t>(tab), ox[i], oy[i]), row.zone)
            << zone_name(row.zone) << " tab " << tab << " at " << ox[i] << "," << oy[i];
      }
    }
  }
}

// The points sit in gaps between neighbours or beyond the window. On tab 0, x 514 lies between the
// Words tab, which ends at 512, and the hook toggle, which starts at 516; on tab 1, x 158 lies
// between the dark button's end at 156 and the light one's start at 162. Negative coordinates and
// (700, 400) must give None as well.
TEST(SettingsZones, EmptyAreasAndTheTabOfEachZone) {
  const struct {
    std::size_t tab;
    int x, y;
  } empty[] = {
      {0, 0, 0},     {0, 50, 20},  {0, 514, 20},  {0, 619, 20},  {0, 10, 100},  {0, 300, 100}, {0, 400, 100},
      {1, 158, 90},  {1, 100, 155}, {1, 365, 160}, {1, 565, 160}, {1, 400, 240}, {2, 186, 60},  {2, 100, 200},
      {3, 100, 100}, {3, 300, 280}, {0, -5, 10},   {0, 700, 400}, {1, 30, 300},  {2, 30, 320},
      {4, 100, 200}, {4, 400, 100},
  };
  for (const auto& e : empty) {
    EXPECT_EQ(hit_test_settings_zone(e.tab, e.x, e.y), Z::None) << e.tab << " " << e.x << "," << e.y;
  }
  for (const ZoneRow& row : ZONE_TABLE) {
    // A table tab of -1 becomes an empty optional, meaning the zone belongs to no single tab. The
    // sign is tested before the cast because -1 as std::size_t would be a huge tab number.
    const std::optional<std::size_t> want =
        row.tab < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(row.tab));
    EXPECT_EQ(settings_zone_tab(row.zone), want) << zone_name(row.zone);
  }
  EXPECT_EQ(settings_zone_rect(Z::None), ZoneRect{});
  // Valid swatch indices run from 0 to 7. Index 8 must give the same empty box as None, so a bad
  // index cannot claim any pixels.
  EXPECT_EQ(settings_zone_rect(Z::Swatch(8)), ZoneRect{}) << "past the last swatch";
}

// The origin is half the space left over around the 624 by 336 window: (1280 - 624) / 2 = 328 and
// (800 - 336) / 2 = 232. A result below 10 is raised to 10, which also covers work areas smaller
// than the window, where the difference is negative. 645 gives 21 / 2 = 10 and 646 gives the first
// value above the limit, 11.
TEST(SettingsWindowOrigin, CentredButNeverNearerThan10PixelsToTheCorner) {
  const struct {
    int w, h;
    WindowOrigin want;
  } cases[] = {
      {1280, 800, {328, 232}}, {1920, 1080, {648, 372}}, {1281, 801, {328, 232}},  // integer division
      {644, 356, {10, 10}},    {645, 357, {10, 10}},     {646, 358, {11, 11}},
      {624, 336, {10, 10}},    {300, 200, {10, 10}},     {0, 0, {10, 10}},
  };
  for (const auto& c : cases) EXPECT_EQ(settings_window_origin(rect(0, 0, c.w, c.h), SCALE_100), c.want) << c.w << "x" << c.h;
  // On the work area of another monitor, at 150 % (936 × 504, 15 from the corner).
  EXPECT_EQ(settings_window_origin(rect(1920, 40, 3840, 1080), Scale{144}), (WindowOrigin{2412, 308}));
  // At 150 % both the window and the margin grow: (1280 - 936) / 2 = 172 and (1024 - 504) / 2 =
  // 260. In the row above, the work area's own corner is added as well: 1920 + (1920 - 936) / 2 =
  // 2412 and 40 + (1040 - 504) / 2 = 308.
  EXPECT_EQ(settings_window_origin(rect(0, 0, 1280, 1024), Scale{144}), (WindowOrigin{172, 260}));
  EXPECT_EQ(settings_window_origin(rect(0, 0, 900, 500), Scale{144}), (WindowOrigin{15, 15}));
}

// Swatch zones are equal only if kind and index both match. The look depends on hover and press
// together: a zone looks pressed when it holds the press and the pointer is on it, and hovered
// when the pointer is on it and no zone holds a press. The two never appear together in these
// rows.
TEST(SettingsZones, EqualityAndLook) {
  EXPECT_EQ(Z::Swatch(3), Z::Swatch(3));
  EXPECT_NE(Z::Swatch(3), Z::Swatch(4));
  EXPECT_NE(Z::Swatch(0), Z::BtnModeDark);
  EXPECT_EQ(SettingsZone{}, Z::None);

  const struct {
    SettingsZone zone, hover, pressed;
    bool hovered, is_pressed;
  } cases[] = {
      {Z::BtnClose, Z::None, Z::None, false, false},
      {Z::BtnClose, Z::BtnClose, Z::None, true, false},
      {Z::BtnClose, Z::BtnClose, Z::BtnClose, false, true},
      {Z::BtnClose, Z::BtnMinimize, Z::BtnClose, false, false},  // pressed, pointer moved off
      {Z::BtnMinimize, Z::BtnMinimize, Z::BtnClose, false, false},  // another zone holds the press
      {Z::Swatch(2), Z::Swatch(2), Z::None, true, false},
      {Z::Swatch(2), Z::Swatch(3), Z::None, false, false},
      {Z::None, Z::None, Z::None, false, false},
  };
  // None is compared with itself in the last row. Plain equality would light it up, so the look
  // has to treat None as a zone that is never drawn hovered or pressed.
  for (const auto& c : cases) {
    const ZoneLook l = settings_zone_look(c.zone, c.hover, c.pressed);
    EXPECT_EQ(l.hovered, c.hovered) << zone_name(c.zone) << " hover " << zone_name(c.hover);
    EXPECT_EQ(l.pressed, c.is_pressed) << zone_name(c.zone) << " pressed " << zone_name(c.pressed);
  }
}

// --- opacity arithmetic

TEST(SettingsOpacity, StepsSliderAndFill) {
  // A step is 6 and the result is held within 35 to 96: 91 + 6 = 97 becomes 96, and 40 - 6 = 34
  // becomes 35. Inputs outside the range are pulled in after the step, so 30 gives 36 going up.
  // 250 + 6 = 256 would wrap to 0 in eight bits and end up as 35; the expected 96 requires wider
  // arithmetic or an earlier limit.
  const struct {
    int in, down, up;
  } steps[] = {
      {35, 35, 41}, {36, 35, 42}, {40, 35, 46}, {41, 35, 47}, {82, 76, 88},  {90, 84, 96},
      {91, 85, 96}, {96, 90, 96}, {0, 35, 35},  {5, 35, 35},  {30, 35, 36}, {100, 94, 96},
      {249, 96, 96}, {250, 96, 96}, {255, 96, 96},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(opacity_after_step_down(static_cast<std::uint8_t>(s.in)), s.down) << "down from " << s.in;
    EXPECT_EQ(opacity_after_step_up(static_cast<std::uint8_t>(s.in)), s.up) << "up from " << s.in;
  }

  // The bar spans x 368 to 562, so the value is 35 + 61 * (x - 368) / 194, rounded to the nearest
  // whole percent. Positions beyond either end give the end value, which lets a far-off x such as
  // -1000 or 10000 through without special handling by the caller.
  const struct {
    int x, percent;
  } slider[] = {
      {-1000, 35}, {0, 35}, {367, 35}, {368, 35}, {369, 35}, {371, 36},  // 35 + 61*3/194 = 35.94
      {400, 45},                                                         // 45.06
      {464, 65},                                                         // 65.19
      {465, 66},                                                         // exactly 65.5: away from zero
      {466, 66}, {561, 96}, {562, 96}, {563, 96}, {10000, 96},
  };
  for (const auto& s : slider) EXPECT_EQ(opacity_at_slider_x(s.x), s.percent) << "x " << s.x;

  // The fill is the inverse of the slider on a 190-pixel track, rounded to the nearest pixel: 66
  // gives 190 * 31 / 61 = 96.6, so 97. Percentages below 35 give 0 and those above 96 give the
  // full 190, so a stray value cannot draw outside the bar.
  const struct {
    int percent, width;
  } fill[] = {
      {0, 0}, {35, 0}, {36, 3}, {37, 6}, {50, 47}, {66, 97}, {82, 146}, {95, 187}, {96, 190}, {255, 190},
  };
  for (const auto& f : fill) EXPECT_EQ(opacity_fill_width(static_cast<std::uint8_t>(f.percent)), f.width) << f.percent;
}

TEST(SettingsAppearance, EachZoneChangesItsField) {
  UiAppearanceConfig base;  // dark, charcoal, opaque, 82, opaque on hover
  // Returns a copy of the defaults with one change made, so each row names only the field it is
  // about. The comparison later covers the whole record, which means a click that touches a second
  // field fails too.
  const auto with = [&](auto change) {
    UiAppearanceConfig c = base;
    change(c);
    return c;
  };
  // x counts for the opacity bar alone; the other rows pass 0. The quick theme rows fix how the
  // mode text is read: "light" in any of the tried letter cases counts as light, and an unknown
  // word such as "lite" counts as dark, so the toggle turns it into "light".
  const struct {
    const char* name;
    SettingsZone zone;
    int x;
    UiAppearanceConfig from, want;
  } cases[] = {
      {"quick theme from dark", Z::BtnQuickTheme, 0, base, with([](auto& c) { c.mode = "light"; })},
      {"quick theme from LIGHT", Z::BtnQuickTheme, 0, with([](auto& c) { c.mode = "LIGHT"; }),
       with([](auto& c) { c.mode = "dark"; })},
      {"quick theme from Light", Z::BtnQuickTheme, 0, with([](auto& c) { c.mode = "Light"; }),
       with([](auto& c) { c.mode = "dark"; })},
      {"quick theme from nonsense", Z::BtnQuickTheme, 0, with([](auto& c) { c.mode = "lite"; }),
       with([](auto& c) { c.mode = "light"; })},
      {"dark", Z::BtnModeDark, 0, with([](auto& c) { c.mode = "light"; }), base},
      {"light", Z::BtnModeLight, 0, base, with([](auto& c) { c.mode = "light"; })},
      {"swatch 0", Z::Swatch(0), 0, with([](auto& c) { c.color_theme = "rose"; }), base},
      {"swatch 6", Z::Swatch(6), 0, base, with([](auto& c) { c.color_theme = "ocean"; })},
      {"swatch 7", Z::Swatch(7), 0, base, with([](auto& c) { c.color_theme = "rose"; })},
      {"transparent on", Z::ChkTransparent, 0, base, with([](auto& c) { c.transparent = true; })},
      {"transparent off", Z::ChkTransparent, 0, with([](auto& c) { c.transparent = true; }), base},
      {"opacity down", Z::BtnOpacityDown, 0, base, with([](auto& c) { c.opacity_percent = 76; })},
      {"opacity down at 35", Z::BtnOpacityDown, 0, with([](auto& c) { c.opacity_percent = 35; }),
       with([](auto& c) { c.opacity_percent = 35; })},
      {"opacity up", Z::BtnOpacityUp, 0, base, with([](auto& c) { c.opacity_percent = 88; })},
      {"opacity up at 96", Z::BtnOpacityUp, 0, with([](auto& c) { c.opacity_percent = 96; }),
       with([](auto& c) { c.opacity_percent = 96; })},
      {"slider middle", Z::BtnOpacityBar, 465, base, with([](auto& c) { c.opacity_percent = 66; })},
      {"slider left end", Z::BtnOpacityBar, 368, base, with([](auto& c) { c.opacity_percent = 35; })},
      {"slider right end", Z::BtnOpacityBar, 561, base, with([](auto& c) { c.opacity_percent = 96; })},
      {"opaque on hover off", Z::ChkOpaqueHover, 0, base, with([](auto& c) { c.opaque_on_hover = false; })},
  };
  for (const auto& c : cases) {
    // The optional says whether the zone belongs to the appearance settings, not whether anything
    // changed. Stepping down at 35 therefore still returns a record, equal to the one passed in.
    const auto got = appearance_after_settings_click(c.zone, c.x, c.from);
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, c.want) << c.name;
  }
  // These zones must return no record, so a caller can try this function first and go on to other
  // handlers. Swatch(8) is here because there is no ninth theme to select.
  for (SettingsZone z : {Z::None, Z::TabInfo, Z::CmbLayout, Z::BtnConvSwap, Z::BtnClose, Z::Swatch(8)}) {
    EXPECT_FALSE(appearance_after_settings_click(z, 400, base).has_value()) << zone_name(z);
  }
  // An ASSERT rather than an EXPECT, because the loop below indexes eight entries and must not run
  // on a shorter table.
  ASSERT_EQ(THEME_SWATCHES.size(), 8u);
  const char* keys[] = {"charcoal", "midnight", "emerald", "royal", "crimson", "sunset", "ocean", "rose"};
  const char* labels[] = {"Charcoal", "Midnight", "Emerald", "Royal", "Crimson", "Sunset", "Ocean", "Rose"};
  const std::uint32_t dots[] = {0xF97316, 0x38BDF8, 0x10B981, 0xA855F7, 0xF43F5E, 0xF59E0B, 0x06B6D4, 0xEC4899};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(THEME_SWATCHES[i].key, keys[i]);
    EXPECT_EQ(THEME_SWATCHES[i].label, labels[i]);
    const Rgb d = THEME_SWATCHES[i].dot;
    // Packs the three channels as 0xRRGGBB to compare them with one literal. For charcoal, 0xF9,
    // 0x73 and 0x16 give 0xF97316. Red and green are widened before the shift so that the result
    // is an unsigned 32-bit value.
    EXPECT_EQ((std::uint32_t{d.r} << 16) | (std::uint32_t{d.g} << 8) | d.b, dots[i]) << keys[i];
  }
}

// --- converter

ConverterState fresh_converter() {
  ConverterState conv;
  // A default ConverterState has its input but no output yet. Converting here puts the tests in
  // the condition the window starts in; a test that needs an output that does not match its input
  // builds the state by hand instead.
  reconvert(conv);
  return conv;
}

// Expected texts come from the converter itself, so these tests check what the window feeds into
// it and shows from it, not the glyph tables. A change in the tables does not break them.
std::string to_akruti99(std::string_view s) {
  return convert_batch(s, FontEncoding::Unicode, FontEncoding::Akruti99).output;
}

TEST(SettingsConverter, TheWindowStartsOnTheFirstTabWithTheSampleConverted) {
  const SettingsWindowState state = make_settings_window_state();
  EXPECT_EQ(state.tab, 0u);
  EXPECT_EQ(state.pointer.hover, SettingsZone{});
  EXPECT_EQ(state.pointer.pressed, SettingsZone{});
  const ConverterState& c = state.converter;
  EXPECT_EQ(c.source, FontEncoding::Unicode);
  EXPECT_EQ(c.target, FontEncoding::Akruti99);
  EXPECT_EQ(c.input, "ମୁଁ ଆଜି କଣ ଖାଇବି? ଓଡ଼ିଆ ଭାଷା ଓ ସାହିତ୍ୟ");
  EXPECT_EQ(c.output, convert_batch(c.input, FontEncoding::Unicode, FontEncoding::Akruti99).output);
  // Without this check the comparison above would also pass if both conversions came out empty.
  EXPECT_FALSE(c.output.empty());
  EXPECT_TRUE(c.feedback.empty());
}

TEST(SettingsConverter, Samples) {
  // Lengths are counted in code points, not bytes: an Odia letter takes three bytes in UTF-8, so
  // size() would give a much larger number.
  EXPECT_EQ(count_scalars(UNICODE_SAMPLE_TEXT), 38u);
  const std::string& ak = akruti_sample_text();
  EXPECT_EQ(count_scalars(ak), 27u);
  // Bytes above 0x7F stand as code page 1252 characters: 0xFB is U+00FB, 0xA4 U+00A4.
  EXPECT_EQ(decode_utf8(ak).substr(0, 5), (std::u32string{U'C', U'\u00FB', U'\u00A4', U'\u00F9', U'M'}));
  EXPECT_EQ(decode_utf8(ak).back(), U'e');

  const struct {
    const char* name;
    SettingsZone zone;
    FontEncoding source, target;
    std::string input;
    const char* feedback;
  } cases[] = {
      {"Akruti", Z::BtnSampleAkruti, FontEncoding::Akruti99, FontEncoding::Unicode, ak, "Loaded Sample Akruti"},
      {"Unicode", Z::BtnSampleUnicode, FontEncoding::Unicode, FontEncoding::Akruti99,
       std::string(UNICODE_SAMPLE_TEXT), "Loaded Sample Unicode"},
  };
  for (const auto& c : cases) {
    // Every field is first set to something the sample button must not leave behind. If the click
    // forgot to replace one encoding, the input or the old feedback, the matching check below
    // would see the leftover value.
    ConverterState conv = fresh_converter();
    conv.source = FontEncoding::Srilipi;
    conv.target = FontEncoding::Akruti06;
    conv.input = "something else";
    conv.feedback = "old";
    ASSERT_TRUE(apply_converter_click(conv, c.zone, std::nullopt)) << c.name;
    EXPECT_EQ(conv.source, c.source) << c.name;
    EXPECT_EQ(conv.target, c.target) << c.name;
    EXPECT_EQ(conv.input, c.input) << c.name;
    EXPECT_EQ(conv.output, convert_batch(c.input, c.source, c.target).output) << c.name;
    EXPECT_FALSE(conv.output.empty()) << c.name;
    EXPECT_EQ(conv.feedback, c.feedback) << c.name;
  }
}

TEST(SettingsConverter, SourceAndTargetCycleAndClearTheFeedback) {
  // Unicode stands at both ends so that cycle[i + 1] is valid for each i from 0 to 4 and the last
  // step proves the wrap. Source and target move independently: the first step already makes the
  // source Akruti 99 while the target is Akruti 99, and that equal pair is not skipped.
  const FontEncoding cycle[] = {FontEncoding::Unicode, FontEncoding::Akruti99, FontEncoding::Akruti98,
                                FontEncoding::Akruti06, FontEncoding::Srilipi, FontEncoding::Unicode};
  ConverterState conv = fresh_converter();
  conv.target = FontEncoding::Akruti99;
  for (int i = 0; i < 5; ++i) {
    conv.source = cycle[i];
    // Leaves an old message in place before each click, so the empty feedback expected below shows
    // that the click cleared it.
    conv.feedback.assign(1, 'x');
    ASSERT_TRUE(apply_converter_click(conv, Z::BtnConvSource, std::nullopt));
    EXPECT_EQ(conv.source, cycle[i + 1]);
    EXPECT_EQ(conv.target, FontEncoding::Akruti99);
    EXPECT_EQ(conv.feedback, "");
    EXPECT_EQ(conv.output, convert_batch(conv.input, cycle[i + 1], FontEncoding::Akruti99).output);
  }
  conv.source = FontEncoding::Unicode;
  for (int i = 0; i < 5; ++i) {
    conv.target = cycle[i];
    conv.feedback = "x";
    ASSERT_TRUE(apply_converter_click(conv, Z::BtnConvTarget, std::nullopt));
    EXPECT_EQ(conv.target, cycle[i + 1]);
    EXPECT_EQ(conv.source, FontEncoding::Unicode);
    EXPECT_EQ(conv.feedback, "");
    EXPECT_EQ(conv.output, convert_batch(conv.input, FontEncoding::Unicode, cycle[i + 1]).output);
  }
}

// Swapping exchanges the encodings, makes the old output the new input and converts that again.
// The order matters: converting the old input after the exchange would read it in the wrong
// encoding. The expected second output is computed from the first one rather than taken to be the
// original sentence, because a round trip need not give back identical text.
TEST(SettingsConverter, SwapRule) {
  const std::string sentence(UNICODE_SAMPLE_TEXT);
  const struct {
    const char* name;
    FontEncoding source, target;
    std::string input, output;  // before the swap
    std::string want_input, want_output;
  } cases[] = {
      {"Unicode to Akruti 99", FontEncoding::Unicode, FontEncoding::Akruti99, sentence, to_akruti99(sentence),
       to_akruti99(sentence), convert_batch(to_akruti99(sentence), FontEncoding::Akruti99, FontEncoding::Unicode).output},
      {"empty output", FontEncoding::Unicode, FontEncoding::Srilipi, "", "", "", ""},
      // The input becomes the old output as it stood, even when it was stale.
      {"stale output", FontEncoding::Unicode, FontEncoding::Unicode, "ଓ", "stale", "stale", "stale"},
  };
  for (const auto& c : cases) {
    // Built without reconvert, so the output is what the row says and may differ from what the
    // input would give. In the stale row both encodings are Unicode, so "stale" passes through the
    // conversion unchanged and ends up on both sides.
    ConverterState conv;
    conv.source = c.source;
    conv.target = c.target;
    conv.input = c.input;
    conv.output = c.output;
    ASSERT_TRUE(apply_converter_click(conv, Z::BtnConvSwap, std::nullopt)) << c.name;
    EXPECT_EQ(conv.source, c.target) << c.name;
    EXPECT_EQ(conv.target, c.source) << c.name;
    EXPECT_EQ(conv.input, c.want_input) << c.name;
    EXPECT_EQ(conv.output, c.want_output) << c.name;
    EXPECT_EQ(conv.feedback, "\u2713 Swapped Source & Target") << c.name;
  }
}

TEST(SettingsConverter, PasteAndCopy) {
  ConverterState conv = fresh_converter();
  const ConverterState before = conv;
  // An absent clipboard text and an empty one are different cases. Absent leaves input and output
  // alone, yet the function still returns true because the zone is one of its own; an empty text,
  // pasted further down, replaces the input and empties the output.
  ASSERT_TRUE(apply_converter_click(conv, Z::BtnConvPaste, std::nullopt));
  EXPECT_EQ(conv.input, before.input) << "no clipboard text: nothing changes";
  EXPECT_EQ(conv.output, before.output);
  EXPECT_EQ(conv.feedback, "");

  ASSERT_TRUE(apply_converter_click(conv, Z::BtnConvPaste, std::string("ଓଡ଼ିଆ")));
  EXPECT_EQ(conv.input, "ଓଡ଼ିଆ");
  EXPECT_EQ(conv.output, to_akruti99("ଓଡ଼ିଆ"));
  EXPECT_EQ(conv.feedback, "\u2713 Converted from Clipboard");

  ASSERT_TRUE(apply_converter_click(conv, Z::BtnConvPaste, std::string()));
  EXPECT_EQ(conv.input, "") << "an empty clipboard text is still a text";
  EXPECT_EQ(conv.output, "");

  // A failed copy says so (the clipboard kept what it had); a copy that went through too.
  const std::pair<ClipboardWrite, std::string_view> copies[] = {
      {ClipboardWrite::Busy, "\u2717 Clipboard busy \u2014 not copied"},
      {ClipboardWrite::Failed, "\u2717 Could not copy to Clipboard"},
      {ClipboardWrite::Copied, "\u2713 Copied to Clipboard!"},
  };
  for (const auto& [result, feedback] : copies) {
    // Takes only the outcome of the write and turns it into the feedback line. The write itself
    // happens elsewhere, so each outcome can be tried here without a clipboard.
    converter_copy_done(conv, result);
    EXPECT_EQ(conv.feedback, feedback);
  }

  // False means the zone is not handled by this function. The copy button is among these, because
  // copying needs the platform's clipboard: perform_settings_action does the write and reports it
  // through converter_copy_done.
  for (SettingsZone z : {Z::None, Z::TabConverter, Z::BtnConvCopy, Z::CmbLayout}) {
    EXPECT_FALSE(apply_converter_click(conv, z, std::string("x"))) << zone_name(z);
  }
}

// A conversion whose target font cannot show some characters says so in the
// feedback line, in place of the action's confirmation; text copied from a symbol
// font (private use U+F020..U+F0FF) converts as its glyph bytes.
TEST(SettingsConverter, FeedbackNamesWhatTheTargetCannotShow) {
  // The number in the message counts occurrences, while the list names each character once, in the
  // order first met. In the ShreeLipi row the semicolon appears twice, with a and b once each:
  // four characters, listed as "; a b". A single one gets the singular wording, and a character
  // without a glyph stays in the output as it was.
  const struct {
    const char* name;
    FontEncoding source, target;
    std::string clipboard;
    std::string output;
    std::string feedback;
  } cases[] = {
      {"ShreeLipi glyph codes", FontEncoding::Unicode, FontEncoding::Srilipi, "ଜାଣେ; ab;",
       convert_batch("ଜାଣେ; ab;", FontEncoding::Unicode, FontEncoding::Srilipi).output,
       "4 characters cannot be shown in ShreeLipi: ; a b"},
      {"an Odia letter without a glyph", FontEncoding::Unicode, FontEncoding::Akruti99, "ଡ଼",
       "ଡ଼", "1 character cannot be shown in Akruti 99: ଡ଼"},
      {"everything shown", FontEncoding::Unicode, FontEncoding::Akruti99, "ଓଡ଼ିଆ", to_akruti99("ଓଡ଼ିଆ"),
       "✓ Converted from Clipboard"},
      {"symbol font text", FontEncoding::Akruti99, FontEncoding::Unicode, "", "ଆ",
       "✓ Converted from Clipboard"},
  };
  for (const auto& c : cases) {
    ConverterState conv = fresh_converter();
    conv.source = c.source;
    conv.target = c.target;
    ASSERT_TRUE(apply_converter_click(conv, Z::BtnConvPaste, c.clipboard)) << c.name;
    EXPECT_EQ(conv.output, c.output) << c.name;
    EXPECT_EQ(conv.feedback, c.feedback) << c.name;
  }
  // Cycling the target to one that cannot show the text says so; cycling on clears it.
  ConverterState conv = fresh_converter();
  // The target starts one step before ShreeLipi in the cycle, so the first click lands on it and
  // has two characters to report, a and the semicolon. The second click goes on to Unicode, which
  // can show both, and the warning has to disappear.
  conv.input = "a;";
  conv.source = FontEncoding::Unicode;
  conv.target = FontEncoding::Akruti06;
  ASSERT_TRUE(apply_converter_click(conv, Z::BtnConvTarget, std::nullopt));
  EXPECT_EQ(conv.target, FontEncoding::Srilipi);
  EXPECT_EQ(conv.feedback, "2 characters cannot be shown in ShreeLipi: a ;");
  ASSERT_TRUE(apply_converter_click(conv, Z::BtnConvTarget, std::nullopt));
  EXPECT_EQ(conv.target, FontEncoding::Unicode);
  EXPECT_EQ(conv.feedback, "");
}

TEST(SettingsClipboard, UnitsToTextAndBack) {
  // The second argument is the size of the block in 16-bit units, terminator included. Reading
  // ends at the first zero or at the end of the block, whichever comes first, so a block of 2
  // gives two letters even though more follow in memory.
  const char16_t odia[] = {0x0B13, 0x0B21, 0x0B3C, 0x0B3F, 0x0B06, 0};
  EXPECT_EQ(clipboard_units_to_text(odia, 6), "ଓଡ଼ିଆ");
  EXPECT_EQ(clipboard_units_to_text(odia, 2), "ଓଡ") << "never past the block";
  // A surrogate without its partner becomes U+FFFD, one for each, and the neighbouring letters
  // survive. The matched pair below, 0xD83D with 0xDE00, becomes the single character U+1F600.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
  EXPECT_EQ(clipboard_units_to_text(lone, 5), "a\uFFFDb\uFFFD");
  const char16_t pair[] = {0xD83D, 0xDE00, 0, u'z'};
  EXPECT_EQ(clipboard_units_to_text(pair, 4), "\U0001F600") << "stops at the zero";
  EXPECT_EQ(clipboard_units_to_text(nullptr, 10), "");

  // Ten units more than the limit, with a terminator behind them. Each x is one unit and also one
  // byte of UTF-8, so the size of the result can be compared with the unit limit directly.
  std::u16string big(CLIPBOARD_MAX_UNITS + 10, u'x');
  big.push_back(0);
  EXPECT_EQ(clipboard_units_to_text(big.data(), big.size()).size(), CLIPBOARD_MAX_UNITS) << "cut at 65,536 units";

  // The block for the clipboard includes the closing zero, so an empty text still produces a block
  // of one unit.
  EXPECT_EQ(clipboard_block_for_text("ଓa"), (std::u16string{0x0B13, u'a', 0}));
  EXPECT_EQ(clipboard_block_for_text(""), (std::u16string{0}));
}

// --- clicks through the session and the platform seam

struct Recorder {
  // One line per platform call, in the order made. Tests compare the whole list, so an extra,
  // repeated or missing call fails just as a wrong one does.
  std::vector<std::string> calls;
  // These optionals are the prepared answers of popups, clipboard and dialogs. An empty one plays
  // the user dismissing the popup or cancelling the dialog, or a clipboard without text, and it is
  // the default so a test has to opt in to a choice.
  std::optional<InputLayout> layout_choice;
  std::optional<FontEncoding> encoding_choice;
  std::optional<std::string> clipboard_in;
  ClipboardWrite clipboard_accepts = ClipboardWrite::Copied;
  std::string clipboard_out;
  std::optional<std::string> open_choice, save_choice, learn_choice;
  // What workers posted to the bar thread, run by run_posted on the test's thread.
  testing_support::PostedTasks posted;
  // Runs the next task a worker has posted, on the calling thread. Tests assert the result before
  // they look at the feedback, because the state is updated by that task and not by the worker.
  bool run_posted() { return posted.run_next(); }

  void note(std::string what) {
    calls.push_back(std::move(what));
  }
  // The callbacks capture this, so the recorder must outlive each platform made from it, including
  // what a worker still has to post. Platforms made by separate calls write to the same recorder.
  // program_in_front is not filled in here; the preferences test sets it on its own copy.
  SettingsPlatform platform() {
    SettingsPlatform p;
    p.show_layout_popup = [this](InputLayout cur, const Rect& row) {
      // The bottom edge of the row goes into the line, since that is where the menu should open.
      // It lets a test tell apart two rows that open the same encoding menu.
      note("layout popup " + std::string(input_layout_json_name(cur)) + " under " + std::to_string(row.bottom));
      return layout_choice;
    };
    p.show_encoding_popup = [this](FontEncoding cur, const Rect& row) {
      note("encoding popup " + std::string(font_encoding_json_name(cur)) + " under " + std::to_string(row.bottom));
      return encoding_choice;
    };
    p.read_clipboard = [this] {
      note("read clipboard");
      return clipboard_in;
    };
    p.write_clipboard = [this](const std::string& t) {
      note("write clipboard");
      // The text is kept whatever the answer is, so clipboard_out holds what was offered, even
      // when clipboard_accepts says the write was refused.
      clipboard_out = t;
      return clipboard_accepts;
    };
    p.minimize = [this] { note("minimize"); };
    p.hide = [this] { note("hide"); };
    p.toggle_keyboard_viewer = [this](WindowHandle bar) { note("keyboard viewer " + std::to_string(bar)); };
    p.repaint_bar = [this](WindowHandle bar) { note("repaint bar " + std::to_string(bar)); };
    p.choose_document_to_open = [this] {
      note("open dialog");
      return open_choice;
    };
    p.choose_document_to_save = [this](const std::string& name) {
      note("save dialog " + name);
      return save_choice;
    };
    p.repaint = [this] { note("repaint"); };
    // Sends worker results to the posted queue instead of a window's message loop. They then run
    // only when a test calls run_posted, which keeps changes to the window state on the test's own
    // thread.
    p.post_to_windows = posted.poster();
    p.choose_file_to_learn = [this] {
      note("learn dialog");
      return learn_choice;
    };
    p.edit_words = [this] { note("edit words"); };
    return p;
  }
};

// The shared typing session is process-wide: each test starts from the default and
// leaves it so.
class SettingsActions : public ::testing::Test {
 protected:
  void SetUp() override { HookController{}.update_config(TypingConfig{}); }
  // GoogleTest calls TearDown even when an ASSERT ended the test early, so a failing test does not
  // pass its typing configuration on to the next one.
  void TearDown() override { HookController{}.update_config(TypingConfig{}); }

  // GoogleTest makes a new fixture object for each test, so the window state and the recorder
  // start fresh. The session member is different: it is a handle on the process-wide typing
  // session, which is why SetUp has to reset that separately.
  SettingsWindowState state = make_settings_window_state();
  HookController session;
  Recorder rec;
  // Any non-zero number would do: it is only passed through and recorded. Zero is kept for the
  // case of no bar.
  static constexpr WindowHandle BAR = 4242;

  // Sends one click on a zone straight to the action, past the pointer handling. The result says
  // whether the window should be repainted. x is needed for the opacity bar alone, and a bar of 0
  // plays a window without a bar.
  bool act(SettingsZone z, int x = 0, WindowHandle bar = BAR) {
    return perform_settings_action(state, &session, z, x, bar, rec.platform());
  }
};

TEST_F(SettingsActions, PressMoveReleaseOnlyActsOnTheZonePressed) {
  state.tab = 0;
  // Empty area: nothing pressed, the caller drags.
  EXPECT_FALSE(settings_button_down(state, 5, 60));
  EXPECT_EQ(state.pointer.pressed, Z::None);
  EXPECT_EQ(settings_button_up(state, BAR, 5, 60).zone, Z::None);

  // Down on Layout, up on Encoding: no action, the zone under the pointer hovers.
  EXPECT_TRUE(settings_button_down(state, 30, 80));
  // (30, 80) lies inside the Layout row, y 76 to 105, and (30, 120) inside the Encoding row, y 114
  // to 143. Pressing records the zone as pressed and as hovered; moving changes the hover only, so
  // on release the two differ and no action results.
  EXPECT_EQ(state.pointer.pressed, Z::CmbLayout);
  EXPECT_EQ(state.pointer.hover, Z::CmbLayout);
  EXPECT_TRUE(settings_pointer_moved(state, 30, 120));
  EXPECT_FALSE(settings_pointer_moved(state, 31, 121)) << "same zone: no repaint";
  SettingsRelease r = settings_button_up(state, BAR, 30, 120);
  EXPECT_EQ(r.zone, Z::None);
  EXPECT_EQ(state.pointer.pressed, Z::None);
  EXPECT_EQ(state.pointer.hover, Z::CmbEncoding);

  // Down and up on one zone: that zone, with the bar to repaint.
  EXPECT_TRUE(settings_button_down(state, 600, 10));
  // Pressed at (600, 10) and released at (617, 30), near opposite corners of the close button. The
  // two points need not match, only their zones.
  r = settings_button_up(state, BAR, 617, 30);
  EXPECT_EQ(r.zone, Z::BtnClose);
  EXPECT_EQ(r.bar, BAR);

  // Swatches compare by index.
  state.tab = 1;
  EXPECT_TRUE(settings_button_down(state, 30, 120));   // swatch 0
  EXPECT_EQ(settings_button_up(state, BAR, 170, 120).zone, Z::None);  // swatch 1
  EXPECT_TRUE(settings_button_down(state, 30, 250));   // swatch 6
  EXPECT_EQ(settings_button_up(state, BAR, 150, 280).zone, Z::Swatch(6));

  // Finds the zone from the state's current tab, so it must be asked after the tab is set; x 400,
  // y 160 is on the opacity bar only while tab 1 is shown.
  EXPECT_EQ(settings_zone_under(state, 400, 160), Z::BtnOpacityBar);
  // Without a bar the window still follows the pointer, with no bar to repaint.
  EXPECT_TRUE(settings_button_down(state, 30, 80));
  r = settings_button_up(state, 0, 30, 80);
  // The same point was the Layout row at the start of this test. The tab is now 1, and there it is
  // the dark mode button.
  EXPECT_EQ(r.zone, Z::BtnModeDark);
  EXPECT_EQ(r.bar, 0u);
}

TEST_F(SettingsActions, TabsMinimiseAndClose) {
  const struct {
    SettingsZone zone;
    std::size_t tab;
  } tabs[] = {{Z::TabAppearance, 1}, {Z::TabInfo, 3}, {Z::TabConverter, 2}, {Z::TabTyping, 0}};
  for (const auto& t : tabs) {
    EXPECT_TRUE(act(t.zone));
    EXPECT_EQ(state.tab, t.tab);
  }
  // The result is false for both because a window that has just gone away has nothing to repaint.
  // The list below also shows that each click made exactly one platform call.
  EXPECT_FALSE(act(Z::BtnMinimize)) << "a minimised window is not painted again";
  EXPECT_FALSE(act(Z::BtnClose));
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"minimize", "hide"}));
  // A click on no zone still answers true. The release before it has dropped the press, and that
  // can change how a zone looks even though no action ran.
  EXPECT_TRUE(act(Z::None));
}

TEST_F(SettingsActions, TypingToggleLayoutEncodingNumerals) {
  // Every change goes to the controller only: the bar, told of it, takes the session
  // and repaints itself, an open viewer and this window alike.
  HookController hook;
  // The click goes through the fixture's session while the result is read through hook. Both
  // controllers see the same configuration, which starts out switched off, so the first click
  // turns it on and the second turns it off.
  EXPECT_TRUE(act(Z::BtnToggleHook));
  EXPECT_TRUE(hook.get_config().enabled);
  EXPECT_TRUE(act(Z::BtnToggleHook));
  EXPECT_FALSE(hook.get_config().enabled);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"repaint bar 4242", "repaint bar 4242"}));
  rec.calls.clear();

  // Layout: dismissed changes nothing; chosen goes to the controller.
  rec.layout_choice = std::nullopt;
  EXPECT_TRUE(act(Z::CmbLayout));
  // A dismissed menu leaves the configuration alone and asks for no bar repaint, though the click
  // still answers true. The call list checked further down proves it: the first layout popup is
  // followed by another popup, not by a repaint.
  EXPECT_EQ(hook.get_config().layout, InputLayout::Phonetic);
  rec.layout_choice = InputLayout::Remington;
  // A change made elsewhere in the meantime survives: the configuration is read fresh.
  hook.update_config(TypingConfig{true, InputLayout::Phonetic, FontEncoding::Akruti06, false});
  EXPECT_TRUE(act(Z::CmbLayout));
  // Compares the complete configuration. Only the layout may differ from what was set through hook
  // just before; writing back a copy taken earlier would lose the switched-on state and the Akruti
  // 06 encoding.
  EXPECT_EQ(hook.get_config(), (TypingConfig{true, InputLayout::Remington, FontEncoding::Akruti06, false}));

  // Encoding, from either row; the popup is shown the controller's encoding.
  rec.encoding_choice = FontEncoding::Srilipi;
  EXPECT_TRUE(act(Z::CmbEncoding));
  EXPECT_EQ(hook.get_config().encoding, FontEncoding::Srilipi);
  rec.encoding_choice = FontEncoding::Akruti98;
  EXPECT_TRUE(act(Z::CmbSystemFont));
  EXPECT_EQ(hook.get_config().encoding, FontEncoding::Akruti98);
  rec.encoding_choice = std::nullopt;
  EXPECT_TRUE(act(Z::CmbEncoding));
  EXPECT_EQ(hook.get_config().encoding, FontEncoding::Akruti98);
  // Each menu opens under the row that was clicked (layout 106, encoding 144, font 182).
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"layout popup phonetic under 106", "layout popup phonetic under 106",
                                                  "repaint bar 4242", "encoding popup akruti06 under 144",
                                                  "repaint bar 4242", "encoding popup srilipi under 182",
                                                  "repaint bar 4242", "encoding popup akruti98 under 144"}));

  EXPECT_TRUE(act(Z::ChkOdiaNumerals));
  EXPECT_TRUE(hook.get_config().odia_numerals);
  EXPECT_TRUE(act(Z::ChkOdiaNumerals));
  EXPECT_FALSE(hook.get_config().odia_numerals);
}

TEST_F(SettingsActions, KeyboardViewerNeedsTheBar) {
  // With a bar handle of 0 there is nothing to attach the viewer to, so the platform is not called
  // at all, yet the window is still repainted.
  EXPECT_TRUE(act(Z::BtnOpenKbdViewer, 0, 0));
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_TRUE(act(Z::BtnOpenKbdViewer));
  EXPECT_EQ(rec.calls, std::vector<std::string>{"keyboard viewer 4242"});
}

TEST_F(SettingsActions, ConverterThroughTheClipboard) {
  state.tab = 2;
  rec.clipboard_in = std::nullopt;
  // The clipboard read happens in the action, and its result goes to the converter. With no text
  // there the sample stays in place and no confirmation appears.
  EXPECT_TRUE(act(Z::BtnConvPaste));
  EXPECT_EQ(state.converter.input, UNICODE_SAMPLE_TEXT);
  EXPECT_EQ(state.converter.feedback, "");
  rec.clipboard_in = "ଓଡ଼ିଆ ଭାଷା";
  EXPECT_TRUE(act(Z::BtnConvPaste));
  EXPECT_EQ(state.converter.input, "ଓଡ଼ିଆ ଭାଷା");
  EXPECT_EQ(state.converter.output, to_akruti99("ଓଡ଼ିଆ ଭାଷା"));
  EXPECT_EQ(state.converter.feedback, "\u2713 Converted from Clipboard");

  rec.clipboard_accepts = ClipboardWrite::Busy;
  EXPECT_TRUE(act(Z::BtnConvCopy));
  EXPECT_EQ(state.converter.feedback, "\u2717 Clipboard busy \u2014 not copied");
  rec.clipboard_accepts = ClipboardWrite::Copied;
  EXPECT_TRUE(act(Z::BtnConvCopy));
  EXPECT_EQ(rec.clipboard_out, to_akruti99("ଓଡ଼ିଆ ଭାଷା"));
  EXPECT_EQ(state.converter.feedback, "\u2713 Copied to Clipboard!");

  // Copy with an empty output: no clipboard, no feedback.
  state.converter.output.clear();
  // Output and feedback are both emptied first. A copy with nothing to copy leaves the feedback as
  // it is, so an old confirmation left here would hide whether the click wrote one.
  state.converter.feedback.clear();
  rec.calls.clear();
  EXPECT_TRUE(act(Z::BtnConvCopy));
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(state.converter.feedback, "");

  EXPECT_TRUE(act(Z::BtnSampleAkruti));
  EXPECT_EQ(state.converter.input, akruti_sample_text());
  // The Akruti sample sets the source to Akruti 99 and the target to Unicode, so after the swap
  // the source is Unicode.
  EXPECT_TRUE(act(Z::BtnConvSwap));
  EXPECT_EQ(state.converter.source, FontEncoding::Unicode);
  EXPECT_EQ(state.converter.feedback, "\u2713 Swapped Source & Target");
}

TEST_F(SettingsActions, ConvertAWordFileThroughTheDialogs) {
  // The clock value in the folder name keeps runs apart, so files left by an earlier run cannot
  // make the later checks on the output file pass or fail.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qm-settings-docx-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "Letter.docx").string(), out = (dir / "Letter-unicode.docx").string();
  // A small document: one part with one paragraph and one run of text. The run names an Akruti
  // font, which marks its letters as legacy glyph codes to be converted and not as Latin text.
  const std::string doc = test::stored_zip(
      {{"word/document.xml",
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
        "<w:rPr><w:rFonts w:ascii=\"AkrutiOriSarala-99\"/></w:rPr><w:t>KY</w:t></w:r></w:p></w:body></w:document>"}});
  // The stream is a temporary, closed at the end of this statement, so the file is complete on
  // disk before a click makes a worker read it.
  std::ofstream(in, std::ios::binary) << doc;
  state.converter.source = FontEncoding::Akruti99;
  state.converter.target = FontEncoding::Unicode;

  // Cancelled at either dialog: nothing happens.
  EXPECT_TRUE(act(Z::BtnConvDocument));
  rec.open_choice = in;
  EXPECT_TRUE(act(Z::BtnConvDocument));
  // The first click stops at the open dialog and the second at the save dialog. The save dialog is
  // offered a name built from the chosen file and the target encoding, Letter.docx becoming
  // Letter-unicode.docx.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"open dialog", "open dialog", "save dialog Letter-unicode.docx"}));
  EXPECT_EQ(state.converter.feedback, "");
  EXPECT_FALSE(std::filesystem::exists(out));

  rec.calls.clear();
  rec.save_choice = out;
  EXPECT_TRUE(act(Z::BtnConvDocument)) << "the progress line is painted at once";
  EXPECT_EQ(state.converter.feedback, "Converting Letter.docx\u2026");
  // A second start while the first runs says so and opens no dialog.
  rec.calls.clear();
  // Nothing holds the worker back here. The check relies on the work counting as busy until its
  // posted report has run, not on the conversion being slow; after run_posted the busy flag is
  // expected to be down.
  EXPECT_TRUE(act(Z::BtnConvDocument));
  EXPECT_EQ(state.converter.feedback, FEEDBACK_CONVERT_BUSY);
  EXPECT_TRUE(rec.calls.empty());
  ASSERT_TRUE(rec.run_posted()) << "the worker hands its report to the bar thread";
  EXPECT_EQ(rec.calls, std::vector<std::string>{"repaint"});
  EXPECT_FALSE(document_conversion_work().busy());
  // The same options the click is expected to use, including the font name given to the converted
  // text. Converting the same bytes directly provides the summary and the exact file content to
  // compare with; another option value would change both expectations.
  const DocumentOptions options{FontEncoding::Akruti99, FontEncoding::Unicode, "Nirmala UI", ""};
  const auto want = convert_document(doc, options).value();
  EXPECT_EQ(state.converter.feedback, std::string("\u2713 ").append(document_report_summary(want.report)));
  {
    // The inner block closes the reader before the test goes on. On Windows a file that is still
    // open generally cannot be replaced or removed, and the folder is deleted at the end.
    std::ifstream written(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), want.bytes);
  }

  // Never over the document itself; a file that is no document says so.
  rec.save_choice = in;
  EXPECT_TRUE(act(Z::BtnConvDocument));
  ASSERT_TRUE(rec.run_posted());
  EXPECT_EQ(state.converter.feedback, "\u2717 the converted copy cannot replace the document itself");
  // Replaces the source with something that is no document. Only the beginning of the message is
  // checked, so the wording after it may give further detail.
  std::ofstream(in, std::ios::binary) << "plain text";
  rec.save_choice = out;
  EXPECT_TRUE(act(Z::BtnConvDocument));
  ASSERT_TRUE(rec.run_posted());
  EXPECT_TRUE(state.converter.feedback.starts_with("\u2717 not a Word document")) << state.converter.feedback;
  // The folder is dropped whether the path uses backslashes or slashes, the name of the target
  // encoding is added, and the extension is kept in lower case. Presentations keep theirs, so
  // Talk.pptx becomes Talk-unicode.pptx.
  EXPECT_EQ(converted_document_name("C:\\docs\\a.DOCX", FontEncoding::Srilipi), "a-srilipi.docx");
  EXPECT_EQ(converted_document_name("/slides/Talk.pptx", FontEncoding::Unicode), "Talk-unicode.pptx");
  // The overload with an error code does not throw for file system errors, so a leftover file does
  // not turn a passed test into a failure.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// The dialog, then the worker: a progress line, the worker's line in its place when it is
// back on the bar thread, and the file's new word in the dictionary the hook holds.
TEST_F(SettingsActions, LearnWordsFromADocumentOnAWorker) {
  ScratchDir dir;
  const std::string file = testing_support::path_utf8(dir.path() / "letter.txt");
  std::ofstream(dir.path() / "letter.txt", std::ios::binary) << "ଭଉଣୀ ସମସ୍ତରେକୁ";
  // User words are shared by the process, so they are emptied before and after. Without that, a
  // word learned earlier would be counted as already known and change the numbers in the feedback.
  session.with_user_words([](UserWords& w) { w = UserWords{}; });

  EXPECT_TRUE(act(Z::BtnLearnWords));  // cancelled
  EXPECT_EQ(state.words_feedback, "");
  rec.learn_choice = file;
  EXPECT_TRUE(act(Z::BtnLearnWords));
  EXPECT_EQ(state.words_feedback, "Reading the words of letter.txt\u2026");
  ASSERT_TRUE(rec.run_posted()) << "the worker hands its line to the bar thread";
  EXPECT_FALSE(learning_words());
  EXPECT_EQ(state.words_feedback, "\u2713 letter.txt: Learned 1 new word (1 already known, 0 skipped).");
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"learn dialog", "learn dialog", "repaint"}));
  // Looks the new word up by its Roman spelling, through the session and not the window. This
  // shows the word reached the dictionary and was not merely announced in the feedback.
  EXPECT_EQ(session.with_user_words([](UserWords& w) { return w.personal_for_roman("samastareku").size(); }), 1u);

  // Called directly, without dialog or worker, so the line comes back as the result. rfind with
  // position 0 returns 0 only if the text starts with the given prefix, which here is the cross
  // and the file name without its folder.
  EXPECT_EQ(learn_words_from_file(testing_support::path_utf8(dir.path() / "missing.docx"), session)
                .rfind("\u2717 missing.docx: ", 0),
            0u);
  EXPECT_TRUE(act(Z::BtnEditWords));
  EXPECT_EQ(rec.calls.back(), "edit words");
  session.with_user_words([](UserWords& w) { w = UserWords{}; });
}

TEST_F(SettingsActions, AppearanceGoesThroughSetAppearance) {
  ScratchDir dir;
  // Saves go below APPDATA, so it is pointed at the scratch folder before the first change.
  // Otherwise the test would write over the settings of whoever runs it.
  ScopedEnv appdata("APPDATA", dir.utf8());
  // The appearance in force before the test is kept and put back at the end, because the record is
  // shared by the process.
  const UiAppearanceConfig saved = get_appearance();
  (void)save_and_set_appearance(UiAppearanceConfig{}, AppearanceSave::Soon);
  state.tab = 1;

  EXPECT_TRUE(act(Z::BtnModeLight));
  EXPECT_EQ(get_appearance().mode, "light");
  EXPECT_TRUE(act(Z::BtnQuickTheme));
  EXPECT_EQ(get_appearance().mode, "dark");
  EXPECT_TRUE(act(Z::Swatch(4)));
  EXPECT_EQ(get_appearance().color_theme, "crimson");
  EXPECT_TRUE(act(Z::ChkTransparent));
  // x 465 sets 66 %, the step up after it makes 72, and the step down at the end of the test
  // returns to 66. Together with the transparency and hover switches, that gives the record
  // expected below.
  EXPECT_TRUE(act(Z::BtnOpacityBar, 465));
  EXPECT_TRUE(act(Z::BtnOpacityUp));
  EXPECT_TRUE(act(Z::ChkOpaqueHover));
  const UiAppearanceConfig now = get_appearance();
  EXPECT_EQ(now, (UiAppearanceConfig{"dark", "crimson", true, 72, false}));
  // The file that start-up reads holds the same record, once the save thread is done.
  wait_for_appearance_saves();
  // Saving is done on another thread, so reading the file is meaningful only after the wait above.
  // Comparing full records shows that each field survives the trip through the file.
  EXPECT_EQ(load_saved_appearance(), now);
  EXPECT_TRUE(act(Z::BtnOpacityDown));
  EXPECT_EQ(get_appearance().opacity_percent, 66);
  (void)save_and_set_appearance(saved, AppearanceSave::Soon);
  // The wait must come before the function ends. The variable and the scratch folder are restored
  // and removed on leaving, and a save still running then could write to another place.
  wait_for_appearance_saves();
}

TEST_F(SettingsActions, FontRowsReachTheFontManager) {
  // The scanner runs on a worker during the rescan, so the counter and the gate flag are atomic.
  // The promise holds that worker inside the scan until the test has looked at the window in its
  // scanning state.
  std::atomic<int> scans = 0;
  std::promise<void> go;
  std::shared_future<void> gate = go.get_future().share();
  std::atomic<bool> gated = false;
  set_font_scanner_for_testing([&] {
    if (gated) gate.wait();
    ++scans;
    return build_font_list(std::vector<std::string>{"Kalinga", "AkrutiOriSarala"}, [](const std::string&) { return false; });
  });
  (void)get_font_catalog(true);
  // The count is taken after a first, ungated scan. That scan filled the catalogue, so the rescan
  // can be measured as exactly one more.
  const int before = scans;
  // The rescan runs on a worker: the window answers, and says so, until it is back.
  gated = true;
  EXPECT_TRUE(act(Z::BtnRescanFonts));
  EXPECT_TRUE(gather_settings_view(state, &session).fonts_scanning);
  EXPECT_TRUE(act(Z::BtnRescanFonts)) << "a second click while it runs starts no second scan";
  // Up to here the worker is waiting in the scanner, so the two checks above cannot be overtaken
  // by a fast scan. Releasing the gate lets it finish and post its result.
  go.set_value();
  ASSERT_TRUE(rec.run_posted());
  EXPECT_EQ(scans, before + 1);
  EXPECT_EQ(rec.calls, std::vector<std::string>{"repaint"});
  const SettingsView after = gather_settings_view(state, &session);
  EXPECT_FALSE(after.fonts_scanning);
  EXPECT_EQ(after.unicode_font_count, 1u);
  EXPECT_EQ(after.legacy_font_count, 1u);
  gated = false;
  // The starting value is read, not assumed, and the box is clicked twice, so the test passes from
  // either setting and leaves it as found.
  const bool auto_apply = get_font_catalog(false).auto_apply_to_apps;
  EXPECT_TRUE(act(Z::ChkAutoApplyFont));
  EXPECT_EQ(get_font_catalog(false).auto_apply_to_apps, !auto_apply);
  EXPECT_TRUE(act(Z::ChkAutoApplyFont));
  EXPECT_EQ(get_font_catalog(false).auto_apply_to_apps, auto_apply);
  // An empty function removes the test scanner. That has to happen before the test returns,
  // because the scanner refers to local variables of this test.
  set_font_scanner_for_testing({});
}

TEST(SettingsActionsWithoutSession, OnlyTheWindowsOwnStateChangesAndTheRepaintIsStillDecided) {
  HookController{}.update_config(TypingConfig{});
  Recorder rec;
  SettingsWindowState state = make_settings_window_state();
  // With no session the menus are not even opened, as the empty call list below shows, and each
  // click still asks for a repaint. The typing configuration was set to its default first, so the
  // comparison can tell whether a click reached it.
  for (SettingsZone z : {Z::BtnToggleHook, Z::CmbLayout, Z::CmbEncoding, Z::ChkOdiaNumerals}) {
    EXPECT_TRUE(perform_settings_action(state, nullptr, z, 0, 0, rec.platform())) << zone_name(z);
  }
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_EQ(HookController{}.get_config(), TypingConfig{}) << "without a controller the session is untouched";
  // The tab and the converter are the window's own: they need no session.
  EXPECT_TRUE(perform_settings_action(state, nullptr, Z::TabInfo, 0, 0, rec.platform()));
  EXPECT_EQ(state.tab, 3u);
  EXPECT_TRUE(perform_settings_action(state, nullptr, Z::BtnConvSwap, 0, 0, rec.platform()));
  EXPECT_EQ(state.converter.source, FontEncoding::Akruti99);
  EXPECT_EQ(state.converter.feedback, FEEDBACK_SWAPPED);
  EXPECT_FALSE(perform_settings_action(state, nullptr, Z::BtnClose, 0, 0, rec.platform()));
}

// --- the preferences on the Info tab

TEST(SettingsPreferences, TheToggleKeyCyclesThroughAllSixAndBack) {
  // Starts at Ctrl+Space and takes as many steps as the table has names. Ending on the starting
  // key shows that the cycle closes, and comparing the visited keys with the table shows that it
  // follows the table's order and leaves none out.
  ToggleKey k = ToggleKey::CtrlSpace;
  std::vector<ToggleKey> seen;
  for (std::size_t i = 0; i < TOGGLE_KEY_NAMES.size(); ++i) {
    seen.push_back(k);
    k = next_toggle_key(k);
  }
  EXPECT_EQ(k, ToggleKey::CtrlSpace);
  std::vector<ToggleKey> all;
  for (const ToggleKeyName& n : TOGGLE_KEY_NAMES) all.push_back(n.key);
  EXPECT_EQ(seen, all);
}

TEST(SettingsPreferences, EachZoneChangesItsMemberOnly) {
  const Preferences start;
  // A pointer to member ties each switch to its field, so one loop can test them all. The expected
  // record is the start with only that field set, and comparing complete records catches a click
  // that alters another preference.
  const struct {
    Z zone;
    bool Preferences::*member;
  } switches[] = {{Z::ChkRememberTyping, &Preferences::remember_typing},
                  {Z::ChkStartOn, &Preferences::start_enabled},
                  {Z::ChkPauseFullScreen, &Preferences::pause_full_screen}};
  for (const auto& s : switches) {
    PreferencesClick on = preferences_after_settings_click(s.zone, start, "C:\\x\\app.exe");
    ASSERT_TRUE(on.changed) << zone_name(s.zone);
    Preferences want = start;
    want.*s.member = true;
    EXPECT_EQ(*on.changed, want) << zone_name(s.zone);
    EXPECT_EQ(on.feedback, "");
    // The second click starts from the record the first one returned and must lead back to the
    // start. The program in front is left out this time, since these switches do not need it.
    EXPECT_EQ(preferences_after_settings_click(s.zone, *on.changed, std::nullopt).changed, start) << "and back off";
  }
  PreferencesClick key = preferences_after_settings_click(Z::BtnToggleKey, start, std::nullopt);
  ASSERT_TRUE(key.changed);
  EXPECT_EQ(key.changed->toggle_key, ToggleKey::CtrlShiftSpace);
  EXPECT_FALSE(preferences_after_settings_click(Z::ChkSuggestWords, start, std::nullopt).changed)
      << "not a preferences zone";
}

TEST(SettingsPreferences, AlwaysOffAddsTheProgramInFrontByItsNameOnce) {
  // The path in front is cut down to its file name with its letter case kept, and added behind the
  // existing names. A name already on the list, or no program at all, returns no record, so there
  // is nothing to save, but a feedback line still tells the user why.
  Preferences start;
  start.off_in_programs = {"notepad.exe"};
  const struct {
    std::optional<std::string> in_front;
    std::vector<std::string> list;  // empty: unchanged
    std::string feedback;
  } cases[] = {
      {std::nullopt, {}, "\u2717 no program in front to add"},
      {"C:\\Program Files\\Writer\\WRITER.EXE", {"notepad.exe", "WRITER.EXE"}, "\u2713 WRITER.EXE added"},
      {"C:\\Windows\\notepad.exe", {}, "\u2713 already on the list"},
  };
  for (const auto& c : cases) {
    PreferencesClick got = preferences_after_settings_click(Z::BtnOffInFront, start, c.in_front);
    EXPECT_EQ(got.feedback, c.feedback);
    if (c.list.empty()) {
      EXPECT_FALSE(got.changed) << c.feedback;
    } else {
      ASSERT_TRUE(got.changed);
      EXPECT_EQ(got.changed->off_in_programs, c.list);
    }
  }
  // Fills the list to MAX_OFF_PROGRAMS with made-up names that differ from the new one, so the
  // refusal comes from the limit and not from the check for duplicates.
  Preferences full;
  for (std::size_t i = 0; i < MAX_OFF_PROGRAMS; ++i) full.off_in_programs.push_back("p" + std::to_string(i) + ".exe");
  PreferencesClick no_room = preferences_after_settings_click(Z::BtnOffInFront, full, "C:\\new.exe");
  EXPECT_FALSE(no_room.changed);
  EXPECT_EQ(no_room.feedback.rfind("\u2717 ", 0), 0u) << no_room.feedback;
}

// A click reaches the process's record and says so on the tab; the file is the saver's.
TEST_F(SettingsActions, PreferencesZonesGoThroughTheRecord) {
  ScratchDir dir;
  ScopedEnv env{"APPDATA", dir.utf8()};
  // Puts the process's preferences back to defaults, so the list starts empty whatever ran
  // earlier. APPDATA has been redirected before this, since the clicks below save to disk.
  init_preferences(PreferencesFile{});
  state.tab = 3;
  std::optional<std::string> in_front = "C:\\Apps\\game.exe";
  SettingsPlatform p = rec.platform();
  // Captures the variable by reference, so resetting in_front later changes what the next click is
  // told without building a new platform.
  p.program_in_front = [&] { return in_front; };
  EXPECT_TRUE(perform_settings_action(state, &session, Z::ChkStartOn, 0, BAR, p));
  EXPECT_TRUE(get_preferences().start_enabled);
  EXPECT_TRUE(perform_settings_action(state, &session, Z::BtnOffInFront, 0, BAR, p));
  EXPECT_EQ(get_preferences().off_in_programs, std::vector<std::string>{"game.exe"});
  EXPECT_EQ(state.preferences_feedback, "\u2713 game.exe added");
  in_front.reset();
  EXPECT_TRUE(perform_settings_action(state, &session, Z::BtnOffInFront, 0, BAR, p));
  EXPECT_EQ(state.preferences_feedback, "\u2717 no program in front to add");
  // The record in memory changes with the click, but the file is written later, so it is read only
  // after this wait.
  wait_for_preference_saves();
  const PreferencesFile saved = load_saved_preferences();
  EXPECT_TRUE(saved.preferences.start_enabled);
  EXPECT_EQ(saved.preferences.off_in_programs, std::vector<std::string>{"game.exe"});
  const Scene s = build_settings_scene(gather_settings_view(state, &session));
  // Compares complete texts. That makes the singular count: "Odia stays off in 1 program" would
  // not match a line ending in "programs".
  const auto shows = [&](std::string_view t) {
    return std::any_of(s.texts.begin(), s.texts.end(), [&](const SceneText& x) { return x.text == t; });
  };
  EXPECT_TRUE(shows("Odia stays off in 1 program"));
  EXPECT_TRUE(shows("\u2717 no program in front to add"));
  // The record is shared by the process, so the defaults are put back for the tests that follow.
  init_preferences(PreferencesFile{});
}

// --- the scene

SettingsView view_for(std::size_t tab, bool light) {
  // Fills a view by hand, without asking the session, the font catalogue or the saved settings, so
  // scene tests give the same result on any machine. The colours are worked out after the mode is
  // set; a test that later changes the theme has to work them out again.
  SettingsView v;
  v.appearance.mode = light ? "light" : "dark";
  v.light = light;
  v.colors = resolve_theme_colors(v.appearance.mode, v.appearance.color_theme);
  v.tab = tab;
  v.conv_input = std::string(UNICODE_SAMPLE_TEXT);
  v.conv_output = to_akruti99(UNICODE_SAMPLE_TEXT);
  v.active_font = "Noto Sans Oriya";
  v.unicode_font_count = 3;
  v.legacy_font_count = 1;
  v.auto_apply_to_apps = true;
  return v;
}

// Finds the first text that matches in full, or null. The pointer refers into the scene passed in,
// so callers that pass a temporary scene only compare the result with null.
const SceneText* find_text(const Scene& s, std::string_view t) {
  for (const SceneText& x : s.texts)
    if (x.text == t) return &x;
  return nullptr;
}

// A glyph shape is recognised by the coverage function that draws it, so the address of that
// function serves as its name here.
const GlyphShape* glyph_shape(const Scene& s, CoverageSampler sampler) {
  for (const SceneShape& x : s.shapes)
    if (auto* g = std::get_if<GlyphShape>(&x); g && g->sampler == sampler) return g;
  return nullptr;
}

const RoundRectShape* shape_at(const Scene& s, ZoneRect r) {
  // Several shapes may share one box, and the one drawn later covers the earlier ones. The search
  // therefore runs to the end instead of stopping at the first match.
  const RoundRectShape* found = nullptr;
  for (const SceneShape& x : s.shapes)
    if (auto* rr = std::get_if<RoundRectShape>(&x); rr && rr->rect == r) found = rr;  // the last one drawn there
  return found;
}

// The box of any shape that has one; empty for a dot.
ZoneRect rect_of(const SceneShape& shape) {
  // The requires test picks out shape types that have a rect, so another type with one works here
  // without a change. The return type is written out because std::visit needs the same type from
  // each alternative.
  return std::visit([](const auto& x) -> ZoneRect {
    if constexpr (requires { x.rect; }) return x.rect;
    else return {};
  }, shape);
}

TEST(SettingsScene, TheInfoTabSaysWhereTheSettingsPageIsOrThatItIsUnavailable) {
  for (auto [port, line] : {std::pair<std::optional<std::uint16_t>, std::string_view>{std::nullopt, "Settings page unavailable"},
                            {8765, "Settings Page:  http://127.0.0.1:8765"}}) {
    SettingsView v = view_for(3, false);
    v.service_port = port;
    EXPECT_NE(find_text(build_settings_scene(v), std::string(line)), nullptr) << line;
  }
}

TEST(SettingsScene, TheTypingTabSaysWhileTheFontsAreScanned) {
  SettingsView v = view_for(0, false);
  v.fonts_scanning = true;
  EXPECT_NE(find_text(build_settings_scene(v), "DETECTED FONTS:  Scanning fonts\u2026"), nullptr);
  // While a scan runs the font counts must not be shown next to the notice, even though the view
  // still carries the old numbers.
  EXPECT_EQ(find_text(build_settings_scene(v), "DETECTED FONTS:  3 Unicode  \u00B7  1 Akruti"), nullptr);
}

TEST(SettingsScene, EveryTabShowsItsTextsInBothModes) {
  // Indexed by tab number, so the lists must stay in the order typing, appearance, converter,
  // info, words, one for each tab. The font names and counts come from view_for, and the lines
  // about typing being off and the unavailable page come from the view's defaults.
  const std::vector<std::vector<std::string>> expected = {
      {"Keyboard Layout & Font Encoding", "Layout:  Phonetic (Roman \u2192 Odia)", "Encoding:  Odia Unicode",
       "System Font:  Noto Sans Oriya", "\u21BB", "Auto-Apply Font to Active App",
       "Use Odia Numerals (0\u20139 \u2192 ", "\u0B66\u2013\u0B6F)", "Open Floating Keyboard Layout Map",
       "Live Odia Phonetic Engine & Fonts", "ROMAN PHONETIC:  mu~ aaji kaNa khaibi?",
       "\u0B2E\u0B41\u0B01 \u0B06\u0B1C\u0B3F \u0B15\u0B23 \u0B16\u0B3E\u0B07\u0B2C\u0B3F?",
       "ACTIVE STREAM (Odia Unicode)", "DETECTED FONTS:  3 Unicode  \u00B7  1 Akruti",
       "Selected Font:  Noto Sans Oriya", "Target App:  Auto-detect active window"},
      {"Surface Mode & 8 Color Themes", "Charcoal", "Midnight", "Emerald", "Royal", "Crimson", "Sunset", "Ocean",
       "Rose", "Floating Bar Transparency", "Semi-Transparent Floating Bar", "Idle Opacity Level:  82%", "\u2212",
       "+", "100% Opaque on Mouse Hover", "Live Sync: All theme & opacity changes update",
       "both Settings and the Floating Bar immediately."},
      {"Odia Unicode", "Akruti 99 (Sarala)", "Paste Clipboard", "Copy Output", "SOURCE TEXT",
       "CONVERTED OUTPUT", std::string(UNICODE_SAMPLE_TEXT), to_akruti99(UNICODE_SAMPLE_TEXT), "Sample Akruti",
       "Sample Unicode"},
      {"Version Control & Build Artifacts", "Build Version:  v1.0.15 (Build #15 \u00B7 Release)",
       "App Binary:  quillmark-odia-v1.0.15.exe", "Setup File:  Quillmark_Odia_Setup_v1.0.15.exe",
       "Output Path:  dist\\Quillmark_Odia_Setup_v1.0.15.exe", "Phonetic Dictionary:  v2026.10.1",
       "Settings page unavailable", "Your Settings", "Remember typing settings", "Start with Odia on",
       "Pause in full screen", "Toggle key:  Ctrl+Space", "Always off in this program",
       "Odia stays off in 0 programs"},
      {"Word Suggestions", "Suggest words", "Learn from my choices", "Best suggestion first",
       "Personal Dictionary", "0 words"},
  };
  const std::vector<std::string> every_tab = {
      "Typing & Fonts", "Appearance", "Converter", "Info", "Words", "EN",
      "Global Toggle: Ctrl + Space  \u00B7  Candidate Cycle: Tab / 1\u20139",
      "Quillmark Odia v1.0.15 (Build #15 \u00B7 Release)"};
  for (bool light : {false, true}) {
    for (std::size_t tab = 0; tab < SETTINGS_TAB_COUNT; ++tab) {
      const SettingsView v = view_for(tab, light);
      const Scene s = build_settings_scene(v);
      for (const std::string& t : every_tab) EXPECT_NE(find_text(s, t), nullptr) << "tab " << tab << ": " << t;
      for (const std::string& t : expected[tab]) EXPECT_NE(find_text(s, t), nullptr) << "tab " << tab << ": " << t;
      // Texts of the other tabs are not there.
      for (std::size_t other = 0; other < SETTINGS_TAB_COUNT; ++other) {
        if (other == tab) continue;
        for (const std::string& t : expected[other]) {
          // A text that is also expected on the current tab would not show that the tabs were
          // mixed up, so it is left out of this check.
          if (std::find(expected[tab].begin(), expected[tab].end(), t) != expected[tab].end()) continue;
          EXPECT_EQ(find_text(s, t), nullptr) << "tab " << tab << " shows " << t;
        }
      }
      // The header's glyphs, drawn as shapes centred in their zones.
      for (auto [sampler, zone] : {std::pair{&half_circle_coverage, Z::BtnQuickTheme},
                                   std::pair{&minimise_bar_coverage, Z::BtnMinimize},
                                   std::pair{&close_cross_coverage, Z::BtnClose}}) {
        const GlyphShape* g = glyph_shape(s, sampler);
        ASSERT_NE(g, nullptr) << "tab " << tab;
        const ZoneRect z = settings_zone_rect(zone);
        // Compares the sums of opposite edges, which are twice the centres, so no halving can
        // round a difference away. For the close button the horizontal sum is 600 + 618 = 1218.
        EXPECT_EQ(g->rect.left + g->rect.right, z.left + z.right) << "tab " << tab;
        EXPECT_EQ(g->rect.top + g->rect.bottom, z.top + z.bottom) << "tab " << tab;
        EXPECT_EQ(g->colour, v.colors.text_muted);
      }
      EXPECT_EQ(glyph_shape(s, &swap_arrows_coverage) != nullptr, tab == 2);
      EXPECT_EQ(glyph_shape(s, &caret_down_coverage) != nullptr, tab == 0);
      // Everything inside the window.
      for (const SceneText& t : s.texts) {
        // A text must lie within the window and its box must not be empty or reversed; an empty
        // box could pass the limits while having no room for the text.
        EXPECT_TRUE(t.rect.left >= 0 && t.rect.top >= 0 && t.rect.right <= SETTINGS_WIDTH &&
                    t.rect.bottom <= SETTINGS_HEIGHT && t.rect.left < t.rect.right && t.rect.top < t.rect.bottom)
            << t.text;
      }
      // The body first, in the window colour, outlined.
      ASSERT_FALSE(s.shapes.empty());
      const auto& body = std::get<RoundRectShape>(s.shapes[0]);
      EXPECT_EQ(body.rect, (ZoneRect{0, 0, 624, 336}));
      EXPECT_EQ(body.fill, v.colors.bg_window);
      EXPECT_EQ(body.border, v.colors.border_outer);
      // The current tab is outlined in the accent; the footer is muted.
      static constexpr SettingsZone tab_zones[] = {Z::TabTyping, Z::TabAppearance, Z::TabConverter, Z::TabInfo,
                                                   Z::TabWords};
      const RoundRectShape* current = shape_at(s, settings_zone_rect(tab_zones[tab]));
      ASSERT_NE(current, nullptr) << tab;
      EXPECT_EQ(current->border, v.colors.accent);
      // The label of a tab is drawn in the accent colour only while that tab is current. Info
      // serves as the sample: accent on tab 3 and muted on the others.
      EXPECT_EQ(find_text(s, "Info")->colour, tab == 3 ? v.colors.accent : v.colors.text_muted);
      EXPECT_EQ(find_text(s, "Quillmark Odia v1.0.15 (Build #15 \u00B7 Release)")->align, TextAlign::Right);
    }
  }
}

TEST(SettingsScene, FontsAndGlyphs) {
  // One character from U+0B00 to U+0B7F is enough to choose the Odia font for the complete text.
  // The last of these checks uses the neighbours just outside, U+0AFF and U+0B80, and both must
  // stay with Inter.
  EXPECT_EQ(converter_text_font(""), SettingsFont::Inter11);
  EXPECT_EQ(converter_text_font("abc \u00FB\u00A4"), SettingsFont::Inter11);
  EXPECT_EQ(converter_text_font("a\u0B13"), SettingsFont::Odia13);
  EXPECT_EQ(converter_text_font("\u0B00"), SettingsFont::Odia13);
  EXPECT_EQ(converter_text_font("\u0B7F"), SettingsFont::Odia13);
  EXPECT_EQ(converter_text_font("\u0B80\u0AFF"), SettingsFont::Inter11);

  // The numerals label: Latin in Inter, then the Odia digits in the Odia font, on one line.
  const Scene s = build_settings_scene(view_for(0, false));
  const auto it = std::find_if(s.texts.begin(), s.texts.end(),
                               [](const SceneText& t) { return t.text == "Use Odia Numerals (0\u20139 \u2192 "; });
  ASSERT_NE(it, s.texts.end());
  // Dereferencing the next element is valid only if there is one, hence a second ASSERT before the
  // pair is read.
  ASSERT_NE(it + 1, s.texts.end());
  EXPECT_EQ(it->text + (it + 1)->text, "Use Odia Numerals (0\u20139 \u2192 \u0B66\u2013\u0B6F)");
  EXPECT_FALSE(it->continues);
  EXPECT_TRUE((it + 1)->continues);
  EXPECT_EQ((it + 1)->font, SettingsFont::Odia13);
  EXPECT_EQ((it + 1)->rect, it->rect);
  // The continues flag marks a text drawn on from the one before it. On this tab only the Odia
  // digits may carry it; set elsewhere, it would join two separate labels.
  for (const SceneText& t : s.texts) EXPECT_TRUE(!t.continues || &t == &*(it + 1)) << t.text;

  // Each glyph covers its middle or its strokes and leaves the corners empty.
  const struct {
    // A sampler takes a position in the unit square, with 0 to 1 in both directions, and returns
    // how much of that point is covered; more than 0.5 counts as covered. The half circle has
    // three probes: filled at 0.3, empty at 0.7, and covered again at 0.9 where its outline runs.
    CoverageSampler sampler;
    float u, v;
    bool covered;
  } probes[] = {
      {&caret_down_coverage, 0.5f, 0.45f, true},   {&caret_down_coverage, 0.5f, 0.85f, false},
      {&caret_down_coverage, 0.1f, 0.6f, false},   {&half_circle_coverage, 0.3f, 0.5f, true},
      {&half_circle_coverage, 0.7f, 0.5f, false},  {&half_circle_coverage, 0.9f, 0.5f, true},
      {&minimise_bar_coverage, 0.5f, 0.5f, true},  {&minimise_bar_coverage, 0.5f, 0.3f, false},
      {&close_cross_coverage, 0.5f, 0.5f, true},   {&close_cross_coverage, 0.25f, 0.25f, true},
      {&close_cross_coverage, 0.5f, 0.2f, false},  {&swap_arrows_coverage, 0.4f, 0.3f, true},
      {&swap_arrows_coverage, 0.6f, 0.7f, true},   {&swap_arrows_coverage, 0.5f, 0.5f, false},
  };
  for (const auto& p : probes) {
    for (CoverageSampler any : {&caret_down_coverage, &half_circle_coverage, &minimise_bar_coverage,
                                &close_cross_coverage, &swap_arrows_coverage})
      EXPECT_EQ(any(0.01f, 0.01f), 0.0f);
    EXPECT_EQ(p.sampler(p.u, p.v) > 0.5f, p.covered) << p.u << "," << p.v;
  }
}

TEST(SettingsScene, StatesShowInTheScene) {
  // Typing on, Remington, Akruti 06, numerals on, a long target title.
  SettingsView v = view_for(0, false);
  v.enabled = true;
  v.layout = InputLayout::Remington;
  v.encoding = FontEncoding::Akruti06;
  v.odia_numerals = true;
  v.auto_apply_to_apps = false;
  v.last_target_app = "Document1 - Word \u2014 a title much longer than thirty-four characters";
  Scene s = build_settings_scene(v);
  // The header shows "EN" while typing is off and "OD", in green, while it is on.
  EXPECT_EQ(find_text(s, "OD")->colour, v.colors.odia_green);
  EXPECT_NE(find_text(s, "Layout:  Remington (Srilipi Typewriter)"), nullptr);
  EXPECT_NE(find_text(s, "Encoding:  Akruti 06 (Aprant)"), nullptr);
  EXPECT_NE(find_text(s, "ACTIVE STREAM (Akruti 06 (Aprant))"), nullptr);
  EXPECT_NE(find_text(s, convert_batch("\u0B2E\u0B41\u0B01 \u0B06\u0B1C\u0B3F \u0B15\u0B23 "
                                       "\u0B16\u0B3E\u0B07\u0B2C\u0B3F?",
                                       FontEncoding::Unicode, FontEncoding::Akruti06)
                                     .output),
            nullptr);
  // Cut to 34 characters, the last an ellipsis (a space before it dropped).
  EXPECT_NE(find_text(s, "Target App:  Document1 - Word \u2014 a title much l\u2026"), nullptr) << "34 characters";
  v.last_target_app = "Notepad";
  EXPECT_NE(find_text(build_settings_scene(v), "Target App:  Notepad"), nullptr) << "a short title stays whole";
  // The limit itself: a title of 34 characters is kept whole. The longer one above keeps 33
  // characters and gets the ellipsis as the 34th.
  v.last_target_app = std::string(34, 'x');
  EXPECT_NE(find_text(build_settings_scene(v), "Target App:  " + std::string(34, 'x')), nullptr)
      << "34 characters fit";
  // Auto-apply off, numerals on: one switch of each.
  std::size_t on = 0, off = 0;
  // The comparisons count complete texts, each adding 0 or 1, so a label that merely contains
  // these letters is not counted.
  for (const SceneText& t : s.texts) {
    on += t.text == "ON";
    off += t.text == "OFF";
  }
  EXPECT_EQ(on, 1u);
  EXPECT_EQ(off, 1u);

  // Appearance: light mode marked, the current swatch outlined, the opacity fill.
  v = view_for(1, true);
  v.appearance.color_theme = "ocean";
  // view_for worked the colours out for the default theme, so they are computed again for ocean.
  // Otherwise the accent expected below would belong to a different theme than the selected
  // swatch.
  v.colors = resolve_theme_colors("light", "ocean");
  v.appearance.opacity_percent = 66;
  v.hover = Z::Swatch(2);
  s = build_settings_scene(v);
  EXPECT_NE(find_text(s, "\u25CB Dark Mode"), nullptr);
  EXPECT_EQ(find_text(s, "\u25CF Light Mode")->colour, v.colors.accent);
  EXPECT_EQ(find_text(s, "Ocean")->colour, v.colors.accent);
  EXPECT_EQ(find_text(s, "Rose")->colour, v.colors.text_primary);
  EXPECT_EQ(shape_at(s, settings_zone_rect(Z::Swatch(6)))->fill, v.colors.accent) << "two-pixel accent ring";
  EXPECT_EQ(shape_at(s, settings_zone_rect(Z::Swatch(2)))->fill, v.colors.bg_hover) << "hovered swatch";
  // The fill starts two pixels inside the bar, at (370, 154), and is 97 pixels wide at 66 %, the
  // width from the opacity arithmetic. The lookup is by exact box, so a fill one pixel off gives
  // null.
  const RoundRectShape* fill = shape_at(s, {370, 154, 370 + 97, 174});
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->fill, v.colors.accent);
  EXPECT_NE(find_text(s, "Idle Opacity Level:  66%"), nullptr);
  std::size_t dots = 0;
  for (const SceneShape& sh : s.shapes) {
    const auto* dot = std::get_if<DotShape>(&sh);
    if (dot == nullptr) continue;
    // The counter doubles as the swatch index, so the dots have to appear in the order of
    // THEME_SWATCHES.
    EXPECT_EQ(dot->colour, THEME_SWATCHES[dots].dot);
    ++dots;
  }
  EXPECT_EQ(dots, 8u);
  // At 35 % no fill is drawn (width 0), at 36 % neither (3 pixels).
  for (int p : {35, 36}) {
    v.appearance.opacity_percent = static_cast<std::uint8_t>(p);
    s = build_settings_scene(v);
    // Only the top left corner is compared, so a fill of any width starting there would be found.
    for (const SceneShape& sh : s.shapes) EXPECT_FALSE(rect_of(sh).left == 370 && rect_of(sh).top == 154) << p;
  }

  // Converter: hints when empty, the feedback in the accent, a pressed button.
  v = view_for(2, false);
  v.conv_input.clear();
  v.conv_output.clear();
  v.conv_feedback = "\u2713 Copied to Clipboard!";
  v.hover = Z::BtnConvCopy;
  // Hover and press are set to the same button because the pressed look needs both. The expected
  // fill is the hover colour with 38 % of the accent blended in.
  v.pressed = Z::BtnConvCopy;
  s = build_settings_scene(v);
  EXPECT_EQ(find_text(s, "Click 'Paste Clipboard' or 'Sample' below...")->colour, v.colors.text_muted);
  EXPECT_EQ(find_text(s, "Converted output appears here...")->colour, v.colors.text_muted);
  EXPECT_EQ(find_text(s, "\u2713 Copied to Clipboard!")->colour, v.colors.accent);
  EXPECT_EQ(shape_at(s, settings_zone_rect(Z::BtnConvCopy))->fill,
            blend_rgb(v.colors.bg_hover, v.colors.accent, 0.38f));
  v.conv_feedback.clear();
  v.conv_input = "x ଓ";
  v.conv_output = "\u00F9K";
  s = build_settings_scene(v);
  EXPECT_EQ(find_text(s, "x ଓ")->font, SettingsFont::Odia13);
  EXPECT_EQ(find_text(s, "x ଓ")->align, TextAlign::Wrapped);
  EXPECT_EQ(find_text(s, "\u00F9K")->font, SettingsFont::Inter11) << "legacy glyph codes are Latin-1 letters";
  // The feedback line is the text that starts at x 308. With the feedback cleared no text may
  // start there, not even an empty one.
  for (const SceneText& t : s.texts) EXPECT_NE(t.rect.left, 308) << "no feedback line: " << t.text;
}

TEST(SettingsPaint, ShapesLandOnTheCanvas) {
  for (bool light : {false, true}) {
    SettingsView v = view_for(1, light);
    v.appearance.color_theme = "emerald";
    v.colors = resolve_theme_colors(v.appearance.mode, "emerald");
    v.appearance.opacity_percent = 66;  // fill 97 pixels wide: x 370..466
    // Painted at 100 % into a buffer of the window's size, so the coordinates below are the same
    // as in the zone table. Points are chosen away from rounded corners and text, where the colour
    // is flat and can be compared exactly.
    PixelBuffer buf(SETTINGS_WIDTH, SETTINGS_HEIGHT);
    paint_scene_shapes(buf.canvas(), build_settings_scene(v));
    const Canvas c = buf.canvas();
    const ThemeColors& t = v.colors;
    EXPECT_EQ(c.rgb_at(0, 0), t.bg_window) << "outside the outline: the canvas fill (made transparent later)";
    EXPECT_EQ(c.rgb_at(6, 200), t.bg_window) << "window body";
    EXPECT_EQ(c.rgb_at(305, 100), t.border_outer) << "left card's right edge";
    EXPECT_EQ(c.rgb_at(304, 100), t.bg_keycap);
    EXPECT_EQ(c.rgb_at(200, 60), t.bg_keycap) << "inside the left card";
    EXPECT_EQ(c.rgb_at(223, 9), blend_rgb(t.bg_window, t.accent, 0.2f)) << "current tab's fill";
    EXPECT_EQ(c.rgb_at(129, 9), t.bg_window) << "another tab: the strip shows through";
    EXPECT_EQ(c.rgb_at(400, 164), t.accent) << "opacity fill";
    EXPECT_EQ(c.rgb_at(480, 164), t.bg_window) << "track past the fill";
    // Swatch 2 (emerald) is current: a two-pixel ring in the accent, its dot inside.
    const ZoneRect s2 = settings_zone_rect(Z::Swatch(2));
    // At y 178, the middle of the row, the ring takes the first two pixels from the left edge, the
    // background follows by the third pixel in, and the dot covers the 17th. The neighbouring
    // swatch has a one-pixel outline, so its background starts right after the edge.
    EXPECT_EQ(c.rgb_at(s2.left + 1, 178), t.accent);
    EXPECT_EQ(c.rgb_at(s2.left + 3, 178), t.bg_window);
    EXPECT_EQ(c.rgb_at(s2.left + 17, 178), THEME_SWATCHES[2].dot);
    const ZoneRect s3 = settings_zone_rect(Z::Swatch(3));
    EXPECT_EQ(c.rgb_at(s3.left, 178), t.border_outer) << "others: a one-pixel outline";
    EXPECT_EQ(c.rgb_at(s3.left + 1, 178), t.bg_window);
  }
  // Nothing to draw into: no fault.
  paint_scene_shapes(Canvas{}, build_settings_scene(view_for(0, false)));
}

TEST(SettingsScene, GatherWithoutSessionDrawsDefaults) {
  // A scanner that finds nothing keeps the fonts installed on the machine out of the test.
  set_font_scanner_for_testing([] { return std::vector<InstalledFontEntry>{}; });
  // A plain SettingsWindowState holds the sample text without its conversion;
  // make_settings_window_state, used further down, adds it. With no session, the typing fields of
  // the view keep their defaults.
  const SettingsView v = gather_settings_view(SettingsWindowState{}, nullptr);
  EXPECT_EQ(v.tab, 0u);
  EXPECT_EQ(v.conv_input, UNICODE_SAMPLE_TEXT);
  EXPECT_EQ(v.conv_output, "") << "a state not yet made has converted nothing";
  EXPECT_FALSE(v.odia_numerals);
  EXPECT_EQ(v.colors, resolve_theme_colors(get_appearance().mode, get_appearance().color_theme));

  SettingsWindowState state = make_settings_window_state();
  state.tab = 2;
  state.pointer.hover = Z::BtnConvSwap;
  state.pointer.pressed = Z::BtnConvCopy;
  state.converter.feedback = "fb";
  // update_config can be called on a const controller because the configuration lives in the
  // shared session, not in the controller object.
  const HookController hook;
  hook.update_config(TypingConfig{false, InputLayout::Phonetic, FontEncoding::Unicode, true});
  const SettingsView w = gather_settings_view(state, &hook);
  EXPECT_EQ(w.hover, Z::BtnConvSwap);
  EXPECT_EQ(w.pressed, Z::BtnConvCopy);
  EXPECT_EQ(w.conv_source, FontEncoding::Unicode);
  EXPECT_EQ(w.conv_target, FontEncoding::Akruti99);
  EXPECT_EQ(w.tab, 2u);
  EXPECT_EQ(w.conv_input, UNICODE_SAMPLE_TEXT);
  EXPECT_EQ(w.conv_output, to_akruti99(UNICODE_SAMPLE_TEXT));
  EXPECT_EQ(w.conv_feedback, "fb");
  EXPECT_TRUE(w.odia_numerals);
  set_font_scanner_for_testing({});
}

TEST(SettingsConverter, EncodingCycleAndShortNames) {
  struct Case {
    FontEncoding encoding;
    FontEncoding next;
    const char* name;
  };
  // The next column, followed from row to row, leads through the five encodings and back to
  // Unicode. The names are the ones shown in the window's rows and buttons; the converter's
  // warnings use shorter ones, such as "Akruti 99" without the bracket.
  const Case cases[] = {
      {FontEncoding::Unicode, FontEncoding::Akruti99, "Odia Unicode"},
      {FontEncoding::Akruti99, FontEncoding::Akruti98, "Akruti 99 (Sarala)"},
      {FontEncoding::Akruti98, FontEncoding::Akruti06, "Akruti 98 (OR-TT)"},
      {FontEncoding::Akruti06, FontEncoding::Srilipi, "Akruti 06 (Aprant)"},
      {FontEncoding::Srilipi, FontEncoding::Unicode, "ShreeLipi (Ori)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cycle_encoding(c.encoding), c.next);
    EXPECT_EQ(encoding_short_name(c.encoding), c.name);
  }
}

}  // namespace
}  // namespace quillmark
