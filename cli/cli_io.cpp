#include "cli/cli_io.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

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

namespace {

std::filesystem::path fs_path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

std::expected<void, std::string> write_file_atomic(const std::string& path, std::string_view data) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::filesystem::path target = fs_path(path);
  std::filesystem::path temp = target;
  temp += ".tmp-" + std::to_string(stamp);
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) return std::unexpected("cannot create a file beside it");
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    f.close();
    if (!f) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return std::unexpected("cannot write it (disk full?)");
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return std::unexpected(ec.message());
  }
  return {};
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(fs_path(a), fs_path(b), ec) && !ec;
}

}  // namespace quillmark::cli
