#include "desktop/ui/keyboard_viewer.hpp"

#include <algorithm>

namespace quillmark {
namespace {

constexpr Rgb CLOSE_PRESSED{0xDC, 0x26, 0x26};
constexpr Rgb CLOSE_HOVER_TINT{0xEF, 0x44, 0x44};
constexpr Rgb CLOSE_GLYPH_HOVER{0xF8, 0x71, 0x71};

}  // namespace

KbdOrigin kbd_viewer_origin(const Rect& bar_window, std::int32_t screen_width) {
  const std::int64_t rightmost =
      std::max<std::int64_t>(static_cast<std::int64_t>(screen_width) - KBD_WIDTH - KBD_SCREEN_MARGIN, KBD_SCREEN_MARGIN);
  const std::int64_t x = std::clamp<std::int64_t>(static_cast<std::int64_t>(bar_window.right) - KBD_WIDTH,
                                                  KBD_SCREEN_MARGIN, rightmost);
  const std::int64_t y = static_cast<std::int64_t>(bar_window.bottom) + KBD_GAP_BELOW_BAR;
  return KbdOrigin{static_cast<std::int32_t>(x), static_cast<std::int32_t>(std::min<std::int64_t>(y, INT32_MAX))};
}

bool kbd_close_on_mouse_move(KbdCloseState& state, std::int32_t x, std::int32_t y) {
  const bool hover = in_kbd_close_zone(x, y);
  if (hover == state.hover) return false;
  state.hover = hover;
  return true;
}

KbdPress kbd_close_on_button_down(KbdCloseState& state, std::int32_t x, std::int32_t y) {
  if (in_kbd_close_zone(x, y)) {
    state.pressed = true;
    // The paint looks at pressed only while hover is set, so a press sets both.
    state.hover = true;
    return KbdPress::CloseButton;
  }
  state.pressed = false;
  return KbdPress::DragWindow;
}

bool kbd_close_on_button_up(KbdCloseState& state, std::int32_t x, std::int32_t y) {
  const bool inside = in_kbd_close_zone(x, y);
  // Read before pressed is cleared: a click needs both the press and the release inside the zone.
  const bool click = state.pressed && inside;
  state.pressed = false;
  state.hover = inside;
  return click;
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
  // The right end constant is inclusive, hence the added one.
  draw_hline(canvas, KBD_DIVIDER_LEFT, KBD_DIVIDER_RIGHT + 1, KBD_DIVIDER_Y, colours.divider);
  for (std::size_t row = 0; row < KEY_CHART_ROWS; ++row)
    for (std::size_t column = 0; column < KEY_CHART_COLUMNS; ++column)
      draw_aa_round_rect_buf(canvas, kbd_keycap_rect(row, column), 4.5f, colours.bg_keycap, colours.border_outer);
}

std::vector<KbdText> keyboard_viewer_texts(const ThemeColors& colours, const KbdView& view) {
  const KeyChart& chart = key_chart_for(view.layout);
  std::vector<KbdText> texts;
  texts.reserve(2 + 2 * KEY_CHART_CELLS);
  texts.push_back({chart.title, KBD_TITLE_BOX, KbdFont::Title, colours.text_primary, KbdAlign::Left});
  const Rgb close_colour = !view.close.hover   ? colours.text_muted
                           : view.close.pressed ? WHITE
                                                : CLOSE_GLYPH_HOVER;
  texts.push_back({KBD_CLOSE_GLYPH, KBD_CLOSE_ZONE, KbdFont::Title, close_colour, KbdAlign::Center});
  for (std::size_t i = 0; i < KEY_CHART_CELLS; ++i) {
    const KeyChartCell& cell = chart.cells[i];
    const Rect keycap = kbd_keycap_rect(i / KEY_CHART_COLUMNS, i % KEY_CHART_COLUMNS);
    texts.push_back({cell.label, kbd_label_box(keycap), KbdFont::Label, colours.text_muted, KbdAlign::Left});
    texts.push_back({cell.glyphs, kbd_glyph_box(keycap), KbdFont::Glyph, colours.accent, KbdAlign::Right});
  }
  return texts;
}

}  // namespace quillmark
