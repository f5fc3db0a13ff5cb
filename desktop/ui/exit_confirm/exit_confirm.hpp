#pragma once
// The exit confirmation window: its geometry, hit zones, pointer state changes, fade
// and paint, apart from the platform. The Win32 shell (exit_confirm_win32.cpp) forwards
// messages here; the window's state is its own, kept by the window set.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "desktop/ui/render/color.hpp"
#include "desktop/ui/kit/press_tracker.hpp"
#include "desktop/ui/kit/virtual_keys.hpp"
#include "desktop/ui/kit/window_handles.hpp"
#include "desktop/ui/render/canvas.hpp"
#include "desktop/ui/render/scene.hpp"
#include "desktop/ui/render/text_align.hpp"

namespace quillmark {

// The window's buttons.
enum class ConfirmZone : std::uint8_t { None, CancelBtn, ConfirmExitBtn };

inline constexpr int CONFIRM_WIDTH = 352;
inline constexpr int CONFIRM_HEIGHT = 134;
inline constexpr int CONFIRM_RADIUS = 6;
inline constexpr std::string_view CONFIRM_TITLE = "Confirm Exit";

// Where the fade-in starts on every opening, and how much one 16 ms frame adds.
inline constexpr float CONFIRM_FADE_START = 0.25f;
inline constexpr float CONFIRM_FADE_STEP = 0.18f;

Rect confirm_zone_rect(ConfirmZone zone);
ConfirmZone hit_test_confirm_zone(int x, int y);

// Top-left corner (pixels) that centres the window, at its scale, on the work area of
// the bar's monitor.
struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};
ScreenPoint confirm_window_position(const Rect& work, Scale scale);

// One frame of the fade-in: +0.18, capped at 1.
float advance_confirm_anim(float anim);

// --- pointer and keys

// The window's own pointer state (its hovered and pressed buttons).
using ConfirmPointer = PressTracker<ConfirmZone>;

// The window's own state, touched on the bar thread only; the bar's frames carry the fade.
struct ConfirmWindowState {
  WindowHandle window = 0;  // 0 while closed
  ConfirmPointer pointer;
  float fade = 1.0f;
  // The keyboard's button, ringed: Exit App, the default, on every opening.
  ConfirmZone focus = ConfirmZone::ConfirmExitBtn;
};

enum class ConfirmAction : std::uint8_t {
  Nothing,
  Repaint,      // state changed, nothing else
  CaptureAndRepaint,  // a button went down
  DragWindow,   // pressed on the empty area: let the platform move the window
  Close,        // Cancel or Escape
  Exit,         // Exit App or Enter
};

// Returns Repaint when the hovered zone changed.
ConfirmAction confirm_mouse_move(ConfirmPointer& pointer, ConfirmZone zone);
ConfirmAction confirm_mouse_down(ConfirmPointer& pointer, ConfirmZone zone);
// A click counts only when the button goes up on the zone where it went down; the zone
// under the pointer becomes hovered either way. The caller repaints before acting.
ConfirmAction confirm_mouse_up(ConfirmPointer& pointer, ConfirmZone zone);

// Enter and Space press the focused button (Exit App until Tab moves on), Tab, Shift+Tab
// and the left and right arrows move between the two, Escape cancels.
ConfirmAction confirm_key_down(ConfirmZone& focus, unsigned virtual_key);

// --- paint

// What one paint shows.
struct ConfirmSnapshot {
  ConfirmZone hover = ConfirmZone::None;
  ConfirmZone pressed = ConfirmZone::None;
  float anim = 1.0f;
  ConfirmZone focus = ConfirmZone::None;
};
ConfirmSnapshot snapshot_confirm_state(const ConfirmWindowState& state);

// A button is pressed while the pointer is still on it, and hovered while nothing else
// is pressed.
bool confirm_zone_pressed(const ConfirmSnapshot& s, ConfirmZone zone);
bool confirm_zone_hovered(const ConfirmSnapshot& s, ConfirmZone zone);


// Fill, panel, logo, rule and buttons in painter's order, then the texts, in a canvas of
// the window's size.
Scene confirm_scene(const ThemeColors& theme, const ConfirmSnapshot& s);
// What the window keeps: its whole outline, at the fade.
LayerOutline confirm_layer(const ConfirmSnapshot& s);

// --- exit

// Removes the tray icon (when there is a bar) and ends the process with code 0.
struct ExitSteps {
  std::function<void(WindowHandle bar)> remove_tray_icon;
  std::function<void()> end_process;
};
void exit_application(WindowHandle bar, const ExitSteps& steps);

// --- the platform side (stand-ins elsewhere do nothing)

}  // namespace quillmark
