#pragma once
// UTF-8 on the conversion paths: the forms Odia text and glyph codes take are read
// and written inline; anything else goes to the general rules of core/text.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/text.hpp"

namespace quillmark::detail {

// Grows s to n characters without filling them; the caller writes them all.
template <class Str>
void resize_for_overwrite(Str& s, std::size_t n) {
  s.resize_and_overwrite(n, [n](auto*, std::size_t) { return n; });
}

// Decoding on the conversion paths: the well-formed one-, two- and three-byte
// forms are read inline (Odia is three bytes, glyph codes one or two); anything
// else goes to next_scalar, which owns the rules for invalid input.
inline char32_t decode_at(const unsigned char* d, std::size_t size, std::size_t& pos) {
  const unsigned b0 = d[pos];
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF && pos + 1 < size && (d[pos + 1] & 0xC0) == 0x80) {
    const char32_t c = ((b0 & 0x1F) << 6) | (d[pos + 1] & 0x3F);
    pos += 2;
    return c;
  }
  if ((b0 & 0xF0) == 0xE0 && b0 != 0xED && pos + 2 < size && (d[pos + 1] & 0xC0) == 0x80 &&
      (d[pos + 2] & 0xC0) == 0x80 && (b0 != 0xE0 || d[pos + 1] >= 0xA0)) {
    const char32_t c = ((b0 & 0x0F) << 12) | ((d[pos + 1] & 0x3F) << 6) | (d[pos + 2] & 0x3F);
    pos += 3;
    return c;
  }
  return next_scalar(std::string_view(reinterpret_cast<const char*>(d), size), pos);
}

// Encoding on the conversion paths, into a buffer sized beforehand: at most four
// bytes a character. Like append_utf8, a value that is no scalar becomes U+FFFD.
[[gnu::always_inline]] constexpr void put_utf8(char*& p, char32_t c) {
  if (c - 0x800 < 0xD800 - 0x800 || c - 0xE000 < 0x2000) {  // Odia and the markers
    *p++ = static_cast<char>(0xE0 | (c >> 12));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x80) {
    *p++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *p++ = static_cast<char>(0xC0 | (c >> 6));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c - 0x10000 < 0x100000) {
    *p++ = static_cast<char>(0xF0 | (c >> 18));
    *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {  // a surrogate or beyond U+10FFFF
    *p++ = static_cast<char>(0xEF);  // U+FFFD
    *p++ = static_cast<char>(0xBF);
    *p++ = static_cast<char>(0xBD);
  }
}

// Replaces out's contents. Unicode input is mostly ASCII and three-byte
// characters, so those come first.
void decode(std::string_view s, std::u32string& out);

// Replaces out's contents.
void encode(std::u32string_view s, std::string& out);

}  // namespace quillmark::detail
