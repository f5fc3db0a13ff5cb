#pragma once
// Phonetic Roman-to-Odia transliteration and the candidate list of
// alternative renderings for the word being typed.
//
// Pure functions over immutable static tables: safe on any thread, none can
// fail. Texts are UTF-8; matching is on the UTF-8 text and case-sensitive.
// Invalid UTF-8 is read as U+FFFD, one byte at a time (core/text.hpp).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

// ---------------------------------------------------------------------------
// Tables, tried in row order (first match wins). Every typed sequence
// is ASCII; every output is Odia Unicode (UTF-8). The texts are static.

struct PhoneticRule {
  std::string_view typed;
  std::string_view output;
};

struct PhoneticVowelRule {
  std::string_view typed;
  std::string_view independent;  // the independent vowel letter
  std::string_view matra;        // the dependent vowel sign; empty for a
};

inline constexpr std::size_t PHONETIC_MAX_RENDERINGS = 5;

struct PhoneticDictionaryEntry {
  std::string_view key;
  std::uint8_t count;  // 2 to 5
  std::array<std::string_view, PHONETIC_MAX_RENDERINGS> slots;

  // The renderings, preferred first.
  constexpr std::span<const std::string_view> renderings() const { return {slots.data(), count}; }
};

struct PhoneticRewrite {
  std::string_view pattern;
  std::string_view replacement;
};

extern const std::array<PhoneticRule, 10> PHONETIC_MODIFIERS;
extern const std::array<PhoneticRule, 67> PHONETIC_CONSONANTS;
extern const std::array<PhoneticVowelRule, 20> PHONETIC_VOWELS;
extern const std::array<PhoneticDictionaryEntry, 72> PHONETIC_DICTIONARY;
extern const std::array<PhoneticRewrite, 11> VOWEL_HIATUS_PAIRS;
extern const std::array<PhoneticRewrite, 22> VOWEL_HIATUS_SUFFIXES;

// Fixed characters (UTF-8).
inline constexpr std::string_view ODIA_HALANT = "\u0B4D";
inline constexpr std::string_view ODIA_CANDRABINDU = "\u0B01";
inline constexpr std::string_view ODIA_ANUSVARA = "\u0B02";

// ---------------------------------------------------------------------------
// Tokens

// The unit produced by the tokenizer. Its texts are static, held by the
// program's tables for as long as it runs; a token owns no memory.
struct Token {
  enum class Kind : std::uint8_t { Consonant, Vowel, Modifier, ExplicitHalant, Literal };

  Kind kind = Kind::Literal;
  std::string_view text;         // Consonant, Modifier: the output text
  std::string_view independent;  // Vowel: the independent letter
  std::string_view matra;        // Vowel: the sign (empty for a)
  char32_t ch = 0;               // Literal: the character copied through

  static constexpr Token consonant(std::string_view t) { return {Kind::Consonant, t, {}, {}, 0}; }
  static constexpr Token vowel(std::string_view ind, std::string_view sign) {
    return {Kind::Vowel, {}, ind, sign, 0};
  }
  static constexpr Token modifier(std::string_view t) { return {Kind::Modifier, t, {}, {}, 0}; }
  static constexpr Token explicit_halant() { return {Kind::ExplicitHalant, {}, {}, {}, 0}; }
  static constexpr Token literal(char32_t c) { return {Kind::Literal, {}, {}, {}, c}; }

  friend constexpr bool operator==(const Token&, const Token&) = default;
};

// ---------------------------------------------------------------------------
// Transliteration. convert_digits carries TypingConfig::odia_numerals.

std::vector<Token> tokenize_phonetic(std::string_view input, bool convert_digits);

// Tokenizes and renders, with no normalisation and no dictionary.
std::string phonetic_to_unicode_raw(std::string_view input, bool convert_digits);

// The Roman text after the vowel-hiatus rewrites.
std::string normalize_odia_vowel_hiatus(std::string_view input);

// phonetic_to_unicode_raw of normalize_odia_vowel_hiatus of the input.
std::string phonetic_to_unicode_literal(std::string_view input, bool convert_digits);

// The dictionary's preferred rendering if the word is a key, else the literal rendering.
// A backtick inside the word is a syllable break: the parts before the last one are
// rendered literally, one after the other, then the last one as a word. A run of
// backticks that starts the word is punctuation, and two in a row type one.
std::string transliterate_single_word(std::string_view word, bool convert_digits);

// transliterate_single_word without the dictionary: every part rendered literally.
std::string transliterate_word_literally(std::string_view word, bool convert_digits);

// A whole text, rendered word by word around word-boundary characters.
std::string phonetic_to_unicode(std::string_view input, bool convert_digits);

// The consonant text to write for a nasal that begins a conjunct.
std::string assimilate_nasal_before_stop(std::string_view nasal, std::string_view next_consonant);

// '0'..'9' give U+0B66..U+0B6F; every other character gives none.
std::optional<char32_t> map_odia_digit(char32_t ch);

// White space (the White_Space property), ! " ( ) , : ; ? [ ] and U+201C, U+201D.
bool is_word_boundary_char(char32_t ch);

// The dictionary entry whose key equals the word exactly, or null.
const PhoneticDictionaryEntry* find_phonetic_dictionary_entry(std::string_view word);

// ---------------------------------------------------------------------------
// Candidates

inline constexpr std::size_t MAX_PHONETIC_CANDIDATES = 5;

// Appends the candidate only if it is not empty, the list holds no equal text
// and the list holds fewer than MAX_PHONETIC_CANDIDATES entries.
void push_unique(std::vector<std::string>& list, std::string_view candidate);

// The candidate list for one Roman word, best first: at most 5 entries, none
// empty, no two equal. Empty for an empty word. With syllable breaks, the literal
// rendering of the parts before the last break leads each candidate of the last part.
std::vector<std::string> generate_phonetic_candidates(std::string_view raw_word, bool convert_digits);

}  // namespace quillmark
