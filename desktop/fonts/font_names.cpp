#include "desktop/fonts/font_names.hpp"

#include <array>
#include <string>

namespace quillmark {

std::string_view badge_label(SystemFontCategory category) {
  switch (category) {
    case SystemFontCategory::OdiaUnicode: return "Unicode";
    case SystemFontCategory::Akruti99: return "Akruti 99";
    case SystemFontCategory::Akruti98: return "Akruti 98";
    case SystemFontCategory::Akruti06: return "Akruti 06";
    case SystemFontCategory::Srilipi: return "ShreeLipi";
    case SystemFontCategory::GeneralSystem: return "System";
  }
  // Serves any value without a case above.
  return "System";
}

std::optional<FontEncoding> corresponding_encoding(SystemFontCategory category) {
  switch (category) {
    case SystemFontCategory::OdiaUnicode: return FontEncoding::Unicode;
    case SystemFontCategory::Akruti99: return FontEncoding::Akruti99;
    case SystemFontCategory::Akruti98: return FontEncoding::Akruti98;
    case SystemFontCategory::Akruti06: return FontEncoding::Akruti06;
    case SystemFontCategory::Srilipi: return FontEncoding::Srilipi;
    // No encoding: the catalog's JSON shows null, and document_font_for never picks such a font.
    case SystemFontCategory::GeneralSystem: return std::nullopt;
  }
  return std::nullopt;
}

std::string_view system_font_category_json_name(SystemFontCategory category) {
  switch (category) {
    case SystemFontCategory::OdiaUnicode: return "odia_unicode";
    case SystemFontCategory::Akruti99: return "akruti99";
    case SystemFontCategory::Akruti98: return "akruti98";
    case SystemFontCategory::Akruti06: return "akruti06";
    case SystemFontCategory::Srilipi: return "srilipi";
    case SystemFontCategory::GeneralSystem: return "general_system";
  }
  return "general_system";
}

SystemFontCategory classify_font_by_name(std::string_view name) {
  std::string n(name);
  // Only ASCII letters change, whatever the locale, and other UTF-8 bytes stay intact. Rule texts
  // must therefore be lower case to match.
  for (char& c : n) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  enum class Test { Contains, BeginsWith };
  struct Rule {
    Test test;
    std::string_view text;
    SystemFontCategory category;
  };
  using enum SystemFontCategory;
  // Order matters, narrow rules before broad ones: "AkrutiOri06Sarala" hits "akrutiori06" before
  // "akrutiori", and "OR-TTSarala" hits "or-tt" before "sarala". The size must equal the number of
  // rules, since a zero-filled entry has an empty text, which every name contains.
  static constexpr std::array<Rule, 22> RULES = {{
      {Test::Contains, "aprant", Akruti06},
      {Test::Contains, "akruti06", Akruti06},
      {Test::Contains, "akrutiori06", Akruti06},
      {Test::BeginsWith, "or-tt", Akruti98},
      {Test::BeginsWith, "ortt", Akruti98},
      {Test::Contains, "akruti98", Akruti98},
      {Test::BeginsWith, "akrutiori", Akruti99},
      {Test::BeginsWith, "akruti", Akruti99},
      {Test::Contains, "sarala", Akruti99},
      {Test::BeginsWith, "shree-ori", Srilipi},
      {Test::BeginsWith, "shreeori", Srilipi},
      {Test::BeginsWith, "sdl-ori", Srilipi},
      {Test::Contains, "srilipi", Srilipi},
      {Test::Contains, "nirmala", OdiaUnicode},
      {Test::Contains, "kalinga", OdiaUnicode},
      {Test::Contains, "odia", OdiaUnicode},
      {Test::Contains, "oriya", OdiaUnicode},
      {Test::Contains, "utkal", OdiaUnicode},
      {Test::Contains, "baloo bhaina", OdiaUnicode},
      {Test::Contains, "samyak", OdiaUnicode},
      {Test::Contains, "lohit", OdiaUnicode},
      {Test::Contains, "sakalbharati", OdiaUnicode},
  }};
  for (const Rule& r : RULES) {
    const bool hit = r.test == Test::Contains ? n.find(r.text) != std::string::npos : n.starts_with(r.text);
    if (hit) return r.category;
  }
  // Not final for the catalog: build_font_list may still raise such a name to OdiaUnicode through
  // its glyph probe.
  return GeneralSystem;
}

bool names_other_script_face(std::string_view name) {
  std::string n(name);
  for (char& c : n)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (n.find("ori") != std::string::npos) return false;
  static constexpr std::array<std::string_view, 15> SCRIPTS = {"dev", "hin", "mar", "nep", "bng", "beng", "ban", "asm",
                                                               "guj", "gur", "pun", "tam", "tel", "kan", "mal"};
  for (std::string_view prefix : {std::string_view("akruti"), std::string_view("shree-"), std::string_view("shree")}) {
    if (!n.starts_with(prefix)) continue;
    const std::string_view rest = std::string_view(n).substr(prefix.size());
    for (std::string_view s : SCRIPTS)
      if (rest.starts_with(s)) return true;
  }
  return false;
}

}  // namespace quillmark
