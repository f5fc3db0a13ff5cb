#pragma once
// Display scale. Window geometry and font sizes are written in 96-DPI units; a window
// on a monitor of another DPI draws them at px(units). Every edge is rounded on its
// own (halves away from zero), so two rectangles that share an edge in units still
// share it in pixels: zones keep tiling, and a zone's pixels are exactly the pixels
// that hit-test to it (to_units is px's inverse for whole-unit edges).
#include <algorithm>
#include <cstdint>

#include "desktop/ui/render/geometry.hpp"

namespace quillmark {

inline constexpr int BASE_DPI = 96;
inline constexpr int MAX_DPI = 480;  // 500 %, the largest scale Windows offers

struct Scale {
  int dpi = BASE_DPI;

  constexpr float factor() const { return static_cast<float>(dpi) / static_cast<float>(BASE_DPI); }

  constexpr std::int32_t px(std::int32_t units) const {
    const std::int64_t n = static_cast<std::int64_t>(units) * dpi;
    const std::int64_t q = ((n < 0 ? -n : n) + BASE_DPI / 2) / BASE_DPI;
    return static_cast<std::int32_t>(n < 0 ? -q : q);
  }
  constexpr float pxf(float units) const { return units * factor(); }
  constexpr Rect rect(const Rect& r) const { return Rect{px(r.left), px(r.top), px(r.right), px(r.bottom)}; }
  // A one-unit rule or outline: whole pixels, never thinner than one.
  constexpr std::int32_t stroke() const { return std::max<std::int32_t>(px(1), 1); }
  // A font height as CreateFontW takes it (negative: character height).
  constexpr int font(int height) const { return px(height); }

  // The unit a physical coordinate falls in: the largest u with px(u) <= physical.
  // For a whole-unit rectangle r, pt_in_rect(r, to_units(x), to_units(y)) equals
  // pt_in_rect(rect(r), x, y).
  constexpr std::int32_t to_units(std::int32_t physical) const {
    std::int64_t u = static_cast<std::int64_t>(physical) * BASE_DPI / dpi;
    while (px(static_cast<std::int32_t>(u + 1)) <= physical) ++u;
    while (px(static_cast<std::int32_t>(u)) > physical) --u;
    return static_cast<std::int32_t>(u);
  }
  // A width measured in pixels, in units, rounded up so the text still fits.
  constexpr std::int32_t width_to_units(std::int32_t physical) const {
    const std::int64_t n = static_cast<std::int64_t>(physical) * BASE_DPI;
    return static_cast<std::int32_t>(n <= 0 ? n / dpi : (n + dpi - 1) / dpi);
  }

  friend constexpr bool operator==(const Scale&, const Scale&) = default;
};

inline constexpr Scale SCALE_100{};

// The scale of a DPI the platform reports: 0 (unknown) and anything below 96 count as
// 96, since the windows are never drawn smaller than designed.
constexpr Scale scale_for_dpi(int dpi) { return Scale{std::clamp(dpi, BASE_DPI, MAX_DPI)}; }

// The small-icon size (the tray's) at a scale: 16, 20, 24, 32 px at 100 to 200 %.
constexpr int small_icon_size(Scale s) { return s.px(16); }

}  // namespace quillmark
