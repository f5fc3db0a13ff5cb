#pragma once
// How a text sits in its rectangle, the same words for every window: Left, Centered
// and Right are one line, vertically centred; Wrapped breaks between words from the
// top left. The vertical axis of one line is the glyph fallback's own (DrawTextW's
// DT_TOP, DT_VCENTER, DT_BOTTOM).
#include <cstdint>

namespace quillmark {

enum class TextAlign : std::uint8_t { Left, Centered, Right, Wrapped };
enum class TextVAlign : std::uint8_t { Top, Centered, Bottom };

}  // namespace quillmark
