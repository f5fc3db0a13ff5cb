/*
 * Finds the running program's path and switches standard output and error to binary mode.
 */
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "desktop/app/startup.hpp"

namespace quillmark {

std::optional<std::filesystem::path> running_executable_path() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::nullopt;
    // A path cut off to fit returns the full buffer size, so only a smaller count means the whole
    // path was read.
    if (n < buf.size()) {
      buf.resize(n);
      return std::filesystem::path(buf);
    }
    if (buf.size() >= 32768) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

void prepare_output_streams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace quillmark
