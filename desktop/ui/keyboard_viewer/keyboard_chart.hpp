#pragma once
// The two reference charts of the keyboard layout viewer: which Roman keys give which
// Odia letters. Each is 7 rows of 6 cells; a cell is a key label and a glyph text,
// alternatives separated by " / ".
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding.hpp"

namespace quillmark {

inline constexpr std::size_t KEY_CHART_ROWS = 7;
inline constexpr std::size_t KEY_CHART_COLUMNS = 6;
inline constexpr std::size_t KEY_CHART_CELLS = KEY_CHART_ROWS * KEY_CHART_COLUMNS;

enum class KeyChartCellKind {
  // The i-th key alternative types the i-th glyph alternative; a single glyph is
  // typed by every key alternative.
  Letters,
  // Phonetic vowel: every key alternative types the first glyph (the letter); after a
  // consonant it types the second glyph (the sign), when there is one.
  Vowel,
  // Not something to type (a shortcut, a hint).
  Note,
};

struct KeyChartCell {
  std::string label;   // Roman keys; " + " (or "+") joins keys typed one after another
  std::string glyphs;  // Odia; a Remington sign may carry its name in parentheses
  KeyChartCellKind kind = KeyChartCellKind::Letters;
};

struct KeyChart {
  std::string_view title;
  std::array<KeyChartCell, KEY_CHART_CELLS> cells;  // row by row
};

inline constexpr std::string_view PHONETIC_CHART_TITLE =
    "Quillmark Odia Phonetic Keyboard Map (Roman \u2192 Odia)  \u00B7  Drag anywhere";
inline constexpr std::string_view REMINGTON_CHART_TITLE =
    "Quillmark Odia Remington / Srilipi Typewriter Map  \u00B7  Drag anywhere";

const KeyChart& phonetic_key_chart();
// Built once from REMINGTON_KEYMAP, so every label names the keys that really type
// its glyph.
const KeyChart& remington_key_chart();
const KeyChart& key_chart_for(InputLayout layout);

// The keys of REMINGTON_KEYMAP whose output is exactly visual, in ASCII order.
std::vector<char32_t> remington_keys_typing(std::string_view visual);

}  // namespace quillmark
