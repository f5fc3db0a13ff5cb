/*
 * Lets callers attach a thread here with no effect whatsoever.
 */
#include "desktop/ui/interactive_desktop.hpp"

namespace quillmark {

void attach_thread_to_interactive_desktop() {}

}  // namespace quillmark
