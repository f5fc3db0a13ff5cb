/*
 * Runs the keyboard viewer's native window: creates it on first use, shows or hides it on each
 * toggle, and turns its messages into close-button steps, drags and repaints. The close button's
 * state, the layout and the window handle live in the shared bar context and are read or written
 * under its lock. Painting takes that lock too, so handlers finish their state step first and then
 * repaint. A repaint copies the state, draws shapes and then texts off screen, and presents the
 * result to the layered window.
 */
#include "desktop/ui/keyboard_viewer_win32.hpp"

#include <optional>

#include "desktop/settings/appearance.hpp"
#include "desktop/ui/bar_context.hpp"
#include "desktop/ui/floating_bar_win32.hpp"
#include "desktop/ui/keyboard_viewer.hpp"
#include "desktop/ui/window_base_win32.hpp"

namespace quillmark {
namespace {

HWND as_hwnd(WindowHandle h) { return reinterpret_cast<HWND>(h); }
WindowHandle as_handle(HWND h) { return reinterpret_cast<WindowHandle>(h); }

// The bar's handle, read under the lock and used after it: the bar's paint takes the
// same lock.
void repaint_bar() {
  LockedBarContext* shared = BAR_CTX.get();
  if (shared == nullptr) return;
  WindowHandle bar = 0;
  {
    BarLock lock(*shared);
    bar = lock->hwnd;
  }
  if (bar != 0) render_layered_bar(as_hwnd(bar));
}

KbdView current_view() {
  // Without a bar context the defaults stand: the phonetic layout and an unlit close button.
  KbdView view;
  if (LockedBarContext* shared = BAR_CTX.get()) {
    BarLock lock(*shared);
    view.layout = lock->layout;
    view.close = KbdCloseState{lock->kbd_close_hover, lock->kbd_close_pressed};
  }
  return view;
}

// Runs one close-button step on the shared state; without a bar context (no bar
// thread) the step acts on a blank state and nothing is kept.
template <class Step>
auto with_close_state(Step&& step) {
  KbdCloseState state;
  LockedBarContext* shared = BAR_CTX.get();
  if (shared == nullptr) return step(state);
  BarLock lock(*shared);
  state = KbdCloseState{lock->kbd_close_hover, lock->kbd_close_pressed};
  // The step runs with the lock held, so it should do no more than change the state and return a
  // result. Callers repaint after this function has returned and the lock is released.
  auto result = step(state);
  lock->kbd_close_hover = state.hover;
  lock->kbd_close_pressed = state.pressed;
  return result;
}

// Hidden, the viewer forgets the pointer: it reopens without a lit close button.
void hide_viewer(HWND window) {
  with_close_state([](KbdCloseState& state) {
    state = KbdCloseState{};
    // The value is unused; with_close_state stores the step's result, so a step cannot return
    // void.
    return true;
  });
  ShowWindow(window, SW_HIDE);
  repaint_bar();
}

void show_viewer(HWND window) {
  // Painted before it is shown, so the window does not appear with an outdated layout or button
  // state.
  render_keyboard_layered(window);
  ShowWindow(window, SW_SHOW);
  // The viewer needs the keyboard focus for Escape to reach its WM_KEYDOWN handler.
  SetForegroundWindow(window);
}

UINT text_format(KbdAlign align) {
  switch (align) {
    case KbdAlign::Center:
      return TEXT_CENTERED;
    case KbdAlign::Right:
      return DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    case KbdAlign::Left:
      break;
  }
  return TEXT_LEFT;
}

std::optional<HWND> create_viewer(HWND bar_window) {
  RECT bar{};
  GetWindowRect(bar_window, &bar);
  const KbdOrigin origin = kbd_viewer_origin(from_win_rect(bar), GetSystemMetrics(SM_CXSCREEN));
  static const std::wstring title = to_wide(KBD_WINDOW_TITLE);
  // The bar is passed as the owner, so the system keeps the viewer above it and destroys the
  // viewer along with it. The tool window style keeps it off the taskbar.
  HWND window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, KBD_VIEWER_CLASS_NAME,
                                title.c_str(), WS_POPUP | WS_VISIBLE, origin.x, origin.y, KBD_WIDTH, KBD_HEIGHT,
                                bar_window, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr) return std::nullopt;
  return window;
}

LRESULT kbd_handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      render_keyboard_layered(window);
      return 0;
    case WM_PAINT:
      render_keyboard_layered(window);
      // The default handling validates the update region; without that the system would keep
      // sending WM_PAINT.
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_ERASEBKGND:
      // Nonzero tells the system that the background needs no erasing, since the paint covers it.
      return 1;
    case WM_SETCURSOR: {
      POINT p{};
      RECT r{};
      GetCursorPos(&p);
      GetWindowRect(window, &r);
      // The cursor position is in screen coordinates and the close zone is relative to the window.
      // With the window at (1368, 60), a pointer at (1878, 75) becomes (510, 15), which lies
      // inside the zone.
      const bool close = in_kbd_close_zone(p.x - r.left, p.y - r.top);
      SetCursor(LoadCursorW(nullptr, close ? IDC_HAND : IDC_ARROW));
      return 0;
    }
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) hide_viewer(window);
      return 0;
    case WM_MOUSEMOVE: {
      const int x = mouse_x(lparam), y = mouse_y(lparam);
      if (with_close_state([&](KbdCloseState& s) { return kbd_close_on_mouse_move(s, x, y); }))
        render_keyboard_layered(window);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const int x = mouse_x(lparam), y = mouse_y(lparam);
      if (with_close_state([&](KbdCloseState& s) { return kbd_close_on_button_down(s, x, y); }) ==
          KbdPress::CloseButton) {
        // With the mouse captured, the release arrives here even when the pointer has left the
        // window, so the press is ended properly.
        SetCapture(window);
        render_keyboard_layered(window);
      } else {
        // Drag anywhere: the system moves the window as if its caption were held.
        ReleaseCapture();
        SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const int x = mouse_x(lparam), y = mouse_y(lparam);
      const bool click = with_close_state([&](KbdCloseState& s) { return kbd_close_on_button_up(s, x, y); });
      ReleaseCapture();
      // Repaints even when there was no click, because the release has changed the pressed look.
      render_keyboard_layered(window);
      if (click) hide_viewer(window);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

void toggle_keyboard_layout_window(HWND bar_window) {
  LockedBarContext* shared = BAR_CTX.get();
  WindowHandle existing = 0;
  if (shared != nullptr) {
    BarLock lock(*shared);
    existing = lock->kbd_hwnd;
  }
  if (existing == 0) {
    // The class search covers a viewer whose handle the context does not hold. The handle found is
    // stored, so the next toggle can skip the search.
    if (HWND found = FindWindowW(KBD_VIEWER_CLASS_NAME, nullptr)) {
      existing = as_handle(found);
      if (shared != nullptr) {
        BarLock lock(*shared);
        lock->kbd_hwnd = existing;
      }
    }
  }
  if (existing != 0) {
    HWND window = as_hwnd(existing);
    if (IsWindowVisible(window)) {
      ShowWindow(window, SW_HIDE);
    } else {
      show_viewer(window);
    }
    repaint_bar();
    return;
  }
  // No lock is held here: creation sends WM_CREATE, whose paint takes it.
  const std::optional<HWND> created = create_viewer(bar_window);
  if (!created) return;
  if (shared != nullptr) {
    BarLock lock(*shared);
    // Stored before the viewer is shown, so later toggles reuse this window instead of creating
    // another.
    lock->kbd_hwnd = as_handle(*created);
  }
  show_viewer(*created);
  repaint_bar();
}

LRESULT CALLBACK kbd_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return guarded_wnd_proc<&kbd_handle_message>(window, message, wparam, lparam);
}

void render_keyboard_layered(HWND window) {
  // Read anew on each paint, so a changed theme takes effect with the next repaint.
  const UiAppearanceConfig appearance = get_appearance();
  const ThemeColors colours = resolve_theme_colors(appearance.mode, appearance.color_theme);
  const KbdView view = current_view();

  LayeredPaint paint(KBD_WIDTH, KBD_HEIGHT);
  paint_keyboard_viewer(paint.canvas(), colours, view);
  const std::vector<KbdText> texts = keyboard_viewer_texts(colours, view);
  paint.draw_texts({create_inter_font(-12), create_inter_font(-11), create_odia_font(-12)},
                   [&](HDC dc, std::span<const HFONT> fonts) {
                     for (const KbdText& t : texts) {
                       SelectObject(dc, fonts[static_cast<std::size_t>(t.font)]);
                       draw_text_in_rect(dc, t.text, t.box, t.colour, text_format(t.align));
                     }
                   });
  // Comes last: the window receives the finished picture, with the texts already over the shapes.
  paint.present(window, KBD_OUTLINE, KBD_RADIUS, KBD_OPACITY);
}

}  // namespace quillmark
