#pragma once
// The floating bar's state and its changes, decided without the platform: its zones,
// the mouse handlers' effect on the bar's own state, a frame's step (hover, opacity,
// open/minimise animation, the confirmation fade), the session as the bar last took it
// and the opening geometry. The Win32 shell feeds these and carries out their answers.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "desktop/ui/exit_confirm/exit_confirm.hpp"
#include "desktop/ui/kit/press_tracker.hpp"
#include "desktop/ui/kit/window_handles.hpp"
#include "desktop/ui/kit/window_requests.hpp"
#include "desktop/ui/render/dpi.hpp"
#include "desktop/ui/render/geometry.hpp"
#include "hook/hook_controller.hpp"

namespace quillmark {

// The bar's interactive zones, in declared order.
enum class HitZone : std::uint8_t {
  None,
  BrandIcon,
  ToggleOdia,
  LayoutDropdown,
  EncodingDropdown,
  ToggleKeyboardMap,
  OpenSettings,
  MinimizeBar,
  CloseBar,
};

enum class AnimMode : std::uint8_t { Opening, Idle, Minimizing };

inline constexpr int BAR_WIDTH = 368;
inline constexpr int BAR_HEIGHT = 52;
inline constexpr int BAR_RADIUS = 6;
inline constexpr int BAR_MARGIN = 20;  // from the screen's top and right edges

// The rectangle of a zone in window units, right and bottom exclusive; all zero for None.
ZoneRect hit_zone_rect(HitZone zone);
// The zone under a window point. The test ignores how far the bar is open.
HitZone hit_test_zone(int x, int y);

// The bar's own state, kept by the window set and touched on the bar thread only.
struct BarState {
  PressTracker<HitZone> pointer;
  bool mouse_inside = false;
  AnimMode anim_mode = AnimMode::Opening;
  float expand_progress = 0.05f;
  float current_opacity = 1.0f;
  // The session as the bar last took it: what it paints, and what a change is told apart from.
  SessionSnapshot shown;
};
// The state as the bar thread first builds it: the session at start and the idle opacity.
BarState make_bar_state(const TypingConfig& config, float idle_opacity);

// A zone is pressed while the button that went down on it is still over it, and
// hovered while the pointer is over it and no other zone holds the button.
bool zone_is_pressed(HitZone zone, HitZone hovered, HitZone pressed);
bool zone_is_hovered(HitZone zone, HitZone hovered, HitZone pressed);
// The button highlight: the pressed zone while the pointer is still on it, else
// (nothing pressed) the hovered zone; None for zones that have no highlight (the
// toggle has its pill, the logo nothing).
HitZone highlighted_zone(HitZone hovered, HitZone pressed);

// How far the bar is open, drawn: the eased fraction and the panel's left edge
// (the bar opens leftward from its right edge).
struct OpenGeometry {
  float eased = 1.0f;  // 1 - (1 - p)^3
  int visible_width = BAR_WIDTH;
  int left = 0;
  float alpha_factor = 1.0f;  // 0.15 + 0.85 * eased: an opening bar also fades in
};
OpenGeometry open_geometry(float expand_progress);

// The bar's size in pixels at a scale.
constexpr Rect bar_window_size(Scale scale) { return rect(0, 0, scale.px(BAR_WIDTH), scale.px(BAR_HEIGHT)); }

// The bar's home on the work area of its monitor (pixels): BAR_MARGIN (scaled) below the
// top edge and left of the right edge, never nearer than that to the left edge.
struct HomePosition {
  int x = BAR_MARGIN;
  int y = BAR_MARGIN;
  friend bool operator==(const HomePosition&, const HomePosition&) = default;
};
HomePosition home_position(const Rect& work, Scale scale);

// Where the bar goes after the displays or the work areas changed: home (on the given
// work area) when it lies off every work area, else inside its monitor's work area.
Rect bar_rect_after_display_change(const Rect& bar, std::span<const Rect> work_areas, const Rect& monitor_work,
                                   Scale scale);

// The hand cursor over the interactive zones, the arrow over the logo and elsewhere.
bool zone_shows_hand_cursor(HitZone zone);


// WM_MOUSEMOVE: true when the bar has to be repainted.
bool bar_mouse_move(BarState& bar, int x, int y);

enum class ButtonDownEffect : std::uint8_t {
  DragWindow,  // the logo or empty space: the platform drags the bar
  Capture,     // an interactive zone: capture the mouse and repaint
};
ButtonDownEffect bar_button_down(BarState& bar, int x, int y);

// WM_LBUTTONUP: the zone clicked, or None when the release is not on the zone
// where the button went down. Either way the zone under the pointer is hovered.
HitZone bar_button_up(BarState& bar, int x, int y);

// What a frame or a session change leaves the platform to do.
struct FrameTickResult {
  bool repaint_bar = false;
  bool hide_bar = false;               // a minimise has finished; no repaint then
  WindowHandle repaint_confirm = 0;    // the confirmation window, while it fades in
  WindowHandle repaint_kbd = 0;        // the keyboard viewer, after a layout change
  WindowHandle repaint_settings = 0;   // the settings window, after any configuration change
  bool config_changed = false;         // the configuration changed: the tray's tip follows
  bool animating = false;              // something still moves: the frame timer goes on
  bool step_aside = false;             // a full screen came to the front: hidden while it stays
  bool come_back = false;              // it left: shown again if it stepped aside
  friend bool operator==(const FrameTickResult&, const FrameTickResult&) = default;
};

// One frame of the timer: the pointer's presence, the opacity toward target, the
// open/minimise animation and, while that window is open, the confirmation's fade.
FrameTickResult step_animation(BarState& bar, bool pointer_inside, float target_opacity,
                               ConfirmWindowState* confirm = nullptr);
// What the bar does when told the session changed: the new snapshot becomes the one shown,
// and what shows a change is repainted (the viewer and the settings window when open).
FrameTickResult take_session(BarState& bar, SessionSnapshot now, const WindowHandles& open);
// Whether a frame would still move something (the timer runs only then).
bool needs_frames(const BarState& bar, float target_opacity, const ConfirmWindowState* confirm = nullptr);

// A foreground window worth reporting to the font manager (titles are checked by the
// caller once read).
bool should_report_foreground(WindowHandle foreground, WindowHandle bar, std::uint32_t pid,
                              std::uint32_t own_pid);

// Carries out what a step asked for: the bar paints or hides itself, the other windows
// are painted through the windows' repaint request.
void carry_out(const FrameTickResult& result, const std::function<void()>& render_bar,
               const std::function<void()>& hide_bar, const RepaintPort& others);

// The minimise button: the frames do the rest.
void start_minimize(BarState& bar);
// The opening animation's start (tray click, "Open", hand-over from a second start).
void start_open_animation(BarState& bar);

}  // namespace quillmark
