#pragma once
// The user's own words: the choices learned from what they commit (a Roman word and
// the Odia word they chose for it) and their personal dictionary of roman/odia pairs.
// Plain state and text forms; the files that keep them are desktop/settings'.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "core/lexicon.hpp"

namespace quillmark {

// The learned choices kept; beyond it the least recently used one goes.
inline constexpr std::size_t MAX_LEARNED_CHOICES = 5000;
inline constexpr std::size_t MAX_PERSONAL_WORDS = 20000;
// Longest Roman or Odia word kept, in bytes.
inline constexpr std::size_t MAX_USER_WORD_BYTES = 256;

struct PersonalWord {
  std::string roman;
  std::string odia;
  friend auto operator<=>(const PersonalWord&, const PersonalWord&) = default;
};

struct LearnedChoice {
  std::string roman;
  std::string odia;
  std::uint64_t last_used = 0;  // a counter, higher is more recent
  friend bool operator==(const LearnedChoice&, const LearnedChoice&) = default;
};

enum class AddWordResult { Added, AlreadyThere, Invalid, Full };
// Why a word was refused (Invalid, Full), in the words the route and the windows show.
std::string add_word_refusal(AddWordResult result);

struct ImportReport {
  std::size_t added = 0;
  std::size_t already_there = 0;
  std::size_t skipped = 0;          // malformed lines, or lines past the cap
  std::size_t first_skipped_line = 0;  // 1-based; 0 when none was skipped
};

// A Roman word as a dictionary key: printable ASCII without spaces, at most
// MAX_USER_WORD_BYTES.
bool is_valid_roman_word(std::string_view roman);
// An Odia word: UTF-8 with no white space or control character, at most
// MAX_USER_WORD_BYTES.
bool is_valid_odia_word(std::string_view odia);

// The texts of the parts that changed since the revisions given (what a saver writes).
struct UserWordsTexts {
  std::uint64_t learned_revision = 0;
  std::uint64_t dictionary_revision = 0;
  std::optional<std::string> learned;
  std::optional<std::string> dictionary;
};

class UserWords {
 public:
  // Learning. learn makes odia the first candidate for roman next time.
  void learn(std::string_view roman, std::string_view odia);
  const std::string* learned_for(std::string_view roman) const;
  // How many Roman words have this Odia word as their learned choice.
  std::uint32_t picks_of(std::string_view odia) const;
  // The Odia words learned for some Roman word whose loose key starts with units, as
  // (key units, odia) in that order.
  std::vector<std::pair<std::string_view, std::string_view>> picked_matching(std::string_view units) const;
  std::vector<LearnedChoice> learned_choices() const;  // most recent first
  void forget_learned();

  // The personal dictionary, kept sorted by roman, then odia.
  AddWordResult add_word(std::string_view roman, std::string_view odia);
  bool remove_word(std::string_view roman, std::string_view odia);
  const std::vector<PersonalWord>& personal_words() const { return personal_; }
  // Entries whose roman or odia contains needle (all for an empty needle), at most limit.
  std::vector<PersonalWord> search(std::string_view needle, std::size_t limit) const;
  bool is_personal(std::string_view odia) const;
  // Odia words of the entries whose roman is exactly this.
  std::vector<std::string_view> personal_for_roman(std::string_view roman) const;
  // Odia words of the entries whose loose key units equal / start with units.
  std::vector<std::string_view> personal_matching(std::string_view units, bool prefix) const;

  // Changes with every change of either part, so a saver knows when to write.
  std::uint64_t revision() const { return revision_; }
  std::uint64_t learned_revision() const { return learned_revision_; }
  std::uint64_t dictionary_revision() const { return dictionary_revision_; }

  // None when neither part changed since the revisions given.
  std::optional<UserWordsTexts> texts_since(std::uint64_t learned_revision, std::uint64_t dictionary_revision) const;

  // Text forms. The dictionary's is the exchange format: "roman<TAB>odia" lines.
  std::string learned_text() const;
  // Replaces the learned choices; an error (the text is not a learned-choices file)
  // leaves them as they were.
  std::expected<void, std::string> load_learned_text(std::string_view text);
  std::string dictionary_text() const;
  // Adds the valid lines (a byte-order mark, blank lines and "#" comments allowed);
  // loading a saved dictionary is importing it into an empty one.
  ImportReport import_dictionary(std::string_view text);

 private:
  void changed_learned();
  void unpick(const std::string& odia);
  void changed_dictionary();
  void rebuild_loose_index();

  std::map<std::string, LearnedChoice, std::less<>> learned_;  // by roman
  // Looked up for every word a suggestion considers: hashed.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> picks_;  // by odia
  std::set<std::pair<std::string, std::string>, std::less<>> picked_index_;  // (loose units, picked odia)
  std::uint64_t clock_ = 0;
  std::vector<PersonalWord> personal_;
  std::multimap<std::string, std::size_t, std::less<>> loose_index_;  // units -> index into personal_
  std::unordered_set<std::string, TextHash, std::equal_to<>> personal_odia_;
  std::uint64_t revision_ = 0;
  std::uint64_t learned_revision_ = 0;
  std::uint64_t dictionary_revision_ = 0;
};

}  // namespace quillmark
