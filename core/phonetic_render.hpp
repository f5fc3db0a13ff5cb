#pragma once
// The renderer's pieces that the candidates reuse: rendering into caller
// room, the vowel-hiatus normalisation and the syllable breaks; for the
// phonetic files only.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/phonetic_tokens.hpp"

namespace quillmark::phonetic_internal {

// Room for rendering n input bytes: one input byte gives at most 12 (x, inside
// a conjunct, is a halant and କ୍ଷ), and every write may fill a whole slot.
constexpr std::size_t render_room(std::size_t n) { return 12 * n + SLOT; }

inline char* put(char* p, const char* s, std::size_t n) {
  if (n != 0) std::memcpy(p, s, n);
  return p + n;
}

// Writes the rendering of input (tokenize and render, no normalisation) at
// out, which has render_room(input.size()) bytes; returns the end of the text.
char* render_raw(std::string_view input, bool convert_digits, char* out);

// Buffers reused across the renderings of one call.
struct Scratch {
  std::string norm;
  std::string tmp;
};

// normalize_odia_vowel_hiatus: a view of the input when nothing changes, else
// a view of scratch.norm.
std::string_view normalize_view(std::string_view input, Scratch& sc);

// Appends the literal rendering (normalised, no dictionary) of input to out.
void literal_into(std::string_view input, bool convert_digits, std::string& out, Scratch& sc);

// One part of a word: the dictionary's preferred rendering, else the literal one.
void transliterate_part_into(std::string_view part, bool convert_digits, std::string& out, Scratch& sc);

// ---------------------------------------------------------------------------
// Syllable breaks: a backtick inside a word ends one part and starts the next, so
// that ha`u gives ହଉ where hau gives ହୌ.

inline constexpr char SYLLABLE_BREAK = '`';

// The parts of a typed word, each with its escaped backticks as literal ones. A run
// of backticks that starts the word is literal (punctuation, as before breaks
// existed); further on two backticks in a row are one literal backtick and a lone one
// is a break. A break at the very end starts no part yet: until the next key the
// word shows what it showed before the break.
std::vector<std::string> syllable_parts(std::string_view word);

// The literal renderings of every part but the last, one after the other.
std::string rendered_leading_parts(const std::vector<std::string>& parts, bool convert_digits, Scratch& sc);

}  // namespace quillmark::phonetic_internal
