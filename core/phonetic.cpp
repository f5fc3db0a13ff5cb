// Phonetic transliteration and phonetic candidates.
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
#include "core/phonetic.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/text.hpp"

namespace quillmark {

namespace {

constexpr std::string_view YA = "\u0B2F";         // ଯ
constexpr std::string_view YYA = "\u0B5F";        // ୟ
constexpr std::string_view WA = "\u0B71";         // ୱ
constexpr std::string_view BA = "\u0B2C";         // ବ
constexpr std::string_view NA = "\u0B28";         // ନ
constexpr std::string_view NGA = "\u0B19";        // ଙ
constexpr std::string_view NYA = "\u0B1E";        // ଞ
constexpr std::string_view NNA = "\u0B23";        // ଣ
constexpr std::string_view RRHA = "\u0B22\u0B3C"; // ଢ଼ (consonant and nukta)

// ---------------------------------------------------------------------------
// The tokenizer's rules, indexed by first byte.

// A token as the renderer needs it, resolved once per rule: the bytes it
// writes in each position, held in fixed 16-byte slots so that the renderer
// copies a whole slot with one move and advances by the length. No text is
// longer than 12 bytes (a halant and କ୍ଷ).
constexpr std::size_t SLOT = 16;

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

void set_slot(char (&slot)[SLOT], std::uint8_t& len, std::string_view a, std::string_view b = {}) {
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
constexpr std::size_t RULE_COUNT = 2 + PHONETIC_MODIFIERS.size() + 1 + 1 + PHONETIC_CONSONANTS.size() +
                                   PHONETIC_VOWELS.size();

// What the first two bytes decide (see next_lex).
constexpr std::uint8_t NO_RULE = 0;    // no rule matches: a literal
constexpr std::uint8_t SCAN_RULES = 0xFF;  // a longer rule may match: try the group in order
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

const TokenIndex& token_index() {
  static const TokenIndex ix = build_token_index();
  return ix;
}

constexpr std::string_view ODIA_DIGITS[10] = {"\u0B66", "\u0B67", "\u0B68", "\u0B69", "\u0B6A",
                                              "\u0B6B", "\u0B6C", "\u0B6D", "\u0B6E", "\u0B6F"};
constexpr std::string_view REPLACEMENT_TEXT = "\uFFFD";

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

// Room for rendering n input bytes: one input byte gives at most 12 (x, inside
// a conjunct, is a halant and କ୍ଷ), and every write may fill a whole slot.
constexpr std::size_t render_room(std::size_t n) { return 12 * n + SLOT; }

inline char* put(char* p, const char* s, std::size_t n) {
  if (n != 0) std::memcpy(p, s, n);
  return p + n;
}

// Writes the rendering of input (tokenize and render, no normalisation) at
// out, which has render_room(input.size()) bytes; returns the end of the text.
char* render_raw(std::string_view input, bool convert_digits, char* out) {
  if (input.empty()) return out;
  const TokenIndex& ix = token_index();
  const char* s = input.data();
  const std::size_t size = input.size();
  bool pending = false;  // prev_consonant_pending_vowel
  std::size_t pos = 0;
  // Two literal slots: the current token may be a literal while the next one is read.
  Lex literals[2];
  unsigned slot = 0;
  const Lex* cur = next_lex(ix, s, size, pos, convert_digits, literals[slot]);
  for (;;) {
    const bool has_next = pos < size;
    const Lex* next = nullptr;
    if (has_next) {
      slot ^= 1;
      next = next_lex(ix, s, size, pos, convert_digits, literals[slot]);
    }
    // After a consonant whose vowel is not yet written, a consonant is joined
    // with a halant and a vowel is written as its sign; any other token is
    // written as itself either way.
    const char* text = pending ? cur->after_consonant : cur->first;
    std::size_t len = pending ? cur->after_consonant_len : cur->first_len;
    // A dental ନ that begins a conjunct takes the nasal of the consonant after it.
    if (!pending && cur->is_na && has_next && next->kind == Token::Kind::Consonant) {
      text = next->after_na;
      len = next->after_na_len;
    }
    std::memcpy(out, text, SLOT);
    out += len;
    pending = cur->kind == Token::Kind::Consonant;
    if (!has_next) break;
    cur = next;
  }
  return out;
}

// Appends the rendering of input to out.
void render_raw_into(std::string_view input, bool convert_digits, std::string& out) {
  if (input.empty()) return;
  const std::size_t old = out.size();
  out.resize_and_overwrite(old + render_room(input.size()), [&](char* p, std::size_t) {
    return static_cast<std::size_t>(render_raw(input, convert_digits, p + old) - p);
  });
}

// Replaces every occurrence of pattern in s, left to right, non-overlapping.
void replace_all(std::string& s, std::string_view pattern, std::string_view replacement, std::string& tmp) {
  std::size_t p = s.find(pattern);
  if (p == std::string::npos) return;
  tmp.clear();
  std::size_t last = 0;
  while (p != std::string::npos) {
    tmp.append(s, last, p - last);
    tmp += replacement;
    last = p + pattern.size();
    p = s.find(pattern, last);
  }
  tmp.append(s, last, std::string::npos);
  s.swap(tmp);
}

// Buffers reused across the renderings of one call.
struct Scratch {
  std::string norm;
  std::string tmp;
};

// Whether text ends with ending; compared from the end, where the endings differ.
inline bool ends_with_bytes(std::string_view text, std::string_view ending) {
  if (ending.size() > text.size()) return false;
  const char* t = text.data() + text.size();
  const char* e = ending.data() + ending.size();
  for (std::size_t i = 0; i < ending.size(); ++i)
    if (*--t != *--e) return false;
  return true;
}

// Every ending of VOWEL_HIATUS_SUFFIXES starts with ai and is 4 to 9 bytes
// long: without an ai starting 4 to 9 bytes before the end, none matches.
// (tests/core/phonetic_test.cpp holds the table to that.)
constexpr std::size_t SUFFIX_MIN = 4;
constexpr std::size_t SUFFIX_MAX = 9;
inline bool may_end_with_hiatus_suffix(std::string_view text) {
  if (text.size() < SUFFIX_MIN) return false;
  const std::size_t first = text.size() > SUFFIX_MAX ? text.size() - SUFFIX_MAX : 0;
  for (std::size_t p = first; p + SUFFIX_MIN <= text.size(); ++p)
    if (text[p] == 'a' && text[p + 1] == 'i') return true;
  return false;
}

// normalize_odia_vowel_hiatus: a view of the input when nothing changes, else
// a view of scratch.norm.
std::string_view normalize_view(std::string_view input, Scratch& sc) {
  std::string_view text = input;
  // Every pattern of VOWEL_HIATUS_PAIRS contains I or U; without them no row applies.
  if (input.find('I') != std::string_view::npos || input.find('U') != std::string_view::npos) {
    bool copied = false;
    for (const auto& row : VOWEL_HIATUS_PAIRS) {
      if (text.find(row.pattern) == std::string_view::npos) continue;
      if (!copied) {
        sc.norm.assign(input);
        copied = true;
      }
      replace_all(sc.norm, row.pattern, row.replacement, sc.tmp);
      text = sc.norm;
    }
  }
  if (!may_end_with_hiatus_suffix(text)) return text;
  for (const auto& row : VOWEL_HIATUS_SUFFIXES) {
    if (!ends_with_bytes(text, row.pattern)) continue;
    const std::size_t stem_len = text.size() - row.pattern.size();
    if (stem_len == 0) continue;
    const char last = text[stem_len - 1];
    if (last == 'a' || last == 'A') continue;
    if (text.data() == sc.norm.data()) {
      sc.norm.resize(stem_len);
    } else {
      sc.norm.assign(text.substr(0, stem_len));
    }
    sc.norm += row.replacement;
    text = sc.norm;
    break;
  }
  return text;
}

void literal_into(std::string_view input, bool convert_digits, std::string& out, Scratch& sc) {
  render_raw_into(normalize_view(input, sc), convert_digits, out);
}

const PhoneticDictionaryEntry* find_entry(std::string_view word) {
  if (word.empty()) return nullptr;
  const TokenIndex& ix = token_index();
  const auto b = static_cast<unsigned char>(word.front());
  for (std::size_t i = ix.dict_start[b], end = ix.dict_start[b + 1]; i < end; ++i) {
    const PhoneticDictionaryEntry& e = PHONETIC_DICTIONARY[ix.dict[i]];
    if (e.key == word) return &e;
  }
  return nullptr;
}

// One part of a word: the dictionary's preferred rendering, else the literal one.
void transliterate_part_into(std::string_view part, bool convert_digits, std::string& out, Scratch& sc) {
  if (const PhoneticDictionaryEntry* e = find_entry(part)) {
    out += e->slots[0];
  } else {
    literal_into(part, convert_digits, out, sc);
  }
}

// ---------------------------------------------------------------------------
// Syllable breaks: a backtick inside a word ends one part and starts the next, so
// that ha`u gives ହଉ where hau gives ହୌ.

constexpr char SYLLABLE_BREAK = '`';

// The parts of a typed word, each with its escaped backticks as literal ones. A run
// of backticks that starts the word is literal (punctuation, as before breaks
// existed); further on two backticks in a row are one literal backtick and a lone one
// is a break. A break at the very end starts no part yet: until the next key the
// word shows what it showed before the break.
std::vector<std::string> syllable_parts(std::string_view word) {
  std::vector<std::string> parts(1);
  std::size_t i = 0;
  while (i < word.size() && word[i] == SYLLABLE_BREAK) parts.back() += word[i++];
  while (i < word.size()) {
    if (word[i] != SYLLABLE_BREAK) {
      parts.back() += word[i++];
    } else if (i + 1 < word.size() && word[i + 1] == SYLLABLE_BREAK) {
      parts.back() += SYLLABLE_BREAK;
      i += 2;
    } else {
      parts.emplace_back();
      ++i;
    }
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

// The literal renderings of every part but the last, one after the other.
std::string rendered_leading_parts(const std::vector<std::string>& parts, bool convert_digits, Scratch& sc) {
  std::string out;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) literal_into(parts[i], convert_digits, out, sc);
  return out;
}

void transliterate_word_into(std::string_view word, bool convert_digits, std::string& out, Scratch& sc) {
  if (word.find(SYLLABLE_BREAK) == std::string_view::npos) {
    transliterate_part_into(word, convert_digits, out, sc);
    return;
  }
  const std::vector<std::string> parts = syllable_parts(word);
  out += rendered_leading_parts(parts, convert_digits, sc);
  transliterate_part_into(parts.back(), convert_digits, out, sc);
}

// Write room for one use: on the stack for the usual word, on the heap beyond.
// The contents do not survive the next get().
template <std::size_t N>
class Area {
 public:
  char* get(std::size_t need) {
    if (need <= N) return small_;
    if (heap_.size() < need) heap_.resize(need);
    return heap_.data();
  }

 private:
  char small_[N];
  std::string heap_;
};

// Writes src with every byte `from` replaced by `to` at out (room for
// src.size() * max(1, to.size()) bytes); returns the end.
char* replace_char(std::string_view src, char from, std::string_view to, char* out) {
  for (const char c : src) {
    if (c == from) {
      out = put(out, to.data(), to.size());
    } else {
      *out++ = c;
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Transliteration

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

std::string phonetic_to_unicode_raw(std::string_view input, bool convert_digits) {
  std::string out;
  render_raw_into(input, convert_digits, out);
  return out;
}

std::string normalize_odia_vowel_hiatus(std::string_view input) {
  Scratch sc;
  return std::string(normalize_view(input, sc));
}

std::string phonetic_to_unicode_literal(std::string_view input, bool convert_digits) {
  Scratch sc;
  std::string out;
  literal_into(input, convert_digits, out, sc);
  return out;
}

std::string transliterate_single_word(std::string_view word, bool convert_digits) {
  Scratch sc;
  std::string out;
  transliterate_word_into(word, convert_digits, out, sc);
  return out;
}

std::string transliterate_word_literally(std::string_view word, bool convert_digits) {
  Scratch sc;
  std::string out;
  if (word.find(SYLLABLE_BREAK) == std::string_view::npos) {
    literal_into(word, convert_digits, out, sc);
    return out;
  }
  for (const std::string& part : syllable_parts(word)) literal_into(part, convert_digits, out, sc);
  return out;
}

std::string phonetic_to_unicode(std::string_view input, bool convert_digits) {
  std::string out;
  out.reserve(3 * input.size());
  Scratch sc;
  // Walking the text word by word gives, for a text without boundaries, exactly
  // transliterate_single_word of the whole text.
  std::size_t word_start = 0;
  std::size_t pos = 0;
  while (pos < input.size()) {
    const std::size_t here = pos;
    const auto b = static_cast<unsigned char>(input[pos]);
    // Fast path: ASCII letters and digits are never boundaries.
    if (b < 0x80 && (static_cast<unsigned>((b | 0x20) - 'a') < 26u || static_cast<unsigned>(b - '0') < 10u)) {
      ++pos;
      continue;
    }
    const char32_t ch = next_scalar(input, pos);
    if (!is_word_boundary_char(ch)) continue;
    if (here > word_start) {
      transliterate_word_into(input.substr(word_start, here - word_start), convert_digits, out, sc);
    }
    append_utf8(out, ch);
    word_start = pos;
  }
  if (input.size() > word_start) transliterate_word_into(input.substr(word_start), convert_digits, out, sc);
  return out;
}

std::string assimilate_nasal_before_stop(std::string_view nasal, std::string_view next_consonant) {
  return std::string(assimilate(nasal, next_consonant));
}

std::optional<char32_t> map_odia_digit(char32_t ch) {
  if (ch >= U'0' && ch <= U'9') return static_cast<char32_t>(0x0B66 + (ch - U'0'));
  return std::nullopt;
}

bool is_word_boundary_char(char32_t ch) {
  switch (ch) {
    case U'!':
    case U'"':
    case U'(':
    case U')':
    case U',':
    case U':':
    case U';':
    case U'?':
    case U'[':
    case U']':
    case 0x201C:
    case 0x201D:
      return true;
    default:
      return is_white_space(ch);
  }
}

const PhoneticDictionaryEntry* find_phonetic_dictionary_entry(std::string_view word) { return find_entry(word); }

// ---------------------------------------------------------------------------
// Candidates

void push_unique(std::vector<std::string>& list, std::string_view candidate) {
  if (candidate.empty() || list.size() >= MAX_PHONETIC_CANDIDATES) return;
  if (std::find(list.begin(), list.end(), candidate) != list.end()) return;
  list.emplace_back(candidate);
}

namespace {

// A token and the typed text it was read from.
struct TokenSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  Token::Kind kind = Token::Kind::Literal;
  std::string_view text;  // Consonant: its output
};

std::vector<TokenSpan> token_spans(std::string_view input) {
  const TokenIndex& ix = token_index();
  std::vector<TokenSpan> spans;
  Lex literal;
  std::size_t pos = 0;
  while (pos < input.size()) {
    const std::size_t begin = pos;
    // Digits are one character either way, so the spans do not depend on convert_digits.
    const Lex* l = next_lex(ix, input.data(), input.size(), pos, false, literal);
    spans.push_back({begin, pos, l->kind,
                     l->kind == Token::Kind::Consonant ? std::string_view(l->first, l->first_len) : std::string_view{}});
  }
  return spans;
}

// Where a consonant's inherent a is followed by i, u or a (typed ai, au or aa, which
// would otherwise make one vowel sign): the places just after that a.
std::vector<std::size_t> hiatus_break_places(std::string_view word, const std::vector<TokenSpan>& spans) {
  std::vector<std::size_t> places;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    const TokenSpan& v = spans[i];
    if (spans[i - 1].kind != Token::Kind::Consonant || v.kind != Token::Kind::Vowel || v.end - v.begin != 2) continue;
    const std::string_view typed = word.substr(v.begin, 2);
    if (typed == "ai" || typed == "au" || typed == "aa") places.push_back(v.begin + 1);
  }
  return places;
}

// The word with the halant key typed before every y, w and W that follows a
// consonant, so that they stay ଯ and ୱ instead of joining as ୟ and ବ; empty when
// there is none.
std::string with_halant_before_semivowels(std::string_view word, const std::vector<TokenSpan>& spans) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    const TokenSpan& t = spans[i];
    if (spans[i - 1].kind != Token::Kind::Consonant || t.kind != Token::Kind::Consonant) continue;
    if (t.text != YA && t.text != WA) continue;
    out.append(word, copied, t.begin - copied);
    out += '^';
    copied = t.begin;
  }
  if (copied == 0) return {};
  out.append(word, copied, std::string_view::npos);
  return out;
}

// The candidates of one part (a word without syllable breaks), appended to list.
void part_candidates(std::string_view raw_word, bool convert_digits, std::vector<std::string>& list) {
  if (raw_word.empty()) return;
  // Every rendering is a pure function of its input, so once the list is full
  // no later step can change it and the remaining renderings are skipped.
  const auto full = [&] { return list.size() >= MAX_PHONETIC_CANDIDATES; };

  // Dictionary renderings first.
  if (const PhoneticDictionaryEntry* e = find_entry(raw_word)) {
    for (const std::string_view r : e->renderings()) push_unique(list, r);
    if (full()) return;
  }

  Scratch sc;
  Area<512> literal_area;   // the literal rendering, kept to the end
  Area<512> rendered_area;  // each further rendering in turn
  Area<128> varied_area;    // each varied Roman spelling in turn

  // The literal rendering (with room for the halant of the last step).
  const std::string_view normalized = normalize_view(raw_word, sc);
  const bool normalization_changed = normalized.data() != raw_word.data();
  char* const literal = literal_area.get(render_room(normalized.size()) + ODIA_HALANT.size());
  char* const literal_end = render_raw(normalized, convert_digits, literal);
  const std::string_view literal_text(literal, static_cast<std::size_t>(literal_end - literal));
  push_unique(list, literal_text);
  if (full()) return;

  // The raw rendering: equal to the literal one (so already held) unless
  // normalisation changed the word.
  if (normalization_changed) {
    char* const out = rendered_area.get(render_room(raw_word.size()));
    push_unique(list, {out, static_cast<std::size_t>(render_raw(raw_word, convert_digits, out) - out)});
    if (full()) return;
  }

  // The literal rendering of roman, followed by suffix.
  const auto offer_literal = [&](std::string_view roman, std::string_view suffix = {}) {
    const std::string_view v = normalize_view(roman, sc);
    char* const out = rendered_area.get(render_room(v.size()) + suffix.size());
    char* end = render_raw(v, convert_digits, out);
    end = put(end, suffix.data(), suffix.size());
    push_unique(list, {out, static_cast<std::size_t>(end - out)});
  };
  const auto offer_replaced = [&](char from, std::string_view to) {
    char* const v = varied_area.get(raw_word.size() * to.size());
    offer_literal({v, static_cast<std::size_t>(replace_char(raw_word, from, to, v) - v)});
  };

  // A nasalised vowel for a word ending in a vowel and n.
  const std::size_t size = raw_word.size();
  if (size >= 2 && raw_word[size - 1] == 'n' &&
      std::string_view("AIUaeiou").find(raw_word[size - 2]) != std::string_view::npos) {
    const std::string_view stem = raw_word.substr(0, size - 1);
    offer_literal(stem, ODIA_CANDRABINDU);
    if (full()) return;
    offer_literal(stem, ODIA_ANUSVARA);
    if (full()) return;
  }

  bool has_l = false, has_t = false, has_th = false, has_d = false, has_dh = false, has_nd = false, has_n = false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = raw_word[i];
    const char next = i + 1 < size ? raw_word[i + 1] : '\0';
    has_l |= c == 'l';
    has_t |= c == 't';
    has_th |= c == 't' && next == 'h';
    has_d |= c == 'd';
    has_dh |= c == 'd' && next == 'h';
    has_nd |= c == 'n' && next == 'd';
    has_n |= c == 'n';
  }

  // ଲ to ଳ.
  if (has_l) {
    offer_replaced('l', "L");
    if (full()) return;
  }
  // Dental ତ to retroflex ଟ, unless the word holds th.
  if (has_t && !has_th) {
    offer_replaced('t', "T");
    if (full()) return;
  }
  // The flap ଡ଼ (not after n), then the retroflex ଡ; unless the word holds dh.
  if (has_d && !has_dh) {
    if (!has_nd) {
      offer_replaced('d', ".D");
      if (full()) return;
    }
    offer_replaced('d', "D");
    if (full()) return;
  }
  // ନ to ଣ.
  if (has_n) {
    offer_replaced('n', "N");
    if (full()) return;
  }
  // Without the final inherent vowel.
  if (!literal_text.ends_with(ODIA_HALANT)) {
    char* const end = put(literal_end, ODIA_HALANT.data(), ODIA_HALANT.size());
    push_unique(list, {literal, static_cast<std::size_t>(end - literal)});
    if (full()) return;
  }

  // Where room is left: spellings that otherwise only a typed halant or break reaches.
  // The halant form goes first: it is one rendering for the whole word (ଦ୍ୱାରା from
  // dwaaraa), while a word can have a break place in every aa.
  const std::vector<TokenSpan> spans = token_spans(raw_word);
  Scratch own;
  const std::string halants = with_halant_before_semivowels(raw_word, spans);
  if (!halants.empty()) {
    std::string rendered;
    literal_into(halants, convert_digits, rendered, own);
    push_unique(list, rendered);
    if (full()) return;
  }
  // One break at a time, left to right: in hairaaNa the break belongs after ha
  // (ହଇରାଣ), not also inside raa.
  for (const std::size_t place : hiatus_break_places(raw_word, spans)) {
    std::string broken;
    literal_into(raw_word.substr(0, place), convert_digits, broken, own);
    transliterate_part_into(raw_word.substr(place), convert_digits, broken, own);
    push_unique(list, broken);
    if (full()) return;
  }
}

}  // namespace

std::vector<std::string> generate_phonetic_candidates(std::string_view raw_word, bool convert_digits) {
  std::vector<std::string> list;
  if (raw_word.empty()) return list;
  list.reserve(MAX_PHONETIC_CANDIDATES);
  if (raw_word.find(SYLLABLE_BREAK) == std::string_view::npos) {
    part_candidates(raw_word, convert_digits, list);
    return list;
  }
  // Every part but the last is settled: its literal rendering leads each candidate of
  // the last part.
  const std::vector<std::string> parts = syllable_parts(raw_word);
  Scratch sc;
  const std::string lead = rendered_leading_parts(parts, convert_digits, sc);
  part_candidates(parts.back(), convert_digits, list);
  if (!lead.empty())
    for (std::string& c : list) c.insert(0, lead);
  return list;
}

}  // namespace quillmark
