/*
 * Builds the accessibility tree of the settings window from the view and the scene drawn for it.
 * The scene's texts are flattened once, then each header and tab zone becomes a node whose name
 * comes from the words drawn inside it or from a fixed name. Texts outside the zones become nodes
 * of their own, and the tab's nodes are sorted into reading order. Node ids pack the zone, so an
 * id can be turned back into the zone it stands for.
 */
#include "desktop/ui/settings_window/settings_access.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "desktop/ui/kit/access_names.hpp"
#include "desktop/ui/settings_window/settings_keyboard.hpp"

namespace quillmark {

namespace {

using Kind = SettingsZone::Kind;

// The name of a zone that draws a symbol or nothing instead of a word.
std::optional<std::string_view> symbol_name(Kind kind) {
  switch (kind) {
    case Kind::BtnQuickTheme: return ACCESS_QUICK_THEME;
    case Kind::BtnMinimize: return ACCESS_MINIMISE;
    case Kind::BtnClose: return ACCESS_CLOSE;
    case Kind::BtnRescanFonts: return ACCESS_RESCAN_FONTS;
    case Kind::BtnOpacityDown: return ACCESS_OPACITY_DOWN;
    case Kind::BtnOpacityBar: return ACCESS_OPACITY;
    case Kind::BtnOpacityUp: return ACCESS_OPACITY_UP;
    case Kind::BtnConvSwap: return ACCESS_SWAP;
    default: return std::nullopt;
  }
}

// A kind without a case here is announced as a plain button. CheckBox also has an effect on
// naming: zone_node takes "ON" and "OFF" out of the words for that role alone.
AccessRole role_of(SettingsZone zone) {
  switch (zone.kind) {
    case Kind::TabTyping:
    case Kind::TabAppearance:
    case Kind::TabConverter:
    case Kind::TabInfo:
    case Kind::TabWords: return AccessRole::Tab;
    case Kind::BtnToggleHook:
    case Kind::ChkAutoApplyFont:
    case Kind::ChkOdiaNumerals:
    case Kind::ChkTransparent:
    case Kind::ChkOpaqueHover:
    case Kind::ChkSuggestWords:
    case Kind::ChkLearnChoices:
    case Kind::ChkBestFirst:
    case Kind::ChkRememberTyping:
    case Kind::ChkStartOn:
    case Kind::ChkPauseFullScreen: return AccessRole::CheckBox;
    case Kind::CmbLayout:
    case Kind::CmbEncoding:
    case Kind::CmbSystemFont:
    case Kind::BtnConvSource:
    case Kind::BtnConvTarget: return AccessRole::MenuButton;
    case Kind::BtnModeDark:
    case Kind::BtnModeLight:
    case Kind::Swatch: return AccessRole::Radio;
    case Kind::BtnOpacityBar: return AccessRole::Slider;
    default: return AccessRole::Button;
  }
}

constexpr std::string_view SWITCH_ON = "ON";
constexpr std::string_view SWITCH_OFF = "OFF";
constexpr std::string_view RADIO_ON = "\u25CF ";

AccessNode zone_node(const SettingsView& view, std::span<const DrawnText> texts, SettingsZone zone,
                     const AccessPlace& place) {
  AccessNode n;
  n.id = settings_access_id(zone);
  n.role = role_of(zone);
  const ZoneRect r = settings_zone_rect(zone);
  n.bounds = access_bounds(place, r);
  n.focused = view.focus == zone;
  // The zone's drawn words; a switch's pill is its state.
  std::vector<DrawnText> words;
  for (const DrawnText& t : texts) {
    if (!text_in_zone(t.rect, r)) continue;
    // The pill's text sets the state and is skipped, so a switch drawn as a label plus "ON" gets
    // the label as its name and checked = true.
    if (n.role == AccessRole::CheckBox && (t.text == SWITCH_ON || t.text == SWITCH_OFF)) {
      n.checked = t.text == SWITCH_ON;
      continue;
    }
    words.push_back(t);
  }
  const std::string drawn = texts_in_zone(words, r);
  if (const auto symbol = symbol_name(zone.kind)) {
    n.name = *symbol;
  } else {
    n.name = access_label(drawn);
  }
  // Runs after the words are read, so for BtnToggleHook the view's enabled flag replaces whatever
  // the drawn pill gave.
  switch (zone.kind) {
    case Kind::BtnToggleHook:
      n.checked = view.enabled;
      n.value = view.enabled ? ACCESS_ODIA_ON : ACCESS_ODIA_OFF;
      break;
    case Kind::BtnModeDark:
    // The mode buttons take their state from the drawn text: a leading filled circle and space
    // means chosen.
    case Kind::BtnModeLight: n.checked = drawn.starts_with(RADIO_ON); break;
    case Kind::Swatch: n.checked = zone.index == swatch_index_of(view.appearance.color_theme); break;
    case Kind::BtnOpacityBar: n.value = std::to_string(view.appearance.opacity_percent) + "%"; break;
    default: break;
  }
  if (n.role == AccessRole::Tab) n.selected = zone == settings_tab_zone(view.tab);
  return n;
}

}  // namespace

// The kind sits above the low eight bits, which hold the index. Kind 5 with index 2 gives 5 * 256
// + 2 = 1282; going back, 1282 >> 8 is 5 and 1282 & 0xFF is 2.
int settings_access_id(SettingsZone zone) {
  if (zone.kind == Kind::None) return 0;
  return (static_cast<int>(zone.kind) << 8) | zone.index;
}

SettingsZone settings_zone_of_access_id(int id) {
  const int kind = id >> 8;
  // The bound must follow the enum: a kind numbered above BtnOffInFront comes back as None.
  if (id <= 0 || kind > static_cast<int>(Kind::BtnOffInFront)) return SettingsZone::None;
  if (static_cast<Kind>(kind) == Kind::Swatch) return SettingsZone::Swatch(static_cast<std::uint8_t>(id & 0xFF));
  return SettingsZone(static_cast<Kind>(kind));
}

AccessTree settings_access_tree(const SettingsView& view, const Scene& scene, const AccessPlace& place) {
  AccessTree tree = access_window(SETTINGS_WINDOW_TITLE, place, SETTINGS_WIDTH, SETTINGS_HEIGHT);
  std::vector<DrawnText> texts;
  texts.reserve(scene.texts.size());
  for (const SceneText& t : scene.texts) texts.push_back({t.text, t.rect, t.continues});

  for (SettingsZone z : settings_header_zones()) tree.nodes.push_back(zone_node(view, texts, z, place));

  // The tab's controls and the texts around them, in reading order: by card (a column
  // of the window), then from the top.
  const std::span<const SettingsZone> zones = settings_tab_zones(view.tab);
  // Header zones are included too, so that their labels are not listed a second time as loose
  // texts.
  std::vector<ZoneRect> every_zone;
  for (SettingsZone z : settings_header_zones()) every_zone.push_back(settings_zone_rect(z));
  for (SettingsZone z : zones) every_zone.push_back(settings_zone_rect(z));
  std::vector<AccessNode> body = loose_text_nodes(texts, every_zone, place);
  for (SettingsZone z : zones) body.push_back(zone_node(view, texts, z, place));
  const int middle = place.x + place.scale.px(SETTINGS_WIDTH / 2);
  // A node's left edge alone decides its column. The sort is stable, so at equal tops a loose text
  // stays before a control, as they were added.
  std::stable_sort(body.begin(), body.end(), [middle](const AccessNode& a, const AccessNode& b) {
    const bool a_right = a.bounds.left >= middle;
    const bool b_right = b.bounds.left >= middle;
    if (a_right != b_right) return !a_right;
    return a.bounds.top < b.bounds.top;
  });
  for (AccessNode& n : body) tree.nodes.push_back(std::move(n));
  return tree;
}

}  // namespace quillmark
