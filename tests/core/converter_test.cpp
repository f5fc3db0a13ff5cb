// Reordering and conversion between logical Odia Unicode and the legacy encodings.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/converter.hpp"
#include "core/text.hpp"
#include "tests/core/legacy_fixture.hpp"
#include "tests/core/literal_conversion.hpp"

namespace quillmark {
namespace {

using namespace legacy_fixture;
using namespace literal_conversion;

// Checks how Odia text moves between logical Unicode, visual order and legacy glyph strings, first
// on hand-written cases and then on generated text. The hand-written tables hold code points and
// hex glyph bytes, which u() and legacy() turn into UTF-8 before the converter sees them. The
// generated tests run the converter and the literal functions on the same text and stop at the
// first difference, printing that text in most cases. Seeds are constants and each test builds its
// own generator, so tests share no state and can run in any order. Within a test every draw moves
// the random sequence on, so adding or reordering draws changes all later texts.
TEST(CharacterClasses, Membership) {
  struct Case {
    char32_t ch;
    bool consonant, matra, modifier;
  };
  // The values sit on both sides of each range edge, such as 0x0B14 and 0x0B15, or 0x0B39 and
  // 0x0B3A. The nukta 0x0B3C counts as a modifier, while the halant 0x0B4D belongs to none of the
  // three classes, so the reordering code has to test for it by value. The length marks 0x0B56 and
  // 0x0B57 are not dependent signs here either.
  const Case cases[] = {
      {0x0B00, false, false, false}, {0x0B01, false, false, true},  {0x0B02, false, false, true},
      {0x0B03, false, false, true},  {0x0B05, false, false, false}, {0x0B14, false, false, false},
      {0x0B15, true, false, false},  {0x0B30, true, false, false},  {0x0B39, true, false, false},
      {0x0B3A, false, false, false}, {0x0B3C, false, false, true},  {0x0B3D, false, false, false},
      {0x0B3E, false, true, false},  {0x0B44, false, true, false},  {0x0B45, false, false, false},
      {0x0B46, false, false, false}, {0x0B47, false, true, false},  {0x0B48, false, true, false},
      {0x0B49, false, false, false}, {0x0B4A, false, false, false}, {0x0B4B, false, true, false},
      {0x0B4C, false, true, false},  {0x0B4D, false, false, false}, {0x0B56, false, false, false},
      {0x0B57, false, false, false}, {0x0B5B, false, false, false}, {0x0B5C, true, false, false},
      {0x0B5F, true, false, false},  {0x0B60, false, false, false}, {0x0B62, false, false, false},
      {0x0B63, false, false, false}, {0x0B6F, false, false, false}, {0x0B70, true, false, false},
      {0x0B71, true, false, false},  {0x0B72, false, false, false}, {0x0915, false, false, false},
      {U'k', false, false, false},   {0xE002, false, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(is_odia_consonant(c.ch), c.consonant) << code_point(c.ch);
    EXPECT_EQ(is_odia_dependent_matra(c.ch), c.matra) << code_point(c.ch);
    EXPECT_EQ(is_odia_modifier(c.ch), c.modifier) << code_point(c.ch);
  }
}

TEST(Reordering, LogicalToVisual) {
  // A trace of the longest path: in 0B30 0B4D 0B15 0B4B the first two characters become a repha
  // because a consonant follows them, and 0B4B splits into E002 before the 0B15 and 0B3E after it.
  // The repha marker E003 goes behind the sign, giving E002 0B15 0B3E E003. Modifiers such as 0B02
  // come after E003.
  const std::pair<std::u32string_view, std::u32string_view> cases[] = {
      {U"", U""},
      {U"\u0B15", U"\u0B15"},
      {U"\u0B15\u0B3E", U"\u0B15\u0B3E"},
      {U"\u0B15\u0B3F", U"\u0B15\u0B3F"},  // the i-sign is no pre-base glyph in these fonts
      {U"\u0B15\u0B47", U"\uE002\u0B15"},
      {U"\u0B15\u0B48", U"\uE002\u0B15\u0B48"},
      {U"\u0B15\u0B4B", U"\uE002\u0B15\u0B3E"},
      {U"\u0B15\u0B4C", U"\uE002\u0B15\u0B4C"},
      {U"\u0B15\u0B47\u0B3E", U"\uE002\u0B15\u0B3E"},  // decomposed o-sign
      {U"\u0B30\u0B4D\u0B15", U"\u0B15\uE003"},
      {U"\u0B30\u0B4D\u0B15\u0B3F", U"\u0B15\u0B3F\uE003"},
      {U"\u0B30\u0B4D\u0B15\u0B4B", U"\uE002\u0B15\u0B3E\uE003"},
      {U"\u0B30\u0B4D\u0B15\u0B02", U"\u0B15\uE003\u0B02"},
      {U"\u0B30\u0B4D\u0B15\u0B4D\u0B37\u0B47\u0B01", U"\uE002\u0B15\u0B4D\u0B37\uE003\u0B01"},
      {U"\u0B30\u0B4D", U"\u0B30\u0B4D"},  // no consonant after the halant: no repha
      {U"\u0B30\u0B4D\u0B05", U"\u0B30\u0B4D\u0B05"},
      {U"\u0B15\u0B4D", U"\u0B15\u0B4D"},
      {U"\u0B15\u0B4D\u0B37\u0B4D\u0B23\u0B47", U"\uE002\u0B15\u0B4D\u0B37\u0B4D\u0B23"},
      {U"\u0B21\u0B3C\u0B3F", U"\u0B21\u0B3C\u0B3F"},
      {U"\u0B15\u0B01\u0B47", U"\uE002\u0B15\u0B01"},  // a modifier before the sign is collected too
      {U"\u0B15\u0B3F\u0B3E", U"\u0B15\u0B3F\u0B3E"},  // a second sign is copied as it stands
      {U"\u0B2E\u0B41\u0B01 \u0B13", U"\u0B2E\u0B41\u0B01 \u0B13"},
      {U"a\u0B47b", U"a\u0B47b"},
  };
  for (const auto& [logical, visual] : cases) {
    EXPECT_EQ(logical_unicode_to_visual_odia(u(logical)), u(visual)) << u(logical);
  }
}

TEST(Reordering, VisualToLogical) {
  // Signs may be lost on this way back, so it is no exact inverse: several visual spellings give
  // one logical text. With both markers before a consonant the e-sign wins, but with nothing to
  // attach to both are written out, i-sign first. The vowel 0B05 merges with a following 0B3E into
  // 0B06, or into 0B13 when E002 stands before it; E001 blocks the merge.
  const std::pair<std::u32string_view, std::u32string_view> cases[] = {
      {U"", U""},
      {U"\uE002\u0B15", U"\u0B15\u0B47"},
      {U"\uE002\u0B15\u0B3E", U"\u0B15\u0B4B"},
      {U"\uE002\u0B15\u0B4C", U"\u0B15\u0B4C"},
      {U"\uE002\u0B15\u0B48", U"\u0B15\u0B48"},
      {U"\uE001\u0B15", U"\u0B15\u0B3F"},
      {U"\uE001\u0B15\u0B3E", U"\u0B15\u0B3F"},  // the pre-base i-sign wins over a later sign
      {U"\uE001\uE002\u0B15", U"\u0B15\u0B47"},
      {U"\u0B15\u0B3E\u0B3F", U"\u0B15\u0B3F"},  // the last sign wins
      {U"\u0B15\uE003", U"\u0B30\u0B4D\u0B15"},
      {U"\u0B15\u0B3F\uE003", U"\u0B30\u0B4D\u0B15\u0B3F"},
      {U"\u0B15\uE003\u0B02", U"\u0B30\u0B4D\u0B15\u0B02"},
      {U"\uE003", U"\u0B30\u0B4D"},
      {U"\uE003\u0B15", U"\u0B30\u0B4D\u0B15"},
      {U"\uE002", U"\u0B47"},
      {U"\uE001", U"\u0B3F"},
      {U"\uE001\uE002", U"\u0B3F\u0B47"},
      {U"\uE002 ", U"\u0B47 "},
      {U"\uE002\u0B3E", U"\u0B47\u0B3E"},
      {U"\u0B05\u0B3E", U"\u0B06"},
      {U"\uE002\u0B05\u0B3E", U"\u0B13"},
      {U"\uE002\u0B05\u0B4C", U"\u0B14"},
      {U"\uE001\u0B05\u0B3E", U"\u0B3F\u0B05\u0B3E"},
      {U"\u0B05\u0B4C", U"\u0B05\u0B4C"},
      {U"\u0B05", U"\u0B05"},
      {U"\u0B15\u0B4D", U"\u0B15\u0B4D"},
      {U"\uE002\u0B15\u0B4D\u0B37\u0B3E", U"\u0B15\u0B4D\u0B37\u0B4B"},
  };
  for (const auto& [visual, logical] : cases) {
    EXPECT_EQ(visual_odia_to_logical_unicode(u(visual)), u(logical)) << u(visual);
  }
}

// One text and its glyph bytes in one encoding, shared by a test that goes both ways and one that
// only reads. The view and the pointer refer to string literals, so copying a case is cheap and
// nothing needs freeing.
struct ConversionCase {
  std::u32string_view unicode;
  FontEncoding variant;
  const char* bytes;
};

// Unicode -> legacy gives these glyph bytes, and those bytes read back unchanged.
TEST(Conversion, KnownGlyphSequences) {
  // The same text can need a different number of glyphs in each font. For 0B30 0B4D 0B15 0B3F the
  // visual order is 0B15 0B3F E003; Akruti99 writes three glyphs, 4B F2 F0, while Srilipi has one
  // glyph, 7D, for the pair 0B3F E003 and so writes 4C 7D. Only texts that survive both directions
  // belong in this list; one-way readings go in LegacyReadsFirstMatchingRow.
  const ConversionCase cases[] = {
      {U"\u0B15\u0B47", FontEncoding::Akruti99, "F9 4B"},
      {U"\u0B15\u0B4B", FontEncoding::Akruti99, "F9 4B FB"},
      {U"\u0B15\u0B4C", FontEncoding::Akruti99, "F9 4B F8"},
      {U"\u0B15\u0B48", FontEncoding::Akruti99, "F9 4B F7"},
      {U"\u0B30\u0B4D\u0B15", FontEncoding::Akruti99, "4B F0"},
      {U"\u0B30\u0B4D\u0B15\u0B3F", FontEncoding::Akruti99, "4B F2 F0"},
      {U"\u0B30\u0B4D\u0B15\u0B3F", FontEncoding::Srilipi, "4C 7D"},
      {U"\u0B30\u0B4D\u0B15\u0B4B", FontEncoding::Akruti99, "F9 4B FB F0"},
      {U"\u0B15\u0B4D\u0B37", FontEncoding::Akruti99, "6C"},
      {U"\u0B15\u0B4D\u0B37", FontEncoding::Akruti06, "B2"},
      {U"\u0B15\u0B4D\u0B37", FontEncoding::Srilipi, "E4"},
      {U"\u0B38\u0B4D\u0B24\u0B4D\u0B30\u0B40", FontEncoding::Akruti99, "C8 FA"},
      {U"\u0B15\u0B4D", FontEncoding::Akruti99, "4B FE"},
      {U"\u0B1A", FontEncoding::Akruti99, "50 FF"},               // first of two rows for it
      {U"\u0B24\u0B4D\u0B2A", FontEncoding::Akruti99, "5F F4"},   // row 9, not row 43
      {U"\u0B06", FontEncoding::Akruti99, "40 FB"},
      {U"\u0B2E\u0B41\u0B01 \u0B06\u0B1C\u0B3F \u0B15\u0B23 \u0B16\u0B3E\u0B07\u0B2C\u0B3F? "
       U"\u0B13\u0B21\u0B3C\u0B3F\u0B06 \u0B2D\u0B3E\u0B37\u0B3E \u0B13 \u0B38\u0B3E\u0B39\u0B3F\u0B24\u0B4D\u0B5F",
       FontEncoding::Akruti99,
       "63 EA F1 20 40 FB 52 F2 20 4B 59 20 4C FB 41 61 F2 3F 20 49 57 FF F2 40 FB 20 62 FB 68 FB 20 49 20 69 FB 6A "
       "F2 5A FD"},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(u(c.unicode) + " " + std::string(font_encoding_json_name(c.variant)));
    // Each direction is held against the written-down case, not against the result of the other
    // direction, so two errors that cancel out cannot pass.
    EXPECT_EQ(unicode_to_akruti(u(c.unicode), c.variant), legacy(c.bytes));
    EXPECT_EQ(akruti_to_unicode(legacy(c.bytes), c.variant), u(c.unicode));
  }
}

// The e-sign moves ahead of the consonant as E002 and the loose 0B3E stays behind it, which is
// exactly the visual form of the composed 0B4B. The bytes therefore cannot tell the two spellings
// apart, and reading folds the marker and 0B3E into 0B4B.
TEST(Conversion, DecomposedOSignReadsBackComposed) {
  const std::string decomposed = u(U"\u0B15\u0B47\u0B3E");
  EXPECT_EQ(unicode_to_akruti(decomposed, FontEncoding::Akruti99), legacy("F9 4B FB"));
  EXPECT_EQ(akruti_to_unicode(unicode_to_akruti(decomposed, FontEncoding::Akruti99), FontEncoding::Akruti99),
            u(U"\u0B15\u0B4B"));
}

TEST(Conversion, SampleSentenceRoundTripsInEveryEncoding) {
  const std::string sentence = u(
      U"\u0B2E\u0B41\u0B01 \u0B06\u0B1C\u0B3F \u0B15\u0B23 \u0B16\u0B3E\u0B07\u0B2C\u0B3F? "
      U"\u0B13\u0B21\u0B3C\u0B3F\u0B06 \u0B2D\u0B3E\u0B37\u0B3E \u0B13 \u0B38\u0B3E\u0B39\u0B3F\u0B24\u0B4D\u0B5F");
  // Ties the escapes above to readable text. It fails if the source is not compiled as UTF-8 or if
  // an editor composes 0B21 0B3C into the single character 0B5C.
  ASSERT_EQ(sentence, "ମୁଁ ଆଜି କଣ ଖାଇବି? ଓଡ଼ିଆ ଭାଷା ଓ ସାହିତ୍ୟ");
  for (FontEncoding v : LEGACY_ENCODINGS) {
    const std::string encoded = unicode_to_akruti(sentence, v);
    // Without this check a converter that returned its input untouched would pass the round trip
    // below.
    EXPECT_NE(encoded, sentence) << font_encoding_json_name(v);
    EXPECT_EQ(akruti_to_unicode(encoded, v), sentence) << font_encoding_json_name(v);
  }
}

// Reading legacy text: the first row in table order that matches wins.
TEST(Conversion, LegacyReadsFirstMatchingRow) {
  // Table order decides the result. 50 FF matches its own row before the row for 50 alone is
  // reached, so no stray FF is left over. In F9 40 FB the row for 40 FB yields the finished vowel
  // 0B06, and the e-sign marker before it finds no consonant and is written as 0B47. In F9 40 F8
  // the reader sees E002 0B05 0B4C instead, which merges into 0B14.
  const ConversionCase cases[] = {
      {U"\u0B1A", FontEncoding::Akruti99, "50"},
      {U"\u0B1A", FontEncoding::Akruti99, "50 FF"},
      {U"\u0B24\u0B4D\u0B2A", FontEncoding::Akruti99, "9A"},
      {U"\u0B05", FontEncoding::Akruti99, "40"},
      {U"\u0B06", FontEncoding::Akruti99, "40 FB"},
      {U"\u0B21\u0B3C", FontEncoding::Akruti06, "BF FF"},
      {U"\u0B21", FontEncoding::Akruti06, "BF"},
      {U"\u0964", FontEncoding::Akruti98, "BC BC D0"},
      {U"\u0B30\u0B4D\u0B15\u0B3F", FontEncoding::Srilipi, "4C 7D"},
      {U"\u0B47 ", FontEncoding::Akruti99, "F9 20"},        // e-sign glyph with nothing to attach to
      {U"\u0B47", FontEncoding::Akruti99, "F9"},
      {U"\u0B30\u0B4D", FontEncoding::Akruti99, "F0"},      // repha with no cluster before it
      {U" \u0B30\u0B4D ", FontEncoding::Akruti99, "20 F0 20"},
      {U"\u0B06", FontEncoding::Akruti99, "40 FB"},
      {U"\u0B47\u0B06", FontEncoding::Akruti99, "F9 40 FB"},  // 40 FB is a row of its own (aa)
      {U"\u0B14", FontEncoding::Akruti99, "F9 40 F8"},
      {U"\u0B2C\u0B2D\u0B2E", FontEncoding::Akruti99, "61 62 63"},
  };
  for (const ConversionCase& c : cases) {
    EXPECT_EQ(akruti_to_unicode(legacy(c.bytes), c.variant), u(c.unicode))
        << c.bytes << " in " << font_encoding_json_name(c.variant);
  }
}

TEST(Conversion, UnmappedCharactersPassThrough) {
  for (FontEncoding v : LEGACY_ENCODINGS) {
    // Latin letters are tested in the writing direction only, because their bytes are glyph codes
    // when read: 61 62 63 is Odia text in Akruti99. Writing them is therefore not reversible.
    EXPECT_EQ(unicode_to_akruti("abc", v), "abc") << font_encoding_json_name(v);
    // The emoji and the euro sign take several UTF-8 bytes each, so this also shows that an
    // unmatched character is copied whole and not byte by byte.
    EXPECT_EQ(unicode_to_akruti("\xF0\x9F\x98\x80 \xE2\x82\xAC", v), "\xF0\x9F\x98\x80 \xE2\x82\xAC");
    EXPECT_EQ(akruti_to_unicode("\xF0\x9F\x98\x80", v), "\xF0\x9F\x98\x80");
  }
  EXPECT_EQ(unicode_to_akruti("", FontEncoding::Akruti99), "");
  EXPECT_EQ(akruti_to_unicode("", FontEncoding::Akruti99), "");
}

TEST(Conversion, UnicodeVariantIsIdentity) {
  // The last text is not valid UTF-8 and the third holds bare markers. Both come back unchanged
  // only if the Unicode variant returns before any decoding or reordering, since decoding would
  // turn FF into U+FFFD.
  const std::string texts[] = {"", "abc", u(U"\uE002\u0B15\uE003\uE001"), u(U"\u0B15\u0B47"), "\xFF\xC3 raw"};
  for (const std::string& t : texts) {
    EXPECT_EQ(unicode_to_akruti(t, FontEncoding::Unicode), t);
    EXPECT_EQ(akruti_to_unicode(t, FontEncoding::Unicode), t);
  }
}

TEST(Conversion, InvalidUtf8BecomesReplacementCharacter) {
  for (FontEncoding v : LEGACY_ENCODINGS) {
    // FF can never start a character, and E0 AC is a three-byte character cut short. Each of the
    // two cut-off bytes gets a replacement of its own, hence three in total and not two.
    const std::string out = unicode_to_akruti("\xFF\xE0\xAC", v);
    EXPECT_TRUE(is_valid_utf8(out));
    EXPECT_EQ(out, u(U"\uFFFD\uFFFD\uFFFD"));
    // For reading only the validity of the result is required here, because what @ turns into
    // depends on the encoding.
    EXPECT_TRUE(is_valid_utf8(akruti_to_unicode("@\xC3\xFF", v)));
  }
}

// Random text built from what the tables and the reordering care about.
class TextGenerator {
 public:
  explicit TextGenerator(unsigned seed) : rng_(seed) {
    // The whole span is taken, unassigned code points included, so characters outside every class
    // also turn up between the letters.
    for (char32_t c = 0x0B01; c <= 0x0B71; ++c) odia_.push_back(c);
    for (char32_t c = 0x0B15; c <= 0x0B39; ++c) consonants_.push_back(c);
    // The halant 0B4D fills three of the 22 places, which makes conjuncts and trailing halants
    // frequent. 0B30 is listed so that rephas form, and 0B05 so that the vowel merges are reached.
    signs_ = {0x0B3E, 0x0B3F, 0x0B40, 0x0B41, 0x0B42, 0x0B43, 0x0B44, 0x0B47, 0x0B48, 0x0B4B, 0x0B4C,
              0x0B4D, 0x0B4D, 0x0B4D, 0x0B01, 0x0B02, 0x0B03, 0x0B3C, 0x0B30, 0x0B05, 0x0B5F, 0x0B71};
    // Control bytes below 0x20 are left out of the pool. From 0x80 up the character differs from
    // the byte for part of the range, so the pool stores characters and append_utf8 can write them
    // directly.
    for (int b = 0x20; b < 256; ++b) cp1252_.push_back(cp1252_char_for_byte(static_cast<unsigned char>(b)));
  }

  // Logical-looking Odia with markers, danda, code page characters and the odd
  // invalid byte mixed in.
  std::string unicode_text() {
    std::string out;
    const int len = pick(0, 40);
    for (int i = 0; i < len; ++i) {
      // One draw out of 100 picks the kind, and each limit is the running total: 35 consonants, 35
      // signs, 12 from the whole span, 6 markers, 3 dandas, 7 code page characters and 2 raw
      // bytes. The limits must rise down the chain, or a branch is never taken.
      const int kind = pick(0, 99);
      if (kind < 35) {
        append_utf8(out, consonants_[static_cast<std::size_t>(pick(0, int(consonants_.size()) - 1))]);
      } else if (kind < 70) {
        append_utf8(out, signs_[static_cast<std::size_t>(pick(0, int(signs_.size()) - 1))]);
      } else if (kind < 82) {
        append_utf8(out, odia_[static_cast<std::size_t>(pick(0, int(odia_.size()) - 1))]);
      } else if (kind < 88) {
        append_utf8(out, static_cast<char32_t>(0xE001 + pick(0, 2)));
      } else if (kind < 91) {
        append_utf8(out, pick(0, 1) ? 0x0964 : 0x0965);
      } else if (kind < 98) {
        append_utf8(out, cp1252_[static_cast<std::size_t>(pick(0, int(cp1252_.size()) - 1))]);
      } else {
        // Pushed as a bare byte and not through append_utf8, so the text can be invalid UTF-8. Two
        // such bytes in a row may still happen to form one valid character.
        out.push_back(static_cast<char>(pick(0x80, 0xFF)));
      }
    }
    return out;
  }

  // Glyph codes of the variant's rows run together, with stray characters.
  std::string legacy_text(FontEncoding v) {
    // The table must not be empty, because the row draw below uses size() - 1 as its upper bound.
    // The Unicode variant has an empty table, so callers have to pass a legacy encoding.
    const auto table = get_table_for_variant(v);
    std::string out;
    const int len = pick(0, 30);
    for (int i = 0; i < len; ++i) {
      const int kind = pick(0, 99);
      if (kind < 60) {
        // Rows are joined without regard to their neighbours, so a new match can arise across the
        // seam: 40 followed by FB reads as the single row 40 FB.
        out += table[static_cast<std::size_t>(pick(0, int(table.size()) - 1))].legacy;
      } else if (kind < 90) {
        append_utf8(out, cp1252_[static_cast<std::size_t>(pick(0, int(cp1252_.size()) - 1))]);
      } else if (kind < 98) {
        append_utf8(out, odia_[static_cast<std::size_t>(pick(0, int(odia_.size()) - 1))]);
      } else {
        out.push_back(static_cast<char>(pick(0x80, 0xFF)));
      }
    }
    return out;
  }

  // Logical text made from the tables' own patterns, so long matches occur often.
  std::string pattern_text(FontEncoding v) {
    const auto table = get_table_for_variant(v);
    std::string out;
    const int len = pick(0, 12);
    for (int i = 0; i < len; ++i) {
      // One piece in five is a loose sign. It lands between patterns and breaks or extends the
      // matches they would give.
      if (pick(0, 4) == 0) {
        append_utf8(out, signs_[static_cast<std::size_t>(pick(0, int(signs_.size()) - 1))]);
      } else {
        // The row's text is in visual order and may hold markers, yet it is fed to the writing
        // direction as if it were logical. This reaches marker patterns that ordinary logical text
        // would not contain.
        out += table[static_cast<std::size_t>(pick(0, int(table.size()) - 1))].unicode;
      }
    }
    return out;
  }

 private:
  // Both ends are included and lo must not exceed hi, which is why callers pass size() - 1. Every
  // call advances the shared engine.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  std::mt19937 rng_;
  std::vector<char32_t> odia_, consonants_, signs_, cp1252_;
};

TEST(Conversion, IndexedMatchingEqualsLiteralAlgorithm) {
  TextGenerator gen(20261220);
  for (FontEncoding v : LEGACY_ENCODINGS) {
    for (int n = 0; n < 2500; ++n) {
      const std::string text = gen.unicode_text();
      ASSERT_EQ(unicode_to_akruti(text, v), literal_unicode_to_akruti(text, v)) << font_encoding_json_name(v) << ": " << text;
      // The same Odia text is also given to the reader. Most of it matches no legacy row, so this
      // exercises copying, markers already in the input and the final reordering.
      ASSERT_EQ(akruti_to_unicode(text, v), literal_akruti_to_unicode(text, v)) << font_encoding_json_name(v) << ": " << text;
      const std::string pattern = gen.pattern_text(v);
      ASSERT_EQ(unicode_to_akruti(pattern, v), literal_unicode_to_akruti(pattern, v)) << font_encoding_json_name(v) << ": " << pattern;
      const std::string glyphs = gen.legacy_text(v);
      ASSERT_EQ(akruti_to_unicode(glyphs, v), literal_akruti_to_unicode(glyphs, v)) << font_encoding_json_name(v) << ": " << glyphs;
    }
  }
}

TEST(Reordering, LogicalToVisualEqualsStepByStep) {
  TextGenerator gen(4022);
  for (int n = 0; n < 20000; ++n) {
    const std::string text = gen.unicode_text();
    ASSERT_EQ(logical_unicode_to_visual_odia(text), literal_logical_to_visual(text)) << text;
  }
}

// Whole batches, counts included, against the literal functions in every direction.
TEST(Conversion, BatchEqualsLiteralBatch) {
  TextGenerator gen(4023);
  for (FontEncoding from : ALL_FONT_ENCODINGS) {
    for (FontEncoding to : ALL_FONT_ENCODINGS) {
      for (int n = 0; n < 300; ++n) {
        // The source encoding decides the kind of text. The test for Unicode also keeps
        // legacy_text from drawing a row out of an empty table.
        const std::string text = from == FontEncoding::Unicode ? gen.unicode_text() : gen.legacy_text(from);
        // Comparing the JSON form checks the fields it carries in one assertion and prints both
        // results side by side when they differ.
        ASSERT_EQ(conversion_result_to_json(convert_batch(text, from, to)),
                  conversion_result_to_json(literal_convert_batch(text, from, to)))
            << font_encoding_json_name(from) << " -> " << font_encoding_json_name(to) << ": " << text;
      }
    }
  }
}

TEST(Reordering, VisualToLogicalEqualsStepByStep) {
  TextGenerator gen(4021);
  for (int n = 0; n < 20000; ++n) {
    const std::string text = gen.unicode_text();
    ASSERT_EQ(visual_odia_to_logical_unicode(text), literal_visual_to_logical(text)) << text;
  }
}

// Legacy text that ends anywhere (in the middle of a glyph sequence or of a
// character), with characters beyond U+FFFF, invalid bytes, the private-use
// markers and rows that read as five characters, in texts short and long.
TEST(Conversion, LegacyEdgesEqualLiteralAlgorithm) {
  std::mt19937 rng(31337);
  // Draws from 0 up to and including hi, unlike the two-ended pick of TextGenerator. With an
  // unsigned hi, size() - 1 of an empty container would wrap to a huge bound, so callers must rule
  // that out first.
  const auto pick = [&](std::size_t hi) { return std::uniform_int_distribution<std::size_t>(0, hi)(rng); };
  // In order: U+1F600, an encoded surrogate, which is invalid, two cut-off characters and a byte
  // that never occurs in UTF-8; then the markers E001 to E003, the consonant 0B15, the halant, a
  // space and U+0152, which stands for code page byte 8C.
  const std::string extras[] = {"\xF0\x9F\x98\x80", "\xED\xA0\x80", "\xC3", "\xE2\x80", "\xFF", "\xEE\x80\x81",
                                "\xEE\x80\x82", "\xEE\x80\x83", "\xE0\xAC\x95", "\xE0\xAD\x8D", " ", "\xC5\x92"};
  for (FontEncoding v : LEGACY_ENCODINGS) {
    const auto table = get_table_for_variant(v);
    std::vector<std::string_view> longest;  // rows reading as the most characters
    for (const LegacyRow& row : table) {
      // Four characters are enough to qualify. If a table has no such row the list stays empty,
      // and the draw further down falls through to the extras.
      if (count_scalars(row.unicode) >= 4) longest.push_back(row.legacy);
    }
    // The row that reads as the most characters for its bytes, many times over:
    // the visual text outgrows any buffer sized from the input's length.
    const LegacyRow* widest = &table[0];
    for (const LegacyRow& row : table) {
      // Compares characters per byte by cross-multiplying, which avoids fractions. A row of 4
      // characters in 2 bytes does not replace one of 3 in 1 byte, since 4 * 1 is not above 3 * 2.
      // On a tie the earlier row stays.
      if (count_scalars(row.unicode) * widest->legacy.size() > count_scalars(widest->unicode) * row.legacy.size()) {
        widest = &row;
      }
    }
    std::string wide_text;
    for (int k = 0; k < 20000; ++k) wide_text += widest->legacy;
    ASSERT_EQ(akruti_to_unicode(wide_text, v), literal_akruti_to_unicode(wide_text, v));
    // The batch call is checked on the same text as well, so its output is covered even if it does
    // not go through akruti_to_unicode.
    ASSERT_EQ(convert_batch(wide_text, v, FontEncoding::Unicode).output, literal_akruti_to_unicode(wide_text, v));
    for (int n = 0; n < 3000; ++n) {
      std::string text;
      // Every hundredth text has 3000 pieces and the others 0 to 12, so 30 long texts per encoding
      // are mixed in with many short ones.
      const std::size_t len = n % 100 == 0 ? 3000 : pick(12);
      for (std::size_t k = 0; k < len; ++k) {
        const std::size_t kind = pick(9);
        if (kind < 5) text += table[pick(table.size() - 1)].legacy;
        else if (kind < 7 && !longest.empty()) text += longest[pick(longest.size() - 1)];
        else text += extras[pick(std::size(extras) - 1)];
      }
      // Runs the whole text and then the text without its last 1 to 6 bytes. Glyph characters
      // above 7F take two or more bytes, so the cut often falls inside one. The min keeps the
      // subtraction from wrapping: a text of 4 bytes with a draw of 6 loses just 4 and becomes
      // empty.
      for (const std::size_t cut : {text.size(), text.size() - std::min<std::size_t>(text.size(), 1 + pick(5))}) {
        const std::string_view in = std::string_view(text).substr(0, cut);
        ASSERT_EQ(akruti_to_unicode(in, v), literal_akruti_to_unicode(in, v)) << font_encoding_json_name(v) << ": " << in;
        const ConversionResult batch = convert_batch(in, v, FontEncoding::Unicode);
        ASSERT_EQ(batch.output, literal_akruti_to_unicode(in, v));
        // The counts are recomputed from the very strings they describe, so they must hold for
        // cut-off and invalid input too.
        ASSERT_EQ(batch.input_chars, count_scalars(in));
        ASSERT_EQ(batch.output_chars, count_scalars(batch.output));
      }
    }
  }
}

}  // namespace
}  // namespace quillmark
