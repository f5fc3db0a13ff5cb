#pragma once
// The native settings window without a mouse, apart from the platform: the order Tab
// visits its controls in, and what a key does to the focused one. A key that acts does
// what a click on a zone does (perform_settings_action), so both ways stay one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "desktop/ui/kit/virtual_keys.hpp"
#include "desktop/ui/settings_window/settings_zone.hpp"

namespace quillmark {

// The zones Tab visits on a tab, in order: the tab strip as one stop (its current tab),
// the header's buttons, then the tab's controls as they read, the eight swatches as one
// stop (the chosen one) and the opacity slider as one (its − and + are the arrows').
std::vector<SettingsZone> settings_focus_order(std::size_t tab, std::uint8_t chosen_swatch);

struct SettingsKeyResult {
  SettingsZone focus;             // the focus after the key
  SettingsZone act;               // a zone to act on as if clicked; None for nothing
  bool close = false;             // Escape: the window goes as its ✕ makes it go
  bool handled = false;           // false: the key is not the window's (left to the system)
};

// A key pressed in the window: Tab and Shift+Tab move the focus (wrapping; from no focus
// to the first or the last stop); Space and Enter act on the focused zone; the arrows
// choose the previous or next tab on the tab strip, move among the swatches and choose
// the one reached (as radio buttons do), and step the slider; Escape closes.
SettingsKeyResult settings_key(std::size_t tab, std::uint8_t chosen_swatch, SettingsZone focus, unsigned virtual_key,
                               bool shift);

// The zone of a tab and the tab of a tab zone (none for other zones).
SettingsZone settings_tab_zone(std::size_t tab);

}  // namespace quillmark
