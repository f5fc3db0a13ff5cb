#pragma once
// The built-in icons as alpha grids (0 = empty, 255 = full, rows top first) and their
// bilinear samplers over the unit square. The two logo grids overlay each other exactly.
#include <cstdint>

namespace quillmark::logo_icon {

inline constexpr int LOGO_WIDTH = 64;
inline constexpr int LOGO_HEIGHT = 72;
inline constexpr int KEYBOARD_ICON_WIDTH = 64;
inline constexpr int KEYBOARD_ICON_HEIGHT = 64;
inline constexpr int WORDMARK_WIDTH = 160;
inline constexpr int WORDMARK_HEIGHT = 52;
inline constexpr int SETTINGS_ICON_WIDTH = 64;
inline constexpr int SETTINGS_ICON_HEIGHT = 64;

// A hexagon standing on a point, with a diagonal pencil-shaped cut-out.
extern const std::uint8_t LOGO_HEX_ALPHA[LOGO_WIDTH * LOGO_HEIGHT];
// The pencil that fits the cut-out.
extern const std::uint8_t LOGO_PENCIL_ALPHA[LOGO_WIDTH * LOGO_HEIGHT];
// A keyboard outline with three rows of keys and a cable leaving the top.
extern const std::uint8_t KEYBOARD_ICON_ALPHA[KEYBOARD_ICON_WIDTH * KEYBOARD_ICON_HEIGHT];
// "quillmark" in lower-case Latin letters.
extern const std::uint8_t LOGO_WORDMARK_ALPHA[WORDMARK_WIDTH * WORDMARK_HEIGHT];
// A cog wheel with a ring inside.
extern const std::uint8_t SETTINGS_ICON_ALPHA[SETTINGS_ICON_WIDTH * SETTINGS_ICON_HEIGHT];

// Coverage 0..1 of a grid at (u, v); 0 outside the unit square (both ends belong to it).
// u = 0 and u = 1 fall on the centres of the first and last columns.
float bilerp_grid(const std::uint8_t* grid, int width, int height, float u, float v);

struct LogoCoverage {
  float hexagon = 0.0f;
  float pencil = 0.0f;
};

LogoCoverage sample_logo_icon(float u, float v);
float sample_keyboard_icon(float u, float v);
float sample_logo_wordmark(float u, float v);
float sample_settings_icon(float u, float v);

}  // namespace quillmark::logo_icon
