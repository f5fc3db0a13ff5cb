#include "desktop/document/file_io.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quillmark {
namespace {

std::filesystem::path fs_path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

std::expected<std::string, std::string> read_whole_file(const std::string& path) {
  std::ifstream f(fs_path(path), std::ios::binary);
  if (!f) return std::unexpected(std::string("cannot open it"));
  std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return std::unexpected(std::string("cannot read it"));
  return data;
}

std::expected<void, std::string> write_file_atomic(const std::string& path, std::string_view data) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::filesystem::path target = fs_path(path);
  std::filesystem::path temp = target;
  temp += ".tmp-" + std::to_string(stamp);
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) return std::unexpected(std::string("cannot create a file beside it"));
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    f.close();
    if (!f) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return std::unexpected(std::string("cannot write it (disk full?)"));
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

std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace quillmark
