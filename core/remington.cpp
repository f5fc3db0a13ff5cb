#include "core/remington.hpp"

#include <algorithm>

#include "core/converter.hpp"
#include "core/text.hpp"

namespace quillmark {

// Outputs are in typewriter (visual) order; the markers stand for the pre-base
// i-sign, the pre-base e-sign and the repha, which the reordering puts in place.
const std::array<RemingtonKey, 73> REMINGTON_KEYMAP = {{
    {U'\'', "\u0B27"},  // consonant
    {U',', "\u0B09"},  // independent vowel
    {U'.', "\u0964"},  // punctuation
    {U'/', "\u0B15\u0B4D\u0B37"},  // conjunct
    {U'0', "\u0B66"},  // digit
    {U'1', "\u0B67"},  // digit
    {U'2', "\u0B68"},  // digit
    {U'3', "\u0B69"},  // digit
    {U'4', "\u0B6A"},  // digit
    {U'5', "\u0B6B"},  // digit
    {U'6', "\u0B6C"},  // digit
    {U'7', "\u0B6D"},  // digit
    {U'8', "\u0B6E"},  // digit
    {U'9', "\u0B6F"},  // digit
    {U':', "\u0B03"},  // modifier
    {U';', "\u0B26"},  // consonant
    {U'<', "\u0B0F"},  // independent vowel
    {U'=', "\u0B43"},  // vowel sign (typed after its consonant)
    {U'>', "\u0965"},  // punctuation
    {U'?', "\u0B1C\u0B4D\u0B1E"},  // conjunct
    {U'A', "\u0B01"},  // modifier
    {U'B', "\u0B37"},  // consonant
    {U'C', "\u0B19"},  // consonant
    {U'E', "\u0B48"},  // vowel sign (typed after its consonant)
    {U'F', "\u0B40"},  // vowel sign (typed after its consonant)
    {U'G', "\u0B18"},  // consonant
    {U'H', "\u0B1B"},  // consonant
    {U'I', "\u0B2B"},  // consonant
    {U'J', "\u0B1D"},  // consonant
    {U'K', "\u0B4C"},  // vowel sign (typed after its consonant)
    {U'L', "\u0B25"},  // consonant
    {U'M', "\u0B07"},  // independent vowel
    {U'N', "\u0B39"},  // consonant
    {U'O', "\u0B2D"},  // consonant
    {U'P', "\u0B2F"},  // consonant
    {U'Q', "\u0B42"},  // vowel sign (typed after its consonant)
    {U'R', "\u0B20"},  // consonant
    {U'S', "\u0B16"},  // consonant
    {U'T', "\u0B22"},  // consonant
    {U'U', "\u0B5F"},  // consonant
    {U'V', "\u0B33"},  // consonant
    {U'W', "\u0B4D\u0B2C"},  // halant and consonant (subjoined form)
    {U'X', "\u0B1E"},  // consonant
    {U'Y', "\u0B4D\u0B5F"},  // halant and consonant (subjoined form)
    {U'Z', "\uE003"},  // repha marker (typed after its consonant cluster)
    {U'[', "\u0B21\u0B3C"},  // consonant with nukta
    {U']', "\u0B22\u0B3C"},  // consonant with nukta
    {U'a', "\u0B02"},  // modifier
    {U'b', "\u0B36"},  // consonant
    {U'c', "\u0B28"},  // consonant
    {U'd', "\u0B4D"},  // halant
    {U'e', "\uE002"},  // pre-base e-sign marker (typed before its consonant)
    {U'f', "\uE001"},  // pre-base i-sign marker (typed before its consonant)
    {U'g', "\u0B17"},  // consonant
    {U'h', "\u0B1A"},  // consonant
    {U'i', "\u0B2A"},  // consonant
    {U'j', "\u0B30"},  // consonant
    {U'k', "\u0B3E"},  // vowel sign (typed after its consonant)
    {U'l', "\u0B24"},  // consonant
    {U'm', "\u0B05"},  // independent vowel
    {U'n', "\u0B38"},  // consonant
    {U'o', "\u0B2C"},  // consonant
    {U'p', "\u0B2E"},  // consonant
    {U'q', "\u0B41"},  // vowel sign (typed after its consonant)
    {U'r', "\u0B1F"},  // consonant
    {U's', "\u0B15"},  // consonant
    {U't', "\u0B21"},  // consonant
    {U'u', "\u0B2F"},  // consonant
    {U'v', "\u0B32"},  // consonant
    {U'w', "\u0B42"},  // vowel sign (typed after its consonant)
    {U'x', "\u0B1C"},  // consonant
    {U'y', "\u0B23"},  // consonant
    {U'z', "\u0B4D\u0B30"},  // halant and consonant (subjoined form)
}};

std::optional<std::string_view> remington_key_to_visual(char32_t ch) {
  const auto it = std::lower_bound(REMINGTON_KEYMAP.begin(), REMINGTON_KEYMAP.end(), ch,
                                   [](const RemingtonKey& row, char32_t key) { return row.key < key; });
  if (it == REMINGTON_KEYMAP.end() || it->key != ch) return std::nullopt;
  return it->output;
}

std::string remington_to_unicode(std::string_view input) {
  std::string visual;
  visual.reserve(input.size() * 3);
  std::size_t pos = 0;
  while (pos < input.size()) {
    const char32_t ch = next_scalar(input, pos);
    if (const auto out = remington_key_to_visual(ch)) {
      visual += *out;
    } else {
      append_utf8(visual, ch);
    }
  }
  return visual_odia_to_logical_unicode(visual);
}

}  // namespace quillmark
