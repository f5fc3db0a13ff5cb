// File-system calls on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/file.h>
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

// There are no sharing modes here: only a busy file is worth another try.
bool is_transient(int err) { return err == EBUSY || err == ETXTBSY; }

WriteFailure errno_failure(std::string_view what, const std::filesystem::path& path, int err) {
  return WriteFailure(std::string(what) + " " + path.string() + ": " + std::strerror(err), is_transient(err));
}
WriteFailure errno_failure(std::string_view what, int err) {
  return WriteFailure(std::string(what) + ": " + std::strerror(err), is_transient(err));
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

std::expected<NewFile, WriteFailure> create_new_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(errno_failure("cannot create", path, errno));
  // Held until the file is moved into place or removed: the clean-up of a save in
  // another process sees the lock and leaves the file.
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  return NewFile{fd};
}

std::expected<void, WriteFailure> write_all(NewFile& file, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(static_cast<int>(file.handle), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno_failure("write failed", errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::expected<void, WriteFailure> sync(NewFile& file) {
  if (::fsync(static_cast<int>(file.handle)) != 0) return std::unexpected(errno_failure("flush failed", errno));
  return {};
}

std::expected<void, WriteFailure> replace_file(NewFile& file, const std::filesystem::path& from,
                                               const std::filesystem::path& to) {
  // Renamed while still open and locked, so no clean-up can take it in between.
  const bool renamed = ::rename(from.c_str(), to.c_str()) == 0;
  const int rename_err = errno;
  const int fd = static_cast<int>(file.handle);
  file.handle = -1;
  const bool closed = ::close(fd) == 0;
  const int close_err = errno;
  if (!renamed) return std::unexpected(errno_failure("cannot replace", to, rename_err));
  if (!closed) return std::unexpected(errno_failure("close failed", close_err));
  // Make the new directory entry itself durable; the content already is.
  int dir = ::open(to.parent_path().empty() ? "." : to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return {};
}

void close_quietly(NewFile& file) {
  if (file.handle >= 0) ::close(static_cast<int>(file.handle));
  file.handle = -1;
}

bool remove_if_abandoned(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool removed = false;
  // A writer that is alive holds the lock; one that was killed released it with its
  // process.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    removed = ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

std::optional<OpenedFile> open_for_reading(const std::filesystem::path& path) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  OpenedFile file{fd, FileFacts{S_ISREG(st.st_mode), st.st_size > 0 ? static_cast<std::uintmax_t>(st.st_size) : 0u}};
  return file;
}

std::optional<std::string> read_and_close(OpenedFile& file, std::size_t max_bytes) {
  const int fd = static_cast<int>(file.handle);
  file.handle = -1;
  std::string out;
  char buf[8192];
  bool ok = true;
  while (out.size() < max_bytes) {
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, max_bytes - out.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return out;
}

void close_quietly(OpenedFile& file) {
  if (file.handle >= 0) ::close(static_cast<int>(file.handle));
  file.handle = -1;
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace quillmark::platform_fs
