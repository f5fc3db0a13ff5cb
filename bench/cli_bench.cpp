// quillmark-cli convert as a user runs it, whole process: generated files of 8 and 64 MB
// of Odia prose and their Akruti 99 form, output to a file. Reports the input's bytes per
// second and the peak memory of the process against the input's size (through GNU time).
// The output must equal the one-pass conversion of this build's engine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/process.hpp"
#include "bench/prose.hpp"
#include "core/converter.hpp"

extern char** environ;

namespace {

using quillmark::FontEncoding;
namespace fs = std::filesystem;

// The generated files, removed when the benchmark ends.
struct WorkDir {
  fs::path path = fs::temp_directory_path() / ("qm-cli-bench-" + std::to_string(::getpid()));
  WorkDir() { fs::create_directories(path); }
  ~WorkDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& work_dir() {
  static const WorkDir dir;
  return dir.path;
}

struct Files {
  fs::path input;
  fs::path expected;  // the one-pass conversion, made in-process
  std::size_t size = 0;
};

// Arguments: megabytes, and 0 for Unicode -> Akruti 99 or 1 for the way back.
const Files& files(int megabytes, int back) {
  static std::map<std::pair<int, int>, Files> made;
  auto [it, fresh] = made.try_emplace({megabytes, back});
  if (fresh) {
    const std::size_t bytes = std::size_t(megabytes) << 20;
    const std::string input = back ? quillmark::bench::legacy_prose(bytes, FontEncoding::Akruti99)
                                   : quillmark::bench::odia_prose(bytes);
    const std::string name = std::to_string(megabytes) + (back ? "mb.akruti99" : "mb.unicode");
    it->second.input = work_dir() / name;
    it->second.expected = work_dir() / (name + ".expected");
    it->second.size = input.size();
    std::ofstream(it->second.input, std::ios::binary) << input;
    std::ofstream(it->second.expected, std::ios::binary)
        << quillmark::convert_batch(input, back ? FontEncoding::Akruti99 : FontEncoding::Unicode,
                                    back ? FontEncoding::Unicode : FontEncoding::Akruti99)
               .output;
  }
  return it->second;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(fa), {}, std::istreambuf_iterator<char>(fb), {});
}

void BM_CliConvert(benchmark::State& state) {
  const int megabytes = static_cast<int>(state.range(0));
  const int back = static_cast<int>(state.range(1));
  const bool to_null = state.range(2) != 0;
  const Files& f = files(megabytes, back);
  // A file in the temporary folder, or the null device: writing a file repeatedly can
  // be held back by the kernel's write-back of the earlier runs' output.
  const fs::path file_out = work_dir() / "out";
  const fs::path out = to_null ? fs::path("/dev/null") : file_out;
  // QM_BENCH_CLI names another build of the program to measure (an older one, say).
  const char* other = std::getenv("QM_BENCH_CLI");
  const std::vector<std::string> args = {other != nullptr ? other : QM_CLI_PATH, "convert", "--from", back ? "akruti99" : "unicode",
                                         "--to", back ? "unicode" : "akruti99", f.input.string()};
  double total_seconds = 0;
  for (auto _ : state) {
    double seconds = 0;
    if (!quillmark::bench::run(args, out, seconds)) {
      state.SkipWithError("quillmark-cli failed");
      return;
    }
    state.SetIterationTime(seconds);
    total_seconds += seconds;
  }
  const long peak = quillmark::bench::peak_resident_bytes(args, file_out, work_dir() / "peak");
  if (!same_file(file_out, f.expected)) state.SkipWithError("output differs from the one-pass conversion");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size));
  state.counters["input_MB"] = static_cast<double>(f.size) / 1e6;
  // Megabytes of 10^6 bytes of input, over the whole process's wall time.
  state.counters["MB_per_s"] = static_cast<double>(f.size) / 1e6 * static_cast<double>(state.iterations()) / total_seconds;
  state.counters["peak_rss_x_input"] = static_cast<double>(peak) / static_cast<double>(f.size);
}

BENCHMARK(BM_CliConvert)
    ->ArgsProduct({{8, 64}, {0, 1}, {0, 1}})
    ->ArgNames({"MB", "back", "null"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace
