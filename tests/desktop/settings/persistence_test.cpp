#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

#include "desktop/settings/persistence.hpp"
#include "tests/desktop/scoped_env.hpp"

namespace quillmark {
namespace {

using testing_support::ScopedEnv;
using testing_support::ScratchDir;
namespace fs = std::filesystem;

std::optional<std::string> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_raw(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> folder_entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(testing_support::path_utf8(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

struct AppData {
  ScratchDir dir;
  ScopedEnv env{"APPDATA", dir.utf8()};
  fs::path folder() const { return dir.path() / "Quillmark"; }
  fs::path file() const { return folder() / "ui_appearance.json"; }
};

TEST(AppDataLocation, FirstRunCreatesTheFolderButNoFile) {
  AppData a;
  EXPECT_FALSE(fs::exists(a.folder()));
  EXPECT_EQ(app_data_dir(), a.folder());
  EXPECT_TRUE(fs::is_directory(a.folder()));
  EXPECT_EQ(appearance_file_path(), a.file());
  EXPECT_EQ(load_saved_appearance(), UiAppearanceConfig{});
  EXPECT_FALSE(fs::exists(a.file()));
}

TEST(AppDataLocation, MissingParentsAreCreated) {
  ScratchDir dir;
  ScopedEnv env("APPDATA", testing_support::path_utf8(dir.path() / "a" / "b"));
  EXPECT_TRUE(fs::is_directory(app_data_dir()));
  EXPECT_EQ(app_data_dir(), dir.path() / "a" / "b" / "Quillmark");
}

TEST(AppDataLocation, WithoutAppDataTheFallbackFolderIsUsed) {
  ScratchDir dir;
  ScopedEnv no_appdata("APPDATA", std::nullopt);
#ifdef _WIN32
  // The system's temporary folder, which Windows takes from TMP.
  ScopedEnv tmp("TMP", dir.utf8() + "\\");
  ScopedEnv temp("TEMP", dir.utf8() + "\\");
  EXPECT_EQ(fs::weakly_canonical(app_data_dir()), fs::weakly_canonical(dir.path() / "Quillmark"));
#else
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.utf8());
  EXPECT_EQ(app_data_dir(), dir.path() / "Quillmark");
  ScopedEnv no_xdg("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv home("HOME", dir.utf8());
  EXPECT_EQ(app_data_dir(), dir.path() / ".config" / "Quillmark");
#endif
  EXPECT_TRUE(fs::is_directory(app_data_dir()));
  UiAppearanceConfig cfg{"light", "royal", true, 50, false};
  ASSERT_TRUE(save_appearance_to_disk(cfg).has_value());
  EXPECT_EQ(load_saved_appearance(), cfg);
}

TEST(LoadSavedAppearance, FileContents) {
  const UiAppearanceConfig def;
  const struct {
    const char* name;
    std::string bytes;
    UiAppearanceConfig expected;
  } cases[] = {
      {"three members", R"({"mode":"light","color_theme":"ocean","transparent":true})",
       UiAppearanceConfig{"light", "ocean", true, 82, true}},
      {"unknown theme kept", R"({"mode":"dark","color_theme":"plum","transparent":false,"opacity_percent":7})",
       UiAppearanceConfig{"dark", "plum", false, 7, true}},
      {"byte-order mark", "\xEF\xBB\xBF{\"mode\":\"light\",\"color_theme\":\"ocean\",\"transparent\":true}", def},
      {"trailing comma", R"({"mode":"light","color_theme":"ocean","transparent":true,})", def},
      {"number for theme", R"({"mode":"light","color_theme":5,"transparent":true})", def},
      {"not UTF-8", "{\"mode\":\"l\xFF\",\"color_theme\":\"ocean\",\"transparent\":true}", def},
      {"empty", "", def},
      {"cut short", "{\n  \"mode\": \"light\",\n  \"color_th", def},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AppData a;
    fs::create_directories(a.folder());
    write_raw(a.file(), c.bytes);
    EXPECT_EQ(load_saved_appearance(), c.expected);
    EXPECT_EQ(read_file(a.file()), c.bytes) << "a broken file is left alone";
  }
}

TEST(LoadSavedAppearance, UnreadablePathGivesDefault) {
  AppData a;
  fs::create_directories(a.file());  // a folder where the file should be
  EXPECT_EQ(load_saved_appearance(), UiAppearanceConfig{});
}

TEST(SaveAppearance, WritesExactlyThePrettyFormAndReplacesLongerContent) {
  AppData a;
  fs::create_directories(a.folder());
  write_raw(a.file(), std::string(4096, 'x'));
  UiAppearanceConfig cfg{"light", "midnight", true, 61, false};
  ASSERT_TRUE(save_appearance_to_disk(cfg).has_value());
  EXPECT_EQ(read_file(a.file()), appearance_to_pretty_json(cfg));
  EXPECT_EQ(load_saved_appearance(), cfg);
  EXPECT_EQ(folder_entries(a.folder()), std::vector<std::string>{"ui_appearance.json"}) << "no temporary file left";
}

TEST(SaveAppearance, CannotCreateFolderIsAFailureText) {
  ScratchDir dir;
  write_raw(dir.path() / "blocker", "x");
  ScopedEnv env("APPDATA", testing_support::path_utf8(dir.path() / "blocker"));
  auto r = save_appearance_to_disk(UiAppearanceConfig{});
  ASSERT_FALSE(r.has_value());
  EXPECT_FALSE(r.error().empty());
}

// A write that fails at any point (full disk, I/O error) leaves the old file whole.
TEST(SaveAppearance, FailureMidwayKeepsThePreviousFile) {
  for (WriteStage stage : {WriteStage::PartWritten, WriteStage::BeforeReplace}) {
    AppData a;
    const UiAppearanceConfig old_cfg{"light", "rose", false, 70, true};
    ASSERT_TRUE(save_appearance_to_disk(old_cfg).has_value());
    const auto before = read_file(a.file());

    set_write_fault_hook_for_testing([stage](WriteStage s) -> std::expected<void, std::string> {
      if (s == stage) return std::unexpected("No space left on device");
      return {};
    });
    auto r = save_appearance_to_disk(UiAppearanceConfig{"dark", "ocean", true, 40, false});
    set_write_fault_hook_for_testing({});

    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "No space left on device");
    EXPECT_EQ(read_file(a.file()), before);
    EXPECT_EQ(load_saved_appearance(), old_cfg);
    EXPECT_EQ(folder_entries(a.folder()), std::vector<std::string>{"ui_appearance.json"});
  }
}

// The process dies half-way through writing. The child is a separate process (a fresh
// run of this binary on Windows), so the folder is handed to it by name.
TEST(SaveAppearanceDeathTest, CrashMidwayKeepsThePreviousFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* var = "QM_CRASH_TEST_APPDATA";
  std::optional<std::string> inherited = testing_support::get_env(var);
  std::unique_ptr<ScratchDir> own;
  fs::path base;
  if (inherited) {
    base = testing_support::path_from_utf8(*inherited);
  } else {
    own = std::make_unique<ScratchDir>();
    base = own->path();
  }
  ScopedEnv pass(var, testing_support::path_utf8(base));
  ScopedEnv env("APPDATA", testing_support::path_utf8(base));
  const fs::path file = base / "Quillmark" / "ui_appearance.json";
  const UiAppearanceConfig old_cfg{"light", "emerald", true, 55, false};
  if (!inherited) {
    ASSERT_TRUE(save_appearance_to_disk(old_cfg).has_value());
  }
  const auto before = read_file(file);

  EXPECT_EXIT(
      {
        set_write_fault_hook_for_testing([](WriteStage s) -> std::expected<void, std::string> {
          if (s == WriteStage::PartWritten) std::_Exit(77);  // no clean-up, like a crash
          return {};
        });
        (void)save_appearance_to_disk(UiAppearanceConfig{"dark", "ocean", false, 82, true});
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(77), "");

  EXPECT_EQ(read_file(file), before);
  EXPECT_EQ(load_saved_appearance(), old_cfg);
  // The child really stopped inside the write: its half-written temporary file is there.
  auto entries = folder_entries(base / "Quillmark");
  ASSERT_EQ(entries.size(), 2u);
  const fs::path leftover = base / "Quillmark" / entries[1];
  EXPECT_LT(fs::file_size(leftover), appearance_to_pretty_json(UiAppearanceConfig{"dark", "ocean", false, 82, true}).size());
  // The next save still works and replaces the file.
  const UiAppearanceConfig next{"dark", "royal", false, 82, true};
  ASSERT_TRUE(save_appearance_to_disk(next).has_value());
  EXPECT_EQ(load_saved_appearance(), next);
}

#ifndef _WIN32
// A real failing write: a file size limit makes the kernel refuse the bytes (EFBIG), as a
// full disk refuses them with ENOSPC.
TEST(SaveAppearance, KernelRefusingTheWriteKeepsThePreviousFile) {
  AppData a;
  const UiAppearanceConfig old_cfg{"light", "sunset", false, 82, true};
  ASSERT_TRUE(save_appearance_to_disk(old_cfg).has_value());
  const auto before = read_file(a.file());

  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto r = save_appearance_to_disk(UiAppearanceConfig{"dark", "ocean", true, 40, false});
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("write failed"), std::string::npos) << r.error();
  EXPECT_EQ(read_file(a.file()), before);
  EXPECT_EQ(load_saved_appearance(), old_cfg);
  EXPECT_EQ(folder_entries(a.folder()), std::vector<std::string>{"ui_appearance.json"});
}
#endif

TEST(ReplaceFileContents, ConcurrentWritersEachLeaveAWholeFile) {
  ScratchDir dir;
  const fs::path target = dir.path() / "f.json";
  const std::string a(3000, 'a'), b(5000, 'b');
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) (void)replace_file_contents(target, (t + i) % 2 ? a : b);
    });
  }
  for (auto& th : threads) th.join();
  const auto got = read_file(target);
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(*got == a || *got == b);
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"f.json"});
}

}  // namespace
}  // namespace quillmark
