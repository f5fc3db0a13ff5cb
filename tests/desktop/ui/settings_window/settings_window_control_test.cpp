/*
 * Checks the arithmetic and the decisions that place the settings window, then the flows built on
 * them. The scale turns a page's size into a viewport in pixels; the insets of the browser's frame
 * are added to get the window's size and taken off its origin, and a rounded region then covers
 * the viewport alone. The drag and frame flows run against fakes that record what they are asked
 * to do. The drag flag is shared by the whole program, so each drag test must leave it clear for
 * the next. The last tests decide which window a request is meant for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "desktop/ui/settings_window/settings_window_control.hpp"

namespace quillmark {
namespace {

constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();
// NaN compares false with everything, so it slips through plain range checks; the tables below pin
// down what it becomes.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// Ties go away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. Values out of range,
// infinities included, stop at the nearest 32-bit limit, and NaN gives 0.
TEST(SettingsFrame, RoundingIsHalfAwayFromZeroAndSaturates) {
  struct Case {
    double in;
    std::int32_t out;
  };
  const Case cases[] = {
      {2.5, 3},       {-2.5, -3},         {2.4999, 2},         {-0.4, 0},
      {810.0, 810},   {1e12, I32_MAX},    {-1e12, I32_MIN},    {2147483647.4, I32_MAX},
      {INF, I32_MAX}, {-INF, I32_MIN},    {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(round_saturated_i32(c.in), c.out) << c.in;
}

// Anything below 1, negative ratios and NaN included, counts as 1, and anything above 3 counts as
// 3, so later steps can multiply by the result without checking it again.
TEST(SettingsFrame, ScaleIsHeldToOneToThree) {
  struct Case {
    float dpr, scale;
  };
  const Case cases[] = {{0.5f, 1.0f}, {1.0f, 1.0f}, {1.5f, 1.5f}, {3.0f, 3.0f}, {4.0f, 3.0f},
                        {-2.0f, 1.0f}, {INF, 3.0f}, {-INF, 1.0f}, {NaN, 1.0f}};
  for (const Case& c : cases) EXPECT_EQ(settings_frame_scale(c.dpr), c.scale) << c.dpr;
}

// The diameter is twice the radius, held to 4 to 16, times the scale: 6 at 1.5 gives 2 * 6 * 1.5 =
// 18, and 40 at 1 gives 2 * 16 = 32. A width that no longer fits in 32 bits saturates instead of
// wrapping.
TEST(SettingsFrame, ViewportAndCornerFollowTheScale) {
  struct Case {
    std::int32_t width, height, radius;
    float dpr;
    Size32 viewport;
    std::int32_t diameter;
  };
  const Case cases[] = {
      {540, 290, 6, 1.0f, {540, 290}, 12},
      {540, 290, 6, 1.5f, {810, 435}, 18},
      {540, 290, 6, 4.0f, {1620, 870}, 36},   // the scale stops at 3
      {540, 290, 2, 1.0f, {540, 290}, 8},     // the radius counts as at least 4
      {540, 290, 40, 1.0f, {540, 290}, 32},   // and at most 16
      {101, 101, 6, 1.25f, {126, 126}, 15},   // 126.25 and 15 exactly
      {541, 291, 5, 1.5f, {812, 437}, 15},    // 811.5 and 436.5 round up
      {I32_MAX, 200, 6, 2.0f, {I32_MAX, 400}, 24},
      {540, 290, 6, NaN, {540, 290}, 12},
  };
  for (const Case& c : cases) {
    // The viewport and the corner are both worked out from this held scale, not from the raw
    // ratio, so they stay in proportion when the ratio is above 3.
    const float s = settings_frame_scale(c.dpr);
    const Size32 viewport = viewport_size(c.width, c.height, s);
    EXPECT_EQ(viewport, c.viewport) << c.width << "x" << c.height << " @" << c.dpr;
    EXPECT_EQ(settings_window_region({}, viewport, c.radius, s).diameter, c.diameter) << c.radius << " @" << c.dpr;
  }
}

TEST(SettingsFrame, RegionCoversTheViewportInsideTheFrame) {
  const SettingsWindowRegion region = settings_window_region({8, 80, 8, 8}, {810, 435}, 6, 1.5f);
  // The region starts at the left and top insets, and its far edges lie one past the viewport's: 8
  // + 810 + 1 = 819 and 80 + 435 + 1 = 516.
  EXPECT_EQ(region.rect, rect(8, 80, 819, 516));
  EXPECT_EQ(region.diameter, 18);
}

// The insets 8, 40, 8, 8 times the scale, rounded: at 1.3 the sides are 10.4, so 10, and the top
// is 52. The scale is held here too, so 5 gives the insets of 3 and NaN those of 1.
TEST(SettingsFrame, MinimumInsets) {
  struct Case {
    float scale;
    ViewportInsets insets;
  };
  const Case cases[] = {
      {1.0f, {8, 40, 8, 8}},    {1.5f, {12, 60, 12, 12}}, {1.3f, {10, 52, 10, 10}},
      {1.0625f, {9, 43, 9, 9}},  // 8.5 and 42.5 round up
      {0.5f, {8, 40, 8, 8}},    {5.0f, {24, 120, 24, 24}}, {NaN, {8, 40, 8, 8}},
  };
  for (const Case& c : cases) EXPECT_EQ(minimum_viewport_insets(c.scale), c.insets) << c.scale;
}

// Each side is the gap between the window and the page, raised to the minimum for the scale on its
// own. At 1.5 the gaps 8, 80, 8, 8 meet the minimum 12, 60, 12, 12 and give 12, 80, 12, 12. A
// missing or empty page area leaves the minimum alone.
TEST(SettingsFrame, InsetsFromThePageAreaNeverBelowTheMinimum) {
  const Rect window = rect(100, 50, 900, 650);
  struct Case {
    std::optional<Rect> page;
    float scale;
    ViewportInsets insets;
  };
  const Case cases[] = {
      {rect(108, 130, 892, 642), 1.0f, {8, 80, 8, 8}},
      {rect(101, 60, 899, 649), 1.0f, {8, 40, 8, 8}},     // thinner than any browser frame
      {rect(110, 130, 880, 600), 1.0f, {10, 80, 20, 50}},
      {rect(108, 130, 892, 642), 1.5f, {12, 80, 12, 12}},
      {rect(300, 300, 300, 400), 1.0f, {8, 40, 8, 8}},     // empty: not a page area
      {std::nullopt, 2.0f, {16, 80, 16, 16}},
  };
  for (const Case& c : cases) EXPECT_EQ(viewport_insets_from(window, c.page, c.scale), c.insets);
}

// A wide render widget ends the search at once and replaces an inner widget found earlier. Until
// then each wide inner widget replaces the one before it. Children that are narrow or have no
// rectangle are passed over, and class names must match exactly, case included.
TEST(SettingsFrame, PageAreaIsTheFirstWideRenderWidgetElseTheLastWideInnerWidget) {
  struct Child {
    std::string_view cls;
    std::optional<Rect> rc;
  };
  struct Case {
    std::vector<Child> children;
    std::optional<Rect> found;
    std::size_t visited;  // how many children the enumeration saw before it stopped
  };
  const Rect wide_a = rect(0, 40, 800, 600);
  const Rect wide_b = rect(8, 80, 792, 592);
  const Rect narrow = rect(0, 0, 100, 600);
  const Case cases[] = {
      {{{"Chrome_WidgetWin_0", wide_a}, {"Chrome_RenderWidgetHostHWND", wide_b}, {"Chrome_WidgetWin_0", wide_a}},
       wide_b, 2},
      {{{"Chrome_WidgetWin_0", wide_a}, {"Chrome_WidgetWin_0", wide_b}}, wide_b, 2},
      {{{"Chrome_RenderWidgetHostHWND", narrow}, {"Chrome_RenderWidgetHostHWND", wide_a}}, wide_a, 2},
      {{{"Chrome_RenderWidgetHostHWND", std::nullopt}, {"Chrome_WidgetWin_0", wide_b}}, wide_b, 2},
      {{{"Chrome_WidgetWin_1", wide_a}, {"chrome_renderwidgethosthwnd", wide_b}, {"Edit", wide_a}}, std::nullopt, 3},
      {{}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    // A new search for each case, because found carries over from child to child.
    PageAreaSearch search;
    std::size_t visited = 0;
    for (const Child& child : c.children) {
      // Counted before the call, so the child that stops the search is included.
      ++visited;
      if (!search.consider(child.cls, child.rc)) break;
    }
    EXPECT_EQ(search.found, c.found);
    EXPECT_EQ(visited, c.visited);
  }
}

// Width and height are compared separately: 842 against 826 is 16 off and keeps the position, 843
// is 17 off and does not. The last case has a difference too large for 32 bits, which must not
// wrap round to a small one.
TEST(SettingsFrame, PositionIsKeptOnlyWithinSixteenPixelsAndWithoutCentring) {
  struct Case {
    bool center;
    Size32 current, wanted;
    bool keeps;
  };
  const Case cases[] = {
      {false, {826, 523}, {826, 523}, true},  {false, {842, 507}, {826, 523}, true},
      {false, {843, 523}, {826, 523}, false}, {false, {826, 540}, {826, 523}, false},
      {true, {826, 523}, {826, 523}, false},  {false, {I32_MIN, 0}, {I32_MAX, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(frame_keeps_position(c.center, c.current, c.wanted), c.keeps);
}

// The viewport is centred first and the insets are then taken off: (1920 - 810) / 2 - 8 = 547 and
// (1080 - 435) / 2 - 80 = 322 - 80 = 242.
TEST(SettingsFrame, CentringPlacesTheViewportNotTheFrame) {
  EXPECT_EQ(centred_window_origin({1920, 1080}, {810, 435}, {8, 80, 8, 8}), (Point32{547, 242}));
  EXPECT_EQ(centred_window_origin({1024, 768}, {541, 291}, {8, 40, 8, 8}), (Point32{233, 198}));
  // Larger than the screen: the division truncates toward zero.
  EXPECT_EQ(centred_window_origin({800, 600}, {1621, 601}, {8, 40, 8, 8}), (Point32{-418, -40}));
}

TEST(SettingsFrame, OffsetsAndDragPositions) {
  const Rect window = rect(200, 100, 1000, 700);
  // No offset gives no position at all, rather than the current one.
  EXPECT_EQ(offset_window_origin(window, 0, 0), std::nullopt);
  EXPECT_EQ(offset_window_origin(window, -10, 5), (Point32{190, 105}));
  EXPECT_EQ(offset_window_origin(window, 0, -1), (Point32{200, 99}));
  // The sum would pass the 32-bit limit, so it stops there.
  EXPECT_EQ(offset_window_origin(rect(I32_MAX - 5, 0, I32_MAX, 10), 10, 0), (Point32{I32_MAX, 0}));
  // The window moves by the pointer's displacement, here +30 and -30, and not to the pointer
  // itself.
  EXPECT_EQ(dragged_window_origin(window, {500, 120}, {530, 90}), (Point32{230, 70}));
  EXPECT_EQ(dragged_window_origin(window, {500, 120}, {500, 120}), (Point32{200, 100}));
}

// Three things must hold together: the exact frame class, a page area, and the full page title
// somewhere in the window's title, case included. A counter before it or a browser's name after it
// does no harm.
TEST(SettingsFrame, OnlyAChromiumFrameWithAPageAreaShowingThePagesWholeTitleIsTaken) {
  struct Case {
    std::string_view class_name;
    std::string_view title;
    bool page_area;
    bool match;
  };
  constexpr std::string_view chromium = "Chrome_WidgetWin_1";
  const Case cases[] = {
      {chromium, "Quillmark Desktop — Odia IME & Akruti Converter", true, true},
      {chromium, "Quillmark Desktop — Odia IME & Akruti Converter - Google Chrome", true, true},
      {chromium, "(2) Quillmark Desktop — Odia IME & Akruti Converter - Work - Microsoft​ Edge", true, true},
      // A part of the title: a tab on a search, a document of that name.
      {chromium, "Quillmark Desktop notes - Google Chrome", true, false},
      {chromium, "Odia IME & Akruti Converter - Google Search - Google Chrome", true, false},
      {chromium, "quillmark desktop — odia ime & akruti converter", true, false},
      {chromium, "Quillmark Odia — Desktop IME", true, false},  // the floating bar
      {chromium, "", true, false},
      // The whole title, but not a browser frame showing a page.
      {chromium, "Quillmark Desktop — Odia IME & Akruti Converter", false, false},
      {"OpusApp", "Quillmark Desktop — Odia IME & Akruti Converter.docx - Word", true, false},
      {"Notepad", "Quillmark Desktop — Odia IME & Akruti Converter.txt - Notepad", true, false},
      {"MozillaWindowClass", "Quillmark Desktop — Odia IME & Akruti Converter — Mozilla Firefox", true, false},
      {"Chrome_WidgetWin_0", "Quillmark Desktop — Odia IME & Akruti Converter", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_settings_browser_window(c.class_name, c.title, c.page_area), c.match) << c.class_name << " " << c.title;
}

TEST(SettingsFrame, CloseHidesTheNativeWindowAndClosesABrowserWindow) {
  EXPECT_EQ(settings_close_kind(SettingsRouteWindow::Native), SettingsCloseKind::Hide);
  EXPECT_EQ(settings_close_kind(SettingsRouteWindow::Browser), SettingsCloseKind::Close);
}

// With the buttons swapped, the primary one is the right button.
TEST(SettingsDrag, FollowsThePrimaryButtonAsTheUserSetIt) {
  EXPECT_EQ(primary_button_key(false), VIRTUAL_KEY_LBUTTON);
  EXPECT_EQ(primary_button_key(true), VIRTUAL_KEY_RBUTTON);
}

// ---------------------------------------------------------------- the drag flow

struct FakeDrag {
  std::vector<bool> button;        // primary button state read at each step; up after the list
  std::vector<std::optional<Point32>> cursors;  // cursor reads in order; the last repeats
  // The member hides the function of the same name inside this struct, so the call needs its
  // namespace.
  std::optional<Rect> rect = quillmark::rect(100, 100, 700, 500);
  std::size_t button_reads = 0, cursor_reads = 0, sleeps = 0;
  std::vector<Point32> moves;

  bool primary_button_down() {
    const std::size_t i = button_reads++;
    // Reads past the end of the list count as released, so a drag with a finite list always ends.
    return i < button.size() && button[i];
  }
  std::optional<Point32> cursor() {
    const std::size_t i = cursor_reads++;
    // An empty list means the cursor can never be read; the check also keeps size() - 1 from
    // wrapping round.
    return cursors.empty() ? std::nullopt : cursors[std::min(i, cursors.size() - 1)];
  }
  std::optional<Rect> window_rect() { return rect; }
  void move_window(Point32 p) { moves.push_back(p); }
  void sleep_step() { ++sleeps; }
};

TEST(SettingsDrag, ButtonAlreadyUpEndsAtOnceAndReleasesTheClaim) {
  // Claiming sets the shared flag and fails if it is already set. The run itself clears it, which
  // is why a claim works again further down.
  ASSERT_TRUE(claim_settings_drag());
  EXPECT_FALSE(claim_settings_drag());  // a second request while it runs starts nothing
  FakeDrag ops;
  ops.cursors = {Point32{10, 10}};
  run_settings_drag(ops);
  EXPECT_TRUE(ops.moves.empty());
  EXPECT_EQ(ops.sleeps, 0u);
  EXPECT_FALSE(SETTINGS_DRAGGING.load());
  EXPECT_TRUE(claim_settings_drag());
  // The claim just made has no run to release it, so it is cleared by hand.
  SETTINGS_DRAGGING.store(false);
}

// Positions are the window's start at (100, 100) plus the pointer's distance from (300, 120):
// (310, 125) gives (110, 105) and (290, 140) gives (90, 120). The repeated and the unread position
// make no move, but their steps still sleep, hence five sleeps and three moves.
TEST(SettingsDrag, FollowsThePointerByItsDisplacementAndSkipsStillOrUnreadPositions) {
  FakeDrag ops;
  ops.button = {true, true, true, true, true, false};
  // start, then one read per step
  ops.cursors = {Point32{300, 120}, Point32{310, 125}, Point32{310, 125}, std::nullopt, Point32{290, 140},
                 Point32{300, 120}};
  // Sets the flag as a claim would, so that the check after the run shows it being released.
  SETTINGS_DRAGGING.store(true);
  run_settings_drag(ops);
  EXPECT_EQ(ops.moves, (std::vector<Point32>{{110, 105}, {90, 120}, {100, 100}}));
  EXPECT_EQ(ops.sleeps, 5u);
  EXPECT_FALSE(SETTINGS_DRAGGING.load());
}

TEST(SettingsDrag, StopsAfterFiveThousandStepsWhileTheButtonStaysDown) {
  FakeDrag ops;
  // Longer than the step limit, so the limit ends the drag and not the end of the list.
  ops.button.assign(SETTINGS_DRAG_MAX_STEPS + 10, true);
  ops.cursors = {Point32{0, 0}, Point32{1, 1}};
  SETTINGS_DRAGGING.store(true);
  run_settings_drag(ops);
  EXPECT_EQ(ops.button_reads, static_cast<std::size_t>(SETTINGS_DRAG_MAX_STEPS));
  EXPECT_EQ(ops.sleeps, static_cast<std::size_t>(SETTINGS_DRAG_MAX_STEPS));
  // The pointer stays at (1, 1) after the first step, so the later steps have nothing to move.
  EXPECT_EQ(ops.moves.size(), 1u);
  EXPECT_FALSE(SETTINGS_DRAGGING.load());
}

// Without the window's rectangle there is no start to add the displacement to, so the run moves
// nothing although the pointer does. It must still release the flag.
TEST(SettingsDrag, NoStartPositionNoMoves) {
  FakeDrag ops;
  ops.button = {true, true};
  ops.rect = std::nullopt;
  ops.cursors = {Point32{0, 0}, Point32{5, 5}};
  SETTINGS_DRAGGING.store(true);
  run_settings_drag(ops);
  EXPECT_TRUE(ops.moves.empty());
  EXPECT_FALSE(SETTINGS_DRAGGING.load());
}

// ---------------------------------------------------------------- the frame flow

// A browser window whose frame keeps the given insets, on a 1920 × 1080 screen.
struct FakeFrame {
  std::vector<ViewportInsets> insets;  // per measurement; the last repeats
  Rect window = rect(50, 60, 450, 360);
  bool region_ok = true;
  std::size_t measures = 0;
  std::vector<float> measure_scales = {};
  std::vector<std::pair<Point32, Size32>> moves = {};
  std::vector<SettingsWindowRegion> regions = {};

  ViewportInsets measure_insets(float s) {
    measure_scales.push_back(s);
    // At least one entry is needed, since size() - 1 wraps round on an empty list.
    return insets[std::min(measures++, insets.size() - 1)];
  }
  std::optional<Rect> window_rect() { return window; }
  Size32 screen_size() { return {1920, 1080}; }
  void move_and_show(Point32 origin, Size32 size) {
    moves.push_back({origin, size});
    // The new rectangle is kept, so a following request compares its wanted size with what this
    // one left behind.
    window = rect(origin.x, origin.y, origin.x + size.width, origin.y + size.height);
  }
  bool set_region(const SettingsWindowRegion& r) {
    regions.push_back(r);
    return region_ok;
  }
};

// The size is checked before anything else: a bad width or height returns false without even
// measuring the frame.
TEST(SettingsFrameFlow, TooSmallTouchesNothing) {
  for (auto [w, h] : {std::pair{100, 290}, std::pair{540, 100}, std::pair{-5, 400}}) {
    FakeFrame ops{{{8, 40, 8, 8}}};
    EXPECT_FALSE(apply_settings_frame(ops, w, h, 6, true, 1.0f));
    EXPECT_EQ(ops.measures, 0u);
    EXPECT_TRUE(ops.moves.empty());
    EXPECT_TRUE(ops.regions.empty());
  }
}

TEST(SettingsFrameFlow, FirstFrameSizesAndCentresThenRegionUsesTheNewInsets) {
  // Before the resize the browser reports a thinner top than after it.
  FakeFrame ops{{{8, 70, 8, 8}, {8, 80, 8, 8}}};
  EXPECT_TRUE(apply_settings_frame(ops, 540, 290, 6, false, 1.5f));
  ASSERT_EQ(ops.moves.size(), 1u);
  EXPECT_EQ(ops.moves[0].second, (Size32{826, 513}));         // 810 + 16, 435 + 78
  EXPECT_EQ(ops.moves[0].first, (Point32{555 - 8, 322 - 70}));  // centred with the insets measured first
  ASSERT_EQ(ops.regions.size(), 1u);
  // The top of 80 comes from the second measurement, taken after the move; the first one's 70
  // would put the region 10 pixels too high.
  EXPECT_EQ(ops.regions[0], (SettingsWindowRegion{rect(8, 80, 819, 516), 18}));
  EXPECT_EQ(ops.measure_scales, (std::vector<float>{1.5f, 1.5f}));

  // The same request again: the size fits, so only the region is renewed.
  EXPECT_TRUE(apply_settings_frame(ops, 540, 290, 6, false, 1.5f));
  // The window is 513 high and the insets now measured ask for 523. That is 10 off, within the 16
  // allowed, so it stays where it is.
  EXPECT_EQ(ops.moves.size(), 1u);
  EXPECT_EQ(ops.regions.size(), 2u);

  // Centring moves it back each time, even when the size fits.
  ops.window = rect(0, 0, 826, 523);
  EXPECT_TRUE(apply_settings_frame(ops, 540, 290, 6, true, 1.5f));
  ASSERT_EQ(ops.moves.size(), 2u);
  // Now the insets measured are 8 and 80, so the origin is 555 - 8 and 322 - 80.
  EXPECT_EQ(ops.moves[1].first, (Point32{547, 242}));
}

// A browser window at 150 % as a per-monitor aware program sees it: every rectangle in
// physical pixels, its frame (borders, tabs and address bar) 12 pixels at the sides
// and bottom and 132 on top, its page area the rest.
struct BrowserAt150 {
  Rect window = rect(100, 100, 900, 700);
  // At scale 1.5 the minimum insets are 12, 60, 12, 12, so none of these is raised and the
  // measured frame is used as it is.
  static constexpr ViewportInsets FRAME{12, 132, 12, 12};
  std::vector<SettingsWindowRegion> regions = {};

  Rect page_area() const {
    return rect(window.left + FRAME.left, window.top + FRAME.top, window.right - FRAME.right,
                window.bottom - FRAME.bottom);
  }
  // Runs the real search and inset arithmetic on the current window instead of returning fixed
  // numbers, so a wrong size would show up in the next request.
  ViewportInsets measure_insets(float s) {
    PageAreaSearch search;
    search.consider(BROWSER_RENDER_CLASS_NAME, page_area());
    return viewport_insets_from(window, search.found, s);
  }
  std::optional<Rect> window_rect() { return window; }
  Size32 screen_size() { return {2880, 1620}; }  // 1920 × 1080 at 150 %
  void move_and_show(Point32 origin, Size32 size) {
    window = rect(origin.x, origin.y, origin.x + size.width, origin.y + size.height);
  }
  bool set_region(const SettingsWindowRegion& r) {
    regions.push_back(r);
    return true;
  }
};

TEST(SettingsFrameFlow, AtOneAndAHalfThePageAreaIsTheCssSizeTimesTheRatioOnce) {
  BrowserAt150 browser;
  // A 540 × 290 page at devicePixelRatio 1.5: 810 × 435 physical pixels, not 1215 × 653
  // (the ratio applied twice), however often the page asks.
  for (int request = 0; request < 3; ++request) {
    EXPECT_TRUE(apply_settings_frame(browser, 540, 290, 6, false, 1.5f));
    EXPECT_EQ(browser.page_area().width(), 810) << request;
    EXPECT_EQ(browser.page_area().height(), 435) << request;
  }
  // The origin is (2880 - 810) / 2 - 12 = 1023 and (1620 - 435) / 2 - 132 = 592 - 132 = 460. The
  // size is the page plus the frame: 810 + 24 = 834 and 435 + 144 = 579.
  EXPECT_EQ(browser.window, rect(1023, 460, 1857, 1039));  // the page area centred on the screen
  EXPECT_EQ(browser.regions.back(), (SettingsWindowRegion{rect(12, 132, 823, 568), 18}));
}

TEST(SettingsFrameFlow, RegionFailureIsReported) {
  FakeFrame ops{{{8, 40, 8, 8}}};
  ops.region_ok = false;
  // A refused region makes the whole request fail, and the move made before it is not undone.
  EXPECT_FALSE(apply_settings_frame(ops, 540, 290, 6, false, 1.0f));
  EXPECT_EQ(ops.moves.size(), 1u);  // the size had already changed
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

// A shown native window wins over a browser, except for requests with frames set. Those never get
// the native window: they go to the browser, or to none if there is no browser.
TEST(SettingsRouteWindow, TheNativeWindowOnlyWhileShownAndNeverSizedOrClipped) {
  using W = SettingsRouteWindow;
  struct Case {
    bool native_shown, browser, frames;
    W want;
  };
  const Case cases[] = {
      {true, true, false, W::Native},   {true, false, false, W::Native},  {true, true, true, W::Browser},
      {true, false, true, W::None},     {false, true, false, W::Browser}, {false, true, true, W::Browser},
      {false, false, false, W::None},   {false, false, true, W::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(settings_route_window(c.native_shown, c.browser, c.frames), c.want)
        << c.native_shown << c.browser << c.frames;
}

}  // namespace
}  // namespace quillmark

namespace quillmark {
namespace {

// The result is an index into the windows, which are listed front to back. The requester's own
// process is looked for first, then its parent: 101 is not in the list {200, 100}, but its parent
// 100 is, at index 1.
TEST(SettingsBrowserChoice, TheRequestersWindowOrItsParentsElseTheFirst) {
  // Browser 100 with its network process 101; browser 200 with 201; 300 is unrelated.
  const auto parent_of = [](std::uint32_t p) -> RequesterProcess {
    if (p == 101) return 100;
    if (p == 201) return 200;
    return std::nullopt;
  };
  struct Case {
    std::vector<std::uint32_t> windows;
    RequesterProcess requester;
    std::optional<std::size_t> want;
  };
  const Case cases[] = {
      {{}, 101, std::nullopt},
      {{100}, std::nullopt, 0},
      {{100}, 201, 0},               // the only page there is
      {{100, 200}, std::nullopt, 0}, // unknown requester: the frontmost
      {{100, 200}, 201, 1},          // the network process's browser
      {{100, 200}, 200, 1},          // the browser itself
      {{200, 100}, 101, 1},
      {{100, 200}, 300, 0},          // neither: the frontmost
  };
  for (const Case& c : cases)
    EXPECT_EQ(choose_settings_browser(c.windows, c.requester, parent_of), c.want)
        << c.windows.size() << " windows, requester " << c.requester.value_or(0);
  // Counts the parent lookups. Neither call below needs one: in the first the requester is itself
  // in the list, and in the second there is only one window to choose.
  int asked = 0;
  const auto counting = [&](std::uint32_t) -> RequesterProcess {
    ++asked;
    return std::nullopt;
  };
  (void)choose_settings_browser(std::vector<std::uint32_t>{100, 200}, 200, counting);
  (void)choose_settings_browser(std::vector<std::uint32_t>{100}, 7, counting);
  EXPECT_EQ(asked, 0) << "the process list is read only when it can matter";
}

}  // namespace
}  // namespace quillmark
