#include "core/font_check.hpp"

#include <unordered_map>
#include <unordered_set>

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

  // The font shows text when every character written is a glyph byte and the
  // bytes read back as the same text; back holds what they read as.
  bool shows(std::u32string_view text) {
    visual.clear();
    to_visual(text, visual);
    legacy.clear();
    bool no_byte = false;
    visual_to_legacy(visual, slot, legacy, no_byte);
    return !no_byte && reads_as(text, legacy);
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
void blame_word(ShowCheck& check, std::u32string_view word, ConversionResult& result) {
  const std::size_t before = result.unrepresentable_count;
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t end = unit_end(word, i);
    const std::u32string_view unit = word.substr(i, end - i);
    // Most syllables that fail are one character, tried once for the whole text.
    if (unit.size() == 1 ? !check.shows_alone(unit[0]) : !check.shows(unit)) {
      const std::size_t in_unit = result.unrepresentable_count;
      for (const char32_t c : unit) {
        if (!check.shows_alone(c)) check.note(result, c);
      }
      if (result.unrepresentable_count == in_unit) {
        for (const char32_t c : unit) check.note(result, c);
      }
    }
    i = end;
  }
  if (result.unrepresentable_count != before || check.shows(word)) return;
  const std::u32string_view back = check.back;
  std::size_t head = 0;
  while (head < word.size() && head < back.size() && word[head] == back[head]) ++head;
  std::size_t tail = 0;
  while (tail < word.size() - head && tail < back.size() - head &&
         word[word.size() - 1 - tail] == back[back.size() - 1 - tail]) {
    ++tail;
  }
  for (std::size_t k = head; k < word.size() - tail; ++k) check.note(result, word[k]);
}

}  // namespace

void find_unrepresentable(Scratch& sc, std::u32string_view logical, std::string_view legacy, bool no_byte,
                          std::size_t slot, FontEncoding target, ConversionResult& result) {
  ShowCheck check{slot, sc.wide, sc.back};
  if (!no_byte && check.reads_as(logical, legacy)) return;
  const auto ends_word = [&](char32_t c) { return c < 0x80 && is_safe_split_byte(static_cast<unsigned char>(c), target); };
  for (std::size_t i = 0; i < logical.size();) {
    std::size_t end = i;
    while (end < logical.size() && !ends_word(logical[end])) ++end;
    const std::u32string_view word = logical.substr(i, end - i);
    if (!word.empty() && !check.shows(word)) blame_word(check, word, result);
    i = end + 1;
  }
}


}  // namespace quillmark::detail
