// Throughput of whole-text conversion on about 1 MB of Odia prose, both directions.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "core/converter.hpp"
#include "core/phonetic.hpp"

namespace {

using quillmark::FontEncoding;

constexpr std::size_t TARGET_BYTES = 1 << 20;

// Prose from the product's sample sentences: the Unicode sample, the legacy sample read
// back to Unicode, and a typed sentence, repeated in paragraphs.
const std::string& odia_prose() {
  static const std::string text = [] {
    const std::string sentences[] = {
        "ମୁଁ ଆଜି କଣ ଖାଇବି? ଓଡ଼ିଆ ଭାଷା ଓ ସାହିତ୍ୟ",
        quillmark::akruti_to_unicode("Cû¤ùMûûfò _eòbûhû I Kõ_ê¥Ue", FontEncoding::Akruti99),
        quillmark::phonetic_to_unicode("mun aaji kaNa khaibi? odisha utkala, paani bada kala.", true),
    };
    std::string out;
    out.reserve(TARGET_BYTES + 256);
    for (std::size_t i = 0; out.size() < TARGET_BYTES; ++i) {
      out += sentences[i % 3];
      out += (i % 7 == 6) ? "\n" : " ";
    }
    return out;
  }();
  return text;
}

const std::string& legacy_prose(FontEncoding enc) {
  static std::string cache[5];
  std::string& s = cache[static_cast<int>(enc)];
  if (s.empty()) {
    // Legacy text is shorter than its Unicode source; repeat it (the prose ends at a
    // word boundary) so this direction also reads about 1 MB.
    const std::string once = quillmark::convert_batch(odia_prose(), FontEncoding::Unicode, enc).output;
    while (s.size() < TARGET_BYTES) s += once;
  }
  return s;
}

void BM_UnicodeToLegacy(benchmark::State& state) {
  const auto enc = static_cast<FontEncoding>(state.range(0));
  const std::string& input = odia_prose();
  for (auto _ : state) benchmark::DoNotOptimize(quillmark::convert_batch(input, FontEncoding::Unicode, enc));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  state.counters["input_bytes"] = static_cast<double>(input.size());
}

void BM_LegacyToUnicode(benchmark::State& state) {
  const auto enc = static_cast<FontEncoding>(state.range(0));
  const std::string& input = legacy_prose(enc);
  for (auto _ : state) benchmark::DoNotOptimize(quillmark::convert_batch(input, enc, FontEncoding::Unicode));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
  state.counters["input_bytes"] = static_cast<double>(input.size());
}

// Arguments: the legacy encodings Akruti99, Akruti98, Akruti06, Srilipi.
BENCHMARK(BM_UnicodeToLegacy)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyToUnicode)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

}  // namespace
