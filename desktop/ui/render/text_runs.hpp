#pragma once
// Glyph fallback for one line of GDI text: the selected font may lack glyphs that the
// program's own texts use (box drawing, arrows, marks), and GDI's DrawTextW draws those
// as boxes rather than looking in another font. The text is cut into runs at the units
// the font lacks, the runs it lacks are drawn in a fallback face, and the whole line is
// laid out as one text would be. Portable: the Win32 side only asks GDI for glyph
// indices and run metrics.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "desktop/ui/render/geometry.hpp"
#include "desktop/ui/render/text_align.hpp"

namespace quillmark {

// The glyph index GetGlyphIndicesW gives (with GGI_MARK_NONEXISTING_GLYPHS) for a unit
// the font has no glyph for.
inline constexpr std::uint16_t MISSING_GLYPH = 0xFFFF;

// UTF-16 units [begin, end) of the text, drawn in the selected font or in the fallback.
struct TextRun {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool fallback = false;
  friend constexpr bool operator==(const TextRun&, const TextRun&) = default;
};

// The runs of a text from the glyph index of each of its UTF-16 units (same length;
// a shorter list counts the rest as present). A unit never leaves its cluster: low
// surrogates, combining marks, Odia vowel signs and joiners stay with the unit before
// them, so shaping still sees whole clusters, and a cluster goes to the fallback when
// any of its visible units is missing. Invisible controls (joiners, variation
// selectors, soft hyphen, C0 controls) never count as missing: fonts often have no
// glyph for them and shaping consumes them. One primary run when nothing is missing;
// no runs for an empty text.
std::vector<TextRun> split_fallback_runs(std::u16string_view text, std::span<const std::uint16_t> glyph_indices);

// True when some run goes to the fallback face; otherwise the text draws as is.
bool needs_fallback(std::span<const TextRun> runs);


// Height and ascent of a font's line (TEXTMETRIC tmHeight, tmAscent).
struct LineMetrics {
  int height = 0;
  int ascent = 0;
};

// One run's extent: its width in its font and that font's ascent.
struct RunMetrics {
  int width = 0;
  int ascent = 0;
};

struct TextPoint {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(const TextPoint&, const TextPoint&) = default;
};

// Width of the line: the runs' widths added.
int runs_width(std::span<const RunMetrics> runs);

// Top-left corner of each run, the runs side by side as one text aligned in r the way
// DrawTextW aligns one line (Wrapped as Left) (centred: x = (left + right - width) / 2; vertically
// centred: y = top + height / 2 - line height / 2) in the selected font's line; each
// run's top is moved so that its baseline sits on that line's.
std::vector<TextPoint> place_runs(std::span<const RunMetrics> runs, const Rect& r, LineMetrics line, TextAlign h,
                                  TextVAlign v);

}  // namespace quillmark
