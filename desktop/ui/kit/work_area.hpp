#pragma once
// Placement of windows on a monitor's work area (the monitor less the taskbar and
// docked bars), in physical pixels. Portable so the shells only read the rectangles.
#include <cstdint>
#include <span>

#include "desktop/ui/render/geometry.hpp"

namespace quillmark {

// The window moved, not resized, so that it lies inside the work area: a window
// sticking out on one side is pushed back in; one wider (taller) than the work area
// keeps its left (top) edge on the work area's left (top) edge.
Rect clamp_to_work_area(Rect window, Rect work);

// True when the window shares no pixel with any of the work areas: nothing of it can be
// seen or grabbed.
bool is_off_every_work_area(const Rect& window, std::span<const Rect> work_areas);

// The top-left corner that centres a window of this size on the work area, kept at
// least `margin` pixels from its left and top edges.
struct WindowCorner {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(const WindowCorner&, const WindowCorner&) = default;
};
WindowCorner centred_on_work_area(const Rect& work, std::int32_t width, std::int32_t height, std::int32_t margin);

}  // namespace quillmark
