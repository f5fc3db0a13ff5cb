#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/ui/exit_confirm/exit_confirm.hpp"

namespace quillmark {
namespace {

using enum ConfirmZone;

constexpr Rgb rgb(std::uint32_t hex) {
  return Rgb{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8), static_cast<std::uint8_t>(hex)};
}

TEST(ConfirmZones, HitTestAtTheEdges) {
  const struct {
    int x, y;
    ConfirmZone expected;
  } cases[] = {
      {150, 90, CancelBtn},       {233, 117, CancelBtn},     {234, 100, None},  {149, 100, None},
      {200, 89, None},            {200, 118, None},          {238, 100, None},  {242, 90, ConfirmExitBtn},
      {335, 117, ConfirmExitBtn}, {336, 100, None},          {289, 118, None},  {0, 0, None},
      {-5, 100, None},            {351, 133, None},          {40, 20, None},
  };
  for (const auto& c : cases) EXPECT_EQ(hit_test_confirm_zone(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(ConfirmWindow, CentredOnTheWorkAreaOfTheBarsMonitor) {
  const struct {
    Rect work;
    int dpi;
    ScreenPoint expected;
  } cases[] = {
      {rect(0, 0, 1280, 800), 96, {464, 333}},        {rect(0, 0, 1920, 1080), 96, {784, 473}},
      {rect(0, 0, 353, 135), 96, {0, 0}},             {rect(0, 0, 1281, 801), 96, {464, 333}},
      {rect(1920, 40, 3840, 1080), 96, {2704, 493}},  // a second monitor, taskbar on top
      {rect(0, 0, 1280, 1024), 144, {376, 411}},      // 528 × 201
      {rect(0, 0, 300, 100), 144, {0, 0}},            // too small: kept on it from the top left
  };
  for (const auto& c : cases) {
    EXPECT_EQ(confirm_window_position(c.work, Scale{c.dpi}), c.expected) << c.work.right << "x" << c.work.bottom;
  }
}

TEST(ConfirmWindow, FadeInSteps) {
  const float expected[] = {0.43f, 0.61f, 0.79f, 0.97f, 1.0f, 1.0f};
  float anim = CONFIRM_FADE_START;
  EXPECT_FLOAT_EQ(anim, 0.25f);
  for (float e : expected) {
    anim = advance_confirm_anim(anim);
    EXPECT_NEAR(anim, e, 1e-5f);
  }
  EXPECT_EQ(anim, 1.0f);  // capped exactly, so the tick stops repainting
}

TEST(ConfirmPointer, Sequences) {
  // Each step: a message on a zone, the action it gives, the state after it.
  enum Msg { Move, Down, Up };
  struct Step {
    Msg msg;
    ConfirmZone zone;
    ConfirmAction action;
    ConfirmPointer after;
  };
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"cancel click",
       {{Move, CancelBtn, ConfirmAction::Repaint, {CancelBtn, None}},
        {Down, CancelBtn, ConfirmAction::CaptureAndRepaint, {CancelBtn, CancelBtn}},
        {Up, CancelBtn, ConfirmAction::Close, {CancelBtn, None}}}},
      {"exit click",
       {{Down, ConfirmExitBtn, ConfirmAction::CaptureAndRepaint, {ConfirmExitBtn, ConfirmExitBtn}},
        {Up, ConfirmExitBtn, ConfirmAction::Exit, {ConfirmExitBtn, None}}}},
      {"exit pressed, released elsewhere",
       {{Down, ConfirmExitBtn, ConfirmAction::CaptureAndRepaint, {ConfirmExitBtn, ConfirmExitBtn}},
        {Move, None, ConfirmAction::Repaint, {None, ConfirmExitBtn}},
        {Up, CancelBtn, ConfirmAction::Repaint, {CancelBtn, None}}}},
      {"exit pressed, dragged off and back",
       {{Down, ConfirmExitBtn, ConfirmAction::CaptureAndRepaint, {ConfirmExitBtn, ConfirmExitBtn}},
        {Move, None, ConfirmAction::Repaint, {None, ConfirmExitBtn}},
        {Move, ConfirmExitBtn, ConfirmAction::Repaint, {ConfirmExitBtn, ConfirmExitBtn}},
        {Up, ConfirmExitBtn, ConfirmAction::Exit, {ConfirmExitBtn, None}}}},
      {"empty area drags",
       {{Move, CancelBtn, ConfirmAction::Repaint, {CancelBtn, None}},
        {Down, None, ConfirmAction::DragWindow, {CancelBtn, None}},
        {Up, None, ConfirmAction::Repaint, {None, None}}}},
      {"release without a press",
       {{Up, ConfirmExitBtn, ConfirmAction::Repaint, {ConfirmExitBtn, None}},
        {Move, ConfirmExitBtn, ConfirmAction::Nothing, {ConfirmExitBtn, None}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfirmPointer p;
    int i = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE(i++);
      const ConfirmAction a = s.msg == Move   ? confirm_mouse_move(p, s.zone)
                              : s.msg == Down ? confirm_mouse_down(p, s.zone)
                                              : confirm_mouse_up(p, s.zone);
      EXPECT_EQ(a, s.action);
      EXPECT_EQ(p, s.after);
    }
  }
}

TEST(ConfirmKeys, EscapeClosesEnterExits) {
  using Z = ConfirmZone;
  using A = ConfirmAction;
  struct Case {
    Z focus;
    unsigned vk;
    A action;
    Z focus_after;
  };
  const Case cases[] = {
      {Z::ConfirmExitBtn, 0x1B, A::Close, Z::ConfirmExitBtn},  // Escape cancels wherever the focus is
      {Z::CancelBtn, 0x1B, A::Close, Z::CancelBtn},
      {Z::ConfirmExitBtn, 0x0D, A::Exit, Z::ConfirmExitBtn},  // Enter: the default, Exit App
      {Z::ConfirmExitBtn, 0x20, A::Exit, Z::ConfirmExitBtn},
      {Z::CancelBtn, 0x0D, A::Close, Z::CancelBtn},  // once Tab moved to Cancel, Enter and Space cancel
      {Z::CancelBtn, 0x20, A::Close, Z::CancelBtn},
      {Z::ConfirmExitBtn, 0x09, A::Repaint, Z::CancelBtn},  // Tab (and Shift+Tab) between the two
      {Z::CancelBtn, 0x09, A::Repaint, Z::ConfirmExitBtn},
      {Z::ConfirmExitBtn, 0x25, A::Repaint, Z::CancelBtn},
      {Z::CancelBtn, 0x27, A::Repaint, Z::ConfirmExitBtn},
      {Z::ConfirmExitBtn, 0x41, A::Nothing, Z::ConfirmExitBtn},
      {Z::ConfirmExitBtn, 0x08, A::Nothing, Z::ConfirmExitBtn},
      {Z::CancelBtn, 0x2E, A::Nothing, Z::CancelBtn},
  };
  for (const Case& c : cases) {
    Z focus = c.focus;
    EXPECT_EQ(confirm_key_down(focus, c.vk), c.action) << c.vk;
    EXPECT_EQ(focus, c.focus_after) << c.vk;
  }
  EXPECT_EQ(ConfirmWindowState{}.focus, Z::ConfirmExitBtn);
}

TEST(ConfirmZones, PressedAndHoveredStates) {
  const struct {
    ConfirmZone hover, pressed, zone;
    bool is_pressed, is_hovered;
  } cases[] = {
      {None, None, CancelBtn, false, false},
      {CancelBtn, None, CancelBtn, false, true},
      {CancelBtn, CancelBtn, CancelBtn, true, true},
      {None, CancelBtn, CancelBtn, false, false},             // pressed, pointer gone
      {ConfirmExitBtn, CancelBtn, ConfirmExitBtn, false, false},  // another button is held
      {ConfirmExitBtn, CancelBtn, CancelBtn, false, false},
      {None, None, None, false, false},
  };
  for (const auto& c : cases) {
    const ConfirmSnapshot s{c.hover, c.pressed, 1.0f};
    EXPECT_EQ(confirm_zone_pressed(s, c.zone), c.is_pressed);
    EXPECT_EQ(confirm_zone_hovered(s, c.zone), c.is_hovered);
  }
}

TEST(ConfirmSnapshot, FreshStateAndACopyOfTheWindowsOwn) {
  const ConfirmPointer pointer{ConfirmExitBtn, CancelBtn};
  const ConfirmSnapshot fallback = snapshot_confirm_state(ConfirmWindowState{});
  EXPECT_EQ(fallback.hover, None);
  EXPECT_EQ(fallback.pressed, None);
  EXPECT_EQ(fallback.anim, 1.0f);

  const ConfirmSnapshot s = snapshot_confirm_state(ConfirmWindowState{0, pointer, 0.43f});
  EXPECT_EQ(s.hover, ConfirmExitBtn);
  EXPECT_EQ(s.pressed, CancelBtn);
  EXPECT_EQ(s.anim, 0.43f);
}

TEST(ConfirmTexts, TextsFontsAndColours) {
  const ThemeColors t = resolve_theme_colors("dark", "charcoal");
  const Rgb white{255, 255, 255};
  const std::vector<SceneText> idle = confirm_scene(t, {}).texts;
  ASSERT_EQ(idle.size(), 4u);
  EXPECT_EQ(idle[0].text, "Exit Quillmark Odia?");
  EXPECT_EQ(idle[0].font, (FontRole{FontFace::Inter, 13}));
  EXPECT_EQ(idle[0].rect, rect(50, 14, 336, 36));
  EXPECT_EQ(idle[0].align, TextAlign::Left);
  EXPECT_EQ(idle[0].colour, t.text_primary);
  EXPECT_EQ(idle[1].text, "Odia typing will pause until you launch Quillmark Odia again.");
  EXPECT_EQ(idle[1].font, (FontRole{FontFace::Inter, 12}));
  EXPECT_EQ(idle[1].rect, rect(50, 38, 336, 70));
  EXPECT_EQ(idle[1].align, TextAlign::Wrapped);
  EXPECT_EQ(idle[1].colour, t.text_muted);
  EXPECT_EQ(idle[2].text, "Cancel");
  EXPECT_EQ(idle[2].rect, rect(150, 90, 234, 118));
  EXPECT_EQ(idle[2].align, TextAlign::Centered);
  EXPECT_EQ(idle[3].text, "Exit App");
  EXPECT_EQ(idle[3].font, (FontRole{FontFace::Inter, 13}));
  EXPECT_EQ(idle[3].rect, rect(242, 90, 336, 118));
  EXPECT_EQ(idle[3].align, TextAlign::Centered);

  const struct {
    ConfirmZone hover, pressed;
    Rgb cancel, exit;
  } cases[] = {
      {None, None, t.text_primary, white},
      {CancelBtn, None, t.accent, white},
      {CancelBtn, CancelBtn, white, white},
      {ConfirmExitBtn, ConfirmExitBtn, t.text_primary, white},
  };
  for (const auto& c : cases) {
    const std::vector<SceneText> texts = confirm_scene(t, {c.hover, c.pressed, 1.0f}).texts;
    EXPECT_EQ(texts[2].colour, c.cancel);
    EXPECT_EQ(texts[3].colour, c.exit);
  }
}

// Pixels at stable points of the paint: inside the buttons, the border, the rule.
TEST(ConfirmPaint, ElementsAndButtonStates) {
  const ThemeColors t = resolve_theme_colors("light", "ocean");
  ASSERT_EQ(t.accent, rgb(0x0891B2));
  const struct {
    const char* name;
    ConfirmZone hover, pressed;
    Rgb cancel_fill, cancel_border, exit_fill;
  } cases[] = {
      {"idle", None, None, t.bg_window, t.border_outer, rgb(0x0891B2)},
      {"cancel hovered", CancelBtn, None, t.bg_hover, t.accent, rgb(0x0891B2)},
      {"cancel pressed", CancelBtn, CancelBtn, blend_rgb(t.bg_hover, t.accent, 0.35f), t.accent, rgb(0x0891B2)},
      {"cancel pressed, pointer off", None, CancelBtn, t.bg_window, t.border_outer, rgb(0x0891B2)},
      {"exit hovered", ConfirmExitBtn, None, t.bg_window, t.border_outer, rgb(0xEF4444)},
      {"exit pressed", ConfirmExitBtn, ConfirmExitBtn, t.bg_window, t.border_outer, rgb(0xB91C1C)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PixelBuffer buf(CONFIRM_WIDTH, CONFIRM_HEIGHT);
    Canvas canvas = buf.canvas();
    paint_scene_shapes(canvas, confirm_scene(t, {c.hover, c.pressed, 1.0f}));
    // Panel: border in the accent colour along the straight edges, window colour inside.
    EXPECT_EQ(canvas.rgb_at(176, 0), rgb(0x0891B2));
    EXPECT_EQ(canvas.rgb_at(0, 67), rgb(0x0891B2));
    EXPECT_EQ(canvas.rgb_at(351, 67), rgb(0x0891B2));
    EXPECT_EQ(canvas.rgb_at(176, 133), rgb(0x0891B2));
    EXPECT_EQ(canvas.rgb_at(100, 50), t.bg_window);
    // Rule from x = 16 to 335 at y = 76.
    EXPECT_EQ(canvas.rgb_at(16, 76), t.divider);
    EXPECT_EQ(canvas.rgb_at(335, 76), t.divider);
    EXPECT_EQ(canvas.rgb_at(15, 76), t.bg_window);
    EXPECT_EQ(canvas.rgb_at(336, 76), t.bg_window);
    EXPECT_EQ(canvas.rgb_at(100, 75), t.bg_window);
    // Buttons.
    EXPECT_EQ(canvas.rgb_at(192, 104), c.cancel_fill);
    EXPECT_EQ(canvas.rgb_at(192, 90), c.cancel_border);
    EXPECT_EQ(canvas.rgb_at(289, 104), c.exit_fill);
    EXPECT_EQ(canvas.rgb_at(289, 90), c.exit_fill);  // no border
    EXPECT_EQ(canvas.rgb_at(238, 104), t.bg_window);  // gap between the buttons
  }
}

TEST(ConfirmPaint, LogoInTheAccentColour) {
  const ThemeColors t = resolve_theme_colors("dark", "rose");
  PixelBuffer buf(CONFIRM_WIDTH, CONFIRM_HEIGHT);
  Canvas canvas = buf.canvas();
  paint_scene_shapes(canvas, confirm_scene(t, {}));
  int accent = 0, white = 0;
  for (int y = 0; y < CONFIRM_HEIGHT; ++y)
    for (int x = 0; x < CONFIRM_WIDTH; ++x) {
      const Rgb p = canvas.rgb_at(x, y);
      const bool in_logo = x >= 16 && x < 40 && y >= 15 && y < 42;
      if (p == t.accent && in_logo) ++accent;
      if (p == WHITE) {
        ++white;
        EXPECT_TRUE(in_logo) << x << "," << y;  // nothing white outside the logo
      }
    }
  EXPECT_GT(accent, 100);
  EXPECT_GT(white, 5);
}

TEST(ConfirmPaint, FinalAlphaFollowsTheFade) {
  const ThemeColors t = resolve_theme_colors("dark", "charcoal");
  const struct {
    float anim;
    std::uint32_t centre_alpha;
  } cases[] = {{0.25f, 64}, {0.43f, 110}, {0.97f, 247}, {1.0f, 255}, {1.7f, 255}, {-0.5f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.anim);
    PixelBuffer buf(CONFIRM_WIDTH, CONFIRM_HEIGHT);
    Canvas canvas = buf.canvas();
    const ConfirmSnapshot s{None, None, c.anim};
    paint_scene_shapes(canvas, confirm_scene(t, s));
    finalize_premultiplied_alpha(canvas, confirm_layer(s));
    EXPECT_EQ(canvas.at(100, 50) >> 24, c.centre_alpha);
    EXPECT_EQ(canvas.at(0, 0), 0u);  // outside the rounded corner
    EXPECT_EQ(canvas.at(351, 133), 0u);
  }
}

TEST(ConfirmExit, TrayIconRemovedThenProcessEnds) {
  const struct {
    const char* name;
    WindowHandle bar;
    std::vector<std::string> expected;
  } cases[] = {
      {"with a bar", 0x1234, {"remove 4660", "end"}},
      {"without a bar window", 0, {"end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    exit_application(c.bar, ExitSteps{[&](WindowHandle h) { log.push_back("remove " + std::to_string(h)); },
                                      [&] { log.push_back("end"); }});
    EXPECT_EQ(log, c.expected);
  }
}

}  // namespace
}  // namespace quillmark
