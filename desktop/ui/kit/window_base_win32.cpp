#include "desktop/ui/kit/window_base_win32.hpp"

#include <memory>
#include <utility>

#include "desktop/ui/kit/foreground.hpp"

namespace quillmark {

namespace {

// A function of a system DLL, none where this Windows lacks it.
template <class F>
F system_function(const wchar_t* dll, const char* name) {
  HMODULE module = GetModuleHandleW(dll);
  if (module == nullptr) module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

using DpiForWindowFn = UINT(WINAPI*)(HWND);
using DpiForSystemFn = UINT(WINAPI*)();
using DpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int MDT_EFFECTIVE_DPI_VALUE = 0;

UINT screen_logpixels() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return 0;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 0;
}

}  // namespace

UINT dpi_for_window(HWND hwnd) {
  static const auto for_window = system_function<DpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (for_window != nullptr) return for_window(hwnd);
  static const auto for_monitor = system_function<DpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  if (for_monitor != nullptr) {
    UINT x = 0, y = 0;
    if (SUCCEEDED(for_monitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI_VALUE, &x, &y)))
      return x;
  }
  return screen_logpixels();
}

UINT dpi_for_system() {
  static const auto for_system = system_function<DpiForSystemFn>(L"user32.dll", "GetDpiForSystem");
  return for_system != nullptr ? for_system() : screen_logpixels();
}

bool post_to_bar_thread(std::function<void()> task) {
  HWND bar = to_hwnd(OPEN_WINDOWS.bar.load(std::memory_order_acquire));
  if (bar == nullptr || !task) return false;
  auto* handed = new std::function<void()>(std::move(task));
  if (PostMessageW(bar, WM_APP_RUN_TASK, 0, reinterpret_cast<LPARAM>(handed))) return true;
  delete handed;
  return false;
}

void run_posted_task(LPARAM lparam) {
  const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
  if (task && *task) (*task)();
}

bool register_window_class(const wchar_t* class_name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(WNDCLASSEXW);
  wc.style = 0;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = class_name;
  return RegisterClassExW(&wc) != 0;
}

bool cursor_units(HWND hwnd, UnitPoint& out) {
  POINT pt{};
  RECT rc{};
  if (!GetCursorPos(&pt) || !GetWindowRect(hwnd, &rc)) return false;
  const Scale s = window_scale(hwnd);
  out = UnitPoint{s.to_units(pt.x - rc.left), s.to_units(pt.y - rc.top)};
  return true;
}

namespace {

Rect work_area_of(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) return from_win_rect(info.rcWork);
  return Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

BOOL CALLBACK collect_work_area(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  reinterpret_cast<std::vector<Rect>*>(data)->push_back(work_area_of(monitor));
  return TRUE;
}

}  // namespace

Rect monitor_work_area(HWND hwnd) { return work_area_of(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)); }

Rect primary_work_area() { return work_area_of(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

std::vector<Rect> all_work_areas() {
  std::vector<Rect> areas;
  EnumDisplayMonitors(nullptr, nullptr, collect_work_area, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

void apply_suggested_rect(HWND hwnd, LPARAM lparam) {
  const RECT* r = reinterpret_cast<const RECT*>(lparam);
  if (r == nullptr) return;
  SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace quillmark

namespace quillmark {

namespace {

// The user's window to return the keyboard to; bar thread only, like every window.
HWND user_window = nullptr;

}  // namespace

bool is_own_window(HWND window) {
  DWORD pid = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &pid);
  return pid != 0 && pid == GetCurrentProcessId();
}

void note_foreground() {
  HWND fg = GetForegroundWindow();
  user_window = to_hwnd(remember_user_window(from_hwnd(user_window), from_hwnd(fg), is_own_window(fg)));
}

std::optional<SystemColours> system_high_contrast() {
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof hc;
  if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) || !(hc.dwFlags & HCF_HIGHCONTRASTON))
    return std::nullopt;
  const auto colour = [](int index) {
    const COLORREF c = GetSysColor(index);
    return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
  };
  return SystemColours{colour(COLOR_WINDOW), colour(COLOR_WINDOWTEXT), colour(COLOR_HIGHLIGHT), colour(COLOR_BTNFACE),
                       colour(COLOR_HOTLIGHT)};
}

void vanish_now(HWND hwnd) {
  // The system owns the region once it is set.
  if (HRGN none = CreateRectRgn(0, 0, 0, 0); none != nullptr && !SetWindowRgn(hwnd, none, TRUE)) DeleteObject(none);
}

void take_foreground(HWND ours) {
  note_foreground();
  SetForegroundWindow(ours);
}

void return_foreground() {
  HWND fg = GetForegroundWindow();
  const WindowHandle back = foreground_to_return(from_hwnd(user_window), user_window && IsWindow(user_window) &&
                                                                              IsWindowVisible(user_window),
                                                 from_hwnd(fg), is_own_window(fg));
  if (back != 0) SetForegroundWindow(to_hwnd(back));
}

MenuForeground::MenuForeground(HWND owner)
    : owner_(owner), before_(GetForegroundWindow()), owner_style_(GetWindowLongPtrW(owner, GWL_EXSTYLE)) {
  note_foreground();
  // A non-activating owner (the bar) could not hold the menu's keyboard: it may be
  // activated for as long as the menu is open.
  if (owner_style_ & WS_EX_NOACTIVATE) SetWindowLongPtrW(owner_, GWL_EXSTYLE, owner_style_ & ~WS_EX_NOACTIVATE);
  // Allowed right after the click that opened the menu: the click was our input.
  SetForegroundWindow(owner_);
}

void MenuForeground::menu_closed() const { PostMessageW(owner_, WM_NULL, 0, 0); }

MenuForeground::~MenuForeground() {
  if (owner_style_ & WS_EX_NOACTIVATE) SetWindowLongPtrW(owner_, GWL_EXSTYLE, owner_style_);
  if (return_foreground_after_menu(from_hwnd(before_), from_hwnd(owner_), from_hwnd(GetForegroundWindow())) &&
      IsWindow(before_))
    SetForegroundWindow(before_);
}

namespace {

// Where the pointer was when the message being handled was sent: by the time a
// quick drag is handled the pointer may be far on.
POINT message_pointer() {
  const DWORD pos = GetMessagePos();
  return POINT{static_cast<std::int16_t>(LOWORD(pos)), static_cast<std::int16_t>(HIWORD(pos))};
}

}  // namespace

void NoActivateDrag::begin(HWND window) {
  const POINT p = message_pointer();
  RECT r{};
  if (!GetWindowRect(window, &r)) return;
  drag_ = start_window_drag(p.x, p.y, from_win_rect(r));
  active_ = true;
  SetCapture(window);
}

bool NoActivateDrag::move(HWND window) {
  if (!active_) return false;
  const POINT p = message_pointer();
  RECT r{};
  if (!GetWindowRect(window, &r)) return true;
  const Rect to = window_drag_rect(drag_, p.x, p.y, r.right - r.left, r.bottom - r.top, work_area_of(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST)));
  if (to.left != r.left || to.top != r.top)
    SetWindowPos(window, nullptr, to.left, to.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

bool NoActivateDrag::end(HWND window) {
  if (!active_) return false;
  active_ = false;
  if (GetCapture() == window) ReleaseCapture();
  return true;
}

}  // namespace quillmark
