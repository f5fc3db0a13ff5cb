#pragma once
// One part of a Word document (the body, a header, footnotes...) converted run by run:
// the text of consecutive runs of the source font converted as one and handed back to
// the runs it came from, the converted runs given the target font and their
// script-dependent properties in the form the new text is shown with.
#include <cstddef>
#include <expected>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "desktop/document/docx_convert.hpp"
#include "desktop/document/docx_styles.hpp"

namespace quillmark {

// A piece of a part, with its own copy of its bytes: it starts at byte base of the part,
// inside the elements open there (outermost first).
struct Piece {
  std::string text;
  std::size_t base = 0;
  std::vector<std::string> open;
  bool whole = false;  // the piece is the whole part
};

// Whether a font named so holds text of the source encoding: its name says so (or it is
// the font named as one), and it is no face of another script's legacy family.
bool is_document_source_font(const std::string& name, const DocumentOptions& options);

class PartConverter {
 public:
  PartConverter(const DocumentOptions& o, const std::string& font, const StyleSheet& sheet, std::string w);
  ~PartConverter();
  PartConverter(const PartConverter&) = delete;
  PartConverter& operator=(const PartConverter&) = delete;

  // The piece of the part with its edits applied; changed tells whether there were any.
  std::expected<std::string, std::string> run(const Piece& piece);

  DocumentReport report_;
  std::set<std::string> fonts_converted_;
  std::set<std::string> fonts_left_;
  bool changed = false;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace quillmark
