// The platform menus over the item lists of popups.cpp.
#include <windows.h>

#include <algorithm>

#include "desktop/fonts/font_apply.hpp"
#include "desktop/settings/appearance.hpp"
#include "desktop/ui/kit/messages.hpp"
#include "desktop/ui/kit/popups.hpp"
#include "desktop/ui/kit/popups_win32.hpp"
#include "desktop/ui/render/gdi_win32.hpp"
#include "desktop/ui/kit/window_base_win32.hpp"
#include "desktop/ui/kit/window_requests.hpp"

namespace quillmark {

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

unsigned show_popup_menu(WindowHandle owner, const std::vector<MenuItem>& items, int x, int y, unsigned align) {
  const UniqueMenu menu = build_menu(items);
  if (!menu) return 0;
  const MenuForeground foreground(to_hwnd(owner));
  return track(menu, foreground, to_hwnd(owner), x, y, align);
}

}  // namespace quillmark
