// Learning the words of a text: which words a text holds, and what goes into the
// personal dictionary for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lexicon.hpp"
#include "core/phonetic.hpp"
#include "core/text.hpp"
#include "core/word_learning.hpp"

using namespace quillmark;

namespace {

using Words = std::vector<std::string>;

TEST(WordLearning, TheOdiaWordsOfATextInTheEnginesForms) {
  const struct {
    const char* what;
    std::string_view text;
    Words want;
  } cases[] = {
      {"spaces, punctuation, danda, Latin and digits end words", "ଭଉଣୀ, ଘର।ଆଜି abc ୧୨ ମୁଁ!ଭଉଣୀ", {"ଭଉଣୀ", "ଘର", "ଆଜି", "ମୁଁ"}},
      {"precomposed flap and ୱ's other letter", "\u0B13\u0B5C\u0B3F\u0B06 \u0B26\u0B4D\u0B35\u0B3E\u0B30\u0B3E",
       {"ଓଡ଼ିଆ", "ଦ୍ୱାରା"}},
      {"the o sign in its parts, the ya-phala as ଯ", "\u0B17\u0B47\u0B3E\u0B32 \u0B2C\u0B3E\u0B15\u0B4D\u0B2F",
       {"ଗୋଲ", "ବାକ୍ୟ"}},
      {"joiners inside a word go, at its edges they are no word", "\u200Dକ\u200C୍ଷ\u200D", {"କ୍ଷ"}},
      {"nothing Odia", "Hello, world 12", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(odia_words_of(c.text).words, c.want) << c.what;
}

TEST(WordLearning, DistinctWordsPastTheCapAreCountedNotKept) {
  std::string text;
  // Distinct words from three letters: enough to pass the cap.
  const std::u32string letters = U"କଖଗଘଚଛଜଝଟଠଡଢଣତଥଦଧନପଫବଭମଯରଲଶଷସହ";
  const std::u32string signs = U"ାିୀୁ";
  const std::size_t made = MAX_LEARN_WORDS + 5;
  for (std::size_t i = 0; i < made; ++i) {
    std::size_t n = i;
    std::u32string word;
    // The low digit of i in base letters.size() is written first, and what is left of n after
    // three letters picks the vowel sign. With 30 letters, i = 31 gives letters 1, 1 and 0 and
    // sign 0. The words stay distinct up to letters cubed times signs, which a larger cap must not
    // pass.
    for (int k = 0; k < 3; ++k, n /= letters.size()) word += letters[n % letters.size()];
    word += signs[n % signs.size()];
    text += encode_utf8(word) + " ";
  }
  // Each word ends in a space, so the last word of the first copy does not run into the first of
  // the second. The second copy also meets the five words past the cap again, and they must still
  // count as five, not ten.
  const TextWords words = odia_words_of(text + text);  // repeated words count once
  EXPECT_EQ(words.words.size(), MAX_LEARN_WORDS);
  EXPECT_EQ(words.beyond_cap, made - MAX_LEARN_WORDS);
}

TEST(WordLearning, AddsTheUnknownWordsUnderASpellingThatTypesThem) {
  Lexicon lexicon = Lexicon::parse("ଭଉଣୀ\t10\nଘର\t5\n");
  UserWords dictionary;
  ASSERT_EQ(dictionary.add_word("gola", "ଗୋଲ"), AddWordResult::Added);
  // Known: two in the lexicon, one in the dictionary; new: two; no spelling: ଙ alone.
  const TextWords words = odia_words_of("ଭଉଣୀ ଘର ଗୋଲ ସମସ୍ତ ଦ୍ୱାରା \u0B19");
  // The plan is made from the lexicon alone; that ଗୋଲ is known already can come out only when the
  // plan is applied to the dictionary.
  const LearnPlan plan = plan_learning(words, lexicon);
  const LearnReport report = apply_learning(plan, dictionary);
  EXPECT_EQ(report.added, 2u);
  EXPECT_EQ(report.known, 3u);
  EXPECT_EQ(report.skipped, 1u);
  for (const PersonalWord& w : dictionary.personal_words())
    EXPECT_EQ(transliterate_single_word(w.roman, false), w.odia) << w.roman;
  EXPECT_EQ(dictionary.personal_for_roman("samasta"), std::vector<std::string_view>{"ସମସ୍ତ"});
  EXPECT_EQ(dictionary.personal_for_roman("d^waaraa"), std::vector<std::string_view>{"ଦ୍ୱାରା"});
  // Learning the same text again adds nothing.
  const LearnReport again = apply_learning(plan_learning(words, lexicon), dictionary);
  EXPECT_EQ(again.added, 0u);
  // The three known before plus the two just added; ଙ has no spelling and is still not among them.
  EXPECT_EQ(again.known, 5u);
  EXPECT_EQ(learn_report_summary(report), "Learned 2 new words (3 already known, 1 skipped).");
  EXPECT_EQ(learn_report_summary({1, 0, 0}), "Learned 1 new word (0 already known, 0 skipped).");
}

TEST(WordLearning, AFullDictionarySkipsTheRest) {
  UserWords dictionary;
  std::string lines;
  // Distinct spellings of one Odia word count as separate entries, so this leaves exactly one free
  // place for the two words below.
  for (std::size_t i = 0; i + 1 < MAX_PERSONAL_WORDS; ++i) lines += "w" + std::to_string(i) + "\tକ\n";
  ASSERT_EQ(dictionary.import_dictionary(lines).added, MAX_PERSONAL_WORDS - 1);
  const LearnReport r = apply_learning(plan_learning(odia_words_of("ସମସ୍ତ ଦ୍ୱାରା"), Lexicon()), dictionary);
  EXPECT_EQ(r.added, 1u);
  EXPECT_EQ(r.skipped, 1u);
}

}  // namespace
