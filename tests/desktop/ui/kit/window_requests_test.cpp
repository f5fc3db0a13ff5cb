#include "desktop/ui/kit/window_requests.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace {

TEST(WindowRequests, RepaintVisitsEachOpenWindowInOrder) {
  struct Case {
    WindowHandles handles;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, {"bar 1", "tray 1", "confirm 2", "kbd 3", "settings 4"}},
      {{1, 0, 0, 0}, {"bar 1", "tray 1"}},
      {{0, 2, 0, 4}, {"confirm 2", "settings 4"}},
      {{0, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    auto note = [&](const char* what) {
      return [&calls, what](WindowHandle w) { calls.push_back(std::string(what) + " " + std::to_string(w)); };
    };
    repaint_windows(c.handles, {note("bar"), note("tray"), note("confirm"), note("kbd"), note("settings")});
    EXPECT_EQ(calls, c.calls);
  }
  // A window without a painter yet is skipped.
  repaint_windows({1, 2, 3, 4}, RepaintPort{});
}

}  // namespace
}  // namespace quillmark
