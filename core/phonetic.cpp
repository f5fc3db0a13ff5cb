// Phonetic transliteration: rendering tokens to Odia, the vowel-hiatus
// rewrites, syllable breaks and whole texts.
#include "core/phonetic.hpp"

#include "core/phonetic_render.hpp"
#include "core/text.hpp"

namespace quillmark::phonetic_internal {

namespace {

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

}  // namespace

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

void transliterate_part_into(std::string_view part, bool convert_digits, std::string& out, Scratch& sc) {
  if (const PhoneticDictionaryEntry* e = find_phonetic_dictionary_entry(part)) {
    out += e->slots[0];
  } else {
    literal_into(part, convert_digits, out, sc);
  }
}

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

std::string rendered_leading_parts(const std::vector<std::string>& parts, bool convert_digits, Scratch& sc) {
  std::string out;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) literal_into(parts[i], convert_digits, out, sc);
  return out;
}

namespace {

void transliterate_word_into(std::string_view word, bool convert_digits, std::string& out, Scratch& sc) {
  if (word.find(SYLLABLE_BREAK) == std::string_view::npos) {
    transliterate_part_into(word, convert_digits, out, sc);
    return;
  }
  const std::vector<std::string> parts = syllable_parts(word);
  out += rendered_leading_parts(parts, convert_digits, sc);
  transliterate_part_into(parts.back(), convert_digits, out, sc);
}

}  // namespace

}  // namespace quillmark::phonetic_internal

namespace quillmark {

using namespace phonetic_internal;

// ---------------------------------------------------------------------------
// Transliteration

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


}  // namespace quillmark
