#include "cli/cli_io.hpp"

#include <cerrno>
#include <cstring>

namespace quillmark::cli {

std::expected<std::string, std::string> read_stream(std::FILE* f) {
  std::string data;
  char buf[65536];
  std::size_t n = std::fread(buf, 1, sizeof buf, f);
  data.append(buf, n);
  if (n == sizeof buf) {
    // More to come. The rest of a file of known size is read in one go, into a buffer
    // of its size; a stream that cannot tell its size (a pipe) is read in blocks.
    const long at = std::ftell(f);
    if (at >= 0 && std::fseek(f, 0, SEEK_END) == 0) {
      const long end = std::ftell(f);
      if (std::fseek(f, at, SEEK_SET) == 0 && end > at) {
        const std::size_t have = data.size();
        data.resize_and_overwrite(have + static_cast<std::size_t>(end - at), [&](char* p, std::size_t size) {
          return have + std::fread(p + have, 1, size - have, f);
        });
      }
    }
    for (;;) {
      n = std::fread(buf, 1, sizeof buf, f);
      data.append(buf, n);
      if (n < sizeof buf) break;
    }
  }
  if (std::ferror(f)) return std::unexpected(std::string(std::strerror(errno)));
  return data;
}

}  // namespace quillmark::cli
