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

// JSON strings, matched exactly and case-sensitively.
std::string_view input_layout_json_name(InputLayout layout);
std::optional<InputLayout> parse_input_layout(std::string_view s);
std::string_view font_encoding_json_name(FontEncoding encoding);
std::optional<FontEncoding> parse_font_encoding(std::string_view s);

}  // namespace quillmark
