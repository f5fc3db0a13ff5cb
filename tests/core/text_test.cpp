#include <gtest/gtest.h>

#include "core/encoding.hpp"
#include "core/text.hpp"

using namespace quillmark;

TEST(Text, DecodesValidAndReplacesInvalid) {
  struct Case { std::string in; std::u32string out; };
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
  EXPECT_EQ(from_utf16(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(from_utf16(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
}

TEST(Text, DropLastScalar) {
  EXPECT_EQ(drop_last_scalar("k\xE0\xAC\x95"), "k");
  EXPECT_EQ(drop_last_scalar("ab"), "a");
  EXPECT_EQ(drop_last_scalar(""), "");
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
