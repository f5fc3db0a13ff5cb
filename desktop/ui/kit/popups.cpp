/*
 * Builds the bar's menus as lists of lines and turns a chosen identifier back into an action.
 * Identifiers carry all the meaning between the two halves: fixed numbers for layouts, positions
 * for encodings, and an offset into the listed fonts. The encoding menu that was shown must
 * therefore be the one passed to encoding_menu_choice, whose result goes on to
 * carry_out_encoding_choice.
 */
#include "desktop/ui/kit/popups.hpp"

#include <algorithm>

#include "core/text.hpp"

namespace quillmark {

namespace {

MenuItem command(unsigned id, std::string_view text, bool checked = false) {
  return MenuItem{MenuItemKind::Command, id, std::string(text), checked, false};
}
MenuItem greyed(std::string_view text) { return MenuItem{MenuItemKind::Command, 0, std::string(text), false, true}; }
MenuItem separator() { return MenuItem{MenuItemKind::Separator, 0, {}, false, false}; }

}  // namespace

std::string platform_menu_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    out += c;
    // Doubles each ampersand, so "R&D" becomes "R&&D" and is displayed as "R&D".
    if (c == '&') out += '&';
  }
  return out;
}

std::vector<MenuItem> layout_menu_items(InputLayout current) {
  // These identifiers are matched by number in layout_menu_choice; change both together.
  return {
      command(1, "Phonetic (Roman \u2192 Odia)", current == InputLayout::Phonetic),
      command(2, "Remington (Srilipi Typewriter)", current == InputLayout::Remington),
  };
}

std::optional<InputLayout> layout_menu_choice(unsigned id) {
  switch (id) {
    case 1: return InputLayout::Phonetic;
    case 2: return InputLayout::Remington;
    // Covers identifier 0 too, so a greyed line or no choice changes nothing.
    default: return std::nullopt;
  }
}

std::string font_menu_text(const InstalledFontEntry& font) {
  std::string text = "Font: ";
  text += font.name;
  text += "  [";
  text += badge_label(font.category);
  text += "]";
  return text;
}

EncodingMenu build_encoding_menu(FontEncoding current, const std::optional<QuickBarFonts>& scanned) {
  EncodingMenu menu;
  auto& items = menu.items;
  // The encodings are identified by their position in the cycle order, from 1.
  for (std::size_t i = 0; i < ALL_FONT_ENCODINGS.size(); ++i) {
    const FontEncoding e = ALL_FONT_ENCODINGS[i];
    items.push_back(command(static_cast<unsigned>(i + 1), encoding_menu_name(e), e == current));
  }

  // The identifier is taken from the size of listed before the font is appended, so it equals 100
  // plus the font's index. Both sections share this numbering: with 12 Unicode fonts on 100 to
  // 111, the first legacy font gets 112.
  auto add_font = [&](const InstalledFontEntry& font, bool checked) {
    items.push_back(
        command(ENCODING_MENU_FIRST_FONT_ID + static_cast<unsigned>(menu.listed.size()), font_menu_text(font), checked));
    menu.listed.push_back(font);
  };

  items.push_back(separator());
  // listed stays empty on this path, so no font identifier can resolve until a menu is built with
  // scan results.
  if (!scanned) {
    items.push_back(greyed(SCANNING_FONTS_NOTE));
    items.push_back(separator());
    items.push_back(command(ENCODING_MENU_SETTINGS_ID, BROWSE_FONTS_ITEM));
    return menu;
  }
  const QuickBarFonts& fonts = *scanned;
  items.push_back(greyed(UNICODE_FONTS_TITLE));
  // Caps the section: 20 installed fonts give 12 lines, and 3 give 3.
  const std::size_t unicode_count = std::min(fonts.odia_unicode_fonts.size(), ENCODING_MENU_UNICODE_FONTS);
  for (std::size_t i = 0; i < unicode_count; ++i) {
    const InstalledFontEntry& font = fonts.odia_unicode_fonts[i];
    // An Odia Unicode font is only "the one in use" while Unicode is being written.
    add_font(font, ascii_iequals(font.name, fonts.active_font) && current == FontEncoding::Unicode);
  }

  items.push_back(separator());
  items.push_back(greyed(LEGACY_FONTS_TITLE));
  if (fonts.akruti_and_legacy_fonts.empty()) {
    items.push_back(greyed(NO_LEGACY_FONTS_NOTE));
  } else {
    const std::size_t legacy_count = std::min(fonts.akruti_and_legacy_fonts.size(), ENCODING_MENU_LEGACY_FONTS);
    for (std::size_t i = 0; i < legacy_count; ++i) {
      const InstalledFontEntry& font = fonts.akruti_and_legacy_fonts[i];
      // The encoding must match as well as the name, so a legacy font loses its check mark once
      // another encoding is current.
      add_font(font, ascii_iequals(font.name, fonts.active_font) && font.encoding == current);
    }
  }

  items.push_back(separator());
  items.push_back(command(ENCODING_MENU_SETTINGS_ID, BROWSE_FONTS_ITEM));
  return menu;
}

EncodingMenuChoice encoding_menu_choice(const EncodingMenu& menu, unsigned id) {
  using Kind = EncodingMenuChoice::Kind;
  // Position i was given identifier i + 1, so 1 is the first encoding. The lower bound keeps 0
  // from wrapping around in id - 1.
  if (id >= 1 && id <= ALL_FONT_ENCODINGS.size()) return {Kind::Encoding, ALL_FONT_ENCODINGS[id - 1], {}};
  if (id == ENCODING_MENU_SETTINGS_ID) return {Kind::OpenSettings, FontEncoding::Unicode, {}};
  if (id >= ENCODING_MENU_FIRST_FONT_ID) {
    // The check above keeps this unsigned subtraction from wrapping. Identifier 103 gives n = 3,
    // the fourth listed font; one past the end of the list falls through to Nothing.
    const std::size_t n = id - ENCODING_MENU_FIRST_FONT_ID;
    if (n < menu.listed.size()) return {Kind::Font, FontEncoding::Unicode, menu.listed[n].name};
  }
  return {};
}

std::optional<FontEncoding> carry_out_encoding_choice(const EncodingMenuChoice& choice, FontEncoding current,
                                                      const EncodingChoiceActions& actions) {
  using Kind = EncodingMenuChoice::Kind;
  switch (choice.kind) {
    case Kind::Nothing: return std::nullopt;
    case Kind::Encoding: return choice.encoding;
    case Kind::OpenSettings:
      if (actions.open_settings) actions.open_settings();
      return std::nullopt;
    case Kind::Font: {
      std::optional<FontEncoding> implied;
      // With no callback set, implied stays empty and the current encoding is returned, so a font
      // choice always yields an encoding, unlike Nothing and OpenSettings.
      if (actions.select_font) implied = actions.select_font(choice.font_name);
      return implied.value_or(current);
    }
  }
  return std::nullopt;
}

}  // namespace quillmark
