#pragma once
// The native settings window's geometry, apart from the platform: its size and place,
// where each zone is on which tab, how a zone looks under the pointer, the colour
// swatches and the opacity slider's arithmetic.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "desktop/ui/render/geometry.hpp"
#include "desktop/ui/render/color.hpp"
#include "desktop/ui/render/dpi.hpp"
#include "desktop/ui/settings_window/settings_zone.hpp"

namespace quillmark {

inline constexpr int SETTINGS_WIDTH = 624;
inline constexpr int SETTINGS_HEIGHT = 336;
inline constexpr float SETTINGS_RADIUS = 6.0f;
inline constexpr std::string_view SETTINGS_WINDOW_TITLE = "Quillmark Odia \u2014 Settings";
inline constexpr std::size_t SETTINGS_TAB_COUNT = 5;

// Where an opening places a window that is not shown (pixels): centred, at its scale, on
// the work area of the bar's monitor, never closer than 10 units to its top-left corner.
inline constexpr int SETTINGS_MARGIN = 10;
struct WindowOrigin {
  int x = 0;
  int y = 0;
  friend bool operator==(const WindowOrigin&, const WindowOrigin&) = default;
};
WindowOrigin settings_window_origin(const Rect& work, Scale scale);

// --- zones

// The zone's rectangle in window pixels (right and bottom exclusive); all zero for None.
ZoneRect settings_zone_rect(SettingsZone zone);
// The tab a zone belongs to; none for the header zones, which every tab shows.
std::optional<std::size_t> settings_zone_tab(SettingsZone zone);
// The header's zones (the tab strip, then its buttons) and a tab's own, in the order
// they read; none for a tab past the last.
std::span<const SettingsZone> settings_header_zones();
std::span<const SettingsZone> settings_tab_zones(std::size_t tab);
// The zone at a window point: the header zones on every tab, the tab's own zones, None
// elsewhere (and everywhere below the header for a tab past the last).
SettingsZone hit_test_settings_zone(std::size_t tab, int x, int y);

// A zone is drawn pressed while the button that went down on it is still over it, and
// hovered while the pointer is over it and no other zone holds the press.
struct ZoneLook {
  bool hovered = false;
  bool pressed = false;
};
ZoneLook settings_zone_look(SettingsZone zone, SettingsZone hover, SettingsZone pressed);

// --- colour themes

struct ThemeSwatch {
  std::string_view key;  // stored in color_theme
  std::string_view label;
  Rgb dot;
};
extern const std::array<ThemeSwatch, 8> THEME_SWATCHES;
// The swatch of a stored colour theme; the first for a name none has.
std::uint8_t swatch_index_of(std::string_view color_theme);

// --- opacity arithmetic (results always within 35..96)

inline constexpr std::uint8_t OPACITY_MIN = 35;
inline constexpr std::uint8_t OPACITY_MAX = 96;
inline constexpr std::uint8_t OPACITY_STEP = 6;
// The slider track's active span: x from 368, 194 pixels wide.
inline constexpr int OPACITY_SLIDER_LEFT = 368;
inline constexpr int OPACITY_SLIDER_SPAN = 194;

std::uint8_t opacity_after_step_down(std::uint8_t percent);
std::uint8_t opacity_after_step_up(std::uint8_t percent);
std::uint8_t opacity_at_slider_x(int x);
// Width in pixels of the track's accent fill for a stored percentage (0..190).
int opacity_fill_width(std::uint8_t percent);

}  // namespace quillmark
