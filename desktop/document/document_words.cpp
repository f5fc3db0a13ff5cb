#include "desktop/document/document_words.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "core/text.hpp"
#include "desktop/document/docx_convert.hpp"
#include "desktop/document/xml_scan.hpp"
#include "desktop/document/zip_archive.hpp"
#include "desktop/fonts/font_names.hpp"

namespace quillmark {

namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

std::expected<std::string, std::string> plain_text(std::string_view bytes) {
  const bool le = bytes.starts_with("\xFF\xFE");
  if (le || bytes.starts_with("\xFE\xFF")) {
    // Notepad's "Unicode" and "Unicode big endian".
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto a = static_cast<unsigned char>(bytes[i]);
      const auto b = static_cast<unsigned char>(bytes[i + 1]);
      units.push_back(static_cast<char16_t>(le ? a | (b << 8) : (a << 8) | b));
    }
    return from_utf16(units);
  }
  if (bytes.starts_with(UTF8_BOM)) bytes.remove_prefix(UTF8_BOM.size());
  if (const auto bad = first_invalid_utf8(bytes))
    return std::unexpected("the file is not UTF-8 text (byte " + std::to_string(*bad) +
                           "); a legacy-font text file: convert it to Unicode first");
  return std::string(bytes);
}

// Elements that end a stretch of text: paragraphs and headings, breaks, tabs, spaces
// written as elements, table cells, shared strings.
bool ends_text(std::string_view local) {
  static constexpr std::array<std::string_view, 14> names = {
      "p", "h", "br", "cr", "tab", "s", "line-break", "tc", "c", "si", "is", "table-cell", "row", "tr"};
  return std::find(names.begin(), names.end(), local) != names.end();
}

// The text content of one XML part; a part that does not read well gives what it gave
// up to there.
void append_part_text(std::string_view part, std::string& out) {
  XmlScanner scanner(part);
  for (;;) {
    auto token = scanner.next();
    if (!token || token->kind == XmlTokenKind::End) return;
    if (token->kind == XmlTokenKind::Text) {
      if (token->cdata) {
        out += token->raw_text;
      } else if (auto text = decode_xml_text(token->raw_text)) {
        out += *text;
      }
    } else if (ends_text(xml_local_name(token->name))) {
      out += '\n';
    }
  }
}

// The legacy encodings the fonts of the report's text name, apart from the one converted.
std::vector<FontEncoding> other_legacy_encodings(const DocumentReport& report, FontEncoding done) {
  std::vector<FontEncoding> out;
  for (const std::string& font : report.fonts_left_alone) {
    const auto enc = corresponding_encoding(classify_font_by_name(font));
    if (!enc || *enc == FontEncoding::Unicode || *enc == done || names_other_script_face(font)) continue;
    if (std::find(out.begin(), out.end(), *enc) == out.end()) out.push_back(*enc);
  }
  return out;
}

std::expected<std::string, std::string> package_text(std::string_view bytes) {
  // The converter converts the runs of one encoding at a time: the first pass tells which
  // other legacy fonts the document uses, and each gets its own pass.
  DocumentOptions options;
  options.source = FontEncoding::Akruti99;
  options.target = FontEncoding::Unicode;
  auto converted = convert_document(bytes, options);
  if (!converted) return std::unexpected(converted.error());
  for (const FontEncoding enc : other_legacy_encodings(converted->report, options.source)) {
    options.source = enc;
    auto again = convert_document(converted->bytes, options);
    if (!again) return std::unexpected(again.error());
    converted->bytes = std::move(again->bytes);
  }
  auto archive = read_zip(converted->bytes);
  if (!archive) return std::unexpected(archive.error());
  std::string text;
  for (const ZipEntry& entry : archive->entries) {
    if (!entry.name.ends_with(".xml")) continue;
    auto part = read_zip_entry(entry);
    if (!part) return std::unexpected(std::string(entry.name) + ": " + part.error());
    append_part_text(*part, text);
    text += '\n';
  }
  return text;
}

}  // namespace

std::expected<std::string, std::string> document_text_for_words(std::string_view bytes) {
  if (bytes.size() > MAX_LEARN_FILE_BYTES)
    return std::unexpected("the file is larger than " + std::to_string(MAX_LEARN_FILE_BYTES >> 20) + " MB");
  if (sniff_input(bytes) == InputKind::Text) return plain_text(bytes);
  return package_text(bytes);
}

std::expected<TextWords, std::string> document_words(std::string_view bytes) {
  auto text = document_text_for_words(bytes);
  if (!text) return std::unexpected(text.error());
  return odia_words_of(*text);
}

}  // namespace quillmark
