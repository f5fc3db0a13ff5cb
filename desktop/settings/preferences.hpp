#pragma once
// The settings a user keeps besides the appearance: whether the typing settings are
// remembered, whether Odia starts on, the toggle key, the programs where Odia stays off
// and the full-screen pause. Each at its default leaves the program as it was without
// them. Kept in their own file beside the appearance file.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/session.hpp"
#include "hook/toggle_key.hpp"

namespace quillmark {

inline constexpr std::string_view PREFERENCES_FILE_NAME = "preferences.json";
inline constexpr std::size_t MAX_OFF_PROGRAMS = 200;
inline constexpr std::size_t MAX_PROGRAM_NAME_CHARS = 260;

struct Preferences {
  bool remember_typing = false;
  bool start_enabled = false;
  ToggleKey toggle_key = ToggleKey::CtrlSpace;
  std::vector<std::string> off_in_programs;  // executable file names, as the user added them
  bool pause_full_screen = false;
  friend bool operator==(const Preferences&, const Preferences&) = default;
};

// What the preferences file holds: the record and, while remember_typing is on, the
// typing settings last chosen.
struct PreferencesFile {
  Preferences preferences;
  std::optional<TypingConfig> typing;  // its `enabled` is not kept: start_enabled decides
  friend bool operator==(const PreferencesFile&, const PreferencesFile&) = default;
};

// The API's form: the five members in declared order.
nlohmann::ordered_json preferences_to_json(const Preferences& preferences);
// All five members required; unknown toggle keys, more than MAX_OFF_PROGRAMS programs
// and empty or over-long names are errors naming the member.
std::expected<Preferences, std::string> parse_preferences(std::string_view text);

// The record with the program at exe_path added to off_in_programs by its file name;
// unchanged when it is listed already; an error when there is no name or no room.
std::expected<Preferences, std::string> with_program_off(Preferences preferences, std::string_view exe_path);

// The file form: the record's members, then layout, encoding and odia_numerals when
// typing settings are kept; pretty-printed like the appearance file.
std::string preferences_file_text(const PreferencesFile& file);
std::expected<PreferencesFile, std::string> parse_preferences_file(std::string_view text);

// The configuration a run starts with: the session's default, with the kept typing
// settings when remember_typing is on, and on when start_enabled is.
TypingConfig starting_config(const PreferencesFile& file);

std::filesystem::path preferences_file_path();
// The saved preferences: the defaults when the file is missing or unreadable; a damaged
// file is set aside (persistence.hpp) and the defaults used.
PreferencesFile load_saved_preferences();

// The process's preferences. init_preferences stores the loaded file once at start-up,
// before any other thread asks.
void init_preferences(PreferencesFile file);
Preferences get_preferences();
// Stores the record and saves the file before returning, with the outcome; the record
// changes even when the file cannot be written.
std::expected<void, std::string> save_and_set_preferences(const Preferences& preferences);
// Who is told of every change (the program's start-up hands them to the hook), on the
// thread that made it, with no lock of this module held; none at first.
using PreferencesListener = std::function<void(const Preferences&)>;
void set_preferences_listener(PreferencesListener listener);

// Told of every change of the typing configuration, on any thread: while typing
// settings are remembered, a change of them is saved on a thread of its own (so the
// bar thread never waits for the disk).
void note_typing_config(const TypingConfig& config);
// Returns once every change so far is in the file (or its save failed).
void wait_for_preference_saves();

}  // namespace quillmark
