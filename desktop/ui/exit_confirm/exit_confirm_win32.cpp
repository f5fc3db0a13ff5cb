// The exit confirmation window's Win32 shell: creation, messages forwarded to the
// portable state changes, the layered paint, the end of the process.
#include "desktop/ui/exit_confirm/exit_confirm_win32.hpp"

#include <algorithm>

#include "desktop/settings/appearance.hpp"
#include "desktop/ui/exit_confirm/confirm_access.hpp"
#include "desktop/ui/exit_confirm/exit_confirm.hpp"
#include "desktop/ui/kit/accessible_win32.hpp"
#include "desktop/ui/render/gdi_win32.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"
#include "desktop/ui/kit/window_requests.hpp"

namespace quillmark {

namespace {

// Carries out what the portable code decided, for mouse, keyboard and screen reader alike. After
// Close the window is destroyed, so a caller must not use hwnd again.
void act(HWND hwnd, ConfirmAction action) {
  switch (action) {
    case ConfirmAction::Nothing: break;
    case ConfirmAction::Repaint: render_confirm_layered(from_hwnd(hwnd)); break;
    case ConfirmAction::CaptureAndRepaint:
      // With the capture, the button-up arrives here even if the pointer has left the window by
      // then.
      SetCapture(hwnd);
      render_confirm_layered(from_hwnd(hwnd));
      break;
    case ConfirmAction::DragWindow:
      // A caption press sent by hand makes Windows run its own move loop. The capture is let go
      // first so that loop can take the mouse.
      ReleaseCapture();
      SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      break;
    case ConfirmAction::Close:
      // Off the screen at once: hiding an activated window can hold this thread for a
      // while (Wine waits up to two seconds for a window manager to let it go), and a
      // Cancel that seems to do nothing is clicked again, or given up on.
      vanish_now(hwnd);
      // WM_DESTROY is handled inside this call, so the state already reads as closed when the
      // foreground is given back.
      DestroyWindow(hwnd);
      return_foreground();
      break;
    case ConfirmAction::Exit:
      // The request comes first; ExitProcess runs only if it returns, and ends the process with
      // code 0.
      ask(window_requests().exit_now);
      ExitProcess(0);
  }
}

ConfirmZone zone_at(HWND hwnd, LPARAM lparam) {
  const UnitPoint pt = mouse_units(hwnd, lparam);
  return hit_test_confirm_zone(pt.x, pt.y);
}

LRESULT confirm_message(ConfirmWindowState& state, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_CREATE:
    case WM_PAINT:
      render_confirm_layered(from_hwnd(hwnd));
      // The layered paint does not go through BeginPaint, so the update region is cleared here;
      // otherwise Windows would keep sending WM_PAINT.
      if (msg == WM_PAINT) ValidateRect(hwnd, nullptr);
      return 0;
    case WM_DESTROY:
      // The state outlives the window. Zeroing the handle is what lets the next opening create a
      // new window instead of showing this one.
      state.pointer = ConfirmPointer{};
      state.window = 0;
      OPEN_WINDOWS.confirm.store(0, std::memory_order_release);
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_DPICHANGED:
      apply_suggested_rect(hwnd, lparam);
      render_confirm_layered(from_hwnd(hwnd));
      return 0;
    case WM_SETCURSOR: {
      UnitPoint pt;
      // WM_SETCURSOR carries no pointer position, so it is asked for; if that fails, the arrow is
      // shown.
      const bool on_button = cursor_units(hwnd, pt) && hit_test_confirm_zone(pt.x, pt.y) != ConfirmZone::None;
      SetCursor(LoadCursorW(nullptr, on_button ? IDC_HAND : IDC_ARROW));
      return 1;
    }
    case WM_KEYDOWN: act(hwnd, confirm_key_down(state.focus, static_cast<unsigned>(wparam))); return 0;
    case WM_MOUSEMOVE: {
      const ConfirmZone zone = zone_at(hwnd, lparam);
      act(hwnd, confirm_mouse_move(state.pointer, zone));
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const ConfirmZone zone = zone_at(hwnd, lparam);
      act(hwnd, confirm_mouse_down(state.pointer, zone));
      return 0;
    }
    case WM_LBUTTONUP: {
      const ConfirmZone zone = zone_at(hwnd, lparam);
      const ConfirmAction action = confirm_mouse_up(state.pointer, zone);
      ReleaseCapture();
      // Painted before acting, because Close destroys the window. A plain Repaint needs nothing
      // further, so only Close and Exit are passed on.
      render_confirm_layered(from_hwnd(hwnd));
      if (action == ConfirmAction::Close || action == ConfirmAction::Exit) act(hwnd, action);
      return 0;
    }
    default: return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK confirm_wnd_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
  return context_wnd_proc<ConfirmWindowState, &confirm_message>(hwnd, msg, wparam, lparam);
}

// While a window is open it is only shown and raised: fade, pointer and focus stay as they are.
// Otherwise the state is reset and a new window is created. The state must outlive the window,
// which keeps a pointer to it.
void open_exit_confirmation_window(WindowHandle owner, ConfirmWindowState& state) {
  if (const WindowHandle existing = state.window; existing != 0) {
    ShowWindow(to_hwnd(existing), SW_SHOW);
    take_foreground(to_hwnd(existing));
    return;
  }

  // On the bar's monitor, at its scale.
  const Scale scale = window_scale(to_hwnd(owner));
  const ScreenPoint at = confirm_window_position(
      owner != 0 ? monitor_work_area(to_hwnd(owner)) : primary_work_area(), scale);
  // Reset before creation, because WM_CREATE paints from inside CreateWindowExW and the first
  // picture should already be at 0.25 with Exit App ringed.
  state.fade = CONFIRM_FADE_START;
  state.pointer = ConfirmPointer{};
  state.focus = ConfirmZone::ConfirmExitBtn;
  // The bar thread registers the class at start; registering again is harmless and lets
  // the window open even where it did not.
  register_window_class(CONFIRM_CLASS_NAME, confirm_wnd_proc);
  HWND hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, CONFIRM_CLASS_NAME,
                              to_wide(CONFIRM_TITLE).c_str(), WS_POPUP | WS_VISIBLE, at.x, at.y, scale.px(CONFIRM_WIDTH),
                              scale.px(CONFIRM_HEIGHT), to_hwnd(owner), nullptr, GetModuleHandleW(nullptr), &state);
  // On failure the handle stays 0, so the next request tries to create the window again.
  if (hwnd == nullptr) return;
  state.window = from_hwnd(hwnd);
  OPEN_WINDOWS.confirm.store(state.window, std::memory_order_release);
  // The tree is built from the current state on each call, and a button invoked by id takes the
  // same path through act as a click or a key.
  attach_accessible(hwnd, {[&state, hwnd] { return confirm_access_tree(snapshot_confirm_state(state), access_place(hwnd)); },
                           [hwnd](int id) {
                             if (id == static_cast<int>(ConfirmZone::CancelBtn)) act(hwnd, ConfirmAction::Close);
                             if (id == static_cast<int>(ConfirmZone::ConfirmExitBtn)) act(hwnd, ConfirmAction::Exit);
                           }});
  // The bar's frames carry the fade.
  ask(window_requests().frames);
  render_confirm_layered(from_hwnd(hwnd));
  ShowWindow(hwnd, SW_SHOW);
  take_foreground(hwnd);
}

void render_confirm_layered(WindowHandle handle) {
  HWND hwnd = to_hwnd(handle);
  if (hwnd == nullptr) return;
  // Read again for each paint, so a repaint is enough to show a changed theme.
  const UiAppearanceConfig appearance = windows_appearance();
  const ThemeColors theme = resolve_theme_colors(appearance.mode, appearance.color_theme);
  const ConfirmWindowState* state = window_context<ConfirmWindowState>(hwnd);
  // With no state attached to the window, a default one is painted: full opacity, nothing hovered
  // or pressed, Exit App ringed.
  const ConfirmSnapshot snap = snapshot_confirm_state(state ? *state : ConfirmWindowState{});

  const Scale scale = window_scale(hwnd);
  LayeredPaint paint(CONFIRM_WIDTH, CONFIRM_HEIGHT, scale);
  paint.draw(confirm_scene(theme, snap));
  paint.present(hwnd, confirm_layer(snap));
}

}  // namespace quillmark
