#pragma once
// Converting the text of a Word document (.docx), a presentation (.pptx) or a workbook
// (.xlsx) between a legacy font encoding and Unicode, and of an OpenDocument file (.odt,
// .ods, .odp) from a legacy encoding to Unicode, run by run, keeping its formatting:
// only the runs of the source font (or, from Unicode, the Odia text) change, in the body,
// text boxes, headers, footers, footnotes, endnotes and comments, the slides, layouts,
// masters and notes, or the shared and inline strings; every other entry of the package
// is copied as it was. Which it is, the package's content says.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding.hpp"
#include "desktop/document/zip_archive.hpp"

namespace quillmark {

inline constexpr std::string_view DEFAULT_DOCUMENT_FONT = "Nirmala UI";
// Windows keeps family names to 31 UTF-16 units; anything much longer is no font name.
inline constexpr std::size_t MAX_DOCUMENT_FONT_NAME_BYTES = 128;

struct DocumentOptions {
  FontEncoding source = FontEncoding::Akruti99;
  FontEncoding target = FontEncoding::Unicode;
  // The font the converted runs get; empty means DEFAULT_DOCUMENT_FONT, which only a
  // Unicode target may take.
  std::string target_font;
  // A font taken as one of the source encoding besides those its name classifies.
  std::string source_font;
};

struct DocumentReport {
  std::size_t runs_converted = 0;
  std::size_t chars_converted = 0;  // characters of the text converted, as it was
  std::string target_font;
  std::vector<std::string> fonts_converted;   // sorted
  std::vector<std::string> fonts_left_alone;  // fonts of text runs not converted, sorted
  std::size_t unrepresentable_count = 0;
  std::vector<char32_t> unrepresentable;  // distinct, first seen first
};

struct DocumentConversion {
  std::string bytes;
  DocumentReport report;
};

enum class InputKind { Text, Zip, CompoundFile };

// What the bytes are, by their first bytes: a zip package, an OLE compound file (a
// Word 97-2003 document or an encrypted one) or anything else, taken as text.
InputKind sniff_input(std::string_view bytes);

// What a package that reads well holds; Unknown for anything else.
enum class DocumentKind { Word, Presentation, Workbook, OpenDocument, Unknown };
DocumentKind document_kind(std::string_view bytes);
// The media type of the package (a Word document's when it is none that converts).
std::string document_media_type(std::string_view bytes);
// The file name extension of the package's kind, with its dot (".docx" when none).
std::string document_extension(std::string_view bytes);

// Whether converting the bytes as a document is for it to say: false only for a zip
// package that reads well and holds no Word document, presentation or workbook.
bool may_be_document(std::string_view bytes);

std::expected<DocumentConversion, std::string> convert_document(std::string_view bytes,
                                                                const DocumentOptions& options);

// The same, the converted package given to sink as it is written rather than held whole.
std::expected<DocumentReport, std::string> convert_document_to(std::string_view bytes,
                                                               const DocumentOptions& options,
                                                               const ByteSink& sink);

// Converts the bytes and writes the result to out_path atomically as it is made, so that
// it is never held whole. writing tells a failure to write from one of the document.
struct DocumentWriteError {
  std::string message;
  bool writing = false;
};
std::expected<DocumentReport, DocumentWriteError> write_converted_document(std::string_view bytes,
                                                                          const std::string& out_path,
                                                                          const DocumentOptions& options);

// Reads the document at in_path, converts it and writes the result to out_path
// atomically; out_path must not name the input.
std::expected<DocumentReport, std::string> convert_document_file(const std::string& in_path,
                                                                 const std::string& out_path,
                                                                 const DocumentOptions& options);

// {"runs_converted", "chars_converted", "target_font", "fonts_converted",
//  "fonts_left_alone", "unrepresentable_count", "unrepresentable"}
std::string document_report_json(const DocumentReport& report);
// One line for a status bar, without a line end.
std::string document_report_summary(const DocumentReport& report);

}  // namespace quillmark
