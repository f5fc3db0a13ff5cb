#pragma once
// The legacy font encodings: their glyph tables, reordering between logical and
// visual Odia, conversion in both directions and whole-text batch conversion.
#include <array>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Legacy text as the 8-bit files of the fonts hold it (Notepad's "ANSI", DTP
// exports): each byte is the glyph code of the character standing for it.
std::string legacy_text_from_bytes(std::string_view bytes);
// The bytes of legacy text, or the index of the first character that is no byte
// of the code page.
std::expected<std::string, std::size_t> legacy_text_to_bytes(std::string_view text);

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
  // Unicode to legacy only: characters of the input that the target font cannot
  // show (what is written for them reads back as something else), and the
  // distinct ones in order of first appearance.
  std::size_t unrepresentable_count = 0;
  std::vector<char32_t> unrepresentable;
};

ConversionResult convert_batch(std::string_view input, FontEncoding source, FontEncoding target);

// Large texts are converted in pieces on several threads. A piece may begin only
// at a byte after which no conversion state carries over: an ASCII white-space
// byte that no glyph code of the source's table contains (none of the shipped
// tables has one). Such a byte is a character boundary in any input, has no row
// of its own, stands for itself in the visual and logical texts, belongs to no
// character class and to no visual pattern; so every match, cluster, syllable and
// pending pre-base sign ends before it, as it would at the end of the text, and
// the conversion after it starts afresh. The pieces' outputs joined are then the
// output of one pass, and every count is the sum of the pieces' counts.
bool is_safe_split_byte(unsigned char byte, FontEncoding source);

// Cut offsets, ascending, each in (0, size): the first safe byte at or after every
// multiple of piece_bytes, taken only when it lies beyond the previous cut.
std::vector<std::size_t> safe_split_points(std::string_view input, FontEncoding source, std::size_t piece_bytes);

// Below this a text is converted in one pass: the service and the settings windows
// convert small texts, where threads cost more than they bring.
inline constexpr std::size_t PARALLEL_MIN_BYTES = std::size_t{1} << 20;
inline constexpr std::size_t PARALLEL_PIECE_BYTES = std::size_t{128} << 10;

// Beyond this many threads a conversion gains nothing: it is bound by memory and page
// faults, and every thread adds buffers of its own.
inline constexpr unsigned PARALLEL_MAX_THREADS = 8;

// Converts the pieces between the cuts on up to `threads` threads (0: one for each
// core, at most PARALLEL_MAX_THREADS) and hands their outputs to sink in order, each once, while later pieces are
// still being converted; only a few pieces are held at a time. The result has the
// summed counts and an empty output.
ConversionResult convert_batch_pieces(std::string_view input, FontEncoding source, FontEncoding target,
                                      std::span<const std::size_t> cuts, unsigned threads,
                                      const std::function<void(std::string_view)>& sink);

// convert_batch's result, in pieces on several threads when the text is large.
ConversionResult convert_batch_parallel(std::string_view input, FontEncoding source, FontEncoding target,
                                        unsigned threads = 0);

// "3 characters cannot be shown in NAME: ; a b" for a result with characters the
// target cannot show, naming the first `listed` of them (white space and controls
// as U+XXXX) and "…" for the rest; empty when there are none.
std::string describe_unrepresentable(const ConversionResult& result, std::string_view target_name,
                                     std::size_t listed = 12);

// Compact JSON in member order: output, source_encoding, target_encoding,
// input_chars, output_chars, syllables_reordered, unrepresentable_count,
// unrepresentable (an array of one-character strings).
std::string conversion_result_to_json(const ConversionResult& result);

}  // namespace quillmark
