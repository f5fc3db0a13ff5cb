#pragma once
// The keyboard layout viewer: a fixed-size card under the floating bar showing the chart
// of the current layout. This is its portable part: geometry, placement, the close
// button's states and the paint into a canvas; the window is keyboard_viewer_win32.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/encoding.hpp"
#include "desktop/ui/kit/press_tracker.hpp"
#include "desktop/ui/render/color.hpp"
#include "desktop/ui/keyboard_viewer/keyboard_chart.hpp"
#include "desktop/ui/render/canvas.hpp"
#include "desktop/ui/render/scene.hpp"
#include "desktop/ui/render/text_align.hpp"

namespace quillmark {

inline constexpr std::int32_t KBD_WIDTH = 532;
inline constexpr std::int32_t KBD_HEIGHT = 268;
inline constexpr float KBD_RADIUS = 6.0f;
inline constexpr float KBD_OPACITY = 0.97f;  // the viewer ignores the bar's transparency
inline constexpr std::int32_t KBD_GAP_BELOW_BAR = 8;
inline constexpr std::int32_t KBD_SCREEN_MARGIN = 20;

inline constexpr Rect KBD_OUTLINE = rect(0, 0, KBD_WIDTH, KBD_HEIGHT);
inline constexpr LayerOutline KBD_LAYER{KBD_OUTLINE, KBD_RADIUS, KBD_OPACITY};
inline constexpr Rect KBD_CLOSE_ZONE = rect(498, 8, 522, 30);
inline constexpr Rect KBD_TITLE_BOX = rect(38, 8, 490, 29);
inline constexpr Rect KBD_LOGO_BOX = rect(12, 7, 31, 28);
inline constexpr std::int32_t KBD_DIVIDER_Y = 35;
inline constexpr std::int32_t KBD_DIVIDER_LEFT = 12;
inline constexpr std::int32_t KBD_DIVIDER_RIGHT = 519;  // inclusive

inline constexpr std::string_view KBD_WINDOW_TITLE = "Quillmark Odia — Keyboard Layout";
inline constexpr std::string_view KBD_CLOSE_GLYPH = "✕";
inline constexpr FontRole KBD_TITLE_FONT{FontFace::Inter, 12};  // the title and the close glyph

// Keycap of row r (0..6), column c (0..5): 81 × 27 pixels on an 85 × 31 pitch.
constexpr Rect kbd_keycap_rect(std::size_t row, std::size_t column) {
  const auto x = static_cast<std::int32_t>(12 + 85 * column);
  const auto y = static_cast<std::int32_t>(42 + 31 * row);
  return rect(x, y, x + 81, y + 27);
}

// Inside a keycap the key label starts 6 pixels from the left and the glyph text ends 5
// pixels from the right. Each text gets a box of its measured width, so neither is cut
// short; when the two together would not fit with a 3-pixel gap, both are drawn a size
// smaller, down to the last of KBD_CELL_FONTS.
inline constexpr std::int32_t KBD_LABEL_INSET = 6;
inline constexpr std::int32_t KBD_GLYPH_END = 76;
inline constexpr std::int32_t KBD_CELL_GAP = 3;

struct KbdCellFont {
  int label_px;  // Inter
  int glyph_px;  // the Odia face
};
inline constexpr std::array<KbdCellFont, 4> KBD_CELL_FONTS{{{11, 12}, {10, 11}, {9, 10}, {8, 9}}};

struct KbdCellLayout {
  std::size_t font = 0;  // index into KBD_CELL_FONTS
  Rect label;
  Rect glyph;
  friend constexpr bool operator==(const KbdCellLayout&, const KbdCellLayout&) = default;
};

// Boxes for texts of the given widths (pixels) in a keycap; the label box is cut where
// the glyph box begins if the two still collide at the smallest size.
KbdCellLayout kbd_cell_boxes(const Rect& keycap, std::size_t font, std::int32_t label_width,
                             std::int32_t glyph_width);
bool kbd_cell_fits(std::int32_t label_width, std::int32_t glyph_width);

// The largest size at which both texts fit, measure(font index, is_glyph) giving a
// text's width at a size.
template <class Measure>
KbdCellLayout kbd_layout_cell(const Rect& keycap, Measure&& measure) {
  std::size_t font = 0;
  for (;; ++font) {
    const std::int32_t label = measure(font, false);
    const std::int32_t glyph = measure(font, true);
    if (kbd_cell_fits(label, glyph) || font + 1 == KBD_CELL_FONTS.size())
      return kbd_cell_boxes(keycap, font, label, glyph);
  }
}

constexpr bool in_kbd_close_zone(std::int32_t x, std::int32_t y) { return pt_in_rect(KBD_CLOSE_ZONE, x, y); }

// Where the viewer first opens (pixels, at its scale): 8 units under the bar with its
// right edge under the bar's, but at least 20 units from either edge of the work area
// of the bar's monitor (the left one winning on one too narrow for both).
struct KbdOrigin {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(const KbdOrigin&, const KbdOrigin&) = default;
};
KbdOrigin kbd_viewer_origin(const Rect& bar_window, const Rect& work, Scale scale);

// Where the viewer comes back when shown again, from where it was (a monitor may have
// been unplugged, or the resolution or taskbar changed, while it was hidden): seen on
// no work area, it opens under the bar again (bar_work: the work area of the bar's
// monitor); otherwise it is pulled wholly inside the work area of its own monitor
// (own_work), and left where it is when it already lies inside.
Rect kbd_viewer_rect_on_show(const Rect& saved, std::span<const Rect> work_areas, const Rect& own_work,
                             const Rect& bar_window, const Rect& bar_work, Scale scale);

// ---------------------------------------------------------------- close button

// The one zone is the close button: true.
using KbdCloseState = PressTracker<bool>;

// Pointer moved: true when the hover changed (repaint).
bool kbd_close_on_mouse_move(KbdCloseState& state, std::int32_t x, std::int32_t y);

enum class KbdPress {
  CloseButton,  // capture the mouse and repaint
  DragWindow,   // release capture and move the window as if by its caption
};
KbdPress kbd_close_on_button_down(KbdCloseState& state, std::int32_t x, std::int32_t y);

// Button released: true when it completes a click on the close button (hide the viewer).
bool kbd_close_on_button_up(KbdCloseState& state, std::int32_t x, std::int32_t y);

// ---------------------------------------------------------------- paint

// What one paint shows.
struct KbdView {
  InputLayout layout = InputLayout::Phonetic;
  KbdCloseState close;
};

// The whole viewer: background, frame, logo, close highlight, divider and keycaps, then
// the title and the close glyph (Inter 12, one line, vertically centred) and every
// keycap's texts: the key label in Inter; the glyph text in the Odia face, except its
// Latin part (a Remington sign's name such as "(aa)", or a note cell's "Switch"), which
// is drawn in Inter at the label's size after the Odia part, all left-aligned in the
// boxes kbd_layout_cell gives them from widths measure gives.
Scene keyboard_viewer_scene(const ThemeColors& colours, const KbdView& view, const MeasureInFont& measure);

// A glyph text split into its Odia part and its Latin part: a trailing name in
// parentheses, or the whole text when it holds no Odia letter.
struct KbdGlyphParts {
  std::string_view odia;
  std::string_view latin;
  friend constexpr bool operator==(const KbdGlyphParts&, const KbdGlyphParts&) = default;
};
KbdGlyphParts kbd_split_glyph_text(std::string_view glyphs);

// The width of both parts side by side, a blank's worth (3 pixels) apart.
constexpr std::int32_t kbd_glyph_parts_width(std::int32_t odia, std::int32_t latin) {
  return odia + latin + (odia > 0 && latin > 0 ? KBD_CELL_GAP : 0);
}

}  // namespace quillmark
