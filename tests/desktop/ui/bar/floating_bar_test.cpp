#include "desktop/ui/bar/floating_bar.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/desktop/scoped_env.hpp"

namespace quillmark {
namespace {

using testing_support::read_file;

TEST(FloatingBar, RepaintVisitsEachOpenWindowInOrder) {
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
    bool locked = false;
    auto note = [&](const char* what) {
      return [&calls, &locked, what](WindowHandle w) {
        locked |= bar_lock_held_by_this_thread();
        calls.push_back(std::string(what) + " " + std::to_string(w));
      };
    };
    repaint_windows(c.handles, {note("bar"), note("tray"), note("confirm"), note("kbd"), note("settings")});
    EXPECT_EQ(calls, c.calls);
    EXPECT_FALSE(locked);
  }
  // A window without a painter yet is skipped.
  repaint_windows({1, 2, 3, 4}, RepaintPort{});
}

TEST(FloatingBar, AppearanceRepaintWithoutABarDoesNothing) {
  ASSERT_EQ(BAR_CTX.get(), nullptr);  // no test of this program fills the process's context
  notify_appearance_changed();
  EXPECT_EQ(BAR_CTX.get(), nullptr);
}

TEST(FloatingBar, OpenSettingsFlagIsMatchedWhole) {
  struct Case {
    std::vector<std::string> args;
    bool wanted;
  };
  const Case cases[] = {
      {{"quillmark.exe"}, false},
      {{"quillmark.exe", "--open-settings"}, true},
      {{"quillmark.exe", "--headless", "--open-settings"}, true},
      {{"--open-settings"}, true},
      {{"quillmark.exe", "--Open-Settings"}, false},
      {{"quillmark.exe", "-open-settings"}, false},
      {{"quillmark.exe", "--open-settings=1"}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(wants_open_settings(c.args), c.wanted) << c.args.back();
}

TEST(FloatingBar, PanicRecordNamesTheFailure) {
  const auto text_of = [](auto thrown) {
    try {
      throw thrown;
    } catch (...) {
      return panic_log_text(std::current_exception());
    }
  };
  EXPECT_EQ(text_of(std::runtime_error("window class missing")), "PANIC: window class missing\n");
  EXPECT_EQ(text_of(std::string("bad state")), "PANIC: bad state\n");
  EXPECT_EQ(text_of("a literal"), "PANIC: a literal\n");
  EXPECT_EQ(text_of(42), "PANIC: Unknown panic in floating bar\n");
}

TEST(FloatingBar, GuardedRunWritesTheRecordOnlyOnFailure) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qm-bar-panic-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / BAR_PANIC_FILE;

  run_guarded([] {}, dir);
  EXPECT_FALSE(std::filesystem::exists(file));

  run_guarded([] { throw std::runtime_error("first"); }, dir);
  EXPECT_EQ(read_file(file), "PANIC: first\n");
  // The file is replaced, not appended to.
  run_guarded([] { throw 7; }, dir);
  EXPECT_EQ(read_file(file), "PANIC: Unknown panic in floating bar\n");

  // A folder that cannot be written: the failure is swallowed all the same.
  run_guarded([] { throw std::runtime_error("x"); }, dir / "missing" / "deeper");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quillmark
