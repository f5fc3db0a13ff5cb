#pragma once
// The tray icon, decided without the platform: its menu, what its notifications ask for,
// its tip and how long the bar goes on trying to add it. The icon itself is
// tray_icon_win32.hpp; its pixels are the drawing kit's (render/tray_icon.hpp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding.hpp"
#include "desktop/ui/kit/popups.hpp"
#include "hook/hook_controller.hpp"

namespace quillmark {

enum class TrayMenuAction : std::uint8_t { Nothing, OpenBar, OpenSettings, ConfirmExit };
std::vector<MenuItem> tray_menu_items();
TrayMenuAction tray_menu_choice(unsigned id);

// What a notification of the icon asks for, by its mouse message (the low word of
// lparam): a left-button release or double-click opens the bar, a right-button release
// shows the tray menu.
enum class TrayAction : std::uint8_t { None, OpenBar, ShowMenu };
inline constexpr std::uint32_t MOUSE_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t MOUSE_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t MOUSE_RBUTTONUP = 0x0205;
// The shell's version-4 notifications: a click or Enter on the icon selects it, a right
// click or the menu key asks for its menu.
inline constexpr std::uint32_t TRAY_NIN_SELECT = 0x0400;  // WM_USER
inline constexpr std::uint32_t TRAY_NIN_KEYSELECT = 0x0401;
inline constexpr std::uint32_t TRAY_CONTEXTMENU = 0x007B;  // WM_CONTEXTMENU
// What an icon event does. Once the shell speaks version 4 the mouse messages that come
// along with its notifications are left alone, or the menu would open twice.
TrayAction tray_action(std::uint32_t event, bool version4);

// Where the tray menu opens: where the shell says (version 4 gives the icon's anchor in
// wparam's words, also for Win+B and Shift+F10 from the keyboard), else at the pointer.
struct TrayPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const TrayPoint&, const TrayPoint&) = default;
};
TrayPoint tray_menu_anchor(bool version4, std::uintptr_t wparam, TrayPoint cursor);

// A start at sign-in can come before the notification area is ready: the icon is tried
// again every 2 s for a minute.
inline constexpr unsigned TRAY_RETRY_MS = 2000;
inline constexpr int TRAY_RETRY_LIMIT = 30;

inline constexpr unsigned TRAY_ICON_UID = 1;
inline constexpr std::string_view TRAY_TIP_TEXT = "Quillmark Odia \u2014 Desktop IME";
// The tip field of the shell's record: 128 UTF-16 units, at most 127 of them text, the
// rest zero.
inline constexpr std::size_t TRAY_TIP_UNITS = 128;
std::array<char16_t, TRAY_TIP_UNITS> tray_tip_field(std::string_view text);
// The tip with the state on a second line, for those who cannot see the bar (screen
// readers read it): "Odia on · Phonetic · Odia Unicode". A failed hook takes the state's
// place (nothing is typed whatever it says), else a pause says why keys are not
// composed where they go; a page that cannot be served adds a line.
struct TrayTipState {
  bool enabled = false;
  InputLayout layout = InputLayout::Phonetic;
  FontEncoding encoding = FontEncoding::Unicode;
  bool hook_failed = false;
  bool page_available = true;
  TypingPause pause = TypingPause::None;  // why keys are not composed where they go, if so
};
std::string tray_tip_text(const TrayTipState& state);

}  // namespace quillmark
