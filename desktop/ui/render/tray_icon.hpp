#pragma once
// The pixels of the tray icon: the logo with the hexagon in the accent colour and a
// white pencil, premultiplied, on a transparent square of the small-icon size (32 × 32
// as designed; 16, 20, 24, 32 at 100 to 200 %), drawn at that size rather than shrunk.
#include <array>
#include <cstdint>
#include <vector>

#include "desktop/ui/render/color.hpp"

namespace quillmark {

inline constexpr int TRAY_ICON_SIZE = 32;
inline constexpr int TRAY_ICON_MAX_SIZE = 256;
using TrayIconPixels = std::array<std::uint32_t, TRAY_ICON_SIZE * TRAY_ICON_SIZE>;

// Rows top first, words 0xAARRGGBB with premultiplied colour.
TrayIconPixels tray_icon_pixels(Rgb accent);
// The same picture on a size × size square (size 1 to TRAY_ICON_MAX_SIZE); at 32 it
// is tray_icon_pixels(accent).
std::vector<std::uint32_t> tray_icon_pixels(Rgb accent, int size);

}  // namespace quillmark
