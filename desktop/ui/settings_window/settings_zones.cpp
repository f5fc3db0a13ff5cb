#include "desktop/ui/settings_window/settings_zones.hpp"

#include <algorithm>
#include <cmath>

#include "desktop/ui/kit/work_area.hpp"

namespace quillmark {

namespace {

using Kind = SettingsZone::Kind;

constexpr ZoneRect swatch_rect(std::uint8_t i) {
  constexpr int lefts[2] = {22, 162};
  constexpr int tops[4] = {116, 160, 204, 248};
  const int left = lefts[i % 2];
  const int top = tops[(i / 2) % 4];
  return {left, top, left + 134, top + 36};
}

// The zones a tab shows, in the order the hit test tries them; none overlap.
constexpr SettingsZone HEADER_ZONES[] = {
    SettingsZone::TabTyping,     SettingsZone::TabAppearance, SettingsZone::TabConverter, SettingsZone::TabInfo,
    SettingsZone::TabWords,
    SettingsZone::BtnToggleHook, SettingsZone::BtnQuickTheme, SettingsZone::BtnMinimize,  SettingsZone::BtnClose,
};
constexpr SettingsZone TYPING_ZONES[] = {
    SettingsZone::CmbLayout,        SettingsZone::CmbEncoding,     SettingsZone::CmbSystemFont,
    SettingsZone::BtnRescanFonts,   SettingsZone::ChkAutoApplyFont, SettingsZone::ChkOdiaNumerals,
    SettingsZone::BtnOpenKbdViewer,
};
constexpr SettingsZone APPEARANCE_ZONES[] = {
    SettingsZone::BtnModeDark,    SettingsZone::BtnModeLight,   SettingsZone::Swatch(0),
    SettingsZone::Swatch(1),      SettingsZone::Swatch(2),      SettingsZone::Swatch(3),
    SettingsZone::Swatch(4),      SettingsZone::Swatch(5),      SettingsZone::Swatch(6),
    SettingsZone::Swatch(7),      SettingsZone::ChkTransparent, SettingsZone::BtnOpacityDown,
    SettingsZone::BtnOpacityBar,  SettingsZone::BtnOpacityUp,   SettingsZone::ChkOpaqueHover,
};
constexpr SettingsZone CONVERTER_ZONES[] = {
    SettingsZone::BtnConvSource, SettingsZone::BtnConvSwap,     SettingsZone::BtnConvTarget,
    SettingsZone::BtnConvPaste,  SettingsZone::BtnConvCopy,     SettingsZone::BtnSampleAkruti,
    SettingsZone::BtnSampleUnicode, SettingsZone::BtnConvDocument,
};

constexpr SettingsZone INFO_ZONES[] = {
    SettingsZone::ChkRememberTyping, SettingsZone::ChkStartOn,    SettingsZone::ChkPauseFullScreen,
    SettingsZone::BtnToggleKey,      SettingsZone::BtnOffInFront,
};
constexpr SettingsZone WORDS_ZONES[] = {
    SettingsZone::ChkSuggestWords, SettingsZone::ChkLearnChoices, SettingsZone::ChkBestFirst,
    SettingsZone::BtnLearnWords,   SettingsZone::BtnEditWords,
};

bool inside(const ZoneRect& r, int x, int y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

SettingsZone first_zone_at(std::span<const SettingsZone> zones, int x, int y) {
  for (SettingsZone z : zones) {
    if (inside(settings_zone_rect(z), x, y)) return z;
  }
  return SettingsZone::None;
}

std::uint8_t clamp_opacity(int percent) {
  return static_cast<std::uint8_t>(std::clamp(percent, int{OPACITY_MIN}, int{OPACITY_MAX}));
}

}  // namespace

WindowOrigin settings_window_origin(const Rect& work, Scale scale) {
  const WindowCorner at =
      centred_on_work_area(work, scale.px(SETTINGS_WIDTH), scale.px(SETTINGS_HEIGHT), scale.px(SETTINGS_MARGIN));
  return {at.x, at.y};
}

ZoneRect settings_zone_rect(SettingsZone zone) {
  switch (zone.kind) {
    case Kind::None: return {};
    case Kind::TabTyping: return {126, 6, 218, 32};
    case Kind::TabAppearance: return {220, 6, 298, 32};
    case Kind::TabConverter: return {300, 6, 372, 32};
    case Kind::TabInfo: return {374, 6, 462, 32};
    case Kind::TabWords: return {464, 6, 512, 32};
    case Kind::BtnToggleHook: return {516, 7, 556, 31};
    case Kind::BtnQuickTheme: return {560, 7, 578, 31};
    case Kind::BtnMinimize: return {580, 7, 598, 31};
    case Kind::BtnClose: return {600, 7, 618, 31};
    case Kind::CmbLayout: return {22, 76, 296, 106};
    case Kind::CmbEncoding: return {22, 114, 296, 144};
    case Kind::CmbSystemFont: return {22, 152, 254, 182};
    case Kind::BtnRescanFonts: return {260, 152, 296, 182};
    case Kind::ChkAutoApplyFont: return {22, 190, 296, 220};
    case Kind::ChkOdiaNumerals: return {22, 228, 296, 258};
    case Kind::BtnOpenKbdViewer: return {22, 264, 296, 292};
    case Kind::BtnModeDark: return {22, 76, 156, 106};
    case Kind::BtnModeLight: return {162, 76, 296, 106};
    case Kind::Swatch: return zone.index < 8 ? swatch_rect(zone.index) : ZoneRect{};
    case Kind::ChkTransparent: return {328, 76, 602, 114};
    case Kind::BtnOpacityDown: return {328, 150, 362, 178};
    case Kind::BtnOpacityBar: return {368, 152, 562, 176};
    case Kind::BtnOpacityUp: return {568, 150, 602, 178};
    case Kind::ChkOpaqueHover: return {328, 194, 602, 232};
    case Kind::BtnConvSource: return {22, 54, 184, 84};
    case Kind::BtnConvSwap: return {190, 54, 222, 84};
    case Kind::BtnConvTarget: return {228, 54, 390, 84};
    case Kind::BtnConvPaste: return {398, 54, 502, 84};
    case Kind::BtnConvCopy: return {508, 54, 602, 84};
    case Kind::BtnSampleAkruti: return {22, 260, 156, 290};
    case Kind::BtnSampleUnicode: return {162, 260, 296, 290};
    // In the output panel's label row.
    case Kind::BtnConvDocument: return {458, 95, 596, 117};
    case Kind::ChkSuggestWords: return {22, 76, 296, 106};
    case Kind::ChkLearnChoices: return {22, 114, 296, 144};
    case Kind::ChkBestFirst: return {22, 152, 296, 182};
    // The Words tab's right card, under the word count and its line.
    case Kind::BtnLearnWords: return {328, 148, 602, 178};
    case Kind::BtnEditWords: return {328, 186, 602, 216};
    // The Info tab's right card, under its title.
    case Kind::ChkRememberTyping: return {328, 76, 602, 106};
    case Kind::ChkStartOn: return {328, 112, 602, 142};
    case Kind::ChkPauseFullScreen: return {328, 148, 602, 178};
    case Kind::BtnToggleKey: return {328, 184, 602, 214};
    case Kind::BtnOffInFront: return {328, 220, 602, 250};
  }
  return {};
}

std::optional<std::size_t> settings_zone_tab(SettingsZone zone) {
  switch (zone.kind) {
    case Kind::CmbLayout:
    case Kind::CmbEncoding:
    case Kind::CmbSystemFont:
    case Kind::BtnRescanFonts:
    case Kind::ChkAutoApplyFont:
    case Kind::ChkOdiaNumerals:
    case Kind::BtnOpenKbdViewer: return 0;
    case Kind::BtnModeDark:
    case Kind::BtnModeLight:
    case Kind::Swatch:
    case Kind::ChkTransparent:
    case Kind::BtnOpacityDown:
    case Kind::BtnOpacityBar:
    case Kind::BtnOpacityUp:
    case Kind::ChkOpaqueHover: return 1;
    case Kind::BtnConvSource:
    case Kind::BtnConvSwap:
    case Kind::BtnConvTarget:
    case Kind::BtnConvPaste:
    case Kind::BtnConvCopy:
    case Kind::BtnSampleAkruti:
    case Kind::BtnSampleUnicode:
    case Kind::BtnConvDocument: return 2;
    case Kind::ChkSuggestWords:
    case Kind::ChkLearnChoices:
    case Kind::ChkBestFirst:
    case Kind::BtnLearnWords:
    case Kind::BtnEditWords: return 4;
    case Kind::ChkRememberTyping:
    case Kind::ChkStartOn:
    case Kind::ChkPauseFullScreen:
    case Kind::BtnToggleKey:
    case Kind::BtnOffInFront: return 3;
    default: return std::nullopt;
  }
}

std::span<const SettingsZone> settings_header_zones() { return HEADER_ZONES; }

std::span<const SettingsZone> settings_tab_zones(std::size_t tab) {
  switch (tab) {
    case 0: return TYPING_ZONES;
    case 1: return APPEARANCE_ZONES;
    case 2: return CONVERTER_ZONES;
    case 3: return INFO_ZONES;
    case 4: return WORDS_ZONES;
    default: return {};
  }
}

SettingsZone hit_test_settings_zone(std::size_t tab, int x, int y) {
  if (SettingsZone z = first_zone_at(settings_header_zones(), x, y); z != SettingsZone::None) return z;
  return first_zone_at(settings_tab_zones(tab), x, y);
}

ZoneLook settings_zone_look(SettingsZone zone, SettingsZone hover, SettingsZone pressed) {
  if (zone == SettingsZone::None || hover != zone) return {};
  if (pressed == zone) return {false, true};
  return {pressed == SettingsZone::None, false};
}

const std::array<ThemeSwatch, 8> THEME_SWATCHES = {{
    {"charcoal", "Charcoal", {0xF9, 0x73, 0x16}},
    {"midnight", "Midnight", {0x38, 0xBD, 0xF8}},
    {"emerald", "Emerald", {0x10, 0xB9, 0x81}},
    {"royal", "Royal", {0xA8, 0x55, 0xF7}},
    {"crimson", "Crimson", {0xF4, 0x3F, 0x5E}},
    {"sunset", "Sunset", {0xF5, 0x9E, 0x0B}},
    {"ocean", "Ocean", {0x06, 0xB6, 0xD4}},
    {"rose", "Rose", {0xEC, 0x48, 0x99}},
}};

// --- opacity

std::uint8_t opacity_after_step_down(std::uint8_t percent) {
  return clamp_opacity(std::max(int{percent} - OPACITY_STEP, 0));
}

std::uint8_t opacity_after_step_up(std::uint8_t percent) {
  return clamp_opacity(std::min(int{percent} + OPACITY_STEP, 255));
}

std::uint8_t opacity_at_slider_x(int x) {
  const float t = static_cast<float>(std::clamp(x - OPACITY_SLIDER_LEFT, 0, OPACITY_SLIDER_SPAN)) /
                  static_cast<float>(OPACITY_SLIDER_SPAN);
  // std::lround: half-way values away from zero, so the middle of the track gives 66.
  return clamp_opacity(static_cast<int>(std::lround(35.0f + 61.0f * t)));
}

int opacity_fill_width(std::uint8_t percent) {
  const int p = clamp_opacity(percent);
  return static_cast<int>(std::lround(190.0f * static_cast<float>(p - OPACITY_MIN) / 61.0f));
}

}  // namespace quillmark

namespace quillmark {

std::uint8_t swatch_index_of(std::string_view color_theme) {
  for (std::size_t i = 0; i < THEME_SWATCHES.size(); ++i)
    if (THEME_SWATCHES[i].key == color_theme) return static_cast<std::uint8_t>(i);
  return 0;
}

}  // namespace quillmark
