#pragma once
// The file-system calls the persistence module needs, one implementation per platform.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/settings/persistence.hpp"

namespace quillmark::platform_fs {

// The APPDATA folder when the variable is set, non-empty and valid Unicode.
std::optional<std::filesystem::path> appdata_from_environment();
// Where the application data folder goes without APPDATA.
std::filesystem::path fallback_data_base();

struct NewFile {
  std::intptr_t handle = -1;
};

// Creates path, failing if it exists. The file stays locked against removal by
// other processes' clean-up (remove_if_abandoned) until replace_file or close_quietly.
std::expected<NewFile, WriteFailure> create_new_file(const std::filesystem::path& path);
std::expected<void, WriteFailure> write_all(NewFile& file, std::string_view bytes);
// Flushes the content to the disk; the file stays open.
std::expected<void, WriteFailure> sync(NewFile& file);
// Moves from (the file's own path) over to in one step, durably, and closes the file,
// also on failure.
std::expected<void, WriteFailure> replace_file(NewFile& file, const std::filesystem::path& from,
                                               const std::filesystem::path& to);
void close_quietly(NewFile& file);

// Removes path unless a writer still holds it (create_new_file above, in any
// process). False when it was left.
bool remove_if_abandoned(const std::filesystem::path& path);

// Opens path for reading without waiting for anything (a FIFO or device in the
// file's place never blocks) and states what it is. None when it cannot be opened.
struct OpenedFile {
  std::intptr_t handle = -1;
  FileFacts facts;
};
std::optional<OpenedFile> open_for_reading(const std::filesystem::path& path);
// Reads up to max_bytes from the start; none on a read error. Closes the file.
std::optional<std::string> read_and_close(OpenedFile& file, std::size_t max_bytes);
void close_quietly(OpenedFile& file);

std::uint32_t current_process_id();

}  // namespace quillmark::platform_fs
