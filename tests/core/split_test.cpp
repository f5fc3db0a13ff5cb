// Conversion in pieces: where a text may be cut, and that the pieces joined give
// exactly the one-pass result, counts included, for every pair of encodings.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/converter.hpp"
#include "core/text.hpp"
#include "tests/core/legacy_fixture.hpp"

namespace quillmark {
namespace {

using namespace legacy_fixture;

constexpr unsigned char WHITE_SPACE[] = {'\t', '\n', '\v', '\f', '\r', ' '};

TEST(SplitPoints, WhiteSpaceIsSafeAndNothingElse) {
  for (FontEncoding e : ALL_FONT_ENCODINGS) {
    for (unsigned b = 0; b < 256; ++b) {
      const bool white = std::find(std::begin(WHITE_SPACE), std::end(WHITE_SPACE), b) != std::end(WHITE_SPACE);
      EXPECT_EQ(is_safe_split_byte(static_cast<unsigned char>(b), e), white)
          << font_encoding_json_name(e) << " byte " << b;
    }
    // The reason they are safe: no glyph code contains them.
    for (const LegacyRow& row : get_table_for_variant(e)) {
      for (const char c : row.legacy) EXPECT_FALSE(is_safe_split_byte(static_cast<unsigned char>(c), e));
    }
  }
}

TEST(SplitPoints, CutsStandBeforeSafeBytesOnePerPiece) {
  struct Case {
    std::string text;
    std::size_t piece;
    std::vector<std::size_t> cuts;
  };
  const Case cases[] = {
      {"", 4, {}},
      {"abcdefghij", 4, {}},               // nowhere safe: one piece
      {"ab cd ef gh ij", 4, {5, 8}},      // the first safe byte at or after 4, 8 and 12
      {"ab cd ef gh ij", 100, {}},
      {"a          b", 4, {4, 8}},         // a run of spaces: cut where the multiple falls
      {"abcdefg\nh i", 2, {7, 9}},          // far from the multiple: the next safe byte, then on
      {"\xE0\xAC\x95\xE0\xAC\xBE \xE0\xAC\x95", 1, {6}},
      {" x", 1, {}},                        // never at the very start
  };
  for (const Case& c : cases) {
    EXPECT_EQ(safe_split_points(c.text, FontEncoding::Unicode, c.piece), c.cuts) << c.text;
    EXPECT_EQ(safe_split_points(c.text, FontEncoding::Akruti99, c.piece), c.cuts) << c.text;
  }
}

// Texts made of runs separated by white space, where each run ends and the next
// begins with what carries state in some conversion: a consonant, ର and halant
// waiting for a consonant, pre-base markers waiting for their cluster, ଅ waiting for
// ା or ୌ, glyph codes that start longer rows, lead bytes without their continuation,
// then vowel signs, halant, nukta, the repha marker and continuation bytes that would
// bind to what stood before the cut.
class PieceTextGenerator {
 public:
  explicit PieceTextGenerator(unsigned seed) : rng_(seed) {}

  std::string text(FontEncoding source) {
    std::string out;
    const int runs = pick(1, 8);
    for (int r = 0; r < runs; ++r) {
      add_items(out, source, pick(0, 3), STARTS);
      add_items(out, source, pick(0, 3), MIDDLE);
      add_items(out, source, pick(0, 3), ENDS);
      const int spaces = pick(1, 2);
      for (int k = 0; k < spaces; ++k) out += static_cast<char>(WHITE_SPACE[pick(0, 5)]);
    }
    if (pick(0, 1) == 0) add_items(out, source, pick(1, 3), STARTS);
    return out;
  }

 private:
  enum Place { STARTS, MIDDLE, ENDS };

  void add_items(std::string& out, FontEncoding source, int count, Place place) {
    static const std::vector<std::string> starts = {
        u(U"\u0B3E"), u(U"\u0B4C"), u(U"\u0B47"), u(U"\u0B3F"), u(U"\u0B4D"), u(U"\u0B4D\u0B15"), u(U"\u0B3C"),
        u(U"\u0B01"), u(U"\u0B02"), u(U"\uE003"), u(U"\uE001"), "\x80", "\xAC\x95", "\xBF"};
    static const std::vector<std::string> middle = {
        u(U"\u0B15"), u(U"\u0B30\u0B4D\u0B15"), u(U"\u0B15\u0B4D\u0B37"), u(U"\u0B38\u0B4D\u0B24\u0B4D\u0B30\u0B40"),
        u(U"\u0B15\u0B4B"), u(U"\u0B13\u0B21\u0B3C\u0B3F\u0B06"), u(U"\u0964"), "a", "?", "\xF0\x9F\x98\x80"};
    static const std::vector<std::string> ends = {
        u(U"\u0B15"), u(U"\u0B30"), u(U"\u0B30\u0B4D"), u(U"\u0B15\u0B4D"), u(U"\uE002"), u(U"\uE001"),
        u(U"\uE002\uE001"), u(U"\u0B05"), u(U"\uE002\u0B05"), u(U"\u0B15\u0B3C"), "\xE0", "\xE0\xAC", "\xC3"};
    const std::vector<std::string>& items = place == STARTS ? starts : place == MIDDLE ? middle : ends;
    const auto table = get_table_for_variant(source);
    for (int k = 0; k < count; ++k) {
      if (!table.empty() && pick(0, 2) == 0) {
        // A glyph code, or the first character of a longer one (which then does not follow).
        const LegacyRow& row = table[static_cast<std::size_t>(pick(0, static_cast<int>(table.size()) - 1))];
        std::size_t first = 0;
        next_scalar(row.legacy, first);
        out += place == ENDS ? row.legacy.substr(0, first) : row.legacy;
      } else {
        out += items[static_cast<std::size_t>(pick(0, static_cast<int>(items.size()) - 1))];
      }
    }
  }

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  std::mt19937 rng_;
};

struct Joined {
  std::string output;
  ConversionResult counts;
  std::size_t sink_calls = 0;
};

Joined convert_in_pieces(std::string_view text, FontEncoding from, FontEncoding to,
                         const std::vector<std::size_t>& cuts, unsigned threads) {
  Joined j;
  j.counts = convert_batch_pieces(text, from, to, cuts, threads, [&](std::string_view piece) {
    j.output += piece;
    ++j.sink_calls;
  });
  return j;
}

void expect_same_as_one_pass(std::string_view text, FontEncoding from, FontEncoding to, const Joined& j,
                             std::size_t pieces) {
  const ConversionResult one = convert_batch(text, from, to);
  ASSERT_EQ(j.output, one.output) << font_encoding_json_name(from) << " -> " << font_encoding_json_name(to)
                                  << ": " << text;
  EXPECT_EQ(j.counts.input_chars, one.input_chars);
  EXPECT_EQ(j.counts.output_chars, one.output_chars);
  EXPECT_EQ(j.counts.syllables_reordered, one.syllables_reordered);
  EXPECT_EQ(j.counts.unrepresentable_count, one.unrepresentable_count);
  EXPECT_EQ(j.counts.unrepresentable, one.unrepresentable);
  EXPECT_EQ(j.counts.source_encoding, from);
  EXPECT_EQ(j.counts.target_encoding, to);
  EXPECT_TRUE(j.counts.output.empty());
  EXPECT_EQ(j.sink_calls, pieces);
}

// Cut before every safe byte: every tricky run meets a cut on both sides.
TEST(SplitConversion, PiecesJoinedEqualOnePassForEveryPair) {
  PieceTextGenerator gen(20261220);
  for (FontEncoding from : ALL_FONT_ENCODINGS) {
    for (FontEncoding to : ALL_FONT_ENCODINGS) {
      for (int n = 0; n < 600; ++n) {
        const std::string text = gen.text(from);
        const std::vector<std::size_t> cuts = safe_split_points(text, from, 1);
        const Joined j = convert_in_pieces(text, from, to, cuts, n % 10 == 0 ? 3 : 1);
        expect_same_as_one_pass(text, from, to, j, cuts.size() + 1);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// Many pieces on many threads: the sink still sees them in order, each once. Pieces
// of tens of kilobytes are converted part by part inside a worker: those parts are
// cut like the pieces, and so must not change the result either.
TEST(SplitConversion, ManyPiecesOnManyThreadsKeepTheirOrder) {
  PieceTextGenerator gen(7);
  for (FontEncoding from : {FontEncoding::Unicode, FontEncoding::Akruti99, FontEncoding::Srilipi}) {
    for (FontEncoding to : {FontEncoding::Unicode, FontEncoding::Akruti99, FontEncoding::Akruti06}) {
      std::string text;
      while (text.size() < 60000) text += gen.text(from);
      for (const std::size_t piece : {std::size_t{100}, std::size_t{8192}, std::size_t{40000}}) {
        const std::vector<std::size_t> cuts = safe_split_points(text, from, piece);
        for (const unsigned threads : {2u, 8u, 0u}) {
          expect_same_as_one_pass(text, from, to, convert_in_pieces(text, from, to, cuts, threads),
                                  cuts.size() + 1);
        }
      }
    }
  }
}

// The same test fails where a cut is not safe: it has teeth.
TEST(SplitConversion, AnUnsafeCutChangesTheResult) {
  struct Case {
    std::string text;
    FontEncoding from;
    std::size_t cut;
  };
  const Case cases[] = {
      {u(U"\u0B15\u0B47"), FontEncoding::Unicode, 3},         // cluster | its vowel sign
      {u(U"\u0B30\u0B4D\u0B15"), FontEncoding::Unicode, 6},   // ର୍ | କ: the repha
      {legacy("F9 4B"), FontEncoding::Akruti99, 2},      // pre-base e-sign | its consonant
      {legacy("40 FB"), FontEncoding::Akruti99, 1},      // a glyph code of two bytes
  };
  for (const Case& c : cases) {
    const Joined j = convert_in_pieces(c.text, c.from, FontEncoding::Unicode == c.from ? FontEncoding::Akruti99
                                                                                      : FontEncoding::Unicode,
                                       {c.cut}, 1);
    EXPECT_NE(j.output, convert_batch(c.text, c.from, c.from == FontEncoding::Unicode ? FontEncoding::Akruti99
                                                                                       : FontEncoding::Unicode)
                            .output)
        << c.text;
  }
}

TEST(SplitConversion, ParallelEntryPointEqualsOnePass) {
  PieceTextGenerator gen(99);
  std::string text;
  while (text.size() < 3 * PARALLEL_MIN_BYTES) text += gen.text(FontEncoding::Akruti99);
  for (FontEncoding to : ALL_FONT_ENCODINGS) {
    const ConversionResult one = convert_batch(text, FontEncoding::Akruti99, to);
    const ConversionResult many = convert_batch_parallel(text, FontEncoding::Akruti99, to, 4);
    EXPECT_EQ(conversion_result_to_json(many), conversion_result_to_json(one)) << font_encoding_json_name(to);
  }
  const std::string small = gen.text(FontEncoding::Unicode);
  EXPECT_EQ(conversion_result_to_json(convert_batch_parallel(small, FontEncoding::Unicode, FontEncoding::Srilipi)),
            conversion_result_to_json(convert_batch(small, FontEncoding::Unicode, FontEncoding::Srilipi)));
}

}  // namespace
}  // namespace quillmark
