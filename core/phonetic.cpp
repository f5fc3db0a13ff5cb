// Phonetic transliteration and phonetic candidates.
//
// The tokenizer means: at every position, try the fixed rules and the three
// tables in order and take the first row whose typed sequence is a prefix of
// the rest. Scanning all of that at every position is slow, so the rules are
// laid out once, in that same order, and grouped by their first byte (every
// typed sequence is ASCII and non-empty), keeping the order within each group:
// the first matching rule of a group is the first matching rule overall, so
// every token is the one the linear scan gives. tests/core/phonetic_test.cpp
// compares the two.
#include "core/phonetic.hpp"

#include <algorithm>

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

struct IndexedRule {
  std::string_view typed;
  Token token;
};

// Steps 1 to 6 of the tokenizer: ^, backslash, the modifiers, .Dh, rri, the
// consonants, the vowels.
constexpr std::size_t RULE_COUNT = 2 + PHONETIC_MODIFIERS.size() + 1 + 1 + PHONETIC_CONSONANTS.size() +
                                   PHONETIC_VOWELS.size();

struct TokenIndex {
  std::array<IndexedRule, RULE_COUNT> rules{};   // grouped by first byte, table order kept
  std::array<std::uint16_t, 257> start{};         // rules of byte b: [start[b], start[b + 1])
  std::array<std::uint8_t, PHONETIC_DICTIONARY.size()> dict{};  // dictionary entries, same grouping
  std::array<std::uint16_t, 257> dict_start{};
};

template <std::size_t N, typename T, typename Key>
void group_by_first_byte(const std::array<T, N>& in, std::size_t count, Key first_byte,
                         std::array<std::uint16_t, 257>& start, auto&& place) {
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

TokenIndex build_token_index() {
  std::array<IndexedRule, RULE_COUNT> ordered{};
  std::size_t n = 0;
  ordered[n++] = {"^", Token::explicit_halant()};
  ordered[n++] = {"\\", Token::explicit_halant()};
  for (const auto& row : PHONETIC_MODIFIERS) ordered[n++] = {row.typed, Token::modifier(row.output)};
  ordered[n++] = {".Dh", Token::consonant(RRHA)};
  ordered[n++] = {"rri", Token::vowel("\u0B0B", "\u0B43")};  // ଋ, ୃ
  for (const auto& row : PHONETIC_CONSONANTS) ordered[n++] = {row.typed, Token::consonant(row.output)};
  for (const auto& row : PHONETIC_VOWELS) ordered[n++] = {row.typed, Token::vowel(row.independent, row.matra)};

  TokenIndex ix;
  group_by_first_byte(
      ordered, n, [](const IndexedRule& r) { return static_cast<unsigned char>(r.typed.front()); }, ix.start,
      [&](std::size_t slot, std::size_t i) { ix.rules[slot] = ordered[i]; });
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

// The token at pos; advances pos past the text it consumed. pos < s.size().
Token next_token(const TokenIndex& ix, std::string_view s, std::size_t& pos, bool convert_digits) {
  const auto b = static_cast<unsigned char>(s[pos]);
  const std::size_t avail = s.size() - pos;
  for (std::size_t i = ix.start[b], end = ix.start[b + 1]; i < end; ++i) {
    const IndexedRule& r = ix.rules[i];
    const std::size_t len = r.typed.size();
    if (len <= avail && s.compare(pos, len, r.typed) == 0) {
      pos += len;
      return r.token;
    }
  }
  const char32_t ch = next_scalar(s, pos);
  if (convert_digits) {
    if (const auto d = map_odia_digit(ch)) return Token::literal(*d);
  }
  return Token::literal(ch);
}

std::string_view assimilate(std::string_view nasal, std::string_view next) {
  if (nasal != NA) return nasal;
  static constexpr std::string_view velar[] = {"\u0B15", "\u0B16", "\u0B17", "\u0B18"};  // କ ଖ ଗ ଘ
  static constexpr std::string_view palatal[] = {"\u0B1A", "\u0B1B", "\u0B1C", "\u0B1D"};  // ଚ ଛ ଜ ଝ
  static constexpr std::string_view retroflex[] = {"\u0B1F", "\u0B20", "\u0B21",
                                                   "\u0B22", "\u0B21\u0B3C", "\u0B22\u0B3C"};  // ଟ ଠ ଡ ଢ ଡ଼ ଢ଼
  for (auto c : velar)
    if (next == c) return NGA;
  for (auto c : palatal)
    if (next == c) return NYA;
  for (auto c : retroflex)
    if (next == c) return NNA;
  return NA;
}

// Appends the rendering of input (tokenize and render, no normalisation).
void render_raw_into(std::string_view input, bool convert_digits, std::string& out) {
  if (input.empty()) return;
  out.reserve(out.size() + 3 * input.size());
  const TokenIndex& ix = token_index();
  bool pending = false;  // prev_consonant_pending_vowel
  std::size_t pos = 0;
  Token cur = next_token(ix, input, pos, convert_digits);
  for (;;) {
    const bool has_next = pos < input.size();
    Token next;
    if (has_next) next = next_token(ix, input, pos, convert_digits);
    switch (cur.kind) {
      case Token::Kind::Consonant:
        if (pending) {
          out += ODIA_HALANT;
          out += cur.text == YA ? YYA : cur.text == WA ? BA : cur.text;
        } else {
          out += has_next && next.kind == Token::Kind::Consonant ? assimilate(cur.text, next.text) : cur.text;
          pending = true;
        }
        break;
      case Token::Kind::Vowel:
        out += pending ? cur.matra : cur.independent;
        pending = false;
        break;
      case Token::Kind::Modifier:
        out += cur.text;
        pending = false;
        break;
      case Token::Kind::ExplicitHalant:
        out += ODIA_HALANT;
        pending = false;
        break;
      case Token::Kind::Literal:
        append_utf8(out, cur.ch);
        pending = false;
        break;
    }
    if (!has_next) break;
    cur = next;
  }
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

// normalize_odia_vowel_hiatus: a view of the input when nothing changes, else
// a view of scratch.norm.
std::string_view normalize_view(std::string_view input, Scratch& sc) {
  std::string_view text = input;
  // Every pattern of VOWEL_HIATUS_PAIRS contains I or U; without them no row applies.
  if (input.find_first_of("IU") != std::string_view::npos) {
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
  for (const auto& row : VOWEL_HIATUS_SUFFIXES) {
    if (!text.ends_with(row.pattern)) continue;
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

void transliterate_word_into(std::string_view word, bool convert_digits, std::string& out, Scratch& sc) {
  if (const PhoneticDictionaryEntry* e = find_entry(word)) {
    out += e->slots[0];
  } else {
    literal_into(word, convert_digits, out, sc);
  }
}

// dst = src with every byte `from` replaced by `to`.
void replace_char_into(std::string_view src, char from, std::string_view to, std::string& dst) {
  dst.clear();
  for (const char c : src) {
    if (c == from) {
      dst += to;
    } else {
      dst += c;
    }
  }
}

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
bool contains(std::string_view s, char c) { return s.find(c) != std::string_view::npos; }

}  // namespace

// ---------------------------------------------------------------------------
// Transliteration

std::vector<Token> tokenize_phonetic(std::string_view input, bool convert_digits) {
  std::vector<Token> tokens;
  tokens.reserve(input.size());
  const TokenIndex& ix = token_index();
  std::size_t pos = 0;
  while (pos < input.size()) tokens.push_back(next_token(ix, input, pos, convert_digits));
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
    if (here > word_start) transliterate_word_into(input.substr(word_start, here - word_start), convert_digits, out, sc);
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

std::vector<std::string> generate_phonetic_candidates(std::string_view raw_word, bool convert_digits) {
  std::vector<std::string> list;
  if (raw_word.empty()) return list;
  list.reserve(MAX_PHONETIC_CANDIDATES);
  // Every rendering is a pure function of its input, so once the list is full
  // no later step can change it and the remaining renderings are skipped.
  const auto full = [&] { return list.size() >= MAX_PHONETIC_CANDIDATES; };

  // 2. Dictionary renderings.
  if (const PhoneticDictionaryEntry* e = find_entry(raw_word)) {
    for (const std::string_view r : e->renderings()) push_unique(list, r);
    if (full()) return list;
  }

  Scratch sc;
  std::string rendered;
  std::string varied;
  const auto offer_literal = [&](std::string_view roman) {
    rendered.clear();
    literal_into(roman, convert_digits, rendered, sc);
    push_unique(list, rendered);
  };

  // 3. The literal rendering, kept for step 10.
  std::string literal;
  const std::string_view normalized = normalize_view(raw_word, sc);
  const bool normalization_changed = normalized.data() != raw_word.data();
  render_raw_into(normalized, convert_digits, literal);
  push_unique(list, literal);
  if (full()) return list;

  // 4. The raw rendering: equal to the literal one (so already held) unless
  // normalisation changed the word.
  if (normalization_changed) {
    rendered.clear();
    render_raw_into(raw_word, convert_digits, rendered);
    push_unique(list, rendered);
    if (full()) return list;
  }

  // 5. Nasal ending.
  if (raw_word.size() >= 2 && raw_word.back() == 'n' &&
      std::string_view("AIUaeiou").find(raw_word[raw_word.size() - 2]) != std::string_view::npos) {
    rendered.clear();
    literal_into(raw_word.substr(0, raw_word.size() - 1), convert_digits, rendered, sc);
    const std::size_t stem_len = rendered.size();
    rendered += ODIA_CANDRABINDU;
    push_unique(list, rendered);
    if (full()) return list;
    rendered.resize(stem_len);
    rendered += ODIA_ANUSVARA;
    push_unique(list, rendered);
    if (full()) return list;
  }

  // 6. l -> L.
  if (contains(raw_word, 'l')) {
    replace_char_into(raw_word, 'l', "L", varied);
    offer_literal(varied);
    if (full()) return list;
  }

  // 7. t -> T, unless the word contains th.
  if (contains(raw_word, 't') && !contains(raw_word, "th")) {
    replace_char_into(raw_word, 't', "T", varied);
    offer_literal(varied);
    if (full()) return list;
  }

  // 8. d -> .D (unless nd is present), then d -> D; unless the word contains dh.
  if (contains(raw_word, 'd') && !contains(raw_word, "dh")) {
    if (!contains(raw_word, "nd")) {
      replace_char_into(raw_word, 'd', ".D", varied);
      offer_literal(varied);
      if (full()) return list;
    }
    replace_char_into(raw_word, 'd', "D", varied);
    offer_literal(varied);
    if (full()) return list;
  }

  // 9. n -> N.
  if (contains(raw_word, 'n')) {
    replace_char_into(raw_word, 'n', "N", varied);
    offer_literal(varied);
    if (full()) return list;
  }

  // 10. Without the final inherent vowel.
  if (!std::string_view(literal).ends_with(ODIA_HALANT)) {
    literal += ODIA_HALANT;
    push_unique(list, literal);
  }
  return list;
}

}  // namespace quillmark
