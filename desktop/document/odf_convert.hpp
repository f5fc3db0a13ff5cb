#pragma once
// OpenDocument text, spreadsheets and presentations (.odt, .ods, .odp). From a legacy
// encoding: the text whose font (through its spans', its paragraph's, a cell's or a
// shape's style, and the defaults) is of the source encoding is converted where it
// stands, and the styles that give it change with it: the font to the target font for
// Latin-range and complex-script text alike, and size, weight and slant copied to the
// complex-script properties that Odia Unicode is shown with. From Unicode: the Odia of
// the text converts, each stretch in a span whose new style gives the legacy font and the
// complex-script size, weight and slant as the Latin ones; English and digits stay as
// they are.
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
