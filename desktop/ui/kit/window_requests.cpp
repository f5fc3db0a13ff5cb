#include "desktop/ui/kit/window_requests.hpp"

#include <utility>

namespace quillmark {

namespace {
// No lock: set and read on the bar thread only.
WindowRequests& answers() {
  static WindowRequests requests;
  return requests;
}
}  // namespace

void set_window_requests(WindowRequests requests) { answers() = std::move(requests); }

const WindowRequests& window_requests() { return answers(); }

}  // namespace quillmark
