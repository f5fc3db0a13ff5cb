#pragma once
// Which characters of a text a legacy font cannot show: those whose glyph codes do
// not read back as themselves.
#include <cstddef>
#include <string_view>

#include "core/convert_scratch.hpp"

namespace quillmark::detail {

// Notes the characters of the logical text that the legacy output cannot show.
// What the whole output reads back as is compared first; only when it differs
// is the text gone through word by word. Words end at ASCII white space, which no
// table's glyph codes contain: each word then converts and reads back as it does
// within the text.
void find_unrepresentable(Scratch& sc, std::u32string_view logical, std::string_view legacy, bool no_byte,
                          std::size_t slot, FontEncoding target, ConversionResult& result);

}  // namespace quillmark::detail
