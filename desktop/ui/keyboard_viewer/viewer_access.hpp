#pragma once
// The keyboard layout viewer as a screen reader sees it: its title, its close button,
// then every keycap of the chart in reading order, named by its key and what it types.
#include "desktop/ui/keyboard_viewer/keyboard_viewer.hpp"
#include "desktop/ui/kit/access_tree.hpp"

namespace quillmark {

// The close button's id; the other nodes do nothing.
inline constexpr int KBD_ACCESS_CLOSE = 1;

AccessTree viewer_access_tree(const KbdView& view, const AccessPlace& place);

}  // namespace quillmark
