#pragma once
// The floating bar as a screen reader sees it: its zones in reading order, the strip's
// text between the buttons above it and the ones beside it. A node's id is its zone
// (None for the strip).
#include "desktop/ui/bar/bar_paint.hpp"
#include "desktop/ui/kit/access_tree.hpp"

namespace quillmark {

AccessTree bar_access_tree(const BarView& view, const AccessPlace& place);

}  // namespace quillmark
