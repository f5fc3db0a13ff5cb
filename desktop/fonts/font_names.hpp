#pragma once
// The font categories and the name rules that sort a family name into one. Apart from
// the catalog so that the document converter can classify the fonts a file names.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/encoding.hpp"

namespace quillmark {

enum class SystemFontCategory : std::uint8_t { OdiaUnicode, Akruti99, Akruti98, Akruti06, Srilipi, GeneralSystem };

std::string_view badge_label(SystemFontCategory category);
std::optional<FontEncoding> corresponding_encoding(SystemFontCategory category);
std::string_view system_font_category_json_name(SystemFontCategory category);

SystemFontCategory classify_font_by_name(std::string_view name);

// Whether the name is that of a legacy family's face for another script than Odia
// (AkrutiDevPriya, a Bengali Akruti...): the name rules above sort such faces with the
// Odia ones, but their glyph codes are no Odia encoding's.
bool names_other_script_face(std::string_view name);

}  // namespace quillmark
