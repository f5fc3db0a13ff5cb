#pragma once
// The exit confirmation as a screen reader sees it: its question and note, then its two
// buttons, Exit App the default. A button's id is its zone.
#include "desktop/ui/exit_confirm/exit_confirm.hpp"
#include "desktop/ui/kit/access_tree.hpp"

namespace quillmark {

AccessTree confirm_access_tree(const ConfirmSnapshot& snap, const AccessPlace& place);

}  // namespace quillmark
