// Phonetic candidates. Examples, the list's invariants,
// and the implementation against a literal reference of the algorithm (which
// renders every step even when the list is full).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/phonetic.hpp"

using namespace quillmark;

namespace {

using List = std::vector<std::string>;

struct Case {
  std::string_view word;
  bool digits;
  List out;
};

TEST(Candidates, Examples) {
  const Case cases[] = {
      {"", false, {}},
      {"mun", false, {"ମୁଁ", "ମୁନ", "ମୂନ", "ମୁଣ", "ମୁନ୍"}},
      {"kan", false, {"କଣ", "କଁ", "କାନ", "କନ", "କଂ"}},
      {"bada", false, {"ବଡ଼", "ବଦ", "ବାଦ", "ବଡ", "ବଦ୍"}},
      // bhai, kaa and khaibi had a free place; a break after the consonant's a fills it.
      {"bhai", false, {"ଭାଇ", "ଭାଈ", "ଭୈ", "ଭୈ୍", "ଭଇ"}},
      {"aaji", false, {"ଆଜି", "ଅଜି", "ଆଜି୍"}},
      {"k", false, {"କ", "କ୍"}},
      {"kaa", false, {"କା", "କା୍", "କଅ"}},
      {"kha", false, {"ଖ", "ଖ୍"}},
      {"an", false, {"ଅନ", "ଅଁ", "ଅଂ", "ଅଣ", "ଅନ୍"}},
      {"ban", false, {"ବନ", "ବଁ", "ବଂ", "ବଣ", "ବନ୍"}},
      {"kiin", false, {"କୀନ", "କୀଁ", "କୀଂ", "କୀଣ", "କୀନ୍"}},
      {"n", false, {"ନ", "ଣ", "ନ୍"}},
      {"bn", false, {"ବ୍ନ", "ବ୍ଣ", "ବ୍ନ୍"}},
      {"dala", false, {"ଦଲ", "ଦଳ", "ଡ଼ଲ", "ଡଲ", "ଦଲ୍"}},
      {"banda", false, {"ବନ୍ଦ", "ବଣ୍ଡ", "ବଣ୍ଦ", "ବନ୍ଦ୍"}},
      {"tata", false, {"ତତ", "ଟଟ", "ତତ୍"}},
      {"thata", false, {"ଥତ", "ଥତ୍"}},
      {"lila", false, {"ଲିଲ", "ଳିଳ", "ଲିଲ୍"}},
      {"khaibi", false, {"ଖାଇବି", "ଖାଈବି", "ଖୈବି", "ଖାଇବି୍", "ଖଇବି"}},
      {"^", false, {"୍"}},
      {"ka1", false, {"କ1", "କ1୍"}},
      {"ka1", true, {"କ୧", "କ୧୍"}},
      // Further consequences of the steps.
      {"paIsa", false, {"ପାଇସ", "ପଈସ", "ପାଇସ୍"}},        // step 4: the raw rendering differs
      {"k^", false, {"କ୍"}},                              // literal already ends with the halant
      {"dhala", false, {"ଧଲ", "ଧଳ", "ଧଲ୍"}},               // dh: no d forms
      {"nd", false, {"ନ୍ଦ", "ଣ୍ଡ", "ଣ୍ଦ", "ନ୍ଦ୍"}},
      {"?", false, {"?", "?୍"}},
      {"mu", false, {"ମୁ", "ମୁଁ", "ମୂ", "ମୁ୍"}},
      {"in", false, {"ଇନ", "ଇଁ", "ଇଂ", "ଇଣ", "ଇନ୍"}},
      {"Mun", false, {"ଂଉନ", "ଂଉଁ", "ଂଉଂ", "ଂଉଣ", "ଂଉନ୍"}},
      // Free places: the halant typed before y and w after a consonant, then a break
      // after each consonant's a that ai, au or aa would swallow, one at a time.
      {"hauchhi", false, {"ହୌଛି", "ହୌଛି୍", "ହଉଛି"}},
      {"hairaaNa", false, {"ହୈରାଣ", "ହୈରାଣ୍", "ହଇରାଣ", "ହୈରଅଣ"}},
      {"dwaaraa", false, {"ଦ୍ବାରା", "ଡ଼୍ବାରା", "ଡ୍ବାରା", "ଦ୍ବାରା୍", "ଦ୍ୱାରା"}},
      {"kyaa", false, {"କ୍ୟା", "କ୍ୟା୍", "କ୍ଯା", "କ୍ୟଅ"}},
      {"kYaa", false, {"କ୍ୟା", "କ୍ୟା୍", "କ୍ୟଅ"}},       // Y is ୟ either way
      {"gyaai", false, {"ଜ୍ଞାଇ", "ଜ୍ଞାଇ୍", "ଜ୍ଞଐ"}},       // gy is one letter, not g and y
      {"aai", false, {"ଆଇ", "ଆଇ୍"}},                      // no consonant before the a
      {"khaAi", false, {"ଖାଇ", "ଖାଇ୍"}},                  // aA is typed as a long a
      {"hau", false, {"ହଉ", "ହାଉ", "ହୌ", "ହୌ୍"}},          // the break gives ହଉ, held already
      // Syllable breaks: the parts before the last are literal, the last one is a word.
      {"ha`uchhi", false, {"ହଉଛି", "ହଉଛି୍"}},
      {"ha`u", false, {"ହଉ", "ହଉ୍"}},
      {"k`mun", false, {"କମୁଁ", "କମୁନ", "କମୂନ", "କମୁଣ", "କମୁନ୍"}},
      {"mun`a", false, {"ମୁନଅ", "ମୁନଅ୍"}},
      {"ka`1", true, {"କ୧", "କ୧୍"}},
      {"ha`", false, {"ହ", "ହ୍"}},                       // a final break shows the word before it
      {"mun`", false, {"ମୁଁ", "ମୁନ", "ମୂନ", "ମୁଣ", "ମୁନ୍"}},
      {"ha``", false, {"ହ`", "ହ`୍"}},                    // two backticks type one
      {"ha```u", false, {"ହ`ଉ", "ହ`ଉ୍"}},
      {"`ha", false, {"`ହ", "`ହ୍"}},                     // at the start: punctuation
      {"``", false, {"``", "``୍"}},
      {"`", false, {"`", "`୍"}},
  };
  for (const auto& c : cases) EXPECT_EQ(generate_phonetic_candidates(c.word, c.digits), c.out) << c.word;
}

TEST(Candidates, PushUnique) {
  List list;
  push_unique(list, "");
  EXPECT_TRUE(list.empty());
  push_unique(list, "କ");
  push_unique(list, "କ");
  EXPECT_EQ(list, (List{"କ"}));
  for (const std::string_view s : {"ଖ", "ଗ", "ଘ", "ଙ", "ଚ", "କ"}) push_unique(list, s);
  EXPECT_EQ(list, (List{"କ", "ଖ", "ଗ", "ଘ", "ଙ"}));
  // Exact texts: a different normalisation form is a different text.
  List other{"ଡ଼"};
  push_unique(other, "\u0B5C");
  EXPECT_EQ(other.size(), 2u);
}

// ---------------------------------------------------------------------------
// Literal reference: every step, in order, each rendering made from scratch.

namespace ref {

std::string replaced(std::string_view s, char from, std::string_view to) {
  std::string out;
  for (const char c : s) {
    if (c == from) out += to;
    else out += c;
  }
  return out;
}

void push(List& list, const std::string& c) {
  if (c.empty() || list.size() >= 5) return;
  for (const auto& x : list)
    if (x == c) return;
  list.push_back(c);
}

List candidates(std::string_view raw, bool digits) {
  List list;
  if (raw.empty()) return list;
  const auto lit = [&](std::string_view s) { return phonetic_to_unicode_literal(s, digits); };
  // A part (its backticks are literal ones) as one word.
  const auto word = [&](std::string_view s) {
    const PhoneticDictionaryEntry* e = find_phonetic_dictionary_entry(s);
    return e != nullptr ? std::string(e->renderings()[0]) : lit(s);
  };
  for (const auto& e : PHONETIC_DICTIONARY)
    if (e.key == raw)
      for (const auto r : e.renderings()) push(list, std::string(r));
  const std::string literal = lit(raw);
  push(list, literal);
  push(list, phonetic_to_unicode_raw(raw, digits));
  const auto has = [&](std::string_view p) { return raw.find(p) != std::string_view::npos; };
  if (raw.size() >= 2 && raw.back() == 'n' && std::string_view("AIUaeiou").find(raw[raw.size() - 2]) != std::string_view::npos) {
    const std::string_view stem = raw.substr(0, raw.size() - 1);
    push(list, lit(stem) + "\u0B01");
    push(list, lit(stem) + "\u0B02");
  }
  if (has("l")) push(list, lit(replaced(raw, 'l', "L")));
  if (has("t") && !has("th")) push(list, lit(replaced(raw, 't', "T")));
  if (has("d") && !has("dh")) {
    const std::string alt_retro = replaced(raw, 'd', "D");
    if (has("nd")) {
      push(list, lit(alt_retro));
    } else {
      push(list, lit(replaced(raw, 'd', ".D")));
      push(list, lit(alt_retro));
    }
  }
  if (has("n")) push(list, lit(replaced(raw, 'n', "N")));
  if (!literal.ends_with("\u0B4D")) push(list, literal + "\u0B4D");
  // Where a token starts at p after a consonant token: the tokens of the two halves
  // are those of the whole.
  const auto tokens = [&](std::string_view s) { return tokenize_phonetic(s, false); };
  const auto after_consonant = [&](std::size_t p) {
    std::vector<Token> before = tokens(raw.substr(0, p));
    const std::vector<Token> after = tokens(raw.substr(p));
    if (before.empty() || before.back().kind != Token::Kind::Consonant || after.empty()) return false;
    before.insert(before.end(), after.begin(), after.end());
    return before == tokens(raw);
  };
  std::string halants;
  bool halant_added = false;
  for (std::size_t p = 0; p < raw.size(); ++p) {
    const std::vector<Token> after = tokens(raw.substr(p));
    if (p > 0 && after_consonant(p) && after.front().kind == Token::Kind::Consonant &&
        (after.front().text == "\u0B2F" || after.front().text == "\u0B71")) {
      halants += '^';
      halant_added = true;
    }
    halants += raw[p];
  }
  if (halant_added) push(list, lit(halants));
  for (std::size_t p = 1; p + 1 < raw.size(); ++p) {
    const std::string_view two = raw.substr(p, 2);
    if ((two == "ai" || two == "au" || two == "aa") && after_consonant(p) &&
        tokens(raw.substr(p)).front().kind == Token::Kind::Vowel)
      push(list, lit(raw.substr(0, p + 1)) + word(raw.substr(p + 1)));
  }
  return list;
}

// A word with backticks: split by hand, then the parts as above.
List word_candidates(std::string_view raw, bool digits) {
  std::vector<std::string> parts{""};
  std::size_t i = 0;
  while (i < raw.size() && raw[i] == '`') parts.back() += raw[i++];
  for (; i < raw.size(); ++i) {
    if (raw[i] != '`') {
      parts.back() += raw[i];
    } else if (i + 1 < raw.size() && raw[i + 1] == '`') {
      parts.back() += '`';
      ++i;
    } else {
      parts.emplace_back();
    }
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  std::string lead;
  for (std::size_t p = 0; p + 1 < parts.size(); ++p) lead += phonetic_to_unicode_literal(parts[p], digits);
  List list = candidates(parts.back(), digits);
  for (auto& c : list) c = lead + c;
  return list;
}

}  // namespace ref

void expect_well_formed(const List& list, std::string_view word) {
  EXPECT_LE(list.size(), 5u) << word;
  EXPECT_EQ(list.empty(), word.empty()) << word;
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_FALSE(list[i].empty()) << word;
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(list[i], list[j]) << word;
  }
}

TEST(CandidatesReference, AgreesOnShortWords) {
  const std::string_view alphabet = "aAbdDeEhiIklLnNoOrRstTuUwy.^`1 ";
  std::vector<std::string> words{""};
  for (const char a : alphabet) {
    words.emplace_back(1, a);
    for (const char b : alphabet) {
      words.push_back(std::string{a, b});
      for (const char c : alphabet) words.push_back(std::string{a, b, c});
    }
  }
  for (const auto& w : words) {
    for (const bool d : {false, true}) {
      const List got = generate_phonetic_candidates(w, d);
      ASSERT_EQ(got, ref::word_candidates(w, d)) << w;
      expect_well_formed(got, w);
    }
  }
}

TEST(CandidatesReference, AgreesOnGeneratedWords) {
  std::vector<std::string_view> pieces;
  for (const auto& e : PHONETIC_DICTIONARY) pieces.push_back(e.key);
  for (const auto& r : VOWEL_HIATUS_SUFFIXES) pieces.push_back(r.pattern);
  for (const auto& r : VOWEL_HIATUS_PAIRS) pieces.push_back(r.pattern);
  for (const std::string_view s : {"a", "aa", "i", "u", "n", "N", "nd", "d", "dh", "D", ".D", "t", "th", "T", "l", "L",
                                   "k", "kh", "g", "ch", "chh", "j", "p", "b", "m", "y", "r", "s", "sh", "h", "an",
                                   "in", "un", "An", "In", "Un", "en", "on", "^", "~", "M", "H", "1", "7", "x", "w", "W", "y", "Y", "gy",
                                   "ai", "au", "`", "``"})
    pieces.push_back(s);
  std::uint64_t s = 0x1234;
  const auto below = [&](std::size_t n) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>((s >> 33) % n);
  };
  for (int i = 0; i < 20000; ++i) {
    std::string w;
    const std::size_t n = 1 + below(6);
    for (std::size_t j = 0; j < n; ++j) w += pieces[below(pieces.size())];
    for (const bool d : {false, true}) {
      const List got = generate_phonetic_candidates(w, d);
      ASSERT_EQ(got, ref::word_candidates(w, d)) << w;
      expect_well_formed(got, w);
    }
  }
}

TEST(CandidatesReference, AgreesOnLongWords) {
  // Beyond the stack room for the usual word.
  for (const std::string_view piece : {"x", "nd", "ladi", "kaIlan", "tadinlaibi", "\xFF", "kwaa`i", "hau"}) {
    std::string w;
    while (w.size() < 600) w += piece;
    for (const std::string& word : {w, w + "n", w + "aibi", w + "an"}) {
      EXPECT_EQ(generate_phonetic_candidates(word, false), ref::word_candidates(word, false)) << piece;
      EXPECT_EQ(generate_phonetic_candidates(word, true), ref::word_candidates(word, true)) << piece;
    }
  }
}

TEST(CandidatesReference, AgreesOnEveryDictionaryKey) {
  for (const auto& e : PHONETIC_DICTIONARY) {
    const List got = generate_phonetic_candidates(e.key, false);
    EXPECT_EQ(got, ref::word_candidates(e.key, false)) << e.key;
    EXPECT_EQ(got.front(), e.renderings()[0]) << e.key;
    // Every prefix of a key, as the word grows key by key.
    for (std::size_t n = 1; n <= e.key.size(); ++n) {
      const std::string_view w = e.key.substr(0, n);
      EXPECT_EQ(generate_phonetic_candidates(w, true), ref::word_candidates(w, true)) << w;
    }
  }
}

}  // namespace
