#pragma once
// The file-system calls the persistence module needs, one implementation per platform.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark::platform_fs {

// The APPDATA folder when the variable is set, non-empty and valid Unicode.
std::optional<std::filesystem::path> appdata_from_environment();
// Where the application data folder goes without APPDATA.
std::filesystem::path fallback_data_base();

struct NewFile {
  std::intptr_t handle = -1;
};

// Creates path, failing if it exists.
std::expected<NewFile, std::string> create_new_file(const std::filesystem::path& path);
std::expected<void, std::string> write_all(NewFile& file, std::string_view bytes);
// Flushes to the disk and closes; the file is closed afterwards even on failure.
std::expected<void, std::string> sync_and_close(NewFile& file);
void close_quietly(NewFile& file);
// Moves from over to (replacing it) in one step, durably.
std::expected<void, std::string> replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

std::uint32_t current_process_id();

}  // namespace quillmark::platform_fs
