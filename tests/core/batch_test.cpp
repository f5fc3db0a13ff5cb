// Whole-text conversion between any two encodings, its statistics and JSON form.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/converter.hpp"
#include "core/text.hpp"

namespace quillmark {
namespace {

std::string u(std::u32string_view s) { return encode_utf8(s); }

std::string legacy(std::initializer_list<unsigned char> bytes) {
  std::string out;
  for (unsigned char b : bytes) append_utf8(out, cp1252_char_for_byte(b));
  return out;
}

const std::string SENTENCE = u(
    U"\u0B2E\u0B41\u0B01 \u0B06\u0B1C\u0B3F \u0B15\u0B23 \u0B16\u0B3E\u0B07\u0B2C\u0B3F? "
    U"\u0B13\u0B21\u0B3C\u0B3F\u0B06 \u0B2D\u0B3E\u0B37\u0B3E \u0B13 \u0B38\u0B3E\u0B39\u0B3F\u0B24\u0B4D\u0B5F");

TEST(Batch, UnicodeToUnicodeCopiesAndStillCounts) {
  const ConversionResult r = convert_batch(SENTENCE, FontEncoding::Unicode, FontEncoding::Unicode);
  EXPECT_EQ(r.output, SENTENCE);
  EXPECT_EQ(r.source_encoding, FontEncoding::Unicode);
  EXPECT_EQ(r.target_encoding, FontEncoding::Unicode);
  EXPECT_EQ(r.input_chars, 38u);
  EXPECT_EQ(r.output_chars, 38u);
  EXPECT_EQ(r.syllables_reordered, 10u);
}

TEST(Batch, EmptyInput) {
  for (FontEncoding from : ALL_FONT_ENCODINGS) {
    for (FontEncoding to : ALL_FONT_ENCODINGS) {
      const ConversionResult r = convert_batch("", from, to);
      EXPECT_EQ(r.output, "");
      EXPECT_EQ(r.input_chars, 0u);
      EXPECT_EQ(r.output_chars, 0u);
      EXPECT_EQ(r.syllables_reordered, 0u);
      EXPECT_EQ(r.source_encoding, from);
      EXPECT_EQ(r.target_encoding, to);
    }
  }
}

TEST(Batch, SentenceToAkruti99AndBack) {
  const std::string bytes = legacy({0x63, 0xEA, 0xF1, 0x20, 0x40, 0xFB, 0x52, 0xF2, 0x20, 0x4B, 0x59, 0x20, 0x4C,
                                    0xFB, 0x41, 0x61, 0xF2, 0x3F, 0x20, 0x49, 0x57, 0xFF, 0xF2, 0x40, 0xFB, 0x20,
                                    0x62, 0xFB, 0x68, 0xFB, 0x20, 0x49, 0x20, 0x69, 0xFB, 0x6A, 0xF2, 0x5A, 0xFD});
  const ConversionResult to = convert_batch(SENTENCE, FontEncoding::Unicode, FontEncoding::Akruti99);
  EXPECT_EQ(to.output, bytes);
  EXPECT_EQ(to.input_chars, 38u);
  EXPECT_EQ(to.output_chars, 39u);
  EXPECT_EQ(to.syllables_reordered, 10u);

  const ConversionResult back = convert_batch(bytes, FontEncoding::Akruti99, FontEncoding::Unicode);
  EXPECT_EQ(back.output, SENTENCE);
  EXPECT_EQ(back.input_chars, 39u);
  EXPECT_EQ(back.output_chars, 38u);
  EXPECT_EQ(back.syllables_reordered, 10u);
}

// Between legacy encodings the text goes through logical Unicode, so a legacy
// text read back into its own encoding comes out normalised.
TEST(Batch, LegacyToLegacyGoesThroughUnicode) {
  const ConversionResult same = convert_batch(legacy({0x9A}), FontEncoding::Akruti99, FontEncoding::Akruti99);
  EXPECT_EQ(same.output, legacy({0x5F, 0xF4}));
  EXPECT_EQ(same.input_chars, 1u);
  EXPECT_EQ(same.output_chars, 2u);
  EXPECT_EQ(same.syllables_reordered, 1u);

  const std::string akruti99 = unicode_to_akruti(SENTENCE, FontEncoding::Akruti99);
  for (FontEncoding to : {FontEncoding::Akruti98, FontEncoding::Akruti06, FontEncoding::Srilipi}) {
    const ConversionResult r = convert_batch(akruti99, FontEncoding::Akruti99, to);
    EXPECT_EQ(r.output, unicode_to_akruti(SENTENCE, to)) << font_encoding_json_name(to);
    EXPECT_EQ(convert_batch(r.output, to, FontEncoding::Unicode).output, SENTENCE) << font_encoding_json_name(to);
  }
}

TEST(Batch, CountsScalarsNotBytes) {
  // Glyph byte 85 is U+2026, one character of three bytes; the Odia letters are
  // three bytes each.
  const ConversionResult r = convert_batch(legacy({0x85, 0x20}), FontEncoding::Akruti99, FontEncoding::Unicode);
  EXPECT_EQ(r.input_chars, 2u);
  EXPECT_EQ(r.output, u(U"\u0B1F\u0B4D\u0B1F "));
  EXPECT_EQ(r.output_chars, 4u);
  EXPECT_EQ(r.syllables_reordered, 1u);
}

TEST(BatchJson, CompactMembersInOrder) {
  const ConversionResult r = convert_batch(u(U"\u0B15\u0B47"), FontEncoding::Unicode, FontEncoding::Akruti99);
  EXPECT_EQ(conversion_result_to_json(r),
            "{\"output\":\"" + legacy({0xF9, 0x4B}) +
                "\",\"source_encoding\":\"unicode\",\"target_encoding\":\"akruti99\",\"input_chars\":2,"
                "\"output_chars\":2,\"syllables_reordered\":1}");
  ConversionResult empty;
  empty.source_encoding = FontEncoding::Srilipi;
  empty.target_encoding = FontEncoding::Akruti06;
  EXPECT_EQ(conversion_result_to_json(empty),
            "{\"output\":\"\",\"source_encoding\":\"srilipi\",\"target_encoding\":\"akruti06\",\"input_chars\":0,"
            "\"output_chars\":0,\"syllables_reordered\":0}");
}

TEST(BatchJson, EscapesLikeTheJsonLibrary) {
  const std::string texts[] = {
      "quote \" backslash \\ slash /",
      "\b\f\n\r\t\x01\x1f\x7f",
      u(U"\u201D\u2019 \u0B15 \U0001F600"),
      std::string("nul\0inside", 10),
  };
  for (const std::string& t : texts) {
    ConversionResult r;
    r.output = t;
    r.input_chars = 12345678901234ull;
    const nlohmann::ordered_json expected = {{"output", t},
                                             {"source_encoding", "unicode"},
                                             {"target_encoding", "unicode"},
                                             {"input_chars", r.input_chars},
                                             {"output_chars", 0},
                                             {"syllables_reordered", 0}};
    EXPECT_EQ(conversion_result_to_json(r), expected.dump()) << t;
    EXPECT_EQ(nlohmann::json::parse(conversion_result_to_json(r))["output"], t);
  }
}

TEST(BatchJson, InvalidUtf8IsReplacedNotPassedOn) {
  ConversionResult r;
  r.output = "a\xFF" "b";
  const std::string json = conversion_result_to_json(r);
  EXPECT_TRUE(is_valid_utf8(json));
  EXPECT_EQ(nlohmann::json::parse(json)["output"], u(U"a\uFFFDb"));
}

}  // namespace
}  // namespace quillmark
