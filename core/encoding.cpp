/*
 * Turns the shared enumerations into their texts and back. Encoding names are read from one table,
 * which parsing searches too, so both directions agree; the layout names are spelled out in two
 * functions and must change together.
 */
#include "core/encoding.hpp"

#include <cstddef>

namespace quillmark {

std::string_view input_layout_json_name(InputLayout layout) {
  // Any value but Remington, even one outside the enumeration, gives "phonetic".
  return layout == InputLayout::Remington ? "remington" : "phonetic";
}

std::optional<InputLayout> parse_input_layout(std::string_view s) {
  if (s == "phonetic") return InputLayout::Phonetic;
  if (s == "remington") return InputLayout::Remington;
  return std::nullopt;
}

// The lookup below uses the enumerator's value as row index, so a misplaced row must stop the
// build.
static_assert([] {
  for (std::size_t i = 0; i < FONT_ENCODING_NAMES.size(); ++i) {
    if (FONT_ENCODING_NAMES[i].encoding != ALL_FONT_ENCODINGS[i] || static_cast<std::size_t>(ALL_FONT_ENCODINGS[i]) != i)
      return false;
  }
  return true;
}(), "one row per encoding, indexed by its value");

const FontEncodingNames& font_encoding_names(FontEncoding encoding) {
  const auto i = static_cast<std::size_t>(encoding);
  // A stray value such as 9 falls back to row 0 instead of reading past the five rows.
  return FONT_ENCODING_NAMES[i < FONT_ENCODING_NAMES.size() ? i : 0];
}

std::string_view encoding_short_name(FontEncoding encoding) { return font_encoding_names(encoding).short_name; }
std::string_view encoding_menu_name(FontEncoding encoding) { return font_encoding_names(encoding).menu_name; }
std::string_view font_encoding_json_name(FontEncoding encoding) { return font_encoding_names(encoding).json; }

std::optional<FontEncoding> parse_font_encoding(std::string_view s) {
  for (FontEncoding e : ALL_FONT_ENCODINGS) {
    if (font_encoding_json_name(e) == s) return e;
  }
  return std::nullopt;
}

}  // namespace quillmark
