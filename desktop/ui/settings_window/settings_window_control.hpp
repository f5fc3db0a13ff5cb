#pragma once
// Control of the window that shows the settings: the native settings window when it is
// open, otherwise a browser window showing the settings page. The page cannot move,
// size or clip its own browser window, so it asks through the window routes and these
// functions act on the window with the system's window functions.
//
// The five entry points the routes call answer true when a window was found and the
// action issued. Where there are no windows (the Linux build) they always answer false.
// requester is the process the page's request came from, when the system can tell: of
// several browser windows showing the page, that process's (or its parent's) is the one.
// The arithmetic and the drag and frame steps are portable and tested natively; the
// Win32 shell only supplies the window calls.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <limits>
#include <optional>
#include <string_view>

#include "desktop/ui/kit/virtual_keys.hpp"
#include "desktop/ui/render/geometry.hpp"

namespace quillmark {

// ---------------------------------------------------------------- the entry points

using RequesterProcess = std::optional<std::uint32_t>;
bool drag_settings_window(RequesterProcess requester = {});
bool close_settings_window(RequesterProcess requester = {});
bool move_settings_window_by(std::int32_t dx, std::int32_t dy, RequesterProcess requester = {});
bool minimize_settings_window(RequesterProcess requester = {});
bool apply_settings_window_frame(std::int32_t width, std::int32_t height, std::int32_t radius, bool center,
                                 float dpr, RequesterProcess requester = {});

// ---------------------------------------------------------------- names matched

inline constexpr std::string_view SETTINGS_PAGE_TITLE = "Quillmark Desktop — Odia IME & Akruti Converter";
// Chromium's browser frame, its page area, and its inner top-level widget.
inline constexpr std::string_view BROWSER_FRAME_CLASS_NAME = "Chrome_WidgetWin_1";
inline constexpr std::string_view BROWSER_RENDER_CLASS_NAME = "Chrome_RenderWidgetHostHWND";
inline constexpr std::string_view BROWSER_WIDGET_CLASS_NAME = "Chrome_WidgetWin_0";

// Which window a window route acts on: the native settings window only while it is
// shown, and never to size or clip it (a frame is the page's own, for the browser
// window); otherwise the browser window showing the page, when there is one.
enum class SettingsRouteWindow : std::uint8_t { None, Native, Browser };
SettingsRouteWindow settings_route_window(bool native_shown, bool browser_found, bool sizes_or_clips);

// A title that shows the settings page: the page's whole title within it (a browser
// appends its own name), case-sensitive. A part of it is not enough: a document or a
// search for those words would match.
bool is_settings_title_match(std::string_view title);

// A visible top-level window the routes may act on: a Chromium browser frame that has a
// page area and shows the page's title. Anything else (a word processor, an editor, a
// browser of another kind) is never moved, clipped or closed.
bool is_settings_browser_window(std::string_view class_name, std::string_view title, bool has_page_area);

// Of the browser windows showing the page, given each one's process in the system's
// order (front to back): the requester's own; else the one of the requester's parent
// (a Chromium page's requests come from the browser's network process, a child of the
// process that owns the windows); else the first. None for no windows. parent_of is
// asked only when it can matter.
std::optional<std::size_t> choose_settings_browser(std::span<const std::uint32_t> window_processes,
                                                   RequesterProcess requester,
                                                   const std::function<RequesterProcess(std::uint32_t)>& parent_of);

// How the close route ends the window it found: the native settings window is hidden;
// a browser window is asked to close as its own close button would (WM_CLOSE), so the
// browser never lingers hidden with its other tabs.
enum class SettingsCloseKind : std::uint8_t { Hide, Close };
SettingsCloseKind settings_close_kind(SettingsRouteWindow window);

// The virtual key the drag watches: the primary button, which is the physical right one
// when the user has swapped the buttons (GetAsyncKeyState reads physical buttons).
constexpr unsigned primary_button_key(bool buttons_swapped) {
  return buttons_swapped ? VIRTUAL_KEY_RBUTTON : VIRTUAL_KEY_LBUTTON;
}

// ---------------------------------------------------------------- arithmetic

struct Point32 {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(const Point32&, const Point32&) = default;
};

struct Size32 {
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend constexpr bool operator==(const Size32&, const Size32&) = default;
};

// Distances in screen pixels between the outer window rectangle and the page area.
struct ViewportInsets {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend constexpr bool operator==(const ViewportInsets&, const ViewportInsets&) = default;
};

// Nearest integer, halves away from zero; beyond the 32-bit range it saturates and a
// not-a-number gives 0.
constexpr std::int32_t round_saturated_i32(double v) {
  if (v != v) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  if (r <= lo) return std::numeric_limits<std::int32_t>::min();
  if (r >= hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

// The page's device pixel ratio held to 1 to 3. A not-a-number counts as 1, the ratio
// of a page that states none (JSON cannot carry one, but the scale must stay usable).
float settings_frame_scale(float dpr);

// The smallest insets a browser frame has: 8 × s at the sides and bottom, 40 × s on top.
ViewportInsets minimum_viewport_insets(float scale);

// The insets of the page area within the window, never below the minimum; the minimum
// when no page area was found or it is empty.
ViewportInsets viewport_insets_from(const Rect& window, const std::optional<Rect>& page_area, float scale);

// One step of the search for the page area among a browser window's descendants: the
// first render widget wider than 100 pixels wins and ends the search; a wide inner
// widget is kept in case no such render widget follows. Returns false to stop the
// enumeration.
struct PageAreaSearch {
  std::optional<Rect> found;
  bool consider(std::string_view class_name, const std::optional<Rect>& rect);
};

// width × height page pixels in screen pixels at scale s.
Size32 viewport_size(std::int32_t width, std::int32_t height, float scale);

// A viewport of at most 100 page pixels either way is not a settings page.
constexpr bool frame_request_too_small(std::int32_t width, std::int32_t height) {
  return width <= 100 || height <= 100;
}

// A window already within 16 pixels of the wanted outer size keeps its place, unless
// centring was asked for.
bool frame_keeps_position(bool center, Size32 current, Size32 wanted);

// Outer window origin that centres the viewport (not the frame) on the screen.
Point32 centred_window_origin(Size32 screen, Size32 viewport, const ViewportInsets& insets);

// The visible part of the window: the viewport with rounded corners, in window
// coordinates, and the corners' ellipse diameter.
struct SettingsWindowRegion {
  Rect rect;
  std::int32_t diameter = 0;
  friend constexpr bool operator==(const SettingsWindowRegion&, const SettingsWindowRegion&) = default;
};
SettingsWindowRegion settings_window_region(const ViewportInsets& insets, Size32 viewport, std::int32_t radius,
                                            float scale);

// Where an offset moves a window's top-left corner; none for (0, 0), which is nothing
// to do. Coordinates saturate rather than wrap.
std::optional<Point32> offset_window_origin(const Rect& window, std::int32_t dx, std::int32_t dy);

// Where a drag puts the window: its start corner plus the pointer's displacement.
Point32 dragged_window_origin(const Rect& start_window, Point32 start_cursor, Point32 cursor);

// ---------------------------------------------------------------- the flows

// One drag at a time: true while a drag thread runs.
extern std::atomic<bool> SETTINGS_DRAGGING;

// Claims the drag: true when the caller is to start the drag thread, false when one
// already runs.
bool claim_settings_drag();

inline constexpr int SETTINGS_DRAG_MAX_STEPS = 5000;
inline constexpr int SETTINGS_DRAG_STEP_MS = 6;

// The body of the drag thread over the window calls of Ops:
//   bool primary_button_down(); std::optional<Point32> cursor();
//   std::optional<Rect> window_rect(); void move_window(Point32 origin); void sleep_step();
// It follows the pointer until the primary button is up, for at most 5000 steps, moving the
// window only when the pointer moved, and releases SETTINGS_DRAGGING at the end.
template <class Ops>
void run_settings_drag(Ops& ops) {
  const std::optional<Point32> start_cursor = ops.cursor();
  const std::optional<Rect> start_rect = ops.window_rect();
  if (start_cursor && start_rect) {
    Point32 last = *start_cursor;
    for (int step = 0; step < SETTINGS_DRAG_MAX_STEPS; ++step) {
      if (!ops.primary_button_down()) break;
      if (const std::optional<Point32> now = ops.cursor(); now && *now != last) {
        last = *now;
        ops.move_window(dragged_window_origin(*start_rect, *start_cursor, *now));
      }
      ops.sleep_step();
    }
  }
  SETTINGS_DRAGGING.store(false);
}

// Fitting and clipping a found window over the window calls of Ops:
//   ViewportInsets measure_insets(float scale); std::optional<Rect> window_rect();
//   Size32 screen_size(); void move_and_show(Point32 origin, Size32 size);
//   bool set_region(const SettingsWindowRegion& region);
// Returns what set_region returns, or false for a request too small to act on.
template <class Ops>
bool apply_settings_frame(Ops& ops, std::int32_t width, std::int32_t height, std::int32_t radius, bool center,
                          float dpr) {
  if (frame_request_too_small(width, height)) return false;
  const float s = settings_frame_scale(dpr);
  ViewportInsets insets = ops.measure_insets(s);
  const Size32 viewport = viewport_size(width, height, s);
  const Size32 outer{round_saturated_i32(static_cast<double>(viewport.width) + insets.left + insets.right),
                     round_saturated_i32(static_cast<double>(viewport.height) + insets.top + insets.bottom)};
  const std::optional<Rect> current = ops.window_rect();
  const Size32 current_size = current ? Size32{current->width(), current->height()} : Size32{};
  if (!frame_keeps_position(center, current_size, outer)) {
    ops.move_and_show(centred_window_origin(ops.screen_size(), viewport, insets), outer);
    // The browser lays its frame out anew at the new size.
    insets = ops.measure_insets(s);
  }
  return ops.set_region(settings_window_region(insets, viewport, radius, s));
}

}  // namespace quillmark
