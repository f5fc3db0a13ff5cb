/*
 * Holds the preferences and the newest typing configuration in one mutex-guarded state, and turns
 * them into JSON text and back. At start-up the loaded file goes through init_preferences, which
 * also records it as already saved; later changes update the state first and then save it,
 * directly or through the background worker. Both ways end in save_current, which takes the save
 * mutex before the state mutex, an order that other code must keep. Neither the disk nor the
 * listener is waited for with the state locked.
 */
#include "desktop/settings/preferences.hpp"

#include <mutex>
#include <utility>

#include "core/encoding.hpp"
#include "core/text.hpp"
#include "hook/program_list.hpp"
#include "desktop/settings/coalescing_worker.hpp"
#include "desktop/settings/json_reader.hpp"
#include "desktop/settings/persistence.hpp"

namespace quillmark {

namespace {

// Serves both parsers. The toggle key is read as text and converted afterwards, and since
// RecordReader offers no way to hand it an error, an unknown key is reported through `error`,
// which the caller must check as well.
void read_record_members(RecordReader& r, Preferences& p, std::string& toggle_key, std::optional<std::string>& error) {
  r.required("remember_typing", p.remember_typing)
      .required("start_enabled", p.start_enabled)
      .required("toggle_key", toggle_key, 32)
      .required("off_in_programs", p.off_in_programs, MAX_OFF_PROGRAMS, MAX_PROGRAM_NAME_CHARS)
      .required("pause_full_screen", p.pause_full_screen);
  if (r.error()) return;
  if (auto key = parse_toggle_key(toggle_key)) {
    p.toggle_key = *key;
    return;
  }
  std::string text = "member \"toggle_key\": unknown variant ";
  text += nlohmann::json(toggle_key).dump();
  text += ", expected ";
  for (std::size_t i = 0; i < TOGGLE_KEY_NAMES.size(); ++i) {
    // Three names a, b and c are listed as "a", "b" or "c".
    if (i > 0) text += i + 1 == TOGGLE_KEY_NAMES.size() ? " or " : ", ";
    text += '"';
    text += TOGGLE_KEY_NAMES[i].json;
    text += '"';
  }
  error = std::move(text);
}

}  // namespace

nlohmann::ordered_json preferences_to_json(const Preferences& p) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["remember_typing"] = p.remember_typing;
  j["start_enabled"] = p.start_enabled;
  j["toggle_key"] = toggle_key_json_name(p.toggle_key);
  j["off_in_programs"] = p.off_in_programs;
  j["pause_full_screen"] = p.pause_full_screen;
  return j;
}

std::expected<Preferences, std::string> parse_preferences(std::string_view text) {
  std::optional<std::string> error;
  auto parsed = read_record<Preferences>(
      text, {"remember_typing", "start_enabled", "toggle_key", "off_in_programs", "pause_full_screen"}, [&](RecordReader& r, Preferences& p) {
    std::string toggle_key;
    read_record_members(r, p, toggle_key, error);
  });
  if (!parsed) return parsed;
  // read_record knows only the reader's errors, so after an unknown toggle key it still returns a
  // record, with the default key in it; this check keeps that record from getting out.
  if (error) return std::unexpected(*error);
  return parsed;
}

std::expected<Preferences, std::string> with_program_off(Preferences preferences, std::string_view exe_path) {
  const std::string_view name = executable_file_name(exe_path);
  const std::size_t chars = count_scalars(name);
  if (chars == 0 || chars > MAX_PROGRAM_NAME_CHARS || !is_valid_utf8(name))
    return std::unexpected(std::string("no program name to add"));
  // Checked before the limit, so that adding a program already listed succeeds even when the list
  // is full.
  if (program_is_listed(preferences.off_in_programs, exe_path)) return preferences;
  if (preferences.off_in_programs.size() >= MAX_OFF_PROGRAMS)
    return std::unexpected("the list already holds " + std::to_string(MAX_OFF_PROGRAMS) + " programs");
  preferences.off_in_programs.emplace_back(name);
  return preferences;
}

std::string preferences_file_text(const PreferencesFile& file) {
  nlohmann::ordered_json j = preferences_to_json(file.preferences);
  if (file.typing) {
    j["layout"] = input_layout_json_name(file.typing->layout);
    j["encoding"] = font_encoding_json_name(file.typing->encoding);
    j["odia_numerals"] = file.typing->odia_numerals;
  }
  // Invalid UTF-8 in a text is written as the replacement character; the default handler would
  // throw instead and the save would be lost.
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<PreferencesFile, std::string> parse_preferences_file(std::string_view text) {
  std::optional<std::string> error;
  auto parsed = read_record<PreferencesFile>(
      text,
      {"remember_typing", "start_enabled", "toggle_key", "off_in_programs", "pause_full_screen", "layout", "encoding",
       "odia_numerals"}, [&](RecordReader& r, PreferencesFile& f) {
    std::string toggle_key;
    read_record_members(r, f.preferences, toggle_key, error);
    // The kept typing settings come whole or not at all.
    TypingConfig typing;
    std::optional<bool> numerals;
    r.optional("odia_numerals", numerals);
    // This one member decides for all three: without it a layout or encoding in the file is
    // ignored, with it both are required.
    if (numerals) {
      typing.odia_numerals = *numerals;
      r.required("layout", typing.layout).required("encoding", typing.encoding);
      // Also reached when layout or encoding was bad, but the reader keeps that error and
      // read_record then drops the whole record.
      f.typing = typing;
    }
  });
  if (!parsed) return parsed;
  if (error) return std::unexpected(*error);
  return parsed;
}

// `enabled` follows start_enabled, whatever was remembered; the other three members come from the
// file only while remember_typing is on, and are otherwise the defaults.
TypingConfig starting_config(const PreferencesFile& file) {
  TypingConfig config;
  if (file.preferences.remember_typing && file.typing) {
    config.layout = file.typing->layout;
    config.encoding = file.typing->encoding;
    config.odia_numerals = file.typing->odia_numerals;
  }
  config.enabled = file.preferences.start_enabled;
  return config;
}

std::filesystem::path preferences_file_path() { return app_data_dir() / PREFERENCES_FILE_NAME; }

PreferencesFile load_saved_preferences() {
  const std::filesystem::path path = preferences_file_path();
  auto text = read_settings_file(path);
  if (!text) {
    // A missing or locked file stays where it is: only content that was looked at and found
    // unusable is moved away.
    if (text.error() == SettingsReadFailure::Damaged) set_aside_damaged_file(path);
    return {};
  }
  auto parsed = parse_preferences_file(*text);
  if (!parsed) {
    set_aside_damaged_file(path);
    return {};
  }
  return std::move(*parsed);
}

namespace {

struct PreferencesState {
  std::mutex mutex;
  Preferences preferences;
  // The newest typing configuration: what the file keeps while remember_typing is on.
  TypingConfig typing;
  // What the last save wrote, so that a change of `enabled` alone writes nothing.
  std::optional<PreferencesFile> saved;
};

PreferencesState& state() {
  static auto* s = new PreferencesState;  // never destroyed: the saver may still read it at exit
  return *s;
}

// The caller holds the state's mutex. Clearing `enabled` makes two configurations that differ only
// in it compare equal, so switching typing on or off does not count as a change to the file.
PreferencesFile file_of(const PreferencesState& s) {
  PreferencesFile file{s.preferences, std::nullopt};
  if (s.preferences.remember_typing) {
    file.typing = s.typing;
    file.typing->enabled = false;
  }
  return file;
}

// One save at a time; each writes the newest state, so the file ends with it.
std::mutex& save_mutex() {
  static std::mutex m;
  return m;
}

std::expected<void, std::string> save_current() {
  // Taken before the state is copied: with the copy made first, a slow save could write an older
  // state over a newer one.
  std::lock_guard save_lock(save_mutex());
  PreferencesFile file;
  {
    std::lock_guard lock(state().mutex);
    file = file_of(state());
  }
  auto saved = save_settings_file(preferences_file_path(), preferences_file_text(file));
  if (saved) {
    std::lock_guard lock(state().mutex);
    // Left alone after a failure, so the next note_typing_config still sees a difference and asks
    // for another save.
    state().saved = file;
  }
  return saved;
}

std::mutex& listener_mutex() {
  static std::mutex m;
  return m;
}
PreferencesListener& preferences_listener() {
  static auto* listener = new PreferencesListener;  // never destroyed: other threads may still tell it
  return *listener;
}

void tell_listener(const Preferences& preferences) {
  PreferencesListener listener;
  {
    std::lock_guard lock(listener_mutex());
    // Called from a copy with the mutex released, so the listener may itself call
    // set_preferences_listener; one that was just replaced can still get a last call.
    listener = preferences_listener();
  }
  if (listener) listener(preferences);
}

CoalescingWorker& background_saver() {
  static auto* worker = new CoalescingWorker([] { (void)save_current(); });
  return *worker;
}

}  // namespace

void init_preferences(PreferencesFile file) {
  PreferencesState& s = state();
  std::lock_guard lock(s.mutex);
  // Has to run before the next line moves the preferences out of `file`.
  s.typing = starting_config(file);
  s.preferences = std::move(file.preferences);
  s.saved = file_of(s);
}

Preferences get_preferences() {
  std::lock_guard lock(state().mutex);
  return state().preferences;
}

void set_preferences_listener(PreferencesListener listener) {
  std::lock_guard lock(listener_mutex());
  preferences_listener() = std::move(listener);
}

// The new preferences take effect and the listener hears of them even when the save fails; the
// result tells only whether they reached the disk.
std::expected<void, std::string> save_and_set_preferences(const Preferences& preferences) {
  {
    std::lock_guard lock(state().mutex);
    state().preferences = preferences;
  }
  auto saved = save_current();
  tell_listener(preferences);
  return saved;
}

void set_preferences_and_save_later(const Preferences& preferences) {
  {
    std::lock_guard lock(state().mutex);
    state().preferences = preferences;
  }
  background_saver().request();
  tell_listener(preferences);
}

void note_typing_config(const TypingConfig& config) {
  bool changed = false;
  {
    PreferencesState& s = state();
    std::lock_guard lock(s.mutex);
    // Stored even while remember_typing is off, so that turning it on later saves the
    // configuration in use.
    s.typing = config;
    changed = s.preferences.remember_typing && s.saved != file_of(s);
  }
  if (changed) background_saver().request();
}

void wait_for_preference_saves() { background_saver().wait_idle(); }

}  // namespace quillmark
