#include "desktop/service/page.hpp"

#include <cstddef>

extern const unsigned char INDEX_HTML_DATA[];
extern const std::size_t INDEX_HTML_SIZE;

namespace quillmark {

std::string_view index_html() { return {reinterpret_cast<const char*>(INDEX_HTML_DATA), INDEX_HTML_SIZE}; }

}  // namespace quillmark
