#pragma once
#include <string_view>

namespace quillmark {

// The settings page, embedded at build time with the build's version texts filled in.
std::string_view index_html();

}  // namespace quillmark
