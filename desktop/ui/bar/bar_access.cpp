/*
 * Describes the bar to a screen reader from the same BarView that the painter uses. The tree
 * starts from the window and gets one node for each entry of ORDER, with its bounds taken from the
 * zone and its state from the session's configuration. The strip's words come from layout_strip,
 * so a notice, the hint or the candidates read the same as they are drawn.
 */
#include "desktop/ui/bar/bar_access.hpp"

#include <array>

#include "core/encoding.hpp"
#include "desktop/ui/bar/floating_bar.hpp"
#include "desktop/ui/kit/access_names.hpp"

namespace quillmark {

namespace {

// Where the strip writes its hint, or its word and chips.
constexpr ZoneRect STRIP_RECT{10, 31, STRIP_RIGHT, 50};

// A zone gets a node only if it is listed here. None stands for the strip, which has no hit
// rectangle of its own and uses STRIP_RECT.
constexpr std::array<HitZone, 9> ORDER = {
    HitZone::BrandIcon,         HitZone::ToggleOdia,   HitZone::LayoutDropdown, HitZone::EncodingDropdown,
    HitZone::ToggleKeyboardMap, HitZone::OpenSettings, HitZone::None,           HitZone::MinimizeBar,
    HitZone::CloseBar};

// The strip's words as drawn, with every candidate (a reader is not limited to the
// chips that fit).
std::string strip_text(const BarView& view) {
  // Only the words are used, so the colours do not matter. With each text measured as 0 wide, the
  // label moves x from 10 to 20 and a chip takes 14 pixels, so 21 candidates fit before
  // STRIP_RIGHT.
  const StripLayout strip = layout_strip(view, ThemeColors{}, [](FontRole, std::string_view) { return 0; });
  std::string out;
  for (const SceneText& t : strip.texts) {
    if (!out.empty()) out += ' ';
    out += t.text;
  }
  return out;
}

}  // namespace

AccessTree bar_access_tree(const BarView& view, const AccessPlace& place) {
  const TypingConfig& config = view.bar.shown.config;
  AccessTree tree = access_window(BAR_WINDOW_TITLE, place, BAR_WIDTH, BAR_HEIGHT);
  for (HitZone zone : ORDER) {
    AccessNode n;
    n.id = static_cast<int>(zone);
    n.bounds = access_bounds(place, zone == HitZone::None ? STRIP_RECT : hit_zone_rect(zone));
    switch (zone) {
      case HitZone::None:
        n.role = AccessRole::Text;
        n.name = strip_text(view);
        break;
      case HitZone::BrandIcon:
        n.role = AccessRole::Graphic;
        n.name = ACCESS_LOGO;
        break;
      case HitZone::ToggleOdia:
        n.role = AccessRole::CheckBox;
        n.name = config.enabled ? "OD" : "EN";
        n.checked = config.enabled;
        n.value = config.enabled ? ACCESS_ODIA_ON : ACCESS_ODIA_OFF;
        break;
      case HitZone::LayoutDropdown:
        n.role = AccessRole::MenuButton;
        n.name = access_label(layout_label(config.layout));
        break;
      case HitZone::EncodingDropdown:
        n.role = AccessRole::MenuButton;
        // The painter adds an arrow to this name; here the MenuButton role stands in for it.
        n.name = encoding_short_name(config.encoding);
        break;
      case HitZone::ToggleKeyboardMap:
        n.role = AccessRole::CheckBox;
        n.name = ACCESS_KEYBOARD_MAP;
        n.checked = view.viewer_shown;
        break;
      case HitZone::OpenSettings:
        n.role = AccessRole::Button;
        n.name = ACCESS_SETTINGS;
        break;
      case HitZone::MinimizeBar:
        n.role = AccessRole::Button;
        n.name = ACCESS_MINIMISE;
        break;
      case HitZone::CloseBar:
        n.role = AccessRole::Button;
        n.name = ACCESS_CLOSE;
        break;
    }
    tree.nodes.push_back(std::move(n));
  }
  return tree;
}

}  // namespace quillmark
