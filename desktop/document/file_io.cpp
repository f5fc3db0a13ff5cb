/*
 * Reads files whole and replaces files in one step, by UTF-8 path. Both writers end in one
 * routine: the caller pushes pieces into a temporary file beside the target, and a rename puts
 * that file in place only after every write and the close have succeeded. Failures come back as
 * short reasons that do not name the file.
 */
#include "desktop/document/file_io.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace quillmark {
namespace {

std::filesystem::path fs_path(const std::string& utf8) {
  // The char8_t string makes the path library read the bytes as UTF-8; on Windows a plain char
  // string would be taken in the system code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

std::expected<std::string, std::string> read_whole_file(const std::string& path) {
  std::ifstream f(fs_path(path), std::ios::binary);
  if (!f) return std::unexpected(std::string("cannot open it"));
  std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return std::unexpected(std::string("cannot read it"));
  return data;
}

std::expected<void, std::string> write_file_atomic(const std::string& path, std::string_view data) {
  // All of data goes as one piece, so even empty data creates the temporary file.
  return write_file_atomic(path, [&](const std::function<bool(std::string_view)>& sink) { return sink(data); });
}

std::expected<void, std::string> write_file_atomic(
    const std::string& path, const std::function<bool(const std::function<bool(std::string_view)>&)>& write) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::filesystem::path target = fs_path(path);
  std::filesystem::path temp = target;
  // Only a suffix is added, so the temporary file shares the target's directory and the rename
  // stays within one file system.
  temp += ".tmp-" + std::to_string(stamp);
  std::ofstream f;
  std::optional<std::string> error;
  bool opened = false;
  const bool ok = write([&](std::string_view data) {
    if (!opened) {
      opened = true;
      f.open(temp, std::ios::binary | std::ios::trunc);
      if (!f) error = "cannot create a file beside it";
    }
    if (!error) f.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!error && !f) error = "cannot write it (disk full?)";
    return !error;
  });
  if (!opened && ok) {
    f.open(temp, std::ios::binary | std::ios::trunc);  // nothing to write: an empty file
    if (!f) return std::unexpected(std::string("cannot create a file beside it"));
  }
  // Closing flushes what is still buffered, so a full disk may show only here: the check must come
  // after the close and before the rename.
  if (f.is_open()) f.close();
  std::error_code ignored;
  if (!error && f.fail()) error = "cannot write it (disk full?)";
  if (error || !ok) {
    if (opened) std::filesystem::remove(temp, ignored);
    return std::unexpected(error.value_or("not written"));
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ignored);
    return std::unexpected(ec.message());
  }
  return {};
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(fs_path(a), fs_path(b), ec) && !ec;
}

std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace quillmark
