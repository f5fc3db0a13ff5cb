#include "desktop/ui/window_base_win32.hpp"

#include "desktop/ui/foreground.hpp"

namespace quillmark {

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

}  // namespace quillmark

namespace quillmark {

namespace {

// The user's window to return the keyboard to; bar thread only, like every window.
HWND user_window = nullptr;

WindowHandle handle_of(HWND window) { return reinterpret_cast<WindowHandle>(window); }

Rect work_area_at(POINT pointer) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (HMONITOR monitor = MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST); monitor && GetMonitorInfoW(monitor, &info))
    return from_win_rect(info.rcWork);
  return rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

}  // namespace

bool is_own_window(HWND window) {
  DWORD pid = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &pid);
  return pid != 0 && pid == GetCurrentProcessId();
}

void note_foreground() {
  HWND fg = GetForegroundWindow();
  user_window = reinterpret_cast<HWND>(remember_user_window(handle_of(user_window), handle_of(fg), is_own_window(fg)));
}

void take_foreground(HWND ours) {
  note_foreground();
  SetForegroundWindow(ours);
}

void return_foreground() {
  HWND fg = GetForegroundWindow();
  const WindowHandle back = foreground_to_return(handle_of(user_window), user_window && IsWindow(user_window) &&
                                                                              IsWindowVisible(user_window),
                                                 handle_of(fg), is_own_window(fg));
  if (back != 0) SetForegroundWindow(reinterpret_cast<HWND>(back));
}

MenuForeground::MenuForeground(HWND owner) : owner_(owner), before_(GetForegroundWindow()) {
  note_foreground();
  // Allowed right after the click that opened the menu: the click was our input.
  SetForegroundWindow(owner_);
}

void MenuForeground::menu_closed() const { PostMessageW(owner_, WM_NULL, 0, 0); }

MenuForeground::~MenuForeground() {
  if (return_foreground_after_menu(handle_of(before_), handle_of(owner_), handle_of(GetForegroundWindow())) &&
      IsWindow(before_))
    SetForegroundWindow(before_);
}

void NoActivateDrag::begin(HWND window) {
  POINT p{};
  RECT r{};
  if (!GetCursorPos(&p) || !GetWindowRect(window, &r)) return;
  drag_ = start_window_drag(p.x, p.y, from_win_rect(r));
  active_ = true;
  SetCapture(window);
}

bool NoActivateDrag::move(HWND window) {
  if (!active_) return false;
  POINT p{};
  RECT r{};
  if (!GetCursorPos(&p) || !GetWindowRect(window, &r)) return true;
  const Rect to = window_drag_rect(drag_, p.x, p.y, r.right - r.left, r.bottom - r.top, work_area_at(p));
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
