/*
 * Loads the suggestion switches, the learned words and the personal dictionary from one folder,
 * and writes them back. Loading sorts each file into missing, readable or damaged; text that reads
 * but does not parse becomes damaged too and is moved aside, while the other files still load.
 * Saving runs on the worker's thread: save() asks the snapshot for what changed since the
 * revisions last written, and moves a revision on only after its write succeeded.
 */
#include "desktop/settings/user_words_store.hpp"

#include <nlohmann/json.hpp>

#include <system_error>
#include <thread>

#include "core/text.hpp"
#include "desktop/settings/json_reader.hpp"
#include "desktop/settings/persistence.hpp"
#include "desktop/settings/persistence_platform.hpp"

namespace quillmark {

namespace {

enum class Read { Missing, Text, Damaged };

struct FileRead {
  Read kind = Read::Missing;
  std::string text;
};

// A regular file of at most max_bytes of UTF-8; anything else in its place is damaged,
// except what cannot be opened at all (missing, or a folder), which is left alone.
FileRead read_words_file(const std::filesystem::path& path, std::size_t max_bytes) {
  auto text = read_settings_file(path, max_bytes);
  if (text) return {Read::Text, std::move(*text)};
  // A failure other than Damaged counts as Missing, so the file stays where it is and its part
  // keeps the defaults.
  return {text.error() == SettingsReadFailure::Damaged ? Read::Damaged : Read::Missing, {}};
}

// Renames path to path.damaged, replacing an earlier one; false when it cannot.
bool set_aside(const std::filesystem::path& path, std::vector<std::filesystem::path>& log) {
  // The new path is logged only once the rename worked; load_suggestions also needs this result
  // before it writes a fresh dictionary under the old name.
  if (!set_aside_damaged_file(path)) return false;
  std::filesystem::path aside = path;
  aside += DAMAGED_FILE_SUFFIX;
  log.push_back(aside);
  return true;
}

std::expected<void, std::string> write_file(const std::filesystem::path& path, std::string_view text) {
  return save_settings_file(path, text);
}

}  // namespace

std::expected<SuggestSettings, std::string> read_suggest_settings(std::string_view text) {
  return read_record<SuggestSettings>(text, {"suggest", "learn", "best_first"},
                                      [](RecordReader& r, SuggestSettings& s) {
                                        r.required("suggest", s.suggest)
                                            .required("learn", s.learn)
                                            .required("best_first", s.best_first);
                                      });
}

std::string suggest_settings_to_json(const SuggestSettings& settings) {
  // ordered_json keeps the order of insertion; the plain json type would sort the keys and put
  // best_first first.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["suggest"] = settings.suggest;
  j["learn"] = settings.learn;
  j["best_first"] = settings.best_first;
  return j.dump();
}

LoadedSuggestions load_suggestions(const std::filesystem::path& folder) {
  LoadedSuggestions out;

  const std::filesystem::path settings_path = folder / SUGGEST_SETTINGS_FILE_NAME;
  FileRead settings = read_words_file(settings_path, MAX_SETTINGS_FILE_BYTES);
  if (settings.kind == Read::Text) {
    if (auto parsed = read_suggest_settings(settings.text)) {
      out.settings = *parsed;
    } else {
      // Valid UTF-8 that is not the expected record: out.settings still holds its defaults, and
      // the file goes aside below.
      settings.kind = Read::Damaged;
    }
  }
  if (settings.kind == Read::Damaged) set_aside(settings_path, out.set_aside);

  const std::filesystem::path learned_path = folder / LEARNED_WORDS_FILE_NAME;
  FileRead learned = read_words_file(learned_path, MAX_WORDS_FILE_BYTES);
  if (learned.kind == Read::Text && !out.words.load_learned_text(learned.text)) learned.kind = Read::Damaged;
  if (learned.kind == Read::Damaged) set_aside(learned_path, out.set_aside);

  const std::filesystem::path dictionary_path = folder / PERSONAL_DICTIONARY_FILE_NAME;
  FileRead dictionary = read_words_file(dictionary_path, MAX_WORDS_FILE_BYTES);
  // One skipped line is enough: a file with 50 good lines and 1 bad one is set aside, and the good
  // ones are written to a new file.
  if (dictionary.kind == Read::Text && out.words.import_dictionary(dictionary.text).skipped > 0)
    dictionary.kind = Read::Damaged;
  // The words that could be read are the user's: written back at once.
  if (dictionary.kind == Read::Damaged && set_aside(dictionary_path, out.set_aside) &&
      !out.words.personal_words().empty())
    (void)write_file(dictionary_path, out.words.dictionary_text());
  return out;
}

std::expected<void, std::string> save_suggest_settings(const std::filesystem::path& folder,
                                                       const SuggestSettings& settings) {
  return write_file(folder / SUGGEST_SETTINGS_FILE_NAME, suggest_settings_to_json(settings));
}

// The revisions passed in are taken as already on disk. The worker is built last, so save() finds
// the other members ready however early it runs.
UserWordsSaver::UserWordsSaver(std::filesystem::path folder, UserWordsSnapshot snapshot,
                               std::uint64_t learned_revision, std::uint64_t dictionary_revision)
    : folder_(std::move(folder)),
      snapshot_(std::move(snapshot)),
      learned_saved_(learned_revision),
      dictionary_saved_(dictionary_revision),
      worker_([this] { save(); }) {}

std::optional<std::string> UserWordsSaver::last_error() const {
  std::lock_guard lock(error_mutex_);
  return error_;
}

void UserWordsSaver::save() {
  std::optional<UserWordsTexts> texts = snapshot_(learned_saved_, dictionary_saved_);
  // With no texts nothing is written, and an error from an earlier save stays as it was.
  if (!texts) return;
  std::optional<std::string> error;
  if (texts->learned) {
    if (auto r = write_file(folder_ / LEARNED_WORDS_FILE_NAME, *texts->learned)) {
      // After a failed write the revision stays behind: with 4 saved and 7 failing, the next
      // request asks the snapshot from 4 again. Only save() touches the two revisions once
      // construction is done, so they need no lock.
      learned_saved_ = texts->learned_revision;
    } else {
      error = r.error();
    }
  }
  if (texts->dictionary) {
    if (auto r = write_file(folder_ / PERSONAL_DICTIONARY_FILE_NAME, *texts->dictionary)) {
      dictionary_saved_ = texts->dictionary_revision;
    } else {
      // When both writes fail, this message replaces the one for the learned words.
      error = r.error();
    }
  }
  // The lock covers only this move, never the disk writes, so last_error() does not wait for them.
  // A save whose writes all succeed clears the earlier error here.
  std::lock_guard lock(error_mutex_);
  error_ = std::move(error);
}

}  // namespace quillmark
