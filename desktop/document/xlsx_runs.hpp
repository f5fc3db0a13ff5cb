#pragma once
// SpreadsheetML's text, as workbooks keep it: shared strings (si) and inline strings (is),
// plain (a bare t) or rich text runs (r, rPr with rFont, t). A cell's font comes from its
// format in the styles; a shared string takes the font of the cells that show it. Formulas
// and numbers are never touched.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/document/text_runs.hpp"
#include "desktop/document/zip_archive.hpp"

namespace quillmark {

inline constexpr std::string_view S_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

struct WorkbookFonts {
  std::vector<std::string> fonts;       // by font id
  std::vector<std::size_t> xf_fonts;    // the font id of each cell format
  std::vector<std::optional<std::string>> string_fonts;  // by shared string: the one font of its cells
  std::vector<bool> string_mixed;       // cells of several fonts show it
  std::string cell_font(std::string_view xf) const;
};

// The fonts and cell formats of xl/styles.xml.
std::expected<void, std::string> read_workbook_styles(std::string_view part, WorkbookFonts& fonts);
// The fonts of the cells of one sheet that show shared strings.
std::expected<void, std::string> read_sheet_cells(std::string_view part, WorkbookFonts& fonts);

// xl/styles.xml with each font of the source encoding renamed to font (its symbol
// charset dropped); the names renamed go into renamed. None when no font changes.
std::expected<std::optional<std::string>, std::string> rename_workbook_fonts(std::string_view part,
                                                                             const DocumentOptions& options,
                                                                             const std::string& font,
                                                                             std::vector<std::string>& renamed);

bool is_worksheet_part(std::string_view name);

class XlsxDialect final : public RunDialect {
 public:
  XlsxDialect(const WorkbookFonts& fonts, bool shared_strings) : fonts_(fonts), shared_(shared_strings) {}
  std::string_view ns() const override { return S_NS; }
  std::string_view usual_prefix() const override { return ""; }
  bool is_paragraph(std::string_view local) const override { return local == (shared_ ? "si" : "is"); }
  bool is_text(std::string_view local) const override { return local == "t"; }
  bool is_bare_text(std::string_view local) const override { return local == "t"; }
  void observe(const XmlToken& t, std::string_view local, const std::string& prefix, ParaStyle& next) const override;
  void read_rpr_child(const XmlToken& t, std::string_view local, const std::string& prefix,
                      RunRecord& run) const override;
  std::string run_font(const RunRecord& run, const ParaStyle& para) const override;
  std::string converted_rpr(const RprEdit& edit) const override;
  std::string text_element(const std::string& prefix, std::string_view tag, std::string_view text) const override;

 private:
  const WorkbookFonts& fonts_;
  bool shared_;
};

}  // namespace quillmark
