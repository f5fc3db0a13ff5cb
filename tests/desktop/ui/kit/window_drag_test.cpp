#include "desktop/ui/kit/window_drag.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quillmark {
namespace {

constexpr Rect WORK = rect(0, 0, 1280, 760);  // a taskbar of 40 pixels below

TEST(WindowDrag, TheWindowFollowsThePointerFromWhereItWasGrabbed) {
  const Rect bar = rect(892, 20, 1260, 72);
  const WindowDrag drag = start_window_drag(900, 30, bar);
  EXPECT_EQ(drag, (WindowDrag{8, 10}));
  EXPECT_EQ(window_drag_rect(drag, 900, 30, 368, 52, WORK), bar);  // no move yet: no jump
  EXPECT_EQ(window_drag_rect(drag, 500, 300, 368, 52, WORK), rect(492, 290, 860, 342));
}

TEST(WindowDrag, KeptInsideTheWorkArea) {
  const WindowDrag drag{8, 10};
  struct Case {
    const char* name;
    int px, py;
    Rect area;
    Rect want;
  };
  const Case cases[] = {
      {"past the left edge", -300, 200, WORK, rect(0, 190, 368, 242)},
      {"past the right edge", 1275, 200, WORK, rect(912, 190, 1280, 242)},
      {"over the taskbar", 400, 790, WORK, rect(392, 708, 760, 760)},
      {"above the top", 400, -50, WORK, rect(392, 0, 760, 52)},
      {"into a corner", 5000, 5000, WORK, rect(912, 708, 1280, 760)},
      {"a second monitor on the left", -900, 100, rect(-1920, 0, 0, 1040), rect(-908, 90, -540, 142)},
      {"a taskbar on top", 400, 10, rect(0, 48, 1280, 800), rect(392, 48, 760, 100)},
      {"an area narrower than the window", 400, 200, rect(100, 0, 300, 760), rect(100, 190, 468, 242)},
  };
  for (const Case& c : cases) EXPECT_EQ(window_drag_rect(drag, c.px, c.py, 368, 52, c.area), c.want) << c.name;
}

TEST(WindowDrag, ExtremeCoordinatesSaturateInsteadOfWrapping) {
  constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();
  const WindowDrag drag = start_window_drag(-big, -big, rect(big - 10, big - 10, big, big));
  const Rect to = window_drag_rect(drag, big, big, 368, 52, WORK);
  EXPECT_EQ(to, rect(912, 708, 1280, 760));
  EXPECT_EQ(window_drag_rect(WindowDrag{}, -big, -big, 368, 52, WORK), rect(0, 0, 368, 52));
}

}  // namespace
}  // namespace quillmark
