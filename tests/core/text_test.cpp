/*
 * Checks the text helpers on hand-picked byte strings and, for the UTF-8 validator, on random
 * ones. Decoding turns broken input into U+FFFD instead of failing, so most expectations count how
 * many replacements come out or how many bytes go. The validator is also held to the decoder: the
 * two must name the same first bad byte. The last test covers name lookups, where an unknown name
 * gives an empty optional. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/encoding.hpp"
#include "core/text.hpp"

using namespace quillmark;

TEST(Text, DecodesValidAndReplacesInvalid) {
  struct Case { std::string in; std::u32string out; };
  // In the broken rows each bad byte becomes its own U+FFFD: the cut-off two-byte sequence gives
  // two, the encoded surrogate three. Merging them into one mark would change these counts.
  const Case cases[] = {
      {"", U""},
      {"abc", U"abc"},
      {"\xE0\xAC\x95", U"\u0B15"},                   // କ
      {"\xF0\x9F\x98\x80", U"\U0001F600"},           // outside the BMP
      {"a\xFFz", U"a\uFFFDz"},                        // stray byte
      {"\xE0\xAC", U"\uFFFD\uFFFD"},                  // truncated
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                  // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},        // encoded surrogate
      {"\xEF\xBF\xBD", U"\uFFFD"},                    // a real U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(decode_utf8(c.in), c.out) << c.in;
}

TEST(Text, CountsScalarsNotBytes) {
  EXPECT_EQ(count_scalars("\xE0\xAC\xAE\xE0\xAD\x81\xE0\xAC\x81"), 3u);  // ମୁଁ
  EXPECT_EQ(count_scalars("\xE2\x80\x99"), 1u);                          // U+2019
  EXPECT_EQ(count_scalars("\xF0\x9F\x98\x80x"), 2u);
}

TEST(Text, FindsFirstInvalidByte) {
  EXPECT_FALSE(first_invalid_utf8("ok \xEF\xBF\xBD").has_value());
  EXPECT_EQ(first_invalid_utf8("ab\x80"), std::optional<std::size_t>(2));
  EXPECT_EQ(sanitize_utf8("a\xFF"), "a\xEF\xBF\xBD");
}

// The validator's fast paths against next_scalar's own rule, on texts of ASCII runs
// (longer and shorter than eight), Odia, edge sequences and stray bytes, cut anywhere.
TEST(Text, FirstInvalidByteAgreesWithDecoding) {
  // A U+FFFD from next_scalar is ambiguous: it is either a repair or the real character. The bytes
  // consumed tell them apart, since a repair advances pos by one and the real one by three. So
  // "ab\x80" gives 2, while a genuine U+FFFD is passed over.
  const auto by_decoding = [](std::string_view s) -> std::optional<std::size_t> {
    std::size_t pos = 0;
    while (pos < s.size()) {
      const std::size_t start = pos;
      if (next_scalar(s, pos) == REPLACEMENT_CHAR && pos - start == 1) return start;
    }
    return std::nullopt;
  };
  const std::string parts[] = {"a", "abcdefghij", "\xE0\xAC\x95", "\xE0\xAD\x8D", "\xC3\xA9", "\xF0\x9F\x98\x80",
                               "\xEF\xBF\xBD", "\xE0\x9F\x80", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xED\xA0\x80",
                               "\xC1\xBF", "\xC2\x80", "\xDF\xBF", "\x80", "\xFF", "\xE0\xAC", "\xF4\x90\x80\x80", " "};
  // The fixed seed makes a failing text come up again on the next run with the same standard
  // library.
  std::mt19937 rng(77);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const int len = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int k = 0; k < len; ++k)
      text += parts[std::uniform_int_distribution<std::size_t>(0, std::size(parts) - 1)(rng)];
    // The cut may fall inside a multi-byte sequence, which gives truncated endings the parts list
    // alone lacks. Zero and the full size are both possible.
    const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, text.size())(rng);
    for (const std::string_view s : {std::string_view(text), std::string_view(text).substr(0, cut)})
      ASSERT_EQ(first_invalid_utf8(s), by_decoding(s)) << s;
  }
}

TEST(Text, WhiteSpaceProperty) {
  for (char32_t ch : {U' ', U'\t', U'\n', U'\r', U'\v', U'\f', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
                      U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
    EXPECT_TRUE(is_white_space(ch)) << static_cast<unsigned>(ch);
  for (char32_t ch : {U'a', U'?', U'\u200B', U'\u200C', U'\uFEFF', U'\u0B15', U'\u180E'})
    EXPECT_FALSE(is_white_space(ch)) << static_cast<unsigned>(ch);
}

TEST(Text, Utf16RoundTripAndRepair) {
  const std::string s = "\xE0\xAC\x95\xF0\x9F\x98\x80";
  const std::u16string w = to_utf16(s);
  ASSERT_EQ(w.size(), 3u);  // one BMP unit, one surrogate pair
  EXPECT_EQ(from_utf16(w), s);
  // The literal is split before "b" because b is a hex digit and would otherwise be read as part
  // of the \xBD escape.
  EXPECT_EQ(from_utf16(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(from_utf16(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
}

TEST(Text, DropLastScalar) {
  EXPECT_EQ(drop_last_scalar("k\xE0\xAC\x95"), "k");
  EXPECT_EQ(drop_last_scalar("ab"), "a");
  EXPECT_EQ(drop_last_scalar(""), "");
  // A stray continuation byte counts as a scalar of its own, so just one of the two goes.
  EXPECT_EQ(drop_last_scalar("a\x80\x80"), "a\x80");
}

TEST(Encoding, JsonNamesMatchExactly) {
  EXPECT_EQ(parse_font_encoding("akruti06"), FontEncoding::Akruti06);
  for (const char* bad : {"Akruti06", "akruti 06", " akruti06", "AKRUTI06", "", "unicode "})
    EXPECT_FALSE(parse_font_encoding(bad).has_value()) << bad;
  for (FontEncoding e : ALL_FONT_ENCODINGS) EXPECT_EQ(parse_font_encoding(font_encoding_json_name(e)), e);
  EXPECT_EQ(parse_input_layout("remington"), InputLayout::Remington);
  EXPECT_FALSE(parse_input_layout("Phonetic").has_value());
}
