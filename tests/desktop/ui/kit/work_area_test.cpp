#include "desktop/ui/kit/work_area.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quillmark {
namespace {

TEST(WorkArea, ClampMovesTheWindowInsideWithoutResizingIt) {
  // A work area whose taskbar takes the top 40 pixels, on a second monitor at x 1920.
  const Rect work = rect(1920, 40, 3840, 1080);
  struct Case {
    Rect window, expected;
  };
  const Case cases[] = {
      {rect(2000, 100, 2368, 152), rect(2000, 100, 2368, 152)},   // inside: unchanged
      {rect(1900, 100, 2268, 152), rect(1920, 100, 2288, 152)},   // off the left
      {rect(3700, 100, 4068, 152), rect(3472, 100, 3840, 152)},   // off the right
      {rect(2000, 10, 2368, 62), rect(2000, 40, 2368, 92)},       // under the taskbar
      {rect(2000, 1060, 2368, 1112), rect(2000, 1028, 2368, 1080)},  // off the bottom
      {rect(100, -500, 468, -448), rect(1920, 40, 2288, 92)},     // on another monitor
      {rect(3472, 1028, 3840, 1080), rect(3472, 1028, 3840, 1080)},  // touching the corner
      // Larger than the work area: the near edges win.
      {rect(2500, 500, 4600, 1700), rect(1920, 40, 4020, 1240)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clamp_to_work_area(c.window, work), c.expected)
        << c.window.left << "," << c.window.top << " " << c.window.right << "," << c.window.bottom;
  }
}

TEST(WorkArea, ClampDoesNotOverflowFarOffRectangles) {
  constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max() - 10;
  EXPECT_EQ(clamp_to_work_area(rect(big - 100, big - 50, big, big), rect(0, 0, 1280, 1024)),
            rect(1180, 974, 1280, 1024));
  constexpr std::int32_t small = std::numeric_limits<std::int32_t>::min() + 10;
  EXPECT_EQ(clamp_to_work_area(rect(small, small, small + 100, small + 50), rect(0, 0, 1280, 1024)),
            rect(0, 0, 100, 50));
}

}  // namespace
}  // namespace quillmark
