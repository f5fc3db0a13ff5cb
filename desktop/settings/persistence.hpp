#pragma once
// Where the appearance file lives, the start-up read and the save. Every write of the
// file goes through replace_file_contents, so a crash or a full disk mid-write leaves
// the previous file as it was.
#include <expected>
#include <filesystem>
#include <functional>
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

// The saved record, or the default when the file is missing, unreadable or invalid.
UiAppearanceConfig load_saved_appearance();
std::expected<void, std::string> save_appearance_to_disk(const UiAppearanceConfig& config);

// Points inside a replacement at which a test can make it fail or stop the process.
enum class WriteStage {
  PartWritten,    // the temporary file holds part of the new content
  BeforeReplace,  // the temporary file is complete and flushed, the target untouched
};
using WriteFaultHook = std::function<std::expected<void, std::string>(WriteStage)>;

// Writes content to a new temporary file beside target, flushes it to the disk and
// moves it over target in one step. On any failure the temporary file is removed and
// target keeps its previous content.
std::expected<void, std::string> replace_file_contents(const std::filesystem::path& target, std::string_view content,
                                                       const WriteFaultHook& fault = {});

// Test seam: the hook every appearance save passes to replace_file_contents.
void set_write_fault_hook_for_testing(WriteFaultHook hook);

}  // namespace quillmark
