#pragma once
// The popup menus as data: the lines of a menu, where it opens, and the bar's two
// drop-down menus. The Win32 side (popups_win32.hpp) only turns these lists into platform
// menus and hands the chosen identifier back to the choice functions here.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding.hpp"
#include "desktop/fonts/font_catalog.hpp"
#include "desktop/ui/kit/window_handles.hpp"
#include "desktop/ui/render/dpi.hpp"

namespace quillmark {

enum class MenuItemKind : std::uint8_t { Command, Separator };

// One line of a popup menu. Greyed lines are titles and notes: identifier 0, never
// chosen.
struct MenuItem {
  MenuItemKind kind = MenuItemKind::Command;
  unsigned id = 0;
  std::string text;
  bool checked = false;
  bool greyed = false;
  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// Identifiers of the encoding menu beyond the five encodings.
inline constexpr unsigned ENCODING_MENU_SETTINGS_ID = 99;
inline constexpr unsigned ENCODING_MENU_FIRST_FONT_ID = 100;
// How many fonts of each section the menu lists; the settings window shows them all.
inline constexpr std::size_t ENCODING_MENU_UNICODE_FONTS = 12;
inline constexpr std::size_t ENCODING_MENU_LEGACY_FONTS = 15;

inline constexpr std::string_view UNICODE_FONTS_TITLE =
    "\u2500\u2500 Installed Odia Unicode Fonts (Auto-Sync to App) \u2500\u2500";
inline constexpr std::string_view LEGACY_FONTS_TITLE = "\u2500\u2500 Installed Akruti / ShreeLipi Fonts \u2500\u2500";
inline constexpr std::string_view NO_LEGACY_FONTS_NOTE = "No Akruti font files installed in Windows Fonts yet";
inline constexpr std::string_view BROWSE_FONTS_ITEM = "Browse & Sync All Installed Fonts in Settings...";
// In place of both font sections while the fonts are still being scanned.
inline constexpr std::string_view SCANNING_FONTS_NOTE = "Scanning fonts\u2026";

// Offsets of the menus from the owner's top-left corner: just below the bar's layout
// and encoding zones.
struct MenuAnchor {
  int dx = 0;
  int dy = 0;
};
inline constexpr MenuAnchor LAYOUT_MENU_ANCHOR{85, 26 + 2};
inline constexpr MenuAnchor ENCODING_MENU_ANCHOR{195, 26 + 2};
// A menu opened from a row of a window: under the row, 2 units below it, at its left edge.
constexpr MenuAnchor menu_anchor_below(const Rect& row) { return MenuAnchor{row.left, row.bottom + 2}; }

// Where a menu opens (pixels): the anchor, scaled with the owner's display, from the
// owner window's top-left corner; the zones it sits under are scaled the same way.
struct MenuPoint {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(const MenuPoint&, const MenuPoint&) = default;
};
constexpr MenuPoint menu_position(const Rect& owner_window, MenuAnchor anchor, Scale scale) {
  return MenuPoint{owner_window.left + scale.px(anchor.dx), owner_window.top + scale.px(anchor.dy)};
}

// The text as a platform menu item shows it literally: menus take "&" as the mark of
// the next letter's keyboard shortcut, "&&" as an ampersand.
std::string platform_menu_text(std::string_view text);

// --- layout menu

std::vector<MenuItem> layout_menu_items(InputLayout current);
std::optional<InputLayout> layout_menu_choice(unsigned id);

// --- encoding and font menu

// "Font: " + name + two blanks + "[" + badge + "]".
std::string font_menu_text(const InstalledFontEntry& font);

struct EncodingMenu {
  std::vector<MenuItem> items;
  // listed[n] is the font behind identifier 100 + n.
  std::vector<InstalledFontEntry> listed;
};
// Without fonts (the scan is not in yet) the font sections are one greyed note.
EncodingMenu build_encoding_menu(FontEncoding current, const std::optional<QuickBarFonts>& fonts);

struct EncodingMenuChoice {
  enum class Kind : std::uint8_t { Nothing, Encoding, OpenSettings, Font };
  Kind kind = Kind::Nothing;
  FontEncoding encoding = FontEncoding::Unicode;  // for Encoding
  std::string font_name;                          // for Font
  friend bool operator==(const EncodingMenuChoice&, const EncodingMenuChoice&) = default;
};
EncodingMenuChoice encoding_menu_choice(const EncodingMenu& menu, unsigned id);

// What the popup returns for a choice: the encoding to make current, or nothing. A font
// goes to select_font (which reports the encoding the font implies); without an implied
// encoding the current one stays. "Browse" goes to open_settings and changes nothing.
struct EncodingChoiceActions {
  std::function<std::optional<FontEncoding>(const std::string& font_name)> select_font;
  std::function<void()> open_settings;
};
std::optional<FontEncoding> carry_out_encoding_choice(const EncodingMenuChoice& choice, FontEncoding current,
                                                      const EncodingChoiceActions& actions);

}  // namespace quillmark
