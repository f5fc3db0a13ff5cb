// File-system calls on Windows.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/text.hpp"
#include "desktop/settings/persistence_platform.hpp"

namespace quillmark::platform_fs {

namespace {

std::string last_error_text(std::string_view what, DWORD err) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, err, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string msg = std::string(what) + ": ";
  if (n != 0 && buf != nullptr) {
    std::string text = from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(buf), n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    msg += text;
  } else {
    msg += "error " + std::to_string(err);
  }
  if (buf != nullptr) LocalFree(buf);
  return msg;
}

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
  DWORD n = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (n == 0) return std::nullopt;
  std::vector<wchar_t> buf(n);
  DWORD got = GetEnvironmentVariableW(L"APPDATA", buf.data(), n);
  if (got == 0 || got >= n) return std::nullopt;
  std::wstring value(buf.data(), got);
  if (!is_valid_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(value.data()), value.size())))
    return std::nullopt;
  return std::filesystem::path(value);
}

std::filesystem::path fallback_data_base() {
  wchar_t buf[MAX_PATH + 2] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH + 1) return std::filesystem::path(L"C:\\Windows\\Temp");
  return std::filesystem::path(std::wstring(buf, n));
}

std::expected<NewFile, std::string> create_new_file(const std::filesystem::path& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error_text("cannot create " + utf8_path(path), GetLastError()));
  return NewFile{reinterpret_cast<std::intptr_t>(h)};
}

std::expected<void, std::string> write_all(NewFile& file, std::string_view bytes) {
  HANDLE h = reinterpret_cast<HANDLE>(file.handle);
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr)) return std::unexpected(last_error_text("write failed", GetLastError()));
    if (written == 0) return std::unexpected(std::string("write failed: nothing written"));
    bytes.remove_prefix(written);
  }
  return {};
}

std::expected<void, std::string> sync_and_close(NewFile& file) {
  HANDLE h = reinterpret_cast<HANDLE>(file.handle);
  file.handle = -1;
  const bool flushed = FlushFileBuffers(h) != 0;
  const DWORD err = GetLastError();
  CloseHandle(h);
  if (!flushed) return std::unexpected(last_error_text("flush failed", err));
  return {};
}

void close_quietly(NewFile& file) {
  if (file.handle != -1) CloseHandle(reinterpret_cast<HANDLE>(file.handle));
  file.handle = -1;
}

std::expected<void, std::string> replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return std::unexpected(last_error_text("cannot replace " + utf8_path(to), GetLastError()));
  return {};
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(GetCurrentProcessId()); }

}  // namespace quillmark::platform_fs
