#pragma once
// What a Word document's styles give a run: its font for Latin-range text and the
// properties that Word keeps apart for Latin and complex-script text (bold, italic, size,
// language), through the run's character style, its paragraph style and the defaults.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/document/xml_scan.hpp"

namespace quillmark {

inline constexpr std::string_view W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

struct FontAttrs {
  std::optional<std::string> ascii, ascii_theme, hansi, hansi_theme;
};

// The script-dependent properties: b, i, sz for Latin-range text, bCs, iCs, szCs for
// complex script (Odia); lang's val and bidi likewise.
struct ScriptProps {
  std::optional<bool> b, b_cs, i, i_cs;
  std::optional<std::string> sz, sz_cs, lang, lang_cs;
};

struct StyleDef {
  std::string based_on;
  FontAttrs fonts;
  ScriptProps props;
};

struct StyleSheet {
  std::map<std::string, StyleDef, std::less<>> styles;
  FontAttrs defaults;
  ScriptProps default_props;
  std::string default_paragraph;
  std::string default_character;
  std::string major_latin, minor_latin;
};

// The prefix the part binds to the WordprocessingML namespace on its root, with its colon.
std::string w_prefix_of(const XmlToken& root);

FontAttrs font_attrs(const XmlToken& rfonts, const std::string& w);
// Takes one child of an rPr into props when it is one of the script-dependent ones.
void read_script_prop(const XmlToken& child, std::string_view local, const std::string& w, ScriptProps& props);

std::expected<void, std::string> read_theme(std::string_view part, StyleSheet& sheet);
std::expected<void, std::string> read_styles(std::string_view part, StyleSheet& sheet);

// The run's font for text in the ASCII range: its own, else its character style's
// chain, else its paragraph style's chain, else the document defaults.
std::string effective_font(const FontAttrs& direct, const std::string& run_style, const std::string& para_style,
                           const StyleSheet& sheet);
// Each property the same way.
ScriptProps effective_props(const ScriptProps& direct, const std::string& run_style, const std::string& para_style,
                            const StyleSheet& sheet);

}  // namespace quillmark
