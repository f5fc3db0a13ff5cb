#include "core/encoding.hpp"

namespace quillmark {

std::string_view input_layout_json_name(InputLayout layout) {
  return layout == InputLayout::Remington ? "remington" : "phonetic";
}

std::optional<InputLayout> parse_input_layout(std::string_view s) {
  if (s == "phonetic") return InputLayout::Phonetic;
  if (s == "remington") return InputLayout::Remington;
  return std::nullopt;
}

std::string_view font_encoding_json_name(FontEncoding encoding) {
  switch (encoding) {
    case FontEncoding::Unicode: return "unicode";
    case FontEncoding::Akruti99: return "akruti99";
    case FontEncoding::Akruti98: return "akruti98";
    case FontEncoding::Akruti06: return "akruti06";
    case FontEncoding::Srilipi: return "srilipi";
  }
  return "unicode";
}

std::optional<FontEncoding> parse_font_encoding(std::string_view s) {
  for (FontEncoding e : ALL_FONT_ENCODINGS) {
    if (font_encoding_json_name(e) == s) return e;
  }
  return std::nullopt;
}

}  // namespace quillmark
