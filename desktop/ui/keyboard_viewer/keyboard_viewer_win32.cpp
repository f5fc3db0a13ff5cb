#include "desktop/ui/keyboard_viewer/keyboard_viewer_win32.hpp"

#include <algorithm>
#include <optional>

#include "desktop/settings/appearance.hpp"
#include "desktop/ui/kit/window_handles.hpp"
#include "desktop/ui/keyboard_viewer/keyboard_viewer.hpp"
#include "desktop/ui/keyboard_viewer/viewer_access.hpp"
#include "desktop/ui/kit/accessible_win32.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"
#include "desktop/ui/kit/window_requests.hpp"

namespace quillmark {
namespace {

// The layout the bar shows, the close button from the window's own state.
KbdView current_view(HWND window) {
  KbdView view;
  if (const auto& shown = window_requests().shown_session) view.layout = shown().config.layout;
  if (const KbdWindowState* state = window_context<KbdWindowState>(window)) view.close = state->close;
  return view;
}

// Hidden, the viewer forgets the pointer: it reopens without a lit close button.
void hide_viewer(KbdWindowState& state, HWND window) {
  state.close = KbdCloseState{};
  ShowWindow(window, SW_HIDE);
  repaint_bar();
}

// Shown again, never activated (the keyboard stays where the user types), and on a
// monitor that is still there.
void show_viewer(HWND window) {
  RECT now{};
  const HWND bar = to_hwnd(OPEN_WINDOWS.bar.load(std::memory_order_acquire));
  RECT bar_rect{};
  if (GetWindowRect(window, &now) && bar != nullptr && GetWindowRect(bar, &bar_rect)) {
    const Rect saved = from_win_rect(now);
    const Rect to = kbd_viewer_rect_on_show(saved, all_work_areas(), monitor_work_area(window), from_win_rect(bar_rect),
                                            monitor_work_area(bar), window_scale(bar));
    if (to != saved)
      SetWindowPos(window, nullptr, to.left, to.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  render_keyboard_layered(window);
  ShowWindow(window, SW_SHOWNOACTIVATE);
}

std::optional<HWND> create_viewer(HWND bar_window, KbdWindowState& state) {
  RECT bar{};
  GetWindowRect(bar_window, &bar);
  // Under the bar, on its monitor, at its scale.
  const Scale scale = window_scale(bar_window);
  const KbdOrigin origin = kbd_viewer_origin(from_win_rect(bar), monitor_work_area(bar_window), scale);
  static const std::wstring title = to_wide(KBD_WINDOW_TITLE);
  HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, KBD_VIEWER_CLASS_NAME,
                                title.c_str(), WS_POPUP, origin.x, origin.y, scale.px(KBD_WIDTH),
                                scale.px(KBD_HEIGHT),
                                bar_window, nullptr, GetModuleHandleW(nullptr), &state);
  if (window == nullptr) return std::nullopt;
  attach_accessible(window, {[window] { return viewer_access_tree(current_view(window), access_place(window)); },
                             [&state, window](int id) {
                               if (id == KBD_ACCESS_CLOSE) hide_viewer(state, window);
                             }});
  return window;
}

LRESULT kbd_handle_message(KbdWindowState& state, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      render_keyboard_layered(window);
      return 0;
    case WM_PAINT:
      render_keyboard_layered(window);
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_ERASEBKGND:
      return 1;
    case WM_DPICHANGED:
      apply_suggested_rect(window, lparam);
      render_keyboard_layered(window);
      return 0;
    case WM_SETCURSOR: {
      UnitPoint p;
      const bool close = cursor_units(window, p) && in_kbd_close_zone(p.x, p.y);
      SetCursor(LoadCursorW(nullptr, close ? IDC_HAND : IDC_ARROW));
      return 0;
    }
    case WM_MOUSEACTIVATE:
      // A click on the viewer leaves the keyboard with the program the user types in.
      return MA_NOACTIVATE;
    case WM_CAPTURECHANGED:
      state.drag.end(window);
      return 0;
    case WM_MOUSEMOVE: {
      if (state.drag.move(window)) return 0;
      const auto [x, y] = mouse_units(window, lparam);
      if (kbd_close_on_mouse_move(state.close, x, y)) render_keyboard_layered(window);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const auto [x, y] = mouse_units(window, lparam);
      if (kbd_close_on_button_down(state.close, x, y) == KbdPress::CloseButton) {
        SetCapture(window);
        render_keyboard_layered(window);
      } else {
        // Drag anywhere, without activating the viewer.
        state.drag.begin(window);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (state.drag.end(window)) return 0;
      const auto [x, y] = mouse_units(window, lparam);
      const bool click = kbd_close_on_button_up(state.close, x, y);
      ReleaseCapture();
      render_keyboard_layered(window);
      if (click) hide_viewer(state, window);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

void toggle_keyboard_layout_window(HWND bar_window, KbdWindowState& state) {
  if (state.window != 0) {
    HWND window = to_hwnd(state.window);
    if (IsWindowVisible(window)) {
      ShowWindow(window, SW_HIDE);
    } else {
      show_viewer(window);
    }
    repaint_bar();
    return;
  }
  const std::optional<HWND> created = create_viewer(bar_window, state);
  if (!created) return;
  state.window = from_hwnd(*created);
  OPEN_WINDOWS.kbd.store(state.window, std::memory_order_release);
  show_viewer(*created);
  repaint_bar();
}

LRESULT CALLBACK kbd_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return context_wnd_proc<KbdWindowState, &kbd_handle_message>(window, message, wparam, lparam);
}

void render_keyboard_layered(HWND window) {
  const UiAppearanceConfig appearance = windows_appearance();
  const ThemeColors colours = resolve_theme_colors(appearance.mode, appearance.color_theme);
  const KbdView view = current_view(window);

  const Scale scale = window_scale(window);
  LayeredPaint paint(KBD_WIDTH, KBD_HEIGHT, scale);
  paint.draw(keyboard_viewer_scene(colours, view, paint.measurer()));
  paint.present(window, KBD_LAYER);
}

}  // namespace quillmark
