#pragma once
// Test helpers: environment variables set for one test, a scratch folder that is
// removed afterwards, and a file's bytes. Tests that touch the appearance file point APPDATA here so the
// real user's folder is never written.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "core/text.hpp"

namespace quillmark::testing_support {

inline std::optional<std::string> get_env(const std::string& name) {
#ifdef _WIN32
  std::u16string wname = to_utf16(name);
  std::wstring n(wname.begin(), wname.end());
  // With no buffer the call returns the size including the terminator, and the second call the
  // length without it: "abc" gives 4, then 3, hence the resize. An unset variable gives 0, a set
  // but empty one 1.
  DWORD len = GetEnvironmentVariableW(n.c_str(), nullptr, 0);
  if (len == 0) return std::nullopt;
  std::wstring buf(len, L'\0');
  DWORD got = GetEnvironmentVariableW(n.c_str(), buf.data(), len);
  buf.resize(got);
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(buf.data()), buf.size()));
#else
  const char* v = std::getenv(name.c_str());
  return v ? std::optional<std::string>(v) : std::nullopt;
#endif
}

// An absent value removes the variable, which is different from setting it to an empty string. The
// change applies to the whole process.
inline void put_env(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  std::u16string wname = to_utf16(name);
  std::wstring n(wname.begin(), wname.end());
  if (value) {
    std::u16string wv = to_utf16(*value);
    std::wstring v(wv.begin(), wv.end());
    SetEnvironmentVariableW(n.c_str(), v.c_str());
  } else {
    SetEnvironmentVariableW(n.c_str(), nullptr);
  }
#else
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
#endif
}

inline std::string path_utf8(const std::filesystem::path& p) {
#ifdef _WIN32
  // The native wide form is converted directly, because string() would go through the active code
  // page and could lose characters.
  const std::wstring& w = p.native();
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(w.data()), w.size()));
#else
  return p.string();
#endif
}

inline std::filesystem::path path_from_utf8(const std::string& s) {
#ifdef _WIN32
  std::u16string w = to_utf16(s);
  return std::filesystem::path(std::wstring(w.begin(), w.end()));
#else
  return std::filesystem::path(s);
#endif
}

// The whole file, byte for byte; none when it cannot be opened.
inline std::optional<std::string> read_file(const std::filesystem::path& p) {
  // Binary mode keeps Windows from turning CRLF into LF.
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the file's content with exactly these bytes.
inline void write_raw(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ScopedEnv {
 public:
  // The old value is read before the new one is set. This initializer uses name_, so name_ must
  // stay declared ahead of old_.
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)), old_(get_env(name_)) {
    put_env(name_, value);
  }
  // A variable that was unset before is removed again. Nested objects for one variable unwind
  // correctly because they are destroyed in reverse order.
  ~ScopedEnv() { put_env(name_, old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline std::uint32_t test_pid() {
#ifdef _WIN32
  return static_cast<std::uint32_t>(GetCurrentProcessId());
#else
  return static_cast<std::uint32_t>(getpid());
#endif
}

// A fresh folder under the system's temporary folder.
class ScratchDir {
 public:
  ScratchDir() {
    // Process id plus counter keep folders apart: process 4242 gets qm-test-4242-0, then
    // qm-test-4242-1. Process ids are reused, so leftovers under the same name are cleared first.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("qm-test-" + std::to_string(test_pid()) + "-" + std::to_string(counter.fetch_add(1)));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  // Takes over the given folder, creating it if needed. The destructor deletes it with all its
  // contents, even what was there before.
  explicit ScratchDir(std::filesystem::path existing) : path_(std::move(existing)) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    // The error_code form does not throw on a file system error, such as a file still open on
    // Windows; the folder then simply stays behind.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string utf8() const { return path_utf8(path_); }

 private:
  std::filesystem::path path_;
};

}  // namespace quillmark::testing_support
