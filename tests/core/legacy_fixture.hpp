#pragma once
// Helpers for writing legacy-encoding cases the way font tables list them.
#include <cstdio>
#include <string>
#include <string_view>

#include "core/converter.hpp"
#include "core/text.hpp"

namespace quillmark::legacy_fixture {

// "40 FB" -> the legacy string of those glyph bytes.
inline std::string legacy(std::string_view hex_bytes) {
  std::string out;
  std::size_t pos = 0;
  while (pos < hex_bytes.size()) {
    if (hex_bytes[pos] == ' ') {
      ++pos;
      continue;
    }
    const auto b = static_cast<unsigned char>(std::stoi(std::string(hex_bytes.substr(pos, 2)), nullptr, 16));
    append_utf8(out, cp1252_char_for_byte(b));
    pos += 2;
  }
  return out;
}

inline std::string u(std::u32string_view s) { return encode_utf8(s); }

inline std::string code_point(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

inline constexpr FontEncoding LEGACY_ENCODINGS[] = {FontEncoding::Akruti99, FontEncoding::Akruti98,
                                                    FontEncoding::Akruti06, FontEncoding::Srilipi};

}  // namespace quillmark::legacy_fixture
