/*
 * Checks how the appearance settings are found, read and saved, mostly on a real disk, in scratch
 * folders that are usually reached through APPDATA. Loading has to fall back to the defaults when
 * the file is missing or unusable; saving has to leave either the new text whole or the old file
 * as it was, with no temporary file of its own behind unless the process is killed. Failures come
 * from a hook called at named stages of a write, from a child process that dies, and from the
 * system itself. The hook is shared by the whole process, so tests that set it in this process
 * clear it again. The retry delays and the names of temporary files are also checked as plain
 * functions, without a disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <chrono>
#include <future>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "desktop/settings/persistence.hpp"
#include "desktop/settings/persistence_platform.hpp"
#include "tests/desktop/scoped_env.hpp"

namespace quillmark {
namespace {

using testing_support::read_file;
using testing_support::write_raw;
using testing_support::ScopedEnv;
using testing_support::ScratchDir;
namespace fs = std::filesystem;

// A directory is listed in no particular order, so the names are sorted to let a test compare the
// whole folder with a fixed list. Subfolders are listed as well as files.
std::vector<std::string> folder_entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(testing_support::path_utf8(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// Points APPDATA at an empty scratch folder; dir comes first because env takes its value from it.
// The "Quillmark" folder is only named here, not created, so a test that puts its own file there
// has to create the folder first, while a save does that by itself.
struct AppData {
  ScratchDir dir;
  ScopedEnv env{"APPDATA", dir.utf8()};
  fs::path folder() const { return dir.path() / "Quillmark"; }
  fs::path file() const { return folder() / "ui_appearance.json"; }
};

TEST(AppDataLocation, FirstRunCreatesTheFolderButNoFile) {
  AppData a;
  EXPECT_FALSE(fs::exists(a.folder()));
  // Asking for the folder is what creates it, so its absence has to be checked before this call.
  EXPECT_EQ(app_data_dir(), a.folder());
  EXPECT_TRUE(fs::is_directory(a.folder()));
  EXPECT_EQ(appearance_file_path(), a.file());
  EXPECT_EQ(load_saved_appearance(), UiAppearanceConfig{});
  EXPECT_FALSE(fs::exists(a.file()));
}

TEST(AppDataLocation, MissingParentsAreCreated) {
  ScratchDir dir;
  // Neither "a" nor "b" exists yet, so three levels have to be created in one call.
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
  // TMP and TEMP are set to the same folder, so the result does not depend on which of them is
  // read.
  ScopedEnv temp("TEMP", dir.utf8() + "\\");
  // Both sides are made canonical because Windows can spell one folder in two ways, with a short
  // name for instance.
  EXPECT_EQ(fs::weakly_canonical(app_data_dir()), fs::weakly_canonical(dir.path() / "Quillmark"));
#else
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.utf8());
  EXPECT_EQ(app_data_dir(), dir.path() / "Quillmark");
  // This hides the value set just above, so that the next step down, .config under HOME, is used.
  // The guards are undone in reverse order, which brings back what was there at the start.
  ScopedEnv no_xdg("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv home("HOME", dir.utf8());
  EXPECT_EQ(app_data_dir(), dir.path() / ".config" / "Quillmark");
#endif
  EXPECT_TRUE(fs::is_directory(app_data_dir()));
  // The fallback folder must work for a full round trip, not merely exist.
  UiAppearanceConfig cfg{"light", "royal", true, 50, false};
  ASSERT_TRUE(save_appearance_to_disk(cfg).has_value());
  EXPECT_EQ(load_saved_appearance(), cfg);
}

TEST(LoadSavedAppearance, FileContents) {
  const UiAppearanceConfig def;
  // Members that are missing get their defaults, as the 82 and the last true in the first case
  // show, and a theme name that is not known is kept as it is. Anything malformed costs the whole
  // record: with a number for the theme, the valid "light" is dropped too.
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
    // A new folder for each case, so no file is carried over from the one before.
    AppData a;
    fs::create_directories(a.folder());
    write_raw(a.file(), c.bytes);
    EXPECT_EQ(load_saved_appearance(), c.expected);
    EXPECT_EQ(read_file(a.file()), c.bytes) << "a broken file is left alone";
  }
}

TEST(LoadSavedAppearance, OnlyASmallRegularFileIsRead) {
  const struct {
    // Size 0 passes this check: an empty file is opened and read, and only then gives the defaults
    // because its content is no record.
    FileFacts facts;
    bool loadable;
  } cases[] = {
      {{true, 0}, true},
      {{true, 180}, true},
      {{true, MAX_SETTINGS_FILE_BYTES}, true},
      {{true, MAX_SETTINGS_FILE_BYTES + 1}, false},
      {{true, std::uintmax_t(1) << 30}, false},
      {{false, 0}, false},  // a FIFO, device or folder
      {{false, 100}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_loadable_settings_file(c.facts), c.loadable) << c.facts.regular << " " << c.facts.size;

  // On the disk: a record padded with blanks to exactly the cap is read, one byte more
  // is not, and a huge (sparse) file is refused without being read.
  const UiAppearanceConfig light{"light", "ocean", true, 82, true};
  const std::string record = R"({"mode":"light","color_theme":"ocean","transparent":true})";
  const struct {
    std::uintmax_t size;
    UiAppearanceConfig expected;
  } sizes[] = {
      {MAX_SETTINGS_FILE_BYTES, light},
      {MAX_SETTINGS_FILE_BYTES + 1, UiAppearanceConfig{}},
      {std::uintmax_t(1) << 30, UiAppearanceConfig{}},
  };
  for (const auto& c : sizes) {
    AppData a;
    fs::create_directories(a.folder());
    // The padding is the wanted size less the length of the record, so the file comes out at
    // exactly c.size bytes. Blanks after a JSON value are allowed, so at one byte over the cap
    // only the size can be the reason for the defaults.
    if (c.size <= MAX_SETTINGS_FILE_BYTES + 1) {
      write_raw(a.file(), record + std::string(c.size - record.size(), ' '));
    } else {
      write_raw(a.file(), record);
      // Growing the file this way reaches 1 GiB without building a string of that length in
      // memory.
      fs::resize_file(a.file(), c.size);  // zeros after the record
    }
    EXPECT_EQ(fs::file_size(a.file()), c.size);
    EXPECT_EQ(load_saved_appearance(), c.expected) << c.size;
  }
}

#ifndef _WIN32
// A FIFO in the file's place: opening it for reading would wait for a writer forever.
TEST(LoadSavedAppearance, FifoInThePlaceOfTheFileGivesDefaultAtOnce) {
  AppData a;
  fs::create_directories(a.folder());
  ASSERT_EQ(::mkfifo(a.file().c_str(), 0600), 0);
  // The read runs on its own thread so that the test can stop waiting for it. The 20 seconds are
  // only an upper limit; a read that returns at once costs no time.
  auto loaded = std::async(std::launch::async, [] { return load_saved_appearance(); });
  if (loaded.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // Let the stuck read go before failing, so the test ends.
    int w = ::open(a.file().c_str(), O_WRONLY | O_NONBLOCK);
    // Opening the write end lets the waiting reader go on, and closing it gives that reader the
    // end of the file. Without a reader the non-blocking open fails, hence the check. If the read
    // stayed stuck, the get() below would block forever.
    if (w >= 0) ::close(w);
    ADD_FAILURE() << "the start-up read waited on a FIFO";
  }
  EXPECT_EQ(loaded.get(), UiAppearanceConfig{});
  // A save replaces it with a real file.
  const UiAppearanceConfig cfg{"light", "royal", false, 82, true};
  // The FIFO has to be replaced, not written into: a write into it would leave nothing for the
  // load that follows.
  ASSERT_TRUE(save_appearance_to_disk(cfg).has_value());
  EXPECT_EQ(load_saved_appearance(), cfg);
}
#endif

TEST(LoadSavedAppearance, UnreadablePathGivesDefault) {
  AppData a;
  fs::create_directories(a.file());  // a folder where the file should be
  EXPECT_EQ(load_saved_appearance(), UiAppearanceConfig{});
}

TEST(SaveAppearance, WritesExactlyThePrettyFormAndReplacesLongerContent) {
  AppData a;
  fs::create_directories(a.folder());
  // The old content is far longer than the new, so a save that wrote over it without cutting it
  // off would leave a tail of x's.
  write_raw(a.file(), std::string(4096, 'x'));
  UiAppearanceConfig cfg{"light", "midnight", true, 61, false};
  ASSERT_TRUE(save_appearance_to_disk(cfg).has_value());
  EXPECT_EQ(read_file(a.file()), appearance_to_pretty_json(cfg));
  EXPECT_EQ(load_saved_appearance(), cfg);
  EXPECT_EQ(folder_entries(a.folder()), std::vector<std::string>{"ui_appearance.json"}) << "no temporary file left";
}

TEST(SaveAppearance, CannotCreateFolderIsAFailureText) {
  ScratchDir dir;
  // APPDATA names a plain file here, so no folder can be created beneath it.
  write_raw(dir.path() / "blocker", "x");
  ScopedEnv env("APPDATA", testing_support::path_utf8(dir.path() / "blocker"));
  auto r = save_appearance_to_disk(UiAppearanceConfig{});
  ASSERT_FALSE(r.has_value());
  EXPECT_FALSE(r.error().empty());
}

// A write that fails at any point (full disk, I/O error) leaves the old file whole.
TEST(SaveAppearance, FailureMidwayKeepsThePreviousFile) {
  // The first stage fails with part of the temporary file written, the second when it is about to
  // take the place of the real one.
  for (WriteStage stage : {WriteStage::PartWritten, WriteStage::BeforeReplace}) {
    AppData a;
    const UiAppearanceConfig old_cfg{"light", "rose", false, 70, true};
    ASSERT_TRUE(save_appearance_to_disk(old_cfg).has_value());
    // The bytes are kept, not just the parsed values, so even a rewrite with the same meaning
    // would be noticed.
    const auto before = read_file(a.file());

    set_write_fault_hook_for_testing([stage](WriteStage s) -> std::expected<void, std::string> {
      if (s == stage) return std::unexpected("No space left on device");
      return {};
    });
    auto r = save_appearance_to_disk(UiAppearanceConfig{"dark", "ocean", true, 40, false});
    // Cleared before the first ASSERT, because a failing ASSERT leaves the test at once and the
    // hook would then break the saves of later tests.
    set_write_fault_hook_for_testing({});

    ASSERT_FALSE(r.has_value());
    // The text given by the hook reaches the caller unchanged.
    EXPECT_EQ(r.error(), "No space left on device");
    EXPECT_EQ(read_file(a.file()), before);
    EXPECT_EQ(load_saved_appearance(), old_cfg);
    EXPECT_EQ(folder_entries(a.folder()), std::vector<std::string>{"ui_appearance.json"});
  }
}

// The process dies half-way through writing. The child is a separate process (a fresh
// run of this binary on Windows), so the folder is handed to it by name.
TEST(SaveAppearanceDeathTest, CrashMidwayKeepsThePreviousFile) {
  // In this style the child starts the test again from its first line, so everything above
  // EXPECT_EXIT runs in both processes and has to tell them apart.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* var = "QM_CRASH_TEST_APPDATA";
  // Set only in the child, which inherits it from the parent's ScopedEnv below.
  std::optional<std::string> inherited = testing_support::get_env(var);
  // Filled in the parent alone, so the folder has one owner and is still there for the checks
  // after the child has died.
  std::unique_ptr<ScratchDir> own;
  fs::path base;
  if (inherited) {
    base = testing_support::path_from_utf8(*inherited);
  } else {
    own = std::make_unique<ScratchDir>();
    base = own->path();
  }
  // Without this the child would make a scratch folder of its own, and the parent's file would
  // stay unchanged for the wrong reason.
  ScopedEnv pass(var, testing_support::path_utf8(base));
  ScopedEnv env("APPDATA", testing_support::path_utf8(base));
  const fs::path file = base / "Quillmark" / "ui_appearance.json";
  const UiAppearanceConfig old_cfg{"light", "emerald", true, 55, false};
  // The child finds this file already written by the parent.
  if (!inherited) {
    ASSERT_TRUE(save_appearance_to_disk(old_cfg).has_value());
  }
  const auto before = read_file(file);

  // Exit code 77 shows that the child died inside the write. Had the save come to its end, with or
  // without success, the child would leave with 0 and the check would fail.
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
  // An ASSERT, because entries[1] is read next. The temporary name starts with the full name of
  // the real file, so in sorted order it comes second.
  ASSERT_EQ(entries.size(), 2u);
  const fs::path leftover = base / "Quillmark" / entries[1];
  EXPECT_LT(fs::file_size(leftover), appearance_to_pretty_json(UiAppearanceConfig{"dark", "ocean", false, 82, true}).size());
  // The next save still works, replaces the file and removes what the killed save left.
  const UiAppearanceConfig next{"dark", "royal", false, 82, true};
  ASSERT_TRUE(save_appearance_to_disk(next).has_value());
  EXPECT_EQ(load_saved_appearance(), next);
  EXPECT_EQ(folder_entries(base / "Quillmark"), std::vector<std::string>{"ui_appearance.json"});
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
  // The default action of SIGXFSZ ends the process; when it is ignored, the write returns an error
  // instead.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Forty bytes are less than the record needs, so the write cannot finish. Only the soft limit is
  // lowered, since a lowered hard limit could not be raised again without privileges.
  small.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto r = save_appearance_to_disk(UiAppearanceConfig{"dark", "ocean", true, 40, false});
  // The limit holds for any file this process writes, so it is lifted before the checks, which may
  // leave the test early.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("write failed"), std::string::npos) << r.error();
  EXPECT_EQ(read_file(a.file()), before);
  EXPECT_EQ(load_saved_appearance(), old_cfg);
  EXPECT_EQ(folder_entries(a.folder()), std::vector<std::string>{"ui_appearance.json"});
}
#endif

TEST(SaveAppearance, DirectoryInThePlaceOfTheFileIsAFailureText) {
  AppData a;
  // A folder in the file's place lets the temporary file be written and fails only the last step,
  // the replacement. The single entry expected at the end is that folder itself.
  fs::create_directories(a.file());
  auto r = save_appearance_to_disk(UiAppearanceConfig{"light", "ocean", true, 82, true});
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("cannot replace"), std::string::npos) << r.error();
  EXPECT_TRUE(fs::is_directory(a.file()));
  EXPECT_EQ(folder_entries(a.folder()), std::vector<std::string>{"ui_appearance.json"});
}

TEST(SaveRetry, DelaysDoubleToACapWithinTheBudget) {
  using ms = std::chrono::milliseconds;
  std::vector<ms> delays;
  ms waited{0};
  // Each delay is fed back as time already waited, as a real retry loop would do, until no delay
  // is given.
  for (int retry = 0;; ++retry) {
    auto d = save_retry_delay(retry, waited);
    if (!d) break;
    delays.push_back(*d);
    waited += *d;
  }
  // The first five delays add up to 620 ms and two at the cap bring that to 1620, so the eighth is
  // cut from 500 to the 380 that are left of 2000.
  EXPECT_EQ(delays, (std::vector<ms>{ms(20), ms(40), ms(80), ms(160), ms(320), ms(500), ms(500), ms(380)}));
  EXPECT_EQ(waited, SAVE_RETRY_BUDGET);
  // The first delay would be 20 ms, but only 10 are left of the budget.
  EXPECT_EQ(save_retry_delay(0, ms(1990)), ms(10));
  // Doubling 20 ms forty times would be an enormous number; the cap has to hold for high retry
  // counts too.
  EXPECT_EQ(save_retry_delay(40, ms(0)), ms(500));
  EXPECT_EQ(save_retry_delay(3, SAVE_RETRY_BUDGET), std::nullopt);
}

TEST(SaveRetry, OnlyTransientFailuresAreTriedAgain) {
  using ms = std::chrono::milliseconds;
  // Attempts are one more than the waits between them. Busy beyond the budget gives 9, the first
  // try and one after each of the eight delays; two busy tries and then a permanent failure give
  // 3.
  const struct {
    const char* name;
    int transient_failures;  // before the outcome below
    bool then_permanent;
    bool succeeds;
    int attempts;
  } cases[] = {
      {"at once", 0, false, true, 1},
      {"after three busy tries", 3, false, true, 4},
      {"busy beyond the budget", 1000, false, false, 9},
      {"permanent at once", 0, true, false, 1},
      {"busy, then permanent", 2, true, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int attempts = 0;
    // The sleep handed in below only adds up its delays here, so the case that uses the whole
    // budget takes no real time.
    ms slept{0};
    auto r = retry_transient_failures(
        [&]() -> std::expected<void, WriteFailure> {
          ++attempts;
          if (attempts <= c.transient_failures) return std::unexpected(WriteFailure("in use", true));
          if (c.then_permanent) return std::unexpected(WriteFailure("read-only", false));
          return {};
        },
        [&](ms d) { slept += d; });
    EXPECT_EQ(r.has_value(), c.succeeds);
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_LE(slept, SAVE_RETRY_BUDGET);
    if (!r) {
      // The reason reported is that of the last attempt: after two busy tries and a permanent
      // failure it is "read-only".
      EXPECT_EQ(r.error().text, c.then_permanent ? "read-only" : "in use");
    }
  }
}

// Through the real save: a file that is busy for a moment is written on a later try;
// one that stays busy is a failure with its reason, and the file keeps what it had.
TEST(SaveRetry, BusyFileIsWrittenOnceItIsFree) {
  AppData a;
  const UiAppearanceConfig old_cfg{"light", "rose", false, 70, true};
  ASSERT_TRUE(save_appearance_to_disk(old_cfg).has_value());
  const auto before = read_file(a.file());

  // Three failures stay well inside the budget: the first three delays are 20, 40 and 80 ms, 140
  // together.
  int busy_left = 3;
  set_write_fault_hook_for_testing([&](WriteStage s) -> std::expected<void, WriteFailure> {
    // The hook is called again on each attempt, and the true in WriteFailure marks the failure as
    // one worth trying again.
    if (s == WriteStage::BeforeReplace && busy_left > 0) {
      --busy_left;
      return std::unexpected(WriteFailure("file in use", true));
    }
    return {};
  });
  const UiAppearanceConfig cfg{"dark", "ocean", true, 40, false};
  auto r = save_appearance_to_disk(cfg);
  EXPECT_TRUE(r.has_value()) << r.error();
  // Zero shows that the save really met all three failures and did not pass the hook by.
  EXPECT_EQ(busy_left, 0);
  EXPECT_EQ(load_saved_appearance(), cfg);
  EXPECT_EQ(folder_entries(a.folder()), std::vector<std::string>{"ui_appearance.json"});

  // Takes the place of the first hook and never lets the replacement through, so the save has to
  // use up its budget and give up.
  set_write_fault_hook_for_testing([&](WriteStage s) -> std::expected<void, WriteFailure> {
    if (s == WriteStage::BeforeReplace) return std::unexpected(WriteFailure("file in use", true));
    return {};
  });
  // Saves the older settings on purpose: they differ from what the file holds, so a write that
  // slipped through would show in the load below.
  auto failed = save_appearance_to_disk(old_cfg);
  set_write_fault_hook_for_testing({});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), "file in use");
  EXPECT_EQ(load_saved_appearance(), cfg);
  EXPECT_EQ(folder_entries(a.folder()), std::vector<std::string>{"ui_appearance.json"});
}

#ifdef _WIN32
// Another program holding the file open without sharing, as antivirus and sync tools
// do: the move over it fails with a sharing violation until it lets go.
TEST(SaveRetry, SharingViolationIsRetriedThenReported) {
  AppData a;
  const UiAppearanceConfig old_cfg{"light", "emerald", false, 55, true};
  ASSERT_TRUE(save_appearance_to_disk(old_cfg).has_value());
  const auto before = read_file(a.file());
  auto hold = [&] {
    // The 0 is the share mode: while this handle is open, no other open of the file succeeds.
    return CreateFileW(a.file().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };

  // Held throughout: a failure naming the reason, after the retries; the file as it was.
  HANDLE h = hold();
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const UiAppearanceConfig cfg{"dark", "ocean", true, 33, false};
  const auto t0 = std::chrono::steady_clock::now();
  auto r = save_appearance_to_disk(cfg);
  const auto spent = std::chrono::steady_clock::now() - t0;
  // Closed before the checks, since the handle would also keep read_file from opening the file.
  CloseHandle(h);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("cannot replace"), std::string::npos) << r.error();
  // Only a lower bound, under the budget of two seconds; a save that gave up on its first try
  // would fail it.
  EXPECT_GE(spent, std::chrono::milliseconds(1500)) << "retried for about two seconds";
  EXPECT_EQ(read_file(a.file()), before);
  EXPECT_EQ(folder_entries(a.folder()), std::vector<std::string>{"ui_appearance.json"});

  // Let go after a moment: the save succeeds.
  h = hold();
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The first four delays add up to 300 ms and the fifth brings them to 620, so a try soon after
  // the release finds the file free, long before the budget ends.
  std::thread release([h] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CloseHandle(h);
  });
  auto ok = save_appearance_to_disk(cfg);
  // Joined before the checks, because destroying a thread that was not joined ends the program.
  release.join();
  EXPECT_TRUE(ok.has_value()) << ok.error();
  EXPECT_EQ(load_saved_appearance(), cfg);
}
#endif

TEST(TemporaryFiles, NamesOfAReplacement) {
  // A temporary name is the file's own name, ".tmp." and exactly two runs of digits with a dot
  // between them. Near misses matter because a save deletes files whose names match: a backup or
  // another file's temporary must not count.
  const struct {
    const char* entry;
    bool temporary;
  } cases[] = {
      {"ui_appearance.json.tmp.123.0", true},
      {"ui_appearance.json.tmp.4294967295.17", true},
      {"ui_appearance.json", false},
      {"ui_appearance.json.tmp.", false},
      {"ui_appearance.json.tmp.123", false},
      {"ui_appearance.json.tmp.123.", false},
      {"ui_appearance.json.tmp.12a.0", false},
      {"ui_appearance.json.tmp.1.2.3", false},
      {"ui_appearance.json.tmp.1.2~", false},
      {"other.json.tmp.1.2", false},
      {"xui_appearance.json.tmp.1.2", false},
      {"ui_appearance.json.bak", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_temporary_of("ui_appearance.json", c.entry), c.temporary) << c.entry;
}

// What killed saves left is removed by the next write of the folder; a save still in
// progress elsewhere (its file held by its writer) and other files are left alone.
TEST(TemporaryFiles, LeftoversGoWithTheNextSave) {
  AppData a;
  fs::create_directories(a.folder());
  // The contents are cut short like those of a killed save, and the names run from 9000 to 9034.
  for (int i = 0; i < 35; ++i) write_raw(a.folder() / ("ui_appearance.json.tmp." + std::to_string(9000 + i) + ".0"), "{\n  \"mo");
  write_raw(a.folder() / "notes.txt", "mine");
  write_raw(a.folder() / "ui_appearance.json.tmp.7.x", "not ours");
  fs::create_directories(a.folder() / "ui_appearance.json.tmp.8.0");  // a folder, never removed
  const fs::path busy = a.folder() / "ui_appearance.json.tmp.4242.1";
  // The name fits the pattern just as those of the leftovers do; only the open handle sets it
  // apart.
  auto held = platform_fs::create_new_file(busy);
  ASSERT_TRUE(held.has_value()) << held.error().text;

  const UiAppearanceConfig cfg{"light", "sunset", true, 60, true};
  ASSERT_TRUE(save_appearance_to_disk(cfg).has_value());
  EXPECT_EQ(load_saved_appearance(), cfg);
  // All 35 leftovers are gone after a single save. The near miss, the folder and the held file
  // remain.
  EXPECT_EQ(folder_entries(a.folder()),
            (std::vector<std::string>{"notes.txt", "ui_appearance.json", "ui_appearance.json.tmp.4242.1",
                                      "ui_appearance.json.tmp.7.x", "ui_appearance.json.tmp.8.0"}));

  // Once its writer is gone, the held one goes too.
  platform_fs::close_quietly(*held);
  ASSERT_TRUE(save_appearance_to_disk(cfg).has_value());
  EXPECT_EQ(folder_entries(a.folder()), (std::vector<std::string>{"notes.txt", "ui_appearance.json",
                                                                  "ui_appearance.json.tmp.7.x",
                                                                  "ui_appearance.json.tmp.8.0"}));
}

TEST(ReplaceFileContents, ConcurrentWritersEachLeaveAWholeFile) {
  ScratchDir dir;
  const fs::path target = dir.path() / "f.json";
  // The two texts differ in letter and in length, so a mixture or a cut-off file equals neither.
  const std::string a(3000, 'a'), b(5000, 'b');
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      // The odd and even threads start with different texts and each one alternates, so the
      // writers keep competing with different contents. The result of a single replacement is
      // ignored; what counts is the file left at the end.
      for (int i = 0; i < 25; ++i) (void)replace_file_contents(target, (t + i) % 2 ? a : b);
    });
  }
  for (auto& th : threads) th.join();
  const auto got = read_file(target);
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(*got == a || *got == b);
  // A hundred replacements from four threads must leave no temporary file behind.
  EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"f.json"});
}

}  // namespace
}  // namespace quillmark
