#pragma once
// A strict reader and writer of the zip container, enough for office documents: stored
// and deflated entries, one disk, no encryption; zip64 records are read (an office
// document is far below their sizes) and written as the 32-bit fields they stand for.
// Entries that are not replaced are copied with their compressed bytes as they were.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

struct ZipLimits {
  std::size_t max_entries = 20000;
  // Uncompressed size of any one entry that is read.
  std::size_t max_entry_bytes = std::size_t{512} << 20;
};

struct ZipEntry {
  std::string_view name;
  std::uint16_t version_made = 0;
  std::uint16_t version_needed = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint16_t mod_time = 0;
  std::uint16_t mod_date = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t uncompressed_size = 0;
  std::uint16_t internal_attributes = 0;
  std::uint32_t external_attributes = 0;
  std::string_view central_extra;
  std::string_view local_extra;
  std::string_view comment;
  std::string_view data;  // the compressed bytes, inside the archive
};

// Views into the bytes given to read_zip, which must outlive it, or into owned (extra
// fields rewritten without their zip64 record): move an archive, never copy it.
struct ZipArchive {
  std::vector<ZipEntry> entries;
  std::string_view comment;
  std::deque<std::string> owned;
};

std::expected<ZipArchive, std::string> read_zip(std::string_view bytes, const ZipLimits& limits = {});

// The entry's content, checked against its size and CRC-32.
std::expected<std::string, std::string> read_zip_entry(const ZipEntry& entry, const ZipLimits& limits = {});

// An entry's content in chunks, so that a large part need not be held whole: each read
// appends up to max bytes; the size and CRC-32 are checked when the last byte is read.
class ZipEntryReader {
 public:
  ZipEntryReader(const ZipEntry& entry, const ZipLimits& limits = {});
  ~ZipEntryReader();
  ZipEntryReader(const ZipEntryReader&) = delete;
  ZipEntryReader& operator=(const ZipEntryReader&) = delete;
  // Appends the next bytes to out; true once the whole entry is read and checked.
  std::expected<bool, std::string> read(std::string& out, std::size_t max);

 private:
  const ZipEntry& entry_;
  std::optional<std::string> failed_;
  void* z_ = nullptr;  // the inflate stream of a deflated entry
  std::size_t produced_ = 0;
  std::uint32_t crc_ = 0;
  bool done_ = false;
  std::expected<bool, std::string> fail(std::string what);
};

// An entry's new content, deflated, with its CRC-32 and uncompressed size.
struct DeflatedEntry {
  std::string data;
  std::uint32_t crc32 = 0;
  std::size_t size = 0;
};
// One piece of an entry's content, deflated for speed and flushed so that pieces deflated
// apart (on several threads, say) join into one stream.
struct DeflatedPiece {
  std::string data;
  std::uint32_t crc32 = 0;
  std::size_t size = 0;
};
DeflatedPiece deflate_piece(std::string_view text);
// The pieces in order as one entry: their data joined and the stream ended.
DeflatedEntry join_deflated(std::span<DeflatedPiece> pieces);

// The text given in pieces (joined in order), deflated: small texts for size, large ones
// for speed in blocks on several threads.
DeflatedEntry deflate_entry(std::span<const std::string> pieces);

// The archive again, entry i replaced by replacements[i] where one is given; every other
// entry keeps its compressed bytes. replacements is empty or one per entry. Fails only
// when the result would need zip64.
std::expected<std::string, std::string> write_zip(const ZipArchive& archive,
                                                  std::span<const std::optional<DeflatedEntry>> replacements);

// Takes the bytes written, in order; false stops the writing.
using ByteSink = std::function<bool(std::string_view)>;
// The same, given to sink piece by piece instead of held whole. Nothing is written when
// the result would need zip64.
std::expected<void, std::string> write_zip_to(const ZipArchive& archive,
                                              std::span<const std::optional<DeflatedEntry>> replacements,
                                              const ByteSink& sink);

std::uint32_t crc32_of(std::string_view data);

}  // namespace quillmark
