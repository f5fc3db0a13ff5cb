/*
 * Carries UTF-8 across the Windows boundary, converting arguments and paths to or from UTF-16.
 * Each write picks its way anew: UTF-16 straight to a console, or unchanged bytes through the C
 * stream to a file or pipe. init_stdio has to run before the first read or write, since text mode
 * would alter line ends.
 */
#include <windows.h>
// windows.h first: the others rely on its types.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>

#include "cli/cli_io.hpp"
#include "core/text.hpp"

namespace quillmark::cli {

namespace {

std::wstring wide(std::string_view s) {
  const std::u16string u = to_utf16(s);
  return std::wstring(u.begin(), u.end());
}

// A console shows UTF-8 bytes in its own code page; write it UTF-16 instead.
bool write_console(HANDLE h, std::string_view text) {
  const std::u16string u = to_utf16(text);
  std::size_t pos = 0;
  while (pos < u.size()) {
    std::size_t n = std::min<std::size_t>(8192, u.size() - pos);
    // With 10000 units left and a high surrogate as the 8192nd, 8191 are sent and the pair opens
    // the next block.
    if (n < u.size() - pos && u[pos + n - 1] >= 0xD800 && u[pos + n - 1] <= 0xDBFF) --n;  // keep pairs whole
    DWORD written = 0;
    if (!WriteConsoleW(h, reinterpret_cast<const wchar_t*>(u.data() + pos), static_cast<DWORD>(n), &written,
                       nullptr))
      return false;
    pos += n;
  }
  return true;
}

bool write_all(std::FILE* f, DWORD std_handle, std::string_view text) {
  HANDLE h = GetStdHandle(std_handle);
  DWORD mode = 0;
  // NUL is a character device too, so the file type alone does not prove a console; GetConsoleMode
  // succeeds only on one.
  if (h != INVALID_HANDLE_VALUE && h != nullptr && GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode)) {
    // Text still buffered in the stream must come out first, or the direct console write would
    // overtake it.
    std::fflush(f);
    return write_console(h, text);
  }
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) return false;
  return std::fflush(f) == 0;
}

}  // namespace

void init_allocator() {}

void init_stdio() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// The C runtime's argv is in the ANSI code page; the wide command line keeps every character.
std::vector<std::string> utf8_arguments(int argc, char** argv) {
  std::vector<std::string> args;
  int n = 0;
  // The array and its strings are one block, released by the single LocalFree below.
  LPWSTR* w = CommandLineToArgvW(GetCommandLineW(), &n);
  if (w == nullptr) {
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
  }
  for (int i = 1; i < n; ++i) {
    const std::size_t len = std::wcslen(w[i]);
    args.push_back(from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(w[i]), len)));
  }
  LocalFree(w);
  return args;
}

std::expected<std::string, std::string> read_stdin() { return read_stream(stdin); }

std::expected<std::string, std::string> read_file(const std::string& path) {
  errno = 0;
  // Plain fopen would read the path in the ANSI code page.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(_wfopen(wide(path).c_str(), L"rb"), &std::fclose);
  if (!f) return std::unexpected(std::string(std::strerror(errno)));
  errno = 0;
  return read_stream(f.get());
}

bool write_stdout(std::string_view text) { return write_all(stdout, STD_OUTPUT_HANDLE, text); }
bool write_stderr(std::string_view text) { return write_all(stderr, STD_ERROR_HANDLE, text); }

bool stderr_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace quillmark::cli
