/*
 * Holds the confirmation's behaviour without touching the window system: a point becomes a zone, a
 * pointer or key event on a zone becomes a ConfirmAction, and the caller carries that action out.
 * Painting takes a snapshot of the state and turns it into a scene and a layer outline. Hit
 * testing, drawing and the focus ring share one set of button rectangles, in unscaled window
 * units. The exit sequence is here too, with its platform steps passed in.
 */
#include "desktop/ui/exit_confirm/exit_confirm.hpp"

#include "desktop/settings/appearance.hpp"
#include "desktop/settings/preferences.hpp"
#include "desktop/ui/kit/work_area.hpp"

#include <algorithm>

namespace quillmark {

// Both buttons span y 90 to 118. Cancel is 84 wide and Exit App 94, with a gap of 8 between them
// and 16 left to the window's right edge (352 - 336). None gives an empty rectangle.
Rect confirm_zone_rect(ConfirmZone zone) {
  switch (zone) {
    case ConfirmZone::None: return {};
    case ConfirmZone::CancelBtn: return {150, 90, 234, 118};
    case ConfirmZone::ConfirmExitBtn: return {242, 90, 336, 118};
  }
  return {};
}

ConfirmZone hit_test_confirm_zone(int x, int y) {
  if (pt_in_rect(confirm_zone_rect(ConfirmZone::CancelBtn), x, y)) return ConfirmZone::CancelBtn;
  if (pt_in_rect(confirm_zone_rect(ConfirmZone::ConfirmExitBtn), x, y)) return ConfirmZone::ConfirmExitBtn;
  return ConfirmZone::None;
}

ScreenPoint confirm_window_position(const Rect& work, Scale scale) {
  const WindowCorner at = centred_on_work_area(work, scale.px(CONFIRM_WIDTH), scale.px(CONFIRM_HEIGHT), 0);
  return {at.x, at.y};
}

// From 0.25 the frames give 0.43, 0.61, 0.79 and 0.97; the fifth would reach 1.15 and is capped at
// 1, so the fade takes five frames.
float advance_confirm_anim(float anim) { return std::min(anim + CONFIRM_FADE_STEP, 1.0f); }

ConfirmAction confirm_mouse_move(ConfirmPointer& pointer, ConfirmZone zone) {
  return pointer.move(zone) ? ConfirmAction::Repaint : ConfirmAction::Nothing;
}

// A press that lands on no button becomes a window drag, which lets the whole empty area serve as
// a title bar.
ConfirmAction confirm_mouse_down(ConfirmPointer& pointer, ConfirmZone zone) {
  return pointer.down(zone) ? ConfirmAction::CaptureAndRepaint : ConfirmAction::DragWindow;
}

// The tracker answers with the zone that was clicked, or None when press and release do not match.
// Even None asks for a repaint, since the pressed look has to go.
ConfirmAction confirm_mouse_up(ConfirmPointer& pointer, ConfirmZone zone) {
  switch (pointer.up(zone)) {
    case ConfirmZone::None: return ConfirmAction::Repaint;
    case ConfirmZone::CancelBtn: return ConfirmAction::Close;
    case ConfirmZone::ConfirmExitBtn: return ConfirmAction::Exit;
  }
  return ConfirmAction::Repaint;
}

// With two buttons, Tab and either arrow all do the same thing: swap the focus. Enter and Space
// close only when Cancel has the focus; any other value exits.
ConfirmAction confirm_key_down(ConfirmZone& focus, unsigned virtual_key) {
  switch (virtual_key) {
    case VIRTUAL_KEY_ESCAPE: return ConfirmAction::Close;
    case VIRTUAL_KEY_RETURN:
    case VIRTUAL_KEY_SPACE: return focus == ConfirmZone::CancelBtn ? ConfirmAction::Close : ConfirmAction::Exit;
    case VIRTUAL_KEY_TAB:
    case VIRTUAL_KEY_LEFT:
    case VIRTUAL_KEY_RIGHT:
      focus = focus == ConfirmZone::CancelBtn ? ConfirmZone::ConfirmExitBtn : ConfirmZone::CancelBtn;
      return ConfirmAction::Repaint;
    default: return ConfirmAction::Nothing;
  }
}

ConfirmSnapshot snapshot_confirm_state(const ConfirmWindowState& state) {
  return {state.pointer.hover, state.pointer.pressed, state.fade, state.focus};
}

bool confirm_zone_pressed(const ConfirmSnapshot& s, ConfirmZone zone) {
  // Rebuilds a tracker from the snapshot, so that painting follows the same press rule as the live
  // pointer.
  return ConfirmPointer{s.hover, s.pressed}.is_pressed(zone);
}

bool confirm_zone_hovered(const ConfirmSnapshot& s, ConfirmZone zone) {
  return ConfirmPointer{s.hover, s.pressed}.is_hovered(zone);
}

Scene confirm_scene(const ThemeColors& theme, const ConfirmSnapshot& s) {
  constexpr Rgb exit_pressed{0xB9, 0x1C, 0x1C};
  constexpr Rgb exit_hovered{0xEF, 0x44, 0x44};
  constexpr float radius = CONFIRM_RADIUS;
  constexpr FontRole title{FontFace::Inter, 13};
  constexpr FontRole body{FontFace::Inter, 12};

  Scene scene;
  scene.background = theme.bg_window;
  auto& shapes = scene.shapes;
  shapes.push_back(RoundRectShape{rect(0, 0, CONFIRM_WIDTH, CONFIRM_HEIGHT), radius, theme.bg_window, theme.accent});
  shapes.push_back(LogoShape{rect(16, 15, 40, 42), theme.accent, WHITE});
  // Starts at x = 16 and runs 320 units, ending at 336 in line with Exit App's right edge.
  shapes.push_back(PixelRun{16, 76, 336 - 16, false, theme.divider});

  const bool cancel_pressed = confirm_zone_pressed(s, ConfirmZone::CancelBtn);
  const bool cancel_hovered = confirm_zone_hovered(s, ConfirmZone::CancelBtn);
  // Pressed is tested before hovered, so it wins if both hold. The same order decides the other
  // button's fill and the Cancel text colour.
  const Rgb cancel_fill = cancel_pressed   ? blend_rgb(theme.bg_hover, theme.accent, 0.35f)
                          : cancel_hovered ? theme.bg_hover
                                           : theme.bg_window;
  const RoundRectShape cancel{confirm_zone_rect(ConfirmZone::CancelBtn), radius, cancel_fill,
                              cancel_hovered ? theme.accent : theme.border_outer};
  shapes.push_back(cancel);

  const Rgb exit_fill = confirm_zone_pressed(s, ConfirmZone::ConfirmExitBtn)   ? exit_pressed
                        : confirm_zone_hovered(s, ConfirmZone::ConfirmExitBtn) ? exit_hovered
                                                                               : theme.accent;
  const RoundRectShape exit{confirm_zone_rect(ConfirmZone::ConfirmExitBtn), radius, exit_fill, std::nullopt};
  shapes.push_back(exit);

  // The keyboard's button: a ring two pixels out, in the text colour.
  if (s.focus != ConfirmZone::None) {
    const Rect z = confirm_zone_rect(s.focus);
    // For Exit App, {242, 90, 336, 118} grows to {239, 87, 339, 121}, and the inner shape below is
    // {240, 88, 338, 120}. Both are filled with the window colour, which covers the button and is
    // why it is pushed again afterwards. The gap of 8 between the buttons keeps the ring off its
    // neighbour.
    const Rect ring = rect(z.left - 3, z.top - 3, z.right + 3, z.bottom + 3);
    shapes.push_back(RoundRectShape{ring, radius + 2, theme.bg_window, theme.text_primary});
    shapes.push_back(RoundRectShape{rect(ring.left + 1, ring.top + 1, ring.right - 1, ring.bottom - 1), radius + 1,
                                    theme.bg_window, theme.bg_window});
    // The button again, over the ring's inside.
    shapes.push_back(s.focus == ConfirmZone::CancelBtn ? cancel : exit);
  }

  const Rgb cancel_colour = cancel_pressed ? WHITE : cancel_hovered ? theme.accent : theme.text_primary;
  scene.texts = {
      {"Exit Quillmark Odia?", title, {50, 14, 336, 36}, TextAlign::Left, theme.text_primary},
      // Too wide for one line of the window in any face of this size: two lines, both
      // above the rule at y = 76, rather than a sentence cut off.
      {"Odia typing will pause until you launch Quillmark Odia again.", body, {50, 38, 336, 70}, TextAlign::Wrapped,
       theme.text_muted},
      {"Cancel", title, confirm_zone_rect(ConfirmZone::CancelBtn), TextAlign::Centered, cancel_colour},
      {"Exit App", title, confirm_zone_rect(ConfirmZone::ConfirmExitBtn), TextAlign::Centered, WHITE},
  };
  return scene;
}

// The clamp keeps the opacity between 0 and 1 whatever fade the snapshot carries.
LayerOutline confirm_layer(const ConfirmSnapshot& s) {
  return {rect(0, 0, CONFIRM_WIDTH, CONFIRM_HEIGHT), CONFIRM_RADIUS, std::clamp(s.anim, 0.0f, 1.0f)};
}

// The order matters: the icon goes while the process can still remove it, pending saves are waited
// for, and only then does the process end. Either step may be left empty and is then skipped, as
// calling an empty std::function would throw.
void exit_application(WindowHandle bar, const ExitSteps& steps) {
  if (bar != 0 && steps.remove_tray_icon) steps.remove_tray_icon(bar);
  // A change made just before must still reach its file.
  wait_for_appearance_saves();
  wait_for_preference_saves();
  if (steps.end_process) steps.end_process();
}

}  // namespace quillmark
