// Every window's picture at the display scales users run: at 100 % exactly the pixels
// it always had; at 125, 150 and 200 % the same picture at the real pixel size, with
// the zones still tiling (a pixel hit-tests to the zone drawn there) and nothing cut off.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/ui/bar/bar_paint.hpp"
#include "desktop/ui/bar/bar_state.hpp"
#include "desktop/ui/exit_confirm/exit_confirm.hpp"
#include "desktop/ui/keyboard_viewer/keyboard_viewer.hpp"
#include "desktop/ui/settings_window/settings_actions.hpp"
#include "desktop/ui/settings_window/settings_scene.hpp"
#include "desktop/ui/settings_window/settings_zones.hpp"

namespace quillmark {
namespace {

constexpr int DPIS[] = {96, 120, 144, 192};

std::uint64_t fnv1a(const PixelBuffer& buf) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint32_t p : buf.pixels) {
    for (int i = 0; i < 4; ++i) {
      h ^= (p >> (8 * i)) & 0xFFu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

ThemeColors dark() { return resolve_theme_colors("dark", "charcoal"); }

// Text widths as a font of 7 units per character would measure them at the scale,
// handed back in units the way the shells do.
MeasureInFont measure_at(Scale s) {
  return [s](FontRole, std::string_view text) { return s.width_to_units(s.px(7) * static_cast<int>(text.size())); };
}

BarState bar_state(HitZone hovered) {
  BarState s;
  s.shown.config.enabled = true;
  s.expand_progress = 1.0f;
  s.pointer.hover = hovered;
  s.shown.word.raw_word = "mun";
  s.shown.word.candidates = {std::string("a"), std::string("b")};
  return s;
}

PixelBuffer bar_pixels(HitZone hovered, Scale s) {
  const BarScene scene = build_bar_scene(bar_state(hovered), dark(), measure_at(s));
  PixelBuffer buf(s.px(BAR_WIDTH), s.px(BAR_HEIGHT));
  paint_scene_shapes(buf.canvas(s), scene);
  finalize_premultiplied_alpha(buf.canvas(s), bar_layer(scene));
  return buf;
}

PixelBuffer confirm_pixels(Scale scale) {
  ConfirmSnapshot s;
  s.hover = ConfirmZone::CancelBtn;
  PixelBuffer buf(scale.px(CONFIRM_WIDTH), scale.px(CONFIRM_HEIGHT));
  paint_scene_shapes(buf.canvas(scale), confirm_scene(dark(), s));
  finalize_premultiplied_alpha(buf.canvas(scale), confirm_layer(s));
  return buf;
}

PixelBuffer viewer_pixels(Scale s) {
  KbdView v;
  v.close.hover = true;
  PixelBuffer buf(s.px(KBD_WIDTH), s.px(KBD_HEIGHT));
  paint_scene_shapes(buf.canvas(s), keyboard_viewer_scene(dark(), v, [](FontRole, std::string_view) { return 0; }));
  finalize_premultiplied_alpha(buf.canvas(s), KBD_LAYER);
  return buf;
}

SettingsView settings_view(std::size_t tab) {
  SettingsView v;
  v.appearance.mode = "dark";
  v.colors = dark();
  v.tab = tab;
  v.active_font = "Noto Sans Oriya";
  return v;
}

PixelBuffer settings_pixels(std::size_t tab, Scale s) {
  PixelBuffer buf(s.px(SETTINGS_WIDTH), s.px(SETTINGS_HEIGHT));
  paint_scene_shapes(buf.canvas(s), build_settings_scene(settings_view(tab)));
  finalize_premultiplied_alpha(buf.canvas(s), SETTINGS_LAYER);
  return buf;
}

// The pictures as they were drawn before the windows scaled, pixel for pixel.
TEST(ScaledScenes, At100PercentEveryWindowIsUnchanged) {
  EXPECT_EQ(fnv1a(bar_pixels(HitZone::None, SCALE_100)), 0xb735e1a2e6123c23ull);
  EXPECT_EQ(fnv1a(bar_pixels(HitZone::CloseBar, SCALE_100)), 0xfeb5f6ff12e858b7ull);
  EXPECT_EQ(fnv1a(confirm_pixels(SCALE_100)), 0xe49180a0fcdc2956ull);
  EXPECT_EQ(fnv1a(viewer_pixels(SCALE_100)), 0x3c249fa998a1ccbbull);
  // Every tab as it is since the header gained "Words" (the converter's since "Convert a document…", the
  // info tab's since its preferences card, the words tab's since its two buttons).
  const std::uint64_t settings[] = {0x5be15bb16fc86a0eull, 0x68b1d0223176d2e2ull, 0x5effc8b61f28585aull, 0xfb3b830d04456842ull, 0xfc123a18130ca65aull};
  for (std::size_t tab = 0; tab < SETTINGS_TAB_COUNT; ++tab) EXPECT_EQ(fnv1a(settings_pixels(tab, SCALE_100)), settings[tab]) << tab;
}

// For every pixel of a window: the zone the shell finds there (the pixel in units, then
// the unit hit test) is the one zone whose scaled rectangle holds the pixel.
template <class Zone, class HitTest>
void expect_zones_tile(Scale s, int width, int height, const std::vector<std::pair<Zone, Rect>>& zones, Zone none,
                       HitTest&& hit_test, const char* window) {
  int mismatches = 0;
  for (int y = 0; y < s.px(height); ++y) {
    for (int x = 0; x < s.px(width); ++x) {
      Zone drawn = none;
      int holders = 0;
      for (const auto& [zone, r] : zones) {
        if (pt_in_rect(s.rect(r), x, y)) {
          drawn = zone;
          ++holders;
        }
      }
      if (holders > 1 || hit_test(s.to_units(x), s.to_units(y)) != drawn) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0) << window << " at " << s.dpi;
  for (const auto& [zone, r] : zones) {
    const Rect p = s.rect(r);
    EXPECT_TRUE(p.left < p.right && p.top < p.bottom && p.right <= s.px(width) && p.bottom <= s.px(height))
        << window << " zone ending at " << r.right << "," << r.bottom << " at " << s.dpi;
  }
}

TEST(ScaledScenes, ZonesTileAtEveryScale) {
  std::vector<std::pair<HitZone, Rect>> bar;
  for (HitZone z : {HitZone::BrandIcon, HitZone::ToggleOdia, HitZone::LayoutDropdown, HitZone::EncodingDropdown,
                    HitZone::ToggleKeyboardMap, HitZone::OpenSettings, HitZone::MinimizeBar, HitZone::CloseBar}) {
    bar.emplace_back(z, hit_zone_rect(z));
  }
  const std::vector<std::pair<ConfirmZone, Rect>> confirm = {
      {ConfirmZone::CancelBtn, confirm_zone_rect(ConfirmZone::CancelBtn)},
      {ConfirmZone::ConfirmExitBtn, confirm_zone_rect(ConfirmZone::ConfirmExitBtn)}};
  const std::vector<std::pair<bool, Rect>> viewer = {{true, KBD_CLOSE_ZONE}};
  for (int dpi : DPIS) {
    const Scale s{dpi};
    expect_zones_tile(s, BAR_WIDTH, BAR_HEIGHT, bar, HitZone::None, hit_test_zone, "bar");
    expect_zones_tile(s, CONFIRM_WIDTH, CONFIRM_HEIGHT, confirm, ConfirmZone::None, hit_test_confirm_zone, "confirm");
    expect_zones_tile(s, KBD_WIDTH, KBD_HEIGHT, viewer, false, in_kbd_close_zone, "viewer");
    for (std::size_t tab = 0; tab < SETTINGS_TAB_COUNT; ++tab) {
      std::vector<std::pair<SettingsZone, Rect>> zones;
      for (int k = 1; k <= static_cast<int>(SettingsZone::Kind::BtnOffInFront); ++k) {
        const auto kind = static_cast<SettingsZone::Kind>(k);
        const int copies = kind == SettingsZone::Kind::Swatch ? 8 : 1;
        for (int i = 0; i < copies; ++i) {
          const SettingsZone z = kind == SettingsZone::Kind::Swatch ? SettingsZone::Swatch(static_cast<std::uint8_t>(i))
                                                                    : SettingsZone(kind);
          const std::optional<std::size_t> on = settings_zone_tab(z);
          if (!on || *on == tab) zones.emplace_back(z, settings_zone_rect(z));
        }
      }
      expect_zones_tile(s, SETTINGS_WIDTH, SETTINGS_HEIGHT, zones, SettingsZone::None,
                        [tab](int x, int y) { return hit_test_settings_zone(tab, x, y); }, "settings");
    }
  }
}

// The colour at a unit point's pixel at the scale (the pixel its centre falls in).
Rgb colour_at(const PixelBuffer& buf, Scale s, float ux, float uy) {
  const int x = static_cast<int>(s.pxf(ux));
  const int y = static_cast<int>(s.pxf(uy));
  return unpack_rgb(buf.pixels[static_cast<std::size_t>(y) * buf.width + x]);
}
std::uint32_t alpha_at(const PixelBuffer& buf, int x, int y) {
  return buf.pixels[static_cast<std::size_t>(y) * buf.width + x] >> 24;
}

// The same picture, larger: the middle of every zone and of the panel has the colour it
// has at 100 %, and the panel reaches the window's scaled edges on every side, so no
// part of it is cut off at the old size.
TEST(ScaledScenes, TheScaledPictureIsThe100PercentPictureLargerAndComplete) {
  struct Window {
    const char* name;
    std::function<PixelBuffer(Scale)> paint;
    std::vector<Rect> probes;  // unit rectangles whose middles are compared
  };
  std::vector<Rect> bar_probes = {rect(100, 34, 200, 48)};
  for (HitZone z : {HitZone::ToggleOdia, HitZone::LayoutDropdown, HitZone::CloseBar}) bar_probes.push_back(hit_zone_rect(z));
  const Window windows[] = {
      {"bar hovered on close", [](Scale s) { return bar_pixels(HitZone::CloseBar, s); }, bar_probes},
      {"confirm", confirm_pixels,
       {confirm_zone_rect(ConfirmZone::CancelBtn), confirm_zone_rect(ConfirmZone::ConfirmExitBtn), rect(60, 80, 140, 88)}},
      {"viewer", viewer_pixels, {KBD_CLOSE_ZONE, kbd_keycap_rect(0, 0), kbd_keycap_rect(6, 5)}},
      {"settings appearance", [](Scale s) { return settings_pixels(1, s); },
       {settings_zone_rect(SettingsZone::BtnModeDark), settings_zone_rect(SettingsZone::ChkTransparent),
        settings_zone_rect(SettingsZone::TabAppearance)}},
  };
  for (const Window& w : windows) {
    const PixelBuffer base = w.paint(SCALE_100);
    for (int dpi : DPIS) {
      const Scale s{dpi};
      const PixelBuffer scaled = w.paint(s);
      for (const Rect& r : w.probes) {
        const float mx = (static_cast<float>(r.left) + static_cast<float>(r.right)) / 2.0f;
        const float my = (static_cast<float>(r.top) + static_cast<float>(r.bottom)) / 2.0f;
        EXPECT_EQ(colour_at(scaled, s, mx, my), colour_at(base, SCALE_100, mx, my)) << w.name << " at " << dpi;
      }
      const int mid_x = scaled.width / 2, mid_y = scaled.height / 2;
      EXPECT_GT(alpha_at(scaled, mid_x, 0), 0u) << w.name << " top edge at " << dpi;
      EXPECT_GT(alpha_at(scaled, mid_x, scaled.height - 1), 0u) << w.name << " bottom edge at " << dpi;
      EXPECT_GT(alpha_at(scaled, 0, mid_y), 0u) << w.name << " left edge at " << dpi;
      EXPECT_GT(alpha_at(scaled, scaled.width - 1, mid_y), 0u) << w.name << " right edge at " << dpi;
    }
  }
}

// The strip lays its chips out from widths measured at the real size: every chip's
// pixels hold its text and its padding, and the chips stay inside the strip.
TEST(ScaledScenes, CandidateChipsHoldTheirTextAtEveryScale) {
  BarState snap;
  snap.shown.config.enabled = true;
  snap.expand_progress = 1.0f;
  snap.shown.word.raw_word = "khaibi";
  snap.shown.word.candidates = {std::string("one"), std::string("three"), std::string("fifteen"), std::string("x")};
  for (int dpi : DPIS) {
    const Scale s{dpi};
    const StripLayout strip = layout_strip(snap, dark(), measure_at(s));
    ASSERT_GE(strip.texts.size(), 3u) << dpi;
    for (std::size_t i = 1; i < strip.texts.size(); ++i) {
      const SceneText& chip = strip.texts[i];
      const Rect p = s.rect(chip.rect);
      EXPECT_GE(p.width(), s.px(7) * static_cast<int>(chip.text.size()) + s.px(10) - 1) << chip.text << " at " << dpi;
      EXPECT_LE(chip.rect.right, STRIP_RIGHT) << chip.text << " at " << dpi;
    }
  }
}

}  // namespace
}  // namespace quillmark
