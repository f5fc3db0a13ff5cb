// The four windows' trees against what they draw: a node for every zone at the zone's
// place, named by the zone's drawn text, its state following the window's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desktop/settings/appearance.hpp"
#include "desktop/ui/bar/bar_access.hpp"
#include "desktop/ui/bar/floating_bar.hpp"
#include "desktop/ui/exit_confirm/confirm_access.hpp"
#include "desktop/ui/keyboard_viewer/viewer_access.hpp"
#include "desktop/ui/kit/access_names.hpp"
#include "desktop/ui/settings_window/settings_access.hpp"
#include "desktop/ui/settings_window/settings_keyboard.hpp"

namespace quillmark {
namespace {

const AccessPlace PLACES[] = {{0, 0, Scale{}}, {1200, 20, Scale{144}}};

const AccessNode* node_with_id(const AccessTree& t, int id) {
  for (const AccessNode& n : t.nodes)
    if (n.id == id) return &n;
  return nullptr;
}

// --- the bar

constexpr HitZone BAR_ZONES[] = {HitZone::BrandIcon,         HitZone::ToggleOdia,   HitZone::LayoutDropdown,
                                 HitZone::EncodingDropdown,  HitZone::ToggleKeyboardMap, HitZone::OpenSettings,
                                 HitZone::MinimizeBar,       HitZone::CloseBar};

std::vector<DrawnText> drawn(const Scene& scene) {
  std::vector<DrawnText> out;
  for (const SceneText& t : scene.texts) out.push_back({t.text, t.rect, t.continues});
  return out;
}

BarState bar_with(bool enabled, InputLayout layout = InputLayout::Phonetic,
                  FontEncoding encoding = FontEncoding::Unicode) {
  BarState bar;
  bar.expand_progress = 1.0f;
  bar.shown.config.enabled = enabled;
  bar.shown.config.layout = layout;
  bar.shown.config.encoding = encoding;
  return bar;
}

TEST(BarAccess, EveryZoneIsANodeAtItsPlaceNamedAsDrawn) {
  const int no_width = 0;
  for (const AccessPlace& place : PLACES) {
    for (bool enabled : {true, false}) {
      for (InputLayout layout : {InputLayout::Phonetic, InputLayout::Remington}) {
        for (FontEncoding encoding : {FontEncoding::Unicode, FontEncoding::Akruti98, FontEncoding::Srilipi}) {
          const BarState bar = bar_with(enabled, layout, encoding);
          const AccessTree tree = bar_access_tree(BarView(bar), place);
          EXPECT_EQ(tree.name, BAR_WINDOW_TITLE);
          EXPECT_EQ(tree.bounds, access_window_bounds(place, BAR_WIDTH, BAR_HEIGHT));
          const BarScene scene =
              build_bar_scene(BarView(bar), ThemeColors{}, [&](FontRole, std::string_view) { return no_width; });
          const std::vector<DrawnText> texts = drawn(scene);
          for (HitZone zone : BAR_ZONES) {
            const AccessNode* n = node_with_id(tree, static_cast<int>(zone));
            ASSERT_NE(n, nullptr) << static_cast<int>(zone);
            EXPECT_EQ(n->bounds, access_bounds(place, hit_zone_rect(zone)));
            EXPECT_FALSE(n->name.empty());
            // Zones that draw words are named by them; the others draw a symbol or an icon.
            const std::string words = texts_in_zone(texts, hit_zone_rect(zone));
            if (zone == HitZone::ToggleOdia || zone == HitZone::LayoutDropdown ||
                zone == HitZone::EncodingDropdown) {
              EXPECT_EQ(n->name, access_label(words));
            }
          }
          const AccessNode* toggle = node_with_id(tree, static_cast<int>(HitZone::ToggleOdia));
          EXPECT_EQ(toggle->name, enabled ? "OD" : "EN");
          EXPECT_EQ(toggle->checked, enabled);
          EXPECT_EQ(toggle->value, enabled ? ACCESS_ODIA_ON : ACCESS_ODIA_OFF);
          EXPECT_EQ(toggle->role, AccessRole::CheckBox);
        }
      }
    }
  }
}

TEST(BarAccess, TheStripReadsAsDrawnWithEveryCandidate) {
  BarState bar = bar_with(true);
  EXPECT_EQ(bar_access_tree(BarView(bar), {}).nodes[6].name, bar_hint(true, ToggleKey::CtrlSpace));
  EXPECT_EQ(bar_access_tree(BarView(bar, false, true), {}).nodes[6].name,
            "Typing stopped: the keyboard hook is blocked");
  bar.shown.word.raw_word = "mun";
  bar.shown.word.candidates = {"\u0B2E\u0B41\u0B01", "\u0B2E\u0B41\u0B28"};
  const AccessNode strip = bar_access_tree(BarView(bar), {}).nodes[6];
  EXPECT_EQ(strip.name, "mun \u2192 1. \u0B2E\u0B41\u0B01 \u2713 2. \u0B2E\u0B41\u0B28");
  EXPECT_EQ(strip.role, AccessRole::Text);
  EXPECT_EQ(strip.id, 0);
  EXPECT_FALSE(access_node_acts(strip));
}

TEST(BarAccess, TheKeyboardMapIsCheckedWhileTheViewerShows) {
  const BarState on = bar_with(true);
  for (bool shown : {false, true}) {
    EXPECT_EQ(node_with_id(bar_access_tree(BarView(on, shown), {}), static_cast<int>(HitZone::ToggleKeyboardMap))->checked,
              shown);
  }
  // Toggling changes only the toggle's name, state and value, and the hint.
  const BarState off = bar_with(false);
  EXPECT_EQ(access_changes(bar_access_tree(BarView(on), {}), bar_access_tree(BarView(off), {})),
            (std::vector<AccessChange>{{AccessChange::Kind::Name, 2}, {AccessChange::Kind::State, 2},
                                       {AccessChange::Kind::Value, 2}, {AccessChange::Kind::Name, 7}}));
}

// --- the exit confirmation

TEST(ConfirmAccess, TheQuestionThenBothButtonsExitAppTheDefault) {
  for (const AccessPlace& place : PLACES) {
    for (ConfirmZone focus : {ConfirmZone::ConfirmExitBtn, ConfirmZone::CancelBtn}) {
      ConfirmSnapshot snap;
      snap.focus = focus;
      const AccessTree tree = confirm_access_tree(snap, place);
      EXPECT_EQ(tree.name, "Confirm Exit");
      ASSERT_EQ(tree.nodes.size(), 4u);
      EXPECT_EQ(tree.nodes[0].name, "Exit Quillmark Odia?");
      EXPECT_EQ(tree.nodes[1].name, "Odia typing will pause until you launch Quillmark Odia again.");
      const AccessNode* cancel = node_with_id(tree, static_cast<int>(ConfirmZone::CancelBtn));
      const AccessNode* exit = node_with_id(tree, static_cast<int>(ConfirmZone::ConfirmExitBtn));
      ASSERT_TRUE(cancel != nullptr && exit != nullptr);
      EXPECT_EQ(cancel->name, "Cancel");
      EXPECT_EQ(exit->name, "Exit App");
      EXPECT_EQ(cancel->bounds, access_bounds(place, confirm_zone_rect(ConfirmZone::CancelBtn)));
      EXPECT_EQ(exit->bounds, access_bounds(place, confirm_zone_rect(ConfirmZone::ConfirmExitBtn)));
      EXPECT_EQ(cancel->focused, focus == ConfirmZone::CancelBtn);
      EXPECT_EQ(exit->focused, focus == ConfirmZone::ConfirmExitBtn);
      EXPECT_TRUE(exit->is_default);
      EXPECT_FALSE(cancel->is_default);
    }
  }
}

// --- the keyboard viewer

TEST(ViewerAccess, TitleCloseAndEveryKeycapOfTheShownLayout) {
  for (InputLayout layout : {InputLayout::Phonetic, InputLayout::Remington}) {
    KbdView view;
    view.layout = layout;
    const AccessTree tree = viewer_access_tree(view, PLACES[1]);
    ASSERT_EQ(tree.nodes.size(), 2 + KEY_CHART_CELLS);
    EXPECT_EQ(tree.nodes[0].name, key_chart_for(layout).title);
    const AccessNode* close = node_with_id(tree, KBD_ACCESS_CLOSE);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->name, ACCESS_CLOSE);
    EXPECT_EQ(close->bounds, access_bounds(PLACES[1], KBD_CLOSE_ZONE));
    // Each keycap is named by the texts the viewer draws in it.
    const Scene scene = keyboard_viewer_scene(ThemeColors{}, view, [](FontRole f, std::string_view t) {
      return static_cast<int>(t.size()) * f.px / 3;
    });
    const std::vector<DrawnText> texts = drawn(scene);
    EXPECT_EQ(tree.nodes[0].name, texts_in_zone(texts, KBD_TITLE_BOX));
    for (std::size_t i = 0; i < KEY_CHART_CELLS; ++i) {
      const AccessNode& n = tree.nodes[2 + i];
      const Rect keycap = kbd_keycap_rect(i / KEY_CHART_COLUMNS, i % KEY_CHART_COLUMNS);
      // In the order they read, left to right (a sign's Latin name is drawn first, after it).
      std::vector<DrawnText> in_cap;
      for (const DrawnText& t : texts)
        if (text_in_zone(t.rect, keycap)) in_cap.push_back(t);
      std::stable_sort(in_cap.begin(), in_cap.end(),
                       [](const DrawnText& a, const DrawnText& b) { return a.rect.left < b.rect.left; });
      EXPECT_EQ(n.name, texts_in_zone(in_cap, keycap));
      EXPECT_EQ(n.bounds, access_bounds(PLACES[1], keycap));
      EXPECT_FALSE(access_node_acts(n));
    }
  }
}

// --- the settings window

SettingsView settings_view(std::size_t tab) {
  SettingsView v;
  v.colors = resolve_theme_colors(v.appearance.mode, v.appearance.color_theme);
  v.tab = tab;
  v.active_font = "Noto Sans Oriya";
  return v;
}

AccessTree settings_tree(const SettingsView& v, const AccessPlace& place = {}) {
  return settings_access_tree(v, build_settings_scene(v), place);
}

TEST(SettingsAccess, EveryZoneOfEveryTabIsANodeAtItsPlace) {
  for (const AccessPlace& place : PLACES) {
    for (std::size_t tab = 0; tab < SETTINGS_TAB_COUNT; ++tab) {
      const SettingsView v = settings_view(tab);
      const AccessTree tree = settings_tree(v, place);
      EXPECT_EQ(tree.name, SETTINGS_WINDOW_TITLE);
      std::vector<SettingsZone> zones(settings_header_zones().begin(), settings_header_zones().end());
      zones.insert(zones.end(), settings_tab_zones(tab).begin(), settings_tab_zones(tab).end());
      for (SettingsZone z : zones) {
        EXPECT_EQ(settings_zone_of_access_id(settings_access_id(z)), z);
        const AccessNode* n = node_with_id(tree, settings_access_id(z));
        ASSERT_NE(n, nullptr) << "tab " << tab << " zone " << static_cast<int>(z.kind);
        EXPECT_EQ(n->bounds, access_bounds(place, settings_zone_rect(z)));
        EXPECT_FALSE(n->name.empty()) << static_cast<int>(z.kind);
        EXPECT_EQ(n->name.find(" \u25BE"), std::string::npos);
        EXPECT_NE(n->name, "ON");
      }
      // Every node is a zone of this tab or a drawn text.
      for (const AccessNode& n : tree.nodes)
        EXPECT_TRUE(n.role == AccessRole::Text ||
                    std::find(zones.begin(), zones.end(), settings_zone_of_access_id(n.id)) != zones.end());
      const AccessNode* shown = node_with_id(tree, settings_access_id(settings_tab_zone(tab)));
      EXPECT_TRUE(shown->selected);
    }
  }
}

TEST(SettingsAccess, NamesAreTheDrawnLabelsAndStatesFollowTheWindow) {
  SettingsView v = settings_view(0);
  v.odia_numerals = true;
  v.enabled = true;
  AccessTree tree = settings_tree(v);
  const auto node = [&](SettingsZone z) { return *node_with_id(tree, settings_access_id(z)); };
  EXPECT_EQ(node(SettingsZone::TabTyping).name, "Typing & Fonts");
  EXPECT_EQ(node(SettingsZone::TabAppearance).name, "Appearance");
  EXPECT_FALSE(node(SettingsZone::TabAppearance).selected);
  EXPECT_EQ(node(SettingsZone::ChkOdiaNumerals).name, "Use Odia Numerals (0\u20139 \u2192 \u0B66\u2013\u0B6F)");
  EXPECT_TRUE(node(SettingsZone::ChkOdiaNumerals).checked);
  EXPECT_EQ(node(SettingsZone::ChkAutoApplyFont).name, "Auto-Apply Font to Active App");
  EXPECT_FALSE(node(SettingsZone::ChkAutoApplyFont).checked);
  EXPECT_EQ(node(SettingsZone::BtnToggleHook).name, "OD");
  EXPECT_EQ(node(SettingsZone::BtnToggleHook).value, ACCESS_ODIA_ON);
  EXPECT_EQ(node(SettingsZone::BtnOpenKbdViewer).name, "Open Floating Keyboard Layout Map");
  EXPECT_EQ(node(SettingsZone::BtnRescanFonts).name, ACCESS_RESCAN_FONTS);
  EXPECT_EQ(node(SettingsZone::BtnClose).name, ACCESS_CLOSE);
  EXPECT_EQ(node(SettingsZone::CmbLayout).role, AccessRole::MenuButton);

  // A card's label beside a button is a text of its own, not part of the button's name.
  v = settings_view(2);
  tree = settings_tree(v);
  EXPECT_EQ(node(SettingsZone::BtnConvDocument).name, CONVERT_DOCUMENT_LABEL);
  EXPECT_EQ(node(SettingsZone::BtnConvSwap).name, ACCESS_SWAP);

  v = settings_view(0);
  v.focus = SettingsZone::ChkOdiaNumerals;
  tree = settings_tree(v);
  EXPECT_FALSE(node(SettingsZone::ChkOdiaNumerals).checked);
  EXPECT_TRUE(node(SettingsZone::ChkOdiaNumerals).focused);

  v = settings_view(1);
  v.appearance.color_theme = THEME_SWATCHES[3].key;
  v.appearance.opacity_percent = 62;
  tree = settings_tree(v);
  for (std::uint8_t i = 0; i < THEME_SWATCHES.size(); ++i) {
    EXPECT_EQ(node(SettingsZone::Swatch(i)).name, THEME_SWATCHES[i].label);
    EXPECT_EQ(node(SettingsZone::Swatch(i)).checked, i == 3);
  }
  EXPECT_EQ(node(SettingsZone::BtnOpacityBar).value, "62%");
  EXPECT_EQ(node(SettingsZone::BtnOpacityBar).role, AccessRole::Slider);
  EXPECT_NE(node(SettingsZone::BtnModeDark).checked, node(SettingsZone::BtnModeLight).checked);
}

}  // namespace
}  // namespace quillmark
