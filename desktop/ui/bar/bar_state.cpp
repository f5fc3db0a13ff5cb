#include "desktop/ui/bar/bar_state.hpp"

#include "desktop/ui/kit/work_area.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "desktop/ui/exit_confirm/exit_confirm.hpp"

namespace quillmark {

namespace {

// Per 16 ms tick: the opening takes 9 ticks, a minimise from fully open 8, and the
// opacity moves in steps of 0.14 (a jump when it is that close already).
constexpr float OPEN_STEP = 0.11f;
constexpr float MINIMIZE_STEP = 0.14f;
constexpr float OPACITY_STEP = 0.14f;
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

bool zone_is_pressed(HitZone zone, HitZone hovered, HitZone pressed) {
  return zone != HitZone::None && pressed == zone && hovered == zone;
}

bool zone_is_hovered(HitZone zone, HitZone hovered, HitZone pressed) {
  return zone != HitZone::None && hovered == zone && (pressed == HitZone::None || pressed == zone);
}

HitZone highlighted_zone(HitZone hovered, HitZone pressed) {
  HitZone zone = HitZone::None;
  if (pressed != HitZone::None) {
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
    return rect(home.x, home.y, home.x + bar.width(), home.y + bar.height());
  }
  return clamp_to_work_area(bar, monitor_work);
}

bool zone_shows_hand_cursor(HitZone zone) { return zone != HitZone::None && zone != HitZone::BrandIcon; }

TrayAction tray_action(std::uint32_t event, bool version4) {
  switch (event) {
    case TRAY_NIN_SELECT:
    case TRAY_NIN_KEYSELECT:
      return TrayAction::OpenBar;
    case TRAY_CONTEXTMENU:
      return TrayAction::ShowMenu;
    case MOUSE_LBUTTONUP:
    case MOUSE_LBUTTONDBLCLK:
      return version4 ? TrayAction::None : TrayAction::OpenBar;
    case MOUSE_RBUTTONUP:
      return version4 ? TrayAction::None : TrayAction::ShowMenu;
    default:
      return TrayAction::None;
  }
}

bool bar_mouse_move(BarContext& ctx, int x, int y) {
  const HitZone zone = hit_test_zone(x, y);
  ctx.mouse_inside = 0 <= x && x <= BAR_WIDTH - 1 && 0 <= y && y < BAR_HEIGHT;
  if (ctx.hovered_zone == zone) return false;
  ctx.hovered_zone = zone;
  return true;
}

ButtonDownEffect bar_button_down(BarContext& ctx, int x, int y) {
  const HitZone zone = hit_test_zone(x, y);
  if (zone == HitZone::None || zone == HitZone::BrandIcon) {
    ctx.pressed_zone = HitZone::None;
    return ButtonDownEffect::DragWindow;
  }
  ctx.pressed_zone = zone;
  ctx.hovered_zone = zone;
  return ButtonDownEffect::Capture;
}

HitZone bar_button_up(BarContext& ctx, int x, int y) {
  const HitZone zone = hit_test_zone(x, y);
  const bool counts = ctx.pressed_zone != HitZone::None && ctx.pressed_zone == zone;
  ctx.pressed_zone = HitZone::None;
  ctx.hovered_zone = zone;
  return counts ? zone : HitZone::None;
}

FrameSources hook_frame_sources(const HookController& hook) {
  // By reference: the sources live only for one step, under the lock that keeps
  // the context (and its controller) in place.
  return {[&hook] { return hook.get_config(); }, [&hook] { return hook.get_live_candidates(); }};
}

FrameTickResult step_animation(BarContext& ctx, bool pointer_inside, float target_opacity) {
  FrameTickResult out;
  if (ctx.mouse_inside != pointer_inside) {
    ctx.mouse_inside = pointer_inside;
    if (!pointer_inside && ctx.hovered_zone != HitZone::None) {
      ctx.hovered_zone = HitZone::None;
      out.repaint_bar = true;
    }
  }

  const float diff = target_opacity - ctx.current_opacity;
  if (std::fabs(diff) > OPACITY_EPSILON) {
    if (std::fabs(diff) <= OPACITY_STEP) {
      ctx.current_opacity = target_opacity;
    } else {
      ctx.current_opacity += diff > 0 ? OPACITY_STEP : -OPACITY_STEP;
    }
    out.repaint_bar = true;
  }

  switch (ctx.anim_mode) {
    case AnimMode::Opening:
      ctx.expand_progress = std::min(ctx.expand_progress + OPEN_STEP, 1.0f);
      out.repaint_bar = true;
      if (std::fabs(ctx.expand_progress - 1.0f) < 0.001f) ctx.anim_mode = AnimMode::Idle;
      break;
    case AnimMode::Idle:
      break;
    case AnimMode::Minimizing:
      ctx.expand_progress = std::max(ctx.expand_progress - MINIMIZE_STEP, 0.0f);
      out.repaint_bar = true;
      if (ctx.expand_progress <= 0.01f) {
        ctx.anim_mode = AnimMode::Idle;
        ctx.expand_progress = 1.0f;
        out.hide_bar = true;
      }
      break;
  }

  if (ctx.confirm_hwnd != 0 && ctx.confirm_anim < 1.0f) {
    ctx.confirm_anim = advance_confirm_anim(ctx.confirm_anim);
    out.repaint_confirm = ctx.confirm_hwnd;
  }

  out.animating = needs_frames(ctx, target_opacity);
  return out;
}

FrameTickResult mirror_session(BarContext& ctx, const FrameSources& sources) {
  FrameTickResult out;
  if (sources.get_config) {
    if (auto config = sources.get_config()) {
      const bool shown_on_bar =
          config->enabled != ctx.enabled || config->layout != ctx.layout || config->encoding != ctx.encoding;
      if (shown_on_bar || config->odia_numerals != ctx.odia_numerals) {
        const bool layout_changed = config->layout != ctx.layout;
        ctx.enabled = config->enabled;
        ctx.layout = config->layout;
        ctx.encoding = config->encoding;
        ctx.odia_numerals = config->odia_numerals;
        out.repaint_bar = shown_on_bar;
        if (layout_changed && ctx.kbd_hwnd != 0) out.repaint_kbd = ctx.kbd_hwnd;
        // The settings window shows all four, whoever changed them.
        out.repaint_settings = ctx.settings_hwnd;
        out.config_changed = true;
      }
    }
  }

  if (sources.get_live_candidates) {
    if (auto live = sources.get_live_candidates()) {
      auto& [raw, candidates, selected] = *live;
      if (raw != ctx.raw_word || candidates != ctx.candidates || selected != ctx.selected_idx) {
        ctx.raw_word = std::move(raw);
        ctx.candidates = std::move(candidates);
        ctx.selected_idx = selected;
        out.repaint_bar = true;
      }
    }
  }
  return out;
}

bool needs_frames(const BarContext& ctx, float target_opacity) {
  return ctx.anim_mode != AnimMode::Idle || std::fabs(target_opacity - ctx.current_opacity) > OPACITY_EPSILON ||
         (ctx.confirm_hwnd != 0 && ctx.confirm_anim < 1.0f);
}

bool should_report_foreground(WindowHandle foreground, WindowHandle bar, std::uint32_t pid,
                              std::uint32_t own_pid) {
  return foreground != 0 && foreground != bar && pid != 0 && pid != own_pid;
}

namespace {

// Draws or hides what a step asked for, once the lock is released.
void carry_out(const FrameTickResult& result, const FrameTickPort& port) {
  if (result.hide_bar) {
    if (port.hide_bar) port.hide_bar();
  } else if (result.repaint_bar) {
    if (port.render_bar) port.render_bar();
  }
  if (result.repaint_confirm != 0 && port.render_confirm) port.render_confirm(result.repaint_confirm);
  if (result.repaint_kbd != 0 && port.render_kbd) port.render_kbd(result.repaint_kbd);
  if (result.repaint_settings != 0 && port.render_settings) port.render_settings(result.repaint_settings);
}

// The pointer and the opacity target are read before the lock is taken.
template <typename Step>
FrameTickResult run_step(const BarContextCell& cell, const FrameTickPort& port, Step step) {
  const bool inside = port.pointer_inside ? port.pointer_inside() : false;
  const float target = port.target_opacity ? port.target_opacity(inside) : 1.0f;

  LockedBarContext* shared = cell.get();
  if (!shared) return {};
  FrameTickResult result;
  {
    BarLock lock(*shared);
    result = step(lock.ctx(), inside, target);
  }
  carry_out(result, port);
  return result;
}

}  // namespace

FrameTickResult run_animation_frame(const BarContextCell& cell, const FrameTickPort& port) {
  return run_step(cell, port,
                  [](BarContext& ctx, bool inside, float target) { return step_animation(ctx, inside, target); });
}

FrameTickResult run_session_mirror(const BarContextCell& cell, const FrameTickPort& port,
                                   const std::function<FrameSources(const BarContext&)>& sources_of) {
  FrameTickPort mirror_port = port;
  mirror_port.pointer_inside = nullptr;  // the mirrors read neither
  mirror_port.target_opacity = nullptr;
  return run_step(cell, mirror_port, [&](BarContext& ctx, bool, float) {
    return mirror_session(ctx, sources_of ? sources_of(ctx) : FrameSources{});
  });
}

void toggle_typing(const BarContextCell& cell) {
  LockedBarContext* shared = cell.get();
  if (!shared) return;
  BarLock lock(*shared);
  (void)lock->hook.toggle_enabled();
}

void apply_layout_choice(const BarContextCell& cell, InputLayout layout) {
  (void)change_config(cell.get(), [layout](TypingConfig& config) { config.layout = layout; });
}

void apply_encoding_choice(const BarContextCell& cell, FontEncoding encoding) {
  (void)change_config(cell.get(), [encoding](TypingConfig& config) { config.encoding = encoding; });
}

InputLayout current_layout(const BarContextCell& cell) {
  LockedBarContext* shared = cell.get();
  if (!shared) return InputLayout::Phonetic;
  BarLock lock(*shared);
  return lock->layout;
}

FontEncoding current_encoding(const BarContextCell& cell) {
  LockedBarContext* shared = cell.get();
  if (!shared) return FontEncoding::Unicode;
  BarLock lock(*shared);
  return lock->encoding;
}

void start_minimize(const BarContextCell& cell) {
  LockedBarContext* shared = cell.get();
  if (!shared) return;
  BarLock lock(*shared);
  lock->anim_mode = AnimMode::Minimizing;
}

void start_open_animation(const BarContextCell& cell) {
  LockedBarContext* shared = cell.get();
  if (!shared) return;
  BarLock lock(*shared);
  lock->anim_mode = AnimMode::Opening;
  lock->expand_progress = OPEN_START;
}

}  // namespace quillmark
