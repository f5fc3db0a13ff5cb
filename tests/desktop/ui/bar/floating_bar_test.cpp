#include "desktop/ui/bar/floating_bar.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/desktop/scoped_env.hpp"

namespace quillmark {
namespace {

using testing_support::read_file;

TEST(FloatingBar, AppearanceRepaintWithoutABarDoesNothing) {
  ASSERT_EQ(OPEN_WINDOWS.copy(), WindowHandles{});  // no test of this program makes a bar
  notify_appearance_changed(UiAppearanceConfig{});
  EXPECT_EQ(OPEN_WINDOWS.copy(), WindowHandles{});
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
