#include "cli/cli_io.hpp"

#include <cerrno>
#include <cstring>

namespace quillmark::cli {

std::expected<std::string, std::string> read_stream(std::FILE* f) {
  std::string data;
  // A file of known size is read in one go, into a buffer of its size, from where
  // the stream stands.
  const long at = std::ftell(f);
  if (at >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
    const long end = std::ftell(f);
    if (std::fseek(f, at, SEEK_SET) == 0 && end > at) {
      const auto size = static_cast<std::size_t>(end - at);
      std::size_t got = 0;
      data.resize_and_overwrite(size, [&](char* p, std::size_t n) {
        got = std::fread(p, 1, n, f);
        return got;
      });
      if (got < size) {
        if (std::ferror(f)) return std::unexpected(std::string(std::strerror(errno)));
        return data;
      }
    }
  }
  std::clearerr(f);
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
