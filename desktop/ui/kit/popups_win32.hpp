#pragma once
// The platform side of the menus and the tray icon: the lists of popups.hpp turned into
// platform menus, and the notification-area icon. Windows builds only.
#include <optional>

#include "core/encoding.hpp"
#include "desktop/ui/kit/bar_context.hpp"
#include "desktop/ui/kit/popups.hpp"

namespace quillmark {

// On the bar's thread. Callers hold no BAR_CTX lock: the menus run modal loops that
// dispatch the bar's own messages.

// The layout menu below the bar's layout zone of owner; the chosen layout, or nothing.
std::optional<InputLayout> show_layout_popup(WindowHandle owner, InputLayout current,
                                             MenuAnchor at = LAYOUT_MENU_ANCHOR);
// The encoding and font menu below the encoding zone; a picked font becomes the active
// font (and is applied to the last external program). The encoding to make current, or
// nothing.
std::optional<FontEncoding> show_encoding_popup(WindowHandle owner, FontEncoding current,
                                               MenuAnchor at = ENCODING_MENU_ANCHOR);

// The tray icon of the bar window, in the current accent colour. Shell failures are
// ignored: the program works without a tray icon.
// add_tray_icon is true when the shell took the icon (a start at sign-in can come
// before the notification area is ready; the bar then tries again).
bool add_tray_icon(WindowHandle bar);
// Whether the shell took version-4 notifications for the icon (tray_action).
bool tray_speaks_version4();
// The tip's state line after a configuration change; nothing when it is unchanged.
void update_tray_tip(WindowHandle bar);
void update_tray_icon_theme(WindowHandle bar);
void remove_tray_icon(WindowHandle bar);
// The tray menu at the cursor, and its choice carried out.
void show_tray_context_menu(WindowHandle bar);

}  // namespace quillmark
