#include "desktop/ui/tray/tray.hpp"

#include <algorithm>

#include "core/text.hpp"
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

std::string tray_tip_text(bool enabled, InputLayout layout, FontEncoding encoding, TypingPause pause) {
  std::string tip(TRAY_TIP_TEXT);
  if (const auto paused = typing_pause_text(enabled, pause)) {
    tip += "\n";
    tip += *paused;
    return tip;
  }
  tip += enabled ? "\nOdia on" : "\nOdia off";
  tip += layout == InputLayout::Remington ? " · Remington" : " · Phonetic";
  tip += " · ";
  tip += encoding_short_name(encoding);
  return tip;
}

std::array<char16_t, TRAY_TIP_UNITS> tray_tip_field(std::string_view text) {
  std::array<char16_t, TRAY_TIP_UNITS> field{};
  const std::u16string units = to_utf16(text);
  const std::size_t n = std::min(units.size(), TRAY_TIP_UNITS - 1);
  std::copy_n(units.begin(), n, field.begin());
  return field;
}

}  // namespace quillmark
