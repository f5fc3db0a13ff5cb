#pragma once
// A window dragged by a button held on it, moved by the window itself: the system's
// move loop (a caption drag) would activate the window and take the keyboard from the
// program the user types in.
#include <cstdint>

#include "desktop/ui/render/geometry.hpp"

namespace quillmark {

struct WindowDrag {
  std::int32_t grab_x = 0;  // the pointer's offset from the window's top-left corner
  std::int32_t grab_y = 0;
  friend bool operator==(const WindowDrag&, const WindowDrag&) = default;
};

// The button went down at (pointer_x, pointer_y) on the screen over window.
WindowDrag start_window_drag(std::int32_t pointer_x, std::int32_t pointer_y, const Rect& window);

// The window's rectangle for the pointer at (pointer_x, pointer_y): it follows the
// pointer, kept inside the work area as clamp_to_work_area keeps a window (computed in
// 64 bits, so a pointer far off never shrinks the window on the way).
Rect window_drag_rect(const WindowDrag& drag, std::int32_t pointer_x, std::int32_t pointer_y, std::int32_t width,
                      std::int32_t height, const Rect& work_area);

}  // namespace quillmark
