#include "core/font_check.hpp"

#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillmark::detail {

namespace {

// Canonically equivalent texts are the same text: a legacy font writes ୋ, ୈ, ୌ,
// ଡ଼ and ଢ଼ as their parts, and the parts read back as whichever form the table
// names. So texts are compared decomposed, nukta before halant.
void decompose_odia(std::u32string_view s, std::u32string& out) {
  out.clear();
  for (const char32_t c : s) {
    switch (c) {
      case AI_SIGN: out += U"\u0B47\u0B56"; break;
      case O_SIGN: out += U"\u0B47\u0B3E"; break;
      case AU_SIGN: out += U"\u0B47\u0B57"; break;
      case 0x0B5C: out += U"\u0B21\u0B3C"; break;
      case 0x0B5D: out += U"\u0B22\u0B3C"; break;
      default:
        if (c == NUKTA && !out.empty() && out.back() == HALANT) {
          out.back() = NUKTA;
          out.push_back(HALANT);
        } else {
          out.push_back(c);
        }
    }
  }
}

struct WordHash {
  using is_transparent = void;
  std::size_t operator()(std::u32string_view w) const { return std::hash<std::u32string_view>{}(w); }
};

constexpr std::size_t BLAMED_KEPT = 4096;

// Where the check of what a legacy font can show works, apart from the
// conversion's own buffers.
struct ShowCheck {
  std::size_t slot = 0;
  WideBuffer& wide;
  std::u32string& back;
  std::u32string visual{};
  std::string legacy{};
  std::u32string want_nfd{};
  std::u32string back_nfd{};
  // Characters already tried alone: whether each can be shown.
  std::unordered_map<char32_t, bool> alone{};
  std::unordered_set<char32_t> listed{};  // the result's distinct characters
  // Words already read back: what each notes, in order.
  std::unordered_map<std::u32string, std::vector<char32_t>, WordHash, std::equal_to<>> blamed{};

  // The font shows text when every character written is a glyph byte and the
  // bytes read back as the same text; back holds what they read as.
  bool shows(std::u32string_view text) {
    visual.clear();
    to_visual(text, visual);
    legacy.clear();
    LegacyWrite written;
    visual_to_legacy(visual, slot, legacy, written);
    return !written.no_byte && reads_as(text, legacy);
  }
  // Whether legacy text, all of it bytes of the code page, reads back as text.
  bool reads_as(std::u32string_view text, std::string_view legacy) {
    const VisualRead read = legacy_to_visual(legacy, slot, wide);
    back.clear();
    to_logical_u32<WideText>(std::span<const Wide>(wide.data(), read.size), back);
    if (back == text) return true;
    decompose_odia(text, want_nfd);
    decompose_odia(back, back_nfd);
    return want_nfd == back_nfd;
  }
  bool shows_alone(char32_t c) {
    if (const auto it = alone.find(c); it != alone.end()) return it->second;
    const bool ok = shows(std::u32string_view(&c, 1));
    alone.emplace(c, ok);
    return ok;
  }
  void note(ConversionResult& result, char32_t c) {
    ++result.unrepresentable_count;
    if (listed.insert(c).second) result.unrepresentable.push_back(c);
  }
};


// One syllable as the reordering takes it (a repha, the consonant cluster, a vowel
// sign and modifiers), or one other character; returns the index past it.
std::size_t unit_end(std::u32string_view s, std::size_t i) {
  if (!consonant(s[i])) return i + 1;
  if (s[i] == RA && i + 2 < s.size() && s[i + 1] == HALANT && consonant(s[i + 2])) i += 2;
  std::size_t j = cluster_end(s, i);
  bool has_matra = false;
  while (j < s.size()) {
    if (!has_matra && matra(s[j])) {
      has_matra = true;
    } else if (!modifier(s[j])) {
      break;
    }
    ++j;
  }
  return j;
}

// The characters of one word that the font cannot show, when the word as written
// does not read back as itself. Within each syllable that fails on its own, the
// characters that fail on their own are to blame (";" in a font where it is a
// glyph code, a letter with no glyph); a syllable with none such is to blame
// whole. When every syllable passes on its own, the fault lies between them (ଅ
// and a lone ା written side by side read as ଆ): the characters from the first
// to the last that read back differently.
void blame_word(ShowCheck& check, std::u32string_view word, std::vector<char32_t>& noted) {
  const std::size_t before = noted.size();
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t end = unit_end(word, i);
    const std::u32string_view unit = word.substr(i, end - i);
    // Most syllables that fail are one character, tried once for the whole text.
    if (unit.size() == 1 ? !check.shows_alone(unit[0]) : !check.shows(unit)) {
      const std::size_t in_unit = noted.size();
      for (const char32_t c : unit) {
        if (!check.shows_alone(c)) noted.push_back(c);
      }
      if (noted.size() == in_unit) {
        for (const char32_t c : unit) noted.push_back(c);
      }
    }
    i = end;
  }
  if (noted.size() != before || check.shows(word)) return;
  const std::u32string_view back = check.back;
  std::size_t head = 0;
  while (head < word.size() && head < back.size() && word[head] == back[head]) ++head;
  std::size_t tail = 0;
  while (tail < word.size() - head && tail < back.size() - head &&
         word[word.size() - 1 - tail] == back[back.size() - 1 - tail]) {
    ++tail;
  }
  for (std::size_t k = head; k < word.size() - tail; ++k) noted.push_back(word[k]);
}

}  // namespace

// Where words end: at ASCII white space the target's glyph codes lack (all of it,
// with the shipped tables). Counted in blocks of a fixed size without a branch a
// character, which the compiler does many characters at a time.
class WordEnds {
 public:
  explicit WordEnds(FontEncoding target) {
    for (unsigned char b = 0; b <= ' '; ++b) {
      ends_[b] = is_safe_split_byte(b, target);
      all_white_ = all_white_ && ends_[b] == (b == ' ' || (b >= '\t' && b <= '\r'));
    }
  }
  bool at(char32_t c) const { return c <= ' ' && ends_[c]; }

  // Moves i, the start of word w, on to the start of word `to`; false when the text
  // ends first.
  bool skip(std::u32string_view s, std::size_t& i, std::size_t& w, std::size_t to) const {
    constexpr std::size_t BLOCK = 16;
    while (w < to) {
      if (all_white_ && i + BLOCK <= s.size()) {
        std::size_t k = 0;
        for (std::size_t j = 0; j < BLOCK; ++j) {
          const char32_t c = s[i + j];
          k += (c == U' ') | (c - U'\t' < 5u);
        }
        if (w + k < to) {
          w += k;
          i += BLOCK;
          continue;
        }
      }
      if (i >= s.size()) return false;
      w += at(s[i++]);
    }
    return true;
  }

  // The index of the word that holds position p (at or after i, the start of word w).
  std::size_t word_of(std::u32string_view s, std::size_t& i, std::size_t& w, std::size_t p) const {
    for (; i < p; ++i) w += at(s[i]);
    return w;
  }

 private:
  std::array<bool, 0x21> ends_{};
  bool all_white_ = true;
};

void find_unrepresentable(Scratch& sc, std::u32string_view logical, std::span<const std::size_t> unsure_at,
                          std::span<const std::size_t> unsure_words, std::size_t slot, FontEncoding target,
                          ConversionResult& result) {
  if (unsure_at.empty() && unsure_words.empty()) return;
  const WordEnds ends(target);
  // The words to read back, in order, each once: those named, and those holding an
  // unsure syllable.
  std::vector<std::size_t>& words = sc.unsure_merged;
  words.clear();
  {
    std::size_t i = 0;
    std::size_t w = 0;
    std::size_t named = 0;
    for (const std::size_t p : unsure_at) {
      const std::size_t of_p = ends.word_of(logical, i, w, p);
      for (; named < unsure_words.size() && unsure_words[named] < of_p; ++named) words.push_back(unsure_words[named]);
      if (words.empty() || words.back() != of_p) words.push_back(of_p);
    }
    for (; named < unsure_words.size(); ++named) {
      if (words.empty() || words.back() != unsure_words[named]) words.push_back(unsure_words[named]);
    }
  }
  ShowCheck check{slot, sc.wide, sc.back};
  std::size_t i = 0;
  std::size_t w = 0;
  for (const std::size_t to : words) {
    if (!ends.skip(logical, i, w, to)) break;
    std::size_t end = i;
    while (end < logical.size() && !ends.at(logical[end])) ++end;
    const std::u32string_view word = logical.substr(i, end - i);
    if (!word.empty()) {
      // Words repeat: each is blamed once for the whole text (the first few
      // thousand kept, so that text of ever new words needs no more memory).
      std::vector<char32_t> fresh;
      const auto seen = check.blamed.find(word);
      std::vector<char32_t>& noted = seen != check.blamed.end() ? seen->second : fresh;
      if (seen == check.blamed.end()) {
        if (!check.shows(word)) blame_word(check, word, noted);
        if (check.blamed.size() < BLAMED_KEPT) check.blamed.emplace(word, noted);
      }
      for (const char32_t c : noted) check.note(result, c);
    }
    i = end < logical.size() ? end + 1 : end;
    w += end < logical.size();
  }
}

}  // namespace quillmark::detail
