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
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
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

// The exact characters of a lexicon word's key, kept one byte each.
class ExactUnits {
 public:
  // The codes: 0x0B00 + code below NUKTA_LETTERS; from it, the private-use nukta
  // letters; the inherent a; WIDE for anything else, kept aside.
  static constexpr std::uint8_t NUKTA_LETTERS = 0x80;
  static constexpr std::uint8_t INHERENT_A = 0xFE;
  static constexpr std::uint8_t WIDE = 0xFF;

  ExactUnits() = default;
  ExactUnits(const std::uint8_t* codes, std::size_t size, std::span<const std::pair<std::uint32_t, char16_t>> wide,
             std::uint32_t at)
      : codes_(codes), size_(size), wide_(wide), at_(at) {}
  std::size_t size() const { return size_; }
  char16_t operator[](std::size_t i) const {
    // Inline for the common codes: a character of the Odia block, the inherent a.
    const std::uint8_t code = codes_[i];
    if (code < NUKTA_LETTERS) return static_cast<char16_t>(0x0B00 + code);
    return code == INHERENT_A ? u'\0' : rare(i);
  }

 private:
  char16_t rare(std::size_t i) const;

  const std::uint8_t* codes_ = nullptr;
  std::size_t size_ = 0;
  std::span<const std::pair<std::uint32_t, char16_t>> wide_;  // see Lexicon::wide_
  std::uint32_t at_ = 0;                                       // where codes_ starts among all the codes
};

// One word of a lexicon, viewed where the lexicon keeps it.
struct LexiconWord {
  std::string_view odia;
  std::uint32_t count = 0;  // uses in the counted text; 0 when never seen there
  std::string_view units;   // its loose key
  ExactUnits exact;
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
  // The same, viewing the words in `text` instead of a copy: the text must outlive the
  // lexicon (the embedded file does).
  static Lexicon parse_in_place(std::string_view text);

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
  // Some 50,000 words: each word's key units and exact codes sit end to end in one
  // buffer apiece, and its Odia text is not copied but viewed in the text it was
  // parsed from (the embedded file, or a copy the lexicon owns).
  struct Slot {
    std::uint32_t odia_at = 0;
    std::uint32_t key_at = 0;
    std::uint32_t count = 0;
    std::uint16_t odia_len = 0;
    std::uint8_t key_len = 0;
  };
  std::size_t find(std::string_view odia) const;  // size() when absent
  std::string_view units_of(std::uint32_t i) const { return {units_.data() + slots_[i].key_at, slots_[i].key_len}; }
  std::string_view odia_of(std::uint32_t i) const { return {text_ + slots_[i].odia_at, slots_[i].odia_len}; }

  std::shared_ptr<const std::string> owned_;  // the text parsed, unless it outlives the lexicon
  const char* text_ = nullptr;
  std::string units_;
  std::vector<std::uint8_t> exact_;  // one ExactUnits code per unit
  // The exact characters no code holds, by their place in exact_ (a few words at most).
  std::vector<std::pair<std::uint32_t, char16_t>> wide_;
  std::vector<Slot> slots_;             // sorted by odia
  std::vector<std::uint32_t> by_key_;   // sorted by key units, then by odia
};

// The lexicon the program ships, read from its embedded file on first use (thread-safe;
// some 20 ms and 2 MB, so the program reads it only while "Suggest words" is on, and
// off the hook thread).
const Lexicon& shipped_lexicon();
// The shipped lexicon once it has been read, else null: never reads it, never waits.
const Lexicon* shipped_lexicon_if_read();
// The embedded file itself.
std::string_view shipped_lexicon_text();

}  // namespace quillmark
