#pragma once
// Real Odia words with how often they are used, and the loose key under which a Roman
// word typed without marking vowel length, retroflex letters, sibilants or aspiration
// finds them.
//
// A loose key has one unit per sound: a consonant class letter (the aspirated and
// unaspirated, dental and retroflex, the three sibilants, n and N, b, v and w, j, y and
// ya each fall together), or a vowel letter (a, i, u, e, o; diphthongs and the vocalic
// r as two units), the inherent a of a consonant written out. Candrabindu, visarga,
// nukta, halant and joiners have no unit. Beside each unit the key keeps the exact
// character it came from, so that closeness to what was typed can be measured.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

struct LooseKey {
  std::string units;     // one class letter per unit; '#' for a character no word has
  // The character each unit came from: 0 for an inherent a, a nukta letter as its
  // precomposed form (or a private-use code), U+FFFD beyond the 16-bit range.
  std::u16string exact;
  // The last unit is the inherent a of a final consonant: a longer word may go on
  // from the consonant with another vowel, so completions match without it.
  bool ends_in_inherent_a = false;

  friend bool operator==(const LooseKey&, const LooseKey&) = default;
};

// The loose key of an Odia Unicode text.
LooseKey loose_key_of_odia(std::string_view odia);

// The loose key of a Roman word as the phonetic layout reads it (its rendering without
// normalisation or dictionary, the break key splitting it into parts rendered alone).
LooseKey loose_key_of_roman(std::string_view roman);

// One word of a lexicon, viewed where the lexicon keeps it.
struct LexiconWord {
  std::string_view odia;
  std::uint32_t count = 0;  // uses in the counted text; 0 when never seen there
  std::string_view units;   // its loose key
  std::u16string_view exact;
};

// Longer lines of a lexicon file are no words.
inline constexpr std::size_t MAX_LEXICON_WORD_BYTES = 1024;

class Lexicon {
 public:
  Lexicon() = default;
  // From the lexicon file's text: "# " comment lines, then "WORD" or "WORD<TAB>COUNT"
  // lines. Lines that are empty, not UTF-8 or carry a malformed count are skipped;
  // a word given twice keeps its first line.
  static Lexicon parse(std::string_view text);

  std::size_t size() const { return slots_.size(); }
  LexiconWord word(std::size_t index) const;
  bool contains(std::string_view odia) const { return find(odia) < size(); }
  // The word's count; 0 for a word the lexicon lacks.
  std::uint32_t count_of(std::string_view odia) const;

  // Indices of the words whose key units equal `units`.
  std::span<const std::uint32_t> exact(std::string_view units) const;
  // Indices of the words whose key units start with `units` (the exact ones among them).
  std::span<const std::uint32_t> starting_with(std::string_view units) const;

 private:
  // Every word's texts sit end to end in three buffers (some 50,000 words take a few
  // MB this way, where a string apiece took four times as much).
  struct Slot {
    std::uint32_t odia_at = 0;
    std::uint32_t key_at = 0;
    std::uint32_t count = 0;
    std::uint16_t odia_len = 0;
    std::uint8_t key_len = 0;
  };
  std::size_t find(std::string_view odia) const;  // size() when absent
  std::string_view units_of(std::uint32_t i) const { return {units_.data() + slots_[i].key_at, slots_[i].key_len}; }
  std::string_view odia_of(std::uint32_t i) const { return {odia_.data() + slots_[i].odia_at, slots_[i].odia_len}; }

  std::string odia_;
  std::string units_;
  std::u16string exact_;
  std::vector<Slot> slots_;             // sorted by odia
  std::vector<std::uint32_t> by_key_;   // sorted by key units, then by odia
};

// The lexicon the program ships, read from its embedded file on first use (thread-safe;
// some 20 ms, so the program reads it at start-up, off the hook thread).
const Lexicon& shipped_lexicon();
// The embedded file itself.
std::string_view shipped_lexicon_text();

}  // namespace quillmark
