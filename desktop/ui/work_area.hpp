#pragma once
// Placement of windows on a monitor's work area (the monitor less the taskbar and
// docked bars), in physical pixels. Portable so the shells only read the rectangles.
#include "desktop/ui/render/geometry.hpp"

namespace quillmark {

// The window moved, not resized, so that it lies inside the work area: a window
// sticking out on one side is pushed back in; one wider (taller) than the work area
// keeps its left (top) edge on the work area's left (top) edge.
Rect clamp_to_work_area(Rect window, Rect work);

}  // namespace quillmark
