// File-system calls on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/text.hpp"
#include "desktop/settings/persistence_platform.hpp"

namespace quillmark::platform_fs {

namespace {

std::optional<std::filesystem::path> env_path(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0' || !is_valid_utf8(v)) return std::nullopt;
  return std::filesystem::path(v);
}

std::string errno_text(std::string_view what, const std::filesystem::path& path, int err) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(err);
}

}  // namespace

std::optional<std::filesystem::path> appdata_from_environment() { return env_path("APPDATA"); }

// Without APPDATA a Linux user's settings belong in the XDG configuration folder; the
// shared temporary folder is the last resort, as on Windows.
std::filesystem::path fallback_data_base() {
  if (auto xdg = env_path("XDG_CONFIG_HOME"); xdg && xdg->is_absolute()) return *xdg;
  if (auto home = env_path("HOME"); home && home->is_absolute()) return *home / ".config";
  std::error_code ec;
  auto tmp = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : tmp;
}

std::expected<NewFile, std::string> create_new_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(errno_text("cannot create", path, errno));
  return NewFile{fd};
}

std::expected<void, std::string> write_all(NewFile& file, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(static_cast<int>(file.handle), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::string("write failed: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<void, std::string> sync_and_close(NewFile& file) {
  const int fd = static_cast<int>(file.handle);
  file.handle = -1;
  const bool synced = ::fsync(fd) == 0;
  const int sync_err = errno;
  const bool closed = ::close(fd) == 0;
  if (!synced) return std::unexpected(std::string("flush failed: ") + std::strerror(sync_err));
  if (!closed) return std::unexpected(std::string("close failed: ") + std::strerror(errno));
  return {};
}

void close_quietly(NewFile& file) {
  if (file.handle >= 0) ::close(static_cast<int>(file.handle));
  file.handle = -1;
}

std::expected<void, std::string> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(errno_text("cannot replace", to, errno));
  // Make the new directory entry itself durable; the content already is.
  int dir = ::open(to.parent_path().empty() ? "." : to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return {};
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace quillmark::platform_fs
