#include "desktop/ui/render/canvas.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "desktop/ui/render/logo_icon.hpp"

namespace quillmark {
namespace {

float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// floor/ceil results to int with saturation (NaN as 0).
std::int32_t saturate_int(float v) {
  if (!(v == v)) return 0;
  if (v <= static_cast<float>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (v >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

std::uint32_t blend_pixel(std::uint32_t old, Rgb colour, float t) {
  return pack_bgra(blend_rgb(unpack_rgb(old), colour, t));
}

// Calls f(x, y, u, v) for every pixel of r inside the canvas, with (u, v) the pixel
// centre's place in r.
template <class F>
void for_each_sample(const Canvas& canvas, const Rect& units, F&& f) {
  const Rect r = canvas.scale.rect(units);
  const Rect c = clip_to_canvas(canvas, r);
  if (c.left >= c.right || c.top >= c.bottom) return;
  const float w = static_cast<float>(std::max(r.right - r.left, 1));
  const float h = static_cast<float>(std::max(r.bottom - r.top, 1));
  for (std::int32_t y = c.top; y < c.bottom; ++y) {
    const float v = (static_cast<float>(y - r.top) + 0.5f) / h;
    std::uint32_t* row = canvas.row(y);
    for (std::int32_t x = c.left; x < c.right; ++x) {
      const float u = (static_cast<float>(x - r.left) + 0.5f) / w;
      f(row[x], u, v);
    }
  }
}

// Alpha a (0..255) and the colour channels multiplied by a/255, rounded; 0 stays 0.
std::uint32_t premultiply(std::uint32_t p, std::uint32_t a) {
  if (a == 0) return 0;
  const std::uint32_t r = (((p >> 16) & 0xFFu) * a + 127u) / 255u;
  const std::uint32_t g = (((p >> 8) & 0xFFu) * a + 127u) / 255u;
  const std::uint32_t b = ((p & 0xFFu) * a + 127u) / 255u;
  return a << 24 | r << 16 | g << 8 | b;
}

struct RowSpan {
  std::int32_t begin;
  std::int32_t end;
};

// One row of a rounded-rectangle scan over x0..x1 − 1: calls edge(x, d) for the pixels
// whose distance d is above `inner`, working inward from both ends, and returns the span
// between them, where every distance is at most `inner`. The distance only grows with
// |x + 0.5 − cx| (each float step is monotonic), so the pixels at or below `inner` form
// one run and the scan finds exactly the pixels a full scan would.
template <class Edge>
RowSpan scan_row_edges(const RoundRectSdf& sdf, float qy, std::int32_t x0, std::int32_t x1, float inner, Edge&& edge) {
  std::int32_t a = x0;
  std::int32_t b = x1;
  for (; a < b; ++a) {
    const float d = RoundRectSdf::combine(sdf.qx(a), qy, sdf.r);
    if (d <= inner) break;
    edge(a, d);
  }
  for (; b > a; --b) {
    const float d = RoundRectSdf::combine(sdf.qx(b - 1), qy, sdf.r);
    if (d <= inner) break;
    edge(b - 1, d);
  }
  return RowSpan{a, b};
}

}  // namespace

Rect clip_to_canvas(const Canvas& canvas, const Rect& r) {
  if (canvas.empty()) return Rect{};
  Rect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, canvas.width), std::min(r.bottom, canvas.height)};
  if (c.left >= c.right || c.top >= c.bottom) return Rect{};
  return c;
}

void fill_canvas(Canvas canvas, Rgb colour) {
  if (canvas.empty()) return;
  std::fill_n(canvas.pixels, static_cast<std::size_t>(canvas.width) * canvas.height, pack_bgra(colour));
}

namespace {

// A rectangle in pixels, filled solid.
void fill_pixels(const Canvas& canvas, const Rect& r, Rgb colour) {
  const Rect c = clip_to_canvas(canvas, r);
  const std::uint32_t p = pack_bgra(colour);
  for (std::int32_t y = c.top; y < c.bottom; ++y) std::fill(canvas.row(y) + c.left, canvas.row(y) + c.right, p);
}

}  // namespace

void fill_rect(Canvas canvas, const Rect& r, Rgb colour) { fill_pixels(canvas, canvas.scale.rect(r), colour); }

void draw_hline(Canvas canvas, std::int32_t x_begin, std::int32_t x_end, std::int32_t y, Rgb colour) {
  const Scale& s = canvas.scale;
  fill_pixels(canvas, rect(s.px(x_begin), s.px(y), s.px(x_end), s.px(y) + s.stroke()), colour);
}

void draw_vline(Canvas canvas, std::int32_t x, std::int32_t y_begin, std::int32_t y_end, Rgb colour) {
  const Scale& s = canvas.scale;
  fill_pixels(canvas, rect(s.px(x), s.px(y_begin), s.px(x) + s.stroke(), s.px(y_end)), colour);
}

void draw_aa_round_rect_buf(Canvas canvas, const Rect& units, float radius, Rgb fill, std::optional<Rgb> border) {
  const Rect r = canvas.scale.rect(units);
  const Rect c = clip_to_canvas(canvas, r);
  if (c.left >= c.right) return;
  const RoundRectSdf sdf(r, canvas.scale.pxf(radius));
  const float stroke = static_cast<float>(canvas.scale.stroke());
  const std::uint32_t solid = pack_bgra(fill);
  // Deep inside, coverage is 1 and the colour is the fill: blend_rgb(old, fill, 1) is
  // exactly the fill, so those pixels are stored without the blend.
  const float solid_below = border ? -0.5f - stroke : -0.5f;
  auto edge = [&](std::uint32_t& px, float d) {
    const float cov = clamp01(0.5f - d);
    if (cov <= 0.0f) return;
    const Rgb colour = border ? blend_rgb(*border, fill, clamp01(0.5f - (d + stroke))) : fill;
    px = blend_pixel(px, colour, cov);
  };
  for (std::int32_t y = c.top; y < c.bottom; ++y) {
    const float qy = sdf.qy(y);
    std::uint32_t* row = canvas.row(y);
    const RowSpan solid_span = scan_row_edges(sdf, qy, c.left, c.right, solid_below,
                                              [&](std::int32_t x, float d) { edge(row[x], d); });
    std::fill(row + solid_span.begin, row + solid_span.end, solid);
  }
}

void draw_aa_dot_buf(Canvas canvas, float cx_units, float cy_units, float radius_units, Rgb colour) {
  if (canvas.empty()) return;
  const float cx = canvas.scale.pxf(cx_units);
  const float cy = canvas.scale.pxf(cy_units);
  const float radius = canvas.scale.pxf(radius_units);
  const std::int32_t x0 = std::max(saturate_int(std::floor(cx - radius - 1.5f)), 0);
  const std::int32_t x1 = std::min(saturate_int(std::ceil(cx + radius + 1.5f)), canvas.width);
  const std::int32_t y0 = std::max(saturate_int(std::floor(cy - radius - 1.5f)), 0);
  const std::int32_t y1 = std::min(saturate_int(std::ceil(cy + radius + 1.5f)), canvas.height);
  for (std::int32_t y = y0; y < y1; ++y) {
    const float dy = std::fabs(static_cast<float>(y) + 0.5f - cy);
    std::uint32_t* row = canvas.row(y);
    for (std::int32_t x = x0; x < x1; ++x) {
      const float dx = std::fabs(static_cast<float>(x) + 0.5f - cx);
      const float cov = clamp01(0.5f - (positive_hypot(dx, dy) - radius));
      if (cov <= 0.0f) continue;
      row[x] = blend_pixel(row[x], colour, cov);
    }
  }
}

void draw_mono_svg_icon_buf(Canvas canvas, const Rect& r, Rgb colour, CoverageSampler sampler) {
  if (sampler == nullptr) return;
  for_each_sample(canvas, r, [&](std::uint32_t& px, float u, float v) {
    const float a = sampler(u, v);
    if (a <= 0.005f) return;
    px = blend_pixel(px, colour, a);
  });
}

void draw_logo_icon_buf(Canvas canvas, const Rect& r, Rgb hexagon, Rgb pencil) {
  for_each_sample(canvas, r, [&](std::uint32_t& px, float u, float v) {
    const logo_icon::LogoCoverage s = logo_icon::sample_logo_icon(u, v);
    if (s.hexagon <= 0.001f && s.pencil <= 0.001f) return;
    Rgb c = unpack_rgb(px);
    if (s.hexagon > 0.0f) c = blend_rgb(c, hexagon, s.hexagon);
    if (s.pencil > 0.0f) c = blend_rgb(c, pencil, s.pencil);
    px = pack_bgra(c);
  });
}

void finalize_premultiplied_alpha(Canvas canvas, const Rect& outline, float radius, float opacity) {
  if (canvas.empty()) return;
  const float o = clamp01(opacity);
  // The ramp stays 1.2 pixels wide at every scale: it is the edge's anti-aliasing.
  const RoundRectSdf sdf(canvas.scale.rect(outline), canvas.scale.pxf(radius));
  // The alpha of every pixel whose ramp value is 1 (m = 1 gives m·o = o exactly).
  const std::uint32_t full = round_to_channel(1.0f * o * 255.0f);
  // (c·full + 127) / 255 for every channel value, made on first use.
  std::uint32_t scaled[256];
  bool scaled_ready = false;
  for (std::int32_t y = 0; y < canvas.height; ++y) {
    const float qy = sdf.qy(y);
    std::uint32_t* row = canvas.row(y);
    const RowSpan inside = scan_row_edges(sdf, qy, 0, canvas.width, -0.6f, [&](std::int32_t x, float d) {
      row[x] = premultiply(row[x], round_to_channel(clamp01((0.6f - d) / 1.2f) * o * 255.0f));
    });
    if (full == 255) {
      // (c·255 + 127) / 255 = c
      for (std::int32_t x = inside.begin; x < inside.end; ++x) row[x] |= 0xFF000000u;
    } else if (full == 0) {
      std::fill(row + inside.begin, row + inside.end, 0u);
    } else {
      if (!scaled_ready) {
        for (std::uint32_t v = 0; v < 256; ++v) scaled[v] = (v * full + 127u) / 255u;
        scaled_ready = true;
      }
      for (std::int32_t x = inside.begin; x < inside.end; ++x) {
        const std::uint32_t p = row[x];
        row[x] = full << 24 | scaled[(p >> 16) & 0xFFu] << 16 | scaled[(p >> 8) & 0xFFu] << 8 | scaled[p & 0xFFu];
      }
    }
  }
}

}  // namespace quillmark
