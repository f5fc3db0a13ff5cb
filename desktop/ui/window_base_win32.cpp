/*
 * Registers window classes, turns the cursor's screen position into a window's own units, and
 * reports monitor work areas. The work area functions differ in how they pick a monitor and share
 * work_area_of for the rectangle. Nothing is kept between calls.
 */
#include "desktop/ui/window_base_win32.hpp"

namespace quillmark {

bool register_window_class(const wchar_t* class_name, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(WNDCLASSEXW);
  wc.style = 0;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // With no brush the system does not erase the background; painting is left to the window.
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
  // GetMonitorInfoW fails unless cbSize is set beforehand.
  info.cbSize = sizeof(info);
  if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) return from_win_rect(info.rcWork);
  return Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

BOOL CALLBACK collect_work_area(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  reinterpret_cast<std::vector<Rect>*>(data)->push_back(work_area_of(monitor));
  // TRUE keeps the enumeration going; FALSE would end it at this monitor.
  return TRUE;
}

}  // namespace

Rect monitor_work_area(HWND hwnd) { return work_area_of(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)); }

// The primary monitor's top-left corner is the origin of screen coordinates.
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
