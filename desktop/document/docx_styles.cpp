/*
 * Reads the theme's fonts and the style sheet into a StyleSheet, then works out which font and
 * script properties apply to a run. read_theme and read_styles fill the sheet; effective_font and
 * effective_props search it through the list that levels_of builds, from the run itself to the
 * document defaults. Both readers must have run before a lookup, because theme references are
 * resolved only then.
 */
#include "desktop/document/docx_styles.hpp"

#include <vector>

namespace quillmark {
namespace {

using Fail = std::unexpected<std::string>;

// The font one level names for the ascii or hAnsi range. A theme reference wins over a plain name
// at the same level: minorHAnsi gives minor_latin, and so does any reference that does not start
// with "major". If the theme gave no font, the reference itself is returned, so the search still
// stops at this level.
std::optional<std::string> pick(const FontAttrs& f, bool ascii, const StyleSheet& sheet) {
  const auto& theme = ascii ? f.ascii_theme : f.hansi_theme;
  if (theme) {
    const std::string& name = theme->starts_with("major") ? sheet.major_latin : sheet.minor_latin;
    return name.empty() ? *theme : name;
  }
  return ascii ? f.ascii : f.hansi;
}

// The levels a run's properties come from, nearest first.
template <typename T, typename Get>
std::vector<const T*> levels_of(const T& direct, const std::string& run_style, const std::string& para_style,
                                const StyleSheet& sheet, const T& defaults, Get get) {
  // Holds pointers into direct, the sheet and the defaults, so the list is good only while those
  // live and the style map keeps its entries. For the same reason get has to return a reference,
  // not a copy.
  std::vector<const T*> levels{&direct};
  auto chain = [&](std::string id) {
    // The limit of 32 ends a chain of styles based on each other in a circle; an id the sheet
    // lacks ends it too.
    for (int i = 0; i < 32 && !id.empty(); ++i) {
      const auto it = sheet.styles.find(id);
      if (it == sheet.styles.end()) break;
      levels.push_back(&get(it->second));
      id = it->second.based_on;
    }
  };
  // The character style's whole chain comes before the paragraph style's, so it wins wherever both
  // set a property. A run or paragraph without a style takes the default one of its type.
  chain(run_style.empty() ? sheet.default_character : run_style);
  chain(para_style.empty() ? sheet.default_paragraph : para_style);
  levels.push_back(&defaults);
  return levels;
}

// An element without val means on: a bare b is bold, and only 0, false or off turn it off.
bool on_value(const XmlToken& t, const std::string& w) {
  const std::string v = xml_attribute(t, w + "val").value_or("1");
  return !(v == "0" || v == "false" || v == "off");
}

}  // namespace

// The prefix the root binds to W_NS, with its colon, ready to put before a local name. It is empty
// when that is the default namespace, and "w:" when the root does not declare it.
std::string w_prefix_of(const XmlToken& root) {
  for (const XmlAttribute& a : root.attributes) {
    if (decode_xml_text(a.raw_value).value_or("") != W_NS) continue;
    if (a.name == "xmlns") return "";
    if (xml_prefix(a.name) == "xmlns") return std::string(xml_local_name(a.name)) + ":";
  }
  return "w:";
}

FontAttrs font_attrs(const XmlToken& t, const std::string& w) {
  return {xml_attribute(t, w + "ascii"), xml_attribute(t, w + "asciiTheme"), xml_attribute(t, w + "hAnsi"),
          xml_attribute(t, w + "hAnsiTheme")};
}

void read_script_prop(const XmlToken& t, std::string_view local, const std::string& w, ScriptProps& p) {
  if (local == "b") p.b = on_value(t, w);
  else if (local == "bCs") p.b_cs = on_value(t, w);
  else if (local == "i") p.i = on_value(t, w);
  else if (local == "iCs") p.i_cs = on_value(t, w);
  else if (local == "sz") p.sz = xml_attribute(t, w + "val");
  else if (local == "szCs") p.sz_cs = xml_attribute(t, w + "val");
  else if (local == "lang") {
    // Either attribute may be missing and then stays unset, so effective_props goes on looking for
    // that one in the styles.
    p.lang = xml_attribute(t, w + "val");
    p.lang_cs = xml_attribute(t, w + "bidi");
  }
}

std::expected<void, std::string> read_theme(std::string_view part, StyleSheet& sheet) {
  XmlScanner sc(part);
  std::string_view in_font;
  for (;;) {
    auto t = sc.next();
    if (!t) return Fail(t.error());
    if (t->kind == XmlTokenKind::End) return {};
    if (t->kind != XmlTokenKind::StartTag) continue;
    const std::string_view local = xml_local_name(t->name);
    if (local == "majorFont" || local == "minorFont") in_font = local;
    if (local == "latin" && !in_font.empty()) {
      std::string& slot = in_font == "majorFont" ? sheet.major_latin : sheet.minor_latin;
      // The first typeface that is not empty stays; a later latin element cannot replace it.
      if (slot.empty()) slot = xml_attribute(*t, "typeface").value_or("");
    }
  }
}

// Tells elements apart by depth and ancestors, since rPr occurs in several places. On an error the
// sheet keeps what was read up to then.
std::expected<void, std::string> read_styles(std::string_view part, StyleSheet& sheet) {
  XmlScanner sc(part);
  std::string w = "w:";
  std::vector<std::string_view> path;  // local names of the open elements
  std::string style_id;
  for (;;) {
    auto t = sc.next();
    if (!t) return Fail(t.error());
    if (t->kind == XmlTokenKind::End) return {};
    if (t->kind == XmlTokenKind::EndTag) {
      path.pop_back();
      continue;
    }
    if (t->kind != XmlTokenKind::StartTag) continue;
    if (path.empty()) w = w_prefix_of(*t);
    // An element with another prefix gets an empty name, which matches nothing below but still
    // goes on path, so the depth stays right.
    const std::string_view local = xml_prefix(t->name) == std::string_view(w).substr(0, w.size() ? w.size() - 1 : 0)
                                       ? xml_local_name(t->name)
                                       : std::string_view{};
    const std::size_t d = path.size();
    // Matches children of styles/style/rPr. An rPr inside a style's pPr lies one level deeper and
    // is passed over.
    const bool in_style_rpr = d == 3 && path[1] == "style" && path[2] == "rPr";
    // Matches children of styles/docDefaults/rPrDefault/rPr, hence depth 4.
    const bool in_default_rpr = d == 4 && path[1] == "docDefaults" && path[3] == "rPr";
    if (local == "style" && d == 1) {
      style_id = xml_attribute(*t, w + "styleId").value_or("");
      const std::string type = xml_attribute(*t, w + "type").value_or("paragraph");
      const std::string def = xml_attribute(*t, w + "default").value_or("");
      sheet.styles[style_id];
      if (def == "1" || def == "true" || def == "on") {
        if (type == "paragraph") sheet.default_paragraph = style_id;
        if (type == "character") sheet.default_character = style_id;
      }
    } else if (local == "basedOn" && d == 2 && path[1] == "style") {
      sheet.styles[style_id].based_on = xml_attribute(*t, w + "val").value_or("");
    } else if (local == "rFonts" && in_style_rpr) {
      sheet.styles[style_id].fonts = font_attrs(*t, w);
    } else if (local == "rFonts" && in_default_rpr) {
      sheet.defaults = font_attrs(*t, w);
    } else if (in_style_rpr) {
      read_script_prop(*t, local, w, sheet.styles[style_id].props);
    } else if (in_default_rpr) {
      read_script_prop(*t, local, w, sheet.default_props);
    }
    // A self-closing tag's end comes as an end tag too.
    path.push_back(local);
  }
}

std::string effective_font(const FontAttrs& direct, const std::string& run_style, const std::string& para_style,
                           const StyleSheet& sheet) {
  const auto levels =
      levels_of(direct, run_style, para_style, sheet, sheet.defaults, [](const StyleDef& s) -> const FontAttrs& {
        return s.fonts;
      });
  // Every level is tried for ascii before any is tried for hAnsi: an ascii font in the document
  // defaults wins over an hAnsi font on the run itself. The result is empty when no level names
  // either.
  for (bool ascii : {true, false}) {
    for (const FontAttrs* f : levels)
      if (auto name = pick(*f, ascii, sheet)) return *name;
  }
  return {};
}

ScriptProps effective_props(const ScriptProps& direct, const std::string& run_style, const std::string& para_style,
                            const StyleSheet& sheet) {
  const auto levels = levels_of(direct, run_style, para_style, sheet, sheet.default_props,
                                [](const StyleDef& s) -> const ScriptProps& { return s.props; });
  ScriptProps out;
  // Each property is settled on its own, so bold may come from the run and the size from its
  // paragraph style. A property set to off counts as set: b with val 0 on the run ends the search
  // before a bold style is reached.
  const auto first = [&](auto member) {
    for (const ScriptProps* p : levels)
      if ((p->*member).has_value()) return void(out.*member = p->*member);
  };
  first(&ScriptProps::b);
  first(&ScriptProps::b_cs);
  first(&ScriptProps::i);
  first(&ScriptProps::i_cs);
  first(&ScriptProps::sz);
  first(&ScriptProps::sz_cs);
  first(&ScriptProps::lang);
  first(&ScriptProps::lang_cs);
  return out;
}

}  // namespace quillmark
