#include "desktop/ui/floating_bar.hpp"

namespace quillmark {

void notify_appearance_changed() {
  // No window exists in this build yet, so there is never a bar context to repaint.
}

}  // namespace quillmark
