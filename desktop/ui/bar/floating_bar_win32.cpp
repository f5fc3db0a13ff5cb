#include "desktop/ui/bar/floating_bar_win32.hpp"

#include <shellapi.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "desktop/fonts/font_apply.hpp"
#include "desktop/fonts/font_catalog.hpp"
#include "desktop/settings/appearance.hpp"
#include "desktop/settings/program_status.hpp"
#include "desktop/ui/bar/bar_access.hpp"
#include "desktop/ui/bar/bar_paint.hpp"
#include "desktop/ui/bar/bar_state.hpp"
#include "desktop/ui/bar/floating_bar.hpp"
#include "desktop/ui/kit/accessible_win32.hpp"
#include "desktop/ui/kit/interactive_desktop.hpp"
#include "desktop/ui/kit/messages.hpp"
#include "desktop/ui/kit/popups.hpp"
#include "desktop/ui/kit/popups_win32.hpp"
#include "desktop/ui/tray/tray_icon_win32.hpp"
#include "desktop/ui/render/gdi_win32.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"
#include "desktop/ui/kit/window_requests.hpp"
#include "hook/win32_hook.hpp"

namespace quillmark {

namespace {

BarWindowState* own_state(HWND bar) { return bar != nullptr ? window_context<BarWindowState>(bar) : nullptr; }

// A session change already posted and not yet handled: a burst of keys wakes the bar once.
std::atomic<bool> session_news_pending{false};
// Every time the bar thread woke: messages its loop took and events it was told.
std::atomic<std::uint64_t> bar_wakeups{0};

// The session listener: runs on the thread that changed the session, the hook
// thread among them, so it only posts.
void post_session_news() {
  HWND bar = to_hwnd(OPEN_WINDOWS.bar.load(std::memory_order_acquire));
  if (bar == nullptr || session_news_pending.exchange(true)) return;
  if (!PostMessageW(bar, WM_APP_SESSION_CHANGED, 0, 0)) session_news_pending.store(false);
}

// The program status listener (a port bound at last, the hook lost): any thread, so it posts.
void post_status_news() {
  if (HWND bar = to_hwnd(OPEN_WINDOWS.bar.load(std::memory_order_acquire))) PostMessageW(bar, WM_APP_STATUS_CHANGED, 0, 0);
}

// The frame timer runs only while something animates; the frame that settles stops it.
void start_frames(BarWindowState& state, HWND hwnd) {
  if (state.frames_running) return;
  state.frames_running = SetTimer(hwnd, FRAME_TIMER_ID, FRAME_PERIOD_MS, nullptr) != 0;
}

// Asks for WM_MOUSELEAVE; asked again after a capture or a menu, which may have ended
// the last request (a pointer already gone is then told at once).
void track_leave(BarWindowState& state, HWND hwnd) {
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, hwnd, 0};
  state.tracking_leave = TrackMouseEvent(&track) != FALSE;
}

void stop_frames(BarWindowState& state, HWND hwnd) {
  if (!state.frames_running) return;
  KillTimer(hwnd, FRAME_TIMER_ID);
  state.frames_running = false;
}

bool pointer_over(HWND hwnd) {
  POINT pt{};
  RECT rc{};
  if (!GetCursorPos(&pt) || !GetWindowRect(hwnd, &rc)) return false;
  return pt_in_rect(from_win_rect(rc), pt.x, pt.y);
}

// The last other program's window in front is where a chosen font is applied: noted
// when a window comes to the front, when its title changes and when keys are typed.
void track_foreground(HWND bar) {
  note_foreground();
  HWND fg = GetForegroundWindow();
  DWORD pid = 0;
  if (fg != nullptr) GetWindowThreadProcessId(fg, &pid);
  if (!should_report_foreground(from_hwnd(fg), from_hwnd(bar), pid, GetCurrentProcessId())) return;
  std::array<wchar_t, 256> title{};
  const int n = GetWindowTextW(fg, title.data(), static_cast<int>(title.size()));
  if (n <= 0) return;
  record_external_foreground_window(reinterpret_cast<std::intptr_t>(fg), pid,
                                    from_wide(std::wstring_view(title.data(), static_cast<std::size_t>(n))));
}

void CALLBACK title_changed(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG, DWORD, DWORD) {
  bar_wakeups.fetch_add(1, std::memory_order_relaxed);
  if (object != OBJID_WINDOW || hwnd == nullptr || hwnd != GetForegroundWindow()) return;
  if (HWND bar = to_hwnd(OPEN_WINDOWS.bar.load(std::memory_order_acquire))) track_foreground(bar);
}

// Watches the title of the process in front (out of context: nothing is loaded into it).
void watch_titles_of(BarWindowState& state, HWND fg) {
  DWORD pid = 0;
  if (fg != nullptr) GetWindowThreadProcessId(fg, &pid);
  if (pid == state.title_pid && state.title_hook != nullptr) return;
  if (state.title_hook != nullptr) UnhookWinEvent(state.title_hook);
  state.title_hook = nullptr;
  state.title_pid = 0;
  if (pid == 0 || pid == GetCurrentProcessId()) return;
  state.title_hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, title_changed, pid,
                                     0, WINEVENT_OUTOFCONTEXT);
  if (state.title_hook != nullptr) state.title_pid = pid;
}

void CALLBACK foreground_changed(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
  bar_wakeups.fetch_add(1, std::memory_order_relaxed);
  HWND bar = to_hwnd(OPEN_WINDOWS.bar.load(std::memory_order_acquire));
  BarWindowState* state = own_state(bar);
  if (state == nullptr) return;
  track_foreground(bar);
  watch_titles_of(*state, GetForegroundWindow());
}

// Told when another window comes to the front, instead of looking on every frame.
void watch_foreground(BarWindowState& state, HWND bar) {
  track_foreground(bar);
  watch_titles_of(state, GetForegroundWindow());
  state.foreground_hook = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                          foreground_changed, 0, 0, WINEVENT_OUTOFCONTEXT);
}

// Every open window again, the bar first and painted here rather than through its
// request; the others (and the tray's icon) through theirs. Bar thread.
void repaint_windows_from_bar() {
  const WindowHandles open = OPEN_WINDOWS.copy();
  render_layered_bar(to_hwnd(open.bar));
  RepaintPort others = window_requests().repaint;
  others.render_bar = nullptr;
  repaint_windows(open, others);
}

// The hook's health as the bar shows it, taken when the status changes.
void take_status(BarWindowState& state) { state.hook_failed = hook_health() == HookHealth::Failed; }

// What a frame or a session change draws, on the bar thread.
void carry_out_on(HWND hwnd, const FrameTickResult& result) {
  carry_out(result, [hwnd] { render_layered_bar(hwnd); }, [hwnd] { ShowWindow(hwnd, SW_HIDE); },
            window_requests().repaint);
}

// The bar takes the session when told of a change, and at once after its own change.
void on_session_changed(BarWindowState& state, HWND hwnd) {
  session_news_pending.store(false);
  // Keys land in the window in front: it is the font's target even where the system
  // did not tell of its coming to the front.
  track_foreground(hwnd);
  const FrameTickResult result = take_session(state.bar, state.hook.snapshot(), OPEN_WINDOWS.copy());
  // A bar the user had minimised stays so: only one hidden here comes back.
  if (result.step_aside && IsWindowVisible(hwnd)) {
    ShowWindow(hwnd, SW_HIDE);
    state.stepped_aside = true;
  } else if (result.come_back && state.stepped_aside) {
    state.stepped_aside = false;
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  }
  carry_out_on(hwnd, result);
  if (result.config_changed) state.tray.update_tip(hwnd);
}

// The bar as it is now, as its paint takes it: its own state, whether the viewer shows,
// whether typing works.
BarView bar_view_now(const BarWindowState& state) {
  const HWND viewer = to_hwnd(OPEN_WINDOWS.kbd.load(std::memory_order_acquire));
  return BarView(state.bar, viewer != nullptr && IsWindowVisible(viewer), state.hook_failed);
}

void act_on_click(BarWindowState& state, HWND hwnd, HitZone zone) {
  switch (zone) {
    case HitZone::ToggleOdia:
      state.hook.toggle_enabled();
      on_session_changed(state, hwnd);
      break;
    case HitZone::LayoutDropdown:
      if (auto chosen = show_layout_popup(from_hwnd(hwnd), state.bar.shown.config.layout)) {
        state.hook.change_config([&](TypingConfig& config) { config.layout = *chosen; });
      }
      on_session_changed(state, hwnd);
      break;
    case HitZone::EncodingDropdown:
      if (auto chosen = show_encoding_popup(from_hwnd(hwnd), state.bar.shown.config.encoding)) {
        state.hook.change_config([&](TypingConfig& config) { config.encoding = *chosen; });
      }
      on_session_changed(state, hwnd);
      break;
    case HitZone::ToggleKeyboardMap:
      ask(window_requests().toggle_viewer);
      break;
    case HitZone::OpenSettings:
      ask(window_requests().open_settings, from_hwnd(hwnd));
      break;
    case HitZone::MinimizeBar:
      start_minimize(state.bar);
      start_frames(state, hwnd);
      break;
    case HitZone::CloseBar:
      ask(window_requests().confirm_exit);
      break;
    case HitZone::None:
    case HitZone::BrandIcon:
      break;
  }
}

// After a resolution change, a monitor unplugged or the taskbar moved: a bar seen on no
// work area goes home, one partly off is pulled inside its monitor's work area.
void return_bar_onto_a_work_area(HWND hwnd) {
  RECT rc{};
  if (!GetWindowRect(hwnd, &rc)) return;
  const Rect bar = from_win_rect(rc);
  const std::vector<Rect> areas = all_work_areas();
  const Rect to = bar_rect_after_display_change(bar, areas, monitor_work_area(hwnd), window_scale(hwnd));
  if (to == bar) return;
  SetWindowPos(hwnd, nullptr, to.left, to.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The bar at its home on the work area of its monitor, at that monitor's scale.
void place_bar_home(HWND hwnd) {
  const Scale scale = window_scale(hwnd);
  const HomePosition home = home_position(monitor_work_area(hwnd), scale);
  const Rect size = bar_window_size(scale);
  // Shown, never activated: the keyboard stays where the user types.
  SetWindowPos(hwnd, HWND_TOPMOST, home.x, home.y, size.width(), size.height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

LRESULT handle_bar_message(BarWindowState& state, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (state.tray.on_message(hwnd, msg, wparam, lparam)) return 0;
  switch (msg) {
    case WM_CREATE:
      state.tray.add(hwnd);
      start_frames(state, hwnd);  // the bar opens
      return 0;
    case WM_DESTROY:
      set_session_listener(nullptr);
      set_program_status_listener(nullptr);
      OPEN_WINDOWS.bar.store(0, std::memory_order_release);
      TrayIcon::remove(hwnd);
      ExitProcess(0);
    case WM_PAINT: {
      render_layered_bar(hwnd);
      return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
    case WM_CLOSE:
      // The bar is never destroyed here: closing asks first.
      ask(window_requests().confirm_exit);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEACTIVATE:
      // A click on the bar leaves the keyboard with the program the user types in.
      return MA_NOACTIVATE;
    case WM_CAPTURECHANGED:
      state.drag.end(hwnd);
      track_leave(state, hwnd);
      return 0;
    case WM_SETCURSOR: {
      UnitPoint pt;
      HitZone zone = HitZone::None;
      if (cursor_units(hwnd, pt)) zone = hit_test_zone(pt.x, pt.y);
      SetCursor(LoadCursorW(nullptr, zone_shows_hand_cursor(zone) ? IDC_HAND : IDC_ARROW));
      return 1;
    }
    case WM_TIMER:
      if (wparam == FRAME_TIMER_ID) on_frame_tick(hwnd);
      return 0;
    case WM_MOUSEMOVE: {
      if (!state.tracking_leave) {
        // The pointer came in: the hover fade starts, and its leaving will be told.
        track_leave(state, hwnd);
        start_frames(state, hwnd);
      }
      if (state.drag.move(hwnd)) return 0;
      const UnitPoint pt = mouse_units(hwnd, lparam);
      if (bar_mouse_move(state.bar, pt.x, pt.y)) render_layered_bar(hwnd);
      return 0;
    }
    case WM_MOUSELEAVE:
      // The frames clear the hover and fade back to the idle opacity.
      state.tracking_leave = false;
      start_frames(state, hwnd);
      return 0;
    case WM_LBUTTONDOWN: {
      const UnitPoint pt = mouse_units(hwnd, lparam);
      if (bar_button_down(state.bar, pt.x, pt.y) == ButtonDownEffect::DragWindow) {
        state.drag.begin(hwnd);
      } else {
        SetCapture(hwnd);
        render_layered_bar(hwnd);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (state.drag.end(hwnd)) return 0;
      const UnitPoint pt = mouse_units(hwnd, lparam);
      const HitZone clicked = bar_button_up(state.bar, pt.x, pt.y);
      ReleaseCapture();
      render_layered_bar(hwnd);
      act_on_click(state, hwnd, clicked);
      track_leave(state, hwnd);
      start_frames(state, hwnd);
      return 0;
    }
    case WM_APP_OPEN_BAR:
      trigger_open_animation(hwnd);
      return 0;
    case WM_APP_SESSION_CHANGED:
      on_session_changed(state, hwnd);
      return 0;
    case WM_APP_APPEARANCE_CHANGED: {
      // Painted here, on the bar thread, whichever thread changed the appearance; the
      // opacity may have a new target.
      const std::unique_ptr<UiAppearanceConfig> handed(reinterpret_cast<UiAppearanceConfig*>(lparam));
      take_appearance(state, handed ? *handed : get_appearance());
      repaint_windows_from_bar();
      start_frames(state, hwnd);
      return 0;
    }
    case WM_APP_ANIMATE:
      start_frames(state, hwnd);
      return 0;
    case WM_SETTINGCHANGE:
      if (wparam == SPI_SETWORKAREA) return_bar_onto_a_work_area(hwnd);
      [[fallthrough]];
    case WM_SYSCOLORCHANGE:
      // High contrast switched on or off, or its colours changed: every window follows at once.
      if (const auto hc = system_high_contrast(); hc != high_contrast()) {
        set_high_contrast(hc);
        take_appearance(state, get_appearance());
        repaint_windows_from_bar();
      }
      return DefWindowProcW(hwnd, msg, wparam, lparam);
    case WM_APP_STATUS_CHANGED:
      take_status(state);
      repaint_windows_from_bar();
      state.tray.update_tip(hwnd);
      return 0;
    case WM_APP_RUN_TASK:
      run_posted_task(lparam);
      return 0;
    case WM_APP_BAR_WAKEUPS:
      return static_cast<LRESULT>(bar_wakeups.load(std::memory_order_relaxed));
    case WM_DPICHANGED:
      // Moved onto a monitor of another scale: the suggested rectangle is the bar's
      // size there; zones follow, as every message reads the scale anew.
      apply_suggested_rect(hwnd, lparam);
      render_layered_bar(hwnd);
      return 0;
    case WM_DISPLAYCHANGE:
      return_bar_onto_a_work_area(hwnd);
      return 0;
    case WM_APP_EXIT_NOW:
      ask(window_requests().exit_now);
      ExitProcess(0);
    case WM_APP_OPEN_SETTINGS:
      ask(window_requests().open_settings, from_hwnd(hwnd));
      return 0;
    case WM_QUERYENDSESSION:
      // Sign-out, shutdown or an update's restart manager (ENDSESSION_CLOSEAPP): no
      // confirmation, the program ends when told the session ends.
      return TRUE;
    case WM_ENDSESSION:
      if (wparam != FALSE) {
        ask(window_requests().exit_now);
        ExitProcess(0);
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK bar_wnd_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return context_wnd_proc<BarWindowState, &handle_bar_message>(hwnd, message, wparam, lparam);
}

void render_layered_bar(HWND hwnd) {
  if (hwnd == nullptr) return;
  const BarWindowState* state = own_state(hwnd);
  const ThemeColors t = state != nullptr ? state->theme : ThemeColors{};
  // A window without its state paints as an open bar with Odia on.
  static const BarState stateless = [] {
    BarState bar;
    bar.shown.config.enabled = true;
    bar.expand_progress = 1.0f;
    return bar;
  }();
  const BarView view = state != nullptr ? bar_view_now(*state) : BarView(stateless);

  const Scale scale = window_scale(hwnd);
  LayeredPaint paint(BAR_WIDTH, BAR_HEIGHT, scale);
  // The chips are measured at the real size before anything is drawn, so the selected
  // chip's backing can go under its text.
  const BarScene scene = build_bar_scene(view, t, paint.measurer());
  paint.draw(scene);
  paint.present(hwnd, bar_layer(scene));
}

void on_frame_tick(HWND hwnd) {
  BarWindowState* state = own_state(hwnd);
  if (state == nullptr) return;
  const bool inside = pointer_over(hwnd);
  const FrameTickResult result =
      step_animation(state->bar, inside, target_opacity_for(state->appearance, inside), state->confirm);
  carry_out_on(hwnd, result);
  if (!result.animating) stop_frames(*state, hwnd);
}

void trigger_open_animation(HWND hwnd) {
  if (BarWindowState* state = own_state(hwnd)) {
    start_open_animation(state->bar);
    start_frames(*state, hwnd);
  }
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  place_bar_home(hwnd);
  render_layered_bar(hwnd);
}

HWND create_floating_bar(BarWindowState& state) {
  // Created at the primary monitor's home at the system scale, then placed again at
  // the scale the window turns out to have.
  const Scale system_scale = scale_for_dpi(static_cast<int>(dpi_for_system()));
  const HomePosition home = home_position(primary_work_area(), system_scale);
  const Rect size = bar_window_size(system_scale);
  const std::wstring title = to_wide(BAR_WINDOW_TITLE);
  // Created hidden, shown below without activation. WS_SYSMENU shows nothing without a
  // caption; an X11 host (Wine) takes a popup with a system menu for a window of its
  // window manager, which gives the keyboard back to the program in front after one of
  // our menus took it.
  HWND hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, BAR_CLASS_NAME,
                              title.c_str(), WS_POPUP | WS_SYSMENU, home.x, home.y, size.width(), size.height(),
                              nullptr, nullptr,
                              GetModuleHandleW(nullptr), &state);
  if (hwnd == nullptr) return nullptr;

  OPEN_WINDOWS.bar.store(from_hwnd(hwnd), std::memory_order_release);
  attach_accessible(hwnd, {[&state, hwnd] { return bar_access_tree(bar_view_now(state), access_place(hwnd)); },
                           [&state, hwnd](int id) { act_on_click(state, hwnd, static_cast<HitZone>(id)); }});
  set_session_listener(post_session_news);
  set_program_status_listener(post_status_news);
  // What changed before the bar could be told: high contrast, the appearance, the session,
  // the status.
  set_high_contrast(system_high_contrast());
  take_appearance(state, get_appearance());
  take_status(state);
  on_session_changed(state, hwnd);
  state.tray.update_tip(hwnd);
  watch_foreground(state, hwnd);
  render_layered_bar(hwnd);
  // Created hidden: a window created visible is activated as it is shown, whatever
  // WS_EX_NOACTIVATE says, and would take the keyboard from the program in front.
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  place_bar_home(hwnd);
  return hwnd;
}

void run_bar_message_loop() {
  MSG msg;
  while (true) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    bar_wakeups.fetch_add(1, std::memory_order_relaxed);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void take_appearance(BarWindowState& state, const UiAppearanceConfig& config) {
  state.appearance = config;
  state.theme = resolve_theme_colors(config.mode, config.color_theme);
}

void notify_appearance_changed(const UiAppearanceConfig& config) {
  HWND bar = to_hwnd(OPEN_WINDOWS.bar.load(std::memory_order_acquire));
  if (bar == nullptr) return;
  auto handed = std::make_unique<UiAppearanceConfig>(config);
  const LPARAM record = reinterpret_cast<LPARAM>(handed.get());
  // Its own change (the settings window's) the bar carries out before the click returns.
  if (GetWindowThreadProcessId(bar, nullptr) == GetCurrentThreadId()) {
    handed.release();
    SendMessageW(bar, WM_APP_APPEARANCE_CHANGED, 0, record);
  } else if (PostMessageW(bar, WM_APP_APPEARANCE_CHANGED, 0, record)) {
    handed.release();
  }
}

}  // namespace quillmark
