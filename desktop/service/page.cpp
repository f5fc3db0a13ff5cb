/*
 * Hands out the page and its two fonts as views over byte arrays built into the program, so a
 * request neither reads a file nor copies the bytes.
 */
#include "desktop/service/page.hpp"

#include <array>
#include <cstddef>

extern const unsigned char INDEX_HTML_DATA[];
extern const std::size_t INDEX_HTML_SIZE;
// The bar's own Inter file (ui/render) doubles as the page's.
extern const unsigned char INTER_FONT_DATA[];
extern const std::size_t INTER_FONT_SIZE;
extern const unsigned char NOTO_SANS_ORIYA_FONT_DATA[];
extern const std::size_t NOTO_SANS_ORIYA_FONT_SIZE;

namespace quillmark {

namespace {

std::string_view bytes_of(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace

std::string_view index_html() { return bytes_of(INDEX_HTML_DATA, INDEX_HTML_SIZE); }

// The match is exact: "/fonts/inter-regular.otf?v=1" finds nothing and gives nullopt. The table is
// local, but the font bytes it points to last as long as the program.
std::optional<PageFont> page_font(std::string_view target) {
  const std::array<PageFont, 2> fonts{{
      {"/fonts/inter-regular.otf", "font/otf", bytes_of(INTER_FONT_DATA, INTER_FONT_SIZE)},
      {"/fonts/noto-sans-oriya-regular.ttf", "font/ttf", bytes_of(NOTO_SANS_ORIYA_FONT_DATA, NOTO_SANS_ORIYA_FONT_SIZE)},
  }};
  for (const PageFont& f : fonts)
    if (f.route == target) return f;
  return std::nullopt;
}

}  // namespace quillmark
