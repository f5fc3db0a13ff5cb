#pragma once
// The plumbing every native window shares: the window procedure that keeps a context
// pointer stored at creation and never lets an exception reach the system, the class
// registration, and the mouse coordinates of a message. Handles, DCs, the layered paint
// and UTF-16 conversion come from the drawing kit's Win32 header. Windows builds only.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "desktop/ui/kit/accessible_win32.hpp"
#include "desktop/ui/kit/window_handles.hpp"
#include "desktop/ui/kit/messages.hpp"
#include "desktop/ui/render/gdi_win32.hpp"
#include "desktop/ui/kit/window_drag.hpp"

namespace quillmark {

static_assert(APP_MESSAGE_BASE == WM_APP);

// The one pair of casts between the portable handle the window state keeps and HWND.
inline HWND to_hwnd(WindowHandle h) { return reinterpret_cast<HWND>(h); }
inline WindowHandle from_hwnd(HWND h) { return reinterpret_cast<WindowHandle>(h); }

// Signed client coordinates of a mouse message (negative left of or above the window).
inline int mouse_x(LPARAM lparam) { return static_cast<std::int16_t>(LOWORD(static_cast<DWORD_PTR>(lparam))); }
inline int mouse_y(LPARAM lparam) { return static_cast<std::int16_t>(HIWORD(static_cast<DWORD_PTR>(lparam))); }

// The DPI of a window's monitor and of the system. GetDpiForWindow and GetDpiForSystem
// came with Windows 10 1607: they are looked up at run time, so that 1507 and 1511
// still start the program, with the older calls in their place there (GetDpiForMonitor
// of Windows 8.1, then the screen's LOGPIXELSX). 0 when the system gives none.
UINT dpi_for_window(HWND hwnd);
UINT dpi_for_system();

// The scale the window is drawn at: its monitor's DPI (per-monitor aware), 96 when the
// system gives none.
inline Scale window_scale(HWND hwnd) {
  return scale_for_dpi(hwnd != nullptr ? static_cast<int>(dpi_for_window(hwnd)) : 0);
}

// A mouse message's point in the window's 96-DPI units, where the zones are defined;
// a point in a zone's pixels is in the zone.
struct UnitPoint {
  int x = 0;
  int y = 0;
};
inline UnitPoint mouse_units(HWND hwnd, LPARAM lparam) {
  const Scale s = window_scale(hwnd);
  return UnitPoint{s.to_units(mouse_x(lparam)), s.to_units(mouse_y(lparam))};
}
// The cursor's place in the window's units (WM_SETCURSOR); false when it cannot be read.
bool cursor_units(HWND hwnd, UnitPoint& out);

// Work areas (the monitors less the taskbar) in pixels: of the monitor the window is
// on (the nearest when it is on none), of the primary monitor, and of every monitor.
Rect monitor_work_area(HWND hwnd);
Rect primary_work_area();
std::vector<Rect> all_work_areas();

// Takes a window off the screen at once, ahead of the hide or destruction that follows
// (an empty window region): that hide may keep the thread a while, under Wine up to two
// seconds with no window manager to let an activated window go.
void vanish_now(HWND hwnd);

// The system's colours while a high-contrast theme is on (SPI_GETHIGHCONTRAST), else none.
std::optional<SystemColours> system_high_contrast();

// WM_DPICHANGED: the window takes the rectangle the system suggests for the new scale.
void apply_suggested_rect(HWND hwnd, LPARAM lparam);

// Hands a task to the bar thread (WM_APP_RUN_TASK); false when there is no bar to take
// it, and the task is dropped. Any thread.
bool post_to_bar_thread(std::function<void()> task);
// The bar's side: runs the task a WM_APP_RUN_TASK carries and deletes it.
void run_posted_task(LPARAM lparam);

// Registers a class the way every window of the program needs: no class style, no extra
// bytes, this module, no icon, the arrow cursor, no background brush, no menu.
// False when registration failed (for example, the class exists already).
bool register_window_class(const wchar_t* class_name, WNDPROC proc);

// The context stored in a window created with context_wnd_proc; null before WM_NCCREATE.
template <class T>
T* window_context(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// A procedure over handler(context, hwnd, msg, wparam, lparam). The context is the last
// argument of CreateWindowExW; it is stored at WM_NCCREATE. Messages before it (or to a
// window created without a context) go to DefWindowProcW, and so does any exception.
// A window given an accessible tree (attach_accessible) has it served and announced here.
template <class T, LRESULT (*Handler)(T&, HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK context_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
  if (msg == WM_NCCREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  T* ctx = window_context<T>(hwnd);
  if (ctx == nullptr) return DefWindowProcW(hwnd, msg, wparam, lparam);
  try {
    const AccessMessageScope told(msg);
    LRESULT result = 0;
    if (accessible_message(hwnd, msg, wparam, lparam, result)) return result;
    return Handler(*ctx, hwnd, msg, wparam, lparam);
  } catch (...) {
    return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

// --- The keyboard stays with the program the user types in. Bar thread only.

// Whether the window belongs to this process.
bool is_own_window(HWND window);
// Looks at the window in front: another program's is remembered as the user's.
void note_foreground();
// One of our windows that needs keys comes to the front; the user's window is
// remembered first, to be given the keyboard back by return_foreground.
void take_foreground(HWND ours);
// After such a window closed or hid: the user's window gets the keyboard back, unless
// the user has gone to another program meanwhile.
void return_foreground();

// A popup menu's foreground, for its lifetime: the owner is in front while the menu is
// open (so that a click elsewhere closes it), and afterwards the window in front before
// gets it back, unless the choice opened one of our windows that took it.
class MenuForeground {
 public:
  explicit MenuForeground(HWND owner);
  ~MenuForeground();
  MenuForeground(const MenuForeground&) = delete;
  MenuForeground& operator=(const MenuForeground&) = delete;
  // Right after TrackPopupMenu: lets the owner's queue settle, so the next menu opens.
  void menu_closed() const;

 private:
  HWND owner_;
  HWND before_;
  LONG_PTR owner_style_;
};

// A drag of a window that must not be activated: the pointer is captured and the
// window moved with SWP_NOACTIVATE, kept inside the work area of the pointer's monitor.
class NoActivateDrag {
 public:
  // WM_LBUTTONDOWN on a part of the window that drags it.
  void begin(HWND window);
  // WM_MOUSEMOVE: true when the move belonged to the drag.
  bool move(HWND window);
  // WM_LBUTTONUP or WM_CAPTURECHANGED: true when a drag ended.
  bool end(HWND window);
  bool active() const { return active_; }

 private:
  bool active_ = false;
  WindowDrag drag_{};
};

}  // namespace quillmark
