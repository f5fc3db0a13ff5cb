/*
 * Decides how the floating bar reacts to the pointer, to frames and to session changes, with no
 * platform call of its own. The mouse functions and step_animation change a BarState and return
 * what is left to do; carry_out turns a FrameTickResult into calls. start_minimize and
 * start_open_animation only set the animation up, and step_animation advances it for as long as
 * needs_frames holds. A session change goes through take_session, which compares the new snapshot
 * with the one in shown before replacing it.
 */
#include "desktop/ui/bar/bar_state.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "desktop/ui/kit/work_area.hpp"

namespace quillmark {

namespace {

// Per 16 ms tick: the opening takes 9 ticks, a minimise from fully open 8, and the
// opacity moves in steps of 0.14 (a jump when it is that close already).
constexpr float OPEN_STEP = 0.11f;
constexpr float MINIMIZE_STEP = 0.14f;
constexpr float OPACITY_STEP = 0.14f;
// A gap up to this size counts as settled, in step_animation and needs_frames alike; with two
// different limits the timer could stop short of the target or run on with nothing to move.
constexpr float OPACITY_EPSILON = 0.008f;
constexpr float OPEN_START = 0.08f;

bool has_highlight(HitZone zone) {
  switch (zone) {
    case HitZone::LayoutDropdown:
    case HitZone::EncodingDropdown:
    case HitZone::ToggleKeyboardMap:
    case HitZone::OpenSettings:
    case HitZone::MinimizeBar:
    case HitZone::CloseBar:
      return true;
    default:
      return false;
  }
}

}  // namespace

ZoneRect hit_zone_rect(HitZone zone) {
  switch (zone) {
    case HitZone::None: return {};
    case HitZone::BrandIcon: return {10, 5, 29, 26};
    case HitZone::ToggleOdia: return {35, 5, 76, 26};
    case HitZone::LayoutDropdown: return {85, 5, 191, 26};
    case HitZone::EncodingDropdown: return {195, 5, 311, 26};
    case HitZone::ToggleKeyboardMap: return {319, 5, 340, 26};
    case HitZone::OpenSettings: return {342, 5, 363, 26};
    case HitZone::MinimizeBar: return {324, 32, 342, 49};
    case HitZone::CloseBar: return {344, 32, 362, 49};
  }
  return {};
}

HitZone hit_test_zone(int x, int y) {
  static constexpr HitZone order[] = {HitZone::ToggleOdia,   HitZone::LayoutDropdown, HitZone::EncodingDropdown,
                                      HitZone::ToggleKeyboardMap, HitZone::OpenSettings, HitZone::MinimizeBar,
                                      HitZone::CloseBar,     HitZone::BrandIcon};
  // No two rectangles overlap, so the order does not affect the result; it would if one grew into
  // another. A point in a gap, such as x = 80, y = 10, gives None.
  for (HitZone zone : order) {
    const ZoneRect r = hit_zone_rect(zone);
    if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return zone;
  }
  return HitZone::None;
}

BarState make_bar_state(const TypingConfig& config, float idle_opacity) {
  BarState bar;
  bar.current_opacity = idle_opacity;
  bar.shown.config = config;
  return bar;
}

bool zone_is_pressed(HitZone zone, HitZone hovered, HitZone pressed) {
  return PressTracker<HitZone>{hovered, pressed}.is_pressed(zone);
}

bool zone_is_hovered(HitZone zone, HitZone hovered, HitZone pressed) {
  return PressTracker<HitZone>{hovered, pressed}.is_hovered(zone);
}

HitZone highlighted_zone(HitZone hovered, HitZone pressed) {
  HitZone zone = HitZone::None;
  if (pressed != HitZone::None) {
    // While a button is held no other zone lights up: pressed on OpenSettings and moved onto
    // CloseBar gives None.
    if (hovered == pressed) zone = pressed;
  } else {
    zone = hovered;
  }
  return has_highlight(zone) ? zone : HitZone::None;
}

OpenGeometry open_geometry(float expand_progress) {
  const float p = std::clamp(expand_progress, 0.0f, 1.0f);
  const float rest = 1.0f - p;
  OpenGeometry g;
  // At p = 0.5 eased is 1 - 0.125 = 0.875, the width 0.91 * 368 = 334.88, rounded to 335, and left
  // 33. At p = 0 the panel is still 103 wide.
  g.eased = 1.0f - rest * rest * rest;
  g.visible_width = static_cast<int>(std::lround((0.28f + 0.72f * g.eased) * static_cast<float>(BAR_WIDTH)));
  g.left = std::max(BAR_WIDTH - g.visible_width, 0);
  g.alpha_factor = 0.15f + 0.85f * g.eased;
  return g;
}

HomePosition home_position(const Rect& work, Scale scale) {
  const int margin = scale.px(BAR_MARGIN);
  return {std::max(work.right - scale.px(BAR_WIDTH) - margin, work.left + margin), work.top + margin};
}

Rect bar_rect_after_display_change(const Rect& bar, std::span<const Rect> work_areas, const Rect& monitor_work,
                                   Scale scale) {
  if (is_off_every_work_area(bar, work_areas)) {
    const HomePosition home = home_position(monitor_work, scale);
    // The bar keeps its present size even when sent home; only its position is new.
    return rect(home.x, home.y, home.x + bar.width(), home.y + bar.height());
  }
  return clamp_to_work_area(bar, monitor_work);
}

bool zone_shows_hand_cursor(HitZone zone) { return zone != HitZone::None && zone != HitZone::BrandIcon; }

bool bar_mouse_move(BarState& bar, int x, int y) {
  bar.mouse_inside = 0 <= x && x <= BAR_WIDTH - 1 && 0 <= y && y < BAR_HEIGHT;
  return bar.pointer.move(hit_test_zone(x, y));
}

ButtonDownEffect bar_button_down(BarState& bar, int x, int y) {
  // The logo is no button: pressed there, the bar is dragged.
  const HitZone zone = hit_test_zone(x, y);
  return bar.pointer.down(zone == HitZone::BrandIcon ? HitZone::None : zone) ? ButtonDownEffect::Capture
                                                                             : ButtonDownEffect::DragWindow;
}

HitZone bar_button_up(BarState& bar, int x, int y) { return bar.pointer.up(hit_test_zone(x, y)); }

FrameTickResult step_animation(BarState& bar, bool pointer_inside, float target_opacity, ConfirmWindowState* confirm) {
  FrameTickResult out;
  if (bar.mouse_inside != pointer_inside) {
    bar.mouse_inside = pointer_inside;
    if (!pointer_inside && bar.pointer.hover != HitZone::None) {
      bar.pointer.hover = HitZone::None;
      out.repaint_bar = true;
    }
  }

  const float diff = target_opacity - bar.current_opacity;
  if (std::fabs(diff) > OPACITY_EPSILON) {
    // The last step lands exactly on the target. With full steps alone, 0.90 would go to 1.04 for
    // a target of 1.0, then back to 0.90, and the timer would never stop.
    if (std::fabs(diff) <= OPACITY_STEP) {
      bar.current_opacity = target_opacity;
    } else {
      bar.current_opacity += diff > 0 ? OPACITY_STEP : -OPACITY_STEP;
    }
    out.repaint_bar = true;
  }

  switch (bar.anim_mode) {
    case AnimMode::Opening:
      bar.expand_progress = std::min(bar.expand_progress + OPEN_STEP, 1.0f);
      out.repaint_bar = true;
      if (std::fabs(bar.expand_progress - 1.0f) < 0.001f) bar.anim_mode = AnimMode::Idle;
      break;
    case AnimMode::Idle:
      break;
    case AnimMode::Minimizing:
      bar.expand_progress = std::max(bar.expand_progress - MINIMIZE_STEP, 0.0f);
      out.repaint_bar = true;
      // From 1.0 seven ticks leave about 0.02, still above the limit, and the eighth hides the
      // bar. Started at 0.5 it takes four.
      if (bar.expand_progress <= 0.01f) {
        bar.anim_mode = AnimMode::Idle;
        // The hidden bar counts as fully open again, so a paint that comes without an opening
        // animation shows it at full width.
        bar.expand_progress = 1.0f;
        out.hide_bar = true;
      }
      break;
  }

  if (confirm != nullptr && confirm->window != 0 && confirm->fade < 1.0f) {
    confirm->fade = advance_confirm_anim(confirm->fade);
    out.repaint_confirm = confirm->window;
  }

  // Asked after all the steps, so the frame that reaches the last target already reports false,
  // while its own repaint is still carried out.
  out.animating = needs_frames(bar, target_opacity, confirm);
  return out;
}

// Leaves animating false whatever the bar is doing, so this result must not be used to stop the
// frame timer.
FrameTickResult take_session(BarState& bar, SessionSnapshot now, const WindowHandles& open) {
  FrameTickResult out;
  const TypingConfig& was = bar.shown.config;
  const TypingConfig& is = now.config;
  // The numerals are left out here: a change of odia_numerals alone repaints the settings window
  // and sets config_changed, but not repaint_bar.
  const bool config_shown_on_bar = is.enabled != was.enabled || is.layout != was.layout || is.encoding != was.encoding;
  if (config_shown_on_bar || is.odia_numerals != was.odia_numerals) {
    if (is.layout != was.layout && open.kbd != 0) out.repaint_kbd = open.kbd;
    // The settings window shows all four, whoever changed them.
    out.repaint_settings = open.settings;
    out.config_changed = true;
  }
  const bool was_full = bar.shown.pause == TypingPause::FullScreen;
  const bool is_full = now.pause == TypingPause::FullScreen;
  // Only the crossing counts: a second snapshot with the same FullScreen pause sets neither flag.
  out.step_aside = is_full && !was_full;
  out.come_back = was_full && !is_full;
  // The tray's tip says the pause too.
  if (now.pause != bar.shown.pause) out.config_changed = true;
  // The bar's hint and the settings window's footer name the toggle key.
  if (now.toggle != bar.shown.toggle) out.repaint_settings = open.settings;
  out.repaint_bar = config_shown_on_bar || now.word != bar.shown.word || now.pause != bar.shown.pause ||
                    now.toggle != bar.shown.toggle;
  // Has to come last, since was and is refer into bar.shown and now, and the tests above need both
  // snapshots intact.
  bar.shown = std::move(now);
  return out;
}

bool needs_frames(const BarState& bar, float target_opacity, const ConfirmWindowState* confirm) {
  return bar.anim_mode != AnimMode::Idle || std::fabs(target_opacity - bar.current_opacity) > OPACITY_EPSILON ||
         (confirm != nullptr && confirm->window != 0 && confirm->fade < 1.0f);
}

bool should_report_foreground(WindowHandle foreground, WindowHandle bar, std::uint32_t pid,
                              std::uint32_t own_pid) {
  // Excluding the whole own process, not just the bar, keeps the program's other windows from
  // being reported as the user's target.
  return foreground != 0 && foreground != bar && pid != 0 && pid != own_pid;
}

void carry_out(const FrameTickResult& result, const std::function<void()>& render_bar,
               const std::function<void()>& hide_bar, const RepaintPort& others) {
  // The tick that ends a minimise sets both flags; hiding wins, as a paint would draw the bar open
  // again.
  if (result.hide_bar) {
    if (hide_bar) hide_bar();
  } else if (result.repaint_bar) {
    if (render_bar) render_bar();
  }
  const auto paint = [](const std::function<void(WindowHandle)>& render, WindowHandle window) {
    // A handle of 0 means nothing to paint, which is also how a closed settings window arrives
    // from take_session.
    if (window != 0 && render) render(window);
  };
  paint(others.render_confirm, result.repaint_confirm);
  paint(others.render_kbd, result.repaint_kbd);
  paint(others.render_settings, result.repaint_settings);
}

// Keeps expand_progress, so a bar still opening shrinks from where it is.
void start_minimize(BarState& bar) { bar.anim_mode = AnimMode::Minimizing; }

// Also cancels a minimise under way: its hide_bar is then never set.
void start_open_animation(BarState& bar) {
  bar.anim_mode = AnimMode::Opening;
  bar.expand_progress = OPEN_START;
}

}  // namespace quillmark
