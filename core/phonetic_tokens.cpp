// The tokenizer's index, built once from the tables, and the calls that read
// it directly.
#include "core/phonetic_tokens.hpp"

namespace quillmark::phonetic_internal {

namespace {

template <typename Rows, typename Key, typename Place>
void group_by_first_byte(const Rows& in, std::size_t count, Key first_byte, std::array<std::uint16_t, 257>& start,
                         Place place) {
  std::array<std::uint16_t, 256> sizes{};
  for (std::size_t i = 0; i < count; ++i) ++sizes[first_byte(in[i])];
  start[0] = 0;
  for (std::size_t b = 0; b < 256; ++b) start[b + 1] = static_cast<std::uint16_t>(start[b] + sizes[b]);
  std::array<std::uint16_t, 256> fill{};
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char b = first_byte(in[i]);
    place(static_cast<std::size_t>(start[b] + fill[b]++), i);
  }
}

std::string_view assimilate(std::string_view nasal, std::string_view next) {
  if (nasal != NA) return nasal;
  static constexpr std::string_view velar[] = {"\u0B15", "\u0B16", "\u0B17", "\u0B18"};    // କ ଖ ଗ ଘ
  static constexpr std::string_view palatal[] = {"\u0B1A", "\u0B1B", "\u0B1C", "\u0B1D"};  // ଚ ଛ ଜ ଝ
  static constexpr std::string_view retroflex[] = {"\u0B1F", "\u0B20",       "\u0B21",
                                                   "\u0B22", "\u0B21\u0B3C", "\u0B22\u0B3C"};  // ଟ ଠ ଡ ଢ ଡ଼ ଢ଼
  for (auto c : velar)
    if (next == c) return NGA;
  for (auto c : palatal)
    if (next == c) return NYA;
  for (auto c : retroflex)
    if (next == c) return NNA;
  return NA;
}

Lex consonant_lex(std::string_view text) {
  Lex l;
  l.kind = Token::Kind::Consonant;
  set_slot(l.first, l.first_len, text);
  // Inside a conjunct ଯ is written as the ya-phala ୟ and ୱ as ବ.
  set_slot(l.after_consonant, l.after_consonant_len, ODIA_HALANT, text == YA ? YYA : text == WA ? BA : text);
  set_slot(l.after_na, l.after_na_len, assimilate(NA, text));
  l.is_na = text == NA;
  return l;
}

Lex vowel_lex(std::string_view independent, std::string_view sign) {
  Lex l;
  l.kind = Token::Kind::Vowel;
  set_slot(l.first, l.first_len, independent);
  set_slot(l.after_consonant, l.after_consonant_len, sign);
  return l;
}

// A token written the same wherever it stands.
Lex fixed_lex(Token::Kind kind, std::string_view text) {
  Lex l;
  l.kind = kind;
  set_slot(l.first, l.first_len, text);
  set_slot(l.after_consonant, l.after_consonant_len, text);
  return l;
}

IndexedRule rule(std::string_view typed, const Lex& lex) {
  IndexedRule r;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    r.typed |= static_cast<std::uint32_t>(static_cast<unsigned char>(typed[i])) << (8 * i);
    r.mask |= 0xFFu << (8 * i);
  }
  r.len = static_cast<std::uint8_t>(typed.size());
  r.lex = lex;
  return r;
}

TokenIndex build_token_index() {
  std::array<IndexedRule, RULE_COUNT> ordered{};
  std::size_t n = 0;
  ordered[n++] = rule("^", fixed_lex(Token::Kind::ExplicitHalant, ODIA_HALANT));
  ordered[n++] = rule("\\", fixed_lex(Token::Kind::ExplicitHalant, ODIA_HALANT));
  for (const auto& row : PHONETIC_MODIFIERS)
    ordered[n++] = rule(row.typed, fixed_lex(Token::Kind::Modifier, row.output));
  ordered[n++] = rule(".Dh", consonant_lex(RRHA));
  ordered[n++] = rule("rri", vowel_lex("\u0B0B", "\u0B43"));  // ଋ, ୃ
  for (const auto& row : PHONETIC_CONSONANTS) ordered[n++] = rule(row.typed, consonant_lex(row.output));
  for (const auto& row : PHONETIC_VOWELS) ordered[n++] = rule(row.typed, vowel_lex(row.independent, row.matra));

  TokenIndex ix;
  group_by_first_byte(
      ordered, n, [](const IndexedRule& r) { return static_cast<unsigned char>(r.typed & 0xFF); }, ix.start,
      [&](std::size_t slot, std::size_t i) { ix.rules[slot] = ordered[i]; });
  for (std::size_t first = 0; first < 128; ++first) {
    for (std::size_t second = 0; second <= 128; ++second) {
      std::uint8_t code = NO_RULE;
      for (std::size_t i = ix.start[first]; i < ix.start[first + 1]; ++i) {
        const IndexedRule& r = ix.rules[i];
        if (r.len == 1) {
          code = static_cast<std::uint8_t>(1 + i);
          break;
        }
        if (second == ((r.typed >> 8) & 0xFF)) {
          code = r.len == 2 ? static_cast<std::uint8_t>(1 + i) : SCAN_RULES;
          break;
        }
      }
      ix.decided[first * 129 + second] = code;
    }
  }
  group_by_first_byte(
      PHONETIC_DICTIONARY, PHONETIC_DICTIONARY.size(),
      [](const PhoneticDictionaryEntry& e) { return static_cast<unsigned char>(e.key.front()); }, ix.dict_start,
      [&](std::size_t slot, std::size_t i) { ix.dict[slot] = static_cast<std::uint8_t>(i); });
  return ix;
}

// For a rule's token, the texts are the index's own static copies.
Token to_token(const Lex& l) {
  switch (l.kind) {
    case Token::Kind::Consonant: return Token::consonant({l.first, l.first_len});
    case Token::Kind::Vowel: return Token::vowel({l.first, l.first_len}, {l.after_consonant, l.after_consonant_len});
    case Token::Kind::Modifier: return Token::modifier({l.first, l.first_len});
    case Token::Kind::ExplicitHalant: return Token::explicit_halant();
    case Token::Kind::Literal: break;
  }
  return Token::literal(l.ch);
}

}  // namespace

const TokenIndex& token_index() {
  static const TokenIndex ix = build_token_index();
  return ix;
}

}  // namespace quillmark::phonetic_internal

namespace quillmark {

using namespace phonetic_internal;

std::vector<Token> tokenize_phonetic(std::string_view input, bool convert_digits) {
  std::vector<Token> tokens;
  tokens.reserve(input.size());
  const TokenIndex& ix = token_index();
  std::size_t pos = 0;
  Lex literal;
  while (pos < input.size())
    tokens.push_back(to_token(*next_lex(ix, input.data(), input.size(), pos, convert_digits, literal)));
  return tokens;
}

std::string assimilate_nasal_before_stop(std::string_view nasal, std::string_view next_consonant) {
  return std::string(assimilate(nasal, next_consonant));
}

const PhoneticDictionaryEntry* find_phonetic_dictionary_entry(std::string_view word) {
  if (word.empty()) return nullptr;
  const TokenIndex& ix = token_index();
  const auto b = static_cast<unsigned char>(word.front());
  for (std::size_t i = ix.dict_start[b], end = ix.dict_start[b + 1]; i < end; ++i) {
    const PhoneticDictionaryEntry& e = PHONETIC_DICTIONARY[ix.dict[i]];
    if (e.key == word) return &e;
  }
  return nullptr;
}

}  // namespace quillmark
