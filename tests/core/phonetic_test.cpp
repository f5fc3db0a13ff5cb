// Phonetic transliteration. The tables, the tokenizer, the renderer,
// nasal assimilation, the vowel-hiatus normaliser, the dictionary and the
// word-by-word splitter; and the indexed implementation against a literal
// reference of the algorithms over many generated inputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/phonetic.hpp"
#include "core/text.hpp"

namespace quillmark {
// Readable tokens in failure messages.
void PrintTo(const Token& t, std::ostream* os) {
  switch (t.kind) {
    case Token::Kind::Consonant: *os << "Consonant(" << t.text << ")"; break;
    case Token::Kind::Vowel: *os << "Vowel(" << t.independent << ", " << t.matra << ")"; break;
    case Token::Kind::Modifier: *os << "Modifier(" << t.text << ")"; break;
    case Token::Kind::ExplicitHalant: *os << "ExplicitHalant"; break;
    case Token::Kind::Literal: *os << "Literal(U+" << std::hex << static_cast<std::uint32_t>(t.ch) << std::dec << ")"; break;
  }
}
}  // namespace quillmark

using namespace quillmark;

namespace {

std::string cps(std::u32string_view s) { return encode_utf8(s); }

// ---------------------------------------------------------------------------
// Tables

TEST(PhoneticTables, RowCounts) {
  EXPECT_EQ(PHONETIC_MODIFIERS.size(), 10u);
  EXPECT_EQ(PHONETIC_CONSONANTS.size(), 67u);
  EXPECT_EQ(PHONETIC_VOWELS.size(), 20u);
  EXPECT_EQ(PHONETIC_DICTIONARY.size(), 72u);
  EXPECT_EQ(VOWEL_HIATUS_PAIRS.size(), 11u);
  EXPECT_EQ(VOWEL_HIATUS_SUFFIXES.size(), 22u);
}

TEST(PhoneticTables, ModifierRows) {
  struct Row { std::string_view typed; std::u32string_view out; };
  const Row rows[] = {{"MM", U"\u0B01"}, {".N", U"\u0B01"}, {".n", U"\u0B02"}, {".m", U"\u0B02"},
                      {"||", U"\u0965"}, {"|", U"\u0964"},  {"~", U"\u0B01"},  {"M", U"\u0B02"},
                      {"H", U"\u0B03"},  {"'", U"\u0B3D"}};
  ASSERT_EQ(std::size(rows), PHONETIC_MODIFIERS.size());
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(PHONETIC_MODIFIERS[i].typed, rows[i].typed) << "row " << i + 1;
    EXPECT_EQ(PHONETIC_MODIFIERS[i].output, cps(rows[i].out)) << "row " << i + 1;
  }
}

// Every row by its order number (1-based): first the rows that differ from a
// letter-for-letter reading and the prefix clashes, then the rest.
TEST(PhoneticTables, ConsonantRowsByOrder) {
  struct Row { int order; std::string_view typed; std::u32string_view out; };
  const Row rows[] = {
      {1, "ksh", U"\u0B15\u0B4D\u0B37"}, {2, "Ksh", U"\u0B15\u0B4D\u0B37"}, {3, "KSH", U"\u0B15\u0B4D\u0B37"},
      {4, "chh", U"\u0B1B"},             {7, "gy", U"\u0B1C\u0B4D\u0B1E"},   {8, "Gy", U"\u0B1C\u0B4D\u0B1E"},
      {9, "GY", U"\u0B1C\u0B4D\u0B1E"},  {10, "jn", U"\u0B1C\u0B4D\u0B1E"},  {11, "kh", U"\u0B16"},
      {17, "ch", U"\u0B1A"},             {23, "Th", U"\u0B20"},              {25, "Dh", U"\u0B22"},
      {27, "th", U"\u0B25"},             {28, "dh", U"\u0B27"},              {35, "sh", U"\u0B36"},
      {36, "Sh", U"\u0B37"},             {37, "SH", U"\u0B37"},              {38, ".D", U"\u0B21\u0B3C"},
      {39, ".dh", U"\u0B22\u0B3C"},      {40, "Ddh", U"\u0B22\u0B3C"},       {41, "Dd", U"\u0B21\u0B3C"},
      {42, "k", U"\u0B15"},              {44, "c", U"\u0B1A"},               {46, "T", U"\u0B1F"},
      {47, "D", U"\u0B21"},              {48, "N", U"\u0B23"},               {49, "t", U"\u0B24"},
      {51, "n", U"\u0B28"},              {53, "f", U"\u0B2B"},               {54, "b", U"\u0B2C"},
      {55, "v", U"\u0B2C"},              {56, "m", U"\u0B2E"},               {57, "y", U"\u0B2F"},
      {58, "Y", U"\u0B5F"},              {59, "r", U"\u0B30"},               {60, "l", U"\u0B32"},
      {61, "L", U"\u0B33"},              {62, "w", U"\u0B71"},               {63, "W", U"\u0B71"},
      {64, "S", U"\u0B37"},              {65, "s", U"\u0B38"},               {66, "h", U"\u0B39"},
      {67, "x", U"\u0B15\u0B4D\u0B37"},
      // The remaining rows: capitalised aspirates and plain letters.
      {5, "Chh", U"\u0B1B"},  {6, "CHH", U"\u0B1B"},  {12, "Kh", U"\u0B16"}, {13, "KH", U"\u0B16"},
      {14, "gh", U"\u0B18"},  {15, "Gh", U"\u0B18"},  {16, "GH", U"\u0B18"}, {18, "Ch", U"\u0B1A"},
      {19, "CH", U"\u0B1A"},  {20, "jh", U"\u0B1D"},  {21, "Jh", U"\u0B1D"}, {22, "JH", U"\u0B1D"},
      {24, "TH", U"\u0B20"},  {26, "DH", U"\u0B22"},  {29, "ph", U"\u0B2B"}, {30, "Ph", U"\u0B2B"},
      {31, "PH", U"\u0B2B"},  {32, "bh", U"\u0B2D"},  {33, "Bh", U"\u0B2D"}, {34, "BH", U"\u0B2D"},
      {43, "g", U"\u0B17"},   {45, "j", U"\u0B1C"},   {50, "d", U"\u0B26"},  {52, "p", U"\u0B2A"},
  };
  std::set<int> seen;
  for (const auto& r : rows) seen.insert(r.order);
  EXPECT_EQ(seen.size(), PHONETIC_CONSONANTS.size()) << "every row is pinned once";
  for (const auto& r : rows) {
    const auto& row = PHONETIC_CONSONANTS[static_cast<std::size_t>(r.order - 1)];
    EXPECT_EQ(row.typed, r.typed) << "row " << r.order;
    EXPECT_EQ(row.output, cps(r.out)) << "row " << r.order;
  }
}

TEST(PhoneticTables, VowelRows) {
  struct Row { std::string_view typed; std::u32string_view ind; std::u32string_view sign; };
  const Row rows[] = {
      {"aa", U"\u0B06", U"\u0B3E"}, {"aA", U"\u0B06", U"\u0B3E"}, {"Aa", U"\u0B06", U"\u0B3E"},
      {"ii", U"\u0B08", U"\u0B40"}, {"ee", U"\u0B08", U"\u0B40"}, {"uu", U"\u0B0A", U"\u0B42"},
      {"oo", U"\u0B0A", U"\u0B42"}, {"ai", U"\u0B10", U"\u0B48"}, {"au", U"\u0B14", U"\u0B4C"},
      {"A", U"\u0B06", U"\u0B3E"},  {"I", U"\u0B08", U"\u0B40"},  {"U", U"\u0B0A", U"\u0B42"},
      {"R", U"\u0B0B", U"\u0B43"},  {"E", U"\u0B10", U"\u0B48"},  {"O", U"\u0B14", U"\u0B4C"},
      {"a", U"\u0B05", U""},        {"i", U"\u0B07", U"\u0B3F"},  {"u", U"\u0B09", U"\u0B41"},
      {"e", U"\u0B0F", U"\u0B47"},  {"o", U"\u0B13", U"\u0B4B"},
  };
  ASSERT_EQ(std::size(rows), PHONETIC_VOWELS.size());
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(PHONETIC_VOWELS[i].typed, rows[i].typed) << "row " << i + 1;
    EXPECT_EQ(PHONETIC_VOWELS[i].independent, cps(rows[i].ind)) << "row " << i + 1;
    EXPECT_EQ(PHONETIC_VOWELS[i].matra, cps(rows[i].sign)) << "row " << i + 1;
  }
}

TEST(PhoneticTables, HiatusRows) {
  const std::pair<std::string_view, std::string_view> pairs[] = {
      {"aaI", "aai"}, {"AI", "Ai"}, {"aI", "aai"}, {"eI", "ei"}, {"oI", "oi"}, {"uI", "ui"},
      {"aaU", "aau"}, {"AU", "Au"}, {"aU", "aau"}, {"eU", "eu"}, {"oU", "ou"}};
  ASSERT_EQ(std::size(pairs), VOWEL_HIATUS_PAIRS.size());
  for (std::size_t i = 0; i < std::size(pairs); ++i) {
    EXPECT_EQ(VOWEL_HIATUS_PAIRS[i].pattern, pairs[i].first) << "row " << i + 1;
    EXPECT_EQ(VOWEL_HIATUS_PAIRS[i].replacement, pairs[i].second) << "row " << i + 1;
  }
  const std::pair<std::string_view, std::string_view> suffixes[] = {
      {"aibaku", "aaibaku"}, {"aichhanti", "aaichhanti"}, {"aichanti", "aaichhanti"}, {"aithila", "aaithila"},
      {"aithili", "aaithili"}, {"aithilu", "aaithilu"}, {"aithile", "aaithile"}, {"aithiba", "aaithiba"},
      {"aithibi", "aaithibi"}, {"aichhi", "aaichhi"}, {"aichhu", "aaichhu"}, {"aichi", "aaichhi"},
      {"aichu", "aaichhu"}, {"aiche", "aaichhe"}, {"aibi", "aaibi"}, {"aiba", "aaiba"},
      {"aibu", "aaibu"}, {"aibe", "aaibe"}, {"aila", "aaila"}, {"aili", "aaili"},
      {"ailu", "aailu"}, {"aile", "aaile"}};
  ASSERT_EQ(std::size(suffixes), VOWEL_HIATUS_SUFFIXES.size());
  for (std::size_t i = 0; i < std::size(suffixes); ++i) {
    EXPECT_EQ(VOWEL_HIATUS_SUFFIXES[i].pattern, suffixes[i].first) << "row " << i + 1;
    EXPECT_EQ(VOWEL_HIATUS_SUFFIXES[i].replacement, suffixes[i].second) << "row " << i + 1;
  }
}

// The normaliser skips work on these shapes of the rewrite tables.
TEST(PhoneticTables, RewriteShapes) {
  for (const auto& row : VOWEL_HIATUS_PAIRS)
    EXPECT_NE(row.pattern.find_first_of("IU"), std::string_view::npos) << row.pattern;
  for (const auto& row : VOWEL_HIATUS_SUFFIXES) {
    EXPECT_TRUE(row.pattern.starts_with("ai")) << row.pattern;
    EXPECT_GE(row.pattern.size(), 4u) << row.pattern;
    EXPECT_LE(row.pattern.size(), 9u) << row.pattern;
  }
}

TEST(PhoneticTables, DictionaryRowsByOrder) {
  struct Row { int order; std::string_view key; std::vector<std::string_view> renderings; };
  const Row rows[] = {
      {1, "mun", {"ମୁଁ", "ମୁନ", "ମୂନ", "ମୁଣ", "ମୁନ୍"}},
      {2, "mu", {"ମୁ", "ମୁଁ", "ମୂ"}},
      {12, "odia", {"ଓଡ଼ିଆ", "ଓଦିଆ", "ଓଡିଆ"}},
      {20, "bada", {"ବଡ଼", "ବଦ", "ବାଦ", "ବଡ"}},
      {21, "kan", {"କଣ", "କଁ", "କାନ", "କନ"}},
      {22, "kaNa", {"କଣ", "କାଣ"}},
      {24, "aaji", {"ଆଜି", "ଅଜି"}},
      {27, "khaibi", {"ଖାଇବି", "ଖାଈବି", "ଖୈବି"}},
      {41, "bhai", {"ଭାଇ", "ଭାଈ", "ଭୈ"}},
      {72, "bou", {"ବୋଉ", "ବୌ"}},
  };
  for (const auto& r : rows) {
    const auto& e = PHONETIC_DICTIONARY[static_cast<std::size_t>(r.order - 1)];
    EXPECT_EQ(e.key, r.key) << "entry " << r.order;
    const auto got = e.renderings();
    EXPECT_EQ(std::vector<std::string_view>(got.begin(), got.end()), r.renderings) << "entry " << r.order;
  }
}

TEST(PhoneticTables, DictionaryShape) {
  std::set<std::string_view> keys;
  for (const auto& e : PHONETIC_DICTIONARY) {
    EXPECT_TRUE(keys.insert(e.key).second) << "duplicate key " << e.key;
    EXPECT_GE(e.count, 2) << e.key;
    EXPECT_LE(e.count, 5) << e.key;
    for (std::size_t i = 0; i < e.slots.size(); ++i) {
      if (i < e.count) {
        EXPECT_FALSE(e.slots[i].empty()) << e.key;
        for (const char32_t c : decode_utf8(e.slots[i])) EXPECT_TRUE(c >= 0x0B00 && c <= 0x0B7F) << e.key;
      } else {
        EXPECT_TRUE(e.slots[i].empty()) << e.key;
      }
    }
    EXPECT_EQ(find_phonetic_dictionary_entry(e.key), &e);
  }
  EXPECT_EQ(find_phonetic_dictionary_entry("Mun"), nullptr);
  EXPECT_EQ(find_phonetic_dictionary_entry(""), nullptr);
  EXPECT_EQ(find_phonetic_dictionary_entry("mun "), nullptr);
}

// The tables are ordered so that the first match is the longest one: no row
// is preceded by a row that is a proper prefix of it.
template <typename Rows>
void expect_longest_first(const Rows& rows, const char* name) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_FALSE(rows[i].typed.starts_with(rows[j].typed))
          << name << " row " << i + 1 << " (" << rows[i].typed << ") is shadowed by row " << j + 1;
    }
  }
}

TEST(PhoneticTables, LongerSequencesStandFirst) {
  expect_longest_first(PHONETIC_MODIFIERS, "modifiers");
  expect_longest_first(PHONETIC_CONSONANTS, "consonants");
  expect_longest_first(PHONETIC_VOWELS, "vowels");
}

TEST(PhoneticTables, TypedSequencesAreAsciiAndOutputsAreOdia) {
  // Printable ASCII, one to three bytes: the tokenizer's index packs them.
  const auto ascii = [](std::string_view s) {
    if (s.empty() || s.size() > 3) return false;
    for (const char c : s)
      if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) <= 0x20) return false;
    return true;
  };
  const auto odia = [](std::string_view s) {
    for (const char32_t c : decode_utf8(s)) {
      if (c == 0x0B5C || c == 0x0B5D) return false;  // precomposed ଡ଼ ଢ଼ never appear
      if (!((c >= 0x0B00 && c <= 0x0B7F) || c == 0x0964 || c == 0x0965)) return false;
    }
    return !s.empty();
  };
  for (const auto& r : PHONETIC_MODIFIERS) EXPECT_TRUE(ascii(r.typed) && odia(r.output)) << r.typed;
  for (const auto& r : PHONETIC_CONSONANTS) {
    EXPECT_TRUE(ascii(r.typed) && odia(r.output)) << r.typed;
    EXPECT_NE(r.typed.front(), '~') << "no consonant row starts with a tilde";
  }
  for (const auto& r : PHONETIC_VOWELS) {
    EXPECT_TRUE(ascii(r.typed) && odia(r.independent)) << r.typed;
    EXPECT_TRUE(r.matra.empty() == (r.typed == "a")) << r.typed;
  }
  for (const auto& e : PHONETIC_DICTIONARY)
    for (const auto r : e.renderings()) EXPECT_TRUE(odia(r)) << e.key;
}

// ---------------------------------------------------------------------------
// Tokenizer

TEST(Tokenizer, Examples) {
  using T = Token;
  struct Case { std::string_view in; bool digits; std::vector<Token> out; };
  const Case cases[] = {
      {"", false, {}},
      {"k", false, {T::consonant("କ")}},
      {"ka", false, {T::consonant("କ"), T::vowel("ଅ", "")}},
      {"k^k", false, {T::consonant("କ"), T::explicit_halant(), T::consonant("କ")}},
      {"k\\", false, {T::consonant("କ"), T::explicit_halant()}},
      {"MMM", false, {T::modifier("ଁ"), T::modifier("ଂ")}},
      {"~g", false, {T::modifier("ଁ"), T::consonant("ଗ")}},
      {"H", false, {T::modifier("ଃ")}},
      {"|||", false, {T::modifier("॥"), T::modifier("।")}},
      {".Dh", false, {T::consonant("ଢ଼")}},
      {".D", false, {T::consonant("ଡ଼")}},
      {".dh", false, {T::consonant("ଢ଼")}},
      {".x", false, {T::literal(U'.'), T::consonant("କ୍ଷ")}},
      {"rri", false, {T::vowel("ଋ", "ୃ")}},
      {"rr", false, {T::consonant("ର"), T::consonant("ର")}},
      {"Ka", false, {T::literal(U'K'), T::vowel("ଅ", "")}},
      {"kaai", false, {T::consonant("କ"), T::vowel("ଆ", "ା"), T::vowel("ଇ", "ି")}},
      {"chhh", false, {T::consonant("ଛ"), T::consonant("ହ")}},
      {"1ka2", false, {T::literal(U'1'), T::consonant("କ"), T::vowel("ଅ", ""), T::literal(U'2')}},
      {"1ka2", true, {T::literal(U'\u0B67'), T::consonant("କ"), T::vowel("ଅ", ""), T::literal(U'\u0B68')}},
      {"କ", false, {T::literal(U'\u0B15')}},
      {"a\xFFz", false, {T::vowel("ଅ", ""), T::literal(REPLACEMENT_CHAR), T::literal(U'z')}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokenize_phonetic(c.in, c.digits), c.out) << c.in;
}

// ---------------------------------------------------------------------------
// Rendering, normalisation, single words, whole texts

struct RenderCase {
  std::string_view in;
  std::string_view out;
};

TEST(PhoneticRaw, Examples) {
  const RenderCase cases[] = {
      {"", ""},
      {"k", "କ"},
      {"ka", "କ"},
      {"kaa", "କା"},
      {"k^", "କ୍"},
      {"k\\", "କ୍"},
      {"k^k", "କ୍କ"},
      {"kk", "କ୍କ"},
      {"nk", "ଙ୍କ"},
      {"anka", "ଅଙ୍କ"},
      {"panchha", "ପଞ୍ଛ"},
      {"maNDa", "ମଣ୍ଡ"},
      {"nnk", "ନ୍ନ୍କ"},
      {"nksh", "ନ୍କ୍ଷ"},
      {"ky", "କ୍ୟ"},
      {"kw", "କ୍ବ"},
      {"kRShNa", "କୃଷ୍ଣ"},
      {"rrishi", "ଋଶି"},
      {"gyaana", "ଜ୍ଞାନ"},
      {".Dh", "ଢ଼"},
      {"Ddh", "ଢ଼"},
      {".D", "ଡ଼"},
      {"Dd", "ଡ଼"},
      {"~g", "ଁଗ"},
      {"Ka", "Kଅ"},
      {"ka||", "କ॥"},
      {"raama'", "ରାମଽ"},
      {"MM", "ଁ"},
      {"1ka2", "1କ2"},
      {"bhai", "ଭୈ"},
      {"aI", "ଅଈ"},
      {"khaIbi", "ଖଈବି"},
      // Further consequences of the rendering rules.
      {"ng", "ଙ୍ଗ"},
      {"nj", "ଞ୍ଜ"},
      {"nD", "ଣ୍ଡ"},
      {"n.D", "ଣ୍ଡ଼"},
      {"nDh", "ଣ୍ଢ"},
      {"nt", "ନ୍ତ"},
      {"njn", "ନ୍ଜ୍ଞ"},
      {"Nk", "ଣ୍କ"},
      {"mk", "ମ୍କ"},
      {"yk", "ଯ୍କ"},
      {"kyw", "କ୍ୟ୍ବ"},
      {"kY", "କ୍ୟ"},
      {"kW", "କ୍ବ"},
      {"kM", "କଂ"},
      {"kH", "କଃ"},
      {"k1k", "କ1କ"},
      {"k k", "କ କ"},
      {"^", "୍"},
      {"a^", "ଅ୍"},
      {"kai", "କୈ"},
      {"E", "ଐ"},
      {"O", "ଔ"},
      {"kee", "କୀ"},
      {"koo", "କୂ"},
      {"krri", "କୃ"},
      {"x", "କ୍ଷ"},
      {"sha", "ଶ"},
      {"Sha", "ଷ"},
      {"a\xFF", "ଅ\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(phonetic_to_unicode_raw(c.in, false), c.out) << c.in;
}

TEST(PhoneticRaw, Digits) {
  EXPECT_EQ(phonetic_to_unicode_raw("1ka2", false), "1କ2");
  EXPECT_EQ(phonetic_to_unicode_raw("1ka2", true), "୧କ୨");
  EXPECT_EQ(phonetic_to_unicode_raw("0123456789", true), "୦୧୨୩୪୫୬୭୮୯");
  EXPECT_EQ(phonetic_to_unicode_raw("k1", true), "କ୧");
}

TEST(VowelHiatus, Normalises) {
  const RenderCase cases[] = {
      {"", ""},
      {"khaIbi", "khaaibi"},
      {"aI", "aai"},
      {"khaibaku", "khaaibaku"},   // stem kh
      {"khaaibaku", "khaaibaku"},  // stem kha ends with a
      {"khAibaku", "khAibaku"},    // stem khA ends with A
      {"aibaku", "aibaku"},        // empty stem
      {"aaI", "aai"},
      {"AI", "Ai"},
      {"AU", "Au"},
      {"aU", "aau"},
      {"eI oU", "ei ou"},
      {"uIuI", "uiui"},
      {"kaIkaI", "kaaikaai"},
      {"khaichi", "khaaichhi"},
      {"khaichanti", "khaaichhanti"},
      {"khaichhanti", "khaaichhanti"},
      {"khaila", "khaaila"},
      {"paIla", "paaila"},        // the pair rewrite, then the stem pa of aila ends with a
      {"kaibi", "kaaibi"},
      {"kaibikaibi", "kaibikaaibi"},  // only the ending
      {"bhai", "bhai"},
      {"kII", "kII"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_odia_vowel_hiatus(c.in), c.out) << c.in;
}

TEST(PhoneticLiteral, NormalisesThenRenders) {
  const RenderCase cases[] = {
      {"", ""},
      {"khaIbi", "ଖାଇବି"},
      {"aI", "ଆଇ"},
      {"khaibaku", "ଖାଇବକୁ"},
      {"khaaibaku", "ଖାଇବକୁ"},
      {"bhai", "ଭୈ"},
      {"aaji", "ଆଜି"},
      {"khaichi", "ଖାଇଛି"},
  };
  for (const auto& c : cases) EXPECT_EQ(phonetic_to_unicode_literal(c.in, false), c.out) << c.in;
  EXPECT_EQ(phonetic_to_unicode_literal("ka1", true), "କ୧");
}

TEST(SingleWord, DictionaryFirst) {
  const RenderCase cases[] = {
      {"", ""},
      {"bhai", "ଭାଇ"},
      {"mun", "ମୁଁ"},
      {"kaNa", "କଣ"},
      {"khaibi", "ଖାଇବି"},
      {"aaji", "ଆଜି"},
      {"odia", "ଓଡ଼ିଆ"},
      {"Mun", "ଂଉନ"},     // keys are case-sensitive: rendered by the rules (M is anusvara)
      {"bhaiX", "ଭୈX"},
      {"khaIbi", "ଖାଇବି"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(transliterate_single_word(c.in, false), c.out) << c.in;
    EXPECT_EQ(transliterate_single_word(c.in, true), c.out) << c.in;
  }
  EXPECT_EQ(transliterate_single_word("ka1", true), "କ୧");
  EXPECT_EQ(transliterate_single_word("ka1", false), "କ1");
}

// A backtick inside a word ends a part: the parts before the last are rendered by the
// rules, the last one as a word (the dictionary first).
TEST(SingleWord, SyllableBreaks) {
  const RenderCase cases[] = {
      {"ha`uchhi", "ହଉଛି"},
      {"hauchhi", "ହୌଛି"},
      {"bha`i", "ଭଇ"},
      {"k`k", "କକ"},           // a break between consonants makes no conjunct
      {"mun`a", "ମୁନଅ"},       // a part before a break is not looked up
      {"k`mun", "କମୁଁ"},       // the last one is
      {"mun`", "ମୁଁ"},         // a final break shows the word as it was
      {"ka``", "କ`"},          // two backticks type one
      {"ka```i", "କ`ଇ"},
      {"`ka", "`କ"},           // at the start a backtick is punctuation
      {"``ka", "``କ"},
      {"`", "`"},
      {"ka`I`bi", "କଈବି"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(transliterate_single_word(c.in, false), c.out) << c.in;
    EXPECT_EQ(phonetic_to_unicode(c.in, false), c.out) << c.in;
    // The session shows the first candidate; it is the same rendering.
    EXPECT_EQ(generate_phonetic_candidates(c.in, false).front(), c.out) << c.in;
  }
  EXPECT_EQ(phonetic_to_unicode("ha`uchhi aaji (`ka`i)", true), "ହଉଛି ଆଜି (`କଇ)");
  EXPECT_EQ(transliterate_single_word("1`2", true), "୧୨");
}

TEST(WholeText, WordByWord) {
  const RenderCase cases[] = {
      {"", ""},
      {"mun aaji kaNa khaibi?", "ମୁଁ ଆଜି କଣ ଖାଇବି?"},
      {"khaibi", "ଖାଇବି"},
      {"khaibi?", "ଖାଇବି?"},
      {"(bhai)", "(ଭାଇ)"},
      {"bhai, bhai; bhai: bhai!", "ଭାଇ, ଭାଇ; ଭାଇ: ଭାଇ!"},
      {"[mun]", "[ମୁଁ]"},
      {"\"mun\"", "\"ମୁଁ\""},
      {"\u201Cmun\u201D", "\u201Cମୁଁ\u201D"},
      {"bhai.", "ଭୈ."},           // the full stop belongs to the word
      {"bhai-bhai", "ଭୈ-ଭୈ"},      // so does the hyphen
      {"ka|", "କ।"},
      {"  ", "  "},
      {"a\tb\nc", "ଅ\tବ\nଚ"},
      {"a\u00A0b", "ଅ\u00A0ବ"},   // no-break space is white space
      {"a\u3000b", "ଅ\u3000ବ"},   // ideographic space too
      {"a\u200Bb", "ଅ\u200Bବ"},   // zero-width space is not White_Space: a literal inside the word
      {"1 2", "1 2"},
      {"kaibi kaibi", "କାଇବି କାଇବି"},
      {"?", "?"},
      {"k\xFF k", "କ\xEF\xBF\xBD କ"},
  };
  for (const auto& c : cases) EXPECT_EQ(phonetic_to_unicode(c.in, false), c.out) << c.in;
  EXPECT_EQ(phonetic_to_unicode("1ka2 3", true), "୧କ୨ ୩");
  EXPECT_EQ(phonetic_to_unicode("1ka2 3", false), "1କ2 3");
}

TEST(Nasal, Assimilation) {
  struct Case { std::string_view nasal, next, out; };
  const Case cases[] = {
      {"ନ", "କ", "ଙ"},   {"ନ", "ଖ", "ଙ"},   {"ନ", "ଗ", "ଙ"},  {"ନ", "ଘ", "ଙ"},
      {"ନ", "ଚ", "ଞ"},   {"ନ", "ଛ", "ଞ"},   {"ନ", "ଜ", "ଞ"},  {"ନ", "ଝ", "ଞ"},
      {"ନ", "ଟ", "ଣ"},   {"ନ", "ଠ", "ଣ"},   {"ନ", "ଡ", "ଣ"},  {"ନ", "ଢ", "ଣ"},
      {"ନ", "ଡ଼", "ଣ"},  {"ନ", "ଢ଼", "ଣ"},
      {"ନ", "ତ", "ନ"},   {"ନ", "ଥ", "ନ"},   {"ନ", "ଦ", "ନ"},  {"ନ", "ଧ", "ନ"},
      {"ନ", "ପ", "ନ"},   {"ନ", "ବ", "ନ"},   {"ନ", "ମ", "ନ"},  {"ନ", "କ୍ଷ", "ନ"},
      {"ନ", "ଜ୍ଞ", "ନ"}, {"ନ", "", "ନ"},
      {"ଣ", "କ", "ଣ"},   {"ମ", "କ", "ମ"},   {"କ", "କ", "କ"},  {"", "କ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(assimilate_nasal_before_stop(c.nasal, c.next), c.out) << c.nasal << c.next;
}

TEST(Digits, MapOdiaDigit) {
  for (char32_t d = U'0'; d <= U'9'; ++d) EXPECT_EQ(map_odia_digit(d), char32_t{0x0B66 + (d - U'0')});
  EXPECT_EQ(map_odia_digit(U'/'), std::nullopt);
  EXPECT_EQ(map_odia_digit(U':'), std::nullopt);
  EXPECT_EQ(map_odia_digit(U'a'), std::nullopt);
  EXPECT_EQ(map_odia_digit(U'\u0B66'), std::nullopt);
  EXPECT_EQ(map_odia_digit(U'\u0967'), std::nullopt);  // Devanagari one
}

TEST(Boundary, Characters) {
  for (const char32_t c : std::u32string_view(U"!\"(),:;?[]\u201C\u201D \t\n\v\f\r\u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000"))
    EXPECT_TRUE(is_word_boundary_char(c)) << static_cast<std::uint32_t>(c);
  for (const char32_t c : std::u32string_view(U".-'|~^\\0123456789aZ{}<>/@#$%&*+=_`\u200B\u2018\u2019\u0B64\u0964\u0965\uFEFF"))
    EXPECT_FALSE(is_word_boundary_char(c)) << static_cast<std::uint32_t>(c);
}

TEST(Phonetic, EmptyInputGivesEmptyOutput) {
  for (const bool d : {false, true}) {
    EXPECT_TRUE(tokenize_phonetic("", d).empty());
    EXPECT_EQ(phonetic_to_unicode_raw("", d), "");
    EXPECT_EQ(phonetic_to_unicode_literal("", d), "");
    EXPECT_EQ(transliterate_single_word("", d), "");
    EXPECT_EQ(phonetic_to_unicode("", d), "");
    EXPECT_TRUE(generate_phonetic_candidates("", d).empty());
  }
  EXPECT_EQ(normalize_odia_vowel_hiatus(""), "");
}

// ---------------------------------------------------------------------------
// A literal reference of the algorithms: linear scans of the tables at
// every position, texts built character by character. The implementation must
// agree with it on every input.

namespace ref {

const std::string HALANT = "\u0B4D";

std::vector<Token> tokenize(std::string_view input, bool digits) {
  std::vector<Token> out;
  std::string_view rest = input;
  while (!rest.empty()) {
    if (rest.starts_with("^") || rest.starts_with("\\")) {
      out.push_back(Token::explicit_halant());
      rest.remove_prefix(1);
      continue;
    }
    bool done = false;
    for (const auto& row : PHONETIC_MODIFIERS) {
      if (rest.starts_with(row.typed)) {
        out.push_back(Token::modifier(row.output));
        rest.remove_prefix(row.typed.size());
        done = true;
        break;
      }
    }
    if (done) continue;
    if (rest.starts_with(".Dh")) {
      out.push_back(Token::consonant("\u0B22\u0B3C"));
      rest.remove_prefix(3);
      continue;
    }
    if (rest.starts_with("rri")) {
      out.push_back(Token::vowel("\u0B0B", "\u0B43"));
      rest.remove_prefix(3);
      continue;
    }
    for (const auto& row : PHONETIC_CONSONANTS) {
      if (rest.starts_with(row.typed)) {
        out.push_back(Token::consonant(row.output));
        rest.remove_prefix(row.typed.size());
        done = true;
        break;
      }
    }
    if (done) continue;
    for (const auto& row : PHONETIC_VOWELS) {
      if (rest.starts_with(row.typed)) {
        out.push_back(Token::vowel(row.independent, row.matra));
        rest.remove_prefix(row.typed.size());
        done = true;
        break;
      }
    }
    if (done) continue;
    std::size_t pos = 0;
    char32_t ch = next_scalar(rest, pos);
    rest.remove_prefix(pos);
    if (digits && ch >= U'0' && ch <= U'9') ch = 0x0B66 + (ch - U'0');
    out.push_back(Token::literal(ch));
  }
  return out;
}

std::string assimilate(std::string_view nasal, std::string_view next) {
  if (nasal != "ନ") return std::string(nasal);
  if (next == "କ" || next == "ଖ" || next == "ଗ" || next == "ଘ") return "ଙ";
  if (next == "ଚ" || next == "ଛ" || next == "ଜ" || next == "ଝ") return "ଞ";
  if (next == "ଟ" || next == "ଠ" || next == "ଡ" || next == "ଢ" || next == "ଡ଼" || next == "ଢ଼") return "ଣ";
  return "ନ";
}

std::string raw(std::string_view input, bool digits) {
  const auto tokens = tokenize(input, digits);
  std::string out;
  bool pending = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    switch (t.kind) {
      case Token::Kind::Consonant:
        if (pending) {
          out += HALANT;
          if (t.text == "ଯ") out += "ୟ";
          else if (t.text == "ୱ") out += "ବ";
          else out += t.text;
        } else {
          if (i + 1 < tokens.size() && tokens[i + 1].kind == Token::Kind::Consonant) out += assimilate(t.text, tokens[i + 1].text);
          else out += t.text;
          pending = true;
        }
        break;
      case Token::Kind::Vowel: out += pending ? t.matra : t.independent; pending = false; break;
      case Token::Kind::Modifier: out += t.text; pending = false; break;
      case Token::Kind::ExplicitHalant: out += HALANT; pending = false; break;
      case Token::Kind::Literal: out += encode_utf8(t.ch); pending = false; break;
    }
  }
  return out;
}

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (std::string_view(s).substr(i).starts_with(from)) {
      out += to;
      i += from.size();
    } else {
      out += s[i++];
    }
  }
  return out;
}

std::string normalize(std::string_view input) {
  std::string text(input);
  for (const auto& row : VOWEL_HIATUS_PAIRS)
    if (text.find(row.pattern) != std::string::npos) text = replace_all(text, row.pattern, row.replacement);
  for (const auto& row : VOWEL_HIATUS_SUFFIXES) {
    if (!text.ends_with(row.pattern)) continue;
    const std::string stem = text.substr(0, text.size() - row.pattern.size());
    if (stem.empty() || stem.ends_with('a') || stem.ends_with('A')) continue;
    text = stem + std::string(row.replacement);
    break;
  }
  return text;
}

std::string literal(std::string_view input, bool digits) { return raw(normalize(input), digits); }

std::string single_word(std::string_view word, bool digits) {
  for (const auto& e : PHONETIC_DICTIONARY)
    if (e.key == word) return std::string(e.renderings()[0]);
  return literal(word, digits);
}

bool boundary(char32_t c) {
  return is_white_space(c) || std::u32string_view(U"!\"(),:;?[]\u201C\u201D").find(c) != std::u32string_view::npos;
}

std::string whole(std::string_view input, bool digits) {
  const std::u32string chars = decode_utf8(input);
  bool any = false;
  for (const char32_t c : chars) any = any || boundary(c);
  if (!any) return single_word(input, digits);
  std::string out;
  std::u32string word;
  for (const char32_t c : chars) {
    if (boundary(c)) {
      if (!word.empty()) {
        out += single_word(encode_utf8(word), digits);
        word.clear();
      }
      out += encode_utf8(c);
    } else {
      word += c;
    }
  }
  if (!word.empty()) out += single_word(encode_utf8(word), digits);
  return out;
}

}  // namespace ref

// A small deterministic generator (the same sequence in both builds).
struct Rng {
  std::uint64_t s;
  std::uint32_t next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(s >> 33);
  }
  std::size_t below(std::size_t n) { return next() % n; }
};

// Pieces that exercise every rule, prefix clash and rewrite.
const std::vector<std::string_view>& pieces() {
  static const std::vector<std::string_view> p = [] {
    std::vector<std::string_view> v;
    for (const auto& r : PHONETIC_MODIFIERS) v.push_back(r.typed);
    for (const auto& r : PHONETIC_CONSONANTS) v.push_back(r.typed);
    for (const auto& r : PHONETIC_VOWELS) v.push_back(r.typed);
    for (const auto& r : VOWEL_HIATUS_PAIRS) v.push_back(r.pattern);
    for (const auto& r : VOWEL_HIATUS_SUFFIXES) v.push_back(r.pattern);
    for (const auto& e : PHONETIC_DICTIONARY) v.push_back(e.key);
    for (const std::string_view s :
         {"^", "\\", ".", ".Dh", "rri", "rr", "C", "K", "G", "P", "B", "J", "Q", "X", "Z", "q", "z", "F", "V",
          "0", "1", "9", " ", "?", "!", ",", "\t", "\"", "(", ")", "[", "]", ":", ";", "-", "\u201C", "\u201D",
          "\u00A0", "\u0B15", "\u200D", "\xFF", "\xE0\xAC", "nd", "th", "dh", "l", "t", "d", "n", "an", "in"})
      v.push_back(s);
    return v;
  }();
  return p;
}

std::vector<std::string> generated_inputs(std::size_t count, std::uint64_t seed) {
  Rng rng{seed};
  const auto& p = pieces();
  std::vector<std::string> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string s;
    const std::size_t n = 1 + rng.below(7);
    for (std::size_t j = 0; j < n; ++j) s += p[rng.below(p.size())];
    out.push_back(std::move(s));
  }
  return out;
}

TEST(PhoneticReference, AgreesOnAllShortStrings) {
  // Every string of up to three characters over the characters the tables use.
  const std::string_view alphabet = "aAbBcCdDeEghHiIjJkKlLmMnNoOprRsStTuUvwWxyY.^\\|~'1 ?";
  std::vector<std::string> inputs{""};
  for (const char a : alphabet) {
    inputs.emplace_back(1, a);
    for (const char b : alphabet) {
      inputs.push_back(std::string{a, b});
      for (const char c : alphabet) inputs.push_back(std::string{a, b, c});
    }
  }
  for (const auto& in : inputs) {
    for (const bool d : {false, true}) {
      ASSERT_EQ(tokenize_phonetic(in, d), ref::tokenize(in, d)) << in;
      ASSERT_EQ(phonetic_to_unicode_raw(in, d), ref::raw(in, d)) << in;
      ASSERT_EQ(phonetic_to_unicode(in, d), ref::whole(in, d)) << in;
    }
    ASSERT_EQ(normalize_odia_vowel_hiatus(in), ref::normalize(in)) << in;
  }
}

TEST(PhoneticReference, AgreesOnGeneratedTexts) {
  for (const auto& in : generated_inputs(10000, 0x5eed)) {
    for (const bool d : {false, true}) {
      ASSERT_EQ(tokenize_phonetic(in, d), ref::tokenize(in, d)) << in;
      ASSERT_EQ(phonetic_to_unicode_raw(in, d), ref::raw(in, d)) << in;
      ASSERT_EQ(phonetic_to_unicode_literal(in, d), ref::literal(in, d)) << in;
      ASSERT_EQ(transliterate_single_word(in, d), ref::single_word(in, d)) << in;
      ASSERT_EQ(phonetic_to_unicode(in, d), ref::whole(in, d)) << in;
    }
    ASSERT_EQ(normalize_odia_vowel_hiatus(in), ref::normalize(in)) << in;
  }
}

TEST(PhoneticReference, AgreesOnLongTexts) {
  Rng rng{0x10f7};
  const auto& p = pieces();
  for (int i = 0; i < 200; ++i) {
    std::string in;
    const std::size_t n = 40 + rng.below(120);
    for (std::size_t j = 0; j < n; ++j) in += p[rng.below(p.size())];
    for (const bool d : {false, true}) {
      ASSERT_EQ(phonetic_to_unicode_raw(in, d), ref::raw(in, d)) << in;
      ASSERT_EQ(phonetic_to_unicode_literal(in, d), ref::literal(in, d)) << in;
      ASSERT_EQ(phonetic_to_unicode(in, d), ref::whole(in, d)) << in;
    }
  }
  // The worst growth: x is one byte and twelve inside a conjunct.
  const std::string xs(1000, 'x');
  EXPECT_EQ(phonetic_to_unicode_raw(xs, false), ref::raw(xs, false));
  EXPECT_EQ(phonetic_to_unicode(xs + " " + xs, false), ref::whole(xs + " " + xs, false));
  const std::string invalid(500, '\xFF');
  EXPECT_EQ(phonetic_to_unicode(invalid, false), ref::whole(invalid, false));
}

TEST(PhoneticReference, AgreesOnDictionaryKeysAndTheirNeighbours) {
  for (const auto& e : PHONETIC_DICTIONARY) {
    const std::string k(e.key);
    for (const std::string& in : {k, k + "a", "a" + k, k.substr(1), k + " " + k, k + "?", "(" + k + ")"}) {
      for (const bool d : {false, true}) {
        EXPECT_EQ(transliterate_single_word(in, d), ref::single_word(in, d)) << in;
        EXPECT_EQ(phonetic_to_unicode(in, d), ref::whole(in, d)) << in;
      }
    }
  }
}

}  // namespace
