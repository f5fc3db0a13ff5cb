/*
 * Finds the font that a workbook's text is shown in, renames source fonts in the styles, and
 * builds the properties of converted runs. read_workbook_styles has to fill WorkbookFonts before
 * read_sheet_cells runs, because the latter looks up each cell's font there to record it for the
 * shared string the cell shows. XlsxDialect keeps a reference to those tables and answers run_font
 * from them when the run names no font itself. rename_workbook_fonts does not use the tables: it
 * scans the styles part again and splices its edits in by byte span.
 */
#include "desktop/document/xlsx_runs.hpp"

#include <algorithm>
#include <charconv>


namespace quillmark {
namespace {

using Fail = std::unexpected<std::string>;

// The whole text has to be one unsigned decimal number: empty text, "-1", "12a" and a value too
// large for size_t all give none.
std::optional<std::size_t> number(std::string_view s) {
  std::size_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Walks a part's start tags and texts; visit gets each start tag with the local names of
// the elements open around it, text the text of the innermost element.
template <typename Visit, typename Text>
std::expected<void, std::string> walk(std::string_view part, Visit visit, Text text) {
  XmlScanner sc(part);
  std::vector<std::string_view> path;
  for (;;) {
    auto t = sc.next();
    if (!t) return Fail(t.error());
    if (t->kind == XmlTokenKind::End) return {};
    if (t->kind == XmlTokenKind::StartTag) {
      visit(*t, xml_local_name(t->name), path);
      // Pushed after visit has run, so path holds only the ancestors of the tag. A self-closing
      // tag is pushed too, since the scanner reports an implied end tag that pops it.
      path.push_back(xml_local_name(t->name));
    } else if (t->kind == XmlTokenKind::EndTag) {
      path.pop_back();
    } else if (!path.empty()) {
      text(*t, path.back());
    }
  }
}

}  // namespace

// Goes from cell format to font id to name: with xf "3" and xf_fonts[3] == 1 the result is
// fonts[1]. A bad number counts as format 0, an index outside either table gives the first font,
// and an empty font table gives an empty name.
std::string WorkbookFonts::cell_font(std::string_view xf) const {
  const std::size_t i = number(xf).value_or(0);
  if (i >= xf_fonts.size() || xf_fonts[i] >= fonts.size()) return fonts.empty() ? std::string() : fonts[0];
  return fonts[xf_fonts[i]];
}

bool is_worksheet_part(std::string_view name) {
  // The prefix is 14 bytes long, so a slash found from there on means a subfolder, whose parts are
  // not sheets.
  return name.starts_with("xl/worksheets/") && name.ends_with(".xml") && name.find('/', 14) == std::string_view::npos;
}

std::expected<void, std::string> read_workbook_styles(std::string_view part, WorkbookFonts& f) {
  return walk(
      part,
      [&](const XmlToken& t, std::string_view local, const std::vector<std::string_view>& path) {
        const std::size_t d = path.size();
        // Font ids are positions, so a font without a name still takes its place as an empty
        // string. The depth test leaves out fonts nested elsewhere, such as those of differential
        // formats.
        if (local == "font" && d == 2 && path[1] == "fonts") f.fonts.emplace_back();
        if (local == "name" && d == 3 && path[1] == "fonts" && !f.fonts.empty())
          f.fonts.back() = xml_attribute(t, "val").value_or("");
        if (local == "xf" && d == 2 && path[1] == "cellXfs")
          f.xf_fonts.push_back(number(xml_attribute(t, "fontId").value_or("0")).value_or(0));
      },
      [](const XmlToken&, std::string_view) {});
}

// xf and shared carry a cell's attributes from its c tag to the text of its v. Results add to what
// f already holds, so sheets read one after another share one record.
std::expected<void, std::string> read_sheet_cells(std::string_view part, WorkbookFonts& f) {
  std::string xf;
  bool shared = false;
  return walk(
      part,
      [&](const XmlToken& t, std::string_view local, const std::vector<std::string_view>&) {
        if (local != "c") return;
        xf = xml_attribute(t, "s").value_or("0");
        shared = xml_attribute(t, "t").value_or("") == "s";
      },
      [&](const XmlToken& t, std::string_view in) {
        if (in != "v" || !shared) return;
        const auto index = number(decode_xml_text(t.raw_text).value_or(""));
        // The index sizes both tables, so the cap keeps one absurd value from allocating a huge
        // amount.
        if (!index || *index > 10'000'000) return;
        if (f.string_fonts.size() <= *index) {
          f.string_fonts.resize(*index + 1);
          f.string_mixed.resize(*index + 1);
        }
        const std::string font = f.cell_font(xf);
        auto& slot = f.string_fonts[*index];
        // Fonts are compared by name, so two font ids with the same name do not make a string
        // mixed. The first name seen stays.
        if (slot && *slot != font) f.string_mixed[*index] = true;
        if (!slot) slot = font;
      });
}

std::expected<std::optional<std::string>, std::string> rename_workbook_fonts(std::string_view part,
                                                                             const DocumentOptions& o,
                                                                             const std::string& font,
                                                                             std::vector<std::string>& renamed) {
  struct Edit {
    std::size_t begin, end;
    std::string text;
  };
  std::vector<Edit> edits;
  bool in_source_font = false;
  auto ok = walk(
      part,
      [&](const XmlToken& t, std::string_view local, const std::vector<std::string_view>& path) {
        const std::size_t d = path.size();
        // Reset at each font, so that a charset is dropped only after a source name in the same
        // font.
        if (d == 2 && local == "font" && path[1] == "fonts") in_source_font = false;
        if (d != 3 || path[1] != "fonts") return;
        if (local == "name") {
          const std::string name = xml_attribute(t, "val").value_or("");
          in_source_font = is_document_source_font(name, o);
          if (!in_source_font) return;
          renamed.push_back(name);
          std::string tag(1, '<');  // appended, not "<" + ...: GCC 12 warns of that falsely (-Wrestrict)
          tag.append(t.name).append(" val=\"").append(escape_xml(font)).append("\"/>");
          edits.push_back({t.begin, t.end, std::move(tag)});
        } else if (local == "charset" && in_source_font) {
          // A symbol charset (after the name, as Excel writes it) would keep the new font from showing.
          edits.push_back({t.begin, t.end, ""});
        }
      },
      [](const XmlToken&, std::string_view) {});
  if (!ok) return Fail(ok.error());
  if (edits.empty()) return std::nullopt;
  std::string out;
  std::size_t at = 0;
  // The scan runs forward, so the edits are already in byte order and one pass copies the
  // untouched text between them.
  for (const Edit& e : edits) {
    out.append(part.substr(at, e.begin - at));
    out += e.text;
    at = e.end;
  }
  out.append(part.substr(at));
  return out;
}

void XlsxDialect::observe(const XmlToken& t, std::string_view local, const std::string&, ParaStyle& next) const {
  if (local == "c") next.style = xml_attribute(t, "s").value_or("0");
}

void XlsxDialect::read_rpr_child(const XmlToken& t, std::string_view local, const std::string&, RunRecord& r) const {
  if (local == "rFont") r.latin = xml_attribute(t, "val");
}

std::string XlsxDialect::run_font(const RunRecord& r, const ParaStyle& para) const {
  if (r.latin) return *r.latin;
  if (!shared_) return fonts_.cell_font(para.style);
  // The ordinal serves as the shared string's index, which holds only if the piece starts at or
  // before the table's first string.
  if (para.ordinal < fonts_.string_fonts.size()) {
    // A string shown in cells of several fonts cannot change for some of them alone.
    if (fonts_.string_mixed[para.ordinal]) return "(cells of several fonts)";
    if (fonts_.string_fonts[para.ordinal]) return *fonts_.string_fonts[para.ordinal];
  }
  return fonts_.cell_font("0");
}

std::string XlsxDialect::converted_rpr(const RprEdit& edit) const {
  // Bare text towards Unicode takes the cell's font, which the styles rename.
  if (edit.run.implicit && edit.target == FontEncoding::Unicode) return {};
  // rFont ranks before all other children: b and sz without an rFont become rFont, b, sz, while an
  // existing rFont is replaced where it stands.
  OrderedChildren children(edit.run, edit.part, [](std::string_view local) { return local == "rFont" ? 0 : 1; });
  children.set("rFont", "<" + edit.prefix + "rFont val=\"" + escape_xml(edit.font) + "\"/>");
  // Empty text removes an existing charset from the joined result, and adds nothing to it where
  // there was none.
  children.set("charset", "");
  const std::string rpr = edit.prefix + "rPr";
  const std::string open = edit.open_tag();
  return (open.empty() ? "<" + rpr + ">" : open) + children.joined() + "</" + rpr + ">";
}

std::string XlsxDialect::text_element(const std::string& prefix, std::string_view tag, std::string_view text) const {
  return space_preserving_text(prefix, tag, text);
}

}  // namespace quillmark
