// What a legacy font cannot show is decided without reading most text back: the
// report must still be the literal read-back's, character for character and in
// the same order, on real prose and on text built to break the shortcuts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bench/prose.hpp"
#include "core/converter.hpp"
#include "core/text.hpp"
#include "tests/core/literal_conversion.hpp"

namespace quillmark {
namespace {

constexpr FontEncoding LEGACY[] = {FontEncoding::Akruti99, FontEncoding::Akruti98, FontEncoding::Akruti06,
                                   FontEncoding::Srilipi};

std::string name(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) {
    char hex[12];
    std::snprintf(hex, sizeof hex, " %04X", static_cast<unsigned>(c));
    out += hex;
  }
  return out;
}

void expect_literal_report(std::u32string_view text, FontEncoding to) {
  const ConversionResult got = convert_batch(encode_utf8(text), FontEncoding::Unicode, to);
  ConversionResult want;
  literal_conversion::literal_unrepresentable(text, to, want);
  ASSERT_EQ(got.unrepresentable_count, want.unrepresentable_count) << font_encoding_json_name(to) << ":" << name(text);
  ASSERT_EQ(got.unrepresentable, want.unrepresentable) << font_encoding_json_name(to) << ":" << name(text);
}

// Words as syllables of every shape (repha, conjuncts, nukta, each vowel sign,
// modifiers on either side of it), and the pieces the shortcuts must not take for
// granted: signs standing alone, the letter a before a sign, markers, glyph codes
// typed as Latin text, code page characters and characters with no byte.
class SyllableWords {
 public:
  explicit SyllableWords(unsigned seed) : rng_(seed) {}

  std::u32string text(int words) {
    std::u32string out;
    for (int w = 0; w < words; ++w) {
      const int syllables = pick(1, 4);
      for (int s = 0; s < syllables; ++s) syllable(out);
      out += pick(0, 9) == 0 ? U'\n' : U' ';
    }
    return out;
  }

 private:
  static constexpr std::u32string_view CONSONANTS = U"\u0B15\u0B16\u0B17\u0B1A\u0B1C\u0B21\u0B22\u0B23\u0B24\u0B26"
                                                    U"\u0B28\u0B2A\u0B2C\u0B2E\u0B2F\u0B30\u0B32\u0B37\u0B38\u0B39"
                                                    U"\u0B5F\u0B71\u0B5C\u0B33\u0B19\u0B1E";
  static constexpr std::u32string_view MATRAS = U"\u0B3E\u0B3F\u0B40\u0B41\u0B42\u0B43\u0B44\u0B47\u0B48\u0B4B\u0B4C";
  static constexpr std::u32string_view MODIFIERS = U"\u0B01\u0B02\u0B03\u0B3C";
  static constexpr std::u32string_view OTHERS = U"\u0B05\u0B06\u0B07\u0B09\u0B0F\u0B13\u0B14\u0B4D\u0B3C\u0B3E\u0B47"
                                                U"\u0B01\u0964\u0965\u0B66\u0B67\uE001\uE002\uE003?,.;:-'\"aAzWI[]_()"
                                                U"\u00FB\u00DF\u2019\u20AC\u0161\U0001F600\u0B56\u0B57\u0B70";

  char32_t from(std::u32string_view set) { return set[static_cast<std::size_t>(pick(0, static_cast<int>(set.size()) - 1))]; }

  void syllable(std::u32string& out) {
    if (pick(0, 5) == 0) {
      out += from(OTHERS);
      return;
    }
    if (pick(0, 7) == 0) out += U"\u0B30\u0B4D";  // repha
    out += from(CONSONANTS);
    if (pick(0, 9) == 0) out += U'\u0B3C';
    for (int k = pick(0, 4) == 0 ? pick(1, 2) : 0; k > 0; --k) {
      out += U'\u0B4D';
      out += from(CONSONANTS);
    }
    const bool modifier_first = pick(0, 7) == 0;
    if (modifier_first) out += from(MODIFIERS);
    if (pick(0, 2) != 0) out += from(MATRAS);
    if (!modifier_first && pick(0, 4) == 0) out += from(MODIFIERS);
    if (pick(0, 19) == 0) out += U'\u0B4D';  // a halant ending the syllable
  }

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  std::mt19937 rng_;
};

TEST(FontCheck, ReportEqualsTheLiteralReadBackOnProse) {
  const std::u32string prose = decode_utf8(bench::odia_prose(48 << 10));
  std::u32string mixed = prose;
  // Real text with a few things the fonts lack, far apart.
  for (std::size_t at = 1000; at < mixed.size(); at += 7919) mixed.insert(at, U" a;b \U0001F600 ");
  for (const FontEncoding to : LEGACY) {
    expect_literal_report(prose, to);
    expect_literal_report(mixed, to);
  }
}

TEST(FontCheck, ReportEqualsTheLiteralReadBackWordByWord) {
  SyllableWords words(33);
  for (int n = 0; n < 600; ++n) {
    const std::u32string text = words.text(n % 4 == 0 ? 12 : 1);
    for (const FontEncoding to : LEGACY) expect_literal_report(text, to);
  }
}

TEST(FontCheck, ReportEqualsTheLiteralReadBackOnRandomCharacters) {
  std::u32string pool;
  for (char32_t c = 0x0B01; c < 0x0B78; ++c) pool += c;
  pool += U"\u0964\u0965\uE001\uE002\uE003\uFFFD a;?.,-1\n\u00FB\u2019\U0001F600";
  std::mt19937 rng(29);
  std::uniform_int_distribution<std::size_t> len(1, 8), pick(0, pool.size() - 1);
  for (int n = 0; n < 2500; ++n) {
    std::u32string text;
    for (std::size_t k = len(rng); k > 0; --k) text += pool[pick(rng)];
    for (const FontEncoding to : LEGACY) expect_literal_report(text, to);
  }
}

}  // namespace
}  // namespace quillmark
