// One whole floating-bar paint as render_layered_bar does it, minus the platform's
// text output: the scene from a snapshot (chip widths from a fixed measure), the
// canvas fill, every shape and the final alpha, 368 × 52 pixels. Goal: < 0.5 ms.
#include <benchmark/benchmark.h>

#include <string_view>

#include "desktop/settings/appearance.hpp"
#include "desktop/ui/bar/bar_paint.hpp"

namespace {

using namespace quillmark;

int fixed_measure(FontRole, std::string_view text) { return 6 * static_cast<int>(text.size()) / 2; }

BarState snapshot(bool composing, float progress) {
  BarState s;
  s.shown.config.enabled = true;
  s.expand_progress = progress;
  s.current_opacity = 0.82f;
  s.pointer.hover = HitZone::EncodingDropdown;
  if (composing) {
    s.shown.word.raw_word = "mun";
    s.shown.word.candidates = {"ମୁଁ", "ମୁନ", "ମୁଣ"};
  }
  return s;
}

void run(benchmark::State& state, const BarState& snap) {
  const ThemeColors t = resolve_theme_colors("dark", "charcoal");
  PixelBuffer buffer(BAR_WIDTH, BAR_HEIGHT);
  for (auto _ : state) {
    const BarScene scene = build_bar_scene(snap, t, fixed_measure);
    paint_scene_shapes(buffer.canvas(), scene);
    finalize_premultiplied_alpha(buffer.canvas(), bar_layer(scene));
    benchmark::DoNotOptimize(buffer.pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * BAR_WIDTH * BAR_HEIGHT);
}

void BM_BarPaintIdle(benchmark::State& state) { run(state, snapshot(false, 1.0f)); }
void BM_BarPaintComposing(benchmark::State& state) { run(state, snapshot(true, 1.0f)); }
void BM_BarPaintOpening(benchmark::State& state) { run(state, snapshot(true, 0.4f)); }

}  // namespace

BENCHMARK(BM_BarPaintIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarPaintComposing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarPaintOpening)->Unit(benchmark::kMicrosecond);
