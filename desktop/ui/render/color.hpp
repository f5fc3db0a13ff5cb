#pragma once
// Colours of the drawing kit. A pixel word read as a little-endian integer is
// 0xAARRGGBB (bytes blue, green, red, alpha in memory), the layout of a 32-bit DIB.
#include <cstdint>

#include "desktop/settings/appearance.hpp"

namespace quillmark {

// Rounds half away from zero and clamps to 0..255 (NaN gives 0). Adding 0.5 in double
// is exact for every float below 256, so truncating gives std::round's result without
// a library call in the per-pixel loops.
constexpr std::uint8_t round_to_channel(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(v) + 0.5));
}

constexpr std::uint32_t pack_bgra(Rgb c) {
  return 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 |
         static_cast<std::uint32_t>(c.b);
}

// The colour of a pixel word; its alpha byte is ignored.
constexpr Rgb unpack_rgb(std::uint32_t pixel) {
  return Rgb{static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
             static_cast<std::uint8_t>(pixel)};
}

// The platform colour value (COLORREF): red in the lowest byte.
constexpr std::uint32_t gdi_color(Rgb c) {
  return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
         static_cast<std::uint32_t>(c.b) << 16;
}

// a·(1 − t) + b·t per channel, t clamped to 0..1 (NaN as 0), in single precision.
constexpr Rgb blend_rgb(Rgb a, Rgb b, float t) {
  t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
  const float s = 1.0f - t;
  return Rgb{round_to_channel(static_cast<float>(a.r) * s + static_cast<float>(b.r) * t),
             round_to_channel(static_cast<float>(a.g) * s + static_cast<float>(b.g) * t),
             round_to_channel(static_cast<float>(a.b) * s + static_cast<float>(b.b) * t)};
}

inline constexpr Rgb WHITE{255, 255, 255};

}  // namespace quillmark
