#include <gtest/gtest.h>

#include <cstdint>

#include "desktop/ui/render/color.hpp"

namespace quillmark {
namespace {

// Narrowing to uint8_t drops the higher bits, so no masks are needed: 0x1E2024 gives 0x1E, then
// 0x1E20 cut to 0x20, then 0x24.
constexpr Rgb rgb(std::uint32_t v) {
  return Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// There is no light keycap column because expected_light uses white for it in each theme.
struct PaletteRow {
  const char* theme;
  std::uint32_t dark_bg, dark_hover, dark_keycap, dark_border, dark_accent;
  std::uint32_t light_bg, light_hover, light_border, light_accent;
};

// Typed in from the design table, independently of the implementation.
const PaletteRow ROWS[] = {
    {"charcoal", 0x1E2024, 0x2E3238, 0x26292E, 0x3E424A, 0xF97316, 0xF8F9FB, 0xE9ECF0, 0xD4D8DE, 0xEA580C},
    {"midnight", 0x111827, 0x222F44, 0x1A2436, 0x334155, 0x38BDF8, 0xF1F5F9, 0xE0F2FE, 0xBAE6FD, 0x0284C7},
    {"emerald", 0x0F1D19, 0x1C342D, 0x152823, 0x2A4D43, 0x10B981, 0xECFDF5, 0xD1FAE5, 0xA7F3D0, 0x059669},
    {"royal", 0x181226, 0x2A1F42, 0x211834, 0x3F2F60, 0xA855F7, 0xF5F3FF, 0xEDE9FE, 0xDDD6FE, 0x7C3AED},
    {"crimson", 0x1F1014, 0x361C23, 0x2A161B, 0x4F2933, 0xF43F5E, 0xFFF1F2, 0xFFE4E6, 0xFECDD3, 0xE11D48},
    {"sunset", 0x1F160F, 0x36261A, 0x2A1E14, 0x4F3827, 0xF59E0B, 0xFFFBEB, 0xFEF3C7, 0xFDE68A, 0xD97706},
    {"ocean", 0x0E1C22, 0x1A313B, 0x14272F, 0x274A59, 0x06B6D4, 0xECFEFF, 0xCFFAFE, 0xA5F3FC, 0x0891B2},
    {"rose", 0x1F101C, 0x361C31, 0x2A1626, 0x4F2A48, 0xEC4899, 0xFDF2F8, 0xFCE7F3, 0xFBCFE8, 0xDB2777},
};

ThemeColors expected_dark(const PaletteRow& r) {
  // Filled by position, so the order must follow the declaration of ThemeColors. The border colour
  // goes into two neighbouring fields.
  return ThemeColors{rgb(r.dark_bg),     rgb(r.dark_hover), rgb(r.dark_keycap), rgb(r.dark_border), rgb(r.dark_border),
                     rgb(0xF3F4F6),      rgb(0x9CA3AF),     rgb(r.dark_accent), rgb(0x4ADE80)};
}
ThemeColors expected_light(const PaletteRow& r) {
  return ThemeColors{rgb(r.light_bg),    rgb(r.light_hover), rgb(0xFFFFFF), rgb(r.light_border), rgb(r.light_border),
                     rgb(0x111827),      rgb(0x6B7280),      rgb(r.light_accent), rgb(0x16A34A)};
}

TEST(ThemePalette, EveryThemeInBothModes) {
  for (const PaletteRow& row : ROWS) {
    SCOPED_TRACE(row.theme);
    EXPECT_EQ(resolve_theme_colors("dark", row.theme), expected_dark(row));
    EXPECT_EQ(resolve_theme_colors("light", row.theme), expected_light(row));
  }
}

TEST(ThemePalette, ModeIsLightOnlyForLightInAnyAsciiCase) {
  const struct {
    const char* mode;
    bool light;
  } cases[] = {{"light", true}, {"LIGHT", true}, {"Light", true}, {"lIgHt", true}, {"", false},
               {"dark", false}, {"Dark", false}, {"lite", false}, {"light ", false}, {" light", false},
               {"lights", false}, {"anything", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Index 6 is the "ocean" row; a row inserted before it breaks this test.
    EXPECT_EQ(resolve_theme_colors(c.mode, "ocean"), c.light ? expected_light(ROWS[6]) : expected_dark(ROWS[6]));
  }
}

TEST(ThemePalette, UnknownOrMiscasedThemeFallsBackToCharcoal) {
  // Unlike the mode, the theme name is matched with its case and spaces intact, so "Ocean" does
  // not find "ocean".
  for (const char* theme : {"Ocean", "MIDNIGHT", "midnight ", " rose", "", "purple", "Charcoal"}) {
    SCOPED_TRACE(theme);
    EXPECT_EQ(resolve_theme_colors("dark", theme), expected_dark(ROWS[0]));
    EXPECT_EQ(resolve_theme_colors("light", theme), expected_light(ROWS[0]));
  }
}

TEST(Colors, HighContrastGivesEveryWindowTheSystemsColoursWhateverTheAppearance) {
  const SystemColours system{Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{0, 255, 255}, Rgb{16, 16, 16}, Rgb{255, 255, 0}};
  const ThemeColors hc = high_contrast_colors(system);
  EXPECT_EQ(hc.bg_window, system.window);
  EXPECT_EQ(hc.bg_keycap, system.window);
  EXPECT_EQ(hc.bg_hover, system.button_face);
  // Nothing dimmed: borders, dividers and muted texts take the window's text colour.
  for (Rgb c : {hc.text_primary, hc.text_muted, hc.border_outer, hc.divider}) EXPECT_EQ(c, system.window_text);
  EXPECT_EQ(hc.accent, system.highlight);
  EXPECT_EQ(hc.odia_green, system.hot_light);

  const ThemeColors dark_rose = resolve_theme_colors("dark", "rose");
  set_high_contrast(system);
  EXPECT_EQ(high_contrast(), system);
  for (const char* mode : {"dark", "light"})
    for (const char* theme : {"charcoal", "rose", "plaid"}) EXPECT_EQ(resolve_theme_colors(mode, theme), hc);
  set_high_contrast(std::nullopt);
  EXPECT_EQ(resolve_theme_colors("dark", "rose"), dark_rose);
}

}  // namespace
}  // namespace quillmark
