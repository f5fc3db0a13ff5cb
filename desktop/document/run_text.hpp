#pragma once
// The text of formatted runs converted as one, each output character given back to the
// run its source character came from; and the script pieces of a run's Unicode text.
// Shared by every document format: runs, rich-text runs and spans alike.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding.hpp"

namespace quillmark {

struct PiecesConverted {
  std::vector<std::string> outputs;  // one for each piece, in order
  std::size_t input_chars = 0;
  std::size_t unrepresentable_count = 0;
  std::vector<char32_t> unrepresentable;  // distinct, first seen first
};

// text is the runs' texts joined; cuts (ascending byte offsets at character boundaries)
// are where one run ends and the next begins, so there are cuts.size() + 1 pieces. The
// outputs joined are the conversion of the whole text. Where a cut falls inside a
// syllable whose conversion cannot be parted there (a pre-base sign moves across its
// consonant, say), it moves to the nearest place that can, in the same word.
PiecesConverted convert_pieces(std::string_view text, std::span<const std::size_t> cuts, FontEncoding source,
                               FontEncoding target);

// A stretch of a run's Unicode text: Odia to convert, or anything else to keep in its
// own font (Latin words, digits, other scripts).
struct ScriptPiece {
  std::size_t begin = 0, end = 0;
  bool odia = false;
};
// White space and punctuation go with the Odia only when Odia is on both sides (or on one
// side and the run's edge on the other); a run without Odia is one piece of other text.
std::vector<ScriptPiece> script_pieces(std::string_view text);

bool holds_odia(std::string_view text);

}  // namespace quillmark
