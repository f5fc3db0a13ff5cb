#include "desktop/ui/render/tray_icon.hpp"

#include <algorithm>

#include "desktop/ui/render/logo_icon.hpp"

namespace quillmark {

namespace {

// The logo in a 28 × 31 box (of 32), two pixels from the left and half a pixel from
// the top, at the square's size.
void draw_tray_icon(Rgb accent, int size, bool odia_on, std::uint32_t* out) {
  const float k = static_cast<float>(size) / static_cast<float>(TRAY_ICON_SIZE);
  const float box_w = 28.0f * k, box_h = 31.0f * k, left = 2.0f * k, top = 0.5f * k;
  for (int y = 0; y < size; ++y) {
    const float v = (static_cast<float>(y) + 0.5f - top) / box_h;
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f - left) / box_w;
      logo_icon::LogoCoverage s = logo_icon::sample_logo_icon(u, v);
      if (!odia_on) s.pencil = 0.0f;  // the pencil's place stays clear
      const Rgb hexagon = odia_on ? accent : TRAY_ICON_OFF_GREY;
      const float sum = s.hexagon + s.pencil;
      const float a = sum > 0.0f ? (sum < 1.0f ? sum : 1.0f) : 0.0f;
      if (!(a > 0.01f)) continue;
      // Straight colour: the hexagon in the accent, the pencil white.
      auto channel = [&](std::uint8_t accent_channel) {
        return static_cast<std::uint32_t>(
            round_to_channel((static_cast<float>(accent_channel) * s.hexagon + 255.0f * s.pencil) / a));
      };
      const std::uint32_t alpha = round_to_channel(a * 255.0f);
      const std::uint32_t r = (channel(hexagon.r) * alpha + 127u) / 255u;
      const std::uint32_t g = (channel(hexagon.g) * alpha + 127u) / 255u;
      const std::uint32_t b = (channel(hexagon.b) * alpha + 127u) / 255u;
      out[static_cast<std::size_t>(y) * size + x] = alpha << 24 | r << 16 | g << 8 | b;
    }
  }
}

}  // namespace

TrayIconPixels tray_icon_pixels(Rgb accent, bool odia_on) {
  TrayIconPixels out{};
  draw_tray_icon(accent, TRAY_ICON_SIZE, odia_on, out.data());
  return out;
}

std::vector<std::uint32_t> tray_icon_pixels(Rgb accent, int size, bool odia_on) {
  size = std::clamp(size, 1, TRAY_ICON_MAX_SIZE);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size) * size, 0u);
  draw_tray_icon(accent, size, odia_on, out.data());
  return out;
}

}  // namespace quillmark
