#include "desktop/ui/kit/window_drag.hpp"

#include <algorithm>
#include <limits>

namespace quillmark {

namespace {

std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// The start of a span of `size` kept within [low, high): the low end wins when it cannot fit.
std::int64_t clamp_start(std::int64_t start, std::int64_t size, std::int64_t low, std::int64_t high) {
  return std::max(low, std::min(start, high - size));
}

}  // namespace

WindowDrag start_window_drag(std::int32_t pointer_x, std::int32_t pointer_y, const Rect& window) {
  return WindowDrag{saturate(std::int64_t{pointer_x} - window.left), saturate(std::int64_t{pointer_y} - window.top)};
}

namespace {

// The window of this size at (x, y), moved into the area; in 64 bits, so a far-off
// pointer never shrinks the window on the way.
Rect place_inside(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, const Rect& area) {
  x = clamp_start(x, w, area.left, area.right);
  y = clamp_start(y, h, area.top, area.bottom);
  return rect(saturate(x), saturate(y), saturate(x + w), saturate(y + h));
}

}  // namespace

Rect window_drag_rect(const WindowDrag& drag, std::int32_t pointer_x, std::int32_t pointer_y, std::int32_t width,
                      std::int32_t height, const Rect& work_area) {
  return place_inside(std::int64_t{pointer_x} - drag.grab_x, std::int64_t{pointer_y} - drag.grab_y, width, height,
                      work_area);
}

}  // namespace quillmark
