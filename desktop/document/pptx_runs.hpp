#pragma once
// DrawingML's runs, as presentations keep their text (slides, layouts, masters, notes,
// tables, text boxes, diagrams): a:r with a:rPr and a:t, the fonts in a:latin, a:ea and
// a:cs. Size, weight and slant are one for every script, so only the fonts change.
#include "desktop/document/text_runs.hpp"

namespace quillmark {

inline constexpr std::string_view A_NS = "http://schemas.openxmlformats.org/drawingml/2006/main";

class PptxDialect final : public RunDialect {
 public:
  std::string_view ns() const override { return A_NS; }
  std::string_view usual_prefix() const override { return "a:"; }
  bool is_text(std::string_view local) const override { return local == "t"; }
  bool breaks_between_runs(std::string_view local) const override { return local == "br" || local == "fld"; }
  void read_rpr_child(const XmlToken& t, std::string_view local, const std::string& prefix,
                      RunRecord& run) const override;
  std::string run_font(const RunRecord& run, const ParaStyle& para) const override;
  std::string converted_rpr(const RprEdit& edit) const override;
  std::string text_element(const std::string& prefix, std::string_view tag, std::string_view text) const override;
};

// The parts of a presentation that hold text.
bool is_presentation_text_part(std::string_view name);

}  // namespace quillmark
