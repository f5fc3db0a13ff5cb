#include "desktop/ui/render/color.hpp"

#include <array>
#include <mutex>

#include "core/text.hpp"

namespace quillmark {

namespace {

constexpr Rgb hex(std::uint32_t v) {
  return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

struct ThemeRow {
  std::string_view name;
  Rgb dark_bg_window, dark_bg_hover, dark_bg_keycap, dark_border, dark_accent;
  Rgb light_bg_window, light_bg_hover, light_border, light_accent;
};

// Row 0 is the fallback for any name not listed.
constexpr std::array<ThemeRow, 8> THEME_ROWS = {{
    {"charcoal", hex(0x1E2024), hex(0x2E3238), hex(0x26292E), hex(0x3E424A), hex(0xF97316), hex(0xF8F9FB),
     hex(0xE9ECF0), hex(0xD4D8DE), hex(0xEA580C)},
    {"midnight", hex(0x111827), hex(0x222F44), hex(0x1A2436), hex(0x334155), hex(0x38BDF8), hex(0xF1F5F9),
     hex(0xE0F2FE), hex(0xBAE6FD), hex(0x0284C7)},
    {"emerald", hex(0x0F1D19), hex(0x1C342D), hex(0x152823), hex(0x2A4D43), hex(0x10B981), hex(0xECFDF5),
     hex(0xD1FAE5), hex(0xA7F3D0), hex(0x059669)},
    {"royal", hex(0x181226), hex(0x2A1F42), hex(0x211834), hex(0x3F2F60), hex(0xA855F7), hex(0xF5F3FF),
     hex(0xEDE9FE), hex(0xDDD6FE), hex(0x7C3AED)},
    {"crimson", hex(0x1F1014), hex(0x361C23), hex(0x2A161B), hex(0x4F2933), hex(0xF43F5E), hex(0xFFF1F2),
     hex(0xFFE4E6), hex(0xFECDD3), hex(0xE11D48)},
    {"sunset", hex(0x1F160F), hex(0x36261A), hex(0x2A1E14), hex(0x4F3827), hex(0xF59E0B), hex(0xFFFBEB),
     hex(0xFEF3C7), hex(0xFDE68A), hex(0xD97706)},
    {"ocean", hex(0x0E1C22), hex(0x1A313B), hex(0x14272F), hex(0x274A59), hex(0x06B6D4), hex(0xECFEFF),
     hex(0xCFFAFE), hex(0xA5F3FC), hex(0x0891B2)},
    {"rose", hex(0x1F101C), hex(0x361C31), hex(0x2A1626), hex(0x4F2A48), hex(0xEC4899), hex(0xFDF2F8),
     hex(0xFCE7F3), hex(0xFBCFE8), hex(0xDB2777)},
}};

}  // namespace

namespace {
std::mutex high_contrast_mutex;
std::optional<SystemColours> high_contrast_system;
}  // namespace

void set_high_contrast(std::optional<SystemColours> system) {
  std::lock_guard lock(high_contrast_mutex);
  high_contrast_system = system;
}

std::optional<SystemColours> high_contrast() {
  std::lock_guard lock(high_contrast_mutex);
  return high_contrast_system;
}

ThemeColors high_contrast_colors(const SystemColours& s) {
  ThemeColors c;
  c.bg_window = s.window;
  c.bg_hover = s.button_face;
  c.bg_keycap = s.window;
  c.border_outer = s.window_text;
  c.divider = s.window_text;
  c.text_primary = s.window_text;
  c.text_muted = s.window_text;
  c.accent = s.highlight;
  c.odia_green = s.hot_light;
  return c;
}

ThemeColors resolve_theme_colors(std::string_view mode, std::string_view color_theme) {
  if (const std::optional<SystemColours> system = high_contrast()) return high_contrast_colors(*system);
  const bool light = ascii_iequals(mode, "light");
  const ThemeRow* row = &THEME_ROWS[0];
  for (const ThemeRow& r : THEME_ROWS) {
    if (r.name == color_theme) row = &r;
  }
  ThemeColors c;
  if (light) {
    c.bg_window = row->light_bg_window;
    c.bg_hover = row->light_bg_hover;
    c.bg_keycap = hex(0xFFFFFF);
    c.border_outer = row->light_border;
    c.accent = row->light_accent;
    c.text_primary = hex(0x111827);
    c.text_muted = hex(0x6B7280);
    c.odia_green = hex(0x16A34A);
  } else {
    c.bg_window = row->dark_bg_window;
    c.bg_hover = row->dark_bg_hover;
    c.bg_keycap = row->dark_bg_keycap;
    c.border_outer = row->dark_border;
    c.accent = row->dark_accent;
    c.text_primary = hex(0xF3F4F6);
    c.text_muted = hex(0x9CA3AF);
    c.odia_green = hex(0x4ADE80);
  }
  c.divider = c.border_outer;
  return c;
}

}  // namespace quillmark
