// Cost of one key in the typing session, as the hook thread pays it: the whole word is
// rendered again on every key, so the cost grows with the word's length.
#include <benchmark/benchmark.h>

#include <string_view>

#include "core/session.hpp"

namespace {

using quillmark::FontEncoding;
using quillmark::InputLayout;
using quillmark::TypingConfig;
using quillmark::TypingSession;

// 24 Roman letters of ordinary Odia spelling, no word boundary among them.
constexpr std::string_view LETTERS = "sahityabhashakahaniodiaa";
static_assert(LETTERS.size() == 24);

TypingConfig phonetic(FontEncoding enc) { return TypingConfig{true, InputLayout::Phonetic, enc, true}; }

// Types the first N letters key by key, starting from an empty word; reports the
// average time per key.
void type_word(benchmark::State& state, FontEncoding enc) {
  const auto n = static_cast<std::size_t>(state.range(0));
  TypingSession s(phonetic(enc));
  for (auto _ : state) {
    s.reset();
    for (std::size_t i = 0; i < n; ++i) benchmark::DoNotOptimize(s.process_char(LETTERS[i]));
  }
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

// Only the N-th key: the session already holds N-1 letters (restored by a copy, which
// costs well under a microsecond).
void last_key(benchmark::State& state, FontEncoding enc) {
  const auto n = static_cast<std::size_t>(state.range(0));
  TypingSession prepared(phonetic(enc));
  for (std::size_t i = 0; i + 1 < n; ++i) prepared.process_char(LETTERS[i]);
  for (auto _ : state) {
    TypingSession s = prepared;
    benchmark::DoNotOptimize(s.process_char(LETTERS[n - 1]));
  }
}

void BM_TypeWordUnicode(benchmark::State& state) { type_word(state, FontEncoding::Unicode); }
void BM_TypeWordAkruti99(benchmark::State& state) { type_word(state, FontEncoding::Akruti99); }
void BM_LastKeyUnicode(benchmark::State& state) { last_key(state, FontEncoding::Unicode); }
void BM_LastKeyAkruti99(benchmark::State& state) { last_key(state, FontEncoding::Akruti99); }

BENCHMARK(BM_TypeWordUnicode)->DenseRange(1, 24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeWordAkruti99)->DenseRange(1, 24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LastKeyUnicode)->Arg(1)->Arg(8)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LastKeyAkruti99)->Arg(1)->Arg(8)->Arg(16)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace
