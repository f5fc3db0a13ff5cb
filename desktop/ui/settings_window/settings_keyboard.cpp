/*
 * Works out, without touching the platform, what a key press does in the settings window.
 * settings_focus_order lists the stops of a tab from the zones that settings_zones gives, and
 * settings_key finds the current focus in that list and returns the new focus, a zone to act on,
 * or a request to close. Nothing is stored between calls, so the caller keeps the focus and passes
 * it in with the current tab and swatch.
 */
#include "desktop/ui/settings_window/settings_keyboard.hpp"

#include <algorithm>
#include <array>

#include "desktop/ui/settings_window/settings_zones.hpp"

namespace quillmark {
namespace {

using Kind = SettingsZone::Kind;

// The position in this array is the tab number, so its order must match the tab switch and the
// labels in the scene.
constexpr std::array<SettingsZone, SETTINGS_TAB_COUNT> TAB_ZONES = {
    SettingsZone::TabTyping, SettingsZone::TabAppearance, SettingsZone::TabConverter, SettingsZone::TabInfo,
    SettingsZone::TabWords};

bool is_tab_zone(SettingsZone z) { return std::find(TAB_ZONES.begin(), TAB_ZONES.end(), z) != TAB_ZONES.end(); }

bool is_slider_zone(SettingsZone z) {
  return z == SettingsZone::BtnOpacityBar || z == SettingsZone::BtnOpacityDown || z == SettingsZone::BtnOpacityUp;
}

// Call it only for a tab zone: for another zone the search ends at the array's size, which is no
// tab.
std::size_t tab_of(SettingsZone z) {
  return static_cast<std::size_t>(std::find(TAB_ZONES.begin(), TAB_ZONES.end(), z) - TAB_ZONES.begin());
}

}  // namespace

SettingsZone settings_tab_zone(std::size_t tab) { return tab < TAB_ZONES.size() ? TAB_ZONES[tab] : SettingsZone::None; }

std::vector<SettingsZone> settings_focus_order(std::size_t tab, std::uint8_t chosen_swatch) {
  // The clamp gives the strip a real tab zone even for a tab number past the end, so the order is
  // never empty and the modulo in settings_key never divides by zero.
  std::vector<SettingsZone> order{settings_tab_zone(std::min(tab, TAB_ZONES.size() - 1))};
  const auto add = [&](std::span<const SettingsZone> zones) {
    for (SettingsZone z : zones) {
      // The strip is already the first stop, and the slider's two step buttons are reached through
      // its arrows.
      if (is_tab_zone(z) || z == SettingsZone::BtnOpacityDown || z == SettingsZone::BtnOpacityUp) continue;
      if (z.kind == Kind::Swatch) {
        // The first swatch stands for the whole group and is exchanged for the chosen one; the
        // modulo keeps the index in range.
        if (z.index != 0) continue;
        z = SettingsZone::Swatch(static_cast<std::uint8_t>(chosen_swatch % THEME_SWATCHES.size()));
      }
      order.push_back(z);
    }
  };
  add(settings_header_zones());
  add(settings_tab_zones(tab));
  return order;
}

SettingsKeyResult settings_key(std::size_t tab, std::uint8_t chosen_swatch, SettingsZone focus, unsigned virtual_key,
                               bool shift) {
  SettingsKeyResult r{focus, SettingsZone::None, false, true};
  const std::vector<SettingsZone> order = settings_focus_order(tab, chosen_swatch);
  // A focus this tab does not show (a swatch since replaced, another tab's control) counts
  // as its stop when it has one, else as none.
  if (focus.kind == Kind::Swatch) focus = SettingsZone::Swatch(static_cast<std::uint8_t>(chosen_swatch % THEME_SWATCHES.size()));
  if (is_slider_zone(focus)) focus = SettingsZone::BtnOpacityBar;
  const auto at = std::find(order.begin(), order.end(), focus);
  const bool focused = at != order.end();
  const bool back = virtual_key == VIRTUAL_KEY_LEFT || virtual_key == VIRTUAL_KEY_UP;
  const bool arrow = back || virtual_key == VIRTUAL_KEY_RIGHT || virtual_key == VIRTUAL_KEY_DOWN;
  switch (virtual_key) {
    case VIRTUAL_KEY_TAB: {
      const std::size_t n = order.size();
      std::size_t i = shift ? n - 1 : 0;
      if (focused) {
        const std::size_t now = static_cast<std::size_t>(at - order.begin());
        // Adding n before subtracting keeps the unsigned value from wrapping below zero: with 10
        // stops, Shift+Tab at stop 0 gives (0 + 9) % 10 = 9.
        i = shift ? (now + n - 1) % n : (now + 1) % n;
      }
      r.focus = order[i];
      return r;
    }
    case VIRTUAL_KEY_SPACE:
    case VIRTUAL_KEY_RETURN:
      r.focus = focused ? focus : SettingsZone::None;
      // The slider's bar takes a position, which a key has not: its arrows step it.
      if (focused && focus != SettingsZone::BtnOpacityBar) r.act = focus;
      return r;
    case VIRTUAL_KEY_ESCAPE:
      r.close = true;
      return r;
    default: break;
  }
  // An arrow with nothing focused is swallowed without effect, while other keys are left to the
  // system.
  if (!arrow || !focused) {
    r.handled = arrow;
    return r;
  }
  if (is_tab_zone(focus)) {
    const std::size_t n = TAB_ZONES.size();
    const std::size_t now = tab_of(focus);
    r.focus = r.act = TAB_ZONES[back ? (now + n - 1) % n : (now + 1) % n];
  } else if (focus.kind == Kind::Swatch) {
    // Two columns: left and right step by one, up and down by a row; held at the ends.
    const int step = virtual_key == VIRTUAL_KEY_LEFT ? -1 : virtual_key == VIRTUAL_KEY_RIGHT ? 1
                     : virtual_key == VIRTUAL_KEY_UP ? -2 : 2;
    // With eight swatches, up from 3 reaches 1, and down from 6 would be 8 and is held at 7.
    const int to = std::clamp(int{focus.index} + step, 0, static_cast<int>(THEME_SWATCHES.size()) - 1);
    r.focus = r.act = SettingsZone::Swatch(static_cast<std::uint8_t>(to));
  } else if (focus == SettingsZone::BtnOpacityBar) {
    // Not the same split as back: on the slider Up raises the value and Down lowers it.
    const bool lower = virtual_key == VIRTUAL_KEY_LEFT || virtual_key == VIRTUAL_KEY_DOWN;
    r.act = lower ? SettingsZone::BtnOpacityDown : SettingsZone::BtnOpacityUp;
  } else {
    r.handled = false;
  }
  return r;
}

}  // namespace quillmark
