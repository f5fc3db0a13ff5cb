#pragma once
// OpenDocument text, spreadsheets and presentations (.odt, .ods, .odp), from a legacy
// encoding to Unicode: the text of paragraphs whose font (through their spans', the
// paragraph's, a cell's or a shape's style, and the defaults) is of the source encoding is
// converted where it stands, and the styles that give it change with it: the font to the
// target font for Latin-range and complex-script text alike, and size, weight and slant
// copied to the complex-script properties that Odia Unicode is shown with.
#include <expected>
#include <string>

#include "desktop/document/docx_convert.hpp"
#include "desktop/document/zip_archive.hpp"

namespace quillmark {

// Whether the package says it is an OpenDocument file (its mimetype entry).
bool is_open_document(const ZipArchive& archive);

std::expected<DocumentReport, std::string> convert_open_document(const ZipArchive& archive,
                                                                 const DocumentOptions& options,
                                                                 const std::string& font, const ByteSink& sink);

}  // namespace quillmark
