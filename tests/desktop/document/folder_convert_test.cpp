/*
 * Builds small folder trees in a scratch directory, runs convert_folder over them, and holds the
 * returned report against what ends up on disk. The inputs mix files that convert, files that are
 * left alone and one that is damaged, so one run exercises each outcome. Further runs cover the
 * bytes option and output folders that overlap the input.
 */
#include "desktop/document/folder_convert.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/desktop/document/zip_fixture.hpp"
#include "tests/desktop/scoped_env.hpp"

namespace quillmark {
namespace {

namespace fs = std::filesystem;
using testing_support::ScratchDir;

// The stream is a temporary, so the file is flushed and closed when the statement ends and a
// conversion started next sees all its bytes.
void put(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string docx(std::string_view text) {
  return test::stored_zip(
      {{"word/document.xml",
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
        "<w:rPr><w:rFonts w:ascii=\"AkrutiOri99\"/></w:rPr><w:t>" +
            std::string(text) + "</w:t></w:r></w:p></w:body></w:document>"}});
}

TEST(FolderConvert, EveryDocumentAndTextFileIntoTheSameTreeAndOneFailureStopsNothing) {
  ScratchDir dir;
  const fs::path in = dir.path() / "in", out = in / "converted";  // the output inside the input
  put(in / "a.docx", docx("KY"));
  put(in / "sub" / "deep" / "b.txt", "KY");
  put(in / "sub" / "old.txt", "\xF9K");  // 8-bit legacy text
  put(in / "img.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\x01'));
  put(in / "broken.docx", "PK\x05\x06");
  put(in / "other.zip", test::stored_zip({{"x.txt", "x"}}));
  put(out / "stale.txt", "KY");  // in the output folder: never an input
  std::size_t calls = 0, last_total = 0;
  auto r = convert_folder(testing_support::path_utf8(in), testing_support::path_utf8(out), FolderOptions{},
                          [&](std::size_t, std::size_t total) { ++calls, last_total = total; });
  ASSERT_TRUE(r) << r.error();
  // a.docx and b.txt convert; img.png, other.zip and, without the bytes option, old.txt are left
  // alone; broken.docx fails. That makes six, so stale.txt is not even counted.
  EXPECT_EQ(r->converted, 2u);
  EXPECT_EQ(r->left_alone, 3u);
  EXPECT_EQ(r->failed, 1u);
  EXPECT_EQ(calls, 6u);
  EXPECT_EQ(last_total, 6u);
  ASSERT_EQ(r->files.size(), 6u);
  // The indexes rely on path order: a.docx, broken.docx, img.png, other.zip, then the two under
  // sub.
  EXPECT_EQ(r->files[1].path, "broken.docx");
  EXPECT_EQ(r->files[1].outcome, FileOutcome::Failed);
  EXPECT_NE(r->files[1].why.find("damaged zip"), std::string::npos);
  EXPECT_EQ(r->files[3].why, "not a document of a kind that converts");
  EXPECT_EQ(testing_support::read_file(out / "sub" / "deep" / "b.txt").value(), "କଣ");
  EXPECT_TRUE(convert_document(testing_support::read_file(out / "a.docx").value(), {}).has_value());
  EXPECT_FALSE(fs::exists(out / "img.png"));
  // This folder would appear if the walk entered the output folder and wrote a copy of stale.txt.
  EXPECT_FALSE(fs::exists(out / "converted"));
  EXPECT_EQ(folder_report_summary(*r).substr(0, 42), "Converted 2 files, left 3 alone, 1 failed.");

  // With --bytes the 8-bit text converts too.
  FolderOptions bytes;
  bytes.bytes = true;
  auto again = convert_folder(testing_support::path_utf8(in / "sub"), dir.utf8() + "/out2", bytes);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->converted, 2u);
  EXPECT_EQ(testing_support::read_file(dir.path() / "out2" / "old.txt").value(), "କେ");
}

TEST(FolderConvert, RefusesToWriteOverTheInput) {
  ScratchDir dir;
  put(dir.path() / "a.txt", "KY");
  // The same folder twice, or a file as the input, fails the whole call; the clash further down
  // fails one file and still returns a report.
  EXPECT_FALSE(convert_folder(dir.utf8(), dir.utf8(), {}));
  EXPECT_FALSE(convert_folder(dir.utf8() + "/a.txt", dir.utf8() + "/o", {}));
  // The output folder above the input: the copy of x/x/a.txt would land on x/a.txt.
  put(dir.path() / "x" / "a.txt", "K");
  put(dir.path() / "x" / "x" / "a.txt", "KY");
  auto r = convert_folder(dir.utf8() + "/x", dir.utf8(), {});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->failed, 1u);
  EXPECT_EQ(r->files[1].why, "its copy would replace an input");
  // Still the unconverted text, so the refused copy did not touch the input.
  EXPECT_EQ(testing_support::read_file(dir.path() / "x" / "a.txt").value_or(""), "K");
}

}  // namespace
}  // namespace quillmark
