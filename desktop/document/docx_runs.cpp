/*
 * Reads the properties of a run and its paragraph from their XML and writes the run's properties
 * anew for converted text. read_para and read_rpr_child gather only what the elements themselves
 * state; run_font and converted_rpr resolve that against the style sheet, so reading has to come
 * first. The sheet is held by reference and must outlive the dialect.
 */
#include "desktop/document/docx_runs.hpp"

#include <array>


namespace quillmark {
namespace {

// Where a run property goes among its siblings: Word reads an rPr's children only in
// this order.
int rpr_rank(std::string_view local) {
  static constexpr std::array<std::string_view, 40> ORDER = {
      "rStyle", "rFonts",   "b",         "bCs",    "i",       "iCs",   "caps",      "smallCaps", "strike", "dstrike",
      "outline", "shadow",  "emboss",    "imprint", "noProof", "snapToGrid", "vanish", "webHidden", "color", "spacing",
      "w",      "kern",     "position",  "sz",     "szCs",    "highlight", "u",     "effect",    "bdr",    "shd",
      "fitText", "vertAlign", "rtl",     "cs",     "em",      "lang",  "eastAsianLayout", "specVanish", "oMath",
      "rPrChange"};
  for (std::size_t i = 0; i < ORDER.size(); ++i)
    if (ORDER[i] == local) return static_cast<int>(i);
  // 38 is the index of oMath, one below rPrChange at 39, so a change to ORDER has to move this
  // number too.
  return 38;  // extensions of other namespaces: after the standard ones, before a change record
}

// Values go in unescaped: they are either raw text kept from the source or escaped by the caller,
// and escaping here would do it twice.
std::string attrs_text(const RawAttrs& attrs) {
  std::string s;
  for (const auto& [n, v] : attrs) s += " " + n + "=\"" + v + "\"";
  return s;
}

}  // namespace

void DocxDialect::read_para(const XmlToken& t, std::string_view local, const std::string& w, ParaStyle& para) const {
  if (local == "pStyle") para.style = xml_attribute(t, w + "val").value_or("");
}

void DocxDialect::read_rpr_child(const XmlToken& t, std::string_view local, const std::string& w, RunRecord& r) const {
  if (local == "rStyle") {
    r.style = xml_attribute(t, w + "val").value_or("");
  } else if (local == "rFonts" || local == "lang") {
    // The attributes go two ways: parsed for the font and language lookups, and raw in kept so
    // that converted_rpr can write back those it does not replace.
    if (local == "rFonts") r.direct = font_attrs(t, w);
    read_script_prop(t, local, w, r.props);
    RawAttrs& kept = local == "rFonts" ? r.rfonts_other : r.lang_attrs;
    for (const XmlAttribute& a : t.attributes) {
      const std::string_view n = a.name;
      if (local == "rFonts" && n.starts_with(w)) {
        const std::string_view k = n.substr(w.size());
        // These eight choose the font. converted_rpr writes the first four itself, and a theme
        // attribute left beside them would win over the new name, as pick shows. Others, such as
        // w:hint, are kept.
        if (k == "ascii" || k == "hAnsi" || k == "eastAsia" || k == "cs" || k == "asciiTheme" || k == "hAnsiTheme" ||
            k == "eastAsiaTheme" || k == "cstheme")
          continue;
      }
      kept.emplace_back(std::string(a.name), std::string(a.raw_value));
    }
  } else {
    read_script_prop(t, local, w, r.props);
  }
}

std::string DocxDialect::run_font(const RunRecord& r, const ParaStyle& para) const {
  return effective_font(r.direct, r.style, para.style, sheet_);
}

std::string DocxDialect::text_element(const std::string& w, std::string_view tag, std::string_view text) const {
  return space_preserving_text(w, tag, text);
}

// The run's properties for its converted text: the target font, and the properties
// Word applies to the new text's script taken from those it applied to the old.
std::string DocxDialect::converted_rpr(const RprEdit& edit) const {
  const RunRecord& r = edit.run;
  const std::string& w_ = edit.prefix;
  OrderedChildren children(r, edit.part, rpr_rank);
  const std::string f = escape_xml(edit.font);
  std::string fonts = "<" + w_ + "rFonts" + attrs_text(r.rfonts_other);
  for (std::string_view a : {"ascii", "hAnsi", "eastAsia", "cs"}) fonts += " " + w_ + std::string(a) + "=\"" + f + "\"";
  children.set("rFonts", fonts + "/>");

  // Compares effective values, not just the run's own, so that formatting inherited from a style
  // also carries over to the other script.
  const ScriptProps e = effective_props(r.props, r.style, edit.para.style, sheet_);
  const bool to_cs = edit.target == FontEncoding::Unicode;  // the new text is Odia, shown with the cs forms
  const auto toggle = [&](const std::optional<bool>& latin, const std::optional<bool>& cs, std::string_view latin_name,
                          std::string_view cs_name) {
    const bool from = (to_cs ? latin : cs).value_or(false);
    // Unset counts as off. With a Unicode target, bold on and bCs unset gives an empty bCs
    // element; bold off and bCs on through a style gives bCs with val 0, since leaving it out
    // would let the style's value through.
    if (from == (to_cs ? cs : latin).value_or(false)) return;
    const std::string_view name = to_cs ? cs_name : latin_name;
    children.set(name, "<" + w_ + std::string(name) + (from ? "/>" : " " + w_ + "val=\"0\"/>"));
  };
  toggle(e.b, e.b_cs, "b", "bCs");
  toggle(e.i, e.i_cs, "i", "iCs");
  const auto& size_from = to_cs ? e.sz : e.sz_cs;
  // With no size set at any level nothing is written. With sz 28 and szCs 24, a Unicode target
  // gets szCs 28.
  if (size_from && size_from != (to_cs ? e.sz_cs : e.sz)) {
    const std::string_view name = to_cs ? "szCs" : "sz";
    children.set(name, "<" + w_ + std::string(name) + " " + w_ + "val=\"" + escape_xml(*size_from) + "\"/>");
  }
  const std::optional<std::string> lang = to_cs ? std::optional<std::string>("or-IN") : e.lang_cs;
  if (lang && lang != (to_cs ? e.lang_cs : e.lang)) {
    RawAttrs attrs;
    const std::string key = w_ + (to_cs ? "bidi" : "val");
    // Drops the old value of the one attribute being replaced, as XML forbids the same attribute
    // twice; the run's other languages stay.
    for (const auto& a : r.lang_attrs)
      if (a.first != key) attrs.push_back(a);
    attrs.emplace_back(key, escape_xml(*lang));
    children.set("lang", "<" + w_ + "lang" + attrs_text(attrs) + "/>");
  }

  const std::string rpr = w_ + "rPr";
  const std::string open = edit.open_tag();
  return (open.empty() ? "<" + rpr + ">" : open) + children.joined() + "</" + rpr + ">";
}

}  // namespace quillmark
