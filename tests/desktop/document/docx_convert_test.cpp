/*
 * Builds small Word, PowerPoint, Excel and OpenDocument packages in memory, passes them through
 * convert_document and compares the XML of a part, read back from the result, with the text
 * expected. Legacy font text goes to Unicode and Unicode to a legacy font; the source runs changed
 * and the fonts left alone are checked through the report. Word and slide tests share one table
 * type, and string macros supply the run properties that recur in input and expectation. Two tests
 * put large parts through, to show that working in pieces changes neither result nor error.
 */
#include "desktop/document/docx_convert.hpp"

#include <gtest/gtest.h>

#include "desktop/document/xml_scan.hpp"
#include "desktop/document/zip_archive.hpp"
#include "tests/desktop/document/zip_fixture.hpp"

namespace quillmark {
namespace {

// The body stays open here, so whoever uses this must append the closing tags. Byte positions in
// error messages count from the start of this text, which is why the fault test puts it before its
// own copies too.
constexpr std::string_view ROOT =
    "<?xml version=\"1.0\"?>\n<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:body>";
// Fonts reach a run here in three ways: the defaults name a theme font, the chain Big, Ak, Base
// ends in a legacy font that Base alone names, and the character style Latin sets Arial over the
// paragraph's font. Big adds a size of its own, so a run in it takes size and font from different
// links of the chain.
constexpr std::string_view STYLES =
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\"/></w:rPr></w:rPrDefault>"
    "</w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"/>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Base\"><w:rPr><w:rFonts w:ascii=\"AkrutiOriSarala-99\"/></w:rPr>"
    "</w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Ak\"><w:basedOn w:val=\"Base\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Big\"><w:basedOn w:val=\"Ak\"/><w:rPr><w:sz w:val=\"32\"/></w:rPr>"
    "</w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Latin\"><w:rPr><w:rFonts w:ascii=\"Arial\"/></w:rPr></w:style>"
    "</w:styles>";
// minorHAnsi in the defaults resolves to the minor Latin font, so text without a font of its own
// counts as Calibri.
constexpr std::string_view THEME =
    "<a:theme xmlns:a=\"x\"><a:themeElements><a:fontScheme><a:majorFont><a:latin typeface=\"Calibri Light\"/>"
    "</a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/></a:minorFont></a:fontScheme></a:themeElements>"
    "</a:theme>";

std::string package(std::string_view body) {
  return test::stored_zip({{"[Content_Types].xml", "<Types/>"},
                           {"word/document.xml", std::string(ROOT) + std::string(body) + "</w:body></w:document>"},
                           {"word/styles.xml", std::string(STYLES)},
                           {"word/theme/theme1.xml", std::string(THEME)}});
}

// Gives what lies between the body tags of the main part, so that expectations need not repeat the
// wrapper. It expects a readable package; an empty string can mean that the part is absent.
std::string body_of(const std::string& docx) {
  auto a = read_zip(docx);
  for (const ZipEntry& e : a->entries) {
    if (e.name != "word/document.xml") continue;
    const std::string xml = read_zip_entry(e).value();
    const std::size_t b = xml.find("<w:body>") + 8;
    return xml.substr(b, xml.rfind("</w:body>") - b);
  }
  return {};
}

// Adjacent string literals join at compile time, so these macros drop straight into the XML of a
// case. AK is a whole property element; NI, OR and LF are pieces of one, which lets a case place
// other properties between the fonts and the language, where the schema's order wants them.
#define AK "<w:rPr><w:rFonts w:ascii=\"AkrutiOri99\"/></w:rPr>"
#define NI "<w:rFonts w:ascii=\"Nirmala UI\" w:hAnsi=\"Nirmala UI\" w:eastAsia=\"Nirmala UI\" w:cs=\"Nirmala UI\"/>"
#define OR "<w:lang w:bidi=\"or-IN\"/>"
#define LF "<w:rFonts w:ascii=\"LegacyA\" w:hAnsi=\"LegacyA\" w:eastAsia=\"LegacyA\" w:cs=\"LegacyA\"/>"

// want is the expected body; in the Word table an empty one means that the package must come back
// byte for byte. runs counts the source runs changed, so one run split into four still counts as
// 1. The defaults leave a case on legacy to Unicode.
struct Case {
  const char* what;
  std::string_view body;
  std::string_view want;
  DocumentOptions options{};
  std::size_t runs = 0;
};

TEST(DocxConvert, RunsOfTheSourceFontConvertAndKeepTheirFormatting) {
  // Word shows Unicode Odia with the complex-script properties, but legacy text with the Latin
  // ones. So szCs 36 is copied to sz and iCs brings i, while a b without bCs turns into b with val
  // 0, since the Odia was not bold.
  const DocumentOptions to_legacy{FontEncoding::Unicode, FontEncoding::Akruti99, "LegacyA", ""};
  // The third field is the font to write, the fourth a source font to convert besides those
  // recognised by name.
  const DocumentOptions named{FontEncoding::Akruti99, FontEncoding::Unicode, "", "My Old Font"};
  // In the first case the sign stands before its consonant, as legacy order has it, alone in run
  // one, and K follows in run two. Unicode stores it after the consonant, so the two become କେ,
  // which goes whole into run one, and run two keeps its place and its bold with an empty text
  // element. A field code between sign and K cuts them apart, and they convert alone to େ and କ.
  // In the symbol case, w:char F04B less F000 is 4B, the code of K, hence କ.
  const std::vector<Case> cases = {
      {"a syllable cut between runs goes whole to the run it starts in",
       "<w:p><w:r>" AK "<w:t>\xC3\xB9</w:t></w:r><w:r><w:rPr><w:rFonts w:ascii=\"AkrutiOri99\"/><w:b/></w:rPr>"
       "<w:t>K</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr>" NI OR "</w:rPr><w:t>କେ</w:t></w:r><w:r><w:rPr>" NI "<w:b/><w:bCs/>" OR
       "</w:rPr><w:t/></w:r></w:p>",
       {}, 2},
      {"a red pre-base sign takes only its own syllable, the words after stay black",
       "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"AkrutiOri99\"/><w:color w:val=\"FF0000\"/></w:rPr><w:t>\xC3\xB9</w:t>"
       "</w:r><w:r>" AK "<w:t xml:space=\"preserve\">K Ne _\xC3\xBBY\xC3\xB2</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr>" NI "<w:color w:val=\"FF0000\"/>" OR "</w:rPr><w:t>କେ</w:t></w:r><w:r><w:rPr>" NI OR
       "</w:rPr><w:t xml:space=\"preserve\"> ଘର ପାଣି</w:t></w:r></w:p>",
       {}, 2},
      {"a bold letter inside a word stays bold, and so does every run's own text",
       "<w:p><w:r>" AK "<w:t>N</w:t></w:r><w:r><w:rPr><w:rFonts w:ascii=\"AkrutiOri99\"/><w:b/></w:rPr><w:t>e</w:t>"
       "</w:r><w:r>" AK "<w:t>K\xC3\xAA</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr>" NI OR "</w:rPr><w:t>ଘ</w:t></w:r><w:r><w:rPr>" NI "<w:b/><w:bCs/>" OR
       "</w:rPr><w:t>ର</w:t></w:r><w:r><w:rPr>" NI OR "</w:rPr><w:t>କୁ</w:t></w:r></w:p>",
       {}, 3},
      {"a cut at a space is safe: each run keeps its text",
       "<w:p><w:r>" AK "<w:t xml:space=\"preserve\">KY </w:t></w:r><w:r><w:rPr><w:rFonts w:ascii=\"AkrutiOri99\"/>"
       "<w:i/></w:rPr><w:t>K</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr>" NI OR "</w:rPr><w:t xml:space=\"preserve\">କଣ </w:t></w:r><w:r><w:rPr>" NI
       "<w:i/><w:iCs/>" OR "</w:rPr><w:t>କ</w:t></w:r></w:p>",
       {}, 2},
      {"the paragraph style's chain gives the font and the size; properties go where Word reads them",
       "<w:p><w:pPr><w:pStyle w:val=\"Big\"/></w:pPr><w:r><w:t>K</w:t></w:r><w:r><w:rPr/><w:t>Y</w:t></w:r>"
       "<w:r><w:rPr><w:rStyle w:val=\"Strong\"/><w:i/><w:color w:val=\"00FF00\"/><w:sz w:val=\"40\"/>"
       "<w:u w:val=\"single\"/></w:rPr><w:t>K</w:t></w:r></w:p>",
       "<w:p><w:pPr><w:pStyle w:val=\"Big\"/></w:pPr><w:r><w:rPr>" NI "<w:szCs w:val=\"32\"/>" OR
       "</w:rPr><w:t>କ</w:t></w:r><w:r><w:rPr>" NI "<w:szCs w:val=\"32\"/>" OR
       "</w:rPr><w:t>ଣ</w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"Strong\"/>" NI
       "<w:i/><w:iCs/><w:color w:val=\"00FF00\"/><w:sz w:val=\"40\"/><w:szCs w:val=\"40\"/><w:u w:val=\"single\"/>" OR
       "</w:rPr><w:t>କ</w:t></w:r></w:p>",
       {}, 3},
      {"theme, Latin, character-style and other scripts' legacy fonts stay",
       "<w:p><w:r><w:t>KY</w:t></w:r><w:r><w:rPr><w:rFonts w:ascii=\"Arial\"/></w:rPr><w:t>KY</w:t></w:r></w:p>"
       "<w:p><w:pPr><w:pStyle w:val=\"Ak\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"Latin\"/></w:rPr><w:t>KY</w:t>"
       "</w:r><w:r><w:rPr><w:rFonts w:ascii=\"AkrutiDevPriya-99\"/></w:rPr><w:t>KY</w:t></w:r></w:p>",
       "", {}, 0},
      {"the named source font converts too",
       "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"My Old Font\" w:hint=\"cs\"/></w:rPr><w:t>K</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr><w:rFonts w:hint=\"cs\" w:ascii=\"Nirmala UI\" w:hAnsi=\"Nirmala UI\" w:eastAsia=\"Nirmala "
       "UI\" w:cs=\"Nirmala UI\"/>" OR "</w:rPr><w:t>କ</w:t></w:r></w:p>",
       named, 1},
      {"symbols and private-use text of the font are glyph codes",
       "<w:p><w:r>" AK "<w:sym w:font=\"AkrutiOri99\" w:char=\"F04B\"/><w:t>\xEF\x81\x99</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr>" NI OR "</w:rPr><w:t>କ</w:t><w:t>ଣ</w:t></w:r></w:p>", {}, 1},
      {"field codes stay and end the text on either side",
       "<w:p><w:r>" AK "<w:t>\xC3\xB9</w:t></w:r><w:r>" AK "<w:instrText>PAGE K</w:instrText></w:r><w:r>" AK
       "<w:t>K</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr>" NI OR "</w:rPr><w:t>େ</w:t></w:r><w:r>" AK
       "<w:instrText>PAGE K</w:instrText></w:r><w:r><w:rPr>" NI OR "</w:rPr><w:t>କ</w:t></w:r></w:p>",
       {}, 2},
      {"tracked deletions and insertions convert like the rest",
       "<w:p><w:del w:id=\"1\"><w:r>" AK "<w:delText>KY</w:delText></w:r></w:del><w:ins w:id=\"2\"><w:r>" AK
       "<w:t>K</w:t></w:r></w:ins></w:p>",
       "<w:p><w:del w:id=\"1\"><w:r><w:rPr>" NI OR "</w:rPr><w:delText>କଣ</w:delText></w:r></w:del>"
       "<w:ins w:id=\"2\"><w:r><w:rPr>" NI OR "</w:rPr><w:t>କ</w:t></w:r></w:ins></w:p>",
       {}, 2},
      {"a text box's paragraph inside a run converts on its own",
       "<w:p><w:r><w:drawing><w:txbxContent><w:p><w:r>" AK "<w:t>K</w:t></w:r></w:p></w:txbxContent></w:drawing>"
       "</w:r></w:p>",
       "<w:p><w:r><w:drawing><w:txbxContent><w:p><w:r><w:rPr>" NI OR "</w:rPr><w:t>କ</w:t></w:r></w:p></w:txbxContent>"
       "</w:drawing></w:r></w:p>",
       {}, 1},
      {"both forms of a text box in mc:AlternateContent convert",
       "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:txbx><w:txbxContent><w:p><w:r>" AK
       "<w:t>K</w:t></w:r></w:p></w:txbxContent></wps:txbx></w:drawing></mc:Choice><mc:Fallback><w:pict><v:textbox>"
       "<w:txbxContent><w:p><w:r>" AK "<w:t>K</w:t></w:r></w:p></w:txbxContent></v:textbox></w:pict></mc:Fallback>"
       "</mc:AlternateContent></w:r></w:p>",
       "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wps:txbx><w:txbxContent><w:p><w:r>"
       "<w:rPr>" NI OR "</w:rPr><w:t>କ</w:t></w:r></w:p></w:txbxContent></wps:txbx></w:drawing></mc:Choice><mc:Fallback>"
       "<w:pict><v:textbox><w:txbxContent><w:p><w:r><w:rPr>" NI OR "</w:rPr><w:t>କ</w:t></w:r></w:p></w:txbxContent>"
       "</v:textbox></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>",
       {}, 2},
      {"from Unicode only the runs holding Odia change",
       "<w:p><w:r><w:t>କେ</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> and </w:t></w:r>"
       "<w:r><w:t>କ&amp;</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr>" LF "</w:rPr><w:t>\xC3\xB9K</w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
       "<w:t xml:space=\"preserve\"> and </w:t></w:r><w:r><w:rPr>" LF "</w:rPr><w:t>K&amp;</w:t></w:r></w:p>",
       to_legacy, 2},
      {"from Unicode the complex-script properties become the Latin ones",
       "<w:p><w:r><w:rPr><w:b/><w:iCs/><w:szCs w:val=\"36\"/><w:lang w:val=\"en-US\" w:bidi=\"or-IN\"/></w:rPr>"
       "<w:t>କ</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr>" LF "<w:b w:val=\"0\"/><w:i/><w:iCs/><w:sz w:val=\"36\"/><w:szCs w:val=\"36\"/>"
       "<w:lang w:bidi=\"or-IN\" w:val=\"or-IN\"/></w:rPr><w:t>K</w:t></w:r></w:p>",
       to_legacy, 1},
      {"from Unicode a run mixing scripts is split: English and digits keep their font",
       "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:cs=\"Nirmala UI\"/><w:szCs w:val=\"28\"/></w:rPr>"
       "<w:t>କେ (Odia) କ 2024</w:t></w:r></w:p>",
       "<w:p><w:r><w:rPr>" LF "<w:sz w:val=\"28\"/><w:szCs w:val=\"28\"/></w:rPr><w:t>\xC3\xB9K</w:t>"
       "</w:r><w:r><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:cs=\"Nirmala UI\"/><w:szCs w:val=\"28\"/></w:rPr>"
       "<w:t xml:space=\"preserve\"> (Odia) </w:t></w:r><w:r><w:rPr>" LF "<w:sz w:val=\"28\"/><w:szCs w:val=\"28\"/>"
       "</w:rPr><w:t>K</w:t></w:r><w:r><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:cs=\"Nirmala UI\"/>"
       "<w:szCs w:val=\"28\"/></w:rPr><w:t xml:space=\"preserve\"> 2024</w:t></w:r></w:p>",
       to_legacy, 1},
  };
  for (const Case& c : cases) {
    const std::string in = package(c.body);
    auto out = convert_document(in, c.options);
    ASSERT_TRUE(out) << c.what << ": " << out.error();
    EXPECT_EQ(out->report.runs_converted, c.runs) << c.what;
    if (c.want.empty()) {
      EXPECT_EQ(out->bytes, in) << c.what << ": nothing to convert, so every byte stays";
    } else {
      EXPECT_EQ(body_of(out->bytes), c.want) << c.what;
    }
  }
}

TEST(DocxConvert, ALargePartConvertsInPiecesAsInOne) {
  // Over a megabyte of paragraphs, some in a table and a text box: the pieces are
  // converted on several threads and must join into what each paragraph gives alone.
  const std::string one = "<w:p><w:r>" AK "<w:t>\xC3\xB9</w:t></w:r><w:r>" AK "<w:t>KY Kò</w:t></w:r></w:p>";
  // Text before and after the box converts apart from it: a piece cut inside the box
  // would lose the paragraph around it.
  const std::string boxed = "<w:p><w:r>" AK "<w:t>\xC3\xB9</w:t></w:r><w:r><w:drawing><w:txbxContent>" + one +
                            "</w:txbxContent></w:drawing></w:r><w:r>" AK "<w:t>K</w:t></w:r></w:p>";
  const std::string table = "<w:tbl><w:tr><w:tc>" + one + "</w:tc></w:tr></w:tbl>";
  std::string body;
  // The explicit reference return type matters: the loops below tell the kinds apart by address,
  // which a returned copy would not allow. Index 0 is a table, 1 and 2 are boxed, 3 is a plain
  // paragraph, and 21 is a table again, as 7 is tested before 3.
  const auto kind = [&](int i) -> const std::string& { return i % 7 == 0 ? table : i % 3 == 0 ? one : boxed; };
  int paragraphs = 0;
  while (body.size() < (std::size_t{3} << 20)) body += kind(paragraphs++);
  const std::string in = package(body);
  auto out = convert_document(in, {});
  ASSERT_TRUE(out) << out.error();
  // Converts one kind by itself in a package with the same styles. Syllables do not join across
  // paragraphs, so these results put end to end are what the large part has to give, whichever way
  // it was cut.
  const auto alone = [](const std::string& part) { return body_of(convert_document(package(part), {})->bytes); };
  std::string want;
  const std::string a = alone(one), b = alone(boxed), c = alone(table);
  for (int i = 0; i < paragraphs; ++i) want += &kind(i) == &boxed ? b : &kind(i) == &table ? c : a;
  EXPECT_TRUE(body_of(out->bytes) == want);
  std::size_t runs = 0;
  // A boxed paragraph has two runs of text outside the box and two inside; the run that holds the
  // drawing has no text of its own and does not count. The other kinds have the two runs of one.
  for (int i = 0; i < paragraphs; ++i) runs += &kind(i) == &boxed ? 4 : 2;
  EXPECT_EQ(out->report.runs_converted, runs);
}

TEST(DocxConvert, FaultsFarIntoALargePartAreReportedWhereTheyAreAndInOrder) {
  // The part is read in chunks: a fault past the first ones still names its byte in the
  // part, and invalid UTF-8 anywhere comes before malformed XML.
  std::string filler;
  while (filler.size() < (std::size_t{3} << 19)) filler += "<w:p><w:r>" AK "<w:t>KY Kò</w:t></w:r></w:p>";
  const std::string bad_xml = "<w:p><w:r><w:t>a</w:p>";
  // Scans the part in one go and gives the first error, which serves as the reference: the
  // converter, reading in chunks, must report the same text. Reaching the end without a fault
  // gives none.
  const auto whole_scan_error = [](const std::string& xml) {
    XmlScanner sc(xml);
    for (;;) {
      auto t = sc.next();
      if (!t) return t.error();
      if (t->kind == XmlTokenKind::End) return std::string("none");
    }
  };
  const std::string xml_fault = filler + bad_xml + filler;
  // The invalid byte comes after the malformed paragraph and a further stretch of filler of about
  // 1.5 MB, so a converter that stopped at the first fault it met would name the wrong one.
  const std::string utf8_fault = filler + bad_xml + filler + "<w:p><w:r><w:t>\xFF</w:t></w:r></w:p>";
  // The same prefix and closing as package() adds, since positions count from the first byte of
  // the part and not of the body.
  const std::string doc = std::string(ROOT) + xml_fault + "</w:body></w:document>";
  const std::string doc8 = std::string(ROOT) + utf8_fault + "</w:body></w:document>";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {xml_fault, whole_scan_error(doc)},
      {utf8_fault, "invalid UTF-8 at byte " + std::to_string(doc8.find('\xFF'))},
  };
  for (const auto& [body, want] : cases) {
    auto out = convert_document(package(body), {});
    ASSERT_FALSE(out) << want;
    EXPECT_NE(out.error().find(want), std::string::npos) << out.error();
  }
}

TEST(DocxConvert, AParagraphInsideRunPropertiesOrTextIsNone) {
  // Found by fuzzing: converted as paragraphs, their edits fell inside the run's own and
  // the result was no longer well-formed.
  for (std::string_view body : {
           "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"AkrutiOri99\"/><w:p><w:r>" AK "<w:t>K</w:t></w:r></w:p></w:rPr>"
           "<w:t>K</w:t></w:r></w:p>",
           "<w:p><w:r>" AK "<w:t>K<w:p><w:r>" AK "<w:t>K</w:t></w:r></w:p></w:t><w:t>Y</w:t></w:r></w:p>",
       }) {
    auto out = convert_document(package(body), {});
    ASSERT_TRUE(out) << out.error();
    EXPECT_TRUE(convert_document(out->bytes, {})) << body_of(out->bytes);
    // The outer run counts; the run inside the misplaced paragraph does not, although its font is
    // a legacy one.
    EXPECT_EQ(out->report.runs_converted, 1u) << body;
  }
}

TEST(DocxConvert, ReportsTheFontsConvertedAndLeftAlone) {
  auto out = convert_document(package("<w:p><w:r>" AK "<w:t>K</w:t></w:r><w:r><w:t>x</w:t></w:r>"
                                      "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\"/></w:rPr><w:t>y</w:t></w:r></w:p>"),
                              {});
  ASSERT_TRUE(out);
  EXPECT_EQ(out->report.fonts_converted, std::vector<std::string>{"AkrutiOri99"});
  // The run without a font takes Calibri from the theme by way of the defaults. It comes before
  // the Arial run in the body, yet Arial is listed first: the list is sorted and not in order of
  // appearance.
  EXPECT_EQ(out->report.fonts_left_alone, (std::vector<std::string>{"Arial", "Calibri"}));
  EXPECT_EQ(out->report.chars_converted, 1u);
  EXPECT_EQ(document_report_json(out->report),
            "{\"runs_converted\":1,\"chars_converted\":1,\"target_font\":\"Nirmala UI\",\"fonts_converted\":"
            "[\"AkrutiOri99\"],\"fonts_left_alone\":[\"Arial\",\"Calibri\"],\"unrepresentable_count\":0,"
            "\"unrepresentable\":[]}");
}

TEST(DocxConvert, RefusesWhatIsNoWordDocument) {
  struct Bad {
    std::string input;
    DocumentOptions options;
    std::string_view message;
  };
  // The first three inputs fail as packages, the fourth in its XML. In the last two the body is
  // well-formed, so the refusal comes from the options: a Srilipi target without a font name, and
  // a font name holding a line break.
  const std::vector<Bad> cases = {
      {"plain text", {}, "save them as .docx first"},
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(64, '\0'), {}, "save them as .docx first"},
      {test::stored_zip({{"content.xml", "<a/>"}}), {}, "no word/document.xml"},
      {package("<w:p><w:r><w:t>a</w:p>"), {}, "word/document.xml: malformed XML"},
      {package("<w:p/>"), {FontEncoding::Unicode, FontEncoding::Srilipi, "", ""}, "needs the name of the legacy font"},
      {package("<w:p/>"), {FontEncoding::Akruti99, FontEncoding::Unicode, "Bad\nName", ""}, "control character"},
  };
  for (const Bad& b : cases) {
    auto out = convert_document(b.input, b.options);
    ASSERT_FALSE(out) << b.message;
    EXPECT_NE(out.error().find(b.message), std::string::npos) << out.error();
  }
}

std::string slide_of(const std::string& pptx) {
  auto a = read_zip(pptx);
  for (const ZipEntry& e : a->entries)
    if (e.name == "ppt/slides/slide1.xml") {
      const std::string xml = read_zip_entry(e).value();
      const std::size_t b = xml.find("<p:txBody>") + 10;
      return xml.substr(b, xml.rfind("</p:txBody>") - b);
    }
  return {};
}

TEST(PptxConvert, SlideRunsConvertAndKeepTheirOwnFormatting) {
  const auto presentation = [](std::string_view body) {
    return test::stored_zip(
        {{"ppt/presentation.xml", "<p:presentation/>"},
         {"ppt/slides/slide1.xml",
          "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:p=\"p\"><p:cSld><p:spTree>"
          "<p:sp><p:txBody>" +
              std::string(body) + "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>"}});
  };
// The charset belongs to the legacy font, so NU, its replacement, has none: a conversion that kept
// the attribute would fail these cases.
#define AL "<a:latin typeface=\"AkrutiOriSarala-99\" charset=\"2\"/>"
#define NU "<a:latin typeface=\"Nirmala UI\"/><a:ea typeface=\"Nirmala UI\"/><a:cs typeface=\"Nirmala UI\"/>"
#define LA "<a:latin typeface=\"LegacyA\"/><a:ea typeface=\"LegacyA\"/><a:cs typeface=\"LegacyA\"/>"
  const DocumentOptions to_legacy{FontEncoding::Unicode, FontEncoding::Akruti99, "LegacyA", ""};
  // In the first case the sign of the red run takes K from the bold run, which is left with the
  // space and ଘର. In the second a line break stands between sign and K, so they come out as େ and
  // କ, and the K of the slide number field stays as it is. In the third, one run of Odia, English
  // and Odia becomes three with the same language and size but counts once; the bare run after it
  // makes the 2.
  const std::vector<Case> cases = {
      {"a red pre-base sign takes its syllable; the bold word after keeps its own text; fonts go in order",
       "<a:p><a:r><a:rPr lang=\"en-US\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>" AL
       "<a:hlinkClick r:id=\"\"/></a:rPr><a:t>\xC3\xB9</a:t></a:r><a:r><a:rPr b=\"1\" sz=\"2800\">" AL
       "</a:rPr><a:t>K Ne</a:t></a:r></a:p>",
       "<a:p><a:r><a:rPr lang=\"en-US\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>" NU
       "<a:hlinkClick r:id=\"\"/></a:rPr><a:t>କେ</a:t></a:r><a:r><a:rPr b=\"1\" sz=\"2800\">" NU
       "</a:rPr><a:t> ଘର</a:t></a:r></a:p>",
       {}, 2},
      {"a line break and a field end the text; theme fonts stay",
       "<a:p><a:r><a:rPr/><a:t>K</a:t></a:r><a:r><a:rPr>" AL "</a:rPr><a:t>\xC3\xB9</a:t></a:r><a:br/>"
       "<a:r><a:rPr>" AL "</a:rPr><a:t>K</a:t></a:r><a:fld type=\"slidenum\"><a:t>K</a:t></a:fld>"
       "<a:r><a:rPr><a:latin typeface=\"+mn-lt\"/></a:rPr><a:t>K</a:t></a:r></a:p>",
       "<a:p><a:r><a:rPr/><a:t>K</a:t></a:r><a:r><a:rPr>" NU "</a:rPr><a:t>େ</a:t></a:r><a:br/>"
       "<a:r><a:rPr>" NU "</a:rPr><a:t>କ</a:t></a:r><a:fld type=\"slidenum\"><a:t>K</a:t></a:fld>"
       "<a:r><a:rPr><a:latin typeface=\"+mn-lt\"/></a:rPr><a:t>K</a:t></a:r></a:p>",
       {}, 2},
      {"from Unicode an Odia run mixing English is split; a run without properties gets them",
       "<a:p><a:r><a:rPr lang=\"or-IN\" sz=\"2400\"/><a:t>କେ and କ</a:t></a:r><a:r><a:t>କ</a:t></a:r></a:p>",
       "<a:p><a:r><a:rPr lang=\"or-IN\" sz=\"2400\">" LA "</a:rPr><a:t>\xC3\xB9K</a:t></a:r><a:r>"
       "<a:rPr lang=\"or-IN\" sz=\"2400\"/><a:t> and </a:t></a:r><a:r><a:rPr lang=\"or-IN\" sz=\"2400\">" LA
       "</a:rPr><a:t>K</a:t></a:r><a:r><a:rPr>" LA "</a:rPr><a:t>K</a:t></a:r></a:p>",
       to_legacy, 2},
  };
  for (const Case& c : cases) {
    auto out = convert_document(presentation(c.body), c.options);
    ASSERT_TRUE(out) << c.what << ": " << out.error();
    EXPECT_EQ(out->report.runs_converted, c.runs) << c.what;
    EXPECT_EQ(slide_of(out->bytes), c.want) << c.what;
  }
}

std::string entry_of(const std::string& package, std::string_view name) {
  auto a = read_zip(package);
  for (const ZipEntry& e : a->entries)
    if (e.name == name) return read_zip_entry(e).value();
  return {};
}

// A cell of type s does not hold its text: it names a shared string by index and a format, and the
// format names the font. So a plain shared string can be converted only when the cells that show
// it agree on a legacy font; a run inside a string can name its own.
TEST(XlsxConvert, StringsConvertWithTheFontOfTheirCellsAndFormulasStay) {
  constexpr std::string_view NS = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  // Format 0 leads to Calibri and format 1 to the Akruti font; a cell without s has format 0.
  const std::string styles = "<styleSheet " + std::string(NS) +
                             "><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
                             "<font><b/><name val=\"AkrutiOriSarala-99\"/><charset val=\"2\"/></font></fonts>"
                             "<cellXfs count=\"2\"><xf fontId=\"0\"/><xf fontId=\"1\"/></cellXfs></styleSheet>";
  // String 0 is shown by A1 in Akruti, string 1 by B1 in Calibri. String 2 is shown by D1 in
  // Akruti and by E1 in Calibri, so converting it would spoil one of them. C1 holds its text
  // inline, and F1 is a formula whose stored result would no longer match it if converted.
  const std::string sheet = "<worksheet " + std::string(NS) +
                            "><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>"
                            "<c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" s=\"1\" t=\"inlineStr\"><is><t>K</t></is></c>"
                            "<c r=\"D1\" s=\"1\" t=\"s\"><v>2</v></c><c r=\"E1\" t=\"s\"><v>2</v></c>"
                            "<c r=\"F1\" s=\"1\" t=\"str\"><f>\"K\"&amp;\"Y\"</f><v>KY</v></c></row></sheetData></worksheet>";
  // Styles and sheet are the same for both directions and just the strings vary, so indexes in the
  // sheet may point past the end of a shorter list.
  const auto workbook = [&](std::string_view strings) {
    return test::stored_zip({{"xl/workbook.xml", "<workbook/>"},
                             {"xl/styles.xml", styles},
                             {"xl/worksheets/sheet1.xml", sheet},
                             {"xl/sharedStrings.xml", "<sst " + std::string(NS) + ">" + std::string(strings) + "</sst>"}});
  };
  // Legacy to Unicode: the strings of Akruti cells and the runs in Akruti, not those of
  // Calibri cells (the last string is in no cell: the default format's font) nor one that
  // cells of both fonts show; the styles' Akruti font is renamed.
  const std::string in = workbook(
      "<si><t>KY</t></si><si><t>KY</t></si><si><t>KY</t></si>"
      "<si><r><rPr><b/><rFont val=\"AkrutiOriSarala-99\"/><charset val=\"2\"/></rPr><t>\xC3\xB9</t></r>"
      "<r><rPr><color rgb=\"FFFF0000\"/></rPr><t>K</t></r></si>");
  auto out = convert_document(in, {});
  ASSERT_TRUE(out) << out.error();
  // KY of string 0 becomes କଣ. The last string is judged run by run: the first names Akruti and
  // loses its charset along with the font, the second names no font, falls back to Calibri and
  // keeps K.
  EXPECT_EQ(entry_of(out->bytes, "xl/sharedStrings.xml"),
            "<sst " + std::string(NS) + "><si><t>କଣ</t></si><si><t>KY</t></si><si><t>KY</t></si>"
            "<si><r><rPr><b/><rFont val=\"Nirmala UI\"/></rPr><t>େ</t></r><r><rPr><color rgb=\"FFFF0000\"/></rPr>"
            "<t>K</t></r></si></sst>");
  const std::string sheet_out = entry_of(out->bytes, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet_out.find("<is><t>କ</t></is>"), std::string::npos) << sheet_out;
  EXPECT_NE(sheet_out.find("<f>\"K\"&amp;\"Y\"</f><v>KY</v>"), std::string::npos) << "formulas stay";
  EXPECT_NE(entry_of(out->bytes, "xl/styles.xml").find("<font><b/><name val=\"Nirmala UI\"/></font>"),
            std::string::npos);
  EXPECT_EQ(out->report.fonts_left_alone, (std::vector<std::string>{"(cells of several fonts)", "Calibri"}));

  // Unicode to legacy: the Odia of a plain string goes into a run of the legacy font, the
  // English keeps the cell's font; the styles stay.
  auto back = convert_document(workbook("<si><t>କେ and</t></si>"),
                               {FontEncoding::Unicode, FontEncoding::Akruti99, "LegacyA", ""});
  ASSERT_TRUE(back) << back.error();
  // A plain string has no run to carry a font, so its t is replaced by runs. The second run has no
  // properties and so keeps the font of the cell; its text now starts with a space and needs
  // xml:space.
  EXPECT_EQ(entry_of(back->bytes, "xl/sharedStrings.xml"),
            "<sst " + std::string(NS) + "><si><r><rPr><rFont val=\"LegacyA\"/></rPr><t>\xC3\xB9K</t></r>"
            "<r><t xml:space=\"preserve\"> and</t></r></si></sst>");
  EXPECT_EQ(entry_of(back->bytes, "xl/styles.xml"), styles);
}

// This OpenDocument text takes its fonts from named styles that it refers to. Toward Unicode the
// styles are rewritten and the text changes where it stands; toward legacy, new spans with a new
// style are put around the Odia.
TEST(OdfConvert, TextOfTheSourceFontConvertsWhereItStandsAndItsStylesFollow) {
  constexpr std::string_view NS =
      "xmlns:office=\"o\" xmlns:style=\"s\" xmlns:text=\"t\" xmlns:fo=\"f\" xmlns:svg=\"v\"";
  // The font is reached in two steps: the paragraph style Akruti names the face Ak, and the face
  // declares the family. The style itself never mentions the legacy family, so the declaration has
  // to be looked up.
  const std::string styles =
      "<office:document-styles " + std::string(NS) +
      "><office:font-face-decls><style:font-face style:name=\"Ak\" svg:font-family=\"AkrutiOriSarala-99\"/>"
      "</office:font-face-decls><office:styles><style:style style:name=\"Akruti\" style:family=\"paragraph\">"
      "<style:text-properties style:font-name=\"Ak\" fo:font-size=\"16pt\"/></style:style></office:styles>"
      "</office:document-styles>";
  // One paragraph mixes direct text, a bold span without a font, a space element, an escaped
  // ampersand and a span in Arial. The bold span has to inherit its font from the paragraph. The
  // second paragraph has no style, so no font is known for it and its KY stays.
  const std::string content =
      "<office:document-content " + std::string(NS) +
      "><office:automatic-styles><style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
      "fo:font-weight=\"bold\"/></style:style><style:style style:name=\"T2\" style:family=\"text\">"
      "<style:text-properties fo:font-family=\"Arial\"/></style:style></office:automatic-styles><office:body>"
      "<office:text><text:p text:style-name=\"Akruti\">N<text:span text:style-name=\"T1\">e</text:span>K\xC3\xAA"
      "<text:s/>&amp;<text:span text:style-name=\"T2\">KY</text:span></text:p><text:p>KY</text:p></office:text>"
      "</office:body></office:document-content>";
  const std::string in = test::stored_zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                           {"content.xml", content},
                                           {"styles.xml", styles}});
  auto out = convert_document(in, {});
  ASSERT_TRUE(out) << out.error();
  const std::string c = entry_of(out->bytes, "content.xml");
  // The ampersand is a glyph code in this font: the entity is decoded before the conversion and
  // gives ଌ. Spans and the space element stay where they were.
  EXPECT_NE(c.find("<text:p text:style-name=\"Akruti\">ଘ<text:span text:style-name=\"T1\">ର</text:span>କୁ<text:s/>"
                   "ଌ<text:span text:style-name=\"T2\">KY</text:span></text:p><text:p>KY</text:p>"),
            std::string::npos)
      << c;
  EXPECT_NE(c.find("<style:text-properties fo:font-weight=\"bold\" style:font-weight-complex=\"bold\"/>"),
            std::string::npos)
      << "a span's bold goes to the complex-script bold: " << c;
  const std::string st = entry_of(out->bytes, "styles.xml");
  // Odia in Unicode is shown with the complex-script properties, so font and size are written
  // there as well, with the language; the 16pt is carried over from fo:font-size.
  EXPECT_NE(st.find("<style:text-properties style:font-name=\"Nirmala UI\" fo:font-size=\"16pt\" "
                    "style:font-name-complex=\"Nirmala UI\" style:language-complex=\"or\" style:country-complex=\"IN\" "
                    "style:font-size-complex=\"16pt\"/>"),
            std::string::npos)
      << st;
  EXPECT_NE(st.find("<style:font-face style:name=\"Nirmala UI\""), std::string::npos) << st;
  EXPECT_EQ(out->report.runs_converted, 4u);  // the text on either side of the space converts apart
  EXPECT_EQ(out->report.fonts_left_alone, std::vector<std::string>{"Arial"});

  // From Unicode the Odia goes into spans of the legacy font, sized and weighted as the
  // complex-script properties had it; the English between stays as it was.
  const std::string uni =
      "<office:document-content " + std::string(NS) +
      "><office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\"><style:text-properties "
      "style:font-size-complex=\"18pt\" fo:font-size=\"12pt\"/></style:style></office:automatic-styles>"
      "<office:body><office:text><text:p text:style-name=\"P1\">କେ (Odia) ଘର</text:p></office:text></office:body>"
      "</office:document-content>";
  auto legacy = convert_document(test::stored_zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                                   {"content.xml", uni}}),
                                 {FontEncoding::Unicode, FontEncoding::Akruti99, "LegacyA", ""});
  ASSERT_TRUE(legacy) << legacy.error();
  const std::string l = entry_of(legacy->bytes, "content.xml");
  // Both stretches of Odia share one new style, as they need the same properties, and ଘର after the
  // English comes out as Ne. The spaces around (Odia) stay outside the spans.
  EXPECT_NE(l.find("<text:p text:style-name=\"P1\"><text:span text:style-name=\"QuillmarkLegacy1\">\xC3\xB9K</text:span>"
                   " (Odia) <text:span text:style-name=\"QuillmarkLegacy1\">Ne</text:span></text:p>"),
            std::string::npos)
      << l;
  // The size is the complex-script 18pt, at which the Odia was shown, and not the 12pt of the
  // paragraph's Latin text, which a span without a size would inherit.
  EXPECT_NE(l.find("<office:automatic-styles><style:style style:name=\"QuillmarkLegacy1\" style:family=\"text\">"
                   "<style:text-properties style:font-name=\"LegacyA\" fo:font-size=\"18pt\"/></style:style>"),
            std::string::npos)
      << l;
}

}  // namespace
}  // namespace quillmark
