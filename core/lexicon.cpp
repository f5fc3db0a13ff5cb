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
    key.exact += from <= 0xFFFF ? static_cast<char16_t>(from) : u'\uFFFD';
    key.ends_in_inherent_a = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t ch = text[i];
    if (const char cls = consonant_class(ch)) {
      char32_t exact = ch;
      if (i + 1 < text.size() && text[i + 1] == NUKTA) {
        // ଡ଼ and ଢ଼ as their precomposed letters; other nukta letters in private use.
        exact = ch == 0x0B21 ? 0x0B5C : ch == 0x0B22 ? 0x0B5D : 0xE000 + (ch - 0x0B00);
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
  struct Line {
    std::string_view word;
    std::uint32_t count;
  };
  std::vector<Line> lines;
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
    if (word.empty() || word.size() > MAX_LEXICON_WORD_BYTES) continue;
    lines.push_back({word, count});
  }
  // Stable, so that of two equal words the first line's is the one kept.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.word < b.word; });
  lines.erase(std::unique(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.word == b.word; }),
              lines.end());

  Lexicon lex;
  lex.slots_.reserve(lines.size());
  for (const Line& l : lines) {
    const LooseKey key = loose_key_of_odia(l.word);
    if (key.units.size() > 255) continue;
    Slot slot;
    slot.odia_at = static_cast<std::uint32_t>(lex.odia_.size());
    slot.odia_len = static_cast<std::uint16_t>(l.word.size());
    slot.key_at = static_cast<std::uint32_t>(lex.units_.size());
    slot.key_len = static_cast<std::uint8_t>(key.units.size());
    slot.count = l.count;
    lex.odia_ += l.word;
    lex.units_ += key.units;
    lex.exact_ += key.exact;
    lex.slots_.push_back(slot);
  }
  lex.by_key_.resize(lex.slots_.size());
  for (std::uint32_t i = 0; i < lex.by_key_.size(); ++i) lex.by_key_[i] = i;
  std::stable_sort(lex.by_key_.begin(), lex.by_key_.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return lex.units_of(a) < lex.units_of(b); });
  return lex;
}

LexiconWord Lexicon::word(std::size_t index) const {
  const Slot& s = slots_[index];
  return {odia_of(static_cast<std::uint32_t>(index)), s.count, units_of(static_cast<std::uint32_t>(index)),
          std::u16string_view(exact_.data() + s.key_at, s.key_len)};
}

std::uint32_t Lexicon::count_of(std::string_view odia) const {
  const std::size_t i = find(odia);
  return i < size() ? slots_[i].count : 0;
}

std::size_t Lexicon::find(std::string_view odia) const {
  std::uint32_t lo = 0;
  std::uint32_t hi = static_cast<std::uint32_t>(slots_.size());
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (odia_of(mid) < odia) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < slots_.size() && odia_of(lo) == odia ? lo : slots_.size();
}

std::span<const std::uint32_t> Lexicon::exact(std::string_view units) const {
  const auto first = std::partition_point(by_key_.begin(), by_key_.end(), [&](std::uint32_t i) {
    return units_of(i) < units;
  });
  const auto last = std::partition_point(first, by_key_.end(), [&](std::uint32_t i) { return units_of(i) == units; });
  return {first, last};
}

std::span<const std::uint32_t> Lexicon::starting_with(std::string_view units) const {
  const auto first = std::partition_point(by_key_.begin(), by_key_.end(), [&](std::uint32_t i) {
    return units_of(i) < units;
  });
  const auto last =
      std::partition_point(first, by_key_.end(), [&](std::uint32_t i) { return units_of(i).starts_with(units); });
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
