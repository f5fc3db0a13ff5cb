/*
 * Scans the whole argument list for an exact, case-sensitive match, wherever it stands.
 */
#include "desktop/app/exit_request.hpp"

#include <algorithm>

namespace quillmark {

bool wants_exit(std::span<const std::string> args) {
  return std::ranges::any_of(args, [](const std::string& a) { return a == "--exit"; });
}

}  // namespace quillmark
