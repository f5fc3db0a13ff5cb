/*
 * Checks the bar's logic apart from any drawing: hit zones and clicks, placement on the screen,
 * animation steps, and what must be repainted when the typing session changes. Two functions move
 * a BarState forward: step_animation advances one frame, and take_session copies a new snapshot
 * into it. Both return a FrameTickResult that says what to draw, hide or move, and carry_out
 * passes those wishes on to callbacks, which a counting fake replaces here. Neither does the
 * other's work, so a session change leaves the animation alone and a frame leaves the shown
 * session alone.
 */
#include "desktop/ui/bar/bar_state.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace quillmark {
namespace {

constexpr HitZone N = HitZone::None;

// A zone is pressed when it has both the pointer and the held button. It is hovered when it has
// the pointer and no other zone holds the button. The third row gives true for both, so code that
// picks a colour has to ask for pressed first.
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

// Names the one zone that gets a button highlight, or None. The pressed zone counts only under the
// pointer, and while one zone holds the button no other lights up. The toggle and the logo never
// get a highlight.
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

// Progress runs from 0 to 1 and is clamped, so -1 gives the same as 0 and 2 the same as 1. Halfway
// the eased value is already 0.875: 103 + 265 * 0.875 = 334.875, rounded to 335, which leaves 368
// - 335 = 33 on the left.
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

// The window's size and the margin grow with the DPI, while the work area is already in pixels. At
// 144 the factor is 1.5: 368 becomes 552 and 20 becomes 30, so x = 1280 - 552 - 30 = 698. In an
// area 300 wide that sum would be negative, and the bar keeps 20 from the left edge instead.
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
    // The work area's own origin counts too: one that ends at x = 0, left of the primary monitor,
    // gives 0 - 552 - 30 = -582. A negative x is a valid position and must not be clamped to zero.
    EXPECT_EQ(home_position(c.work, Scale{c.dpi}), c.home) << c.work.left << "," << c.work.top << " at " << c.dpi;
  }
  EXPECT_EQ(bar_window_size(Scale{144}), rect(0, 0, 552, 78));
  EXPECT_EQ(bar_window_size(Scale{120}), rect(0, 0, 460, 65));
}

// Three outcomes: a bar wholly inside a work area stays put, one that touches none goes to the
// home position, and one partly outside is moved by just as much as it needs. The size does not
// change in any of them.
TEST(BarState, AfterADisplayChangeAnOffScreenBarGoesHomeAndAPartlyVisibleOneIsPulledIn) {
  const Rect work = rect(0, 0, 1280, 984);
  // The spans in the table refer to this array, so it has to outlive the loop.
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
    // In the half-off row the right edge moves from 1552 to 1280 and the bottom from 1028 to 984,
    // which gives 728 and 906. That row passes one work area only, since with the second the part
    // beyond 1280 would have a monitor under it. Home is worked out in the separate work argument,
    // so it exists even when the span is empty.
    EXPECT_EQ(bar_rect_after_display_change(c.bar, c.works, work, Scale{144}), c.expected) << c.bar.left << "," << c.bar.top;
  }
}

TEST(BarState, TheHandCursorIsOverEveryButton) {
  const HitZone hand[] = {HitZone::ToggleOdia,   HitZone::LayoutDropdown, HitZone::EncodingDropdown,
                          HitZone::ToggleKeyboardMap, HitZone::OpenSettings, HitZone::MinimizeBar,
                          HitZone::CloseBar};
  for (HitZone zone : hand) EXPECT_TRUE(zone_shows_hand_cursor(zone));
  // The logo and empty space drag the window instead of acting as buttons, so they keep the normal
  // cursor.
  EXPECT_FALSE(zone_shows_hand_cursor(HitZone::BrandIcon));
  EXPECT_FALSE(zone_shows_hand_cursor(N));
}

// The return value says whether a repaint is needed. It follows the hovered zone and not the
// coordinates, so moving about within one button costs nothing.
TEST(BarState, MouseMoveRepaintsOnlyWhenTheZoneChanges) {
  BarState ctx;
  EXPECT_TRUE(bar_mouse_move(ctx, 50, 10));  // onto the toggle
  EXPECT_EQ(ctx.pointer.hover, HitZone::ToggleOdia);
  EXPECT_FALSE(bar_mouse_move(ctx, 60, 12));  // still the toggle
  EXPECT_TRUE(bar_mouse_move(ctx, 100, 40));  // empty strip
  EXPECT_EQ(ctx.pointer.hover, N);

  struct Inside {
    int x, y;
    bool inside;
  };
  // The right and bottom edges are exclusive: 367 and 51 are the last pixels inside, 368 and 52
  // are out. mouse_inside is kept apart from the hovered zone, because empty parts of the bar have
  // no zone but are still inside.
  const Inside cases[] = {{0, 0, true}, {367, 51, true}, {368, 10, false}, {10, 52, false}, {-1, 10, false}};
  for (const Inside& c : cases) {
    bar_mouse_move(ctx, c.x, c.y);
    EXPECT_EQ(ctx.mouse_inside, c.inside) << c.x << "," << c.y;
  }
}

// Pressing records the zone, and releasing returns it only if the pointer is then over the same
// one. In any case the release clears the pressed zone and updates the hovered one.
TEST(BarState, AClickCountsOnlyWhereTheButtonWentDown) {
  BarState ctx;
  EXPECT_EQ(bar_button_down(ctx, 50, 10), ButtonDownEffect::Capture);
  EXPECT_EQ(ctx.pointer.pressed, HitZone::ToggleOdia);
  EXPECT_EQ(ctx.pointer.hover, HitZone::ToggleOdia);
  // The release is at another point than the press but in the same zone, and that is enough for a
  // click.
  EXPECT_EQ(bar_button_up(ctx, 60, 20), HitZone::ToggleOdia);
  EXPECT_EQ(ctx.pointer.pressed, N);

  // Down on close, up on minimise: nothing, but minimise becomes hovered.
  bar_button_down(ctx, 350, 40);
  EXPECT_EQ(bar_button_up(ctx, 330, 40), N);
  EXPECT_EQ(ctx.pointer.pressed, N);
  EXPECT_EQ(ctx.pointer.hover, HitZone::MinimizeBar);

  // The logo and empty space drag the window; releasing there does nothing.
  for (auto [x, y] : {std::pair{15, 10}, std::pair{200, 40}}) {
    // A drag must not leave an old pressed zone behind. If it did, a later release over the close
    // button could count as a click on it.
    ctx.pointer.pressed = HitZone::CloseBar;  // whatever was left behind
    EXPECT_EQ(bar_button_down(ctx, x, y), ButtonDownEffect::DragWindow);
    EXPECT_EQ(ctx.pointer.pressed, N);
    EXPECT_EQ(bar_button_up(ctx, x, y), N);
  }
  // A release with nothing pressed does nothing either.
  EXPECT_EQ(bar_button_up(ctx, 350, 40), N);
  // Even a release that triggers nothing moves the hover to the zone under the pointer, here from
  // none to close.
  EXPECT_EQ(ctx.pointer.hover, HitZone::CloseBar);
}

// A bar at rest: open, idle, showing the session as it starts.
BarState idle_bar() {
  // Mode, progress and opacity are set outright so that a step toward opacity 1.0 finds nothing
  // left to do. The session shown keeps its defaults and equals a fresh SessionSnapshot.
  BarState ctx;
  ctx.anim_mode = AnimMode::Idle;
  ctx.expand_progress = 1.0f;
  ctx.current_opacity = 1.0f;
  return ctx;
}

TEST(BarState, AnIdleFrameAndAQuietSessionChangeNothing) {
  BarState ctx = idle_bar();
  const SessionSnapshot session;
  // Comparing with an empty result covers all its fields at once, so a new request that fires
  // without cause would fail here too.
  EXPECT_EQ(step_animation(ctx, false, 1.0f), FrameTickResult{});
  EXPECT_EQ(take_session(ctx, session, {}), FrameTickResult{});
}

// Each frame moves the opacity by 0.14 toward the target and stops there: 0.58 - 0.14 would be
// 0.44, so the fourth step ends on 0.5. Upward it is the same, since 0.92 + 0.14 would pass 1.0.
TEST(BarState, OpacitySettlesInStepsOfPointOneFour) {
  // transparent, 50 %, opaque on hover: 1.0 -> 0.5 in four ticks, back in four.
  BarState ctx = idle_bar();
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
  // The difference is 0.005, below the tolerance. The value is left as it is and not snapped to
  // the target, which the next line checks.
  EXPECT_FALSE(step_animation(ctx, true, 1.0f).repaint_bar);
  EXPECT_FLOAT_EQ(ctx.current_opacity, 0.995f);
}

// Both start values need the same nine frames. Minimising paints for seven frames and on the
// eighth asks for the window to be hidden; the state then returns to idle at full progress.
TEST(BarState, OpeningTakesNineTicksAndMinimisingEightThenHides) {
  for (float start : {0.05f, 0.08f}) {
    BarState ctx = idle_bar();
    ctx.anim_mode = AnimMode::Opening;
    ctx.expand_progress = start;
    int ticks = 0;
    // The cap on ticks keeps a broken animation from hanging the test; the count below then
    // reports it.
    while (ctx.anim_mode == AnimMode::Opening && ticks < 100) {
      EXPECT_TRUE(step_animation(ctx, false, 1.0f).repaint_bar);
      ++ticks;
    }
    EXPECT_EQ(ticks, 9) << start;
    EXPECT_FLOAT_EQ(ctx.expand_progress, 1.0f);
  }

  BarState ctx = idle_bar();
  ctx.anim_mode = AnimMode::Minimizing;
  for (int tick = 1; tick <= 7; ++tick) {
    const FrameTickResult r = step_animation(ctx, false, 1.0f);
    EXPECT_TRUE(r.repaint_bar);
    EXPECT_FALSE(r.hide_bar) << tick;
  }
  const FrameTickResult last = step_animation(ctx, false, 1.0f);
  EXPECT_TRUE(last.hide_bar);
  // The mode and the progress are reset in the very frame that hides the bar, so nobody has to
  // restore them before it is shown again.
  EXPECT_EQ(ctx.anim_mode, AnimMode::Idle);
  EXPECT_FLOAT_EQ(ctx.expand_progress, 1.0f);  // ready to be shown whole again
}

// Opening sets the progress back to 0.08, while minimising keeps what it finds. A bar that is sent
// away in the middle of opening thus shrinks from its current width without a jump.
TEST(BarState, OpenAnimationStartsFromPointZeroEightAndMinimiseFromWhereItIs) {
  BarState bar = idle_bar();
  start_open_animation(bar);
  EXPECT_EQ(bar.anim_mode, AnimMode::Opening);
  EXPECT_FLOAT_EQ(bar.expand_progress, 0.08f);
  start_minimize(bar);
  EXPECT_EQ(bar.anim_mode, AnimMode::Minimizing);
  EXPECT_FLOAT_EQ(bar.expand_progress, 0.08f);
}

// The fade goes up by 0.18 a frame: 0.25, 0.43, 0.61, 0.79, 0.97, and then 1.0 where the sum would
// be 1.15. Handle 0 means no window, and then the fade stands still.
TEST(BarState, ConfirmationFadesInFiveStepsWhileItsWindowExists) {
  BarState ctx = idle_bar();
  ConfirmWindowState confirm;
  confirm.fade = 0.25f;
  EXPECT_EQ(step_animation(ctx, false, 1.0f, &confirm).repaint_confirm, 0u);  // no window
  EXPECT_FLOAT_EQ(confirm.fade, 0.25f);
  confirm.window = 77;
  const std::vector<float> steps = {0.43f, 0.61f, 0.79f, 0.97f, 1.0f};
  for (float expected : steps) {
    const FrameTickResult r = step_animation(ctx, false, 1.0f, &confirm);
    // The result carries the handle of the window to repaint, not a flag, and 0 stands for none.
    // The bar is not repainted along with it.
    EXPECT_EQ(r.repaint_confirm, 77u);
    EXPECT_FALSE(r.repaint_bar);
    EXPECT_NEAR(confirm.fade, expected, 1e-5);
  }
  EXPECT_EQ(step_animation(ctx, false, 1.0f, &confirm).repaint_confirm, 0u);
}

TEST(BarState, TakingTheSessionRepaintsTheWindowsThatShowAChange) {
  // Whoever changed the configuration (a key, the bar, the settings window, the API),
  // the bar, taking the session, repaints itself for what it shows, an open viewer for
  // a layout, and the settings window for any of the four.
  struct Case {
    TypingConfig config;
    WindowHandle kbd;
    WindowHandle settings;
    bool repaint;
    WindowHandle repaint_kbd;
    WindowHandle repaint_settings;
  };
  // The default is typing off, phonetic layout, Unicode and Odia numerals on, which is also what
  // idle_bar shows. The other rows differ from it in one setting, so each expectation can be tied
  // to that setting.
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
    BarState ctx = idle_bar();
    // The last two handles are the keyboard viewer and the settings window. A closed window is 0,
    // and the result then holds 0 as well, so nothing asks to repaint a window that does not
    // exist.
    const WindowHandles open{0, 0, c.kbd, c.settings};
    SessionSnapshot session;
    session.config = c.config;
    const FrameTickResult r = take_session(ctx, session, open);
    EXPECT_EQ(r.repaint_bar, c.repaint);
    // Only the layout reaches the viewer: switching typing on or changing the encoding leaves it
    // alone even when it is open. Numerals are not shown on the bar, so that row repaints the
    // settings window and nothing else.
    EXPECT_EQ(r.repaint_kbd, c.repaint_kbd);
    EXPECT_EQ(r.repaint_settings, c.repaint_settings);
    EXPECT_EQ(ctx.shown.config.enabled, c.config.enabled);
    EXPECT_EQ(ctx.shown.config.layout, c.config.layout);
    EXPECT_EQ(ctx.shown.config.encoding, c.config.encoding);
    EXPECT_EQ(ctx.shown.config.odia_numerals, c.config.odia_numerals);
    // Settled: told again, it repaints nothing.
    EXPECT_EQ(take_session(ctx, session, open), FrameTickResult{});
  }
}

// The key is part of the snapshot but not of the TypingConfig, so it needs a comparison of its
// own. The bar repaints because its hint names the key.
TEST(BarState, AnotherToggleKeyRepaintsTheBarAndTheSettingsWindow) {
  BarState ctx = idle_bar();
  SessionSnapshot session;
  session.toggle = ToggleKey::ScrollLock;
  const FrameTickResult r = take_session(ctx, session, {0, 0, 0, 9});
  EXPECT_TRUE(r.repaint_bar);
  EXPECT_EQ(r.repaint_settings, 9u);
  EXPECT_EQ(ctx.shown.toggle, ToggleKey::ScrollLock);
  EXPECT_EQ(take_session(ctx, session, {0, 0, 0, 9}), FrameTickResult{});
}

// step_aside and come_back mark the change into and out of full screen and not the state itself,
// so each is given once. Told the same again, the bar does not ask to move a second time.
TEST(BarState, AFullScreenSendsTheBarAsideUntilItLeaves) {
  BarState ctx = idle_bar();
  SessionSnapshot session;
  session.pause = TypingPause::FullScreen;
  FrameTickResult r = take_session(ctx, session, {});
  EXPECT_TRUE(r.step_aside);
  EXPECT_FALSE(r.come_back);
  EXPECT_FALSE(take_session(ctx, session, {}).step_aside);  // once
  session.pause = TypingPause::PasswordField;  // another pause: the bar is back, and says it
  r = take_session(ctx, session, {});
  // Going from full screen straight to another pause already brings the bar back. When that pause
  // ends too, there is nothing to come back from, and the last check expects false.
  EXPECT_TRUE(r.come_back);
  EXPECT_TRUE(r.repaint_bar);
  session.pause = TypingPause::None;
  EXPECT_FALSE(take_session(ctx, session, {}).come_back);
}

TEST(BarState, TheWordShownFollowsTheSession) {
  BarState ctx = idle_bar();
  SessionSnapshot session;
  session.word = LiveCandidates{"mun", {"ମୁଁ", "ମୁନ"}, 0, {}};
  EXPECT_TRUE(take_session(ctx, session, {}).repaint_bar);
  EXPECT_EQ(ctx.shown.word.raw_word, "mun");
  EXPECT_EQ(ctx.shown.word.candidates, (std::vector<std::string>{"ମୁଁ", "ମୁନ"}));
  EXPECT_FALSE(take_session(ctx, session, {}).repaint_bar);
  // The letters and candidates are as before and only the selected index changes. That alone must
  // count as a change, or the tick would stay on the old chip.
  session.word = LiveCandidates{"mun", {"ମୁଁ", "ମୁନ"}, 1, {}};  // Tab
  EXPECT_TRUE(take_session(ctx, session, {}).repaint_bar);
  EXPECT_EQ(ctx.shown.word.selected, 1u);
}

TEST(BarState, ThePauseShownFollowsTheSessionAndTheTrayTipToo) {
  BarState ctx = idle_bar();
  SessionSnapshot session;
  // Each pause differs from the one before it, and the first from the default None, so each round
  // is a real change. Ending a pause has to be reported just as beginning one.
  for (TypingPause pause : {TypingPause::PasswordField, TypingPause::None, TypingPause::Unreachable}) {
    session.pause = pause;
    const FrameTickResult r = take_session(ctx, session, {});
    EXPECT_TRUE(r.repaint_bar);
    // A pause also raises config_changed although the configuration is the same, so this flag
    // cannot be read as "a setting was changed".
    EXPECT_TRUE(r.config_changed);
    EXPECT_EQ(ctx.shown.pause, pause);
    EXPECT_EQ(take_session(ctx, session, {}), FrameTickResult{});
  }
}

// The second argument tells the step whether the pointer is over the bar. When it no longer is,
// the step clears the hovered zone, and it asks for a repaint only if there was one to clear.
TEST(BarState, LeavingTheBarClearsTheHoveredZone) {
  BarState ctx = idle_bar();
  ctx.mouse_inside = true;
  ctx.pointer.hover = HitZone::CloseBar;
  EXPECT_FALSE(step_animation(ctx, true, 1.0f).repaint_bar);  // still inside
  EXPECT_TRUE(step_animation(ctx, false, 1.0f).repaint_bar);
  EXPECT_EQ(ctx.pointer.hover, N);
  EXPECT_FALSE(ctx.mouse_inside);
  // Entering by itself changes nothing visible.
  EXPECT_FALSE(step_animation(ctx, true, 1.0f).repaint_bar);
  EXPECT_TRUE(ctx.mouse_inside);
  // Leaving with nothing hovered: nothing to repaint.
  EXPECT_FALSE(step_animation(ctx, false, 1.0f).repaint_bar);
}

// Nothing is reported without a foreground window, for the bar itself, for an unknown process (0)
// or for a window of the own process. The last row has no bar window yet, and another program's
// window is still reported.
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

// The platform's side of a frame or a session change: counts what it was asked to do.
struct FakePort {
  int renders = 0, hides = 0, confirm_renders = 0, kbd_renders = 0, settings_renders = 0;
  // The first two callbacks stay empty, because take hands carry_out the bar's draw and hide
  // separately. The lambdas hold this, so the fake must not be moved or destroyed while the port
  // is in use.
  RepaintPort others() {
    return {{}, {}, [this](WindowHandle) { ++confirm_renders; }, [this](WindowHandle) { ++kbd_renders; },
            [this](WindowHandle) { ++settings_renders; }};
  }
  void take(const FrameTickResult& result) {
    carry_out(result, [this] { ++renders; }, [this] { ++hides; }, others());
  }
};

TEST(BarState, AnIdleBarDrawsNothingOnAFrameOrWhenToldNothingNew) {
  BarState bar = idle_bar();
  const SessionSnapshot session;
  FakePort fake;
  for (int i = 0; i < 5; ++i) {
    const FrameTickResult frame = step_animation(bar, false, 1.0f);
    EXPECT_FALSE(frame.animating);
    fake.take(frame);
    fake.take(take_session(bar, session, {}));
  }
  EXPECT_EQ(fake.renders, 0);
  EXPECT_EQ(fake.hides, 0);
  EXPECT_EQ(fake.confirm_renders, 0);
  EXPECT_EQ(fake.kbd_renders, 0);
  EXPECT_EQ(fake.settings_renders, 0);
}

// Decides whether another frame is worth scheduling. It has to agree with step_animation on the
// small differences: an opacity of 0.995 needs no frame, as a step would not change it.
TEST(BarState, FramesAreNeededOnlyWhileSomethingMoves) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table may not capture anything. Each one
    // changes a fresh idle bar and confirmation.
    void (*set)(BarState&, ConfirmWindowState&);
    float target;
    bool needed;
  };
  const Case cases[] = {
      {"idle at its opacity", [](BarState&, ConfirmWindowState&) {}, 1.0f, false},
      {"opening", [](BarState& b, ConfirmWindowState&) { b.anim_mode = AnimMode::Opening; }, 1.0f, true},
      {"minimising", [](BarState& b, ConfirmWindowState&) { b.anim_mode = AnimMode::Minimizing; }, 1.0f, true},
      {"fading toward the hover opacity", [](BarState& b, ConfirmWindowState&) { b.current_opacity = 0.5f; }, 1.0f,
       true},
      {"within a hair of it", [](BarState& b, ConfirmWindowState&) { b.current_opacity = 0.995f; }, 1.0f, false},
      {"the confirmation fading in",
       [](BarState&, ConfirmWindowState& c) {
         // The fade needs frames only with a window and a value below 1. The row after this one
         // sets the fade alone and expects none.
         c.window = 7;
         c.fade = 0.4f;
       },
       1.0f, true},
      {"a fade left over without its window", [](BarState&, ConfirmWindowState& c) { c.fade = 0.4f; }, 1.0f, false},
  };
  for (const Case& c : cases) {
    BarState bar = idle_bar();
    ConfirmWindowState confirm;
    c.set(bar, confirm);
    EXPECT_EQ(needs_frames(bar, c.target, &confirm), c.needed) << c.what;
  }
  EXPECT_FALSE(needs_frames(idle_bar(), 1.0f)) << "no confirmation at all";
}

// animating is already false in the frame that reaches the end, so a caller that stops on it loses
// no frame and draws none for nothing.
TEST(BarState, TheFrameThatSettlesSaysSo) {
  BarState ctx = idle_bar();
  ctx.anim_mode = AnimMode::Opening;
  ctx.expand_progress = 0.08f;
  ctx.current_opacity = 0.4f;
  // Counts the frames after which more were wanted. The last one ends the loop uncounted, hence
  // the + 1 below. The fade from 0.4 takes five steps of 0.14 and is over before the opening is.
  int frames = 0;
  while (step_animation(ctx, false, 1.0f).animating) ASSERT_LT(++frames, 100);
  EXPECT_EQ(frames + 1, 9) << "the opening's nine frames also carry the fade";
  EXPECT_EQ(ctx.anim_mode, AnimMode::Idle);
  EXPECT_FLOAT_EQ(ctx.current_opacity, 1.0f);
  EXPECT_FALSE(step_animation(ctx, false, 1.0f).repaint_bar) << "a settled bar draws nothing";
}

TEST(BarState, FramesAndTheSessionKeepToTheirOwnWork) {
  BarState bar = idle_bar();
  bar.anim_mode = AnimMode::Opening;
  bar.expand_progress = 0.5f;
  SessionSnapshot session;
  session.config = TypingConfig{true, InputLayout::Phonetic, FontEncoding::Unicode, true};
  FakePort fake;
  // Told of the session: the snapshot is taken, the animation stays where it was.
  const FrameTickResult told = take_session(bar, session, {});
  fake.take(told);
  EXPECT_TRUE(told.repaint_bar);
  EXPECT_TRUE(told.config_changed);
  EXPECT_EQ(fake.renders, 1);
  EXPECT_TRUE(bar.shown.config.enabled);
  // take_session must not touch the progress; otherwise typing during the opening would make it
  // jump or run faster.
  EXPECT_FLOAT_EQ(bar.expand_progress, 0.5f);
  // Told again with nothing new: nothing is drawn.
  EXPECT_FALSE(take_session(bar, session, {}).repaint_bar);
  // A frame moves the animation and leaves the session shown alone.
  const FrameTickResult frame = step_animation(bar, false, 1.0f);
  fake.take(frame);
  EXPECT_TRUE(frame.repaint_bar);
  EXPECT_TRUE(frame.animating);
  // Compares the whole snapshot, so the frame is shown to have changed no part of it, whichever
  // part that might be.
  EXPECT_EQ(bar.shown, session);
  EXPECT_EQ(fake.renders, 2);
}

TEST(BarState, FramesAndSessionChangesDrawAndHideWhatTheyAskFor) {
  BarState bar = idle_bar();
  bar.anim_mode = AnimMode::Minimizing;
  ConfirmWindowState confirm;
  confirm.window = 3;
  confirm.fade = 0.25f;
  SessionSnapshot session;
  session.config = TypingConfig{false, InputLayout::Remington, FontEncoding::Unicode, true};
  FakePort fake;
  // The second handle is the confirmation and the third the viewer. The new layout asks for the
  // bar and the viewer, and the confirmation is drawn by frames alone.
  fake.take(take_session(bar, session, WindowHandles{0, 3, 4, 0}));
  EXPECT_EQ(fake.renders, 1);  // the layout shows on the bar ...
  EXPECT_EQ(fake.kbd_renders, 1);  // ... and in the open viewer
  fake.take(step_animation(bar, false, 1.0f, &confirm));
  EXPECT_EQ(fake.renders, 2);
  EXPECT_EQ(fake.confirm_renders, 1);
  // With the first frame above this makes eight. Frames 1 to 7 paint, which with the session's one
  // gives 8 renders. The confirmation reaches full strength on frame 5 and is not drawn after
  // that, hence 5 below.
  for (int i = 0; i < 7; ++i) fake.take(step_animation(bar, false, 1.0f, &confirm));
  EXPECT_EQ(fake.hides, 1);       // the eighth frame hides ...
  EXPECT_EQ(fake.renders, 8);     // ... instead of painting
  // An empty answer, or a port that cannot draw, does nothing.
  fake.take(FrameTickResult{});
  // Every kind of work is asked for, but no callback is set. carry_out has to look at each one
  // before calling it, and this line passes when it simply returns.
  carry_out(FrameTickResult{true, false, 1, 2, 3, true, true}, {}, {}, RepaintPort{});
  EXPECT_EQ(fake.renders, 8);
  EXPECT_EQ(fake.confirm_renders, 5);
}

TEST(BarState, TheBarsChangesGoToTheControllerAndComeBackAsTheSessionShown) {
  HookController hook;
  const TypingConfig before = hook.get_config();
  // before is a copy, so it still holds the old values after the controller changes. The bar
  // starts from it and learns of the changes only through take_session.
  BarState bar = make_bar_state(before, 1.0f);

  hook.toggle_enabled();
  EXPECT_EQ(hook.get_config().enabled, !before.enabled);
  // The change is made by a function that edits the current configuration, so setting the layout
  // and then the encoding keeps both. The numerals, which nobody touched, must come through
  // unchanged.
  hook.change_config([](TypingConfig& config) { config.layout = InputLayout::Remington; });
  hook.change_config([](TypingConfig& config) { config.encoding = FontEncoding::Akruti98; });
  const TypingConfig after = hook.get_config();
  EXPECT_EQ(after.layout, InputLayout::Remington);
  EXPECT_EQ(after.encoding, FontEncoding::Akruti98);
  EXPECT_EQ(after.enabled, !before.enabled);
  EXPECT_EQ(after.odia_numerals, before.odia_numerals);

  // Told of the change, the bar shows what the controller holds.
  FakePort fake;
  // Snapshot and bar are joined by hand here: the controller's state is read once and given to
  // take_session, with no other window open.
  fake.take(take_session(bar, hook.snapshot(), {}));
  EXPECT_EQ(bar.shown.config.layout, InputLayout::Remington);
  EXPECT_EQ(bar.shown.config.encoding, FontEncoding::Akruti98);
  EXPECT_GE(fake.renders, 1);

  // Puts back the configuration the test found, so the controller ends as it began.
  hook.update_config(before);
}

}  // namespace
}  // namespace quillmark
