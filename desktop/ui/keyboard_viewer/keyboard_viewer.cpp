#include "desktop/ui/keyboard_viewer/keyboard_viewer.hpp"

#include <algorithm>

#include "desktop/ui/kit/work_area.hpp"

namespace quillmark {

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

Scene keyboard_viewer_scene(const ThemeColors& colours, const KbdView& view, const MeasureInFont& measure) {
  Scene scene;
  scene.background = colours.bg_window;
  auto& shapes = scene.shapes;
  shapes.push_back(RoundRectShape{KBD_OUTLINE, KBD_RADIUS, colours.bg_window, colours.border_outer});
  shapes.push_back(LogoShape{KBD_LOGO_BOX, colours.accent, WHITE});
  if (view.close.hover) {
    const Rgb fill = view.close.pressed ? CLOSE_PRESSED : close_hover_fill(colours);
    shapes.push_back(RoundRectShape{KBD_CLOSE_ZONE, 5.0f, fill, std::nullopt});
  }
  shapes.push_back(PixelRun{KBD_DIVIDER_LEFT, KBD_DIVIDER_Y, KBD_DIVIDER_RIGHT + 1 - KBD_DIVIDER_LEFT, false,
                            colours.divider});
  for (std::size_t row = 0; row < KEY_CHART_ROWS; ++row)
    for (std::size_t column = 0; column < KEY_CHART_COLUMNS; ++column)
      shapes.push_back(RoundRectShape{kbd_keycap_rect(row, column), 4.5f, colours.bg_keycap, colours.border_outer});

  const Rgb close_colour = !view.close.hover   ? colours.text_muted
                           : view.close.pressed ? WHITE
                                                : CLOSE_GLYPH_HOVER;
  const KeyChart& chart = key_chart_for(view.layout);
  auto& texts = scene.texts;
  texts.push_back({std::string(chart.title), KBD_TITLE_FONT, KBD_TITLE_BOX, TextAlign::Left, colours.text_primary});
  texts.push_back(
      {std::string(KBD_CLOSE_GLYPH), KBD_TITLE_FONT, KBD_CLOSE_ZONE, TextAlign::Centered, close_colour});
  const auto label_font = [](std::size_t size) { return FontRole{FontFace::Inter, KBD_CELL_FONTS[size].label_px}; };
  const auto glyph_font = [](std::size_t size) { return FontRole{FontFace::Odia, KBD_CELL_FONTS[size].glyph_px}; };
  const auto width = [&](FontRole font, std::string_view text) { return text.empty() ? 0 : measure(font, text); };
  for (std::size_t i = 0; i < KEY_CHART_CELLS; ++i) {
    const std::string_view label = chart.cells[i].label;
    const KbdGlyphParts parts = kbd_split_glyph_text(chart.cells[i].glyphs);
    const Rect keycap = kbd_keycap_rect(i / KEY_CHART_COLUMNS, i % KEY_CHART_COLUMNS);
    const KbdCellLayout layout = kbd_layout_cell(keycap, [&](std::size_t size, bool glyph) {
      if (!glyph) return width(label_font(size), label);
      return kbd_glyph_parts_width(width(glyph_font(size), parts.odia), width(label_font(size), parts.latin));
    });
    texts.push_back({std::string(label), label_font(layout.font), layout.label, TextAlign::Left, colours.text_muted});
    // The Latin part ends the glyph box; the Odia part starts it.
    if (!parts.latin.empty()) {
      const int latin_width = width(label_font(layout.font), parts.latin);
      const Rect box = rect(std::max(layout.glyph.right - latin_width, layout.glyph.left), layout.glyph.top,
                            layout.glyph.right, layout.glyph.bottom);
      texts.push_back({std::string(parts.latin), label_font(layout.font), box, TextAlign::Left, colours.accent,
                       false, true});
    }
    if (!parts.odia.empty())
      texts.push_back({std::string(parts.odia), glyph_font(layout.font), layout.glyph, TextAlign::Left,
                       colours.accent, false, true});
  }
  return scene;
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

}  // namespace quillmark
