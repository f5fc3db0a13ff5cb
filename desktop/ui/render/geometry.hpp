#pragma once
// Rectangles and the rounded-rectangle distance every shape and the final alpha use.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quillmark {

// The platform RECT's layout: right and bottom are exclusive.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  constexpr std::int32_t width() const { return right - left; }
  constexpr std::int32_t height() const { return bottom - top; }
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A window's zone in its units.
using ZoneRect = Rect;

constexpr Rect rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  return Rect{left, top, right, bottom};
}

constexpr bool pt_in_rect(const Rect& r, std::int32_t x, std::int32_t y) {
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// hypot(x, y) for x, y >= 0: the square root in double is the correctly rounded value
// for the small distances of a window, and it skips the square root when an axis is 0.
inline float positive_hypot(float x, float y) {
  if (x == 0.0f) return y;
  if (y == 0.0f) return x;
  const double dx = x;
  const double dy = y;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// The corner arithmetic of one rounded rectangle, computed once per shape so the pixel
// loops only do the per-pixel part; the results are those of sdf_round_rect.
struct RoundRectSdf {
  float cx, cy;    // centre
  float ex, ey;    // half extents minus the radius
  float r;         // radius, at most half the shorter side

  RoundRectSdf(const Rect& rc, float radius) {
    const float hw = static_cast<float>(static_cast<std::int64_t>(rc.right) - rc.left) / 2.0f;
    const float hh = static_cast<float>(static_cast<std::int64_t>(rc.bottom) - rc.top) / 2.0f;
    r = std::min({radius, hw, hh});
    cx = static_cast<float>(static_cast<std::int64_t>(rc.left) + rc.right) / 2.0f;
    cy = static_cast<float>(static_cast<std::int64_t>(rc.top) + rc.bottom) / 2.0f;
    ex = hw - r;
    ey = hh - r;
  }
  float qy(std::int32_t py) const { return std::fabs(static_cast<float>(py) + 0.5f - cy) - ey; }
  float qx(std::int32_t px) const { return std::fabs(static_cast<float>(px) + 0.5f - cx) - ex; }
  static float combine(float qx, float qy, float r) {
    return positive_hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
  }
  float at(std::int32_t px, std::int32_t py) const { return combine(qx(px), qy(py), r); }
};

// Signed distance in pixels from the centre of pixel (px, py) to the outline of the
// rounded rectangle: negative inside, zero on the outline, positive outside. The radius
// never exceeds half the shorter side.
inline float sdf_round_rect(std::int32_t px, std::int32_t py, const Rect& rc, float radius) {
  return RoundRectSdf(rc, radius).at(px, py);
}

}  // namespace quillmark
