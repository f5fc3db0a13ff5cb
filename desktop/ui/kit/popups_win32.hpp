#pragma once
// The platform side of the menus: the lists of popups.hpp turned into platform menus.
// Windows builds only.
#include <optional>
#include <vector>

#include "core/encoding.hpp"
#include "desktop/ui/kit/window_handles.hpp"
#include "desktop/ui/kit/popups.hpp"

namespace quillmark {

// On the bar's thread. The menus run modal loops that dispatch the bar's own messages.

// The layout menu below the bar's layout zone of owner; the chosen layout, or nothing.
std::optional<InputLayout> show_layout_popup(WindowHandle owner, InputLayout current,
                                             MenuAnchor at = LAYOUT_MENU_ANCHOR);
// The encoding and font menu below the encoding zone; a picked font becomes the active
// font (and is applied to the last external program). The encoding to make current, or
// nothing.
std::optional<FontEncoding> show_encoding_popup(WindowHandle owner, FontEncoding current,
                                               MenuAnchor at = ENCODING_MENU_ANCHOR);

// Any list as a menu at (x, y) on the screen, owned by owner, which stays in front while
// it is open; align adds TrackPopupMenu's alignment flags. The chosen identifier, or 0.
unsigned show_popup_menu(WindowHandle owner, const std::vector<MenuItem>& items, int x, int y, unsigned align = 0);

}  // namespace quillmark
