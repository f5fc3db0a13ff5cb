#include "desktop/ui/render/tray_icon.hpp"

#include "desktop/ui/render/logo_icon.hpp"

namespace quillmark {

TrayIconPixels tray_icon_pixels(Rgb accent) {
  TrayIconPixels out{};
  for (int y = 0; y < TRAY_ICON_SIZE; ++y) {
    // The logo in a 28 × 31 box, two pixels from the left and half a pixel from the top.
    const float v = (static_cast<float>(y) + 0.5f - 0.5f) / 31.0f;
    for (int x = 0; x < TRAY_ICON_SIZE; ++x) {
      const float u = (static_cast<float>(x) + 0.5f - 2.0f) / 28.0f;
      const logo_icon::LogoCoverage s = logo_icon::sample_logo_icon(u, v);
      const float sum = s.hexagon + s.pencil;
      const float a = sum > 0.0f ? (sum < 1.0f ? sum : 1.0f) : 0.0f;
      if (!(a > 0.01f)) continue;
      // Straight colour: the hexagon in the accent, the pencil white.
      auto channel = [&](std::uint8_t accent_channel) {
        return static_cast<std::uint32_t>(
            round_to_channel((static_cast<float>(accent_channel) * s.hexagon + 255.0f * s.pencil) / a));
      };
      const std::uint32_t alpha = round_to_channel(a * 255.0f);
      const std::uint32_t r = (channel(accent.r) * alpha + 127u) / 255u;
      const std::uint32_t g = (channel(accent.g) * alpha + 127u) / 255u;
      const std::uint32_t b = (channel(accent.b) * alpha + 127u) / 255u;
      out[static_cast<std::size_t>(y) * TRAY_ICON_SIZE + x] = alpha << 24 | r << 16 | g << 8 | b;
    }
  }
  return out;
}

}  // namespace quillmark
