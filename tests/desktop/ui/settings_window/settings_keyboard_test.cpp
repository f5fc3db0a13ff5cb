/*
 * Checks how the settings window answers the keyboard, by calling its functions directly with no
 * window open. One function lists the stops of a tab in order; another takes the tab, the chosen
 * swatch, the focus and a key, and returns the new focus, the zone to act on and whether to close.
 * The focus goes in and comes back as a value, so a test that walks the stops feeds each result
 * into the next call. The remaining tests look at the ring drawn for the focus and at the swatch
 * found for a theme name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "desktop/ui/settings_window/settings_keyboard.hpp"
#include "desktop/ui/settings_window/settings_scene.hpp"
#include "desktop/ui/settings_window/settings_zones.hpp"

namespace quillmark {
namespace {

using Z = SettingsZone;
constexpr unsigned TAB = VIRTUAL_KEY_TAB, SPACE = VIRTUAL_KEY_SPACE, ENTER = VIRTUAL_KEY_RETURN,
                   ESC = VIRTUAL_KEY_ESCAPE, LEFT = VIRTUAL_KEY_LEFT, RIGHT = VIRTUAL_KEY_RIGHT,
                   UP = VIRTUAL_KEY_UP, DOWN = VIRTUAL_KEY_DOWN;

// These four stops come straight after the tab's own button, before the controls of the tab's
// page.
const std::vector<Z> HEADER = {Z::BtnToggleHook, Z::BtnQuickTheme, Z::BtnMinimize, Z::BtnClose};

std::vector<Z> with_header(Z tab, std::vector<Z> rest) {
  std::vector<Z> out{tab};
  out.insert(out.end(), HEADER.begin(), HEADER.end());
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// The second argument is the chosen swatch. It shows in the order of tab 1, where 5 makes
// Swatch(5) the single stop for all the swatches.
TEST(SettingsKeyboard, TabVisitsEveryControlOfTheTabInReadingOrder) {
  EXPECT_EQ(settings_focus_order(0, 0),
            with_header(Z::TabTyping, {Z::CmbLayout, Z::CmbEncoding, Z::CmbSystemFont, Z::BtnRescanFonts,
                                       Z::ChkAutoApplyFont, Z::ChkOdiaNumerals, Z::BtnOpenKbdViewer}));
  // The swatches are one stop, the chosen one; the slider one, its bar.
  EXPECT_EQ(settings_focus_order(1, 5),
            with_header(Z::TabAppearance, {Z::BtnModeDark, Z::BtnModeLight, Z::Swatch(5), Z::ChkTransparent,
                                           Z::BtnOpacityBar, Z::ChkOpaqueHover}));
  EXPECT_EQ(settings_focus_order(2, 0),
            with_header(Z::TabConverter, {Z::BtnConvSource, Z::BtnConvSwap, Z::BtnConvTarget, Z::BtnConvPaste,
                                          Z::BtnConvCopy, Z::BtnSampleAkruti, Z::BtnSampleUnicode,
                                          Z::BtnConvDocument}));
  EXPECT_EQ(settings_focus_order(3, 0), with_header(Z::TabInfo, {Z::ChkRememberTyping, Z::ChkStartOn,
                                                                Z::ChkPauseFullScreen, Z::BtnToggleKey,
                                                                Z::BtnOffInFront}));
  EXPECT_EQ(settings_focus_order(4, 0),
            with_header(Z::TabWords, {Z::ChkSuggestWords, Z::ChkLearnChoices, Z::ChkBestFirst, Z::BtnLearnWords,
                                        Z::BtnEditWords}));
}

TEST(SettingsKeyboard, TabAndShiftTabWalkTheOrderAndWrap) {
  const std::vector<Z> order = settings_focus_order(0, 0);
  Z focus = Z::None;
  // One step more than there are stops: tab 0 has 1 + 4 + 7 = 12, so the step at i = 12 must land
  // on order[0] again.
  for (std::size_t i = 0; i < order.size() + 1; ++i) {
    const SettingsKeyResult r = settings_key(0, 0, focus, TAB, false);
    EXPECT_TRUE(r.handled);
    // Tab moves the focus without clicking the zone it reaches.
    EXPECT_EQ(r.act, Z::None);
    EXPECT_EQ(r.focus, order[i % order.size()]) << i;
    focus = r.focus;
  }
  // Going backwards with nothing focused starts at the last stop, the same place that wrapping
  // from the first one leads to.
  EXPECT_EQ(settings_key(0, 0, Z::None, TAB, true).focus, order.back());
  EXPECT_EQ(settings_key(0, 0, order.front(), TAB, true).focus, order.back());
  EXPECT_EQ(settings_key(0, 0, Z::CmbEncoding, TAB, true).focus, Z::CmbLayout);
  // A focus the tab does not show starts over.
  EXPECT_EQ(settings_key(3, 0, Z::CmbLayout, TAB, false).focus, Z::TabInfo);
}

TEST(SettingsKeyboard, KeysActAsClicksOnTheFocusedZone) {
  // The zone acted on and the focus afterwards can differ: an arrow on the slider clicks a step
  // button while the focus stays on the bar. A key can also be handled without doing anything, as
  // Space is when nothing is focused.
  struct Case {
    std::size_t tab;
    // The chosen swatch, which the arrows count from even if the focus names another: with 4
    // chosen and Swatch(1) focused, Right gives 5.
    std::uint8_t swatch;
    Z focus;
    unsigned vk;
    Z act;
    Z focus_after;
    bool close = false;
    bool handled = true;
  };
  // In the swatch grid Left and Right step by 1 and Up and Down by 2, so Down from 2 gives 4,
  // while Left from 0 and Down from 7 stay put. The tab strip wraps instead: Down from tab 4 gives
  // tab 0.
  const Case cases[] = {
      {0, 0, Z::CmbLayout, SPACE, Z::CmbLayout, Z::CmbLayout},
      {0, 0, Z::ChkOdiaNumerals, ENTER, Z::ChkOdiaNumerals, Z::ChkOdiaNumerals},
      {0, 0, Z::BtnClose, ENTER, Z::BtnClose, Z::BtnClose},
      {0, 0, Z::None, SPACE, Z::None, Z::None},  // nothing focused: nothing done
      {0, 0, Z::CmbLayout, ESC, Z::None, Z::CmbLayout, true},
      {1, 0, Z::None, ESC, Z::None, Z::None, true},
      // The tab strip: the arrows choose the next or previous tab, wrapping.
      {0, 0, Z::TabTyping, RIGHT, Z::TabAppearance, Z::TabAppearance},
      {0, 0, Z::TabTyping, LEFT, Z::TabWords, Z::TabWords},
      {3, 0, Z::TabInfo, DOWN, Z::TabWords, Z::TabWords},
      {4, 0, Z::TabWords, DOWN, Z::TabTyping, Z::TabTyping},
      {4, 0, Z::ChkSuggestWords, SPACE, Z::ChkSuggestWords, Z::ChkSuggestWords},
      // Swatches: two columns; the arrows choose, held at the ends.
      {1, 2, Z::Swatch(2), RIGHT, Z::Swatch(3), Z::Swatch(3)},
      {1, 2, Z::Swatch(2), DOWN, Z::Swatch(4), Z::Swatch(4)},
      {1, 2, Z::Swatch(2), UP, Z::Swatch(0), Z::Swatch(0)},
      {1, 0, Z::Swatch(0), LEFT, Z::Swatch(0), Z::Swatch(0)},
      {1, 7, Z::Swatch(7), DOWN, Z::Swatch(7), Z::Swatch(7)},
      {1, 4, Z::Swatch(1), RIGHT, Z::Swatch(5), Z::Swatch(5)},  // from the chosen one
      // The slider: left and down lower it, right and up raise it; its bar takes no Space.
      {1, 0, Z::BtnOpacityBar, LEFT, Z::BtnOpacityDown, Z::BtnOpacityBar},
      {1, 0, Z::BtnOpacityBar, DOWN, Z::BtnOpacityDown, Z::BtnOpacityBar},
      {1, 0, Z::BtnOpacityBar, RIGHT, Z::BtnOpacityUp, Z::BtnOpacityBar},
      {1, 0, Z::BtnOpacityBar, UP, Z::BtnOpacityUp, Z::BtnOpacityBar},
      {1, 0, Z::BtnOpacityBar, SPACE, Z::None, Z::BtnOpacityBar},
      // Arrows elsewhere, and other keys, are not the window's.
      {0, 0, Z::CmbLayout, RIGHT, Z::None, Z::CmbLayout, false, false},
      {0, 0, Z::CmbLayout, 0x41, Z::None, Z::CmbLayout, false, false},
  };
  for (const Case& c : cases) {
    const SettingsKeyResult r = settings_key(c.tab, c.swatch, c.focus, c.vk, false);
    EXPECT_EQ(r.act, c.act) << c.tab << " " << int(c.focus.kind) << " " << c.vk;
    EXPECT_EQ(r.focus, c.focus_after) << c.tab << " " << int(c.focus.kind) << " " << c.vk;
    EXPECT_EQ(r.close, c.close) << c.vk;
    EXPECT_EQ(r.handled, c.handled) << int(c.focus.kind) << " " << c.vk;
  }
}

TEST(SettingsKeyboard, TheFocusIsRingedAroundItsZoneOnTopOfEverything) {
  SettingsView v;
  v.colors = resolve_theme_colors("dark", "charcoal");
  v.tab = 0;
  const Scene plain = build_settings_scene(v);
  // Without a focus the scene has no ring at all, so the one found below can only come from
  // setting it.
  EXPECT_TRUE(std::none_of(plain.shapes.begin(), plain.shapes.end(),
                           [](const SceneShape& s) { return std::holds_alternative<FocusRingShape>(s); }));
  v.focus = Z::CmbEncoding;
  const Scene scene = build_settings_scene(v);
  // Calling back() on an empty vector is undefined and std::get throws on another shape, so both
  // are ruled out before the ring is read.
  ASSERT_FALSE(scene.shapes.empty());
  ASSERT_TRUE(std::holds_alternative<FocusRingShape>(scene.shapes.back()));
  const auto& ring = std::get<FocusRingShape>(scene.shapes.back());
  const ZoneRect z = settings_zone_rect(Z::CmbEncoding);
  // The ring lies 2 units outside the zone on every side.
  EXPECT_EQ(ring.rect, (ZoneRect{z.left - 2, z.top - 2, z.right + 2, z.bottom + 2}));
  EXPECT_EQ(ring.colour, v.colors.accent);
}

// An unknown name falls back to index 0, which is also the index of "charcoal", so the result
// alone cannot tell the two apart.
TEST(SettingsKeyboard, SwatchOfAStoredTheme) {
  EXPECT_EQ(swatch_index_of("charcoal"), 0);
  EXPECT_EQ(swatch_index_of("rose"), 7);
  EXPECT_EQ(swatch_index_of("plaid"), 0);
}

}  // namespace
}  // namespace quillmark
