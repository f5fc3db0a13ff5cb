/*
 * Exposes the embedded page bytes as a view without copying them, and builds the default setup
 * path.
 */
#include "desktop/app_state.hpp"

extern const unsigned char INDEX_HTML_DATA[];
extern const std::size_t INDEX_HTML_SIZE;

namespace quillmark {

std::string_view index_html() { return {reinterpret_cast<const char*>(INDEX_HTML_DATA), INDEX_HTML_SIZE}; }

std::string default_setup_file_path() { return "dist\\" + std::string(SETUP_FILENAME); }

}  // namespace quillmark
