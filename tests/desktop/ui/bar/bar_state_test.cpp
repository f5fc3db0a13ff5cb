#include "desktop/ui/bar/bar_state.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace quillmark {
namespace {

constexpr HitZone N = HitZone::None;

TEST(BarState, ZoneStatesFollowHoverAndPress) {
  struct Case {
    HitZone zone, hovered, pressed;
    bool is_pressed, is_hovered;
  };
  const Case cases[] = {
      {HitZone::CloseBar, N, N, false, false},
      {HitZone::CloseBar, HitZone::CloseBar, N, false, true},
      {HitZone::CloseBar, HitZone::CloseBar, HitZone::CloseBar, true, true},
      // Pressed, then the pointer moved away: neither.
      {HitZone::CloseBar, HitZone::MinimizeBar, HitZone::CloseBar, false, false},
      // Another zone holds the button: the one under the pointer is not hovered.
      {HitZone::MinimizeBar, HitZone::MinimizeBar, HitZone::CloseBar, false, false},
      {N, N, N, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zone_is_pressed(c.zone, c.hovered, c.pressed), c.is_pressed);
    EXPECT_EQ(zone_is_hovered(c.zone, c.hovered, c.pressed), c.is_hovered);
  }
}

TEST(BarState, HighlightIsThePressedZoneUnderThePointerElseTheHoveredOne) {
  struct Case {
    HitZone hovered, pressed, highlight;
  };
  const Case cases[] = {
      {HitZone::LayoutDropdown, N, HitZone::LayoutDropdown},
      {HitZone::EncodingDropdown, N, HitZone::EncodingDropdown},
      {HitZone::ToggleKeyboardMap, N, HitZone::ToggleKeyboardMap},
      {HitZone::OpenSettings, N, HitZone::OpenSettings},
      {HitZone::MinimizeBar, HitZone::MinimizeBar, HitZone::MinimizeBar},
      {HitZone::CloseBar, HitZone::CloseBar, HitZone::CloseBar},
      {HitZone::CloseBar, HitZone::MinimizeBar, N},  // pressed elsewhere: no highlight at all
      {N, HitZone::MinimizeBar, N},
      {HitZone::ToggleOdia, N, N},  // the toggle has its own pill
      {HitZone::ToggleOdia, HitZone::ToggleOdia, N},
      {HitZone::BrandIcon, N, N},
      {N, N, N},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(highlighted_zone(c.hovered, c.pressed), c.highlight)
        << static_cast<int>(c.hovered) << "/" << static_cast<int>(c.pressed);
  }
}

TEST(BarState, OpenGeometryEasesOutFromA103PixelStub) {
  struct Case {
    float progress;
    int visible_width, left;
    float alpha_factor;
  };
  const Case cases[] = {
      {0.0f, 103, 265, 0.15f},
      {-1.0f, 103, 265, 0.15f},
      {0.5f, 335, 33, 0.15f + 0.85f * 0.875f},
      {1.0f, 368, 0, 1.0f},
      {2.0f, 368, 0, 1.0f},
  };
  for (const Case& c : cases) {
    const OpenGeometry g = open_geometry(c.progress);
    EXPECT_EQ(g.visible_width, c.visible_width) << c.progress;
    EXPECT_EQ(g.left, c.left) << c.progress;
    EXPECT_NEAR(g.alpha_factor, c.alpha_factor, 1e-6) << c.progress;
  }
}

TEST(BarState, HomePositionKeepsTwentyUnitsFromTheTopRightOfTheWorkArea) {
  struct Case {
    Rect work;
    int dpi;
    HomePosition home;
  };
  const Case cases[] = {
      {rect(0, 0, 1280, 1024), 96, {892, 20}},
      {rect(0, 0, 1920, 1040), 96, {1532, 20}},
      {rect(0, 0, 300, 1024), 96, {20, 20}},
      {rect(0, 40, 1920, 1080), 96, {1532, 60}},       // taskbar on top
      {rect(0, 0, 1860, 1080), 96, {1472, 20}},        // taskbar at the right
      {rect(1920, 0, 3840, 1080), 96, {3452, 20}},     // a second monitor
      {rect(0, 0, 1280, 1024), 120, {795, 25}},        // 460 wide, 25 from the edges
      {rect(0, 0, 1280, 1024), 144, {698, 30}},        // 552 × 78
      {rect(0, 0, 3840, 2160), 192, {3064, 40}},       // 736 × 104
      {rect(-2560, 0, 0, 1400), 144, {-582, 30}},      // left of the primary monitor
  };
  for (const Case& c : cases) {
    EXPECT_EQ(home_position(c.work, Scale{c.dpi}), c.home) << c.work.left << "," << c.work.top << " at " << c.dpi;
  }
  EXPECT_EQ(bar_window_size(Scale{144}), rect(0, 0, 552, 78));
  EXPECT_EQ(bar_window_size(Scale{120}), rect(0, 0, 460, 65));
}

TEST(BarState, AfterADisplayChangeAnOffScreenBarGoesHomeAndAPartlyVisibleOneIsPulledIn) {
  const Rect work = rect(0, 0, 1280, 984);
  const Rect works[] = {work, rect(1280, 0, 2560, 1024)};
  struct Case {
    Rect bar;
    std::span<const Rect> works;
    Rect expected;
  };
  const Case cases[] = {
      {rect(100, 100, 652, 178), works, rect(100, 100, 652, 178)},       // inside: stays
      {rect(3000, 100, 3552, 178), works, rect(698, 30, 1250, 108)},     // the monitor it was on is gone
      {rect(100, 2000, 652, 2078), works, rect(698, 30, 1250, 108)},     // below every monitor
      {rect(1000, 950, 1552, 1028), std::span<const Rect>(works, 1), rect(728, 906, 1280, 984)},  // half off
      {rect(100, 100, 652, 178), std::span<const Rect>(), rect(698, 30, 1250, 108)},  // no work area at all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bar_rect_after_display_change(c.bar, c.works, work, Scale{144}), c.expected) << c.bar.left << "," << c.bar.top;
  }
}

TEST(BarState, CursorAndTrayNotifications) {
  const HitZone hand[] = {HitZone::ToggleOdia,   HitZone::LayoutDropdown, HitZone::EncodingDropdown,
                          HitZone::ToggleKeyboardMap, HitZone::OpenSettings, HitZone::MinimizeBar,
                          HitZone::CloseBar};
  for (HitZone zone : hand) EXPECT_TRUE(zone_shows_hand_cursor(zone));
  EXPECT_FALSE(zone_shows_hand_cursor(HitZone::BrandIcon));
  EXPECT_FALSE(zone_shows_hand_cursor(N));

  struct Case {
    std::uint32_t message;
    TrayAction action;
  };
  const Case cases[] = {{0x0202, TrayAction::OpenBar},  {0x0203, TrayAction::OpenBar}, {0x0205, TrayAction::ShowMenu},
                        {0x0201, TrayAction::None},     {0x0204, TrayAction::None},    {0x0200, TrayAction::None},
                        {0x0206, TrayAction::None},     {0x0400, TrayAction::OpenBar}, {0x0401, TrayAction::OpenBar},
                        {0x007B, TrayAction::ShowMenu}};
  for (const Case& c : cases) EXPECT_EQ(tray_action(c.message, false), c.action) << c.message;
  // Version 4: its notifications only, so a right click opens one menu, not two.
  const Case v4[] = {{0x0202, TrayAction::None},    {0x0203, TrayAction::None},    {0x0205, TrayAction::None},
                     {0x0400, TrayAction::OpenBar}, {0x0401, TrayAction::OpenBar}, {0x007B, TrayAction::ShowMenu}};
  for (const Case& c : v4) EXPECT_EQ(tray_action(c.message, true), c.action) << c.message;
}

TEST(BarState, MouseMoveRepaintsOnlyWhenTheZoneChanges) {
  BarContext ctx;
  EXPECT_TRUE(bar_mouse_move(ctx, 50, 10));  // onto the toggle
  EXPECT_EQ(ctx.hovered_zone, HitZone::ToggleOdia);
  EXPECT_FALSE(bar_mouse_move(ctx, 60, 12));  // still the toggle
  EXPECT_TRUE(bar_mouse_move(ctx, 100, 40));  // empty strip
  EXPECT_EQ(ctx.hovered_zone, N);

  struct Inside {
    int x, y;
    bool inside;
  };
  const Inside cases[] = {{0, 0, true}, {367, 51, true}, {368, 10, false}, {10, 52, false}, {-1, 10, false}};
  for (const Inside& c : cases) {
    bar_mouse_move(ctx, c.x, c.y);
    EXPECT_EQ(ctx.mouse_inside, c.inside) << c.x << "," << c.y;
  }
}

TEST(BarState, AClickCountsOnlyWhereTheButtonWentDown) {
  BarContext ctx;
  EXPECT_EQ(bar_button_down(ctx, 50, 10), ButtonDownEffect::Capture);
  EXPECT_EQ(ctx.pressed_zone, HitZone::ToggleOdia);
  EXPECT_EQ(ctx.hovered_zone, HitZone::ToggleOdia);
  EXPECT_EQ(bar_button_up(ctx, 60, 20), HitZone::ToggleOdia);
  EXPECT_EQ(ctx.pressed_zone, N);

  // Down on close, up on minimise: nothing, but minimise becomes hovered.
  bar_button_down(ctx, 350, 40);
  EXPECT_EQ(bar_button_up(ctx, 330, 40), N);
  EXPECT_EQ(ctx.pressed_zone, N);
  EXPECT_EQ(ctx.hovered_zone, HitZone::MinimizeBar);

  // The logo and empty space drag the window; releasing there does nothing.
  for (auto [x, y] : {std::pair{15, 10}, std::pair{200, 40}}) {
    ctx.pressed_zone = HitZone::CloseBar;  // whatever was left behind
    EXPECT_EQ(bar_button_down(ctx, x, y), ButtonDownEffect::DragWindow);
    EXPECT_EQ(ctx.pressed_zone, N);
    EXPECT_EQ(bar_button_up(ctx, x, y), N);
  }
  // A release with nothing pressed does nothing either.
  EXPECT_EQ(bar_button_up(ctx, 350, 40), N);
  EXPECT_EQ(ctx.hovered_zone, HitZone::CloseBar);
}

// A context at rest: open, idle, mirrors equal to what the sources report.
BarContext idle_context() {
  BarContext ctx;
  ctx.anim_mode = AnimMode::Idle;
  ctx.expand_progress = 1.0f;
  ctx.current_opacity = 1.0f;
  return ctx;
}

struct FakeSession {
  std::expected<TypingConfig, std::string> config = TypingConfig{};
  std::expected<LiveCandidates, std::string> live = LiveCandidates{};
  int config_reads = 0;
  int live_reads = 0;
  FrameSources sources() {
    return {[this] {
              ++config_reads;
              return config;
            },
            [this] {
              ++live_reads;
              return live;
            }};
  }
};

TEST(BarState, AnIdleFrameAndAQuietSessionChangeNothing) {
  BarContext ctx = idle_context();
  FakeSession session;
  EXPECT_EQ(step_animation(ctx, false, 1.0f), FrameTickResult{});
  EXPECT_EQ(mirror_session(ctx, session.sources()), FrameTickResult{});
  EXPECT_EQ(session.config_reads, 1);
  EXPECT_EQ(session.live_reads, 1);
}

TEST(BarState, OpacitySettlesInStepsOfPointOneFour) {
  // transparent, 50 %, opaque on hover: 1.0 -> 0.5 in four ticks, back in four.
  BarContext ctx = idle_context();
  const std::vector<float> down = {0.86f, 0.72f, 0.58f, 0.5f};
  for (float expected : down) {
    EXPECT_TRUE(step_animation(ctx, false, 0.5f).repaint_bar);
    EXPECT_NEAR(ctx.current_opacity, expected, 1e-5);
  }
  EXPECT_FALSE(step_animation(ctx, false, 0.5f).repaint_bar);
  const std::vector<float> up = {0.64f, 0.78f, 0.92f, 1.0f};
  for (float expected : up) {
    step_animation(ctx, true, 1.0f);
    EXPECT_NEAR(ctx.current_opacity, expected, 1e-5);
  }
  // Within 0.008 of the target counts as there: no step, no repaint.
  ctx.current_opacity = 0.995f;
  EXPECT_FALSE(step_animation(ctx, true, 1.0f).repaint_bar);
  EXPECT_FLOAT_EQ(ctx.current_opacity, 0.995f);
}

TEST(BarState, OpeningTakesNineTicksAndMinimisingEightThenHides) {
  for (float start : {0.05f, 0.08f}) {
    BarContext ctx = idle_context();
    ctx.anim_mode = AnimMode::Opening;
    ctx.expand_progress = start;
    int ticks = 0;
    while (ctx.anim_mode == AnimMode::Opening && ticks < 100) {
      EXPECT_TRUE(step_animation(ctx, false, 1.0f).repaint_bar);
      ++ticks;
    }
    EXPECT_EQ(ticks, 9) << start;
    EXPECT_FLOAT_EQ(ctx.expand_progress, 1.0f);
  }

  BarContext ctx = idle_context();
  ctx.anim_mode = AnimMode::Minimizing;
  for (int tick = 1; tick <= 7; ++tick) {
    const FrameTickResult r = step_animation(ctx, false, 1.0f);
    EXPECT_TRUE(r.repaint_bar);
    EXPECT_FALSE(r.hide_bar) << tick;
  }
  const FrameTickResult last = step_animation(ctx, false, 1.0f);
  EXPECT_TRUE(last.hide_bar);
  EXPECT_EQ(ctx.anim_mode, AnimMode::Idle);
  EXPECT_FLOAT_EQ(ctx.expand_progress, 1.0f);  // ready to be shown whole again
}

TEST(BarState, OpenAnimationStartsFromPointZeroEightAndMinimiseFromWhereItIs) {
  BarContextCell cell;
  cell.fill(idle_context());
  start_open_animation(cell);
  EXPECT_EQ(cell.get()->ctx.anim_mode, AnimMode::Opening);
  EXPECT_FLOAT_EQ(cell.get()->ctx.expand_progress, 0.08f);
  start_minimize(cell);
  EXPECT_EQ(cell.get()->ctx.anim_mode, AnimMode::Minimizing);
  EXPECT_FLOAT_EQ(cell.get()->ctx.expand_progress, 0.08f);
  // Without a context all of these do nothing.
  BarContextCell empty;
  start_open_animation(empty);
  start_minimize(empty);
  toggle_typing(empty);
  apply_layout_choice(empty, InputLayout::Remington);
  apply_encoding_choice(empty, FontEncoding::Srilipi);
  EXPECT_EQ(current_layout(empty), InputLayout::Phonetic);
  EXPECT_EQ(current_encoding(empty), FontEncoding::Unicode);
  EXPECT_EQ(empty.get(), nullptr);
}

TEST(BarState, ConfirmationFadesInFiveStepsWhileItsWindowExists) {
  BarContext ctx = idle_context();
  ctx.confirm_anim = 0.25f;
  EXPECT_EQ(step_animation(ctx, false, 1.0f).repaint_confirm, 0u);  // no window
  EXPECT_FLOAT_EQ(ctx.confirm_anim, 0.25f);
  ctx.confirm_hwnd = 77;
  const std::vector<float> steps = {0.43f, 0.61f, 0.79f, 0.97f, 1.0f};
  for (float expected : steps) {
    const FrameTickResult r = step_animation(ctx, false, 1.0f);
    EXPECT_EQ(r.repaint_confirm, 77u);
    EXPECT_FALSE(r.repaint_bar);
    EXPECT_NEAR(ctx.confirm_anim, expected, 1e-5);
  }
  EXPECT_EQ(step_animation(ctx, false, 1.0f).repaint_confirm, 0u);
}

TEST(BarState, ConfigurationMirrorCopiesChangesAndRepaintsTheWindowsThatShowThem) {
  // Whoever changed the configuration (a key, the bar, the settings window, the API),
  // the mirror repaints the bar for what it shows, an open viewer for a layout, and the
  // settings window for any of the four.
  struct Case {
    TypingConfig config;
    WindowHandle kbd;
    WindowHandle settings;
    bool repaint;
    WindowHandle repaint_kbd;
    WindowHandle repaint_settings;
  };
  const TypingConfig base{};
  const Case cases[] = {
      {base, 5, 9, false, 0, 0},
      {{false, InputLayout::Phonetic, FontEncoding::Unicode, false}, 5, 9, false, 0, 9},  // numerals: settings only
      {{true, InputLayout::Phonetic, FontEncoding::Unicode, true}, 5, 9, true, 0, 9},
      {{false, InputLayout::Phonetic, FontEncoding::Akruti98, true}, 5, 0, true, 0, 0},
      {{false, InputLayout::Remington, FontEncoding::Unicode, true}, 5, 9, true, 5, 9},
      {{false, InputLayout::Remington, FontEncoding::Unicode, true}, 0, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    BarContext ctx = idle_context();
    ctx.kbd_hwnd = c.kbd;
    ctx.settings_hwnd = c.settings;
    FakeSession session;
    session.config = c.config;
    const FrameTickResult r = mirror_session(ctx, session.sources());
    EXPECT_EQ(r.repaint_bar, c.repaint);
    EXPECT_EQ(r.repaint_kbd, c.repaint_kbd);
    EXPECT_EQ(r.repaint_settings, c.repaint_settings);
    EXPECT_EQ(ctx.enabled, c.config.enabled);
    EXPECT_EQ(ctx.layout, c.config.layout);
    EXPECT_EQ(ctx.encoding, c.config.encoding);
    EXPECT_EQ(ctx.odia_numerals, c.config.odia_numerals);
    // Settled: told again, it repaints nothing.
    EXPECT_EQ(mirror_session(ctx, session.sources()), FrameTickResult{});
  }
}

TEST(BarState, CompositionMirrorFollowsTheSessionAndErrorsLeaveBothMirrors) {
  BarContext ctx = idle_context();
  FakeSession session;
  session.live = LiveCandidates{"mun", {"ମୁଁ", "ମୁନ"}, 0};
  EXPECT_TRUE(mirror_session(ctx, session.sources()).repaint_bar);
  EXPECT_EQ(ctx.raw_word, "mun");
  EXPECT_EQ(ctx.candidates, (std::vector<std::string>{"ମୁଁ", "ମୁନ"}));
  EXPECT_FALSE(mirror_session(ctx, session.sources()).repaint_bar);
  session.live = LiveCandidates{"mun", {"ମୁଁ", "ମୁନ"}, 1};  // Tab
  EXPECT_TRUE(mirror_session(ctx, session.sources()).repaint_bar);
  EXPECT_EQ(ctx.selected_idx, 1u);

  session.live = std::unexpected("session unavailable");
  session.config = std::unexpected("session unavailable");
  EXPECT_FALSE(mirror_session(ctx, session.sources()).repaint_bar);
  EXPECT_EQ(ctx.raw_word, "mun");
  EXPECT_EQ(ctx.selected_idx, 1u);
}

TEST(BarState, LeavingTheBarClearsTheHoveredZone) {
  BarContext ctx = idle_context();
  ctx.mouse_inside = true;
  ctx.hovered_zone = HitZone::CloseBar;
  EXPECT_FALSE(step_animation(ctx, true, 1.0f).repaint_bar);  // still inside
  EXPECT_TRUE(step_animation(ctx, false, 1.0f).repaint_bar);
  EXPECT_EQ(ctx.hovered_zone, N);
  EXPECT_FALSE(ctx.mouse_inside);
  // Entering by itself changes nothing visible.
  EXPECT_FALSE(step_animation(ctx, true, 1.0f).repaint_bar);
  EXPECT_TRUE(ctx.mouse_inside);
  // Leaving with nothing hovered: nothing to repaint.
  EXPECT_FALSE(step_animation(ctx, false, 1.0f).repaint_bar);
}

TEST(BarState, ForegroundIsReportedOnlyForOtherProcessesWindows) {
  struct Case {
    WindowHandle fg, bar;
    std::uint32_t pid, own;
    bool report;
  };
  const Case cases[] = {{0, 9, 5, 1, false}, {9, 9, 5, 1, false}, {8, 9, 0, 1, false},
                        {8, 9, 1, 1, false}, {8, 9, 5, 1, true},  {8, 0, 5, 1, true}};
  for (const Case& c : cases) EXPECT_EQ(should_report_foreground(c.fg, c.bar, c.pid, c.own), c.report);
}

// The seam of a frame and of the mirrors: counts what the platform was asked to do and
// whether BAR_CTX was held at that moment.
struct FakePort {
  bool inside = false;
  float target = 1.0f;
  int renders = 0, hides = 0, confirm_renders = 0, kbd_renders = 0, settings_renders = 0;
  bool locked_during_platform_call = false;
  FrameTickPort port() {
    auto note = [this] { locked_during_platform_call |= bar_lock_held_by_this_thread(); };
    return {[this] { return inside; },
            [this](bool) { return target; },
            [this, note] {
              note();
              ++hides;
            },
            [this, note] {
              note();
              ++renders;
            },
            [this, note](WindowHandle) {
              note();
              ++confirm_renders;
            },
            [this, note](WindowHandle) {
              note();
              ++kbd_renders;
            },
            [this, note](WindowHandle) {
              note();
              ++settings_renders;
            }};
  }
};

TEST(BarState, AnIdleBarDrawsNothingOnAFrameOrWhenToldNothingNew) {
  BarContextCell cell;
  cell.fill(idle_context());
  FakeSession session;
  FakePort fake;
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(run_animation_frame(cell, fake.port()).animating);
    run_session_mirror(cell, fake.port(), [&](const BarContext&) { return session.sources(); });
  }
  EXPECT_EQ(session.config_reads, 5);
  EXPECT_EQ(session.live_reads, 5);
  EXPECT_EQ(fake.renders, 0);
  EXPECT_EQ(fake.hides, 0);
  EXPECT_EQ(fake.confirm_renders, 0);
  EXPECT_EQ(fake.kbd_renders, 0);
  EXPECT_EQ(fake.settings_renders, 0);
}

TEST(BarState, FramesAreNeededOnlyWhileSomethingMoves) {
  struct Case {
    const char* what;
    void (*set)(BarContext&);
    float target;
    bool needed;
  };
  const Case cases[] = {
      {"idle at its opacity", [](BarContext&) {}, 1.0f, false},
      {"opening", [](BarContext& c) { c.anim_mode = AnimMode::Opening; }, 1.0f, true},
      {"minimising", [](BarContext& c) { c.anim_mode = AnimMode::Minimizing; }, 1.0f, true},
      {"fading toward the hover opacity", [](BarContext& c) { c.current_opacity = 0.5f; }, 1.0f, true},
      {"within a hair of it", [](BarContext& c) { c.current_opacity = 0.995f; }, 1.0f, false},
      {"the confirmation fading in",
       [](BarContext& c) {
         c.confirm_hwnd = 7;
         c.confirm_anim = 0.4f;
       },
       1.0f, true},
      {"a fade left over without its window", [](BarContext& c) { c.confirm_anim = 0.4f; }, 1.0f, false},
  };
  for (const Case& c : cases) {
    BarContext ctx = idle_context();
    c.set(ctx);
    EXPECT_EQ(needs_frames(ctx, c.target), c.needed) << c.what;
  }
}

TEST(BarState, TheFrameThatSettlesSaysSo) {
  BarContext ctx = idle_context();
  ctx.anim_mode = AnimMode::Opening;
  ctx.expand_progress = 0.08f;
  ctx.current_opacity = 0.4f;
  int frames = 0;
  while (step_animation(ctx, false, 1.0f).animating) ASSERT_LT(++frames, 100);
  EXPECT_EQ(frames + 1, 9) << "the opening's nine frames also carry the fade";
  EXPECT_EQ(ctx.anim_mode, AnimMode::Idle);
  EXPECT_FLOAT_EQ(ctx.current_opacity, 1.0f);
  EXPECT_FALSE(step_animation(ctx, false, 1.0f).repaint_bar) << "a settled bar draws nothing";
}

TEST(BarState, FramesAndTheSessionMirrorKeepToTheirOwnWork) {
  BarContextCell cell;
  BarContext start = idle_context();
  start.anim_mode = AnimMode::Opening;
  start.expand_progress = 0.5f;
  cell.fill(start);
  FakeSession session;
  session.config = TypingConfig{true, InputLayout::Phonetic, FontEncoding::Unicode, true};
  FakePort fake;
  // Told of the session: both mirrors are read once, the animation stays where it was.
  const FrameTickResult told =
      run_session_mirror(cell, fake.port(), [&](const BarContext&) { return session.sources(); });
  EXPECT_TRUE(told.repaint_bar);
  EXPECT_TRUE(told.config_changed);
  EXPECT_EQ(session.config_reads, 1);
  EXPECT_EQ(session.live_reads, 1);
  EXPECT_EQ(fake.renders, 1);
  EXPECT_FALSE(fake.locked_during_platform_call);
  {
    BarLock lock(*cell.get());
    EXPECT_TRUE(lock->enabled);
    EXPECT_FLOAT_EQ(lock->expand_progress, 0.5f);
  }
  // Told again with nothing new: nothing is drawn.
  EXPECT_FALSE(run_session_mirror(cell, fake.port(), [&](const BarContext&) { return session.sources(); })
                   .repaint_bar);
  // A frame moves the animation and reads no session at all.
  const FrameTickResult frame = run_animation_frame(cell, fake.port());
  EXPECT_TRUE(frame.repaint_bar);
  EXPECT_TRUE(frame.animating);
  EXPECT_EQ(session.config_reads, 2);
  EXPECT_EQ(fake.renders, 2);
  EXPECT_FALSE(fake.locked_during_platform_call);
}

TEST(BarState, FramesAndMirrorsDrawAndHideOnlyAfterReleasingTheLock) {
  BarContextCell cell;
  BarContext start = idle_context();
  start.anim_mode = AnimMode::Minimizing;
  start.confirm_hwnd = 3;
  start.confirm_anim = 0.25f;
  start.kbd_hwnd = 4;
  cell.fill(start);
  FakeSession session;
  session.config = TypingConfig{false, InputLayout::Remington, FontEncoding::Unicode, true};
  FakePort fake;
  run_session_mirror(cell, fake.port(), [&](const BarContext&) { return session.sources(); });
  EXPECT_EQ(fake.renders, 1);  // the layout shows on the bar ...
  EXPECT_EQ(fake.kbd_renders, 1);  // ... and in the open viewer
  run_animation_frame(cell, fake.port());
  EXPECT_EQ(fake.renders, 2);
  EXPECT_EQ(fake.confirm_renders, 1);
  for (int i = 0; i < 7; ++i) run_animation_frame(cell, fake.port());
  EXPECT_EQ(fake.hides, 1);       // the eighth frame hides ...
  EXPECT_EQ(fake.renders, 8);     // ... instead of painting
  EXPECT_FALSE(fake.locked_during_platform_call);
}

TEST(BarState, WithoutAContextNothingIsReadOrDrawn) {
  BarContextCell empty;
  FakePort fake;
  int sources_asked = 0;
  EXPECT_EQ(run_animation_frame(empty, fake.port()), FrameTickResult{});
  run_session_mirror(empty, fake.port(), [&](const BarContext&) {
    ++sources_asked;
    return FrameSources{};
  });
  EXPECT_EQ(sources_asked, 0);
  EXPECT_EQ(fake.renders + fake.hides + fake.confirm_renders + fake.kbd_renders, 0);
}

TEST(BarState, ClickHandlersChangeTheSessionThroughTheController) {
  HookController hook;
  const TypingConfig before = *hook.get_config();
  BarContextCell cell;
  cell.fill(make_bar_context(hook, 0, before, 1.0f));

  toggle_typing(cell);
  EXPECT_EQ(hook.get_config()->enabled, !before.enabled);
  apply_layout_choice(cell, InputLayout::Remington);
  apply_encoding_choice(cell, FontEncoding::Akruti98);
  const TypingConfig after = *hook.get_config();
  EXPECT_EQ(after.layout, InputLayout::Remington);
  EXPECT_EQ(after.encoding, FontEncoding::Akruti98);
  EXPECT_EQ(after.enabled, !before.enabled);
  EXPECT_EQ(after.odia_numerals, before.odia_numerals);

  // Told of the change, the bar mirrors what the controller holds.
  FakePort fake;
  run_session_mirror(cell, fake.port(), [](const BarContext& c) { return hook_frame_sources(c.hook); });
  EXPECT_EQ(current_layout(cell), InputLayout::Remington);
  EXPECT_EQ(current_encoding(cell), FontEncoding::Akruti98);
  EXPECT_GE(fake.renders, 1);

  (void)hook.update_config(before);
}

}  // namespace
}  // namespace quillmark
