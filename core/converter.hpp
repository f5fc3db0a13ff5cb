#pragma once
// The legacy font encodings: their glyph tables, reordering between logical and
// visual Odia, conversion in both directions and whole-text batch conversion.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/encoding.hpp"

namespace quillmark {

// Private-use markers of the visual form.
inline constexpr char32_t PRE_BASE_I_MARKER = 0xE001;
inline constexpr char32_t PRE_BASE_E_MARKER = 0xE002;
inline constexpr char32_t REPHA_MARKER = 0xE003;

// One table row. legacy: glyph codes as code page 1252 characters (UTF-8);
// unicode: visual Odia Unicode (UTF-8).
struct LegacyRow {
  std::string_view legacy;
  std::string_view unicode;
};

// The glyph tables, in the order that decides between overlapping codes.
extern const std::array<LegacyRow, 188> AKRUTI99_TABLE;
extern const std::array<LegacyRow, 160> AKRUTI98_TABLE;
extern const std::array<LegacyRow, 113> AKRUTI06_TABLE;
extern const std::array<LegacyRow, 137> SRILIPI_TABLE;

// Empty for Unicode.
std::span<const LegacyRow> get_table_for_variant(FontEncoding variant);

// Code page 1252: the character standing for glyph byte b, and back (none for
// characters that are no byte of the code page).
char32_t cp1252_char_for_byte(unsigned char b);
std::optional<unsigned char> cp1252_byte_for_char(char32_t ch);

bool is_odia_consonant(char32_t ch);
bool is_odia_dependent_matra(char32_t ch);
bool is_odia_modifier(char32_t ch);

std::string logical_unicode_to_visual_odia(std::string_view unicode);
std::string visual_odia_to_logical_unicode(std::string_view visual);
std::string unicode_to_akruti(std::string_view input, FontEncoding variant);
std::string akruti_to_unicode(std::string_view input, FontEncoding variant);

struct ConversionResult {
  std::string output;
  FontEncoding source_encoding = FontEncoding::Unicode;
  FontEncoding target_encoding = FontEncoding::Unicode;
  std::size_t input_chars = 0;
  std::size_t output_chars = 0;
  std::size_t syllables_reordered = 0;
};

ConversionResult convert_batch(std::string_view input, FontEncoding source, FontEncoding target);

// Compact JSON in member order: output, source_encoding, target_encoding,
// input_chars, output_chars, syllables_reordered.
std::string conversion_result_to_json(const ConversionResult& result);

}  // namespace quillmark
