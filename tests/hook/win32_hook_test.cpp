// The platform side as the keyboard procedure calls it (under Wine for the Windows build).
#include "hook/win32_hook.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "hook/hook_controller.hpp"
#include "hook/key_decision.hpp"

namespace quillmark {
namespace {

#ifdef _WIN32
TEST(Win32Hook, IntegrityLevelsAreReadAndUnreadableProcessesCountAsHigher) {
  const auto own = process_integrity_level(GetCurrentProcessId());
  ASSERT_TRUE(own.has_value());
  EXPECT_GE(*own, 0x1000u);  // at least low mandatory level
  // Our own level always reaches us.
  EXPECT_TRUE(injection_reaches(own, process_integrity_level(GetCurrentProcessId())));
  // No such process: its token cannot be opened, so no injection there.
  const auto missing = process_integrity_level(0xFFFFFFF0u);
  EXPECT_FALSE(missing.has_value());
  EXPECT_FALSE(injection_reaches(own, missing));
}

TEST(Win32Hook, CreationTimesTellProcessesApart) {
  const auto own = process_creation_time(GetCurrentProcessId());
  ASSERT_TRUE(own.has_value());
  EXPECT_NE(*own, 0u);
  EXPECT_EQ(process_creation_time(GetCurrentProcessId()), own);
  EXPECT_FALSE(process_creation_time(0xFFFFFFF0u).has_value());
}

TEST(Win32Hook, EmptyDeltaSendsNothing) { EXPECT_EQ(dispatch_delta(KeyDelta{true, 0, "", ""}), 0u); }
#else
TEST(HookStandIn, NoHookOffWindows) {
  HookStartSignal started;
  run_message_loop(started);  // returns at once, with nothing to warn about
  EXPECT_EQ(started.wait_for(std::chrono::milliseconds(0)), (std::expected<void, std::string>{}));
  EXPECT_EQ(dispatch_delta(KeyDelta{true, 1, "କ", "କ"}), 0u);
  EXPECT_FALSE(process_integrity_level(1).has_value());
  EXPECT_FALSE(process_creation_time(1).has_value());
  EXPECT_FALSE(drop_keyboard_hook_for_test());
  EXPECT_FALSE(keyboard_hook_ready());
  EXPECT_FALSE(is_key_down(VKEY_SHIFT));
}
#endif

}  // namespace
}  // namespace quillmark
