#include "desktop/app/thread_stack.hpp"

namespace quillmark {

// Linux threads touch only the stack they use.
void release_stack_below_current_frame() {}

}  // namespace quillmark
