#include "desktop/ui/settings_window/settings_window_win32.hpp"

#include <algorithm>
#include <cstring>
#include <span>


#include "core/text.hpp"
#include "desktop/fonts/font_apply.hpp"
#include "desktop/ui/kit/window_handles.hpp"
#include "desktop/ui/kit/popups.hpp"
#include "desktop/ui/kit/popups_win32.hpp"
#include "desktop/ui/render/gdi_win32.hpp"
#include "desktop/ui/settings_window/settings_actions.hpp"
#include "desktop/ui/settings_window/settings_keyboard.hpp"
#include "desktop/ui/settings_window/settings_access.hpp"
#include "desktop/ui/kit/accessible_win32.hpp"
#include "desktop/ui/settings_window/settings_scene.hpp"
#include "desktop/ui/settings_window/settings_zones.hpp"
#include "desktop/ui/settings_window/words_editor_win32.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"
#include "desktop/ui/kit/window_requests.hpp"

namespace quillmark {

namespace {

// Hidden, the window gives the keyboard back to the program the user came from.
void hide_settings_window(HWND window) {
  ShowWindow(window, SW_HIDE);
  return_foreground();
}

struct ClipboardOpen {
  bool open;
  explicit ClipboardOpen(HWND window) : open(OpenClipboard(window) != 0) {}
  ~ClipboardOpen() {
    if (open) CloseClipboard();
  }
};

// The system's file dialog for documents, presentations and workbooks; none when cancelled.
std::optional<std::string> document_dialog(HWND window, bool save, const std::string& suggested) {
  return choose_file(window, save,
                     L"Documents (*.docx, *.pptx, *.xlsx, *.odt, *.ods, *.odp)\0*.docx;*.pptx;*.xlsx;*.odt;*.ods;*.odp\0"
                     L"Word documents (*.docx)\0*.docx\0Presentations (*.pptx)\0*.pptx\0Workbooks (*.xlsx)\0*.xlsx\0"
                     L"OpenDocument files (*.odt, *.ods, *.odp)\0*.odt;*.ods;*.odp\0All files (*.*)\0*.*\0",
                     L"docx", suggested);
}

// The same for a file to learn words from: text files too.
std::optional<std::string> learn_dialog(HWND window) {
  return choose_file(window, false,
                     L"Texts and documents (*.txt, *.docx, *.pptx, *.xlsx, *.odt, *.ods, *.odp)\0"
                     L"*.txt;*.docx;*.pptx;*.xlsx;*.odt;*.ods;*.odp\0Text files (*.txt)\0*.txt\0"
                     L"All files (*.*)\0*.*\0",
                     L"txt", {});
}

SettingsPlatform win32_platform(HWND window, const HookController& hook) {
  SettingsPlatform p;
  p.show_layout_popup = [window](InputLayout current, const Rect& row) {
    return show_layout_popup(from_hwnd(window), current, menu_anchor_below(row));
  };
  p.show_encoding_popup = [window](FontEncoding current, const Rect& row) {
    return show_encoding_popup(from_hwnd(window), current, menu_anchor_below(row));
  };
  p.read_clipboard = [window] { return read_clipboard_text(window); };
  p.write_clipboard = [window](const std::string& text) { return write_clipboard_text(window, text); };
  p.minimize = [window] {
    ShowWindow(window, SW_MINIMIZE);
    return_foreground();
  };
  p.hide = [window] { hide_settings_window(window); };
  p.toggle_keyboard_viewer = [](WindowHandle) { ask(window_requests().toggle_viewer); };
  p.repaint_bar = [](WindowHandle bar) { ask(window_requests().repaint.render_bar, bar); };
  p.choose_document_to_open = [window] { return document_dialog(window, false, {}); };
  p.choose_document_to_save = [window](const std::string& name) { return document_dialog(window, true, name); };
  p.repaint = [window] {
    if (IsWindowVisible(window)) render_settings_layered(window);
  };
  p.post_to_windows = post_to_bar_thread;
  p.program_in_front = [] { return program_in_front_path(); };
  p.choose_file_to_learn = [window] { return learn_dialog(window); };
  p.edit_words = [window, hook] { run_words_editor(window, hook); };
  return p;
}

// A zone acted on without the pointer (a reader's default action), as its click would be.
void act_on_zone(SettingsWindowState& state, HWND window, SettingsZone zone) {
  const ZoneRect r = settings_zone_rect(zone);
  const int x = (r.left + r.right) / 2;
  if (perform_settings_action(state, &state.hook, zone, x, OPEN_WINDOWS.bar.load(std::memory_order_acquire),
                              win32_platform(window, state.hook)) &&
      IsWindowVisible(window))
    render_settings_layered(window);
}

LRESULT handle_settings_message(SettingsWindowState& state, HWND window, UINT message, WPARAM wparam,
                                LPARAM lparam) {
  switch (message) {
    case WM_CREATE: render_settings_layered(window); return 0;
    case WM_PAINT: render_settings_layered(window); return DefWindowProcW(window, message, wparam, lparam);
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE: hide_settings_window(window); return 0;
    case WM_KEYDOWN: {
      const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      const SettingsKeyResult key =
          settings_key(state.tab, swatch_index_of(windows_appearance().color_theme), state.focus, static_cast<unsigned>(wparam), shift);
      if (key.close) {
        hide_settings_window(window);
        return 0;
      }
      if (!key.handled) return DefWindowProcW(window, message, wparam, lparam);
      state.focus = key.focus;
      const bool repaint =
          key.act == SettingsZone::None ||
          perform_settings_action(state, &state.hook, key.act, 0, OPEN_WINDOWS.bar.load(std::memory_order_acquire),
                                  win32_platform(window, state.hook));
      // A tab switched by the keyboard keeps the focus on the strip.
      if (key.act == settings_tab_zone(state.tab)) state.focus = key.act;
      if (repaint && IsWindowVisible(window)) render_settings_layered(window);
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return 0;
    case WM_DPICHANGED:
      apply_suggested_rect(window, lparam);
      render_settings_layered(window);
      return 0;
    case WM_SETCURSOR: {
      UnitPoint pt;
      const SettingsZone zone = cursor_units(window, pt) ? settings_zone_under(state, pt.x, pt.y) : SettingsZone::None;
      SetCursor(LoadCursorW(nullptr, zone == SettingsZone::None ? IDC_ARROW : IDC_HAND));
      return 1;
    }
    case WM_MOUSEMOVE: {
      const UnitPoint pt = mouse_units(window, lparam);
      if (settings_pointer_moved(state, pt.x, pt.y)) render_settings_layered(window);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // The focus ring is the keyboard's; a click puts it away.
      state.focus = SettingsZone::None;
      if (const UnitPoint pt = mouse_units(window, lparam); settings_button_down(state, pt.x, pt.y)) {
        SetCapture(window);
        render_settings_layered(window);
      } else {
        // Empty space: the platform drags the window.
        ReleaseCapture();
        SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      }
      return 0;
    case WM_LBUTTONUP: {
      const auto [x, y] = mouse_units(window, lparam);
      const SettingsRelease release = settings_button_up(state, OPEN_WINDOWS.bar.load(std::memory_order_acquire), x, y);
      ReleaseCapture();
      if (perform_settings_action(state, &state.hook, release.zone, x, release.bar, win32_platform(window, state.hook)))
        render_settings_layered(window);
      return 0;
    }
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK settings_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return context_wnd_proc<SettingsWindowState, &handle_settings_message>(window, message, wparam, lparam);
}

void render_settings_layered(HWND window) {
  const SettingsWindowState* state = window != nullptr ? window_context<SettingsWindowState>(window) : nullptr;
  if (state == nullptr) return;
  const Scene scene = build_settings_scene(gather_settings_view(*state, &state->hook));
  const Scale scale = window_scale(window);
  LayeredPaint paint(SETTINGS_WIDTH, SETTINGS_HEIGHT, scale);
  paint.draw(scene);
  paint.present(window, SETTINGS_LAYER);
}

void open_native_settings_window(HWND owner, SettingsWindowState& state) {
  HWND window = to_hwnd(state.window);
  // Centred on the bar's monitor, at the scale the window has (or, not made yet, the
  // bar's).
  const Scale scale = window_scale(window != nullptr ? window : owner);
  const WindowOrigin at =
      settings_window_origin(owner != nullptr ? monitor_work_area(owner) : primary_work_area(), scale);

  if (window != nullptr) {
    render_settings_layered(window);
    if (!IsWindowVisible(window))
      SetWindowPos(window, HWND_TOP, at.x, at.y, scale.px(SETTINGS_WIDTH), scale.px(SETTINGS_HEIGHT),
                   SWP_SHOWWINDOW);
    ShowWindow(window, SW_RESTORE);
    ShowWindow(window, SW_SHOW);
    take_foreground(window);
    return;
  }

  const std::wstring title = to_wide(SETTINGS_WINDOW_TITLE);
  // A window of its own, as an application's: a taskbar button and an Alt+Tab entry, so
  // a minimised settings window is always found again; neither topmost nor owned by the
  // bar (a window owned by a tool window has no button). The minimise box lets the
  // taskbar button minimise and restore it.
  window = CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW, SETTINGS_WINDOW_CLASS_NAME, title.c_str(),
                           WS_POPUP | WS_VISIBLE | WS_MINIMIZEBOX | WS_SYSMENU, at.x, at.y, scale.px(SETTINGS_WIDTH),
                           scale.px(SETTINGS_HEIGHT), nullptr, nullptr, GetModuleHandleW(nullptr), &state);
  if (window == nullptr) return;
  state.window = from_hwnd(window);
  OPEN_WINDOWS.settings.store(state.window, std::memory_order_release);
  attach_accessible(window, {[&state, window] {
                               const SettingsView view = gather_settings_view(state, &state.hook);
                               return settings_access_tree(view, build_settings_scene(view), access_place(window));
                             },
                             [&state, window](int id) { act_on_zone(state, window, settings_zone_of_access_id(id)); }});
  render_settings_layered(window);
  ShowWindow(window, SW_SHOW);
  take_foreground(window);
}

std::optional<std::string> read_clipboard_text(HWND window) {
  ClipboardOpen clipboard(window);
  if (!clipboard.open) return std::nullopt;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data == nullptr) return std::nullopt;
  const void* units = GlobalLock(data);
  if (units == nullptr) return std::nullopt;
  // The block's size bounds the scan when its text lacks the terminating zero.
  std::string text = clipboard_units_to_text(static_cast<const char16_t*>(units), GlobalSize(data) / sizeof(char16_t));
  GlobalUnlock(data);
  return text;
}

ClipboardWrite write_clipboard_text(HWND window, std::string_view text) {
  const std::u16string block = clipboard_block_for_text(text);
  const std::size_t bytes = block.size() * sizeof(char16_t);
  const ClipboardCalls calls{
      [&]() -> ClipboardBlock {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (memory == nullptr) return 0;
        void* dest = GlobalLock(memory);
        if (dest == nullptr) {
          GlobalFree(memory);
          return 0;
        }
        std::memcpy(dest, block.data(), bytes);
        GlobalUnlock(memory);
        return reinterpret_cast<ClipboardBlock>(memory);
      },
      [](ClipboardBlock b) { GlobalFree(reinterpret_cast<HGLOBAL>(b)); },
      [window] { return OpenClipboard(window) != 0; },
      [] { return EmptyClipboard() != 0; },
      [](ClipboardBlock b) { return SetClipboardData(CF_UNICODETEXT, reinterpret_cast<HGLOBAL>(b)) != nullptr; },
      [] { CloseClipboard(); },
      [](std::chrono::milliseconds d) { Sleep(static_cast<DWORD>(d.count())); },
  };
  return write_clipboard_with(calls);
}

}  // namespace quillmark
