#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/settings/persistence.hpp"
#include "desktop/settings/preferences.hpp"
#include "tests/desktop/scoped_env.hpp"

namespace quillmark {
namespace {

using testing_support::read_file;
using testing_support::ScopedEnv;
using testing_support::ScratchDir;
namespace fs = std::filesystem;

constexpr std::string_view DEFAULT_RECORD =
    R"({"remember_typing":false,"start_enabled":false,"toggle_key":"ctrl_space","off_in_programs":[],"pause_full_screen":false})";

std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string record_with(std::string_view member, std::string_view value) {
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(DEFAULT_RECORD);
  j[std::string(member)] = nlohmann::ordered_json::parse(value);
  return j.dump();
}

TEST(PreferencesRecord, DefaultsAreTheRecordTheProgramHadWithoutThem) {
  EXPECT_EQ(preferences_to_json(Preferences{}).dump(), DEFAULT_RECORD);
  EXPECT_EQ(parse_preferences(DEFAULT_RECORD), Preferences{});
  EXPECT_EQ(starting_config(PreferencesFile{}), TypingConfig{});
}

TEST(PreferencesRecord, EveryToggleKeyNameReadsBack) {
  for (const ToggleKeyName& n : TOGGLE_KEY_NAMES) {
    auto p = parse_preferences(record_with("toggle_key", nlohmann::json(n.json).dump()));
    ASSERT_TRUE(p) << n.json << ": " << p.error();
    EXPECT_EQ(p->toggle_key, n.key);
    EXPECT_EQ(preferences_to_json(*p)["toggle_key"], n.json);
  }
}

TEST(PreferencesRecord, ProgramListKeepsItsCaps) {
  // 260 characters is the limit, counted as characters: 260 Odia letters are 780 bytes.
  const std::string odia_260 = repeat("ଓ", 260);
  auto ok = parse_preferences(record_with(
      "off_in_programs", nlohmann::json(std::vector<std::string>(MAX_OFF_PROGRAMS, odia_260)).dump()));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->off_in_programs.size(), MAX_OFF_PROGRAMS);

  struct Case {
    std::string member, value, error_part;
  };
  const Case cases[] = {
      {"off_in_programs", nlohmann::json(std::vector<std::string>(MAX_OFF_PROGRAMS + 1, "a.exe")).dump(),
       "201 entries, more than 200"},
      {"off_in_programs", nlohmann::json(std::vector<std::string>{repeat("a", 261)}).dump(), "261 characters"},
      {"off_in_programs", R"([""])", "0 characters"},
      {"off_in_programs", R"(["a.exe", 3])", "an array of strings"},
      {"off_in_programs", R"("a.exe")", "an array of strings"},
      {"toggle_key", R"("f12")", "unknown variant \"f12\""},
      {"toggle_key", "true", "toggle_key"},
      {"remember_typing", "1", "remember_typing"},
  };
  for (const Case& c : cases) {
    auto p = parse_preferences(record_with(c.member, c.value));
    ASSERT_FALSE(p) << c.member << " " << c.value;
    EXPECT_NE(p.error().find(c.error_part), std::string::npos) << p.error();
  }
  for (std::string_view member : {"remember_typing", "start_enabled", "toggle_key", "off_in_programs",
                                  "pause_full_screen"}) {
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(DEFAULT_RECORD);
    j.erase(std::string(member));
    auto p = parse_preferences(j.dump());
    ASSERT_FALSE(p) << member;
    EXPECT_EQ(p.error(), "missing member \"" + std::string(member) + "\"");
  }
}

TEST(PreferencesRecord, StartingConfigurationRestoresOnlyWhatWasChosen) {
  const TypingConfig kept{false, InputLayout::Remington, FontEncoding::Akruti99, false};
  struct Case {
    bool remember, start_enabled, has_typing;
    TypingConfig want;
  };
  const Case cases[] = {
      {false, false, true, TypingConfig{}},  // a file still holding typing settings, remembering off
      {true, false, true, kept},
      {true, true, true, {true, InputLayout::Remington, FontEncoding::Akruti99, false}},
      {false, true, false, {true, InputLayout::Phonetic, FontEncoding::Unicode, true}},
      {true, false, false, TypingConfig{}},  // remembering just switched on, nothing kept yet
  };
  for (const Case& c : cases) {
    PreferencesFile f;
    f.preferences.remember_typing = c.remember;
    f.preferences.start_enabled = c.start_enabled;
    if (c.has_typing) f.typing = kept;
    EXPECT_EQ(starting_config(f), c.want) << c.remember << c.start_enabled << c.has_typing;
  }
}

TEST(PreferencesFileForm, RoundTripsWithAndWithoutTypingSettings) {
  PreferencesFile f;
  f.preferences = {true, true, ToggleKey::ScrollLock, {"Photoshop.exe", "ଖେଳ.exe"}, true};
  EXPECT_EQ(parse_preferences_file(preferences_file_text(f)), f);
  f.typing = TypingConfig{false, InputLayout::Remington, FontEncoding::Srilipi, false};
  const std::string text = preferences_file_text(f);
  EXPECT_NE(text.find("\n  \"layout\": \"remington\",\n"), std::string::npos) << text;
  EXPECT_EQ(parse_preferences_file(text), f);
  // Typing settings come whole: a layout without the rest is a damaged file.
  EXPECT_FALSE(parse_preferences_file(record_with("odia_numerals", "true")));
}

TEST(PreferencesRecord, AddingTheProgramInFrontKeepsTheListsRules) {
  Preferences p;
  p.off_in_programs = {"Code.exe"};
  auto added = with_program_off(p, "C:\\Program Files\\Adobe\\Photoshop.exe");
  ASSERT_TRUE(added);
  EXPECT_EQ(added->off_in_programs, (std::vector<std::string>{"Code.exe", "Photoshop.exe"}));
  // Listed already (another case): nothing added twice.
  EXPECT_EQ(with_program_off(*added, "D:\\PHOTOSHOP.EXE"), added);
  EXPECT_FALSE(with_program_off(p, "C:\\Games\\"));
  p.off_in_programs.assign(MAX_OFF_PROGRAMS, "a.exe");
  auto full = with_program_off(p, "C:\\b.exe");
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), "the list already holds 200 programs");
}

struct AppData {
  ScratchDir dir;
  ScopedEnv env{"APPDATA", dir.utf8()};
  fs::path file() const { return dir.path() / "Quillmark" / "preferences.json"; }
  fs::path aside() const { return dir.path() / "Quillmark" / "preferences.json.damaged"; }
  void write(std::string_view bytes) const {
    fs::create_directories(file().parent_path());
    std::ofstream out(file(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST(PreferencesFileLoad, MissingGivesTheDefaultsAndWritesNothing) {
  AppData a;
  EXPECT_EQ(load_saved_preferences(), PreferencesFile{});
  EXPECT_FALSE(fs::exists(a.file()));
  EXPECT_FALSE(fs::exists(a.aside()));
}

TEST(PreferencesFileLoad, ADamagedFileIsSetAsideAndTheDefaultsUsed) {
  const std::string cases[] = {
      "{\"remember_typing\":tru",
      record_with("toggle_key", R"("f12")"),
      std::string("\xEF\xBB\xBF") + std::string(DEFAULT_RECORD),
      "{\"remember_typing\":\"\xff\"}",
      std::string(MAX_SETTINGS_FILE_BYTES + 1, ' '),
  };
  for (const std::string& bytes : cases) {
    AppData a;
    a.write("an older damaged file");
    fs::rename(a.file(), a.aside());
    a.write(bytes);
    EXPECT_EQ(load_saved_preferences(), PreferencesFile{}) << bytes.substr(0, 40);
    EXPECT_FALSE(fs::exists(a.file()));
    EXPECT_EQ(read_file(a.aside()), bytes);  // nothing of what the user had is lost
  }
}

TEST(PreferencesFileLoad, AFolderInTheFilesPlaceIsLeftAlone) {
  AppData a;
  fs::create_directories(a.file());
  EXPECT_EQ(load_saved_preferences(), PreferencesFile{});
  EXPECT_TRUE(fs::is_directory(a.file()));
}

// The process's preferences across a restart: what a run saved, the next one starts with.
TEST(PreferencesState, TypingSettingsAreRememberedOnlyWhileAsked) {
  AppData a;
  init_preferences(load_saved_preferences());
  int writes = 0;
  set_write_fault_hook_for_testing([&](WriteStage s) -> std::expected<void, WriteFailure> {
    if (s == WriteStage::PartWritten) ++writes;
    return {};
  });
  const TypingConfig chosen{true, InputLayout::Remington, FontEncoding::Akruti99, false};

  // Remembering off: a change of the typing settings writes nothing.
  note_typing_config(chosen);
  wait_for_preference_saves();
  EXPECT_EQ(writes, 0);
  EXPECT_FALSE(fs::exists(a.file()));

  Preferences p;
  p.remember_typing = true;
  p.start_enabled = true;
  ASSERT_TRUE(save_and_set_preferences(p));
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(get_preferences(), p);
  PreferencesFile next = load_saved_preferences();
  EXPECT_EQ(next.preferences, p);
  EXPECT_EQ(starting_config(next), chosen);  // the change made before is kept too

  // A change of `enabled` alone writes nothing; a change of the layout does, off the caller's thread.
  note_typing_config({false, InputLayout::Remington, FontEncoding::Akruti99, false});
  wait_for_preference_saves();
  EXPECT_EQ(writes, 1);
  note_typing_config({false, InputLayout::Phonetic, FontEncoding::Srilipi, true});
  wait_for_preference_saves();
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(starting_config(load_saved_preferences()),
            (TypingConfig{true, InputLayout::Phonetic, FontEncoding::Srilipi, true}));

  // Remembering switched off: the file forgets the typing settings.
  p.remember_typing = false;
  ASSERT_TRUE(save_and_set_preferences(p));
  EXPECT_FALSE(load_saved_preferences().typing);
  EXPECT_EQ(read_file(a.file()).value_or("layout").find("layout"), std::string::npos);

  set_write_fault_hook_for_testing({});
  init_preferences(PreferencesFile{});
}

}  // namespace
}  // namespace quillmark
