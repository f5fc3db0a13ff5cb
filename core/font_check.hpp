#pragma once
// Which characters of a text a legacy font cannot show: those whose glyph codes do
// not read back as themselves.
#include <cstddef>
#include <span>
#include <string_view>

#include "core/convert_scratch.hpp"

namespace quillmark::detail {

// Notes the characters of the logical text that the legacy output cannot show.
// Words end at ASCII white space, which no table's glyph codes contain: each word
// converts and reads back as it does within the text. Only the words the
// conversion was unsure of are read back: those holding a syllable at one of
// unsure_at (to_visual's) and those in unsure_words (visual_to_legacy's); every
// other word reads back as itself.
void find_unrepresentable(Scratch& sc, std::u32string_view logical, std::span<const std::size_t> unsure_at,
                          std::span<const std::size_t> unsure_words, std::size_t slot, FontEncoding target,
                          ConversionResult& result);

}  // namespace quillmark::detail
