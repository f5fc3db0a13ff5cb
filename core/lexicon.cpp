/*
 * Turns Odia text into a loose key of one class letter per sound, and keeps a table of words that
 * can be searched by spelling or by key. walk_key makes the units both for a typed word and for
 * the lexicon's words, so the two compare letter for letter. Parsing sorts the slots by Odia text
 * first, then sorts by_key_, a list of slot indices, by units; the lookups are binary searches
 * that rely on these orders. The embedded lexicon is parsed on the first call of shipped_lexicon,
 * which then publishes its address through shipped_read.
 */
#include "core/lexicon.hpp"

#include <algorithm>
#include <atomic>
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
  // 37 code points and the literal's closing null make 38 bytes, so a letter dropped from the
  // table stops the build instead of shifting the classes after it. The \0 entries are code points
  // with no class.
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
  // Each letter returned becomes a unit of its own with the same exact character: 0x0B48 gives a
  // and i, both from 0x0B48. The empty string must stay distinct from null, since walk_key turns a
  // character that gets null here and is no other known sign into '#'.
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

namespace {

// Calls unit(class letter, exact character) for each unit of the key of `text`; true
// when the last unit is the inherent a of a final consonant.
template <class Emit>
bool walk_key(const std::u32string& text, Emit emit) {
  bool ends_in_inherent_a = false;
  const auto unit = [&](char c, char32_t from) {
    emit(c, from);
    // Any later unit clears the flag, so the inherent a below has to be emitted before the flag is
    // set.
    ends_in_inherent_a = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t ch = text[i];
    if (const char cls = consonant_class(ch)) {
      char32_t exact = ch;
      if (i + 1 < text.size() && text[i + 1] == NUKTA) {
        // ଡ଼ and ଢ଼ as their precomposed letters; other nukta letters in private use.
        exact = ch == 0x0B21 ? 0x0B5C : ch == 0x0B22 ? 0x0B5D : 0xE000 + (ch - 0x0B00);
        // The nukta is consumed with its letter, so the search for a vowel sign starts behind it.
        ++i;
      }
      unit(cls, exact);
      // Joiners are only looked past here; the main loop still visits them and emits nothing.
      std::size_t next = i + 1;
      while (next < text.size() && (text[next] == 0x200C || text[next] == 0x200D)) ++next;
      // A vowel sign or halant replaces the inherent a. Without one the a is written out: କଟକ
      // gives "kataka" and ends in an inherent a, while a halant after the last letter gives
      // "katak".
      if (next < text.size() && (is_vowel_sign(text[next]) || text[next] == HALANT)) continue;
      unit('a', INHERENT_A);
      ends_in_inherent_a = next >= text.size();
    } else if (const char* units = vowel_units(ch)) {
      for (; *units; ++units) unit(*units, ch);
    } else if (ch == 0x0B02) {  // anusvara
      unit('n', ch);
    } else if (!adds_no_unit(ch)) {
      unit(NO_WORD_HAS_IT, ch);
    }
  }
  return ends_in_inherent_a;
}

// An exact character as one byte (see ExactUnits).
std::uint8_t encode_exact(char32_t ch) {
  if (ch == INHERENT_A) return ExactUnits::INHERENT_A;
  if (ch >= 0x0B00 && ch < 0x0B80) return static_cast<std::uint8_t>(ch - 0x0B00);
  // କ with a nukta is 0xE015 and becomes 0x95. A precomposed 0x0B5C followed by another nukta is
  // 0xE05C, past the 0x40 codes kept here, so it falls through to WIDE.
  if (ch >= 0xE000 && ch < 0xE000 + 0x40) return static_cast<std::uint8_t>(ExactUnits::NUKTA_LETTERS + (ch - 0xE000));
  return ExactUnits::WIDE;
}

char16_t exact_as_utf16(char32_t ch) { return ch <= 0xFFFF ? static_cast<char16_t>(ch) : u'\uFFFD'; }

}  // namespace

LooseKey loose_key_of_odia(std::string_view odia) {
  const std::u32string text = decode_utf8(odia);
  LooseKey key;
  key.units.reserve(text.size() + 4);
  key.exact.reserve(text.size() + 4);
  key.ends_in_inherent_a = walk_key(text, [&](char c, char32_t from) {
    key.units += c;
    key.exact += exact_as_utf16(from);
  });
  return key;
}

// Reverses encode_exact for the less common codes. A WIDE code is looked up by its place among all
// the codes, at_ + i, and the result is used unchecked: each WIDE code must have its entry in
// wide_, in ascending order of place.
char16_t ExactUnits::rare(std::size_t i) const {
  const std::uint8_t code = codes_[i];
  if (code < NUKTA_LETTERS) return static_cast<char16_t>(0x0B00 + code);
  if (code == INHERENT_A) return 0;
  if (code != WIDE) return static_cast<char16_t>(0xE000 + (code - NUKTA_LETTERS));
  const auto it = std::lower_bound(wide_.begin(), wide_.end(), at_ + static_cast<std::uint32_t>(i),
                                   [](const auto& w, std::uint32_t at) { return w.first < at; });
  return it->second;
}

LooseKey loose_key_of_roman(std::string_view roman) {
  return loose_key_of_odia(transliterate_word_literally(roman, false));
}

// The slots hold offsets into the owned string, so the copy is made first and parsed where it
// lies. Moving the shared pointer afterwards leaves the string, and thus text_, in place.
Lexicon Lexicon::parse(std::string_view text) {
  auto owned = std::make_shared<const std::string>(text);
  Lexicon lex = parse_in_place(*owned);
  lex.owned_ = std::move(owned);
  return lex;
}

Lexicon Lexicon::parse_in_place(std::string_view text) {
  Lexicon lex;
  lex.text_ = text.data();
  // One slot per line at most; the extra one is for a last line without a newline.
  lex.slots_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // The word starts its line, so the line's offset serves as the word's; pos moves on before the
    // slot is made.
    const std::size_t line_at = pos;
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#' || !is_valid_utf8(line)) continue;
    const std::size_t tab = line.find('\t');
    const std::string_view word = line.substr(0, tab);
    std::uint32_t count = 0;
    if (tab != std::string_view::npos) {
      const std::string_view digits = line.substr(tab + 1);
      // The digits must be used up to the end of the line: "12x", an empty count and 4294967296,
      // which overflows 32 bits, each drop the whole line rather than count as 0.
      const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
      if (ec != std::errc() || ptr != digits.data() + digits.size() || digits.empty()) continue;
    }
    // The limit also keeps the length within the 16 bits of odia_len.
    if (word.empty() || word.size() > MAX_LEXICON_WORD_BYTES) continue;
    Slot slot;
    slot.odia_at = static_cast<std::uint32_t>(line_at);
    slot.odia_len = static_cast<std::uint16_t>(word.size());
    slot.count = count;
    lex.slots_.push_back(slot);
  }
  // Stable, so that of two equal words the first line's is the one kept.
  const auto by_odia = [&](const Slot& a, const Slot& b) {
    // find compares the same way, byte by byte; its binary search depends on this order.
    return std::string_view(lex.text_ + a.odia_at, a.odia_len) < std::string_view(lex.text_ + b.odia_at, b.odia_len);
  };
  std::stable_sort(lex.slots_.begin(), lex.slots_.end(), by_odia);
  lex.slots_.erase(std::unique(lex.slots_.begin(), lex.slots_.end(),
                               [&](const Slot& a, const Slot& b) { return !by_odia(a, b) && !by_odia(b, a); }),
                   lex.slots_.end());

  // Keys in two passes, so that each buffer is allocated once at its size.
  std::size_t total = 0;
  std::u32string decoded;
  for (Slot& s : lex.slots_) {
    decoded = decode_utf8(std::string_view(lex.text_ + s.odia_at, s.odia_len));
    std::size_t n = 0;
    walk_key(decoded, [&](char, char32_t) { ++n; });
    // key_len is one byte. Length 0 is free to mark a dropped word because empty words were
    // refused above.
    if (n > 255) {
      s.odia_len = 0;  // no word: dropped below
      continue;
    }
    s.key_len = static_cast<std::uint8_t>(n);
    total += n;
  }
  // Has to come before by_key_ is filled, as erasing shifts the slot indices it holds.
  std::erase_if(lex.slots_, [](const Slot& s) { return s.odia_len == 0; });
  lex.units_.reserve(total);
  lex.exact_.reserve(total);
  for (Slot& s : lex.slots_) {
    s.key_at = static_cast<std::uint32_t>(lex.units_.size());
    decoded = decode_utf8(std::string_view(lex.text_ + s.odia_at, s.odia_len));
    walk_key(decoded, [&](char c, char32_t from) {
      const std::uint8_t code = encode_exact(from);
      // The place is noted before the code is pushed, so it is the index that code will get.
      // Places therefore only grow, which the binary search in ExactUnits::rare needs.
      if (code == ExactUnits::WIDE)
        lex.wide_.emplace_back(static_cast<std::uint32_t>(lex.exact_.size()), exact_as_utf16(from));
      lex.units_ += c;
      lex.exact_.push_back(code);
    });
  }
  lex.by_key_.resize(lex.slots_.size());
  for (std::uint32_t i = 0; i < lex.by_key_.size(); ++i) lex.by_key_[i] = i;
  // Starting from slot order, the stable sort leaves words with equal keys in Odia order.
  std::stable_sort(lex.by_key_.begin(), lex.by_key_.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return lex.units_of(a) < lex.units_of(b); });
  return lex;
}

// The index must be below size(); it is not checked. The views returned point into the lexicon's
// buffers and its text.
LexiconWord Lexicon::word(std::size_t index) const {
  const Slot& s = slots_[index];
  return {odia_of(static_cast<std::uint32_t>(index)), s.count, units_of(static_cast<std::uint32_t>(index)),
          ExactUnits(exact_.data() + s.key_at, s.key_len, wide_, s.key_at)};
}

std::uint32_t Lexicon::count_of(std::string_view odia) const {
  const std::size_t i = find(odia);
  return i < size() ? slots_[i].count : 0;
}

// Finds the first word not less than the one sought, then tests it for equality, since that may be
// a different word or the end.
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
  // From first on no key is less than `units`, so the equal ones come at the front and the range
  // is empty when there are none.
  const auto last = std::partition_point(first, by_key_.end(), [&](std::uint32_t i) { return units_of(i) == units; });
  return {first, last};
}

// Keys with a common prefix lie side by side: for "ka" the range holds "ka" and "kata" and stops
// at "ki". An empty prefix gives every word.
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

namespace {
std::atomic<const Lexicon*> shipped_read{nullptr};
}

const Lexicon& shipped_lexicon() {
  // The outer static makes the parse and the store run once, with other first callers waiting. The
  // address is stored only after parsing is complete, and the release pairs with the acquire in
  // shipped_lexicon_if_read, so a reader that sees the pointer sees the finished lexicon.
  static const Lexicon& lexicon = []() -> const Lexicon& {
    static const Lexicon read = Lexicon::parse_in_place(shipped_lexicon_text());
    shipped_read.store(&read, std::memory_order_release);
    return read;
  }();
  return lexicon;
}

const Lexicon* shipped_lexicon_if_read() { return shipped_read.load(std::memory_order_acquire); }

}  // namespace quillmark
