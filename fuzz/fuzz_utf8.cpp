// UTF-8 decoding: any bytes at all, checked against a plain reading of the
// well-formed byte sequences and against the other text utilities.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.hpp"
#include "fuzz/fuzz_check.hpp"

using namespace quillmark;

namespace {

// Length of the well-formed sequence at pos (the table of well-formed byte sequences),
// or 0 when none starts there.
std::size_t well_formed_length(std::string_view s, std::size_t pos) {
  auto at = [&](std::size_t i) -> int { return pos + i < s.size() ? static_cast<unsigned char>(s[pos + i]) : -1; };
  auto in = [](int b, int lo, int hi) { return b >= lo && b <= hi; };
  const int b0 = at(0);
  if (in(b0, 0x00, 0x7F)) return 1;
  if (in(b0, 0xC2, 0xDF)) return in(at(1), 0x80, 0xBF) ? 2 : 0;
  int lo = 0x80, hi = 0xBF;
  if (b0 == 0xE0) lo = 0xA0;
  if (b0 == 0xED) hi = 0x9F;
  if (in(b0, 0xE0, 0xEF)) return in(at(1), lo, hi) && in(at(2), 0x80, 0xBF) ? 3 : 0;
  if (b0 == 0xF0) lo = 0x90;
  if (b0 == 0xF4) hi = 0x8F;
  if (in(b0, 0xF0, 0xF4)) return in(at(1), lo, hi) && in(at(2), 0x80, 0xBF) && in(at(3), 0x80, 0xBF) ? 4 : 0;
  return 0;
}

char32_t decode_at(std::string_view s, std::size_t pos, std::size_t len) {
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[pos + i])); };
  switch (len) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view s(reinterpret_cast<const char*>(data), size);

  // The reference reading: a well-formed sequence is one scalar, any other byte one U+FFFD.
  std::u32string want;
  std::optional<std::size_t> want_invalid;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t len = well_formed_length(s, pos);
    if (len == 0) {
      if (!want_invalid) want_invalid = pos;
      want.push_back(REPLACEMENT_CHAR);
      ++pos;
    } else {
      want.push_back(decode_at(s, pos, len));
      pos += len;
    }
  }

  const std::u32string got = decode_utf8(s);
  QM_FUZZ_CHECK(got == want);
  std::u32string stepped;
  for (std::size_t pos = 0; pos < s.size();) {
    const std::size_t before = pos;
    stepped.push_back(next_scalar(s, pos));
    QM_FUZZ_CHECK(pos > before && pos <= s.size());
  }
  QM_FUZZ_CHECK(stepped == want);
  QM_FUZZ_CHECK(count_scalars(s) == want.size());
  QM_FUZZ_CHECK(first_invalid_utf8(s) == want_invalid);
  QM_FUZZ_CHECK(is_valid_utf8(s) == !want_invalid);
  QM_FUZZ_CHECK(first_scalar(s) == (want.empty() ? std::nullopt : std::optional<char32_t>(want.front())));

  const std::string clean = sanitize_utf8(s);
  QM_FUZZ_CHECK(is_valid_utf8(clean));
  QM_FUZZ_CHECK(clean == encode_utf8(want));
  if (!want_invalid) QM_FUZZ_CHECK(clean == s);
  QM_FUZZ_CHECK(from_utf16(to_utf16(s)) == clean);

  // The same bytes read as UTF-16 units: any of them gives valid UTF-8.
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  const std::string from16 = from_utf16(units);
  QM_FUZZ_CHECK(is_valid_utf8(from16));
  QM_FUZZ_CHECK(to_utf16(from16).size() == units.size());

  // Dropping the last character leaves a shorter prefix; of valid text, exactly one scalar less.
  const std::string_view shorter = drop_last_scalar(s);
  QM_FUZZ_CHECK(s.empty() ? shorter.empty() : shorter.size() < s.size());
  QM_FUZZ_CHECK(s.starts_with(shorter));
  if (!want_invalid && !s.empty()) QM_FUZZ_CHECK(decode_utf8(shorter) == want.substr(0, want.size() - 1));

  const std::size_t half = s.size() / 2;
  const std::string_view a = s.substr(0, half), b = s.substr(half, half);
  bool same = true;
  for (std::size_t i = 0; i < half; ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    same = same && lower(a[i]) == lower(b[i]);
  }
  QM_FUZZ_CHECK(ascii_iequals(a, b) == same);
  return 0;
}
