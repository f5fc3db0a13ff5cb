// The window base against real windows (under Wine for the Windows build).
#include <gtest/gtest.h>

#include "desktop/ui/kit/messages.hpp"

#ifdef _WIN32
#include <stdexcept>

#include "desktop/ui/kit/window_base_win32.hpp"
#endif

namespace quillmark {
namespace {

TEST(Messages, PrivateMessagesAreDistinctAndAppBased) {
  EXPECT_EQ(WM_APP_TRAY_CALLBACK, 0x8001u);
  EXPECT_EQ(WM_APP_OPEN_BAR, 0x8002u);
  EXPECT_EQ(WM_APP_OPEN_SETTINGS, 0x8003u);
}

#ifdef _WIN32
TEST(WindowBase, MouseCoordinatesAreSigned) {
  const LPARAM l = MAKELPARAM(static_cast<WORD>(-5), 7);
  EXPECT_EQ(mouse_x(l), -5);
  EXPECT_EQ(mouse_y(l), 7);
  EXPECT_EQ(mouse_x(MAKELPARAM(367, 51)), 367);
}

struct Probe {
  int creates = 0;
  int opens = 0;
};

LRESULT probe_handler(Probe& p, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      ++p.creates;
      return 0;
    case WM_APP_OPEN_BAR:
      ++p.opens;
      return 42;
    case WM_APP_OPEN_SETTINGS:
      throw std::runtime_error("a handler that fails");
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

HWND make_window(const wchar_t* cls, void* ctx) {
  return CreateWindowExW(0, cls, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleW(nullptr), ctx);
}

TEST(WindowBase, ContextIsStoredAtCreationAndExceptionsStayInside) {
  register_window_class(L"QuillmarkBaseTestClass", context_wnd_proc<Probe, probe_handler>);
  EXPECT_FALSE(register_window_class(L"QuillmarkBaseTestClass", context_wnd_proc<Probe, probe_handler>));
  Probe p;
  HWND hwnd = make_window(L"QuillmarkBaseTestClass", &p);
  if (hwnd == nullptr && GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0)
    GTEST_SKIP() << "no display for windows: run under Xvfb";
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(window_context<Probe>(hwnd), &p);
  EXPECT_EQ(p.creates, 1);
  EXPECT_EQ(SendMessageW(hwnd, WM_APP_OPEN_BAR, 0, 0), 42);
  EXPECT_EQ(p.opens, 1);
  EXPECT_EQ(SendMessageW(hwnd, WM_APP_OPEN_SETTINGS, 0, 0), 0);  // DefWindowProcW's answer
  DestroyWindow(hwnd);

  // Without a context the window still works, through DefWindowProcW.
  HWND bare = make_window(L"QuillmarkBaseTestClass", nullptr);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(SendMessageW(bare, WM_APP_OPEN_BAR, 0, 0), 0);
  DestroyWindow(bare);
}

#endif

}  // namespace
}  // namespace quillmark
