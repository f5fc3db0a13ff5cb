#pragma once
#include <optional>
#include <string_view>

namespace quillmark {

// The settings page, embedded at build time with the build's version texts filled in.
std::string_view index_html();

// A web font the page loads from the program itself, so that opening the page contacts
// no other host and works offline.
struct PageFont {
  std::string_view route;         // the request target, e.g. "/fonts/inter-regular.otf"
  std::string_view content_type;
  std::string_view bytes;
};
// The font served at this request target, if any.
std::optional<PageFont> page_font(std::string_view target);
// The fonts never change within a version: browsers may keep them.
inline constexpr std::string_view PAGE_FONT_CACHE_CONTROL = "public, max-age=31536000, immutable";

}  // namespace quillmark
