/*
 * Converts whole strings between UTF-8 and UTF-32 by sizing the output for the worst case, writing
 * through a raw pointer and trimming to what was written.
 */
#include "core/utf8_fast.hpp"

namespace quillmark::detail {

void decode(std::string_view s, std::u32string& out) {
  // One slot per byte is enough, since each step consumes at least one byte.
  resize_for_overwrite(out, s.size());
  const auto* d = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t size = s.size();
  char32_t* o = out.data();
  std::size_t pos = 0;
  while (pos < size) {
    const unsigned b0 = d[pos];
    if (b0 < 0x80) {
      *o++ = b0;
      ++pos;
      continue;
    }
    if (pos + 2 < size) {
      const unsigned b1 = d[pos + 1];
      const unsigned b2 = d[pos + 2];
      // Covers U+0B00 to U+0B7F, where the low bit of b1 supplies bit 6: E0 AC 95 gives 0x0B15,
      // and E0 AD 87 gives 0x0B47.
      if ((b0 == 0xE0) & ((b1 & 0xFE) == 0xAC) & ((b2 & 0xC0) == 0x80)) {  // the Odia block
        *o++ = 0x0B00 | ((b1 & 1) << 6) | (b2 & 0x3F);
        pos += 3;
        continue;
      }
      // E1..EC, EE, EF with any continuation; E0 only from A0 (not overlong).
      const bool three = (b0 - 0xE0 < 0x10) & (b0 != 0xED) & ((b1 & 0xC0) == 0x80) & ((b2 & 0xC0) == 0x80) &
                         ((b0 != 0xE0) | (b1 >= 0xA0));
      if (three) {
        *o++ = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
        pos += 3;
        continue;
      }
    }
    *o++ = decode_at(d, size, pos);
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

void encode(std::u32string_view s, std::string& out) {
  resize_for_overwrite(out, s.size() * 4);
  char* p = out.data();
  for (char32_t c : s) put_utf8(p, c);
  out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace quillmark::detail
