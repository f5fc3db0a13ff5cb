// GET /api/state through the router in-process (caller check, route table, reply), with
// a catalog of 231 fonts, against the reply built whole as a JSON document per request.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "desktop/fonts/font_apply.hpp"
#include "desktop/fonts/font_catalog.hpp"
#include "desktop/product/product.hpp"
#include "desktop/service/router.hpp"
#include "desktop/settings/appearance.hpp"
#include "tests/desktop/service/state_built_whole.hpp"

namespace {

using namespace quillmark;

// The same port goes into the application state and into the request's Host header, so the two
// agree when the router checks the caller.
constexpr std::uint16_t PORT = 41990;

// The groups add up to the catalog size: 200 + 12 + 8 + 6 + 5 = 231. Every name is distinct
// because its number is part of it, and the predicate answers false for each one.
std::vector<InstalledFontEntry> fonts_231() {
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) names.push_back("System Family " + std::to_string(1000 + i));
  for (int i = 0; i < 12; ++i) names.push_back("Noto Sans Oriya " + std::to_string(i));
  for (int i = 0; i < 8; ++i) names.push_back("AkrutiOriSarala-99 " + std::to_string(i));
  for (int i = 0; i < 6; ++i) names.push_back("OR-TT Sarala " + std::to_string(i));
  for (int i = 0; i < 5; ++i) names.push_back("Shree-Ori-" + std::to_string(7000 + i));
  return build_font_list(names, [](const std::string&) { return false; });
}

// Built on the first call and then shared by both benchmarks, so they measure replies from the
// same catalog. The object is never deleted; it lives until the process ends.
AppState& app_state() {
  static AppState* state = [] {
    // The scanner has to be replaced before the catalog is asked for on the next line, or the list
    // would come from the fonts of the machine running the benchmark.
    set_font_scanner_for_testing(fonts_231);
    (void)get_font_catalog(true);
    set_auto_apply_to_apps(false);
    return new AppState{HookController{}, default_setup_file_path(), PORT};
  }();
  return *state;
}

HttpRequest state_request() {
  HttpRequest r;
  r.method = "GET";
  r.target = "/api/state";
  r.headers = {{"Host", "127.0.0.1:" + std::to_string(PORT)}, {"Accept", "*/*"}};
  return r;
}

void BM_StateRoute(benchmark::State& st) {
  AppState& state = app_state();
  // State and request are made outside the loop, so only the routing and the reply are timed.
  const HttpRequest request = state_request();
  std::size_t bytes = 0;
  for (auto _ : st) {
    HttpResponse r = handle_request(request, state);
    bytes = r.body.size();
    benchmark::DoNotOptimize(r);
  }
  st.counters["reply_bytes"] = static_cast<double>(bytes);
  st.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

// The reply as every request built it before: the whole catalog as a document.
void BM_StateBuiltWhole(benchmark::State& st) {
  AppState& state = app_state();
  // Holds the size of the last body, reported under the same counter name as in BM_StateRoute so
  // that the two replies can be compared.
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::string body = testing_support::state_body_built_whole(state);
    bytes = body.size();
    benchmark::DoNotOptimize(body);
  }
  st.counters["reply_bytes"] = static_cast<double>(bytes);
  st.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_StateRoute)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StateBuiltWhole)->Unit(benchmark::kMicrosecond);

}  // namespace
