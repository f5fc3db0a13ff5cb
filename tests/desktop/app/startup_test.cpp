/*
 * Pins the version strings and file names of the build, checks the decisions taken at start
 * (headless or not, which ports to try, what the banner says), and runs the copying of the
 * executable on real folders. The decisions are plain functions and are tested from tables. The
 * file tests work in a random temporary folder and take their file names from the constants that
 * the first test fixes. The call that makes the copies also clears older ones away, so one test
 * lists the folder afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "desktop/product/product.hpp"
#include "desktop/app/startup.hpp"
#include "tests/desktop/scoped_env.hpp"

using namespace quillmark;
namespace fs = std::filesystem;
using testing_support::read_file;

TEST(BuildConstants, ExactTexts) {
  EXPECT_EQ(VERSION, "1.0.15");
  EXPECT_EQ(BUILD_NUMBER, "15");
  EXPECT_EQ(BUILD_TAG, "v1.0.15 (Build #15 \xC2\xB7 Release)");
  // Bytes, not characters: the middle dot takes two in UTF-8, so 29 characters make 30.
  EXPECT_EQ(BUILD_TAG.size(), 30u);
  EXPECT_EQ(EXE_FILENAME, "quillmark-odia-v1.0.15.exe");
  EXPECT_EQ(SETUP_FILENAME, "Quillmark_Odia_Setup_v1.0.15.exe");
  EXPECT_EQ(DICTIONARY_VERSION, "2026.10.1");
  EXPECT_EQ(DEFAULT_UI_PORT, 41990);
  EXPECT_EQ(UI_PORT_SPAN, 20);
  EXPECT_EQ(default_setup_file_path(), "dist\\Quillmark_Odia_Setup_v1.0.15.exe");
}

// The flag is compared as a whole, with its case, at whichever position it stands, and repeats do
// no harm. An empty argument list is an ordinary start.
TEST(Startup, HeadlessOnlyForTheExactWord) {
  struct Case {
    std::vector<std::string> args;
    bool headless;
  };
  const Case cases[] = {
      {{"quillmark"}, false},
      {{"quillmark", "--headless"}, true},
      {{"quillmark", "--headless", "--headless"}, true},
      {{"quillmark", "--open-settings", "x", "--headless"}, true},
      {{"--headless"}, true},  // the program path counts too
      {{"quillmark", "--Headless"}, false},
      {{"quillmark", "-headless"}, false},
      {{"quillmark", "--headless "}, false},
      {{"quillmark", "--headless=1"}, false},
      {{"quillmark", "headless"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    std::string desc;
    for (const auto& a : c.args) desc += "[" + a + "]";
    EXPECT_EQ(is_headless(c.args), c.headless) << desc;
  }
}

// A value counts when it is decimal digits from end to end and fits 16 bits; otherwise the default
// port stands. A leading zero does not mean octal, so 042000 is 42000, and a 20-digit number falls
// back instead of wrapping. 0 passes here and is dropped later by candidate_ports.
TEST(Startup, BasePortFromTheEnvironment) {
  struct Case {
    std::optional<std::string_view> value;
    std::uint16_t port;
  };
  const Case cases[] = {
      {std::nullopt, 41990}, {"", 41990},      {" 42000", 41990}, {"42000 ", 41990}, {"abc", 41990},
      {"70000", 41990},      {"65536", 41990}, {"-1", 41990},     {"+42000", 41990}, {"42k", 41990},
      {"0x10", 41990},       {"4.2", 41990},   {"42000", 42000},  {"65535", 65535},  {"1", 1},
      {"0", 0},              {"042000", 42000}, {"99999999999999999999", 41990},
  };
  for (const auto& c : cases) EXPECT_EQ(base_port_from(c.value), c.port) << (c.value ? *c.value : "(unset)");
}

TEST(Startup, CandidatePortsStopAt65535AndSkipZero) {
  auto from_default = candidate_ports(41990);
  // The base port and UI_PORT_SPAN more: 41990 to 42010.
  ASSERT_EQ(from_default.size(), 21u);
  EXPECT_EQ(from_default.front(), 41990);
  EXPECT_EQ(from_default.back(), 42010);
  for (std::size_t i = 1; i < from_default.size(); ++i) EXPECT_EQ(from_default[i], from_default[i - 1] + 1);

  EXPECT_EQ(candidate_ports(65530), (std::vector<std::uint16_t>{65530, 65531, 65532, 65533, 65534, 65535}));
  EXPECT_EQ(candidate_ports(65535), (std::vector<std::uint16_t>{65535}));
  auto from_zero = candidate_ports(0);
  // 0 to 20 without the 0 leaves 20 ports; the list is not made up to 21 at the far end.
  ASSERT_EQ(from_zero.size(), 20u);
  EXPECT_EQ(from_zero.front(), 1);
  EXPECT_EQ(from_zero.back(), 20);
}

TEST(Startup, BannerAndWarningLines) {
  const std::string rule(61, '=');
  EXPECT_EQ(banner_text(42002), rule + "\n" +
                                    "  Quillmark Odia Desktop IME v1.0.15 (Build #15 \xC2\xB7 Release)\n"
                                    "  Setup Package    : Quillmark_Odia_Setup_v1.0.15.exe\n"
                                    "  Global Hotkey    : Ctrl + Space (Toggle Odia / English)\n"
                                    "  Settings & UI    : http://127.0.0.1:42002\n" +
                                    rule + "\n");
  EXPECT_NE(banner_text(42002, ToggleKey::RightCtrl).find("  Global Hotkey    : Right Ctrl (Toggle Odia / English)\n"),
            std::string::npos);
  EXPECT_NE(banner_text(42002, ToggleKey::CtrlShiftSpace).find("  Global Hotkey    : Ctrl + Shift + Space ("),
            std::string::npos);
  EXPECT_EQ(hook_warning_line("Failed to spawn hook thread: no"),
            "[Quillmark] Warning starting keyboard hook: Failed to spawn hook thread: no\n");
}

namespace {

void write_file(const fs::path& p, const std::string& text) {
  // Binary mode keeps the bytes as given on Windows too, and the stream closes on return, so the
  // file is complete before the code under test copies it.
  std::ofstream f(p, std::ios::binary);
  f << text;
}

// A folder of its own for a test, removed with what is in it when the test leaves its scope, also
// after a failed ASSERT. The random suffix keeps runs side by side apart. The path is set before
// the constructor's body makes the folder.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("qm-startup-test-" + std::to_string(std::random_device{}()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

TEST(VersionedSetupPackage, CopiesOnceAndNeverReplaces) {
  TempDir tmp;
  const fs::path bin = tmp.path / "bin";
  // The test does not make root itself, just its parent src, and that is enough for dist to be
  // created beside root, at src/dist.
  const fs::path root = tmp.path / "src" / "desktop";
  fs::create_directories(bin);
  fs::create_directories(tmp.path / "src");  // the build tree's folder, as on a developer's machine
  const fs::path exe = bin / "quillmark.exe";
  write_file(exe, "program v1");

  const fs::path setup = tmp.path / "src" / "dist" / std::string(SETUP_FILENAME);
  EXPECT_EQ(ensure_versioned_setup_package_at(exe, root), path_to_utf8(setup));
  EXPECT_EQ(read_file(bin / std::string(EXE_FILENAME)), "program v1");
  EXPECT_EQ(read_file(setup), "program v1");

  // A later run with another build of the same version leaves both copies alone.
  write_file(exe, "program v2");
  EXPECT_EQ(ensure_versioned_setup_package_at(exe, root), path_to_utf8(setup));
  EXPECT_EQ(read_file(bin / std::string(EXE_FILENAME)), "program v1");
  EXPECT_EQ(read_file(setup), "program v1");

  // A folder where a copy would go counts as existing, too.
  const fs::path other = tmp.path / "other";
  fs::create_directories(other / std::string(EXE_FILENAME));
  write_file(other / "q.exe", "x");
  ensure_versioned_setup_package_at(other / "q.exe", root);
  EXPECT_TRUE(fs::is_directory(other / std::string(EXE_FILENAME)));
}

// A stale copy has digits and dots between quillmark-odia-v and .exe, and a program file moved
// aside ends in a number and .old. Case is ignored, the match covers the whole name, and the
// current copy and the running program are kept.
TEST(LeftBehindFiles, OnlyOlderCopiesAndRenamedAsideProgramFiles) {
  const std::string_view current = "quillmark-odia-v1.0.15.exe";
  const struct {
    const char* name;
    bool stale;
  } cases[] = {
      {"quillmark-odia-v1.0.14.exe", true},
      {"QUILLMARK-ODIA-V1.0.9.EXE", true},
      {"quillmark-odia-v2.0.0.exe", true},  // a newer version's copy, after a downgrade
      {"quillmark-odia-v1.0.15.exe", false},
      {"Quillmark-Odia-v1.0.15.exe", false},
      {"quillmark-odia-v.exe", false},
      {"quillmark-odia-v1.0.14.exe.bak", false},
      {"quillmark-odia-v1.0.14-beta.exe", false},
      {"quillmark-odia-v1.0.14.txt", false},
      {"quillmark.exe.1.old", true},
      {"quillmark.exe.23.old", true},
      {"Quillmark-CLI.exe.2.OLD", true},
      {"quillmark.exe.old", false},
      {"quillmark.exe.x.old", false},
      {"quillmark.exe", false},
      {"quillmark-cli.exe", false},
      {"uninstall.exe", false},
      {"README.txt", false},
      {"notes.old", false},
      {"my-quillmark.exe.1.old", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_left_behind_file(c.name, current, "quillmark.exe"), c.stale) << c.name;
  // The copy that is running is never touched, even when it is an older version's.
  EXPECT_FALSE(is_left_behind_file("quillmark-odia-v1.0.14.exe", current, "Quillmark-Odia-v1.0.14.exe"));
}

TEST(LeftBehindFiles, RemovedBesideTheExecutableWhenTheCopiesAreMade) {
  TempDir tmp;
  const fs::path bin = tmp.path / "bin";
  fs::create_directories(bin / "quillmark-odia-v1.0.1.exe");  // a folder by that name: not a file, left alone
  for (const char* name : {"quillmark.exe", "quillmark-odia-v1.0.13.exe", "quillmark-odia-v1.0.14.exe",
                           "quillmark.exe.1.old", "quillmark-cli.exe.3.old", "quillmark-cli.exe", "keep.old"})
    write_file(bin / name, name);
  // Neither the root nor its parent exists, so no dist copy is made and the test sees just the
  // folder beside the executable.
  const fs::path root = tmp.path / "nowhere" / "desktop";
  (void)ensure_versioned_setup_package_at(bin / "quillmark.exe", root);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(bin)) left.push_back(e.path().filename().string());
  // Directory order is unspecified. In byte order the hyphen comes before the dot, so
  // quillmark-cli.exe precedes quillmark.exe.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"keep.old", "quillmark-cli.exe", "quillmark-odia-v1.0.1.exe",
                                            std::string(EXE_FILENAME), "quillmark.exe"}));
  // Every file was written with its own name as content, so this shows that the copy came from
  // quillmark.exe and not from an older copy.
  EXPECT_EQ(read_file(bin / std::string(EXE_FILENAME)), "quillmark.exe");
}

TEST(VersionedSetupPackage, UnknownExecutableAndUnusableFolders) {
  EXPECT_EQ(ensure_versioned_setup_package_at(std::nullopt, "/nowhere"), "dist\\Quillmark_Odia_Setup_v1.0.15.exe");

  TempDir tmp;
  const fs::path exe = tmp.path / "q.exe";
  write_file(exe, "p");
  // The "dist" folder cannot be made (a file stands in the way): nothing fails loudly.
  write_file(tmp.path / "blocked", "");
  const fs::path setup = tmp.path / "blocked" / "dist" / std::string(SETUP_FILENAME);
  // The path returned is where the package would go, not proof that it is there; the copy beside
  // the executable is made all the same.
  EXPECT_EQ(ensure_versioned_setup_package_at(exe, tmp.path / "blocked" / "root"), path_to_utf8(setup));
  EXPECT_FALSE(fs::exists(setup));
  EXPECT_EQ(read_file(tmp.path / std::string(EXE_FILENAME)), "p");

  // A root without a parent folder gets "dist" inside itself, and only if it exists.
  const fs::path rel_root = "qm-rel-root-" + std::to_string(std::random_device{}());
  // rel_root is one component, relative to the working directory, so its parent path is empty.
  // This first call must not create it; once the folder is made by hand, the second call fills
  // dist.
  auto got = ensure_versioned_setup_package_at(exe, rel_root);
  EXPECT_EQ(got, path_to_utf8(rel_root / "dist" / std::string(SETUP_FILENAME)));
  EXPECT_FALSE(fs::exists(rel_root));
  fs::create_directories(rel_root);
  ensure_versioned_setup_package_at(exe, rel_root);
  EXPECT_EQ(read_file(rel_root / "dist" / std::string(SETUP_FILENAME)), "p");
  // rel_root lies outside tmp, so it has to be removed here.
  std::error_code ec;
  fs::remove_all(rel_root, ec);

  // Where the root's parent is missing (the build tree's folder on a user's machine),
  // no folder is made at all.
  const fs::path absent = tmp.path / "no" / "such" / "desktop";
  EXPECT_EQ(ensure_versioned_setup_package_at(exe, absent),
            path_to_utf8(tmp.path / "no" / "such" / "dist" / std::string(SETUP_FILENAME)));
  EXPECT_FALSE(fs::exists(tmp.path / "no"));
}
