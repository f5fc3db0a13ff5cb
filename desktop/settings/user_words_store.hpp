#pragma once
// The files of word suggestions, in the application data folder: the three switches,
// the learned choices and the personal dictionary. Every write replaces its file in one
// step (replace_file_contents); a file that cannot be read back is set aside as
// NAME.damaged and its part starts afresh, so a damaged file never stops typing.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/suggest.hpp"
#include "core/user_words.hpp"
#include "desktop/settings/coalescing_worker.hpp"
#include "desktop/settings/persistence.hpp"

namespace quillmark {

inline constexpr std::string_view SUGGEST_SETTINGS_FILE_NAME = "suggestions.json";
inline constexpr std::string_view LEARNED_WORDS_FILE_NAME = "learned_words.txt";
inline constexpr std::string_view PERSONAL_DICTIONARY_FILE_NAME = "personal_dictionary.txt";
// The largest words file read: the caps of learned choices and personal words at
// their longest words fit well inside it.
inline constexpr std::size_t MAX_WORDS_FILE_BYTES = 16 * 1024 * 1024;

// The switches a run starts with when none were saved: suggestions and learning on.
inline constexpr SuggestSettings UNSAVED_SUGGEST_SETTINGS = DEFAULT_SUGGEST_SETTINGS;

// {"suggest":bool,"learn":bool,"best_first":bool}: all three required, in that order.
std::expected<SuggestSettings, std::string> read_suggest_settings(std::string_view text);
std::string suggest_settings_to_json(const SuggestSettings& settings);

struct LoadedSuggestions {
  SuggestSettings settings = UNSAVED_SUGGEST_SETTINGS;
  UserWords words;
  std::vector<std::filesystem::path> set_aside;  // damaged files moved out of the way
};

// Reads the three files from folder. A missing file gives its default; a damaged one
// (unreadable as its kind, too large) is renamed NAME.damaged, replacing an earlier
// one. The personal dictionary keeps its valid lines and is written again at once.
LoadedSuggestions load_suggestions(const std::filesystem::path& folder);

std::expected<void, std::string> save_suggest_settings(const std::filesystem::path& folder,
                                                       const SuggestSettings& settings);

using UserWordsSnapshot =
    std::function<std::optional<UserWordsTexts>(std::uint64_t learned_revision, std::uint64_t dictionary_revision)>;

// Saves the user's words on a thread of its own whenever asked, so the thread that
// learned a word (the hook thread) never waits for a disk. The snapshot runs on that
// thread and copies only what changed.
class UserWordsSaver {
 public:
  UserWordsSaver(std::filesystem::path folder, UserWordsSnapshot snapshot, std::uint64_t learned_revision,
                 std::uint64_t dictionary_revision);
  void request() { worker_.request(); }
  void wait_idle() { worker_.wait_idle(); }
  // The last failure to write, if the latest save failed.
  std::optional<std::string> last_error() const;

 private:
  void save();

  std::filesystem::path folder_;
  UserWordsSnapshot snapshot_;
  std::uint64_t learned_saved_;
  std::uint64_t dictionary_saved_;
  mutable std::mutex error_mutex_;
  std::optional<std::string> error_;
  CoalescingWorker worker_;  // last: it stops before the rest goes
};

}  // namespace quillmark
