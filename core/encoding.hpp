#pragma once
// The enumerations shared by the whole system: how keys are read and which
// encoding text is written in.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmark {

enum class InputLayout : std::uint8_t { Phonetic = 0, Remington = 1 };

enum class FontEncoding : std::uint8_t { Unicode = 0, Akruti99 = 1, Akruti98 = 2, Akruti06 = 3, Srilipi = 4 };

inline constexpr std::array<FontEncoding, 5> ALL_FONT_ENCODINGS = {
    FontEncoding::Unicode, FontEncoding::Akruti99, FontEncoding::Akruti98, FontEncoding::Akruti06,
    FontEncoding::Srilipi};

// Every text an encoding goes by, one row per encoding in ALL_FONT_ENCODINGS order.
struct FontEncodingNames {
  FontEncoding encoding;
  std::string_view json;        // the API's value, matched exactly and case-sensitively
  std::string_view short_name;  // the windows' label without the drop-down arrow
  std::string_view menu_name;   // the bar's encoding menu
};
inline constexpr std::array<FontEncodingNames, 5> FONT_ENCODING_NAMES = {{
    {FontEncoding::Unicode, "unicode", "Odia Unicode", "Odia Unicode (Standard)"},
    {FontEncoding::Akruti99, "akruti99", "Akruti 99 (Sarala)", "Akruti Oriya 99 (Sarala)"},
    {FontEncoding::Akruti98, "akruti98", "Akruti 98 (OR-TT)", "Akruti Oriya 98 (OR-TT)"},
    {FontEncoding::Akruti06, "akruti06", "Akruti 06 (Aprant)", "Akruti Oriya 06 (Aprant)"},
    {FontEncoding::Srilipi, "srilipi", "ShreeLipi (Ori)", "ShreeLipi / Srilipi (Shree-Ori)"},
}};

// The row of an encoding; Unicode's for a value outside the enumeration.
const FontEncodingNames& font_encoding_names(FontEncoding encoding);
std::string_view encoding_short_name(FontEncoding encoding);
std::string_view encoding_menu_name(FontEncoding encoding);

// JSON strings, matched exactly and case-sensitively.
std::string_view input_layout_json_name(InputLayout layout);
std::optional<InputLayout> parse_input_layout(std::string_view s);
std::string_view font_encoding_json_name(FontEncoding encoding);
std::optional<FontEncoding> parse_font_encoding(std::string_view s);

}  // namespace quillmark
