#pragma once
// Colours of the drawing kit and the themes' palettes. A pixel word read as a
// little-endian integer is 0xAARRGGBB (bytes blue, green, red, alpha in memory), the
// layout of a 32-bit DIB.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmark {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct ThemeColors {
  Rgb bg_window;
  Rgb bg_hover;
  Rgb bg_keycap;
  Rgb border_outer;
  Rgb divider;
  Rgb text_primary;
  Rgb text_muted;
  Rgb accent;
  Rgb odia_green;
  friend bool operator==(const ThemeColors&, const ThemeColors&) = default;
};

// The palette of an appearance's mode and colour theme: light only for "light" in any
// ASCII case; a theme name not listed (names match exactly) gives charcoal's. While a
// high-contrast theme is on, the system's colours instead, whatever the appearance.
ThemeColors resolve_theme_colors(std::string_view mode, std::string_view color_theme);

// The colours of the system's high-contrast theme (GetSysColor), by their role.
struct SystemColours {
  Rgb window;          // COLOR_WINDOW
  Rgb window_text;     // COLOR_WINDOWTEXT
  Rgb highlight;       // COLOR_HIGHLIGHT
  Rgb button_face;     // COLOR_BTNFACE
  Rgb hot_light;       // COLOR_HOTLIGHT
  friend bool operator==(const SystemColours&, const SystemColours&) = default;
};
// Every window's palette in high contrast: the window's background and text, its text for
// borders and muted texts too (nothing dimmed), the highlight as the accent.
ThemeColors high_contrast_colors(const SystemColours& system);
// Set by the bar thread when high contrast is switched on or off (none: off), read by
// every paint through resolve_theme_colors.
void set_high_contrast(std::optional<SystemColours> system);
std::optional<SystemColours> high_contrast();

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

// Every window's close button is red: filled while pressed, tinted under the pointer
// (close_hover_fill), its glyph lighter under the pointer.
inline constexpr Rgb CLOSE_PRESSED{0xDC, 0x26, 0x26};
inline constexpr Rgb CLOSE_HOVER_TINT{0xEF, 0x44, 0x44};
inline constexpr Rgb CLOSE_GLYPH_HOVER{0xF8, 0x71, 0x71};
constexpr Rgb close_hover_fill(const ThemeColors& t) { return blend_rgb(t.bg_hover, CLOSE_HOVER_TINT, 0.22f); }

}  // namespace quillmark
