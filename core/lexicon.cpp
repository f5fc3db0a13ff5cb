#include "core/lexicon.hpp"

#include <algorithm>
#include <charconv>

#include "core/phonetic.hpp"
#include "core/text.hpp"

extern const unsigned char ODIA_LEXICON_DATA[];
extern const std::size_t ODIA_LEXICON_SIZE;

namespace quillmark {

namespace {

constexpr char32_t NUKTA = 0x0B3C;
constexpr char32_t HALANT = 0x0B4D;
constexpr char32_t INHERENT_A = 0;  // the exact character of an unwritten a
constexpr char NO_WORD_HAS_IT = '#';

// The class letter of a consonant, or 0.
char consonant_class(char32_t ch) {
  static constexpr char CLASSES[] =
      // 0B15 କ ଖ ଗ ଘ ଙ ଚ ଛ ଜ ଝ ଞ ଟ ଠ ଡ ଢ ଣ ତ ଥ ଦ ଧ ନ (0B29) ପ ଫ ବ ଭ ମ ଯ ର (0B31) ଲ ଳ (0B34) ଵ ଶ ଷ ସ ହ
      "kkggnccjjnttddnttddn\0ppbbmjr\0ll\0bsssh";
  static_assert(sizeof CLASSES == 0x0B39 - 0x0B15 + 2);
  if (ch >= 0x0B15 && ch <= 0x0B39) return CLASSES[ch - 0x0B15];
  switch (ch) {
    case 0x0B5C:  // ଡ଼
    case 0x0B5D:  // ଢ଼
      return 'd';
    case 0x0B5F:  // ୟ
      return 'j';
    case 0x0B71:  // ୱ
      return 'b';
    default:
      return 0;
  }
}

// The units of a vowel sign or independent vowel; empty for a sign that adds none
// (the length marks). Null when the character is neither.
const char* vowel_units(char32_t ch) {
  switch (ch) {
    case 0x0B05: case 0x0B06: case 0x0B3E: return "a";
    case 0x0B07: case 0x0B08: case 0x0B3F: case 0x0B40: return "i";
    case 0x0B09: case 0x0B0A: case 0x0B41: case 0x0B42: return "u";
    // The vocalic r sounds ru in Odia.
    case 0x0B0B: case 0x0B60: case 0x0B43: case 0x0B44: return "ru";
    case 0x0B0C: case 0x0B61: case 0x0B62: case 0x0B63: return "li";
    case 0x0B0F: case 0x0B47: return "e";
    case 0x0B10: case 0x0B48: return "ai";
    case 0x0B13: case 0x0B4B: return "o";
    case 0x0B14: case 0x0B4C: return "au";
    case 0x0B56: case 0x0B57: return "";
    default: return nullptr;
  }
}

bool is_vowel_sign(char32_t ch) {
  return (ch >= 0x0B3E && ch <= 0x0B4C && ch != HALANT) || ch == 0x0B56 || ch == 0x0B57 || ch == 0x0B62 ||
         ch == 0x0B63;
}

// Signs that add no unit: candrabindu, visarga, avagraha, the joiners.
bool adds_no_unit(char32_t ch) {
  return ch == 0x0B01 || ch == 0x0B03 || ch == 0x0B3D || ch == NUKTA || ch == HALANT || ch == 0x200C ||
         ch == 0x200D;
}

}  // namespace

LooseKey loose_key_of_odia(std::string_view odia) {
  const std::u32string text = decode_utf8(odia);
  LooseKey key;
  key.units.reserve(text.size() + 4);
  key.exact.reserve(text.size() + 4);
  const auto unit = [&](char c, char32_t from) {
    key.units += c;
    key.exact += from;
    key.ends_in_inherent_a = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t ch = text[i];
    if (const char cls = consonant_class(ch)) {
      char32_t exact = ch;
      if (i + 1 < text.size() && text[i + 1] == NUKTA) {
        exact = ch == 0x0B21 ? 0x0B5C : ch == 0x0B22 ? 0x0B5D : ch + 0x10000;
        ++i;
      }
      unit(cls, exact);
      std::size_t next = i + 1;
      while (next < text.size() && (text[next] == 0x200C || text[next] == 0x200D)) ++next;
      if (next < text.size() && (is_vowel_sign(text[next]) || text[next] == HALANT)) continue;
      unit('a', INHERENT_A);
      key.ends_in_inherent_a = next >= text.size();
    } else if (const char* units = vowel_units(ch)) {
      for (; *units; ++units) unit(*units, ch);
    } else if (ch == 0x0B02) {  // anusvara
      unit('n', ch);
    } else if (!adds_no_unit(ch)) {
      unit(NO_WORD_HAS_IT, ch);
    }
  }
  return key;
}

LooseKey loose_key_of_roman(std::string_view roman) {
  return loose_key_of_odia(transliterate_word_literally(roman, false));
}

Lexicon Lexicon::parse(std::string_view text) {
  Lexicon lex;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#' || !is_valid_utf8(line)) continue;
    const std::size_t tab = line.find('\t');
    const std::string_view word = line.substr(0, tab);
    std::uint32_t count = 0;
    if (tab != std::string_view::npos) {
      const std::string_view digits = line.substr(tab + 1);
      const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
      if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty()) continue;
    }
    if (word.empty()) continue;
    lex.words_.push_back({std::string(word), count, loose_key_of_odia(word)});
  }
  // Stable, so that of two equal words the first line's is the one kept.
  std::vector<std::uint32_t> order(lex.words_.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return lex.words_[a].odia < lex.words_[b].odia; });
  order.erase(std::unique(order.begin(), order.end(),
                          [&](std::uint32_t a, std::uint32_t b) { return lex.words_[a].odia == lex.words_[b].odia; }),
              order.end());
  std::vector<LexiconWord> kept;
  kept.reserve(order.size());
  for (const std::uint32_t i : order) kept.push_back(std::move(lex.words_[i]));
  lex.words_ = std::move(kept);
  lex.by_odia_.resize(lex.words_.size());
  for (std::uint32_t i = 0; i < lex.by_odia_.size(); ++i) lex.by_odia_[i] = i;
  lex.by_key_ = lex.by_odia_;
  std::stable_sort(lex.by_key_.begin(), lex.by_key_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return lex.words_[a].key.units < lex.words_[b].key.units;
  });
  return lex;
}

bool Lexicon::contains(std::string_view odia) const {
  const auto it = std::lower_bound(by_odia_.begin(), by_odia_.end(), odia,
                                   [&](std::uint32_t i, std::string_view w) { return words_[i].odia < w; });
  return it != by_odia_.end() && words_[*it].odia == odia;
}

std::span<const std::uint32_t> Lexicon::exact(std::string_view units) const {
  const auto first = std::partition_point(by_key_.begin(), by_key_.end(), [&](std::uint32_t i) {
    return std::string_view(words_[i].key.units) < units;
  });
  const auto last = std::partition_point(first, by_key_.end(), [&](std::uint32_t i) {
    return std::string_view(words_[i].key.units) == units;
  });
  return {first, last};
}

std::span<const std::uint32_t> Lexicon::starting_with(std::string_view units) const {
  const auto first = std::partition_point(by_key_.begin(), by_key_.end(), [&](std::uint32_t i) {
    return std::string_view(words_[i].key.units) < units;
  });
  const auto last = std::partition_point(first, by_key_.end(), [&](std::uint32_t i) {
    return std::string_view(words_[i].key.units).starts_with(units);
  });
  return {first, last};
}

std::string_view shipped_lexicon_text() {
  return {reinterpret_cast<const char*>(ODIA_LEXICON_DATA), ODIA_LEXICON_SIZE};
}

const Lexicon& shipped_lexicon() {
  static const Lexicon lexicon = Lexicon::parse(shipped_lexicon_text());
  return lexicon;
}

}  // namespace quillmark
