#pragma once
// The keyboard layout viewer: a fixed-size card under the floating bar showing the chart
// of the current layout. This is its portable part: geometry, placement, the close
// button's states and the paint into a canvas; the window is keyboard_viewer_win32.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/encoding.hpp"
#include "desktop/settings/appearance.hpp"
#include "desktop/ui/keyboard_chart.hpp"
#include "desktop/ui/render/canvas.hpp"

namespace quillmark {

inline constexpr std::int32_t KBD_WIDTH = 532;
inline constexpr std::int32_t KBD_HEIGHT = 268;
inline constexpr float KBD_RADIUS = 6.0f;
inline constexpr float KBD_OPACITY = 0.97f;  // the viewer ignores the bar's transparency
inline constexpr std::int32_t KBD_GAP_BELOW_BAR = 8;
inline constexpr std::int32_t KBD_SCREEN_MARGIN = 20;

inline constexpr Rect KBD_OUTLINE = rect(0, 0, KBD_WIDTH, KBD_HEIGHT);
inline constexpr Rect KBD_CLOSE_ZONE = rect(498, 8, 522, 30);
inline constexpr Rect KBD_TITLE_BOX = rect(38, 8, 490, 29);
inline constexpr Rect KBD_LOGO_BOX = rect(12, 7, 31, 28);
inline constexpr std::int32_t KBD_DIVIDER_Y = 35;
inline constexpr std::int32_t KBD_DIVIDER_LEFT = 12;
inline constexpr std::int32_t KBD_DIVIDER_RIGHT = 519;  // inclusive

inline constexpr std::string_view KBD_WINDOW_TITLE = "Quillmark Odia — Keyboard Layout";
inline constexpr std::string_view KBD_CLOSE_GLYPH = "✕";

// Keycap of row r (0..6), column c (0..5): 81 × 27 pixels on an 85 × 31 pitch.
constexpr Rect kbd_keycap_rect(std::size_t row, std::size_t column) {
  const auto x = static_cast<std::int32_t>(12 + 85 * column);
  const auto y = static_cast<std::int32_t>(42 + 31 * row);
  return rect(x, y, x + 81, y + 27);
}
constexpr Rect kbd_label_box(const Rect& keycap) { return rect(keycap.left + 6, keycap.top, keycap.left + 44, keycap.bottom); }
constexpr Rect kbd_glyph_box(const Rect& keycap) { return rect(keycap.left + 36, keycap.top, keycap.left + 76, keycap.bottom); }

constexpr bool in_kbd_close_zone(std::int32_t x, std::int32_t y) { return pt_in_rect(KBD_CLOSE_ZONE, x, y); }

// Where the viewer first opens: 8 pixels under the bar with its right edge under the
// bar's, but at least 20 pixels from either screen edge (the left one winning on a
// screen too narrow for both).
struct KbdOrigin {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(const KbdOrigin&, const KbdOrigin&) = default;
};
KbdOrigin kbd_viewer_origin(const Rect& bar_window, std::int32_t screen_width);

// ---------------------------------------------------------------- close button

struct KbdCloseState {
  bool hover = false;
  bool pressed = false;
  friend constexpr bool operator==(const KbdCloseState&, const KbdCloseState&) = default;
};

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

// Shapes of the whole viewer (background, frame, logo, close highlight, divider,
// keycaps) into a KBD_WIDTH × KBD_HEIGHT canvas.
void paint_keyboard_viewer(Canvas canvas, const ThemeColors& colours, const KbdView& view);

enum class KbdFont { Title, Label, Glyph };  // Inter 12 px, Inter 11 px, the Odia face 12 px
enum class KbdAlign { Left, Center, Right };

struct KbdText {
  std::string_view text;  // static: the chart's and the window's own texts
  Rect box;
  KbdFont font = KbdFont::Title;
  Rgb colour;
  KbdAlign align = KbdAlign::Left;
};

// The texts over the shapes, in drawing order: title, close glyph, then label and glyph
// of every cell.
std::vector<KbdText> keyboard_viewer_texts(const ThemeColors& colours, const KbdView& view);

}  // namespace quillmark
