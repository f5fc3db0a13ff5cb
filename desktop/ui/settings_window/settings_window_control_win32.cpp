#include "desktop/ui/settings_window/settings_window_control_win32.hpp"

#include <string>
#include <thread>
#include <vector>

#include <tlhelp32.h>

#include "core/text.hpp"
#include "desktop/ui/kit/window_handles.hpp"
#include "desktop/ui/kit/interactive_desktop.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"

namespace quillmark {
namespace {

std::string utf8_of(const wchar_t* text, int length) {
  if (length <= 0) return {};
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length)));
}

std::optional<Rect> window_rect_of(HWND window) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return std::nullopt;
  return rect(r.left, r.top, r.right, r.bottom);
}

constexpr UINT MOVE_ONLY = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

void move_window_to(HWND window, Point32 origin) {
  SetWindowPos(window, nullptr, origin.x, origin.y, 0, 0, MOVE_ONLY);
}

struct FrameOps {
  HWND window;
  ViewportInsets measure_insets(float scale) { return measure_chrome_viewport_insets(window, scale); }
  std::optional<Rect> window_rect() { return window_rect_of(window); }
  Size32 screen_size() { return Size32{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }
  void move_and_show(Point32 origin, Size32 size) {
    SetWindowPos(window, nullptr, origin.x, origin.y, size.width, size.height, SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  bool set_region(const SettingsWindowRegion& region) {
    HRGN rgn = CreateRoundRectRgn(region.rect.left, region.rect.top, region.rect.right, region.rect.bottom,
                                  region.diameter, region.diameter);
    if (rgn == nullptr) return false;
    // The system owns the region from here on.
    SetWindowRgn(window, rgn, TRUE);
    return true;
  }
};

struct DragOps {
  HWND window;
  int button = static_cast<int>(primary_button_key(GetSystemMetrics(SM_SWAPBUTTON) != 0));
  bool primary_button_down() { return (GetAsyncKeyState(button) & 0x8000) != 0; }
  std::optional<Point32> cursor() {
    POINT p{};
    if (!GetCursorPos(&p)) return std::nullopt;
    return Point32{p.x, p.y};
  }
  std::optional<Rect> window_rect() { return window_rect_of(window); }
  void move_window(Point32 origin) { move_window_to(window, origin); }
  void sleep_step() { Sleep(SETTINGS_DRAG_STEP_MS); }
};

BOOL CALLBACK enum_page_area_proc(HWND window, LPARAM lparam) {
  wchar_t class_name[128];
  const int length = GetClassNameW(window, class_name, 128);
  if (utf8_of(class_name, length) != BROWSER_RENDER_CLASS_NAME) return TRUE;
  *reinterpret_cast<bool*>(lparam) = true;
  return FALSE;
}

// A Chromium frame shows a page when one of its descendants is a render widget.
bool has_page_area(HWND window) {
  bool found = false;
  EnumChildWindows(window, enum_page_area_proc, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

BOOL CALLBACK enum_settings_wnd_proc(HWND window, LPARAM lparam) {
  if (!IsWindowVisible(window)) return TRUE;
  // Our own windows are never the browser's.
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == GetCurrentProcessId()) return TRUE;
  wchar_t title[256];
  const int length = GetWindowTextW(window, title, 256);
  if (length <= 0) return TRUE;
  wchar_t class_name[128];
  const int class_length = GetClassNameW(window, class_name, 128);
  const std::string title_text = utf8_of(title, length);
  const std::string class_text = utf8_of(class_name, class_length);
  // The cheap checks first: most windows fail them without a look at their children.
  if (!is_settings_browser_window(class_text, title_text, true)) return TRUE;
  if (!is_settings_browser_window(class_text, title_text, has_page_area(window))) return TRUE;
  auto& found = *reinterpret_cast<BrowserWindows*>(lparam);
  found.windows.push_back(window);
  found.processes.push_back(pid);
  return TRUE;
}

BOOL CALLBACK enum_render_child_proc(HWND window, LPARAM lparam) {
  auto& search = *reinterpret_cast<PageAreaSearch*>(lparam);
  wchar_t class_name[128];
  const int length = GetClassNameW(window, class_name, 128);
  return search.consider(utf8_of(class_name, length), window_rect_of(window)) ? TRUE : FALSE;
}

namespace {

// The native settings window, if the bar thread made one.
HWND native_settings_hwnd() {
  if (const WindowHandle native = OPEN_WINDOWS.settings.load(std::memory_order_acquire); native != 0)
    return to_hwnd(native);
  return FindWindowW(SETTINGS_WINDOW_CLASS_NAME, nullptr);
}

RequesterProcess parent_process_of(std::uint32_t process_id) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
  RequesterProcess parent;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == process_id) {
      parent = entry.th32ParentProcessID;
      break;
    }
  }
  CloseHandle(snapshot);
  return parent;
}

HWND browser_settings_hwnd(RequesterProcess requester) {
  BrowserWindows found;
  EnumWindows(enum_settings_wnd_proc, reinterpret_cast<LPARAM>(&found));
  const std::optional<std::size_t> chosen = choose_settings_browser(found.processes, requester, parent_process_of);
  return chosen ? found.windows[*chosen] : nullptr;
}

}  // namespace

FoundSettingsWindow find_settings_window(bool sizes_or_clips, RequesterProcess requester) {
  HWND native = native_settings_hwnd();
  const bool native_shown = native != nullptr && IsWindowVisible(native) && !IsIconic(native);
  // Only looked for when the native window does not take the route.
  HWND browser = settings_route_window(native_shown, true, sizes_or_clips) == SettingsRouteWindow::Native
                     ? nullptr
                     : browser_settings_hwnd(requester);
  switch (const SettingsRouteWindow kind = settings_route_window(native_shown, browser != nullptr, sizes_or_clips)) {
    case SettingsRouteWindow::Native: return {native, kind};
    case SettingsRouteWindow::Browser: return {browser, kind};
    case SettingsRouteWindow::None: break;
  }
  return {};
}

HWND find_settings_hwnd(bool sizes_or_clips, RequesterProcess requester) {
  return find_settings_window(sizes_or_clips, requester).hwnd;
}

ViewportInsets measure_chrome_viewport_insets(HWND window, float scale) {
  const std::optional<Rect> outer = window_rect_of(window);
  if (!outer) return minimum_viewport_insets(scale);
  PageAreaSearch search;
  EnumChildWindows(window, enum_render_child_proc, reinterpret_cast<LPARAM>(&search));
  return viewport_insets_from(*outer, search.found, scale);
}

bool apply_settings_window_frame(std::int32_t width, std::int32_t height, std::int32_t radius, bool center,
                                  float dpr, RequesterProcess requester) {
  HWND window = find_settings_hwnd(true, requester);
  if (window == nullptr) return false;
  FrameOps ops{window};
  return apply_settings_frame(ops, width, height, radius, center, dpr);
}

bool move_settings_window_by(std::int32_t dx, std::int32_t dy, RequesterProcess requester) {
  HWND window = find_settings_hwnd(false, requester);
  if (window == nullptr) return false;
  const std::optional<Rect> current = window_rect_of(window);
  if (!current) return false;
  const std::optional<Point32> origin = offset_window_origin(*current, dx, dy);
  if (!origin) return false;
  move_window_to(window, *origin);
  return true;
}

bool drag_settings_window(RequesterProcess requester) {
  HWND window = find_settings_hwnd(false, requester);
  if (window == nullptr) return false;
  if (!claim_settings_drag()) return true;
  try {
    std::thread([window] {
      attach_thread_to_interactive_desktop();
      DragOps ops{window};
      run_settings_drag(ops);
    }).detach();
  } catch (...) {
    // No thread, no drag: say so, and let the next request try again.
    SETTINGS_DRAGGING.store(false);
    return false;
  }
  return true;
}

bool close_settings_window(RequesterProcess requester) {
  const FoundSettingsWindow found = find_settings_window(false, requester);
  if (found.hwnd == nullptr) return false;
  switch (settings_close_kind(found.kind)) {
    case SettingsCloseKind::Close: return PostMessageW(found.hwnd, WM_CLOSE, 0, 0) != 0;
    case SettingsCloseKind::Hide: ShowWindow(found.hwnd, SW_HIDE); return true;
  }
  return false;
}

bool minimize_settings_window(RequesterProcess requester) {
  HWND window = find_settings_hwnd(false, requester);
  if (window == nullptr) return false;
  ShowWindow(window, SW_MINIMIZE);
  return true;
}


}  // namespace quillmark
