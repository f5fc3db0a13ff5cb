#pragma once
// WordprocessingML's runs: w:r with w:rPr and w:t (w:delText in tracked deletions), the
// font through w:rFonts and the styles, and the script-dependent properties that Word
// keeps apart for Latin-range and complex-script text.
#include "desktop/document/docx_styles.hpp"
#include "desktop/document/text_runs.hpp"

namespace quillmark {

class DocxDialect final : public RunDialect {
 public:
  explicit DocxDialect(const StyleSheet& sheet) : sheet_(sheet) {}
  std::string_view ns() const override { return W_NS; }
  std::string_view usual_prefix() const override { return "w:"; }
  bool is_text(std::string_view local) const override { return local == "t" || local == "delText"; }
  bool ignored_in_run(std::string_view local) const override { return local == "lastRenderedPageBreak"; }
  bool is_symbol(std::string_view local) const override { return local == "sym"; }
  void read_para(const XmlToken& t, std::string_view local, const std::string& prefix, ParaStyle& para) const override;
  void read_rpr_child(const XmlToken& t, std::string_view local, const std::string& prefix,
                      RunRecord& run) const override;
  std::string run_font(const RunRecord& run, const ParaStyle& para) const override;
  std::string converted_rpr(const RprEdit& edit) const override;
  std::string text_element(const std::string& prefix, std::string_view tag, std::string_view text) const override;

 private:
  const StyleSheet& sheet_;
};

}  // namespace quillmark
