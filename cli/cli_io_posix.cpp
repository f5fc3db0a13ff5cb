/*
 * Passes arguments, paths and stream bytes through unchanged, using the C library's buffered I/O;
 * both reads end in read_stream and both writes in write_all.
 */
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/cli_io.hpp"

namespace quillmark::cli {

namespace {

bool write_all(std::FILE* f, std::string_view text) {
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size()) return false;
  // The flush brings out an error that buffering would hide, such as a full disk, while the caller
  // can still be told.
  return std::fflush(f) == 0;
}

}  // namespace

void init_stdio() {}

void init_allocator() {
#ifdef __GLIBC__
  // Setting this also stops glibc from raising the threshold by itself as large mapped blocks are
  // freed.
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

std::expected<std::string, std::string> read_stdin() { return read_stream(stdin); }

std::expected<std::string, std::string> read_file(const std::string& path) {
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return std::unexpected(std::string(std::strerror(errno)));
  errno = 0;
  return read_stream(f.get());
}

bool write_stdout(std::string_view text) { return write_all(stdout, text); }
bool write_stderr(std::string_view text) { return write_all(stderr, text); }

bool stderr_is_terminal() { return isatty(2) == 1; }

}  // namespace quillmark::cli
