#pragma once
// Our windows never keep the keyboard from the program the user types in: the bar and
// the viewer never take it, menus and the windows that need keys give it back. These
// are the decisions; the window base carries them out.
#include "desktop/ui/kit/window_handles.hpp"

namespace quillmark {

// The window to give the keyboard back to later: the last window of another program
// seen in front. A foreground window of ours (or none) leaves the remembered one.
WindowHandle remember_user_window(WindowHandle remembered, WindowHandle foreground, bool foreground_is_ours);

// After one of our windows that took the keyboard has closed or hidden: the window to
// hand the keyboard back to, or 0 to leave it where it is (the user has meanwhile
// gone to another program, or nothing worth returning to is remembered).
WindowHandle foreground_to_return(WindowHandle remembered, bool remembered_alive, WindowHandle foreground_now,
                                  bool foreground_now_is_ours);

// After a menu owned by `owner` and the choice made in it: true when the foreground
// goes back to the window that was in front before the menu; false when the choice
// opened a window of ours that took the keyboard, or the owner was in front already.
bool return_foreground_after_menu(WindowHandle before_menu, WindowHandle owner, WindowHandle foreground_now);

}  // namespace quillmark
