#include "desktop/ui/kit/work_area.hpp"

#include <algorithm>
#include <cstdint>

namespace quillmark {
namespace {

// The new near edge on one axis: as far as needed to bring the far edge in, but never
// before the work area's near edge. 64-bit so no far-off rectangle overflows.
std::int32_t clamped_start(std::int32_t start, std::int32_t end, std::int32_t lo, std::int32_t hi) {
  const std::int64_t size = static_cast<std::int64_t>(end) - start;
  const std::int64_t pulled = std::min<std::int64_t>(start, static_cast<std::int64_t>(hi) - size);
  return static_cast<std::int32_t>(std::max<std::int64_t>(pulled, lo));
}

}  // namespace

Rect clamp_to_work_area(Rect window, Rect work) {
  const std::int32_t left = clamped_start(window.left, window.right, work.left, work.right);
  const std::int32_t top = clamped_start(window.top, window.bottom, work.top, work.bottom);
  return Rect{left, top, left + window.width(), top + window.height()};
}

bool is_off_every_work_area(const Rect& window, std::span<const Rect> work_areas) {
  for (const Rect& work : work_areas) {
    if (window.left < work.right && work.left < window.right && window.top < work.bottom && work.top < window.bottom) {
      return false;
    }
  }
  return true;
}

WindowCorner centred_on_work_area(const Rect& work, std::int32_t width, std::int32_t height, std::int32_t margin) {
  // Integer halves of the free space, as the window has always been centred.
  const std::int64_t x = work.left + (static_cast<std::int64_t>(work.width()) - width) / 2;
  const std::int64_t y = work.top + (static_cast<std::int64_t>(work.height()) - height) / 2;
  return WindowCorner{static_cast<std::int32_t>(std::max<std::int64_t>(x, static_cast<std::int64_t>(work.left) + margin)),
                      static_cast<std::int32_t>(std::max<std::int64_t>(y, static_cast<std::int64_t>(work.top) + margin))};
}

}  // namespace quillmark
