/*
 * Runs the scanner over whole documents given as literals and checks three things: well-formed XML
 * reaches End without an error, malformed XML stops with an error naming the reason, and token
 * spans cover the input without gaps. The first two go through one helper that pulls tokens until
 * End or the first error.
 */
#include "desktop/document/xml_scan.hpp"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

// An error ends the scan at once and its text is passed on. End is not counted.
std::expected<std::size_t, std::string> scan_all(std::string_view xml) {
  XmlScanner sc(xml);
  std::size_t tokens = 0;
  for (;;) {
    auto t = sc.next();
    if (!t) return std::unexpected(t.error());
    if (t->kind == XmlTokenKind::End) return tokens;
    ++tokens;
  }
}

TEST(XmlScan, AcceptsWhatOfficePartsHold) {
  for (std::string_view ok : {
           "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<a b='1' c=\"&amp;&#x41;&#66;\"/>",
           "\xEF\xBB\xBF<?xml version=\"1.0\"?><a><!-- c --><?pi x?><b>t&lt;</b><![CDATA[<x>]]></a>",
           "<w:p xmlns:w=\"u\"><w:t xml:space=\"preserve\"> a </w:t></w:p>\n",
       }) {
    // The streamed operands are evaluated just when the check fails, so error() is not called on a
    // scan that succeeded.
    EXPECT_TRUE(scan_all(ok)) << ok << ": " << scan_all(ok).error();
  }
}

TEST(XmlScan, RefusesMalformedParts) {
  struct Case {
    std::string_view xml, message;
  };
  // Each message is a fragment, and it shows which rule refused the input: the DOCTYPE case must
  // fail at the declaration itself, not later at &e;.
  for (const Case& c : std::initializer_list<Case>{
           {"", "no root"},
           {"<a>", "not closed"},
           {"<a></b>", "does not match"},
           {"<a><b></a></b>", "does not match"},
           {"<a b=1/>", "not quoted"},
           {"<a b='1' b='2'/>", "repeated attribute"},
           {"<a b='1'c='2'/>", "separated"},
           {"<a b='<'/>", "bad attribute value"},
           {"<a>&nope;</a>", "reference"},
           {"<a>&#0;</a>", "reference"},
           {"<a>&#xD800;</a>", "reference"},
           {"<a>& b</a>", "reference"},
           {"<a>]]></a>", "]]>"},
           {"<!DOCTYPE a [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><a>&e;</a>", "document type"},
           {"<a/><b/>", "second root"},
           {"x<a/>", "outside the root"},
           {"<a/> <?xml version='1.0'?>", "declaration"},
           {"<a><!-- x</a>", "comment"},
           {"<a", "tag not closed"},
           {"<1a/>", "bad tag name"},
       }) {
    auto r = scan_all(c.xml);
    ASSERT_FALSE(r) << c.xml;
    EXPECT_NE(r.error().find(c.message), std::string::npos) << c.xml << ": " << r.error();
  }
}

// Spans are half-open offsets into the input. Joining them in token order gives back the same
// bytes, so a gap, an overlap or a dropped character would show.
TEST(XmlScan, GivesSpansThatCutThePartBack) {
  const std::string_view xml = "<r a=\"x\"><t>k&amp;v</t><e/></r>";
  XmlScanner sc(xml);
  std::string joined;
  std::vector<std::string> names;
  for (;;) {
    auto t = sc.next();
    ASSERT_TRUE(t);
    if (t->kind == XmlTokenKind::End) break;
    joined += xml.substr(t->begin, t->end - t->begin);
    if (t->kind == XmlTokenKind::Text) {
      EXPECT_EQ(decode_xml_text(t->raw_text).value(), "k&v");
    }
    if (t->kind == XmlTokenKind::StartTag) names.emplace_back(t->name);
  }
  EXPECT_EQ(joined, xml);
  EXPECT_EQ(names, (std::vector<std::string>{"r", "t", "e"}));
  EXPECT_EQ(escape_xml("a<&>\"b"), "a&lt;&amp;&gt;&quot;b");
}

}  // namespace
}  // namespace quillmark
