#include "desktop/ui/kit/window_handles.hpp"

namespace quillmark {

constinit OpenWindows OPEN_WINDOWS;

WindowHandles OpenWindows::copy() const noexcept {
  return {bar.load(std::memory_order_acquire), confirm.load(std::memory_order_acquire),
          kbd.load(std::memory_order_acquire), settings.load(std::memory_order_acquire)};
}

}  // namespace quillmark
