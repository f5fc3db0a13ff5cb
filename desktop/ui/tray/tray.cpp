/*
 * Turns tray events, menu ids and the typing state into plain answers, without calling the shell
 * or touching a window. The ids that tray_menu_items puts in the menu are the ones
 * tray_menu_choice reads back, so the two change together. Text from tray_tip_text passes through
 * tray_tip_field to fit the shell's fixed-size record. Nothing is remembered between calls: the
 * caller says each time whether version 4 is in use.
 */
#include "desktop/ui/tray/tray.hpp"

#include <algorithm>

#include "core/text.hpp"
#include "desktop/settings/program_status.hpp"
#include "desktop/ui/kit/pause_text.hpp"

namespace quillmark {

std::vector<MenuItem> tray_menu_items() {
  const auto command = [](unsigned id, const char* text) {
    return MenuItem{MenuItemKind::Command, id, text, false, false};
  };
  return {command(1, "Open"), command(2, "Settings"), MenuItem{MenuItemKind::Separator, 0, {}, false, false},
          command(3, "Exit")};
}

TrayMenuAction tray_menu_choice(unsigned id) {
  switch (id) {
    case 1: return TrayMenuAction::OpenBar;
    case 2: return TrayMenuAction::OpenSettings;
    case 3: return TrayMenuAction::ConfirmExit;
    // The separator's id 0 and any id the menu does not hold end here and do nothing.
    default: return TrayMenuAction::Nothing;
  }
}

TrayAction tray_action(std::uint32_t event, bool version4) {
  switch (event) {
    case TRAY_NIN_SELECT:
    case TRAY_NIN_KEYSELECT:
      return TrayAction::OpenBar;
    case TRAY_CONTEXTMENU:
      return TrayAction::ShowMenu;
    case MOUSE_LBUTTONUP:
    case MOUSE_LBUTTONDBLCLK:
      return version4 ? TrayAction::None : TrayAction::OpenBar;
    case MOUSE_RBUTTONUP:
      return version4 ? TrayAction::None : TrayAction::ShowMenu;
    default:
      return TrayAction::None;
  }
}

// With version 4, wparam 0x0064FF38 gives x = -200 from the low word 0xFF38 and y = 100 from the
// high word 0x0064.
TrayPoint tray_menu_anchor(bool version4, std::uintptr_t wparam, TrayPoint cursor) {
  if (!version4) return cursor;
  // Signed 16-bit screen coordinates: a monitor left of or above the primary one is negative.
  return TrayPoint{static_cast<std::int16_t>(wparam & 0xFFFF), static_cast<std::int16_t>((wparam >> 16) & 0xFFFF)};
}

std::string tray_tip_text(const TrayTipState& state) {
  std::string tip(TRAY_TIP_TEXT);
  tip += '\n';
  if (state.hook_failed) {
    tip += HOOK_FAILED_TEXT;
  } else if (const auto paused = typing_pause_text(state.enabled, state.pause)) {
    tip += *paused;
  } else {
    tip += state.enabled ? "Odia on" : "Odia off";
    tip += state.layout == InputLayout::Remington ? " · Remington" : " · Phonetic";
    tip += " · ";
    tip += encoding_short_name(state.encoding);
  }
  if (!state.page_available) {
    tip += '\n';
    tip += SETTINGS_PAGE_UNAVAILABLE;
  }
  return tip;
}

std::array<char16_t, TRAY_TIP_UNITS> tray_tip_field(std::string_view text) {
  std::array<char16_t, TRAY_TIP_UNITS> field{};
  const std::u16string units = to_utf16(text);
  // One unit is held back so that the zero-filled field still ends in a zero: 200 units are cut to
  // 127.
  const std::size_t n = std::min(units.size(), TRAY_TIP_UNITS - 1);
  std::copy_n(units.begin(), n, field.begin());
  return field;
}

}  // namespace quillmark
