/*
 * Checks the state shared by the bar's windows: its starting values, the cell that publishes it,
 * the lock around it and the mapping from pointer positions to zones. A BarContextCell is filled
 * once, and later fills return the context already there, so threads racing to set it up end with
 * the same one. Zone lookup and the encoding cycle are tested without a context, on plain
 * coordinates and enum values.
 */
#include "desktop/ui/kit/bar_context.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quillmark {
namespace {

TEST(BarContext, InitialValuesSeedMirrorsFromTheConfiguration) {
  const TypingConfig config{true, InputLayout::Remington, FontEncoding::Akruti06, false};
  // The port, the typing settings and the opacity come from the arguments. The rest starts fixed:
  // window handles at 0, no zone hovered or pressed, and the opening animation at 0.05 instead of
  // zero.
  const BarContext ctx = make_bar_context(HookController{}, 41995, config, 0.5f);
  EXPECT_EQ(ctx.hwnd, 0u);
  EXPECT_EQ(ctx.confirm_hwnd, 0u);
  EXPECT_FLOAT_EQ(ctx.confirm_anim, 1.0f);
  EXPECT_EQ(ctx.kbd_hwnd, 0u);
  EXPECT_EQ(ctx.settings_hwnd, 0u);
  EXPECT_EQ(ctx.ui_port, 41995);
  EXPECT_EQ(ctx.hovered_zone, HitZone::None);
  EXPECT_EQ(ctx.pressed_zone, HitZone::None);
  EXPECT_FALSE(ctx.mouse_inside);
  EXPECT_EQ(ctx.anim_mode, AnimMode::Opening);
  EXPECT_FLOAT_EQ(ctx.expand_progress, 0.05f);
  EXPECT_FLOAT_EQ(ctx.current_opacity, 0.5f);
  EXPECT_TRUE(ctx.enabled);
  EXPECT_EQ(ctx.layout, InputLayout::Remington);
  EXPECT_EQ(ctx.encoding, FontEncoding::Akruti06);
  EXPECT_TRUE(ctx.raw_word.empty());
  EXPECT_TRUE(ctx.candidates.empty());
  EXPECT_EQ(ctx.selected_idx, 0u);
}

TEST(BarContext, CellIsEmptyUntilFilledAndKeepsTheFirstFill) {
  BarContextCell cell;
  EXPECT_EQ(cell.get(), nullptr);
  EXPECT_EQ(copy_window_handles(cell), WindowHandles{});

  BarContext first;
  first.hwnd = 11;
  first.confirm_hwnd = 12;
  first.kbd_hwnd = 13;
  first.settings_hwnd = 14;
  LockedBarContext& filled = cell.fill(first);
  EXPECT_EQ(cell.get(), &filled);
  EXPECT_EQ(copy_window_handles(cell), (WindowHandles{11, 12, 13, 14}));

  BarContext second;
  second.hwnd = 99;
  // The second context is discarded, not merged: the same address comes back and hwnd is still 11.
  // References handed out earlier therefore remain valid and keep their contents.
  EXPECT_EQ(&cell.fill(second), &filled);
  EXPECT_EQ(cell.get()->ctx.hwnd, 11u);
}

TEST(BarContext, ConcurrentFillsAgreeOnOneContext) {
  BarContextCell cell;
  std::vector<LockedBarContext*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&cell, &seen, i] {
      // Each thread offers a different hwnd and writes just its own element of seen, so the vector
      // needs no lock. Which thread wins is left open; the test asks that all eight receive the
      // address the cell holds.
      BarContext ctx;
      ctx.hwnd = i + 1;
      seen[i] = &cell.fill(ctx);
    });
  }
  for (auto& t : threads) t.join();
  for (LockedBarContext* p : seen) EXPECT_EQ(p, cell.get());
}

TEST(BarContext, BarLockIsVisibleToTheThreadThatHoldsIt) {
  BarContextCell cell;
  LockedBarContext& shared = cell.fill(BarContext{});
  EXPECT_FALSE(bar_lock_held_by_this_thread());
  {
    BarLock lock(shared);
    EXPECT_TRUE(bar_lock_held_by_this_thread());
    bool other_thread_sees_it = true;
    // The thread is joined within the same statement, so its answer is written before it is read
    // below. The flag starts as true, so the check passes just when the thread really reported
    // false.
    std::thread([&] { other_thread_sees_it = bar_lock_held_by_this_thread(); }).join();
    EXPECT_FALSE(other_thread_sees_it);
  }
  EXPECT_FALSE(bar_lock_held_by_this_thread());
}

struct ZoneCase {
  int x;
  int y;
  HitZone zone;
};

TEST(BarContext, HitTestFindsEachZoneWithExclusiveRightAndBottomEdges) {
  // Most zones are probed at their first and last pixels and one step beyond. BrandIcon covers x
  // from 9 or less up to 28, with 29 outside; the two small buttons of the lower row are separated
  // by the columns 342 and 343, which belong to neither.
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

TEST(BarContext, ZoneRectanglesDoNotOverlapAndNoneHasNone) {
  EXPECT_EQ(hit_zone_rect(HitZone::None), ZoneRect{});
  const HitZone zones[] = {HitZone::BrandIcon,        HitZone::ToggleOdia,        HitZone::LayoutDropdown,
                           HitZone::EncodingDropdown, HitZone::ToggleKeyboardMap, HitZone::OpenSettings,
                           HitZone::MinimizeBar,      HitZone::CloseBar};
  // Comparing each pixel with hit_test_zone also rules out overlaps: a pixel shared by two
  // rectangles can test as one zone only, so the other zone's pass would fail. The assertion ends
  // the test at the first wrong pixel instead of reporting thousands.
  for (HitZone zone : zones) {
    const ZoneRect r = hit_zone_rect(zone);
    // Every pixel of a zone's rectangle tests as that zone.
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ASSERT_EQ(hit_test_zone(x, y), zone) << x << "," << y;
  }
}

TEST(BarContext, EncodingCycleAndShortNames) {
  struct Case {
    FontEncoding encoding;
    FontEncoding next;
    const char* name;
  };
  // The five encodings form a closed ring, Srilipi leading back to Unicode, so repeated cycling
  // reaches each of them and never gets stuck.
  const Case cases[] = {
      {FontEncoding::Unicode, FontEncoding::Akruti99, "Odia Unicode"},
      {FontEncoding::Akruti99, FontEncoding::Akruti98, "Akruti 99 (Sarala)"},
      {FontEncoding::Akruti98, FontEncoding::Akruti06, "Akruti 98 (OR-TT)"},
      {FontEncoding::Akruti06, FontEncoding::Srilipi, "Akruti 06 (Aprant)"},
      {FontEncoding::Srilipi, FontEncoding::Unicode, "ShreeLipi (Ori)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cycle_encoding(c.encoding), c.next);
    EXPECT_EQ(encoding_short_name(c.encoding), c.name);
  }
}

}  // namespace
}  // namespace quillmark
