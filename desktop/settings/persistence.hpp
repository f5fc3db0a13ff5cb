#pragma once
// Where the appearance file lives, the start-up read and the save. Every write of the
// file goes through replace_file_contents, so a crash or a full disk mid-write leaves
// the previous file as it was.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/settings/appearance.hpp"

namespace quillmark {

inline constexpr std::string_view APP_DATA_FOLDER_NAME = "Quillmark";
inline constexpr std::string_view APPEARANCE_FILE_NAME = "ui_appearance.json";

// APPDATA (or the platform's fallback) + "Quillmark"; created with its parents, a
// failure to create being ignored.
std::filesystem::path app_data_dir();
std::filesystem::path appearance_file_path();

// The saved record is a few hundred bytes; anything much larger is not one.
inline constexpr std::size_t MAX_SETTINGS_FILE_BYTES = 64 * 1024;

// What the start-up read learns about the file before reading any of it.
struct FileFacts {
  bool regular = false;  // not a folder, FIFO, device or socket
  std::uintmax_t size = 0;
};
// Only a regular file of at most MAX_SETTINGS_FILE_BYTES is read; anything else
// counts as an invalid file (the defaults).
bool is_loadable_settings_file(const FileFacts& facts);

// Why a settings file gave no text. Nothing here can wait: the file is opened without
// blocking and read no further than the cap, even if it grew after it was looked at.
enum class SettingsReadFailure : std::uint8_t {
  Unreadable,  // missing, locked, or no regular file in its place
  Damaged,     // a regular file, but too large or not UTF-8: no settings file of ours
};
std::expected<std::string, SettingsReadFailure> read_settings_file(const std::filesystem::path& path,
                                                                   std::size_t max_bytes = MAX_SETTINGS_FILE_BYTES);

// The saved record, or the default when the file is missing, unreadable, invalid or
// not a loadable settings file.
UiAppearanceConfig load_saved_appearance();

// A failed write. Transient failures (another program holding the file, as
// antivirus and sync tools do) are worth trying again shortly.
struct WriteFailure {
  WriteFailure(std::string text, bool transient = false) : text(std::move(text)), transient(transient) {}
  WriteFailure(const char* text) : text(text) {}
  std::string text;
  bool transient = false;
};

// Replaces path's content by text (replace_file_contents, with the retries below).
std::expected<void, std::string> save_settings_file(const std::filesystem::path& path, std::string_view text);

// A damaged file is renamed to its name + this, replacing an older one, so that the
// next save does not destroy what the user may still want to look at.
inline constexpr std::string_view DAMAGED_FILE_SUFFIX = ".damaged";
// False when it could not be renamed.
bool set_aside_damaged_file(const std::filesystem::path& path);

// Saves once: a transient failure is tried again (save_retry_delay) for about
// SAVE_RETRY_BUDGET, then reported with its reason.
std::expected<void, std::string> save_appearance_to_disk(const UiAppearanceConfig& config);

inline constexpr std::chrono::milliseconds SAVE_RETRY_BUDGET{2000};
// The wait before try number `retry` + 2 (0 for the first retry), given the time
// already spent waiting: doubling from 20 ms, at most 500 ms, none once the budget is
// spent.
std::optional<std::chrono::milliseconds> save_retry_delay(int retry, std::chrono::milliseconds waited);
// Runs attempt until it succeeds, fails for good, or the retry delays run out.
std::expected<void, WriteFailure> retry_transient_failures(
    const std::function<std::expected<void, WriteFailure>()>& attempt,
    const std::function<void(std::chrono::milliseconds)>& sleep);

// Points inside a replacement at which a test can make it fail or stop the process.
enum class WriteStage {
  PartWritten,    // the temporary file holds part of the new content
  BeforeReplace,  // the temporary file is complete and flushed, the target untouched
};
using WriteFaultHook = std::function<std::expected<void, WriteFailure>(WriteStage)>;

// Writes content to a new temporary file beside target, flushes it to the disk and
// moves it over target in one step. On any failure the temporary file is removed and
// target keeps its previous content. Temporary files that an earlier writer left
// behind (a process killed mid-save) are removed first.
std::expected<void, WriteFailure> replace_file_contents(const std::filesystem::path& target, std::string_view content,
                                                        const WriteFaultHook& fault = {});

// Whether a folder entry is a temporary file of target_name's replacement:
// target_name + ".tmp." + process id + "." + counter.
bool is_temporary_of(std::string_view target_name, std::string_view entry_name);

// Test seam: the hook every appearance save passes to replace_file_contents.
void set_write_fault_hook_for_testing(WriteFaultHook hook);

}  // namespace quillmark
