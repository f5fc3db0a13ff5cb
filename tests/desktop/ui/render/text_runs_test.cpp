// Runs of a text by the selected font's glyph coverage, and where each run goes on the line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/ui/render/text_runs.hpp"

namespace quillmark {
namespace {

constexpr std::uint16_t G = 7;               // some present glyph
constexpr std::uint16_t X = MISSING_GLYPH;   // no glyph

TEST(TextRuns, SplitAtMissingGlyphsKeepingClusters) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::uint16_t> glyphs;
    std::vector<TextRun> runs;
  } cases[] = {
      {"empty", u"", {}, {}},
      {"all present", u"Odia", {G, G, G, G}, {{0, 4, false}}},
      {"trailing symbol", u"Odia \u25BE", {G, G, G, G, G, X}, {{0, 5, false}, {5, 6, true}}},
      {"leading and middle", u"\u2715a\u2500\u2500b", {X, G, X, X, G},
       {{0, 1, true}, {1, 2, false}, {2, 4, true}, {4, 5, false}}},
      {"all missing", u"\u2500\u2500", {X, X}, {{0, 2, true}}},
      {"short glyph list counts the rest present", u"ab\u2715", {G}, {{0, 3, false}}},
      // A surrogate pair is one cluster whichever half GDI marks.
      {"surrogate pair", u"a\U0001F600b", {G, G, X, G}, {{0, 1, false}, {1, 3, true}, {3, 4, false}}},
      // Odia vowel sign and candrabindu stay with their consonant: the chip "1. ମୁଁ ✓".
      {"odia cluster then tick", u"1. \u0B2E\u0B41\u0B01 \u2713", {G, G, G, G, G, G, G, X},
       {{0, 7, false}, {7, 8, true}}},
      // A missing mark takes its base along, so the cluster is shaped in one font.
      {"missing mark moves its base", u"xe\u0301y", {G, G, X, G}, {{0, 1, false}, {1, 3, true}, {3, 4, false}}},
      // Joiners and variation selectors never count as missing and stay in their cluster.
      {"zwj inside odia", u"\u0B15\u0B4D\u200D\u0B37", {G, G, X, G}, {{0, 4, false}}},
      {"variation selector after a tick", u"a\u2713\uFE0F", {G, X, X}, {{0, 1, false}, {1, 3, true}}},
      {"leading joiner alone", u"\u200Dab", {X, G, G}, {{0, 3, false}}},
      {"control characters", u"a\tb", {G, X, G}, {{0, 3, false}}},
  };
  for (const Case& c : cases) {
    const std::vector<TextRun> runs = split_fallback_runs(c.text, c.glyphs);
    EXPECT_EQ(runs, c.runs) << c.name;
    bool any = false;
    for (const TextRun& r : c.runs) any = any || r.fallback;
    EXPECT_EQ(needs_fallback(runs), any) << c.name;
  }
}

TEST(TextRuns, PlacedAsOneLine) {
  const LineMetrics line{15, 12};  // the selected font's line
  struct Case {
    const char* name;
    std::vector<RunMetrics> runs;
    Rect r;
    TextAlign h;
    TextVAlign v;
    std::vector<TextPoint> at;
  } cases[] = {
      // 30 + 8 wide in 100: centred at (0 + 100 - 38) / 2 = 31; line top 20 / 2 - 15 / 2 = 3.
      {"centred", {{30, 12}, {8, 13}}, {0, 0, 100, 20}, TextAlign::Centered, TextVAlign::Centered, {{31, 3}, {61, 2}}},
      {"left", {{30, 12}, {8, 10}}, {5, 10, 100, 30}, TextAlign::Left, TextVAlign::Centered, {{5, 13}, {35, 15}}},
      {"right", {{30, 12}, {8, 12}}, {0, 0, 100, 20}, TextAlign::Right, TextVAlign::Top, {{62, 0}, {92, 0}}},
      {"bottom", {{10, 12}}, {0, 0, 50, 40}, TextAlign::Left, TextVAlign::Bottom, {{0, 25}}},
      // Wider than the rectangle: centred text starts left of it, as DrawTextW puts it.
      {"overflowing centre", {{60, 12}, {60, 12}}, {10, 0, 110, 20}, TextAlign::Centered, TextVAlign::Top,
       {{0, 0}, {60, 0}}},
      {"odd spare rounds toward zero", {{7, 12}}, {0, 0, 10, 16}, TextAlign::Centered, TextVAlign::Centered, {{1, 1}}},
      {"no runs", {}, {0, 0, 10, 10}, TextAlign::Centered, TextVAlign::Centered, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(place_runs(c.runs, c.r, line, c.h, c.v), c.at) << c.name;
  }
  EXPECT_EQ(runs_width(std::vector<RunMetrics>{{30, 1}, {8, 2}, {0, 3}}), 38);
}

}  // namespace
}  // namespace quillmark
