// What the check of what the target font can show costs: Unicode prose to each
// legacy encoding with the check and its counts (convert_batch), and the same
// conversion without them (unicode_to_akruti). The prose has words some fonts lack
// (ୱ in Akruti 06 and ShreeLipi), so those read back word by word.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/prose.hpp"
#include "core/converter.hpp"

namespace {

using quillmark::FontEncoding;

const std::string& prose() {
  static const std::string text = quillmark::bench::odia_prose(std::size_t{1} << 20);
  return text;
}

// Arguments: the legacy encodings Akruti99, Akruti98, Akruti06, Srilipi.
void BM_ToLegacyChecked(benchmark::State& state) {
  const auto enc = static_cast<FontEncoding>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(quillmark::convert_batch(prose(), FontEncoding::Unicode, enc));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * prose().size()));
}

void BM_ToLegacyUnchecked(benchmark::State& state) {
  const auto enc = static_cast<FontEncoding>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(quillmark::unicode_to_akruti(prose(), enc));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * prose().size()));
}

BENCHMARK(BM_ToLegacyChecked)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToLegacyUnchecked)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

}  // namespace
