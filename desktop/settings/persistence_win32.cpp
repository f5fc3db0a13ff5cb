// File-system calls on Windows.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/text.hpp"
#include "desktop/settings/persistence_platform.hpp"

namespace quillmark::platform_fs {

namespace {

// FORMAT_MESSAGE_ALLOCATE_BUFFER makes Windows allocate the text and store its address through the
// cast &buf, so the buffer has to go back through LocalFree. IGNORE_INSERTS leaves placeholders
// such as %1 alone, since no arguments are passed for them.
std::string last_error_text(std::string_view what, DWORD err) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, err, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string msg = std::string(what) + ": ";
  if (n != 0 && buf != nullptr) {
    // System messages end in a line break; trimming it lets the text sit inside a longer line.
    // When Windows has no text for the code, the number stands in, as in "flush failed: error
    // 1234".
    std::string text = from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(buf), n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    msg += text;
  } else {
    msg += "error " + std::to_string(err);
  }
  if (buf != nullptr) LocalFree(buf);
  return msg;
}

// Accepts a high surrogate only with a low one right after it. D83D DE00 passes and the index
// skips both units; D83D at the very end fails on the length test before s[i + 1] is read.
bool is_valid_utf16(std::u16string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

std::string utf8_path(const std::filesystem::path& p) {
  const std::wstring& w = p.native();
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(w.data()), w.size()));
}

}  // namespace

std::optional<std::filesystem::path> appdata_from_environment() {
  // With no buffer the call returns the size including the terminator, while a successful second
  // call returns the length without it. For a four-character value n is 5 and got is 4; an empty
  // value gives 1 and 0 and counts as unset.
  DWORD n = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (n == 0) return std::nullopt;
  std::vector<wchar_t> buf(n);
  DWORD got = GetEnvironmentVariableW(L"APPDATA", buf.data(), n);
  // got reaches n only if the variable grew between the two calls; the buffer then holds no usable
  // value.
  if (got == 0 || got >= n) return std::nullopt;
  std::wstring value(buf.data(), got);
  if (!is_valid_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(value.data()), value.size())))
    return std::nullopt;
  return std::filesystem::path(value);
}

std::filesystem::path fallback_data_base() {
  wchar_t buf[MAX_PATH + 2] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  // A result larger than the size passed in is the size needed, not a length. The check also keeps
  // n within buf, which has one element more than Windows is told.
  if (n == 0 || n > MAX_PATH + 1) return std::filesystem::path(L"C:\\Windows\\Temp");
  return std::filesystem::path(std::wstring(buf, n));
}

namespace {

// Another program holding the file (antivirus, sync and backup tools) or a file
// still being deleted: the next try may well succeed.
bool is_transient(DWORD err) {
  // Windows reports access denied for a file pending deletion, but also for a lasting lack of
  // permission, so true means only that a retry is worthwhile.
  return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION || err == ERROR_ACCESS_DENIED;
}

WriteFailure failure(const std::string& what, DWORD err) { return WriteFailure(last_error_text(what, err), is_transient(err)); }

}  // namespace

// CREATE_NEW fails if the name is taken, so an existing file is never truncated. On success the
// caller holds an open handle, which replace_file or close_quietly ends.
std::expected<NewFile, WriteFailure> create_new_file(const std::filesystem::path& path) {
  // No sharing: while it is being written no other process can open or delete it.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(failure("cannot create " + utf8_path(path), GetLastError()));
  return NewFile{reinterpret_cast<std::intptr_t>(h)};
}

// Writes in pieces of at most 1 MiB, which keeps the cast to DWORD in range: 2.5 MiB takes three
// calls if each piece is written whole. After a short write the loop goes on from the first
// unwritten byte. On failure the handle stays open and the file may hold part of the data.
std::expected<void, WriteFailure> write_all(NewFile& file, std::string_view bytes) {
  HANDLE h = reinterpret_cast<HANDLE>(file.handle);
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr)) return std::unexpected(failure("write failed", GetLastError()));
    // Without this check a successful call that wrote nothing would repeat forever.
    if (written == 0) return std::unexpected(WriteFailure("write failed: nothing written"));
    bytes.remove_prefix(written);
  }
  return {};
}

// Belongs between write_all and replace_file: it needs the open handle, and it gets the contents
// to disk before the file takes over the final name.
std::expected<void, WriteFailure> sync(NewFile& file) {
  if (!FlushFileBuffers(reinterpret_cast<HANDLE>(file.handle))) return std::unexpected(failure("flush failed", GetLastError()));
  return {};
}

std::expected<void, WriteFailure> replace_file(NewFile& file, const std::filesystem::path& from,
                                               const std::filesystem::path& to) {
  // Closed first: a file opened without sharing cannot be moved.
  CloseHandle(reinterpret_cast<HANDLE>(file.handle));
  // The handle is given up whether or not the move succeeds, so a later close_quietly does
  // nothing. After a failed move the source file is still there for the caller to remove.
  file.handle = -1;
  // Copying is not allowed by these flags, so both paths must be on the same volume. WRITE_THROUGH
  // holds the return back until the move has reached the disk.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return std::unexpected(failure("cannot replace " + utf8_path(to), GetLastError()));
  return {};
}

void close_quietly(NewFile& file) {
  if (file.handle != -1) CloseHandle(reinterpret_cast<HANDLE>(file.handle));
  file.handle = -1;
}

bool remove_if_abandoned(const std::filesystem::path& path) {
  // A writer that is alive holds its file open without sharing, so the delete fails.
  DWORD attrs = GetFileAttributesW(path.c_str());
  // Directories and links are left alone. A missing file also gives false, so true means that this
  // very call deleted something.
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
    return false;
  return DeleteFileW(path.c_str()) != 0;
}

// Shares reading, writing and deletion, so holding this handle does not stop another process from
// replacing the file. Every failure to open, a missing file included, gives nullopt.
std::optional<OpenedFile> open_for_reading(const std::filesystem::path& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  OpenedFile file{reinterpret_cast<std::intptr_t>(h), FileFacts{}};
  BY_HANDLE_FILE_INFORMATION info{};
  // A pipe or device opened through the path is not a disk file.
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info)) {
    file.facts.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // The size arrives as two 32-bit halves: high 1 and low 5 make 4294967301. The widening cast
    // must come before the shift.
    file.facts.size = (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }
  return file;
}

// Takes the handle over at once, so the caller's close_quietly becomes harmless. With max_bytes
// 10000 it asks for 8192 bytes, then for up to 1808. A result of exactly max_bytes does not tell
// whether more follows, and a read error discards what was already read.
std::optional<std::string> read_and_close(OpenedFile& file, std::size_t max_bytes) {
  HANDLE h = reinterpret_cast<HANDLE>(file.handle);
  file.handle = -1;
  std::string out;
  char buf[8192];
  bool ok = true;
  while (out.size() < max_bytes) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min(sizeof buf, max_bytes - out.size()));
    if (!ReadFile(h, buf, want, &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    out.append(buf, got);
  }
  CloseHandle(h);
  if (!ok) return std::nullopt;
  return out;
}

void close_quietly(OpenedFile& file) {
  if (file.handle != -1) CloseHandle(reinterpret_cast<HANDLE>(file.handle));
  file.handle = -1;
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(GetCurrentProcessId()); }

}  // namespace quillmark::platform_fs
