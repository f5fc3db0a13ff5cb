#pragma once
// Learning the words of a text: its Odia words in the forms the engine writes, and the
// ones neither the lexicon nor the personal dictionary knows added to the dictionary
// under the Roman spelling that types them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/lexicon.hpp"
#include "core/user_words.hpp"

namespace quillmark {

// The most distinct words read from one text; the rest count as skipped.
inline constexpr std::size_t MAX_LEARN_WORDS = 100000;

// The Odia word in the forms of the lexicon: NFC (ୋ, ୈ, ୌ composed; ଡ଼ and ଢ଼ as letter
// and nukta), ଵ as ୱ, ଯ with nukta as ୟ, the ya-phala as ୟ, joiners dropped.
std::string normalize_odia_word(std::string_view word);

struct TextWords {
  std::vector<std::string> words;  // distinct, normalised, first seen first
  std::size_t beyond_cap = 0;      // distinct words past MAX_LEARN_WORDS
};

// The runs of Odia letters, signs and marks of the text (with the joiners between them);
// digits, danda and everything else end a word.
TextWords odia_words_of(std::string_view text);

// What learning a text did: words added, words already known (lexicon or dictionary),
// words skipped (no Roman spelling types them, or past a cap).
struct LearnReport {
  std::size_t added = 0;
  std::size_t known = 0;
  std::size_t skipped = 0;
};

// The words to add, spelled, apart from the dictionary (so it can run outside its lock).
struct LearnPlan {
  std::vector<PersonalWord> to_add;  // not in the lexicon, each with its spelling
  LearnReport report;                // known: in the lexicon; skipped: no spelling, past a cap
};
LearnPlan plan_learning(const TextWords& words, const Lexicon& lexicon);

// Adds the plan's words the dictionary lacks (by their Odia); a full dictionary skips the rest.
LearnReport apply_learning(const LearnPlan& plan, UserWords& words);

// "Learned 3 new words (40 already known, 1 skipped)." for a status line.
std::string learn_report_summary(const LearnReport& report);

}  // namespace quillmark
