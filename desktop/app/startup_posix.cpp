#include "desktop/app/startup.hpp"

namespace quillmark {

// The versioned copies are a Windows installation matter; here there are none.
std::optional<std::filesystem::path> running_executable_path() { return std::nullopt; }

void prepare_output_streams() {}

}  // namespace quillmark
