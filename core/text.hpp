#pragma once
// Text utilities shared by every module. All text is UTF-8 inside the program;
// a "character" is a Unicode scalar value.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

inline constexpr char32_t REPLACEMENT_CHAR = U'\uFFFD';

// Decodes the scalar starting at pos and advances pos past it. Invalid or
// truncated sequences yield U+FFFD and consume one byte, so decoding never fails.
char32_t next_scalar(std::string_view s, std::size_t& pos);

// Every scalar of s, invalid input replaced by U+FFFD.
std::u32string decode_utf8(std::string_view s);

void append_utf8(std::string& out, char32_t ch);
std::string encode_utf8(std::u32string_view s);
std::string encode_utf8(char32_t ch);

// Number of scalars (not bytes, not UTF-16 units).
std::size_t count_scalars(std::string_view s);

// Byte offset of the first invalid UTF-8 byte, or none when s is valid.
std::optional<std::size_t> first_invalid_utf8(std::string_view s);
inline bool is_valid_utf8(std::string_view s) { return !first_invalid_utf8(s).has_value(); }

// Valid UTF-8 copy: invalid sequences become U+FFFD.
std::string sanitize_utf8(std::string_view s);

// The Unicode White_Space property.
bool is_white_space(char32_t ch);

// UTF-16 for the Win32 boundary; invalid UTF-8 becomes U+FFFD.
std::u16string to_utf16(std::string_view s);
// Back from UTF-16: unpaired surrogates become U+FFFD.
std::string from_utf16(std::u16string_view s);

// Equal ignoring the case of ASCII letters only (names, header values).
bool ascii_iequals(std::string_view a, std::string_view b);

// The first scalar of s, or none for an empty text.
std::optional<char32_t> first_scalar(std::string_view s);
// s without its last scalar.
std::string_view drop_last_scalar(std::string_view s);

}  // namespace quillmark
