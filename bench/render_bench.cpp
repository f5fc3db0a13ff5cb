// Pixel work of one whole floating-bar paint (368 × 52), as its renderer does it on every
// animation tick: canvas fill, panel, lower strip, toggle pill and dot, a button
// highlight, the logo and both icons, separators and the strip rule, the selected
// candidate chip and the final alpha. Texts are drawn by the platform and excluded.
#include <benchmark/benchmark.h>

#include "desktop/settings/appearance.hpp"
#include "desktop/ui/render/canvas.hpp"
#include "desktop/ui/render/logo_icon.hpp"
#include "desktop/ui/render/tray_icon.hpp"

namespace {

using namespace quillmark;

constexpr int W = 368;
constexpr int H = 52;

void paint_bar_pixels(Canvas c, const ThemeColors& t, int left, float opacity) {
  fill_canvas(c, t.bg_window);
  draw_aa_round_rect_buf(c, rect(left, 0, W, H), 6.0f, t.bg_window, t.border_outer);
  draw_aa_round_rect_buf(c, rect(left + 1, 30, 367, 51), 5.0f, blend_rgb(t.bg_window, t.bg_keycap, 0.45f));
  draw_aa_round_rect_buf(c, rect(35, 5, 76, 26), 4.5f, blend_rgb(t.bg_window, t.odia_green, 0.14f),
                         blend_rgb(t.border_outer, t.odia_green, 0.45f));
  draw_aa_dot_buf(c, 44.0f, 15.5f, 3.0f, t.odia_green);
  draw_aa_round_rect_buf(c, rect(195, 5, 311, 26), 4.5f, t.bg_hover);  // hovered encoding picker
  draw_logo_icon_buf(c, rect(10, 5, 29, 26), t.accent, WHITE);
  draw_mono_svg_icon_buf(c, rect(322, 8, 337, 23), t.text_primary, logo_icon::sample_keyboard_icon);
  draw_mono_svg_icon_buf(c, rect(345, 8, 360, 23), t.text_primary, logo_icon::sample_settings_icon);
  const Rgb sep = blend_rgb(t.bg_window, t.divider, 0.7f);
  for (int x : {80, 315})
    if (x > left) draw_vline(c, x, 8, 23, sep);
  draw_hline(c, left + 1, 367, 30, blend_rgb(t.bg_window, t.divider, 0.75f));
  draw_aa_round_rect_buf(c, rect(60, 32, 120, 49), 3.5f, blend_rgb(t.bg_window, t.accent, 0.18f));
  finalize_premultiplied_alpha(c, rect(left, 0, W, H), 6.0f, opacity);
}

void BM_BarPaintPixels(benchmark::State& state) {
  const ThemeColors t = resolve_theme_colors("dark", "charcoal");
  PixelBuffer buf(W, H);
  const int left = static_cast<int>(state.range(0));
  for (auto _ : state) {
    paint_bar_pixels(buf.canvas(), t, left, 0.82f);
    benchmark::DoNotOptimize(buf.pixels.data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = W * H;
}
// Fully open, and halfway through the opening animation.
BENCHMARK(BM_BarPaintPixels)->Arg(0)->Arg(133)->Unit(benchmark::kMicrosecond);

void BM_FinalAlpha(benchmark::State& state) {
  PixelBuffer buf(W, H);
  fill_canvas(buf.canvas(), Rgb{30, 32, 36});
  for (auto _ : state) {
    finalize_premultiplied_alpha(buf.canvas(), rect(0, 0, W, H), 6.0f, 0.82f);
    benchmark::DoNotOptimize(buf.pixels.data());
  }
}
BENCHMARK(BM_FinalAlpha)->Unit(benchmark::kMicrosecond);

void BM_TrayIconPixels(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tray_icon_pixels(Rgb{0xF9, 0x73, 0x16}));
}
BENCHMARK(BM_TrayIconPixels)->Unit(benchmark::kMicrosecond);

}  // namespace
