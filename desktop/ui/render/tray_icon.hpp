#pragma once
// The pixels of the tray icon: the logo with the hexagon in the accent colour and a
// white pencil (or, with Odia off, grey and cut out), premultiplied, on a transparent square of the small-icon size (32 × 32
// as designed; 16, 20, 24, 32 at 100 to 200 %), drawn at that size rather than shrunk.
#include <array>
#include <cstdint>
#include <vector>

#include "desktop/ui/render/color.hpp"

namespace quillmark {

inline constexpr int TRAY_ICON_SIZE = 32;
inline constexpr int TRAY_ICON_MAX_SIZE = 256;
using TrayIconPixels = std::array<std::uint32_t, TRAY_ICON_SIZE * TRAY_ICON_SIZE>;

// Whether Odia is on shows on the icon, for a user with the bar hidden: on, the logo in
// the theme's accent with its white pencil; off, a grey hexagon with the pencil cut out
// of it, told apart by its shape as well as its colour, on light and dark taskbars alike.
inline constexpr Rgb TRAY_ICON_OFF_GREY{0x8A, 0x8F, 0x98};

// Rows top first, words 0xAARRGGBB with premultiplied colour.
TrayIconPixels tray_icon_pixels(Rgb accent, bool odia_on = true);
// The same picture on a size × size square (size 1 to TRAY_ICON_MAX_SIZE); at 32 it
// is tray_icon_pixels(accent, odia_on).
std::vector<std::uint32_t> tray_icon_pixels(Rgb accent, int size, bool odia_on = true);

}  // namespace quillmark
