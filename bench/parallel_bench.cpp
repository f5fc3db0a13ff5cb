// Conversion of 64 MB of prose in one pass against the same text cut at safe points and
// converted in pieces on 1 to 8 threads (outputs handed to a sink that keeps nothing), and
// the joined result of convert_batch_parallel. Also the literal algorithm on a smaller
// text, to measure the indexed conversion against.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "bench/prose.hpp"
#include "core/converter.hpp"
#include "tests/core/literal_conversion.hpp"

namespace {

using quillmark::FontEncoding;

const std::string& input(int back, std::size_t megabytes) {
  static std::string texts[2][65];
  std::string& s = texts[back][megabytes];
  if (s.empty()) {
    s = back ? quillmark::bench::legacy_prose(megabytes << 20, FontEncoding::Akruti99)
             : quillmark::bench::odia_prose(megabytes << 20);
  }
  return s;
}

FontEncoding from(int back) { return back ? FontEncoding::Akruti99 : FontEncoding::Unicode; }
FontEncoding to(int back) { return back ? FontEncoding::Unicode : FontEncoding::Akruti99; }

void report(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["input_MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_SinglePass64MB(benchmark::State& state) {
  const int back = static_cast<int>(state.range(0));
  const std::string& text = input(back, 64);
  for (auto _ : state) benchmark::DoNotOptimize(quillmark::convert_batch(text, from(back), to(back)));
  report(state, text);
}

// CPU seconds of the whole process, every thread.
double process_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Besides the wall-clock rate, the rate for each CPU second the threads got: on a
// machine whose cores are busy with other work the wall clock hides what the threads
// would do with cores of their own.
void BM_Pieces64MB(benchmark::State& state) {
  const int back = static_cast<int>(state.range(0));
  const auto threads = static_cast<unsigned>(state.range(1));
  const std::string& text = input(back, 64);
  const auto cuts = quillmark::safe_split_points(text, from(back), quillmark::PARALLEL_PIECE_BYTES);
  std::size_t out = 0;
  const double cpu_before = process_cpu_seconds();
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillmark::convert_batch_pieces(text, from(back), to(back), cuts, threads,
                                                             [&](std::string_view piece) { out += piece.size(); }));
  }
  const double cpu = process_cpu_seconds() - cpu_before;
  benchmark::DoNotOptimize(out);
  report(state, text);
  state.counters["MB_per_cpu_s"] =
      static_cast<double>(text.size()) * static_cast<double>(state.iterations()) / 1e6 / cpu;
}

void BM_Parallel64MB(benchmark::State& state) {
  const int back = static_cast<int>(state.range(0));
  const auto threads = static_cast<unsigned>(state.range(1));
  const std::string& text = input(back, 64);
  for (auto _ : state) benchmark::DoNotOptimize(quillmark::convert_batch_parallel(text, from(back), to(back), threads));
  report(state, text);
}

void BM_Literal1MB(benchmark::State& state) {
  const int back = static_cast<int>(state.range(0));
  const std::string& text = input(back, 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(quillmark::literal_conversion::literal_convert_batch(text, from(back), to(back)));
  report(state, text);
}

void BM_SinglePass1MB(benchmark::State& state) {
  const int back = static_cast<int>(state.range(0));
  const std::string& text = input(back, 1);
  for (auto _ : state) benchmark::DoNotOptimize(quillmark::convert_batch(text, from(back), to(back)));
  report(state, text);
}

// Argument back: 0 for Unicode -> Akruti 99, 1 for the way back.
BENCHMARK(BM_SinglePass64MB)->ArgName("back")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pieces64MB)
    ->ArgsProduct({{0, 1}, {1, 2, 4, 8}})
    ->ArgNames({"back", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Parallel64MB)->ArgsProduct({{0, 1}, {8}})->ArgNames({"back", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Literal1MB)->ArgName("back")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SinglePass1MB)->ArgName("back")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
