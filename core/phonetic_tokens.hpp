#pragma once
// The phonetic tokenizer's rules, indexed by first byte, shared by the
// renderer and the candidates; for the phonetic files only.
//
// The tokenizer means: at every position, try the fixed rules and the three
// tables in order and take the first row whose typed sequence is a prefix of
// the rest. Scanning all of that at every position is slow, so the rules are
// laid out once, in that same order, and grouped by their first byte (every
// typed sequence is ASCII, non-empty and at most three bytes), keeping the
// order within each group: the first matching rule of a group is the first
// matching rule overall. The first two bytes then settle the choice except
// where a three-byte rule may match, and only there is the group scanned. So
// every token is the one the linear scan gives; tests/core/phonetic_test.cpp
// compares the two over many inputs.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/phonetic.hpp"
#include "core/text.hpp"

namespace quillmark::phonetic_internal {

inline constexpr std::string_view YA = "\u0B2F";         // ଯ
inline constexpr std::string_view YYA = "\u0B5F";        // ୟ
inline constexpr std::string_view WA = "\u0B71";         // ୱ
inline constexpr std::string_view BA = "\u0B2C";         // ବ
inline constexpr std::string_view NA = "\u0B28";         // ନ
inline constexpr std::string_view NGA = "\u0B19";        // ଙ
inline constexpr std::string_view NYA = "\u0B1E";        // ଞ
inline constexpr std::string_view NNA = "\u0B23";        // ଣ
inline constexpr std::string_view RRHA = "\u0B22\u0B3C"; // ଢ଼ (consonant and nukta)

// A token as the renderer needs it, resolved once per rule: the bytes it
// writes in each position, held in fixed 16-byte slots so that the renderer
// copies a whole slot with one move and advances by the length. No text is
// longer than 12 bytes (a halant and କ୍ଷ).
inline constexpr std::size_t SLOT = 16;

struct Lex {
  // Consonant, Modifier: the text; Vowel: the independent letter;
  // ExplicitHalant: the halant; Literal: the character's bytes.
  char first[SLOT] = {};
  // Consonant: halant and the form written inside a conjunct; Vowel: the sign;
  // every other kind: the same as `first`.
  char after_consonant[SLOT] = {};
  // Consonant: what a dental ନ just before it becomes.
  char after_na[SLOT] = {};
  std::uint8_t first_len = 0;
  std::uint8_t after_consonant_len = 0;
  std::uint8_t after_na_len = 0;
  Token::Kind kind = Token::Kind::Literal;
  bool is_na = false;  // Consonant: the text is exactly ନ
  char32_t ch = 0;     // Literal: the character
};

inline void set_slot(char (&slot)[SLOT], std::uint8_t& len, std::string_view a, std::string_view b = {}) {
  std::memcpy(slot, a.data(), a.size());
  if (!b.empty()) std::memcpy(slot + a.size(), b.data(), b.size());
  len = static_cast<std::uint8_t>(a.size() + b.size());
}

struct IndexedRule {
  std::uint32_t typed = 0;  // the typed bytes, first byte lowest
  std::uint32_t mask = 0;
  std::uint8_t len = 0;
  Lex lex;
};

// ^, backslash, the modifiers, .Dh, rri, the consonants, the vowels: the
// tokenizer's order.
inline constexpr std::size_t RULE_COUNT = 2 + PHONETIC_MODIFIERS.size() + 1 + 1 + PHONETIC_CONSONANTS.size() +
                                   PHONETIC_VOWELS.size();

// What the first two bytes decide (see next_lex).
inline constexpr std::uint8_t NO_RULE = 0;    // no rule matches: a literal
inline constexpr std::uint8_t SCAN_RULES = 0xFF;  // a longer rule may match: try the group in order
static_assert(RULE_COUNT < SCAN_RULES);

struct TokenIndex {
  std::array<IndexedRule, RULE_COUNT> rules{};  // grouped by first byte, table order kept
  std::array<std::uint16_t, 257> start{};        // rules of byte b: [start[b], start[b + 1])
  // For an ASCII first byte b and second byte c (128: none, or not ASCII), the
  // first rule of b's group that matches: NO_RULE, SCAN_RULES or 1 + its index.
  std::array<std::uint8_t, 128 * 129> decided{};
  std::array<std::uint8_t, PHONETIC_DICTIONARY.size()> dict{};  // dictionary entries, same grouping
  std::array<std::uint16_t, 257> dict_start{};
};

const TokenIndex& token_index();

inline constexpr std::string_view ODIA_DIGITS[10] = {"\u0B66", "\u0B67", "\u0B68", "\u0B69", "\u0B6A",
                                              "\u0B6B", "\u0B6C", "\u0B6D", "\u0B6E", "\u0B6F"};
inline constexpr std::string_view REPLACEMENT_TEXT = "\uFFFD";

// The token at pos; advances pos past the text it consumed. pos < size. A
// rule's token is returned from the index; a literal is written to `literal`.
[[gnu::always_inline]] inline const Lex* next_lex(const TokenIndex& ix, const char* s, std::size_t size,
                                                 std::size_t& pos, bool convert_digits, Lex& literal) {
  const std::size_t avail = size - pos;
  // Up to four bytes of the rest, first byte lowest, zero beyond the end. No
  // typed sequence contains a zero byte, so the padding never matches.
  std::uint32_t window = 0;
  if (std::endian::native == std::endian::little && avail >= 4) {
    std::memcpy(&window, s + pos, 4);
  } else {
    for (std::size_t i = 0; i < 4 && i < avail; ++i)
      window |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[pos + i])) << (8 * i);
  }
  const std::uint32_t b = window & 0xFF;
  if (b < 0x80) {
    // Every rule is ASCII, so a second byte that is not ASCII (or none) can
    // only leave one-byte rules.
    const std::uint32_t c = (window >> 8) & 0xFF;
    const std::uint8_t code = ix.decided[b * 129 + (c < 0x80 ? c : 128)];
    if (code == SCAN_RULES) {
      for (std::size_t i = ix.start[b], end = ix.start[b + 1]; i < end; ++i) {
        const IndexedRule& r = ix.rules[i];
        if ((window & r.mask) == r.typed) {
          pos += r.len;
          return &r.lex;
        }
      }
    } else if (code != NO_RULE) {
      const IndexedRule& r = ix.rules[code - 1];
      pos += r.len;
      return &r.lex;
    }
  }
  Lex& l = literal;
  const std::size_t here = pos;
  if (b < 0x80) {
    l.ch = b;
    ++pos;
  } else {
    l.ch = next_scalar(std::string_view(s, size), pos);
  }
  std::string_view bytes;
  if (convert_digits && l.ch >= U'0' && l.ch <= U'9') {
    bytes = ODIA_DIGITS[l.ch - U'0'];
    l.ch = static_cast<char32_t>(0x0B66 + (l.ch - U'0'));
  } else if (l.ch == REPLACEMENT_CHAR) {
    // Invalid input is written as U+FFFD (as is a U+FFFD of the input).
    bytes = REPLACEMENT_TEXT;
  } else {
    bytes = std::string_view(s + here, pos - here);
  }
  set_slot(l.first, l.first_len, bytes);
  set_slot(l.after_consonant, l.after_consonant_len, bytes);
  return &l;
}

}  // namespace quillmark::phonetic_internal
