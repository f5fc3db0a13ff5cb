/*
 * Splits one line of text between two fonts and positions the pieces. split_fallback_runs cuts it
 * at cluster boundaries, the caller measures each run in its own font, and place_runs returns one
 * point per run in the same order. Nothing is kept between calls.
 */
#include "desktop/ui/render/text_runs.hpp"

namespace quillmark {
namespace {

bool in(char16_t u, char16_t lo, char16_t hi) { return lo <= u && u <= hi; }

// Drawn by no glyph of its own; shaping consumes it whatever the font has.
bool invisible_control(char16_t u) {
  return u < 0x20 || u == 0x00AD || u == 0x034F || in(u, 0x200B, 0x200F) || in(u, 0x2060, 0x2064) ||
         in(u, 0xFE00, 0xFE0F) || u == 0xFEFF;
}

// Belongs to the cluster of the unit before it.
bool continues_cluster(char16_t u) {
  return in(u, 0xDC00, 0xDFFF)                                  // low surrogate
         || in(u, 0x0300, 0x036F) || in(u, 0x1AB0, 0x1AFF)      // combining diacritics
         || in(u, 0x1DC0, 0x1DFF) || in(u, 0x20D0, 0x20FF) || in(u, 0xFE20, 0xFE2F)
         || in(u, 0x0B01, 0x0B03) || u == 0x0B3C                // Odia signs and vowel signs
         || in(u, 0x0B3E, 0x0B4D) || in(u, 0x0B55, 0x0B57) || in(u, 0x0B62, 0x0B63)
         || (u >= 0x20 && invisible_control(u));                 // joiners, selectors (not C0)
}

}  // namespace

std::vector<TextRun> split_fallback_runs(std::u16string_view text, std::span<const std::uint16_t> glyph_indices) {
  std::vector<TextRun> runs;
  auto missing = [&](std::size_t i) {
    return i < glyph_indices.size() && glyph_indices[i] == MISSING_GLYPH && !invisible_control(text[i]);
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t begin = i;
    bool fallback = missing(i);
    // The first unit is taken unconditionally, so a leading combining mark still forms a cluster
    // and the outer loop advances.
    for (++i; i < text.size() && continues_cluster(text[i]); ++i) fallback = fallback || missing(i);
    // Neighbouring clusters in the same font merge, so runs alternate: three letters with only the
    // middle one missing give [0,1), [1,2) fallback, [2,3).
    if (!runs.empty() && runs.back().fallback == fallback) {
      runs.back().end = i;
    } else {
      runs.push_back(TextRun{begin, i, fallback});
    }
  }
  return runs;
}

bool needs_fallback(std::span<const TextRun> runs) {
  for (const TextRun& r : runs) {
    if (r.fallback) return true;
  }
  return false;
}

int runs_width(std::span<const RunMetrics> runs) {
  int w = 0;
  for (const RunMetrics& r : runs) w += r.width;
  return w;
}

std::vector<TextPoint> place_runs(std::span<const RunMetrics> runs, const Rect& r, LineMetrics line, TextAlign h,
                                  TextVAlign v) {
  const int total = runs_width(runs);
  int x = r.left;
  // A line wider than r starts left of it: 0..100 with total 120 gives x = -10.
  if (h == TextAlign::Centered) x = (r.left + r.right - total) / 2;
  if (h == TextAlign::Right) x = r.right - total;
  int line_top = r.top;
  if (v == TextVAlign::Centered) line_top = r.top + r.height() / 2 - line.height / 2;
  if (v == TextVAlign::Bottom) line_top = r.bottom - line.height;
  const int baseline = line_top + line.ascent;
  std::vector<TextPoint> points;
  points.reserve(runs.size());
  for (const RunMetrics& run : runs) {
    // A run with ascent 14 on a line with ascent 12 starts 2 pixels above line_top.
    points.push_back(TextPoint{x, baseline - run.ascent});
    x += run.width;
  }
  return points;
}

}  // namespace quillmark
