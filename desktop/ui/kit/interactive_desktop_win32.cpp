/*
 * Moves the calling thread to the named desktop; SetThreadDesktop fails once it owns windows.
 */
#include "desktop/ui/kit/interactive_desktop.hpp"

#include <windows.h>

namespace quillmark {

void attach_thread_to_interactive_desktop() {
  if (HDESK desktop = OpenDesktopW(L"Default", 0, FALSE, GENERIC_ALL)) SetThreadDesktop(desktop);
}

}  // namespace quillmark
