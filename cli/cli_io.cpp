#include "cli/cli_io.hpp"

#include <cerrno>
#include <cstring>

namespace quillmark::cli {

std::expected<std::string, std::string> read_stream(std::FILE* f) {
  std::string data;
  char buf[65536];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    data.append(buf, n);
    if (n < sizeof buf) break;
  }
  if (std::ferror(f)) return std::unexpected(std::string(std::strerror(errno)));
  return data;
}

}  // namespace quillmark::cli
