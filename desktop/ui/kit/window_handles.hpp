#pragma once
// The handles of the native windows that exist. The window set writes them on the bar
// thread as it creates the windows; the bar thread reads them, and other threads read
// them only to post a window a message or to find it. Each is atomic: no lock.
#include <atomic>
#include <cstdint>

namespace quillmark {

// A window handle as a pointer-sized integer, 0 = none; HWND only at the Win32 edge.
using WindowHandle = std::uintptr_t;

struct WindowHandles {
  WindowHandle bar = 0;
  WindowHandle confirm = 0;
  WindowHandle kbd = 0;
  WindowHandle settings = 0;
  friend bool operator==(const WindowHandles&, const WindowHandles&) = default;
};

struct OpenWindows {
  std::atomic<WindowHandle> bar{0};
  std::atomic<WindowHandle> confirm{0};
  std::atomic<WindowHandle> kbd{0};
  std::atomic<WindowHandle> settings{0};
  WindowHandles copy() const noexcept;
};

// All zero in a process without windows.
extern constinit OpenWindows OPEN_WINDOWS;

}  // namespace quillmark
