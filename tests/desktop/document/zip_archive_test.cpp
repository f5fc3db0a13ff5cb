/*
 * Checks reading, checking and rewriting of zip archives held in memory. Most tests build an
 * archive with stored_zip, in some cases damage chosen header bytes, and pass it to read_zip;
 * contents are then read whole with read_zip_entry or piecewise with ZipEntryReader. Rewriting
 * goes through deflate_entry and write_zip, and the result is read back to prove the round trip.
 * The parsed entries are views, so the string holding an archive has to outlive them.
 */
#include "desktop/document/zip_archive.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "tests/desktop/document/zip_fixture.hpp"

namespace quillmark {
namespace {

using test::stored_zip;

// Overwrites four bytes in little-endian order, as zip headers store numbers: 999 is 0x3E7 and
// becomes E7 03 00 00. The string is not lengthened, so all four positions must already exist.
void put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Start of the first central directory header. Tests add the field offsets of the zip format to
// it: 8 for the flags, 10 for the method, 24 for the uncompressed size.
std::size_t central(const std::string& z) { return z.find("PK\x01\x02"); }
// The first entry's name, in both its headers.
void rename(std::string& z, std::string_view to) {
  // The new name part must also be five bytes long, or the name lengths and offsets recorded in
  // the headers would no longer fit. Stepping on by its size keeps the search from matching inside
  // what was just written.
  for (std::size_t at = 0; (at = z.find("word/", at)) != std::string::npos; at += to.size()) z.replace(at, 5, to);
}

TEST(ZipArchive, ReplacedEntriesAreDeflatedAndTheOthersCopiedAsTheyWere) {
  const std::string base = stored_zip({{"a.txt", "alpha"}, {"b.xml", std::string(5000, 'x')}});
  auto a = read_zip(base);
  ASSERT_TRUE(a) << a.error();
  // One slot per entry, in the order of the archive: an empty slot keeps the entry as it is, a
  // filled one replaces its content.
  std::vector<std::optional<DeflatedEntry>> rep(2);
  const std::string y(9000, 'y');
  rep[1] = deflate_entry(std::span(&y, 1));
  auto out = write_zip(*a, rep);
  ASSERT_TRUE(out);
  auto b = read_zip(*out);
  ASSERT_TRUE(b) << b.error();
  ASSERT_EQ(b->entries.size(), 2u);
  EXPECT_EQ(b->entries[0].data, a->entries[0].data);
  EXPECT_EQ(b->entries[0].method, 0);
  EXPECT_EQ(b->entries[1].method, 8);
  EXPECT_LT(b->entries[1].compressed_size, 9000u);
  EXPECT_EQ(read_zip_entry(b->entries[1]).value(), std::string(9000, 'y'));
  EXPECT_EQ(read_zip_entry(b->entries[0]).value(), "alpha");
}

// Each case damages a fresh copy of a valid archive in one way, or leaves it whole and tightens
// the limits, and expects read_zip itself to fail. ZipLimits takes the number of entries first and
// the size cap second: {100, 3} allows both entries but not the four bytes of <a/>, while {1, 1 <<
// 20} fails on the second entry.
TEST(ZipArchive, RefusesWhatItCannotReadSafely) {
  const std::string base = stored_zip({{"word/document.xml", "<a/>"}, {"x", "12345"}});
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* message;
    ZipLimits limits;
  };
  const std::vector<Case> cases = {
      {"too short", [](std::string& z) { z = "PK\x05\x06"; }, "damaged", {}},
      {"truncated", [](std::string& z) { z.resize(z.size() / 2); }, "no end of central directory", {}},
      {"encrypted", [](std::string& z) { z[central(z) + 8] = 1; }, "encrypted", {}},
      {"unknown method", [](std::string& z) { z[central(z) + 10] = 12; }, "compression method 12", {}},
      {"zip64 sizes without their field", [](std::string& z) { put32(z, central(z) + 24, 0xFFFFFFFF); },
       "no zip64 field", {}},
      {"zip64 locator",
       [](std::string& z) {
         const std::size_t end = z.rfind("PK\x05\x06");
         std::string loc("PK\x06\x07", 4);
         // A locator is 20 bytes long. The zeros after its signature point to offset 0, where a
         // local header stands instead of a zip64 end record.
         loc.resize(20, '\0');
         z.insert(end, loc);
         // The end record moved by 20 bytes, so it is searched for again. Its field at 16 holds
         // the start of the central directory, which lies before the insertion and has not moved.
         put32(z, z.rfind("PK\x05\x06") + 16, static_cast<std::uint32_t>(central(z)));
       },
       "zip64 end record is missing", {}},
      {"a name climbing out", [](std::string& z) { rename(z, "../.."); }, "points outside", {}},
      {"an absolute name", [](std::string& z) { rename(z, "/word"); }, "points outside", {}},
      {"a drive name", [](std::string& z) { rename(z, "C:/wo"); }, "points outside", {}},
      {"a climb behind backslashes", [](std::string& z) { rename(z, "w\\..\\"); },
       "points outside", {}},
      {"over the cap", [](std::string&) {}, "larger than", ZipLimits{100, 3}},
      {"too many entries", [](std::string&) {}, "too many entries", ZipLimits{1, 1 << 20}},
      {"local header gone", [](std::string& z) { z[0] = 'X'; }, "local header", {}},
      {"central directory out of bounds", [](std::string& z) { put32(z, z.rfind("PK\x05\x06") + 16, 0x7FFFFFF); },
       "out of bounds", {}},
  };
  for (const Case& c : cases) {
    std::string z = base;
    c.damage(z);
    auto a = read_zip(z, c.limits);
    ASSERT_FALSE(a) << c.what;
    // Matching a part of the message proves that the intended check refused the archive, not some
    // other one.
    EXPECT_NE(a.error().find(c.message), std::string::npos) << c.what << ": " << a.error();
  }
}

TEST(ZipArchive, ChecksEveryEntryReadAgainstItsCrcAndSize) {
  std::string z = stored_zip({{"a", "hello"}});
  // A local header has 30 fixed bytes and the name takes one more, so this changes the content
  // while the recorded CRC stays that of hello. read_zip still succeeds, because contents are
  // checked when an entry is read.
  z[30 + 1] = 'j';  // "hjllo"
  auto a = read_zip(z);
  ASSERT_TRUE(a);
  auto e = read_zip_entry(a->entries[0]);
  ASSERT_FALSE(e);
  EXPECT_NE(e.error().find("CRC-32"), std::string::npos);

  // A deflated entry that says it is shorter than it inflates to.
  const std::string small = stored_zip({{"b", "x"}});
  auto good = read_zip(small);  // views into small
  const std::string q(1000, 'q');
  std::vector<std::optional<DeflatedEntry>> rep{deflate_entry(std::span(&q, 1))};
  std::string deflated = write_zip(*good, rep).value();
  // And one that says it is longer, or shorter: both are refused, read whole or in chunks.
  for (std::uint32_t stated : {999u, 1001u}) {
    // Only the size in the central directory changes; the data still inflates to 1000 bytes. Both
    // rounds overwrite the same field, so the second does not build on the first.
    put32(deflated, central(deflated) + 24, stated);
    auto d = read_zip(deflated);
    ASSERT_TRUE(d);
    EXPECT_FALSE(read_zip_entry(d->entries[0])) << stated;
    ZipEntryReader reader(d->entries[0]);
    std::string got;
    // False means there is more to read, true means the end was reached, and an error ends the
    // loop as well. The check after the loop therefore asks whether done holds an error, not
    // whether its value is false.
    std::expected<bool, std::string> done = false;
    while (done && !*done) done = reader.read(got, 7);
    EXPECT_FALSE(done) << stated;
  }
}

TEST(ZipArchive, LargeTextsDeflateInBlocksThatJoinIntoOneStream) {
  // Pieces of odd sizes, over the size that is compressed in parallel blocks.
  std::vector<std::string> pieces;
  std::string whole;
  // Piece sizes grow from 300000 by 7919 each, which takes 25 pieces and 9875700 bytes to pass the
  // 9 MiB mark.
  for (int i = 0; whole.size() < (std::size_t{9} << 20); ++i) {
    std::string p(static_cast<std::size_t>(300000 + 7919 * i), static_cast<char>('a' + i % 26));
    // Every 97th byte gets a value that depends on its position, so a piece is not one long run of
    // the same letter.
    for (std::size_t k = 0; k < p.size(); k += 97) p[k] = static_cast<char>(k * 31);
    whole += p;
    pieces.push_back(std::move(p));
  }
  // An empty last piece adds no bytes, and the stream must still end correctly after it.
  pieces.emplace_back();
  const std::string base = stored_zip({{"big", "x"}});
  auto a = read_zip(base);
  std::vector<std::optional<DeflatedEntry>> rep{deflate_entry(pieces)};
  EXPECT_EQ(rep[0]->crc32, crc32_of(whole));
  EXPECT_EQ(rep[0]->size, whole.size());
  const std::string out = write_zip(*a, rep).value();
  auto b = read_zip(out);
  ASSERT_TRUE(b);
  // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
  EXPECT_TRUE(read_zip_entry(b->entries[0]).value() == whole);
  // Read in chunks of an odd size, it is the same.
  ZipEntryReader reader(b->entries[0]);
  std::string chunks;
  std::expected<bool, std::string> done = false;
  while (done && !*done) done = reader.read(chunks, 70001);
  ASSERT_TRUE(done) << done.error();
  EXPECT_TRUE(chunks == whole);
}

TEST(ZipArchive, ReadsZip64RecordsAndWritesThemAsPlainFields) {
  // Python's zipfile with every size in zip64 records and a zip64 end record.
  const std::string z64(
      "\x50\x4b\x03\x04\x2d\x00\x00\x00\x00\x00\xeb\x14\x25\x5e\x2b\x84\x26\x12\xff\xff\xff\xff\xff\xff\xff\xff"
      "\x05\x00\x14\x00\x61\x2e\x78\x6d\x6c\x01\x00\x10\x00\x04\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00"
      "\x00\x00\x00\x00\x3c\x78\x2f\x3e\x50\x4b\x01\x02\x2d\x03\x2d\x00\x00\x00\x00\x00\xeb\x14\x25\x5e\x2b"
      "\x84\x26\x12\xff\xff\xff\xff\xff\xff\xff\xff\x05\x00\x14\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01"
      "\x00\x00\x00\x00\x61\x2e\x78\x6d\x6c\x01\x00\x10\x00\x04\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00"
      "\x00\x00\x00\x00\x50\x4b\x06\x06\x2c\x00\x00\x00\x00\x00\x00\x00\x2d\x00\x2d\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x47\x00\x00\x00\x00\x00"
      "\x00\x00\x3b\x00\x00\x00\x00\x00\x00\x00\x50\x4b\x06\x07\x00\x00\x00\x00\x82\x00\x00\x00\x00\x00\x00"
      "\x00\x01\x00\x00\x00\x50\x4b\x05\x06\x00\x00\x00\x00\x01\x00\x01\x00\x47\x00\x00\x00\x3b\x00\x00\x00"
      "\x00\x00",
      228);
  auto a = read_zip(z64);
  ASSERT_TRUE(a) << a.error();
  ASSERT_EQ(a->entries.size(), 1u);
  EXPECT_EQ(a->entries[0].uncompressed_size, 4u);
  EXPECT_EQ(read_zip_entry(a->entries[0]).value(), "<x/>");
  // With no replacement slots at all, every entry is carried over.
  const std::string again = write_zip(*a, {}).value();
  // This is how a zip64 extra field with two 8-byte sizes begins: id 1, length 16. The explicit
  // length is needed because the literal contains zero bytes.
  EXPECT_EQ(again.find(std::string("\x01\x00\x10\x00", 4)), std::string::npos) << "no zip64 record is written";
  auto b = read_zip(again);
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(read_zip_entry(b->entries[0]).value(), "<x/>");
}

TEST(ZipArchive, RefusesRepeatedNames) {
  // The archive is a temporary that is gone after this statement, which is fine here since only
  // the error text is used afterwards.
  auto a = read_zip(stored_zip({{"a", "1"}, {"a", "2"}}));
  ASSERT_FALSE(a);
  EXPECT_NE(a.error().find("repeated"), std::string::npos);
}

}  // namespace
}  // namespace quillmark
