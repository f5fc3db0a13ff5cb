// The platform menus and the shell's tray icon over the item lists of popups.cpp.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "desktop/fonts/font_apply.hpp"
#include "desktop/settings/appearance.hpp"
#include "desktop/ui/exit_confirm/exit_confirm.hpp"
#include "desktop/ui/kit/messages.hpp"
#include "desktop/ui/kit/popups.hpp"
#include "desktop/ui/kit/popups_win32.hpp"
#include "desktop/ui/render/gdi_win32.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"
#include "desktop/ui/kit/window_requests.hpp"

namespace quillmark {

// The full current record; older, shorter forms lose fields the shell now expects.
static_assert(sizeof(NOTIFYICONDATAW) == 976);
static_assert(sizeof(NOTIFYICONDATAW::szTip) / sizeof(wchar_t) == TRAY_TIP_UNITS);

namespace {


UniqueMenu build_menu(const std::vector<MenuItem>& items) {
  UniqueMenu menu(CreatePopupMenu());
  if (!menu) return menu;
  for (const MenuItem& item : items) {
    if (item.kind == MenuItemKind::Separator) {
      AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING;
    if (item.checked) flags |= MF_CHECKED;
    if (item.greyed) flags |= MF_GRAYED;
    AppendMenuW(menu.get(), flags, item.id, to_wide(platform_menu_text(item.text)).c_str());
  }
  return menu;
}

// Shows the menu owned by owner and returns the chosen identifier (0 when dismissed).
// The caller's MenuForeground keeps the owner in front while the menu is open.
unsigned track(const UniqueMenu& menu, const MenuForeground& foreground, HWND owner, int x, int y,
               UINT extra_flags = 0) {
  const BOOL id = TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | extra_flags, x, y, 0, owner, nullptr);
  foreground.menu_closed();
  return id > 0 ? static_cast<unsigned>(id) : 0;
}

POINT anchor_below(HWND owner, MenuAnchor anchor) {
  RECT r{};
  GetWindowRect(owner, &r);
  const MenuPoint at = menu_position(from_win_rect(r), anchor, window_scale(owner));
  return POINT{at.x, at.y};
}

// Drawn at the small-icon size of the notification area's scale (the system's: the
// taskbar's monitor at sign-in), not shrunk from 32 pixels.
HICON tray_icon_for_current_theme() {
  const UiAppearanceConfig appearance = get_appearance();
  return create_quillmark_tray_hicon(resolve_theme_colors(appearance.mode, appearance.color_theme).accent,
                                     small_icon_size(scale_for_dpi(static_cast<int>(GetDpiForSystem()))));
}

NOTIFYICONDATAW tray_record(HWND bar) {
  NOTIFYICONDATAW nid{};
  nid.cbSize = sizeof(nid);
  nid.hWnd = bar;
  nid.uID = TRAY_ICON_UID;
  return nid;
}

// The tray's state; bar thread only.
bool tray_version4 = false;
std::string tray_tip_shown;

// The tip for the state the bar shows now.
std::string current_tray_tip() {
  bool enabled = false;
  InputLayout layout = InputLayout::Phonetic;
  FontEncoding encoding = FontEncoding::Unicode;
  if (LockedBarContext* shared = BAR_CTX.get()) {
    BarLock lock(*shared);
    enabled = lock->enabled;
    layout = lock->layout;
    encoding = lock->encoding;
  }
  return tray_tip_text(enabled, layout, encoding);
}

// Version 4 hides the standard tip unless asked for it.
void set_tip(NOTIFYICONDATAW& nid, const std::string& text) {
  nid.uFlags |= NIF_TIP | NIF_SHOWTIP;
  const auto tip = tray_tip_field(text);
  std::copy(tip.begin(), tip.end(), nid.szTip);
}

}  // namespace

std::optional<InputLayout> show_layout_popup(WindowHandle owner, InputLayout current, MenuAnchor anchor) {
  const UniqueMenu menu = build_menu(layout_menu_items(current));
  if (!menu) return std::nullopt;
  const POINT at = anchor_below(to_hwnd(owner), anchor);
  const MenuForeground foreground(to_hwnd(owner));
  return layout_menu_choice(track(menu, foreground, to_hwnd(owner), at.x, at.y));
}

std::optional<FontEncoding> show_encoding_popup(WindowHandle owner, FontEncoding current, MenuAnchor anchor) {
  // Never waits for the font scan: until it is in, the menu says so.
  const EncodingMenu model = build_encoding_menu(current, quick_bar_fonts_if_scanned());
  const UniqueMenu menu = build_menu(model.items);
  if (!menu) return std::nullopt;
  const POINT at = anchor_below(to_hwnd(owner), anchor);
  // Lives until the choice is carried out: one that opens the settings window keeps it in front.
  const MenuForeground foreground(to_hwnd(owner));
  const unsigned id = track(menu, foreground, to_hwnd(owner), at.x, at.y);
  const EncodingChoiceActions actions{
      [](const std::string& font_name) { return select_and_sync_font(font_name).first; },
      [owner] { ask(window_requests().open_settings, owner); },
  };
  return carry_out_encoding_choice(encoding_menu_choice(model, id), current, actions);
}

bool add_tray_icon(WindowHandle bar) {
  NOTIFYICONDATAW nid = tray_record(to_hwnd(bar));
  nid.uFlags = NIF_MESSAGE | NIF_ICON;
  nid.uCallbackMessage = WM_APP_TRAY_CALLBACK;
  nid.hIcon = tray_icon_for_current_theme();
  tray_tip_shown = current_tray_tip();
  set_tip(nid, tray_tip_shown);
  const bool added = Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
  // The shell keeps a copy of its own.
  DestroyIcon(nid.hIcon);
  if (!added) return false;
  NOTIFYICONDATAW version = tray_record(to_hwnd(bar));
  version.uVersion = NOTIFYICON_VERSION_4;
  tray_version4 = Shell_NotifyIconW(NIM_SETVERSION, &version) != FALSE;
  return true;
}

bool tray_speaks_version4() { return tray_version4; }

void update_tray_tip(WindowHandle bar) {
  std::string tip = current_tray_tip();
  if (tip == tray_tip_shown) return;
  NOTIFYICONDATAW nid = tray_record(to_hwnd(bar));
  nid.uFlags = 0;
  set_tip(nid, tip);
  if (Shell_NotifyIconW(NIM_MODIFY, &nid)) tray_tip_shown = std::move(tip);
}

void update_tray_icon_theme(WindowHandle bar) {
  NOTIFYICONDATAW nid = tray_record(to_hwnd(bar));
  nid.uFlags = NIF_ICON;
  nid.hIcon = tray_icon_for_current_theme();
  Shell_NotifyIconW(NIM_MODIFY, &nid);
  DestroyIcon(nid.hIcon);
}

void remove_tray_icon(WindowHandle bar) {
  NOTIFYICONDATAW nid = tray_record(to_hwnd(bar));
  Shell_NotifyIconW(NIM_DELETE, &nid);
}

void show_tray_context_menu(WindowHandle bar) {
  const UniqueMenu menu = build_menu(tray_menu_items());
  if (!menu) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  const MenuForeground foreground(to_hwnd(bar));
  switch (tray_menu_choice(track(menu, foreground, to_hwnd(bar), cursor.x, cursor.y, TPM_BOTTOMALIGN))) {
    case TrayMenuAction::Nothing: break;
    case TrayMenuAction::OpenBar: ask(window_requests().open_bar); break;
    case TrayMenuAction::OpenSettings: ask(window_requests().open_settings, bar); break;
    case TrayMenuAction::ConfirmExit: ask(window_requests().confirm_exit); break;
  }
}

}  // namespace quillmark
