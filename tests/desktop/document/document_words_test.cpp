// The words of a file to learn from: text files in their encodings, and documents whose
// legacy-font runs convert first.
#include "desktop/document/document_words.hpp"

#include <gtest/gtest.h>

#include "core/converter.hpp"
#include "tests/desktop/document/zip_fixture.hpp"

namespace quillmark {
namespace {

using Words = std::vector<std::string>;

// A package of just two parts, without styles, so a run's font comes from its own properties or
// from nowhere.
std::string docx(std::string_view body) {
  return test::stored_zip(
      {{"[Content_Types].xml", "<Types/>"},
       {"word/document.xml",
        "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body>" +
            std::string(body) + "</w:body></w:document>"}});
}

// An empty font leaves the run properties out. The text carries xml:space, since a run of one
// space has to part words.
std::string run(std::string_view font, std::string_view text) {
  std::string r = "<w:r>";
  if (!font.empty()) r += "<w:rPr><w:rFonts w:ascii=\"" + std::string(font) + "\" w:hAnsi=\"" + std::string(font) + "\"/></w:rPr>";
  return r + "<w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>";
}

TEST(DocumentWords, TextFilesInTheirEncodings) {
  EXPECT_EQ(document_words("\xEF\xBB\xBFଭଉଣୀ ଘର\r\n").value().words, (Words{"ଭଉଣୀ", "ଘର"}));
  // UTF-16, both byte orders (ଘ is U+0B18).
  EXPECT_EQ(document_words(std::string("\xFF\xFE\x18\x0B", 4)).value().words, Words{"ଘ"});
  EXPECT_EQ(document_words(std::string("\xFE\xFF\x0B\x18", 4)).value().words, Words{"ଘ"});
  const auto bad = document_words("ଘର \xC0 ");
  ASSERT_FALSE(bad);
  // The offset counts bytes from 0: two letters of three bytes each, then the space at 6, put the
  // bad byte at 7.
  EXPECT_NE(bad.error().find("not UTF-8 text (byte 7)"), std::string::npos) << bad.error();
  EXPECT_FALSE(document_words(std::string(MAX_LEARN_FILE_BYTES + 1, 'a')));
}

TEST(DocumentWords, LegacyRunsConvertAndRunsOfOneWordJoin) {
  // The legacy text is made with the converter's own reverse direction, so the test needs no glyph
  // codes and shows that the words survive the round trip.
  const std::string akruti = unicode_to_akruti("ଭଉଣୀ", FontEncoding::Akruti99);
  const std::string shree = unicode_to_akruti("ଗୋଲାପ", FontEncoding::Srilipi);
  const std::string body =
      "<w:p>" + run("AkrutiOri99", akruti) + run("", " ") + run("Shree-Ori C", shree) + "</w:p>" +
      // One word in two runs; paragraphs and tabs part words.
      "<w:p>" + run("Nirmala UI", "ସମ") + run("Arial", "ସ୍ତ") + "</w:p><w:p>" + run("", "ଆଜି") +
      "</w:p><w:p><w:r><w:t>କାଲି</w:t><w:tab/><w:t>ଘର</w:t></w:r></w:p>";
  const auto words = document_words(docx(body));
  ASSERT_TRUE(words) << words.error();
  // ସମ and ସ୍ତ stand in runs of different fonts and still make one word, as nothing parts them
  // inside the paragraph.
  EXPECT_EQ(words->words, (Words{"ଭଉଣୀ", "ଗୋଲାପ", "ସମସ୍ତ", "ଆଜି", "କାଲି", "ଘର"}));
}

TEST(DocumentWords, WhatTheConverterRefusesIsRefused) {
  EXPECT_FALSE(document_words(test::stored_zip({{"a.txt", "x"}})));
  EXPECT_FALSE(document_words(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest"));
}

}  // namespace
}  // namespace quillmark
