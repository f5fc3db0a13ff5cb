// The glyph tables: their shape, the rows users depend on, and code page 1252.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "core/converter.hpp"
#include "core/text.hpp"
#include "tests/core/legacy_fixture.hpp"

namespace quillmark {
namespace {

using namespace legacy_fixture;

// Holds the glyph tables to the properties the matching depends on, then reads every row through
// the converter, and last checks the code page mapping for single bytes and whole strings. Reading
// takes the first row whose legacy string starts the remaining text, so row order is part of a
// table's meaning and not just its layout. Row counts and some row positions are fixed here, so
// inserting or moving a row can fail a test even where conversions stay the same.
TEST(LegacyTables, RowCounts) {
  EXPECT_TRUE(get_table_for_variant(FontEncoding::Unicode).empty());
  EXPECT_EQ(get_table_for_variant(FontEncoding::Akruti99).size(), 188u);
  EXPECT_EQ(get_table_for_variant(FontEncoding::Akruti98).size(), 160u);
  EXPECT_EQ(get_table_for_variant(FontEncoding::Akruti06).size(), 113u);
  EXPECT_EQ(get_table_for_variant(FontEncoding::Srilipi).size(), 137u);
  // Compares addresses: the lookup must hand out the named table itself, not a copy of it.
  EXPECT_EQ(get_table_for_variant(FontEncoding::Akruti99).data(), AKRUTI99_TABLE.data());
  EXPECT_EQ(get_table_for_variant(FontEncoding::Srilipi).data(), SRILIPI_TABLE.data());
}

// A zero-based row position with the content expected there. The text is in visual order and may
// hold the markers E002 and E003, so it is not always what the row reads as.
struct RowCase {
  FontEncoding variant;
  std::size_t row;
  const char* bytes;
  std::u32string_view unicode;
};

TEST(LegacyTables, NamedRows) {
  // Rows 0 and 187 are the two ends of the 188 rows of Akruti99. Rows 4 and 149 share one text, as
  // do 9 and 43, and the earlier of each pair is the one used for writing. In Akruti06 the row for
  // BF FF must stay ahead of the one for BF.
  const RowCase cases[] = {
      {FontEncoding::Akruti99, 0, "40 FB", U"\u0B06"},
      {FontEncoding::Akruti99, 4, "50 FF", U"\u0B1A"},
      {FontEncoding::Akruti99, 9, "5F F4", U"\u0B24\u0B4D\u0B2A"},
      {FontEncoding::Akruti99, 10, "D0", U"\u0B15\u0B4D\u0B37\u0B4D\u0B23"},
      {FontEncoding::Akruti99, 15, "6C", U"\u0B15\u0B4D\u0B37"},
      {FontEncoding::Akruti99, 43, "9A", U"\u0B24\u0B4D\u0B2A"},
      {FontEncoding::Akruti99, 112, "F9", U"\uE002"},
      {FontEncoding::Akruti99, 113, "F0", U"\uE003"},
      {FontEncoding::Akruti99, 116, "F3", U"\u0B3F\u0B01"},
      {FontEncoding::Akruti99, 133, "40", U"\u0B05"},
      {FontEncoding::Akruti99, 149, "50", U"\u0B1A"},
      {FontEncoding::Akruti99, 187, "39", U"\u0B6F"},
      {FontEncoding::Akruti98, 0, "BC BC D0", U"\u0964"},
      {FontEncoding::Akruti98, 42, "AD", U"\u0B2E\u0B4D\u0B2A"},
      {FontEncoding::Akruti06, 75, "BF FF", U"\u0B21\u0B3C"},
      {FontEncoding::Akruti06, 76, "BF", U"\u0B21"},
      {FontEncoding::Srilipi, 66, "7D", U"\u0B3F\uE003"},
      {FontEncoding::Srilipi, 80, "5D", U"\u0B3F\u0B01"},
  };
  for (const RowCase& c : cases) {
    const auto table = get_table_for_variant(c.variant);
    // An ASSERT, because indexing beyond the table below would be undefined behaviour.
    ASSERT_LT(c.row, table.size());
    EXPECT_EQ(table[c.row].legacy, legacy(c.bytes)) << font_encoding_json_name(c.variant) << " row " << c.row;
    EXPECT_EQ(table[c.row].unicode, u(c.unicode)) << font_encoding_json_name(c.variant) << " row " << c.row;
  }
}

// Every row is one to three code page characters to one to five visual characters
// from the Odia block, the danda and the two markers; legacy strings are unique and
// never hidden behind an earlier row that is their prefix.
TEST(LegacyTables, RowShape) {
  for (FontEncoding v : LEGACY_ENCODINGS) {
    const auto table = get_table_for_variant(v);
    std::set<std::string_view> seen;
    for (std::size_t r = 0; r < table.size(); ++r) {
      SCOPED_TRACE(std::string(font_encoding_json_name(v)) + " row " + std::to_string(r));
      // Lengths are counted in characters, not bytes: glyph byte 9A is U+0161, which is one
      // character but two bytes of UTF-8.
      const std::u32string leg = decode_utf8(table[r].legacy);
      const std::u32string uni = decode_utf8(table[r].unicode);
      EXPECT_GE(leg.size(), 1u);
      EXPECT_LE(leg.size(), 3u);
      EXPECT_GE(uni.size(), 1u);
      EXPECT_LE(uni.size(), 5u);
      for (char32_t c : leg) EXPECT_TRUE(cp1252_byte_for_char(c).has_value()) << code_point(c);
      for (char32_t c : uni) {
        // The marker E001 is not in the accepted set, so no row may produce it.
        EXPECT_TRUE((c >= 0x0B01 && c <= 0x0B71) || c == 0x0964 || c == PRE_BASE_E_MARKER || c == REPHA_MARKER)
            << code_point(c);
      }
      EXPECT_TRUE(seen.insert(table[r].legacy).second) << "duplicate legacy string";
      // If BF stood before BF FF, the text BF FF would match BF first and leave FF behind, and the
      // longer row could never be reached. This compares every row with all those before it.
      for (std::size_t earlier = 0; earlier < r; ++earlier) {
        EXPECT_FALSE(table[r].legacy.starts_with(table[earlier].legacy)) << "shadowed by row " << earlier;
      }
    }
  }
}

// Each row's glyph codes on their own read back as that row's text, and writing
// that text again and reading it once more gives the same Unicode.
TEST(LegacyTables, EveryRowReadsBackAndRoundTrips) {
  for (FontEncoding v : LEGACY_ENCODINGS) {
    const auto table = get_table_for_variant(v);
    for (std::size_t r = 0; r < table.size(); ++r) {
      SCOPED_TRACE(std::string(font_encoding_json_name(v)) + " row " + std::to_string(r));
      const std::string read = akruti_to_unicode(table[r].legacy, v);
      // The row's text is put in logical order first, since a row can be a bare marker: F9 holds
      // E002 and reads as 0B47.
      EXPECT_EQ(read, visual_odia_to_logical_unicode(table[r].unicode));
      // The second reading is compared with the first, not the new bytes with the old ones,
      // because two rows may share a text. In Akruti99 9A reads as 0B24 0B4D 0B2A, but that text
      // is written as 5F F4.
      EXPECT_EQ(akruti_to_unicode(unicode_to_akruti(read, v), v), read);
    }
  }
}

TEST(LegacyTables, Akruti98LoneBcHasNoRow) {
  for (const LegacyRow& row : AKRUTI98_TABLE) {
    if (row.legacy == legacy("BC")) ADD_FAILURE() << "BC has a row of its own";
  }
  EXPECT_EQ(akruti_to_unicode(legacy("BC BC D0"), FontEncoding::Akruti98), u(U"\u0964"));
  // With no row to match, the lone glyph is copied as its code page character U+00BC. The danda
  // needs all three glyphs.
  EXPECT_EQ(akruti_to_unicode(legacy("BC"), FontEncoding::Akruti98), u(U"\u00BC"));
}

TEST(Cp1252, PunctuationBytes) {
  const std::pair<unsigned char, char32_t> cases[] = {
      {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026}, {0x86, 0x2020}, {0x87, 0x2021},
      {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152}, {0x91, 0x2018},
      {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x98, 0x02DC}, {0x99, 0x2122},
      {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9F, 0x0178}, {0x80, 0x20AC}, {0x96, 0x2013},
      {0x97, 0x2014}, {0x8E, 0x017D}, {0x9E, 0x017E},
      // bytes the code page leaves undefined stand for the control of that value
      {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
      // the rest are themselves
      {0x20, 0x20}, {0x7E, 0x7E}, {0x00, 0x00}, {0x7F, 0x7F}, {0xA0, 0xA0}, {0xAD, 0xAD}, {0xFF, 0xFF}};
  for (const auto& [b, ch] : cases) {
    // The cast to int makes a failure print the byte as a number and not as a character.
    EXPECT_EQ(cp1252_char_for_byte(b), ch) << std::hex << int(b);
    EXPECT_EQ(cp1252_byte_for_char(ch), b) << std::hex << int(b);
  }
}

TEST(Cp1252, EveryByteRoundTripsAndOtherCharactersHaveNone) {
  std::set<char32_t> chars;
  for (int b = 0; b < 256; ++b) {
    const char32_t ch = cp1252_char_for_byte(static_cast<unsigned char>(b));
    EXPECT_EQ(cp1252_byte_for_char(ch), b);
    chars.insert(ch);
  }
  // 256 different characters for 256 bytes mean that no two bytes share one, so the way back is
  // never ambiguous.
  EXPECT_EQ(chars.size(), 256u);
  // U+0080 and U+009A have no byte because bytes 80 and 9A already stand for U+20AC and U+0161.
  // U+2017 is the direct neighbour of U+2018, which does have one.
  for (char32_t ch : {char32_t{0x80}, char32_t{0x9A}, char32_t{0x100}, char32_t{0x0B15}, char32_t{0x2017},
                      char32_t{0xFFFD}, char32_t{0x1F600}}) {
    EXPECT_FALSE(cp1252_byte_for_char(ch).has_value()) << code_point(ch);
  }
}

// 8-bit files: every byte string reads as legacy text and writes back as itself;
// text with a character that is no byte names where it stands.
TEST(Cp1252, LegacyTextFromAndToBytes) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string text = legacy_text_from_bytes(all);
  EXPECT_EQ(count_scalars(text), 256u);
  EXPECT_EQ(legacy_text_to_bytes(text), all);
  // The A is written as \x41 because a hex escape swallows every hex digit after it, so \x85A
  // would be read as one escape.
  EXPECT_EQ(legacy_text_from_bytes("\x85\x41"), "\u2026A");
  EXPECT_EQ(legacy_text_to_bytes(""), "");
  EXPECT_EQ(legacy_text_to_bytes("ab\u0B15c"), std::unexpected(std::size_t{2}));
  // The position counts characters: U+2026 takes three bytes, yet the character after it is
  // reported at 1.
  EXPECT_EQ(legacy_text_to_bytes("\u2026\U0001F600"), std::unexpected(std::size_t{1}));
}

}  // namespace
}  // namespace quillmark
