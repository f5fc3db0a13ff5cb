#include "desktop/app/exit_request.hpp"

namespace quillmark {

// Only the Windows program has a bar that can be asked to end.
bool end_running_instances(std::chrono::milliseconds) { return true; }

}  // namespace quillmark
