#pragma once
// The floating bar's state changes, decided without the platform: the zone states,
// the mouse handlers' effect on BarContext, a frame's step (hover, opacity,
// open/minimise animation, the confirmation fade), the two mirrors of the session and
// the opening geometry. The Win32 shell feeds these and carries out their answers.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "desktop/ui/kit/bar_context.hpp"
#include "desktop/ui/render/dpi.hpp"

namespace quillmark {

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

// What a notification of the tray icon asks for, by its mouse message (the low word
// of lparam): a left-button release or double-click opens the bar, a right-button
// release shows the tray menu.
enum class TrayAction : std::uint8_t { None, OpenBar, ShowMenu };
inline constexpr std::uint32_t MOUSE_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t MOUSE_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t MOUSE_RBUTTONUP = 0x0205;
// The shell's version-4 notifications: a click or Enter on the icon selects it, a right
// click or the menu key asks for its menu.
inline constexpr std::uint32_t TRAY_NIN_SELECT = 0x0400;  // WM_USER
inline constexpr std::uint32_t TRAY_NIN_KEYSELECT = 0x0401;
inline constexpr std::uint32_t TRAY_CONTEXTMENU = 0x007B;  // WM_CONTEXTMENU
// What an icon event does. Once the shell speaks version 4 the mouse messages that come
// along with its notifications are left alone, or the menu would open twice.
TrayAction tray_action(std::uint32_t event, bool version4);

// WM_MOUSEMOVE: true when the bar has to be repainted.
bool bar_mouse_move(BarContext& ctx, int x, int y);

enum class ButtonDownEffect : std::uint8_t {
  DragWindow,  // the logo or empty space: the platform drags the bar
  Capture,     // an interactive zone: capture the mouse and repaint
};
ButtonDownEffect bar_button_down(BarContext& ctx, int x, int y);

// WM_LBUTTONUP: the zone clicked, or None when the release is not on the zone
// where the button went down. Either way the zone under the pointer is hovered.
HitZone bar_button_up(BarContext& ctx, int x, int y);

// Where the mirrors read the hook session. Called with BAR_CTX held (lock order:
// BAR_CTX before the session mutex).
struct FrameSources {
  std::function<std::expected<TypingConfig, std::string>()> get_config;
  std::function<std::expected<LiveCandidates, std::string>()> get_live_candidates;
};
FrameSources hook_frame_sources(const HookController& hook);

// What a frame or the mirrors leave to do once BAR_CTX is released.
struct FrameTickResult {
  bool repaint_bar = false;
  bool hide_bar = false;               // a minimise has finished; no repaint then
  WindowHandle repaint_confirm = 0;    // the confirmation window, while it fades in
  WindowHandle repaint_kbd = 0;        // the keyboard viewer, after a layout change
  WindowHandle repaint_settings = 0;   // the settings window, after any configuration change
  bool config_changed = false;         // the mirror took a change: the tray's tip follows
  bool animating = false;              // something still moves: the frame timer goes on
  friend bool operator==(const FrameTickResult&, const FrameTickResult&) = default;
};

// One frame of the timer over a locked context: the pointer's presence, the opacity
// toward target, the open/minimise animation and the confirmation fade.
FrameTickResult step_animation(BarContext& ctx, bool pointer_inside, float target_opacity);
// What the bar does when told the session changed: the configuration mirror and the
// composition mirror.
FrameTickResult mirror_session(BarContext& ctx, const FrameSources& sources);
// Whether a frame would still move something (the timer runs only then).
bool needs_frames(const BarContext& ctx, float target_opacity);

// A foreground window worth reporting to the font manager (titles are checked by the
// caller once read).
bool should_report_foreground(WindowHandle foreground, WindowHandle bar, std::uint32_t pid,
                              std::uint32_t own_pid);

// The platform side of a frame and of the mirrors.
struct FrameTickPort {
  std::function<bool()> pointer_inside;         // the cursor lies in the bar's window rectangle
  std::function<float(bool)> target_opacity;    // compute_target_opacity
  std::function<void()> hide_bar;
  std::function<void()> render_bar;
  std::function<void(WindowHandle)> render_confirm;
  std::function<void(WindowHandle)> render_kbd;
  std::function<void(WindowHandle)> render_settings;
};
// One frame of the timer, carried out: nothing is drawn or hidden while BAR_CTX is
// held, and a settled bar draws nothing. Returns what it did.
FrameTickResult run_animation_frame(const BarContextCell& cell, const FrameTickPort& port);
// Told the session changed: the two mirrors, carried out the same way.
FrameTickResult run_session_mirror(const BarContextCell& cell, const FrameTickPort& port,
                                   const std::function<FrameSources(const BarContext&)>& sources_of);

// The click handlers' changes to the typing configuration, each under the lock
// and through the hook controller (results ignored, as a failed call leaves the
// configuration as it was).
void toggle_typing(const BarContextCell& cell);
void apply_layout_choice(const BarContextCell& cell, InputLayout layout);
void apply_encoding_choice(const BarContextCell& cell, FontEncoding encoding);
// Current mirrors for the popups; phonetic and Unicode without a context.
InputLayout current_layout(const BarContextCell& cell);
FontEncoding current_encoding(const BarContextCell& cell);
// The minimise button: the tick does the rest.
void start_minimize(const BarContextCell& cell);
// The opening animation's start (tray click, "Open", hand-over from a second start).
void start_open_animation(const BarContextCell& cell);

}  // namespace quillmark
