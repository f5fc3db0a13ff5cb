/*
 * Samples the built-in alpha grids at fractional positions, so an icon can be drawn at any size.
 * The named samplers only pick a grid and its dimensions; bilerp_grid does the range checks and
 * the interpolation.
 */
#include "desktop/ui/render/logo_icon.hpp"

#include <algorithm>

namespace quillmark::logo_icon {

float bilerp_grid(const std::uint8_t* grid, int width, int height, float u, float v) {
  if (grid == nullptr || width <= 0 || height <= 0) return 0.0f;
  // Written as a negated range test so that NaN, which fails every comparison, also gives 0.
  if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)) return 0.0f;
  const float max_x = static_cast<float>(width - 1);
  const float max_y = static_cast<float>(height - 1);
  const float fx = std::clamp(max_x * u, 0.0f, max_x);
  const float fy = std::clamp(max_y * v, 0.0f, max_y);
  // fx, fy >= 0, so truncation is floor.
  const int x0 = static_cast<int>(fx);
  const int y0 = static_cast<int>(fy);
  // At u = 1 in a 64-column grid, x0 is 63 and x1 stays 63, so the read remains inside the row.
  const int x1 = std::min(x0 + 1, width - 1);
  const int y1 = std::min(y0 + 1, height - 1);
  const float tx = fx - static_cast<float>(x0);
  const float ty = fy - static_cast<float>(y0);
  auto g = [&](int x, int y) { return static_cast<float>(grid[y * width + x]) / 255.0f; };
  // Blends along x in both rows, then along y: between 0 and 255 with tx = 0.25, a row gives 0.25.
  return (g(x0, y0) * (1.0f - tx) + g(x1, y0) * tx) * (1.0f - ty) + (g(x0, y1) * (1.0f - tx) + g(x1, y1) * tx) * ty;
}

LogoCoverage sample_logo_icon(float u, float v) {
  return LogoCoverage{bilerp_grid(LOGO_HEX_ALPHA, LOGO_WIDTH, LOGO_HEIGHT, u, v),
                      bilerp_grid(LOGO_PENCIL_ALPHA, LOGO_WIDTH, LOGO_HEIGHT, u, v)};
}

float sample_keyboard_icon(float u, float v) {
  return bilerp_grid(KEYBOARD_ICON_ALPHA, KEYBOARD_ICON_WIDTH, KEYBOARD_ICON_HEIGHT, u, v);
}

float sample_logo_wordmark(float u, float v) {
  return bilerp_grid(LOGO_WORDMARK_ALPHA, WORDMARK_WIDTH, WORDMARK_HEIGHT, u, v);
}

float sample_settings_icon(float u, float v) {
  return bilerp_grid(SETTINGS_ICON_ALPHA, SETTINGS_ICON_WIDTH, SETTINGS_ICON_HEIGHT, u, v);
}

}  // namespace quillmark::logo_icon
