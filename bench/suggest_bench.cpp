// Cost of word suggestions per key: the lookup alone (every prefix of loosely typed
// words, as each key asks for it) and a whole key of the session with suggestions on,
// beside the same key with them off. The goal: a lookup under 20 µs per key.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>

#include "core/session.hpp"
#include "core/suggest.hpp"

namespace {

using namespace quillmark;

// Loosely typed words of ordinary text, short and long, common and rare.
constexpr std::array<std::string_view, 12> WORDS = {
    "odia", "bhasa", "bhauni", "dwara", "samasta", "karibaku", "pain", "sikhyaka",
    "sarakara", "bidyalayaru", "kahani", "pratyeka"};

std::size_t keys_in_words() {
  std::size_t n = 0;
  for (const auto w : WORDS) n += w.size();
  return n;
}

void per_key(benchmark::State& state) {
  state.counters["per_key"] = benchmark::Counter(static_cast<double>(keys_in_words()),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_SuggestLookupPerKey(benchmark::State& state) {
  const Lexicon& lexicon = shipped_lexicon();
  const UserWords user;
  for (auto _ : state)
    for (const auto w : WORDS)
      for (std::size_t n = 1; n <= w.size(); ++n) benchmark::DoNotOptimize(suggest_words(w.substr(0, n), lexicon, user));
  per_key(state);
}

// The longest range of completions the lexicon has for a short word (kar: some 900
// words), for a new user and for one who has learned the cap of choices.
void BM_SuggestLookupLongestRange(benchmark::State& state) {
  const Lexicon& lexicon = shipped_lexicon();
  UserWords user;
  if (state.range(0) != 0)
    for (std::size_t i = 0; i < MAX_LEARNED_CHOICES; ++i)
      user.learn("w" + std::to_string(i), std::string(lexicon.word(i * 9 % lexicon.size()).odia));
  for (auto _ : state) benchmark::DoNotOptimize(suggest_words("kar", lexicon, user));
}

void type_words(benchmark::State& state, SuggestSettings settings) {
  shipped_lexicon();
  TypingSession s(TypingConfig{true, InputLayout::Phonetic, FontEncoding::Unicode, true});
  s.suggest_settings = settings;
  for (auto _ : state) {
    for (const auto w : WORDS) {
      for (const char c : w) benchmark::DoNotOptimize(s.process_char(static_cast<char32_t>(c)));
      s.reset();
    }
  }
  per_key(state);
}

void BM_SessionKeySuggestOff(benchmark::State& state) { type_words(state, {}); }
void BM_SessionKeySuggestOn(benchmark::State& state) { type_words(state, DEFAULT_SUGGEST_SETTINGS); }

void BM_LoadShippedLexicon(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Lexicon::parse(shipped_lexicon_text()));
}

}  // namespace

BENCHMARK(BM_SuggestLookupPerKey);
BENCHMARK(BM_SuggestLookupLongestRange)->Arg(0)->Arg(1);
BENCHMARK(BM_SessionKeySuggestOff);
BENCHMARK(BM_SessionKeySuggestOn);
BENCHMARK(BM_LoadShippedLexicon)->Unit(benchmark::kMillisecond);
