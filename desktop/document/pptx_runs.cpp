/*
 * Supplies what the shared run converter needs for DrawingML text: which parts hold text, which
 * font a run names, and the markup that replaces a converted run's. While scanning, the converter
 * hands the children of a run's properties to read_rpr_child; it asks run_font when the run
 * closes, and calls converted_rpr and text_element when the paragraph ends. The dialect keeps no
 * state of its own: what it reads goes into the caller's RunRecord.
 */
#include "desktop/document/pptx_runs.hpp"

#include <algorithm>
#include <array>

namespace quillmark {
namespace {

// The order of a:rPr's children.
int rpr_rank(std::string_view local) {
  // Names that share a rank are alternatives for one place, such as the fill kinds at 1.
  static constexpr std::array<std::pair<std::string_view, int>, 20> ORDER = {{
      {"ln", 0},      {"noFill", 1},  {"solidFill", 1}, {"gradFill", 1},   {"blipFill", 1},
      {"pattFill", 1}, {"grpFill", 1}, {"effectLst", 2}, {"effectDag", 2}, {"highlight", 3},
      {"uLnTx", 4},   {"uLn", 4},     {"uFillTx", 5},   {"uFill", 5},      {"latin", 6},
      {"ea", 7},      {"cs", 8},      {"sym", 9},       {"hlinkClick", 10}, {"hlinkMouseOver", 11},
  }};
  for (const auto& [name, rank] : ORDER)
    if (name == local) return rank;
  return local == "rtl" ? 12 : 13;  // extLst and the unknown last
}

bool numbered_part(std::string_view name, std::string_view stem) {
  if (!name.starts_with(stem) || !name.ends_with(".xml")) return false;
  const std::string_view digits = name.substr(stem.size(), name.size() - stem.size() - 4);
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_presentation_text_part(std::string_view name) {
  for (std::string_view stem :
       {"ppt/slides/slide", "ppt/slideLayouts/slideLayout", "ppt/slideMasters/slideMaster", "ppt/notesSlides/notesSlide",
        "ppt/notesMasters/notesMaster", "ppt/handoutMasters/handoutMaster", "ppt/diagrams/data", "ppt/diagrams/drawing"})
    if (numbered_part(name, stem)) return true;
  return false;
}

void PptxDialect::read_rpr_child(const XmlToken& t, std::string_view local, const std::string&, RunRecord& r) const {
  if (local == "latin") r.latin = xml_attribute(t, "typeface");
}

std::string PptxDialect::run_font(const RunRecord& r, const ParaStyle&) const {
  // "+mn-lt" and the like name the theme's fonts, never a legacy one.
  if (!r.latin || r.latin->starts_with('+')) return {};
  return *r.latin;
}

std::string PptxDialect::converted_rpr(const RprEdit& edit) const {
  OrderedChildren children(edit.run, edit.part, rpr_rank);
  const std::string f = escape_xml(edit.font);
  for (std::string_view local : {"latin", "ea", "cs"})
    children.set(local, "<" + edit.prefix + std::string(local) + " typeface=\"" + f + "\"/>");
  const std::string rpr = edit.prefix + "rPr";
  // Empty when the run had no properties; a bare opening tag is made then.
  const std::string open = edit.open_tag();
  return (open.empty() ? "<" + rpr + ">" : open) + children.joined() + "</" + rpr + ">";
}

std::string PptxDialect::text_element(const std::string& a, std::string_view tag_local, std::string_view text) const {
  const std::string tag = a + std::string(tag_local);
  return text.empty() ? "<" + tag + "/>" : "<" + tag + ">" + escape_xml(text) + "</" + tag + ">";
}

}  // namespace quillmark
