#include "desktop/ui/keyboard_viewer/keyboard_viewer.hpp"

#include <algorithm>

#include "desktop/ui/kit/work_area.hpp"

namespace quillmark {
namespace {

constexpr Rgb CLOSE_PRESSED{0xDC, 0x26, 0x26};
constexpr Rgb CLOSE_HOVER_TINT{0xEF, 0x44, 0x44};
constexpr Rgb CLOSE_GLYPH_HOVER{0xF8, 0x71, 0x71};

}  // namespace

KbdOrigin kbd_viewer_origin(const Rect& bar_window, const Rect& work, Scale scale) {
  const std::int64_t width = scale.px(KBD_WIDTH);
  const std::int64_t margin = scale.px(KBD_SCREEN_MARGIN);
  const std::int64_t leftmost = work.left + margin;
  const std::int64_t rightmost = std::max<std::int64_t>(work.right - width - margin, leftmost);
  const std::int64_t x =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(bar_window.right) - width, leftmost, rightmost);
  const std::int64_t y = static_cast<std::int64_t>(bar_window.bottom) + scale.px(KBD_GAP_BELOW_BAR);
  return KbdOrigin{static_cast<std::int32_t>(x), static_cast<std::int32_t>(std::min<std::int64_t>(y, INT32_MAX))};
}

Rect kbd_viewer_rect_on_show(const Rect& saved, std::span<const Rect> work_areas, const Rect& own_work,
                             const Rect& bar_window, const Rect& bar_work, Scale scale) {
  if (is_off_every_work_area(saved, work_areas)) {
    const KbdOrigin at = kbd_viewer_origin(bar_window, bar_work, scale);
    return clamp_to_work_area(rect(at.x, at.y, at.x + saved.width(), at.y + saved.height()), bar_work);
  }
  return clamp_to_work_area(saved, own_work);
}

bool kbd_close_on_mouse_move(KbdCloseState& state, std::int32_t x, std::int32_t y) {
  return state.move(in_kbd_close_zone(x, y));
}

KbdPress kbd_close_on_button_down(KbdCloseState& state, std::int32_t x, std::int32_t y) {
  return state.down(in_kbd_close_zone(x, y)) ? KbdPress::CloseButton : KbdPress::DragWindow;
}

bool kbd_close_on_button_up(KbdCloseState& state, std::int32_t x, std::int32_t y) {
  return state.up(in_kbd_close_zone(x, y));
}

void paint_keyboard_viewer(Canvas canvas, const ThemeColors& colours, const KbdView& view) {
  if (canvas.empty()) return;
  fill_canvas(canvas, colours.bg_window);
  draw_aa_round_rect_buf(canvas, KBD_OUTLINE, KBD_RADIUS, colours.bg_window,
                         colours.border_outer);
  draw_logo_icon_buf(canvas, KBD_LOGO_BOX, colours.accent, WHITE);
  if (view.close.hover) {
    const Rgb fill = view.close.pressed ? CLOSE_PRESSED : blend_rgb(colours.bg_hover, CLOSE_HOVER_TINT, 0.22f);
    draw_aa_round_rect_buf(canvas, KBD_CLOSE_ZONE, 5.0f, fill);
  }
  draw_hline(canvas, KBD_DIVIDER_LEFT, KBD_DIVIDER_RIGHT + 1, KBD_DIVIDER_Y, colours.divider);
  for (std::size_t row = 0; row < KEY_CHART_ROWS; ++row)
    for (std::size_t column = 0; column < KEY_CHART_COLUMNS; ++column)
      draw_aa_round_rect_buf(canvas, kbd_keycap_rect(row, column), 4.5f, colours.bg_keycap, colours.border_outer);
}

KbdCellLayout kbd_cell_boxes(const Rect& keycap, std::size_t font, std::int32_t label_width,
                             std::int32_t glyph_width) {
  const std::int32_t left = keycap.left + KBD_LABEL_INSET;
  const std::int32_t right = keycap.left + KBD_GLYPH_END;
  const std::int32_t glyph_left = std::max(right - std::max(glyph_width, 0), left);
  const std::int32_t label_right = std::min(left + std::max(label_width, 0), glyph_left - KBD_CELL_GAP);
  return KbdCellLayout{font, rect(left, keycap.top, std::max(label_right, left), keycap.bottom),
                       rect(glyph_left, keycap.top, right, keycap.bottom)};
}

bool kbd_cell_fits(std::int32_t label_width, std::int32_t glyph_width) {
  return static_cast<std::int64_t>(label_width) + KBD_CELL_GAP + glyph_width <= KBD_GLYPH_END - KBD_LABEL_INSET;
}

KbdGlyphParts kbd_split_glyph_text(std::string_view glyphs) {
  // Odia letters and signs are U+0B00..U+0B7F: E0 AC 80 to E0 AD BF in UTF-8.
  const bool has_odia = glyphs.find("\xE0\xAC") != std::string_view::npos ||
                        glyphs.find("\xE0\xAD") != std::string_view::npos;
  if (!has_odia) return {{}, glyphs};
  const std::size_t open = glyphs.rfind(" (");
  if (open == std::string_view::npos || !glyphs.ends_with(")")) return {glyphs, {}};
  return {glyphs.substr(0, open), glyphs.substr(open + 1)};
}

std::vector<KbdText> keyboard_viewer_texts(const ThemeColors& colours, const KbdView& view) {
  const Rgb close_colour = !view.close.hover   ? colours.text_muted
                           : view.close.pressed ? WHITE
                                                : CLOSE_GLYPH_HOVER;
  return {
      {key_chart_for(view.layout).title, KBD_TITLE_BOX, colours.text_primary, TextAlign::Left},
      {KBD_CLOSE_GLYPH, KBD_CLOSE_ZONE, close_colour, TextAlign::Centered},
  };
}

std::vector<KbdCellText> keyboard_viewer_cells(const ThemeColors& colours, const KbdView& view) {
  const KeyChart& chart = key_chart_for(view.layout);
  std::vector<KbdCellText> cells;
  cells.reserve(KEY_CHART_CELLS);
  for (std::size_t i = 0; i < KEY_CHART_CELLS; ++i) {
    const KbdGlyphParts parts = kbd_split_glyph_text(chart.cells[i].glyphs);
    cells.push_back({chart.cells[i].label, parts.odia, parts.latin,
                     kbd_keycap_rect(i / KEY_CHART_COLUMNS, i % KEY_CHART_COLUMNS), colours.text_muted,
                     colours.accent});
  }
  return cells;
}

}  // namespace quillmark
