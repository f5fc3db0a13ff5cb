#pragma once
// The floating bar module. For now it holds the appearance entry points that other
// modules call; the windows themselves come later.
#include "desktop/settings/appearance.hpp"

namespace quillmark {

// Repaints every open native window after an appearance change. Does nothing while
// no bar context exists (headless run, or before the bar thread has started).
void notify_appearance_changed();

}  // namespace quillmark
