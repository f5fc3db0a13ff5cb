#include "desktop/ui/bar/bar_state.hpp"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

TEST(BarState, InitialValuesSeedTheShownSessionFromTheConfiguration) {
  const TypingConfig config{true, InputLayout::Remington, FontEncoding::Akruti06, false};
  const BarState bar = make_bar_state(config, 0.5f);
  EXPECT_EQ(bar.pointer.hover, HitZone::None);
  EXPECT_EQ(bar.pointer.pressed, HitZone::None);
  EXPECT_FALSE(bar.mouse_inside);
  EXPECT_EQ(bar.anim_mode, AnimMode::Opening);
  EXPECT_FLOAT_EQ(bar.expand_progress, 0.05f);
  EXPECT_FLOAT_EQ(bar.current_opacity, 0.5f);
  EXPECT_EQ(bar.shown.config, config);
  EXPECT_EQ(bar.shown.word, LiveCandidates{});
}

TEST(OpenWindows, AProcessWithoutWindowsHasNoHandles) {
  EXPECT_EQ(OPEN_WINDOWS.copy(), WindowHandles{});
}

struct ZoneCase {
  int x;
  int y;
  HitZone zone;
};

TEST(BarZones, HitTestFindsEachZoneWithExclusiveRightAndBottomEdges) {
  const ZoneCase cases[] = {
      {10, 5, HitZone::BrandIcon},          {28, 25, HitZone::BrandIcon},       {29, 5, HitZone::None},
      {10, 26, HitZone::None},              {9, 10, HitZone::None},             {35, 5, HitZone::ToggleOdia},
      {75, 25, HitZone::ToggleOdia},        {76, 10, HitZone::None},            {35, 4, HitZone::None},
      {85, 5, HitZone::LayoutDropdown},     {190, 25, HitZone::LayoutDropdown}, {191, 10, HitZone::None},
      {195, 5, HitZone::EncodingDropdown},  {310, 25, HitZone::EncodingDropdown}, {311, 10, HitZone::None},
      {319, 5, HitZone::ToggleKeyboardMap}, {339, 25, HitZone::ToggleKeyboardMap}, {340, 10, HitZone::None},
      {341, 10, HitZone::None},             {342, 5, HitZone::OpenSettings},    {362, 25, HitZone::OpenSettings},
      {363, 10, HitZone::None},             {324, 32, HitZone::MinimizeBar},    {341, 48, HitZone::MinimizeBar},
      {342, 40, HitZone::None},             {343, 40, HitZone::None},           {344, 32, HitZone::CloseBar},
      {361, 48, HitZone::CloseBar},         {362, 40, HitZone::None},           {350, 49, HitZone::None},
      {100, 40, HitZone::None},             {0, 0, HitZone::None},              {-1, -1, HitZone::None},
      {367, 51, HitZone::None},             {400, 10, HitZone::None},
  };
  for (const ZoneCase& c : cases) {
    EXPECT_EQ(hit_test_zone(c.x, c.y), c.zone) << "(" << c.x << ", " << c.y << ")";
  }
}

TEST(BarZones, ZoneRectanglesDoNotOverlapAndNoneHasNone) {
  EXPECT_EQ(hit_zone_rect(HitZone::None), ZoneRect{});
  const HitZone zones[] = {HitZone::BrandIcon,        HitZone::ToggleOdia,        HitZone::LayoutDropdown,
                           HitZone::EncodingDropdown, HitZone::ToggleKeyboardMap, HitZone::OpenSettings,
                           HitZone::MinimizeBar,      HitZone::CloseBar};
  for (HitZone zone : zones) {
    const ZoneRect r = hit_zone_rect(zone);
    // Every pixel of a zone's rectangle tests as that zone.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ASSERT_EQ(hit_test_zone(x, y), zone) << x << "," << y;
  }
}

}  // namespace
}  // namespace quillmark
