/*
 * Keeps one icon in the notification area in step with the typing state and turns the shell's
 * messages about it into requests to the other windows. Adding, retrying and coming back after an
 * Explorer restart share add_once, which also settles whether version 4 is spoken; on_message and
 * show_menu then read events and positions by that answer. The icon and tip last drawn are
 * remembered, so that update_tip calls the shell only when something differs. The decisions
 * themselves come from the portable tray functions.
 */
#include "desktop/ui/tray/tray_icon_win32.hpp"

#include <shellapi.h>

#include <algorithm>

#include "desktop/settings/appearance.hpp"
#include "desktop/settings/program_status.hpp"
#include "desktop/ui/kit/messages.hpp"
#include "desktop/ui/kit/popups_win32.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"
#include "desktop/ui/kit/window_requests.hpp"
#include "desktop/ui/render/gdi_win32.hpp"
#include "desktop/ui/tray/tray.hpp"

namespace quillmark {

// The full current record; older, shorter forms lose fields the shell now expects.
static_assert(sizeof(NOTIFYICONDATAW) == 976);
// set_tip copies the whole array from tray_tip_field into szTip, so the two lengths must be equal.
static_assert(sizeof(NOTIFYICONDATAW::szTip) / sizeof(wchar_t) == TRAY_TIP_UNITS);

namespace {

constexpr UINT_PTR TRAY_RETRY_TIMER_ID = 202;

// Windows hands out this message number at run time, the same one to every program that registers
// the string. It is not a constant, so on_message compares it with an if and not in a switch.
UINT taskbar_created_message() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

// Drawn at the small-icon size of the notification area's scale (the system's: the
// taskbar's monitor at sign-in), not shrunk from 32 pixels.
HICON icon_for(bool odia_on) {
  const UiAppearanceConfig appearance = windows_appearance();
  return create_quillmark_tray_hicon(resolve_theme_colors(appearance.mode, appearance.color_theme).accent,
                                     small_icon_size(scale_for_dpi(static_cast<int>(dpi_for_system()))), odia_on);
}

// Whether the bar shows Odia on now.
bool shown_enabled() {
  // A request that has not been set counts as Odia off; calling an empty std::function would
  // throw.
  const auto& shown = window_requests().shown_session;
  return shown && shown().config.enabled;
}

// The shell knows the icon by the pair of window and uID, so every add, change and removal starts
// from this record.
NOTIFYICONDATAW tray_record(HWND bar) {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof(nid);
  nid.hWnd = bar;
  nid.uID = TRAY_ICON_UID;
  return nid;
}

// The tip for the state the bar shows now.
std::string current_tip() {
  const auto& shown = window_requests().shown_session;
  const SessionSnapshot session = shown ? shown() : SessionSnapshot{};
  return tray_tip_text(TrayTipState{session.config.enabled, session.config.layout, session.config.encoding,
                                    hook_health() == HookHealth::Failed, service_port().has_value(), session.pause});
}

// Version 4 hides the standard tip unless asked for it.
void set_tip(NOTIFYICONDATAW& nid, const std::string& text) {
  // The flags are added to those already there, since add_once has set its message and icon flags
  // before this call.
  nid.uFlags |= NIF_TIP | NIF_SHOWTIP;
  const auto tip = tray_tip_field(text);
  std::copy(tip.begin(), tip.end(), nid.szTip);
}

}  // namespace

void TrayIcon::add(HWND bar) {
  if (!add_once(bar)) SetTimer(bar, TRAY_RETRY_TIMER_ID, TRAY_RETRY_MS, nullptr);
}

bool TrayIcon::add_once(HWND bar) {
  NOTIFYICONDATAW nid = tray_record(bar);
  nid.uFlags = NIF_MESSAGE | NIF_ICON;
  nid.uCallbackMessage = WM_APP_TRAY_CALLBACK;
  icon_on_ = shown_enabled();
  nid.hIcon = icon_for(icon_on_);
  tip_shown_ = current_tip();
  set_tip(nid, tip_shown_);
  const bool added = Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
  // The shell keeps a copy of its own.
  DestroyIcon(nid.hIcon);
  if (!added) return false;
  // The version belongs to the added icon, so it is asked for after each successful NIM_ADD, also
  // when Explorer has restarted. If the shell declines, version4_ is false and plain mouse
  // messages open the bar and the menu.
  NOTIFYICONDATAW version = tray_record(bar);
  version.uVersion = NOTIFYICON_VERSION_4;
  version4_ = Shell_NotifyIconW(NIM_SETVERSION, &version) != FALSE;
  return true;
}

bool TrayIcon::on_message(HWND bar, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_TIMER && wparam == TRAY_RETRY_TIMER_ID) {
    // The count goes up only when an attempt fails. The timer stops at the first success or at the
    // 30th failure, which is 30 × 2 s = one minute after add.
    if (add_once(bar) || ++retries_ >= TRAY_RETRY_LIMIT) KillTimer(bar, TRAY_RETRY_TIMER_ID);
    return true;
  }
  if (msg == WM_APP_TRAY_CALLBACK) {
    // Only the low word is the event; in version 4 the high word carries the icon's id.
    switch (tray_action(LOWORD(static_cast<DWORD_PTR>(lparam)), version4_)) {
      case TrayAction::OpenBar: ask(window_requests().open_bar); break;
      case TrayAction::ShowMenu: show_menu(bar, static_cast<std::uintptr_t>(wparam)); break;
      case TrayAction::None: break;
    }
    return true;
  }
  // Explorer restarted: its new notification area knows no icons.
  if (msg == taskbar_created_message()) {
    add_once(bar);
    return true;
  }
  return false;
}

void TrayIcon::update_tip(HWND bar) {
  // The icon is checked before the tip, because an unchanged tip returns early below.
  if (shown_enabled() != icon_on_) update_icon(bar);
  std::string tip = current_tip();
  if (tip == tip_shown_) return;
  NOTIFYICONDATAW nid = tray_record(bar);
  nid.uFlags = 0;
  set_tip(nid, tip);
  // The new text is remembered only once the shell has taken it, so after a refusal the next call
  // tries again.
  if (Shell_NotifyIconW(NIM_MODIFY, &nid)) tip_shown_ = std::move(tip);
}

void TrayIcon::update_icon(HWND bar) {
  NOTIFYICONDATAW nid = tray_record(bar);
  nid.uFlags = NIF_ICON;
  icon_on_ = shown_enabled();
  nid.hIcon = icon_for(icon_on_);
  Shell_NotifyIconW(NIM_MODIFY, &nid);
  DestroyIcon(nid.hIcon);
}

void TrayIcon::remove(HWND bar) {
  NOTIFYICONDATAW nid = tray_record(bar);
  Shell_NotifyIconW(NIM_DELETE, &nid);
}

void TrayIcon::show_menu(HWND bar, std::uintptr_t wparam) {
  POINT cursor{};
  GetCursorPos(&cursor);
  // The pointer's position serves only without version 4. TPM_BOTTOMALIGN puts the menu's bottom
  // edge at the chosen point, so it opens upwards, away from a taskbar at the bottom.
  const TrayPoint at = tray_menu_anchor(version4_, wparam, TrayPoint{cursor.x, cursor.y});
  switch (tray_menu_choice(show_popup_menu(from_hwnd(bar), tray_menu_items(), at.x, at.y, TPM_BOTTOMALIGN))) {
    case TrayMenuAction::Nothing: break;
    case TrayMenuAction::OpenBar: ask(window_requests().open_bar); break;
    case TrayMenuAction::OpenSettings: ask(window_requests().open_settings, from_hwnd(bar)); break;
    case TrayMenuAction::ConfirmExit: ask(window_requests().confirm_exit); break;
  }
}

}  // namespace quillmark
