#include "desktop/ui/kit/foreground.hpp"

namespace quillmark {

WindowHandle remember_user_window(WindowHandle remembered, WindowHandle foreground, bool foreground_is_ours) {
  return foreground != 0 && !foreground_is_ours ? foreground : remembered;
}

WindowHandle foreground_to_return(WindowHandle remembered, bool remembered_alive, WindowHandle foreground_now,
                                  bool foreground_now_is_ours) {
  if (remembered == 0 || !remembered_alive || remembered == foreground_now) return 0;
  // Another program in front now was chosen by the user: it keeps the keyboard.
  if (foreground_now != 0 && !foreground_now_is_ours) return 0;
  return remembered;
}

bool return_foreground_after_menu(WindowHandle before_menu, WindowHandle owner, WindowHandle foreground_now) {
  return before_menu != 0 && before_menu != owner && foreground_now == owner;
}

}  // namespace quillmark
