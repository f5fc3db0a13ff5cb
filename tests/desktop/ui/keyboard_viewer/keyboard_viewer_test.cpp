/*
 * Checks where the keyboard viewer opens, how its keycaps and texts are laid out, what its close
 * button does and which colours it paints. No window is opened: positions come from rectangles and
 * a Scale, pointer events act on a KbdCloseState passed in, and text widths come from a measuring
 * function that the caller supplies. The later tests follow the drawing path, from the key chart
 * and theme colours through keyboard_viewer_scene to its texts and, by paint_scene_shapes, to
 * pixels in memory. The expected numbers are literal coordinates, so a change to a size, gap or
 * margin has to be carried into several tests at once.
 */
#include <gtest/gtest.h>

#include <vector>

#include "desktop/ui/keyboard_viewer/keyboard_viewer.hpp"

namespace quillmark {
namespace {

TEST(KeyboardViewer, OpensUnderTheBarWithTheRightEdgesAligned) {
  struct Case {
    Rect bar;
    Rect work;
    int dpi;
    KbdOrigin origin;
  };
  const Rect hd = rect(0, 0, 1920, 1040);
  // The left edge is the bar's right edge less the viewer's width of 532, and the top is the bar's
  // bottom plus 8: 1900 - 532 = 1368 and 72 + 8 = 80. The left edge is then held 20 pixels inside
  // the work area on both sides. In the 500-pixel area the right limit would be 500 - 20 - 532 =
  // -52, so the left limit has to win and gives 20.
  const Case cases[] = {
      {rect(1532, 20, 1900, 72), hd, 96, {1368, 80}},  // the bar at its home position
      {rect(636, 20, 1004, 72), rect(0, 0, 1024, 768), 96, {472, 80}},
      {rect(0, 300, 368, 352), hd, 96, {20, 360}},     // far left: kept 20 pixels in
      {rect(-200, 20, 168, 72), hd, 96, {20, 80}},
      {rect(1700, 20, 2068, 72), hd, 96, {1368, 80}},  // dragged past the right edge
      {rect(100, 20, 468, 72), rect(0, 0, 500, 400), 96, {20, 80}},  // narrower than the viewer
      // On a second monitor the clamps are that monitor's edges.
      {rect(1930, 20, 2298, 72), rect(1920, 0, 3840, 1040), 96, {1940, 80}},
      {rect(3500, 20, 3868, 72), rect(1920, 0, 3840, 1040), 96, {3288, 80}},
      // At 150 %: 798 wide, 12 below the bar, 30 from the edges.
      {rect(698, 30, 1250, 108), rect(0, 0, 1280, 1024), 144, {452, 120}},
      {rect(0, 30, 552, 108), rect(0, 0, 1280, 1024), 144, {30, 120}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kbd_viewer_origin(c.bar, c.work, Scale{c.dpi}), c.origin) << c.bar.left << " at " << c.dpi;
}

// Three outcomes are told apart by how the saved rectangle meets the monitors. Wholly inside one,
// it is kept; touching none, it is dropped for the place under the bar; partly visible, it is
// moved by the least that brings it into own_work, with its size unchanged. A bottom of 1168
// against 1040 moves it up 128, from 900 to 772, and a right edge of 2232 against 1920 moves it
// left 312, from 1700 to 1388. This pull goes flush to the edge, without the 20-pixel margin used
// under the bar.
TEST(KeyboardViewer, ShownAgainItComesBackOnAMonitorThatIsThere) {
  const Rect left = rect(0, 0, 1920, 1040), right = rect(1920, 0, 3840, 1040);
  const Rect bar = rect(1532, 20, 1900, 72);  // at home on the left monitor
  const std::vector<Rect> both{left, right}, only_left{left};
  struct Case {
    const char* what;
    Rect saved;
    std::vector<Rect> areas;
    Rect own_work;
    Rect want;
  };
  const Case cases[] = {
      {"inside its monitor: where it was", rect(300, 400, 832, 668), both, left, rect(300, 400, 832, 668)},
      {"on the second monitor, still there", rect(2500, 300, 3032, 568), both, right, rect(2500, 300, 3032, 568)},
      {"the second monitor unplugged: under the bar", rect(2500, 300, 3032, 568), only_left, left,
       rect(1368, 80, 1900, 348)},
      {"the resolution lowered under it: under the bar", rect(1700, 900, 2232, 1168), {rect(0, 0, 1280, 720)},
       rect(0, 0, 1280, 720), rect(728, 80, 1260, 348)},
      {"half off the bottom (taskbar grown): pulled in", rect(300, 900, 832, 1168), both, left,
       rect(300, 772, 832, 1040)},
      {"across both monitors: into its own", rect(1700, 300, 2232, 568), both, left, rect(1388, 300, 1920, 568)},
  };
  for (const Case& c : cases) {
    const Rect bar_work = c.areas.size() == 1 ? c.areas[0] : left;
    // The bar itself must lie on the remaining monitor, or the fallback position would be measured
    // from a place that is gone. This applies just to the 1280-pixel case: the bar then ends at
    // 1260, and 1260 - 532 gives the expected left edge of 728. With the 1920-pixel monitor alone,
    // 1900 still fits and the bar stays.
    const Rect bar_now = c.areas.size() == 1 && c.areas[0].right < bar.right ? rect(892, 20, 1260, 72) : bar;
    EXPECT_EQ(kbd_viewer_rect_on_show(c.saved, c.areas, c.own_work, bar_now, bar_work, Scale{96}), c.want) << c.what;
  }
}

// Keycaps are 81 by 27 with 4-pixel gaps, so columns step by 85 and rows by 31. Column 5 starts at
// 12 + 5 * 85 = 437 and row 6 at 42 + 6 * 31 = 228. The arguments are row first, then column, both
// from zero.
TEST(KeyboardViewer, KeyGridFillsTheCardBelowTheDivider) {
  EXPECT_EQ(kbd_keycap_rect(0, 0), rect(12, 42, 93, 69));
  EXPECT_EQ(kbd_keycap_rect(0, 5), rect(437, 42, 518, 69));
  EXPECT_EQ(kbd_keycap_rect(6, 5), rect(437, 228, 518, 255));
}

TEST(KeyboardViewer, CellTextsGetTheirMeasuredWidthsAndShrinkTogetherWhenTheyCollide) {
  const Rect keycap = kbd_keycap_rect(1, 2);  // (182, 73, 263, 100)
  // Label from x + 6, glyphs ending at x + 76: 70 pixels for both and a 3-pixel gap.
  EXPECT_EQ(kbd_cell_boxes(keycap, 0, 30, 28), (KbdCellLayout{0, rect(188, 73, 218, 100), rect(230, 73, 258, 100)}));
  // The gap counts towards the limit: 39 + 3 + 28 is exactly 70 and fits, while one more pixel
  // makes 71 and does not.
  EXPECT_TRUE(kbd_cell_fits(39, 28));
  EXPECT_FALSE(kbd_cell_fits(40, 28));
  // Even at the smallest size the label yields to the glyphs, never the other way.
  EXPECT_EQ(kbd_cell_boxes(keycap, 3, 60, 50), (KbdCellLayout{3, rect(188, 73, 205, 100), rect(208, 73, 258, 100)}));
  // Glyphs wider than the whole span are cut at the label's start, 188, and the label's box
  // shrinks to zero width. Its right edge must not fall below its left edge, which 188 less the
  // gap would do.
  EXPECT_EQ(kbd_cell_boxes(keycap, 3, 10, 90), (KbdCellLayout{3, rect(188, 73, 188, 100), rect(188, 73, 258, 100)}));

  struct Case {
    std::vector<std::pair<int, int>> widths;  // label and glyph width at each size
    std::size_t font;
  };
  // The first size whose label, gap and glyphs stay within 70 is taken. In the second case 42 + 3
  // + 28 = 73 is too wide and 39 + 3 + 26 = 68 fits, so size 1 is used. In the third, size 2
  // misses by a single pixel with 38 + 3 + 30 = 71, which leaves size 3.
  const Case cases[] = {
      {{{20, 20}, {18, 18}, {16, 16}, {14, 14}}, 0},
      {{{42, 28}, {39, 26}, {36, 24}, {33, 22}}, 1},  // "ch / chh" with "ଚ / ଛ"
      {{{46, 36}, {42, 33}, {38, 30}, {34, 27}}, 3},
      {{{90, 90}, {80, 80}, {70, 70}, {60, 60}}, 3},   // never fits: the smallest size
  };
  for (const Case& c : cases) {
    std::vector<std::size_t> asked;
    // The measurer records each request, so the test can see how far the search went. A size costs
    // two requests, one for the label and one for the glyphs; stopping at size 1 therefore means
    // four.
    const KbdCellLayout layout = kbd_layout_cell(keycap, [&](std::size_t font, bool glyph) {
      asked.push_back(font);
      return glyph ? c.widths[font].second : c.widths[font].first;
    });
    EXPECT_EQ(layout.font, c.font);
    EXPECT_EQ(layout.glyph.right, keycap.left + 76);
    EXPECT_EQ(asked.size(), 2 * (c.font + 1));  // stops at the first size that fits
    // At the last size the texts may have been cut to the space available, so their boxes need not
    // have the measured widths. Below it, a size is chosen because both texts fit, and the widths
    // must come through unchanged.
    if (c.font < 3) {
      EXPECT_EQ(layout.label.width(), c.widths[c.font].first);
      EXPECT_EQ(layout.glyph.width(), c.widths[c.font].second);
    }
  }
}

TEST(KeyboardViewer, CloseZoneEdges) {
  struct Case {
    std::int32_t x, y;
    bool inside;
  };
  // The zone is half-open, from 498 to 522 across and from 8 to 30 down: 521 and 29 are the last
  // pixels inside, and 522 and 30 are already out.
  const Case cases[] = {{498, 8, true},  {521, 29, true}, {522, 8, false}, {497, 20, false},
                        {510, 7, false}, {510, 30, false}, {-1, -1, false}};
  for (const Case& c : cases) EXPECT_EQ(in_kbd_close_zone(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// Sequences of pointer events on the close button and what they do.
TEST(KeyboardViewer, CloseButtonClicksOnlyWhenPressedAndReleasedOnIt) {
  enum Ev { Move, Down, Up };
  struct Step {
    Ev ev;
    std::int32_t x, y;
    // The first flag tells that the pointer is over the button, the second that a press began on
    // it and has not been released. They are independent: after moving off with the button held,
    // the state is {false, true}.
    KbdCloseState after;
    bool effect;  // Move: repaint; Down: pressed the button (not a drag); Up: click
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"click",
       {{Move, 510, 19, {true, false}, true}, {Down, 510, 19, {true, true}, true}, {Up, 511, 20, {true, false}, true}}},
      {"pressed, moved off, released outside",
       {{Down, 510, 19, {true, true}, true},
        {Move, 300, 100, {false, true}, true},
        {Up, 300, 100, {false, false}, false}}},
      {"pressed elsewhere, released on the button",
       {{Down, 300, 100, {false, false}, false}, {Up, 510, 19, {true, false}, false}}},
      {"moves inside the zone do not repaint",
       {{Move, 500, 10, {true, false}, true}, {Move, 520, 28, {true, false}, false}, {Move, 0, 0, {false, false}, true}}},
  };
  for (const Case& c : cases) {
    // A fresh state for each case, carried through its steps, because the meaning of a release
    // depends on the earlier press. A press or release also refreshes the hover flag from its own
    // position, so a case may start with Down and no Move before it.
    KbdCloseState state;
    for (const Step& s : c.steps) {
      bool effect = false;
      switch (s.ev) {
        case Move:
          effect = kbd_close_on_mouse_move(state, s.x, s.y);
          break;
        case Down:
          effect = kbd_close_on_button_down(state, s.x, s.y) == KbdPress::CloseButton;
          break;
        case Up:
          effect = kbd_close_on_button_up(state, s.x, s.y);
          break;
      }
      EXPECT_EQ(effect, s.effect) << c.name << " at " << s.x << "," << s.y;
      EXPECT_EQ(state, s.after) << c.name << " at " << s.x << "," << s.y;
    }
  }
}

ThemeColors dark() { return resolve_theme_colors("dark", "charcoal"); }
ThemeColors light() { return resolve_theme_colors("light", "ocean"); }

// A third of the size a byte: sizes tell apart, and long cells take a smaller size.
int bytes_width(FontRole font, std::string_view text) { return font.px * static_cast<int>(text.size()) / 3; }

// The scene's texts come in a fixed order: title, close mark, then the cells row by row. The index
// n walks that order and must end exactly at the last text, so a missing or additional one shows
// up. The measurer counts UTF-8 bytes: an Odia letter takes three and measures a full font.px, an
// ASCII character a third of that.
TEST(KeyboardViewer, TextsFollowTheLayoutAndTheCloseState) {
  const ThemeColors t = dark();
  for (InputLayout layout : {InputLayout::Phonetic, InputLayout::Remington}) {
    const KbdView view{layout, {}};
    const KeyChart& chart = key_chart_for(layout);
    const std::vector<SceneText> texts = keyboard_viewer_scene(t, view, bytes_width).texts;
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, chart.title);
    EXPECT_EQ(texts[0].rect, KBD_TITLE_BOX);
    EXPECT_EQ(texts[0].font, KBD_TITLE_FONT);
    EXPECT_EQ(texts[0].colour, t.text_primary);
    EXPECT_EQ(texts[0].align, TextAlign::Left);
    EXPECT_EQ(texts[1].text, "✕");
    EXPECT_EQ(texts[1].rect, KBD_CLOSE_ZONE);
    EXPECT_EQ(texts[1].align, TextAlign::Centered);
    // Each keycap's label, then its Latin part, then its Odia part, in the boxes the
    // cell's layout gives them at the size where both fit.
    std::size_t n = 2;
    for (std::size_t i = 0; i < KEY_CHART_CELLS; ++i) {
      const KbdGlyphParts parts = kbd_split_glyph_text(chart.cells[i].glyphs);
      const Rect keycap = kbd_keycap_rect(i / KEY_CHART_COLUMNS, i % KEY_CHART_COLUMNS);
      ASSERT_LT(n, texts.size());
      const SceneText& label = texts[n++];
      EXPECT_EQ(label.text, chart.cells[i].label);
      EXPECT_EQ(label.font.face, FontFace::Inter);
      EXPECT_EQ(label.rect.left, keycap.left + KBD_LABEL_INSET);
      EXPECT_EQ(label.colour, t.text_muted);
      EXPECT_FALSE(label.unclipped);
      std::size_t size = 0;
      while (size + 1 < KBD_CELL_FONTS.size() && KBD_CELL_FONTS[size].label_px != label.font.px) ++size;
      // The search above ends on the last size even without a match, so this check is what proves
      // that the label really uses one of the listed sizes. The glyph parts below are then held to
      // the same index.
      EXPECT_EQ(KBD_CELL_FONTS[size].label_px, label.font.px);
      for (const std::string_view part : {parts.latin, parts.odia}) {
        // An empty part produces no text, so n must not advance; otherwise the following cells
        // would be compared with the wrong entries.
        if (part.empty()) continue;
        ASSERT_LT(n, texts.size());
        const SceneText& glyph = texts[n++];
        EXPECT_EQ(glyph.text, part);
        EXPECT_EQ(glyph.font.face, part == parts.odia ? FontFace::Odia : FontFace::Inter) << part;
        EXPECT_EQ(glyph.font.px, part == parts.odia ? KBD_CELL_FONTS[size].glyph_px : KBD_CELL_FONTS[size].label_px)
            << "the cell's one size";
        EXPECT_EQ(glyph.colour, t.accent);
        EXPECT_TRUE(glyph.unclipped);
        EXPECT_EQ(glyph.rect.right, keycap.left + KBD_GLYPH_END);
      }
    }
    EXPECT_EQ(n, texts.size());
  }
  const auto close_colour = [&](KbdCloseState s) {
    return keyboard_viewer_scene(t, {InputLayout::Phonetic, s}, bytes_width).texts[1].colour;
  };
  EXPECT_EQ(close_colour({false, false}), t.text_muted);
  EXPECT_EQ(close_colour({true, false}), (Rgb{0xF8, 0x71, 0x71}));
  EXPECT_EQ(close_colour({true, true}), (Rgb{255, 255, 255}));
  EXPECT_EQ(close_colour({false, true}), t.text_muted);  // pressed, then moved off
}

TEST(KeyboardViewer, LatinPartsOfGlyphTextsAreSetApartForTheLatinFace) {
  struct Case {
    std::string_view text;
    KbdGlyphParts parts;
  };
  // The space between the Odia text and the bracketed name belongs to neither part. A slash
  // between Odia letters stays in the Odia part, while a text without Odia letters goes whole into
  // the Latin one.
  const Case cases[] = {
      {"ା (aa)", {"ା", "(aa)"}},
      {"ର୍ (Repha)", {"ର୍", "(Repha)"}},
      {"କ / ଖ", {"କ / ଖ", ""}},
      {"ଖାଇବି", {"ଖାଇବି", ""}},
      {"Switch", {"", "Switch"}},
      {"EN/OD", {"", "EN/OD"}},
      {"(x)", {"", "(x)"}},
      {"", {"", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(kbd_split_glyph_text(c.text), c.parts) << c.text;
  // Every Remington sign cell carries its name; no phonetic cell mixes the two.
  std::size_t named = 0;
  for (const KeyChartCell& cell : remington_key_chart().cells)
    if (!kbd_split_glyph_text(cell.glyphs).odia.empty() && !kbd_split_glyph_text(cell.glyphs).latin.empty()) ++named;
  EXPECT_EQ(named, 11u);
  for (const KeyChartCell& cell : phonetic_key_chart().cells) {
    const KbdGlyphParts p = kbd_split_glyph_text(cell.glyphs);
    EXPECT_TRUE(p.odia.empty() || p.latin.empty()) << cell.glyphs;
  }
  // The 3-pixel space between the parts is added just when both are there: 20 + 3 + 30 = 53, but
  // 20 or 30 alone keeps its own width.
  EXPECT_EQ(kbd_glyph_parts_width(20, 30), 53);
  EXPECT_EQ(kbd_glyph_parts_width(20, 0), 20);
  EXPECT_EQ(kbd_glyph_parts_width(0, 30), 30);
}

TEST(KeyboardViewer, PaintShowsFrameDividerKeycapsAndCloseHighlight) {
  struct Case {
    ThemeColors colours;
    KbdCloseState close;
    Rgb close_fill;
  };
  const ThemeColors d = dark();
  const ThemeColors l = light();
  const Case cases[] = {
      {d, {false, false}, d.bg_window},
      {d, {true, false}, blend_rgb(d.bg_hover, Rgb{0xEF, 0x44, 0x44}, 0.22f)},
      {d, {true, true}, Rgb{0xDC, 0x26, 0x26}},
      {l, {false, false}, l.bg_window},
  };
  for (const Case& c : cases) {
    PixelBuffer buffer(KBD_WIDTH, KBD_HEIGHT);
    const Canvas canvas = buffer.canvas();
    // Shapes alone are painted here, not texts, so the samples in the middle of a keycap and of
    // the close button read pure fill colours with no letter in the way.
    paint_scene_shapes(canvas, keyboard_viewer_scene(c.colours, KbdView{InputLayout::Phonetic, c.close}, bytes_width));
    EXPECT_EQ(canvas.rgb_at(0, 134), c.colours.border_outer);       // the frame's edge
    EXPECT_EQ(canvas.rgb_at(5, 134), c.colours.bg_window);
    // The divider is probed on both sides of its ends: row 35 still has its colour at 519, while
    // 520 and 11 show the window's background.
    EXPECT_EQ(canvas.rgb_at(100, 35), c.colours.divider);
    EXPECT_EQ(canvas.rgb_at(519, 35), c.colours.divider);
    EXPECT_EQ(canvas.rgb_at(520, 35), c.colours.bg_window);
    EXPECT_EQ(canvas.rgb_at(11, 35), c.colours.bg_window);
    EXPECT_EQ(canvas.rgb_at(510, 19), c.close_fill);
    EXPECT_NE(canvas.rgb_at(21, 17), c.colours.bg_window);          // the logo
    for (std::size_t row = 0; row < KEY_CHART_ROWS; ++row) {
      for (std::size_t column = 0; column < KEY_CHART_COLUMNS; ++column) {
        // With 81 by 27 keycaps, left + 40 and top + 13 is the exact centre. The top row of pixels
        // carries the border, and because right is exclusive, k.right is already the first pixel
        // outside the keycap.
        const Rect k = kbd_keycap_rect(row, column);
        EXPECT_EQ(canvas.rgb_at(k.left + 40, k.top + 13), c.colours.bg_keycap);
        EXPECT_EQ(canvas.rgb_at(k.left + 40, k.top), c.colours.border_outer);
        EXPECT_EQ(canvas.rgb_at(k.right, k.top + 13), c.colours.bg_window);  // the gap between keycaps
      }
    }
  }
  EXPECT_EQ(l.bg_keycap, (Rgb{255, 255, 255}));  // light mode: light keycaps under dark text
}

}  // namespace
}  // namespace quillmark
