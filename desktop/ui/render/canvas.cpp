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
void for_each_sample(const Canvas& canvas, const Rect& r, F&& f) {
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

void fill_rect(Canvas canvas, const Rect& r, Rgb colour) {
  const Rect c = clip_to_canvas(canvas, r);
  const std::uint32_t p = pack_bgra(colour);
  for (std::int32_t y = c.top; y < c.bottom; ++y) std::fill(canvas.row(y) + c.left, canvas.row(y) + c.right, p);
}

void draw_hline(Canvas canvas, std::int32_t x_begin, std::int32_t x_end, std::int32_t y, Rgb colour) {
  fill_rect(canvas, rect(x_begin, y, x_end, y + 1), colour);
}

void draw_vline(Canvas canvas, std::int32_t x, std::int32_t y_begin, std::int32_t y_end, Rgb colour) {
  fill_rect(canvas, rect(x, y_begin, x + 1, y_end), colour);
}

void draw_aa_round_rect_buf(Canvas canvas, const Rect& r, float radius, Rgb fill, std::optional<Rgb> border) {
  const Rect c = clip_to_canvas(canvas, r);
  if (c.left >= c.right) return;
  const RoundRectSdf sdf(r, radius);
  const std::uint32_t solid = pack_bgra(fill);
  // Deep inside, coverage is 1 and the colour is the fill: blend_rgb(old, fill, 1) is
  // exactly the fill, so those pixels are stored without the blend.
  const float solid_below = border ? -1.5f : -0.5f;
  for (std::int32_t y = c.top; y < c.bottom; ++y) {
    const float qy = sdf.qy(y);
    std::uint32_t* row = canvas.row(y);
    for (std::int32_t x = c.left; x < c.right; ++x) {
      const float d = RoundRectSdf::combine(sdf.qx(x), qy, sdf.r);
      if (d <= solid_below) {
        row[x] = solid;
        continue;
      }
      const float cov = clamp01(0.5f - d);
      if (cov <= 0.0f) continue;
      const Rgb colour = border ? blend_rgb(*border, fill, clamp01(0.5f - (d + 1.0f))) : fill;
      row[x] = blend_pixel(row[x], colour, cov);
    }
  }
}

void draw_aa_dot_buf(Canvas canvas, float cx, float cy, float radius, Rgb colour) {
  if (canvas.empty()) return;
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
  const RoundRectSdf sdf(outline, radius);
  // The alpha of every pixel whose ramp value is 1 (m = 1 gives m·o = o exactly).
  const std::uint32_t full = round_to_channel(1.0f * o * 255.0f);
  for (std::int32_t y = 0; y < canvas.height; ++y) {
    const float qy = sdf.qy(y);
    std::uint32_t* row = canvas.row(y);
    for (std::int32_t x = 0; x < canvas.width; ++x) {
      const float d = RoundRectSdf::combine(sdf.qx(x), qy, sdf.r);
      const std::uint32_t a = d <= -0.6f ? full : round_to_channel(clamp01((0.6f - d) / 1.2f) * o * 255.0f);
      if (a == 0) {
        row[x] = 0;
        continue;
      }
      const std::uint32_t p = row[x];
      if (a == 255) {
        // (c·255 + 127) / 255 = c
        row[x] = 0xFF000000u | (p & 0x00FFFFFFu);
        continue;
      }
      const std::uint32_t r = (((p >> 16) & 0xFFu) * a + 127u) / 255u;
      const std::uint32_t g = (((p >> 8) & 0xFFu) * a + 127u) / 255u;
      const std::uint32_t b = ((p & 0xFFu) * a + 127u) / 255u;
      row[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
}

}  // namespace quillmark
