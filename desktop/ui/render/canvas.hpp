#pragma once
// The portable drawing kit: a view of a 32-bit pixel buffer and the anti-aliased
// primitives every window's renderer draws with. While drawing, every pixel is written
// with alpha 255; finalize_premultiplied_alpha gives the window its real alpha last.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "desktop/ui/render/color.hpp"
#include "desktop/ui/render/dpi.hpp"
#include "desktop/ui/render/geometry.hpp"

namespace quillmark {

// width × height pixel words, top row first, rows without padding. The drawing
// primitives take their coordinates, radii and strokes in 96-DPI units and draw them at
// the canvas's scale (width and height are pixels); clip_to_canvas and the pixel
// accessors work in pixels.
struct Canvas {
  std::uint32_t* pixels = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  Scale scale{};

  bool empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
  std::uint32_t* row(std::int32_t y) const { return pixels + static_cast<std::size_t>(y) * width; }
  std::uint32_t& at(std::int32_t x, std::int32_t y) const { return row(y)[x]; }
  Rgb rgb_at(std::int32_t x, std::int32_t y) const { return unpack_rgb(at(x, y)); }
};

// A canvas that owns its pixels, for offscreen work (tests, benchmarks).
struct PixelBuffer {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;

  PixelBuffer(std::int32_t w, std::int32_t h)
      : width(w), height(h), pixels(static_cast<std::size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0)) {}
  Canvas canvas(Scale scale = SCALE_100) { return Canvas{pixels.data(), width, height, scale}; }
};

// A coverage function over the unit square (u right, v down), 0..1; the logo_icon
// samplers are of this kind.
using CoverageSampler = float (*)(float u, float v);

// The canvas's part of r (possibly empty).
Rect clip_to_canvas(const Canvas& canvas, const Rect& r);

// Every pixel becomes pack_bgra(colour): where every paint begins.
void fill_canvas(Canvas canvas, Rgb colour);
// A solid, unblended rectangle, clipped to the canvas.
void fill_rect(Canvas canvas, const Rect& r, Rgb colour);
// One-unit rules (one stroke thick): a row from x_begin to x_end − 1, a column from y_begin to y_end − 1.
void draw_hline(Canvas canvas, std::int32_t x_begin, std::int32_t x_end, std::int32_t y, Rgb colour);
void draw_vline(Canvas canvas, std::int32_t x, std::int32_t y_begin, std::int32_t y_end, Rgb colour);

// Anti-aliased rounded rectangle blended over the canvas. Only pixels inside r are
// touched, so straight edges stay crisp. With a border, a one-stroke outline inside the
// edge is drawn in that colour.
void draw_aa_round_rect_buf(Canvas canvas, const Rect& r, float radius, Rgb fill,
                            std::optional<Rgb> border = std::nullopt);

// Anti-aliased filled circle with a fractional centre and radius.
void draw_aa_dot_buf(Canvas canvas, float cx, float cy, float radius, Rgb colour);

// A one-colour icon stretched over r: each pixel blends toward colour by the sampler's
// coverage at its centre.
void draw_mono_svg_icon_buf(Canvas canvas, const Rect& r, Rgb colour, CoverageSampler sampler);

// The two-layer logo stretched over r: hexagon first, pencil over it.
void draw_logo_icon_buf(Canvas canvas, const Rect& r, Rgb hexagon, Rgb pencil);

// The last pass of every paint: alpha from the window outline (a 1.2-pixel ramp centred
// on it) times opacity, colour channels premultiplied; pixels with alpha 0 become 0.
void finalize_premultiplied_alpha(Canvas canvas, const Rect& outline, float radius, float opacity);

// What a layered window keeps of its pixels: its rounded outline in units and its opacity.
// Every window's portable part names its own; the final alpha and the present take it.
struct LayerOutline {
  Rect outline;
  float radius = 0.0f;
  float opacity = 1.0f;
};
inline void finalize_premultiplied_alpha(Canvas canvas, const LayerOutline& layer) {
  finalize_premultiplied_alpha(canvas, layer.outline, layer.radius, layer.opacity);
}

}  // namespace quillmark
