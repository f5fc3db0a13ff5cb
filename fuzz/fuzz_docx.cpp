// Documents: the zip reader and writer, the XML scanner and the run conversion of Word
// documents, presentations and workbooks, over any bytes. The first byte chooses what the
// rest is: a whole package, the text part of a package made around it (so that mutations
// reach the XML past the CRC check), or a part for the scanner alone.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/document/docx_convert.hpp"
#include "desktop/document/xml_scan.hpp"
#include "desktop/document/zip_archive.hpp"
#include "fuzz/fuzz_check.hpp"
#include "tests/desktop/document/zip_fixture.hpp"

using namespace quillmark;

namespace {

// A package of the given kind around the fuzzed part: a Word body, a slide, a workbook's
// shared strings (with a sheet and styles so that cells give them fonts), or an
// OpenDocument file's content.
std::string package_around(std::string_view xml, unsigned kind) {
  static const std::string styles =
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts><font><name "
      "val=\"AkrutiOriSarala-99\"/></font></fonts><cellXfs><xf fontId=\"0\"/></cellXfs></styleSheet>";
  static const std::string sheet =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row><c t=\"s\">"
      "<v>0</v></c></row></sheetData></worksheet>";
  std::vector<std::pair<std::string, std::string>> files;
  if (kind == 0) files = {{"word/document.xml", std::string(xml)}};
  if (kind == 1) files = {{"ppt/presentation.xml", "<p:presentation/>"}, {"ppt/slides/slide1.xml", std::string(xml)}};
  if (kind == 2)
    files = {{"xl/workbook.xml", "<workbook/>"}, {"xl/styles.xml", styles}, {"xl/worksheets/sheet1.xml", sheet},
             {"xl/sharedStrings.xml", std::string(xml)}};
  if (kind == 3)
    files = {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", std::string(xml)}};
  return test::stored_zip(files);
}

void convert_and_check(const std::string& package, const DocumentOptions& options) {
  auto out = convert_document(package, options);
  if (!out) return;
  auto in = read_zip(package);
  auto again = read_zip(out->bytes);
  QM_FUZZ_CHECK(in && again);
  QM_FUZZ_CHECK(in->entries.size() == again->entries.size());
  for (std::size_t i = 0; i < in->entries.size(); ++i) {
    QM_FUZZ_CHECK(in->entries[i].name == again->entries[i].name);
    QM_FUZZ_CHECK(read_zip_entry(again->entries[i]).has_value() || !read_zip_entry(in->entries[i]).has_value());
  }
  // What was written is a well-formed document again.
  QM_FUZZ_CHECK(convert_document(out->bytes, options).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const DocumentOptions to_unicode{FontEncoding::Akruti99, FontEncoding::Unicode, "", "Old"};
  const DocumentOptions to_legacy{FontEncoding::Unicode, FontEncoding::Srilipi, "SHREE-ORI-0908", ""};
  switch (data[0] % 3) {
    case 0: convert_and_check(std::string(rest), data[0] & 0x80 ? to_legacy : to_unicode); break;
    case 1:
      convert_and_check(package_around(rest, (data[0] >> 2) % 4), data[0] & 0x80 ? to_legacy : to_unicode);
      break;
    default: {
      XmlScanner sc(rest);
      for (int i = 0; i < 1000000; ++i) {
        auto t = sc.next();
        if (!t || t->kind == XmlTokenKind::End) break;
        QM_FUZZ_CHECK(t->begin <= t->end && t->end <= rest.size());
        if (t->kind == XmlTokenKind::Text && !t->cdata) QM_FUZZ_CHECK(decode_xml_text(t->raw_text).has_value());
      }
    }
  }
  return 0;
}
