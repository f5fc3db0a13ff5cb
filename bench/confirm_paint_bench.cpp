// The exit confirmation window's pixel work per paint (352 x 134: fill, panel, logo,
// rule, both buttons, final alpha; the platform's text is not part of it). Every frame of
// the fade-in repaints the whole window.
#include <benchmark/benchmark.h>

#include "desktop/ui/exit_confirm/exit_confirm.hpp"

namespace {

using namespace quillmark;

void confirm_paint(benchmark::State& state, ConfirmSnapshot snap) {
  const ThemeColors theme = resolve_theme_colors("dark", "charcoal");
  PixelBuffer buf(CONFIRM_WIDTH, CONFIRM_HEIGHT);
  for (auto _ : state) {
    Canvas canvas = buf.canvas();
    paint_scene_shapes(canvas, confirm_scene(theme, snap));
    finalize_premultiplied_alpha(canvas, confirm_layer(snap));
    benchmark::DoNotOptimize(buf.pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = CONFIRM_WIDTH * CONFIRM_HEIGHT;
}

BENCHMARK_CAPTURE(confirm_paint, idle_opaque, ConfirmSnapshot{ConfirmZone::None, ConfirmZone::None, 1.0f})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(confirm_paint, fading_exit_hovered,
                  ConfirmSnapshot{ConfirmZone::ConfirmExitBtn, ConfirmZone::None, 0.43f})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
