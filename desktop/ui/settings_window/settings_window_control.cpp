#include "desktop/ui/settings_window/settings_window_control.hpp"

#include <cstdlib>

namespace quillmark {
namespace {

std::int32_t saturate_i32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::int32_t scaled(double v, float scale) { return round_saturated_i32(v * static_cast<double>(scale)); }

}  // namespace

std::atomic<bool> SETTINGS_DRAGGING{false};

SettingsRouteWindow settings_route_window(bool native_shown, bool browser_found, bool sizes_or_clips) {
  if (native_shown && !sizes_or_clips) return SettingsRouteWindow::Native;
  return browser_found ? SettingsRouteWindow::Browser : SettingsRouteWindow::None;
}

bool is_settings_title_match(std::string_view title) { return title.find(SETTINGS_PAGE_TITLE) != std::string_view::npos; }

bool is_settings_browser_window(std::string_view class_name, std::string_view title, bool has_page_area) {
  return class_name == BROWSER_FRAME_CLASS_NAME && has_page_area && is_settings_title_match(title);
}

std::optional<std::size_t> choose_settings_browser(std::span<const std::uint32_t> window_processes,
                                                   RequesterProcess requester,
                                                   const std::function<RequesterProcess(std::uint32_t)>& parent_of) {
  if (window_processes.empty()) return std::nullopt;
  if (!requester || window_processes.size() == 1) return 0;
  const auto owned_by = [&](std::uint32_t process) -> std::optional<std::size_t> {
    const auto at = std::ranges::find(window_processes, process);
    if (at == window_processes.end()) return std::nullopt;
    return static_cast<std::size_t>(at - window_processes.begin());
  };
  if (const auto own = owned_by(*requester)) return own;
  if (const RequesterProcess parent = parent_of ? parent_of(*requester) : std::nullopt; parent && *parent != 0)
    if (const auto of_parent = owned_by(*parent)) return of_parent;
  return 0;
}

SettingsCloseKind settings_close_kind(SettingsRouteWindow window) {
  return window == SettingsRouteWindow::Browser ? SettingsCloseKind::Close : SettingsCloseKind::Hide;
}

float settings_frame_scale(float dpr) {
  if (dpr != dpr) return 1.0f;
  return std::clamp(dpr, 1.0f, 3.0f);
}

ViewportInsets minimum_viewport_insets(float scale) {
  const float s = settings_frame_scale(scale);
  const std::int32_t side = scaled(8.0, s);
  return ViewportInsets{side, scaled(40.0, s), side, side};
}

ViewportInsets viewport_insets_from(const Rect& window, const std::optional<Rect>& page_area, float scale) {
  const ViewportInsets least = minimum_viewport_insets(scale);
  if (!page_area || page_area->width() <= 0 || page_area->height() <= 0) return least;
  const Rect& page = *page_area;
  auto at_least = [](std::int64_t distance, std::int32_t minimum) {
    return std::max(saturate_i32(distance), minimum);
  };
  return ViewportInsets{
      at_least(static_cast<std::int64_t>(page.left) - window.left, least.left),
      at_least(static_cast<std::int64_t>(page.top) - window.top, least.top),
      at_least(static_cast<std::int64_t>(window.right) - page.right, least.right),
      at_least(static_cast<std::int64_t>(window.bottom) - page.bottom, least.bottom),
  };
}

bool PageAreaSearch::consider(std::string_view class_name, const std::optional<Rect>& rect) {
  const bool render = class_name == BROWSER_RENDER_CLASS_NAME;
  if (!render && class_name != BROWSER_WIDGET_CLASS_NAME) return true;
  // Narrow widgets are scroll bars and pop-ups, not the page.
  if (!rect || rect->width() <= 100) return true;
  found = *rect;
  return !render;
}

Size32 viewport_size(std::int32_t width, std::int32_t height, float scale) {
  return Size32{scaled(width, scale), scaled(height, scale)};
}

bool frame_keeps_position(bool center, Size32 current, Size32 wanted) {
  if (center) return false;
  return std::llabs(static_cast<long long>(current.width) - wanted.width) <= 16 &&
         std::llabs(static_cast<long long>(current.height) - wanted.height) <= 16;
}

Point32 centred_window_origin(Size32 screen, Size32 viewport, const ViewportInsets& insets) {
  // Integer division truncates toward zero, as the placement always has.
  const std::int64_t x = (static_cast<std::int64_t>(screen.width) - viewport.width) / 2 - insets.left;
  const std::int64_t y = (static_cast<std::int64_t>(screen.height) - viewport.height) / 2 - insets.top;
  return Point32{saturate_i32(x), saturate_i32(y)};
}

SettingsWindowRegion settings_window_region(const ViewportInsets& insets, Size32 viewport, std::int32_t radius,
                                            float scale) {
  const float s = settings_frame_scale(scale);
  const double r = std::clamp(radius, 4, 16);
  // The region's right and bottom edges are exclusive, hence the extra pixel.
  const Rect rc = rect(insets.left, insets.top,
                       saturate_i32(static_cast<std::int64_t>(insets.left) + viewport.width + 1),
                       saturate_i32(static_cast<std::int64_t>(insets.top) + viewport.height + 1));
  return SettingsWindowRegion{rc, round_saturated_i32(r * static_cast<double>(s) * 2.0)};
}

std::optional<Point32> offset_window_origin(const Rect& window, std::int32_t dx, std::int32_t dy) {
  if (dx == 0 && dy == 0) return std::nullopt;
  return Point32{saturate_i32(static_cast<std::int64_t>(window.left) + dx),
                 saturate_i32(static_cast<std::int64_t>(window.top) + dy)};
}

Point32 dragged_window_origin(const Rect& start_window, Point32 start_cursor, Point32 cursor) {
  return Point32{
      saturate_i32(static_cast<std::int64_t>(start_window.left) + cursor.x - start_cursor.x),
      saturate_i32(static_cast<std::int64_t>(start_window.top) + cursor.y - start_cursor.y),
  };
}

bool claim_settings_drag() { return !SETTINGS_DRAGGING.exchange(true); }

}  // namespace quillmark
