// Whole-text conversion between any two encodings, its statistics and JSON form.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/converter.hpp"
#include "core/text.hpp"
#include "tests/core/literal_conversion.hpp"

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
                "\"output_chars\":2,\"syllables_reordered\":1,\"unrepresentable_count\":0,\"unrepresentable\":[]}");
  ConversionResult empty;
  empty.source_encoding = FontEncoding::Srilipi;
  empty.target_encoding = FontEncoding::Akruti06;
  EXPECT_EQ(conversion_result_to_json(empty),
            "{\"output\":\"\",\"source_encoding\":\"srilipi\",\"target_encoding\":\"akruti06\",\"input_chars\":0,"
            "\"output_chars\":0,\"syllables_reordered\":0,\"unrepresentable_count\":0,\"unrepresentable\":[]}");
  const ConversionResult shree = convert_batch(u(U"a;\U0001F600;"), FontEncoding::Unicode, FontEncoding::Srilipi);
  const auto doc = nlohmann::json::parse(conversion_result_to_json(shree));
  EXPECT_EQ(doc["unrepresentable_count"], 4);
  EXPECT_EQ(doc["unrepresentable"], nlohmann::json::array({"a", ";", u(U"\U0001F600")}));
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
                                             {"syllables_reordered", 0},
                                             {"unrepresentable_count", 0},
                                             {"unrepresentable", nlohmann::json::array()}};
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

// What a legacy font cannot show, blamed on characters of the text. A text whose
// output reads back as itself (up to canonical equivalence: the fonts write ୋ and
// ଡ଼ as their parts) has nothing to report. Otherwise, word by word: in each
// syllable that does not read back on its own, the characters that do not read
// back on their own are counted (";" in ShreeLipi, a character with no glyph
// byte); a syllable with no such character counts whole; and when every syllable
// of a word passes on its own but the word does not, the characters from the
// first to the last that read back differently count. Every occurrence counts;
// the list holds each character once, in order of first appearance.
TEST(Batch, UnrepresentableCharactersAreCountedAndListed) {
  const struct Case {
    const char* name;
    std::u32string text;
    FontEncoding to;
    std::size_t count;
    std::u32string listed;
  } cases[] = {
      {"Odia prose", U"\u0B2E\u0B41\u0B01 \u0B06\u0B1C\u0B3F \u0B15\u0B23 \u0B16\u0B3E\u0B07\u0B2C\u0B3F?",
       FontEncoding::Srilipi, 0, U""},
      {"semicolon is a ShreeLipi glyph code", U"\u0B1C\u0B3E\u0B23\u0B47; \u0B15; ;", FontEncoding::Srilipi, 3, U";"},
      {"semicolon is no Akruti 99 glyph code", U"\u0B1C\u0B3E\u0B23\u0B47;", FontEncoding::Akruti99, 0, U""},
      {"Latin letters that are glyph codes, not c", U"abc ba", FontEncoding::Srilipi, 4, U"ab"},
      {"no glyph byte: written as itself", U"\u0B15\u0B4D\u0B71 \U0001F600", FontEncoding::Srilipi, 2,
       U"\u0B71\U0001F600"},
      {"precomposed letter with nukta has no row", U"\u0B5C", FontEncoding::Akruti99, 1, U"\u0B5C"},
      {"decomposed o sign reads back composed", U"\u0B15\u0B47\u0B3E", FontEncoding::Akruti99, 0, U""},
      {"syllables that merge when read: a and a lone aa sign", U"\u0B15 \u0B05\u0B3E", FontEncoding::Akruti99, 2,
       U"\u0B05\u0B3E"},
      {"a character that fails alone takes the blame in its word", U"x\u0B05\u0B3E", FontEncoding::Akruti99, 1,
       U"x"},
      {"lone pre-base e sign", U"\u0B47", FontEncoding::Akruti99, 1, U"\u0B47"},
      {"to Unicode nothing is lost", U"abc;\U0001F600", FontEncoding::Unicode, 0, U""},
  };
  for (const Case& c : cases) {
    const std::string text = u(c.text);
    const ConversionResult r = convert_batch(text, FontEncoding::Unicode, c.to);
    EXPECT_EQ(r.output, c.to == FontEncoding::Unicode ? text : unicode_to_akruti(text, c.to)) << c.name;
    EXPECT_EQ(r.unrepresentable_count, c.count) << c.name;
    EXPECT_EQ(r.unrepresentable, std::vector<char32_t>(c.listed.begin(), c.listed.end())) << c.name;
  }
  // Legacy text read as Unicode shows everything; between legacy fonts the check is
  // made on the Unicode text in between.
  EXPECT_EQ(convert_batch("abc;", FontEncoding::Srilipi, FontEncoding::Unicode).unrepresentable_count, 0u);
  const ConversionResult between = convert_batch(";", FontEncoding::Akruti99, FontEncoding::Srilipi);
  EXPECT_EQ(between.unrepresentable, std::vector<char32_t>{U';'});
}

TEST(Batch, DescribesWhatCannotBeShown) {
  const struct Case {
    std::u32string text;
    std::size_t listed;
    std::string want;
  } cases[] = {
      {U"\u0B15\u0B3F", 12, ""},
      {U";", 12, "1 character cannot be shown in ShreeLipi: ;"},
      {U"a;a\u2028\u0085", 12, "5 characters cannot be shown in ShreeLipi: a ; U+2028 U+0085"},
      {U"ab;", 2, "3 characters cannot be shown in ShreeLipi: a b \u2026"},
  };
  for (const Case& c : cases) {
    const ConversionResult r = convert_batch(u(c.text), FontEncoding::Unicode, FontEncoding::Srilipi);
    EXPECT_EQ(describe_unrepresentable(r, "ShreeLipi", c.listed), c.want);
  }
}

// Text in a symbol-charset font arrives as U+F020..U+F0FF: each reads as the glyph
// byte of its low byte, also inside a sequence of several codes.
TEST(Batch, SymbolFontPrivateUseReadsAsItsByte) {
  const struct Case {
    std::u32string input;
    std::string same_as;
  } cases[] = {
      {U"\uF040\uF0FB", legacy({0x40, 0xFB})},
      {U"@\uF0FB", legacy({0x40, 0xFB})},
      {U"\uF04B\uF020\uF085", legacy({0x4B, 0x20, 0x85})},
      {U"\uF01F\uF100\uE003\uF0FF", u(U"\uF01F\uF100\uE003") + legacy({0xFF})},
  };
  for (const Case& c : cases) {
    for (FontEncoding from : {FontEncoding::Akruti99, FontEncoding::Srilipi}) {
      const std::string input = u(c.input);
      const ConversionResult r = convert_batch(input, from, FontEncoding::Unicode);
      EXPECT_EQ(r.output, convert_batch(c.same_as, from, FontEncoding::Unicode).output) << input;
      EXPECT_EQ(r.input_chars, c.input.size()) << input;
      EXPECT_EQ(akruti_to_unicode(input, from), r.output) << input;
    }
  }
  // Unicode input keeps them.
  EXPECT_EQ(convert_batch(u(U"\uF040"), FontEncoding::Unicode, FontEncoding::Unicode).output, u(U"\uF040"));
}

// The batch converter takes shortcuts between the steps; its result must be what
// the steps give one after another.
ConversionResult stepwise(std::string_view input, FontEncoding source, FontEncoding target) {
  ConversionResult r;
  const std::string intermediate =
      source == FontEncoding::Unicode ? std::string(input) : akruti_to_unicode(input, source);
  r.output = target == FontEncoding::Unicode ? intermediate : unicode_to_akruti(intermediate, target);
  r.source_encoding = source;
  r.target_encoding = target;
  r.input_chars = count_scalars(input);
  r.output_chars = count_scalars(r.output);
  for (char32_t c : decode_utf8(intermediate)) {
    if (c == 0x0B4D || is_odia_dependent_matra(c)) ++r.syllables_reordered;
  }
  // Something cannot be shown exactly when the output has a character that is no
  // glyph byte or does not read back as the text in between.
  if (target != FontEncoding::Unicode) {
    bool shown = true;
    for (char32_t c : decode_utf8(r.output)) shown = shown && cp1252_byte_for_char(c).has_value();
    if (!shown || literal_conversion::decomposed(decode_utf8(akruti_to_unicode(r.output, target))) !=
                                 literal_conversion::decomposed(decode_utf8(intermediate))) {
      r.unrepresentable_count = 1;
    }
  }
  return r;
}

std::string random_text(std::mt19937& rng) {
  static const std::u32string pool =
      U"\u0B15\u0B16\u0B17\u0B1A\u0B1C\u0B21\u0B23\u0B24\u0B26\u0B28\u0B2A\u0B2C\u0B2E\u0B2F\u0B30\u0B32"
      U"\u0B37\u0B38\u0B39\u0B5F\u0B71\u0B05\u0B06\u0B07\u0B13\u0B3E\u0B3F\u0B40\u0B41\u0B42\u0B43\u0B47"
      U"\u0B48\u0B4B\u0B4C\u0B4D\u0B4D\u0B01\u0B02\u0B03\u0B3C\u0964\uE001\uE002\uE003 ?,.\n\"\\abc@IWP[]_"
      U"\u00FB\u00FF\u00F4\u00DF\u00BC\u00D0\u2019\u0161\u0153\u2026\U0001F600";
  std::uniform_int_distribution<std::size_t> len(0, 40), pick(0, pool.size() - 1);
  std::u32string out;
  for (std::size_t n = len(rng); n > 0; --n) out.push_back(pool[pick(rng)]);
  return encode_utf8(out);
}

TEST(Batch, EqualsTheStepsForEveryPairOfEncodings) {
  std::mt19937 rng(7);
  for (int n = 0; n < 400; ++n) {
    std::string text = random_text(rng);
    if (n % 5 == 0) text.insert(text.size() / 2, "\xE0\xAC");  // a truncated character
    if (n % 7 == 0) text += "\xFF";
    for (FontEncoding from : ALL_FONT_ENCODINGS) {
      for (FontEncoding to : ALL_FONT_ENCODINGS) {
        const ConversionResult got = convert_batch(text, from, to);
        const ConversionResult want = stepwise(text, from, to);
        ASSERT_EQ(got.output, want.output) << text;
        ASSERT_EQ(got.input_chars, want.input_chars) << text;
        ASSERT_EQ(got.output_chars, want.output_chars) << text;
        ASSERT_EQ(got.syllables_reordered, want.syllables_reordered) << text;
        ASSERT_EQ(got.unrepresentable_count == 0, want.unrepresentable_count == 0) << text;
      }
    }
  }
}

// The hook, the HTTP service and the windows convert at the same time; each
// thread must get exactly what a lone caller gets.
TEST(Batch, ConcurrentCallersGetTheSameResults) {
  std::mt19937 rng(11);
  std::vector<std::string> texts;
  for (int n = 0; n < 60; ++n) texts.push_back(random_text(rng) + SENTENCE);
  std::vector<std::string> expected;
  for (const std::string& t : texts) {
    expected.push_back(convert_batch(t, FontEncoding::Unicode, FontEncoding::Srilipi).output);
    expected.push_back(convert_batch(t, FontEncoding::Akruti99, FontEncoding::Unicode).output);
  }
  std::vector<int> mismatches(6, 0);  // more callers than kept buffers
  std::vector<std::thread> threads;
  for (std::size_t w = 0; w < mismatches.size(); ++w) {
    threads.emplace_back([&, w] {
      for (int round = 0; round < 20; ++round) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
          const std::size_t k = (i + w * 7 + static_cast<std::size_t>(round)) % texts.size();
          if (convert_batch(texts[k], FontEncoding::Unicode, FontEncoding::Srilipi).output != expected[2 * k]) {
            ++mismatches[w];
          }
          if (convert_batch(texts[k], FontEncoding::Akruti99, FontEncoding::Unicode).output != expected[2 * k + 1]) {
            ++mismatches[w];
          }
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

TEST(Batch, LargeTextRoundTrips) {
  std::string text;
  while (text.size() < (3u << 20)) text += SENTENCE + "\n";
  for (FontEncoding v : {FontEncoding::Akruti99, FontEncoding::Srilipi}) {
    const ConversionResult to = convert_batch(text, FontEncoding::Unicode, v);
    const ConversionResult back = convert_batch(to.output, v, FontEncoding::Unicode);
    EXPECT_EQ(back.output, text) << font_encoding_json_name(v);
    EXPECT_EQ(back.output_chars, count_scalars(text));
  }
}

}  // namespace
}  // namespace quillmark
