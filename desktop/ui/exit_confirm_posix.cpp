// Without a window system there is no confirmation window to open or paint.
#include "desktop/ui/exit_confirm.hpp"

namespace quillmark {

void open_exit_confirmation_window(WindowHandle, ConfirmPointer&) {}
void render_confirm_layered(WindowHandle) {}

}  // namespace quillmark
