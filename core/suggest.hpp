#pragma once
// Word suggestions for the Roman word being typed: the lexicon's and the user's words
// that it spells loosely, ranked, and their place among the phonetic candidates.
// Pure functions; safe on any thread.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/lexicon.hpp"
#include "core/user_words.hpp"

namespace quillmark {

// The switches of suggestions and learning; all off leaves every candidate list and
// every key's result as the phonetic layout alone gives them.
struct SuggestSettings {
  bool suggest = false;     // "Suggest words"
  bool learn = false;       // "Learn from my choices"
  bool best_first = false;  // "Best suggestion first"
  friend bool operator==(const SuggestSettings&, const SuggestSettings&) = default;
};

// The switches a new user starts with.
inline constexpr SuggestSettings DEFAULT_SUGGEST_SETTINGS{true, true, false};

inline constexpr std::size_t MAX_SUGGESTED_CANDIDATES = 9;
// Completions are looked for once the word has this many loose units: before that
// nearly every word would complete it.
inline constexpr std::size_t MIN_COMPLETION_UNITS = 3;

// The words that the Roman word spells loosely, best first, at most limit: the
// personal dictionary's words for exactly this Roman word, then words of the same
// length (a word of the list with an ending joined after those of the list, two words
// of the list written as one after those), then completions of longer words; within
// each, by the user's picks, then frequency weighed against closeness to the rendering
// of what was typed (a word twice as frequent is worth one letter nearer; a mark the
// user typed, an aspirate's h or a long vowel, is worth three).
std::vector<std::string> suggest_words(std::string_view roman, const Lexicon& lexicon, const UserWords& user,
                                       std::size_t limit = MAX_SUGGESTED_CANDIDATES);

// The candidate list with the suggestions placed: first the learned choice when there
// is one, else the best suggestion when best_first and the phonetic first is no word in
// use, else the phonetic first; then the best suggestion that differs from the first;
// then the other phonetic candidates; then the other suggestions; no repeats, at most
// MAX_SUGGESTED_CANDIDATES.
std::vector<std::string> place_suggestions(std::span<const std::string> phonetic,
                                           std::span<const std::string> suggestions, const std::string* learned,
                                           bool best_first, bool phonetic_first_is_word);

// Which candidates the bar marks as suggestions: those that are not among the layout's
// own readings of the word (a learned choice that is one of them stays unmarked).
std::vector<bool> suggestion_marks(std::span<const std::string> candidates, std::span<const std::string> phonetic);

// The whole candidate list of a Roman word under the switches: exactly
// generate_phonetic_candidates when suggest and learn are both off. marks, when given,
// receives the list's suggestion_marks.
std::vector<std::string> suggested_candidates(std::string_view roman, bool convert_digits,
                                              const SuggestSettings& settings, const Lexicon& lexicon,
                                              const UserWords& user, std::vector<bool>* marks = nullptr);

}  // namespace quillmark
