#include "core/text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quillmark {

char32_t next_scalar(std::string_view s, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2; cp = b0 & 0x1F; min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3; cp = b0 & 0x0F; min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4; cp = b0 & 0x07; min = 0x10000;
  } else {
    ++pos;
    return REPLACEMENT_CHAR;
  }
  if (pos + len > s.size()) {
    ++pos;
    return REPLACEMENT_CHAR;
  }
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return REPLACEMENT_CHAR;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return REPLACEMENT_CHAR;
  }
  pos += len;
  return cp;
}

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) out.push_back(next_scalar(s, pos));
  return out;
}

void append_utf8(std::string& out, char32_t ch) {
  if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = REPLACEMENT_CHAR;
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size() * 3);
  for (char32_t ch : s) append_utf8(out, ch);
  return out;
}

std::string encode_utf8(char32_t ch) {
  std::string out;
  append_utf8(out, ch);
  return out;
}

std::size_t count_scalars(std::string_view s) {
  std::size_t n = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    next_scalar(s, pos);
    ++n;
  }
  return n;
}

namespace {

// Validation of whole files, as a shift-based automaton: each state is a bit offset
// and a byte's row holds, at each state's offset, the offset of the state it leads
// to, so a byte costs a load, a shift and a mask and never a branch.
enum Utf8State : unsigned {
  ACCEPT = 0,
  REJECT = 6,
  NEED1 = 12,    // one continuation byte to come
  NEED2 = 18,    // two
  NEED3 = 24,    // three
  AFTER_E0 = 30, // A0..BF, then one
  AFTER_ED = 36, // 80..9F (no surrogates), then one
  AFTER_F0 = 42, // 90..BF, then two
  AFTER_F4 = 48, // 80..8F (nothing past U+10FFFF), then two
};

constexpr std::array<std::uint64_t, 256> UTF8_ROWS = [] {
  std::array<std::uint64_t, 256> rows{};
  const auto go = [](unsigned from, unsigned to) { return std::uint64_t{to} << from; };
  for (unsigned b = 0; b < 256; ++b) {
    std::uint64_t r = go(REJECT, REJECT);
    if (b < 0x80) r |= go(ACCEPT, ACCEPT);
    else if (b >= 0xC2 && b <= 0xDF) r |= go(ACCEPT, NEED1);
    else if (b == 0xE0) r |= go(ACCEPT, AFTER_E0);
    else if (b == 0xED) r |= go(ACCEPT, AFTER_ED);
    else if (b >= 0xE1 && b <= 0xEF) r |= go(ACCEPT, NEED2);
    else if (b == 0xF0) r |= go(ACCEPT, AFTER_F0);
    else if (b >= 0xF1 && b <= 0xF3) r |= go(ACCEPT, NEED3);
    else if (b == 0xF4) r |= go(ACCEPT, AFTER_F4);
    else r |= go(ACCEPT, REJECT);
    const bool cont = b >= 0x80 && b <= 0xBF;
    r |= go(NEED1, cont ? ACCEPT : REJECT);
    r |= go(NEED2, cont ? NEED1 : REJECT);
    r |= go(NEED3, cont ? NEED2 : REJECT);
    r |= go(AFTER_E0, b >= 0xA0 && b <= 0xBF ? NEED1 : REJECT);
    r |= go(AFTER_ED, b >= 0x80 && b <= 0x9F ? NEED1 : REJECT);
    r |= go(AFTER_F0, b >= 0x90 && b <= 0xBF ? NEED2 : REJECT);
    r |= go(AFTER_F4, b >= 0x80 && b <= 0x8F ? NEED2 : REJECT);
    rows[b] = r;
  }
  return rows;
}();

bool valid_utf8(std::string_view s) {
  const auto* d = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t size = s.size();
  // Four quarters at once, each cut before a byte that is no continuation byte: the
  // text is valid exactly when every quarter is, and the four chains of dependent
  // steps run side by side. Rejection sticks, so states are looked at only at the end.
  std::array<std::size_t, 5> at{0, 0, 0, 0, size};
  for (std::size_t q = 1; q < 4; ++q) {
    std::size_t p = std::max(at[q - 1], size / 4 * q);
    while (p < size && (d[p] & 0xC0) == 0x80) ++p;
    at[q] = p;
  }
  std::size_t common = size;
  for (std::size_t q = 0; q < 4; ++q) common = std::min(common, at[q + 1] - at[q]);
  std::uint64_t s0 = ACCEPT, s1 = ACCEPT, s2 = ACCEPT, s3 = ACCEPT;
  for (std::size_t k = 0; k < common; ++k) {
    s0 = (UTF8_ROWS[d[at[0] + k]] >> s0) & 63;
    s1 = (UTF8_ROWS[d[at[1] + k]] >> s1) & 63;
    s2 = (UTF8_ROWS[d[at[2] + k]] >> s2) & 63;
    s3 = (UTF8_ROWS[d[at[3] + k]] >> s3) & 63;
  }
  const std::uint64_t ends[4] = {s0, s1, s2, s3};
  for (std::size_t q = 0; q < 4; ++q) {
    std::uint64_t state = ends[q];
    for (std::size_t pos = at[q] + common; pos < at[q + 1]; ++pos) state = (UTF8_ROWS[d[pos]] >> state) & 63;
    if (state != ACCEPT) return false;
  }
  return true;
}

}  // namespace

std::optional<std::size_t> first_invalid_utf8(std::string_view s) {
  if (valid_utf8(s)) return std::nullopt;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t start = pos;
    const char32_t ch = next_scalar(s, pos);
    // A genuine U+FFFD in the input takes three bytes; a replacement takes one.
    if (ch == REPLACEMENT_CHAR && pos - start == 1) return start;
  }
  return std::nullopt;
}

std::string sanitize_utf8(std::string_view s) {
  if (is_valid_utf8(s)) return std::string(s);
  return encode_utf8(decode_utf8(s));
}

bool is_white_space(char32_t ch) {
  switch (ch) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return ch >= 0x2000 && ch <= 0x200A;
  }
}

std::u16string to_utf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const char32_t ch = next_scalar(s, pos);
    if (ch >= 0x10000) {
      const char32_t v = ch - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(ch));
    }
  }
  return out;
}

std::string from_utf16(std::u16string_view s) {
  std::string out;
  out.reserve(s.size() * 3);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      append_utf8(out, REPLACEMENT_CHAR);
    } else {
      append_utf8(out, u);
    }
  }
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::optional<char32_t> first_scalar(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::size_t pos = 0;
  return next_scalar(s, pos);
}

std::string_view drop_last_scalar(std::string_view s) {
  if (s.empty()) return s;
  std::size_t i = s.size() - 1;
  // Step back over continuation bytes, at most three, to the lead byte.
  std::size_t steps = 0;
  while (i > 0 && steps < 3 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
    --i;
    ++steps;
  }
  std::size_t pos = i;
  next_scalar(s, pos);
  // If the lead does not decode to exactly the tail, the last byte was a lone invalid byte.
  if (pos != s.size()) return s.substr(0, s.size() - 1);
  return s.substr(0, i);
}

}  // namespace quillmark
