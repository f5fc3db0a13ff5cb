/*
 * Reads a zip archive from memory, unpacks its entries, compresses new contents and writes the
 * archive again with some entries replaced. read_zip works from the end record to the central
 * directory and from there to each local header, and fills one ZipEntry per file. ZipEntryReader
 * unpacks an entry step by step, checking size and CRC, and read_zip_entry drives it to the end.
 * New contents become a DeflatedEntry through deflate_entry, or through deflate_piece and then
 * join_deflated. write_zip_to takes these by entry index and passes the compressed bytes of the
 * other entries on unchanged.
 */
#include "desktop/document/zip_archive.hpp"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <set>
#include <thread>
#include <variant>

#include "core/ordered_pipeline.hpp"

namespace quillmark {
namespace {

// Stored low byte first, so each signature begins with the letters PK in the file.
constexpr std::uint32_t LOCAL_SIG = 0x04034b50;
constexpr std::uint32_t CENTRAL_SIG = 0x02014b50;
constexpr std::uint32_t END_SIG = 0x06054b50;
constexpr std::uint32_t ZIP64_LOCATOR_SIG = 0x07064b50;
// These sizes cover only the fixed part of each record; names, extra fields and comments come on
// top.
constexpr std::size_t END_SIZE = 22;
constexpr std::size_t CENTRAL_SIZE = 46;
constexpr std::size_t LOCAL_SIZE = 30;
constexpr std::uint16_t FLAG_ENCRYPTED = 0x0001;
constexpr std::uint16_t FLAG_DESCRIPTOR = 0x0008;
constexpr std::uint16_t FLAG_STRONG_ENCRYPTION = 0x0040;

// Low byte first: the bytes 34 12 (hex) give 0x1234. The casts to unsigned char keep bytes from
// 0x80 up from being sign-extended into the result. Nothing is checked here, so the caller must
// know that at + 1 lies inside b.
std::uint16_t u16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t u32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(u16(b, at)) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}
void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::unexpected<std::string> bad(const std::string& what) { return std::unexpected("damaged zip archive: " + what); }

std::uint64_t u64(std::string_view b, std::size_t at) {
  return static_cast<std::uint64_t>(u32(b, at)) | static_cast<std::uint64_t>(u32(b, at + 4)) << 32;
}

constexpr std::uint16_t ZIP64_FIELD = 0x0001;
constexpr std::uint32_t ZIP64_END_SIG = 0x06064b50;
constexpr std::size_t ZIP64_END_SIZE = 56;

// Extra fields are (id, size, data) records. The zip64 record gives the sizes and offset
// that the header marks 0xFFFFFFFF, in that order; none when it is missing or too short.
std::optional<std::string_view> zip64_field(std::string_view extra) {
  std::size_t at = 0;
  while (at + 4 <= extra.size()) {
    const std::uint16_t id = u16(extra, at);
    const std::size_t size = u16(extra, at + 2);
    // A record that claims more bytes than are left ends the search, since no later record could
    // be located after it.
    if (at + 4 + size > extra.size()) return std::nullopt;
    if (id == ZIP64_FIELD) return extra.substr(at + 4, size);
    at += 4 + size;
  }
  return std::nullopt;
}

// The extra field without its zip64 record: what is written has 32-bit sizes again.
std::string without_zip64_field(std::string_view extra) {
  std::string out;
  std::size_t at = 0;
  while (at + 4 <= extra.size()) {
    const std::size_t size = u16(extra, at + 2);
    // Unlike zip64_field, this does not give up on a record that overruns: it is cut at the end of
    // the field and kept, and so are up to three trailing bytes too short for a record header.
    const std::size_t end = std::min(extra.size(), at + 4 + size);
    if (u16(extra, at) != ZIP64_FIELD) out.append(extra.substr(at, end - at));
    at = end;
  }
  out.append(extra.substr(std::min(at, extra.size())));
  return out;
}

// A name that would leave the folder it is unpacked into, or that names a drive.
bool unsafe_entry_name(std::string_view name) {
  if (name.starts_with('/') || name.starts_with('\\') || (name.size() >= 2 && name[1] == ':')) return true;
  std::size_t at = 0;
  // Compares whole path components, with either slash as separator: "a/../b" is refused, "a..b" is
  // not. The loop includes at == name.size() so that a last component that is empty ends it
  // normally.
  while (at <= name.size()) {
    std::size_t end = name.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(at, end - at) == "..") return true;
    at = end + 1;
  }
  return false;
}

// One block of a raw deflate stream; a block that is not the last ends on a byte
// boundary without the final-block bit, so that blocks compressed apart join into one
// stream.
std::string deflate_block(std::string_view data, int level, bool last) {
  // Negative window bits make zlib write raw deflate without its own header and trailer, which is
  // the form zip entries hold. Each call starts a new stream, so a block never refers back to text
  // of an earlier one.
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out;
  // One deflate call has to take all the input and finish, so the buffer starts at zlib's upper
  // bound, with a little room on top for the flush marker. The length goes to zlib as a uInt, so
  // data must fit in one.
  out.resize(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
  out.resize(z.total_out);
  out.shrink_to_fit();  // pieces wait for their turn: hold only what they need
  deflateEnd(&z);
  return out;
}

constexpr std::size_t DEFLATE_BLOCK_BYTES = std::size_t{1} << 20;
constexpr unsigned DEFLATE_MAX_THREADS = 8;

// Where and how write_zip put an entry.
struct Written {
  // Kept from the local header pass so that the central directory repeats exactly the same values.
  std::uint32_t offset, crc, csize, usize;
  std::uint16_t method, version_needed;
};

// The fields local and central headers share, from "version needed" to the name's length.
void put_shared_fields(std::string& out, const ZipEntry& z, const Written& w) {
  put16(out, w.version_needed);
  // Only the descriptor bit is cleared, because the CRC and sizes follow right here. The other
  // bits stay, among them the one that tells how the name is encoded.
  put16(out, static_cast<std::uint16_t>(z.flags & ~FLAG_DESCRIPTOR));
  put16(out, w.method);
  put16(out, z.mod_time);
  put16(out, z.mod_date);
  put32(out, w.crc);
  put32(out, w.csize);
  put32(out, w.usize);
  put16(out, static_cast<std::uint16_t>(z.name.size()));
}

}  // namespace

std::uint32_t crc32_of(std::string_view data) {
  uLong crc = crc32(0L, Z_NULL, 0);
  std::size_t at = 0;
  while (at < data.size()) {
    // zlib takes the length as a uInt, so long data goes in steps of at most 1 GiB; 2.5 GiB takes
    // three. Empty data gives 0.
    const std::size_t n = std::min<std::size_t>(data.size() - at, std::size_t{1} << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + at), static_cast<uInt>(n));
    at += n;
  }
  return static_cast<std::uint32_t>(crc);
}

std::expected<ZipArchive, std::string> read_zip(std::string_view b, const ZipLimits& limits) {
  if (b.size() < END_SIZE) return bad("too short");
  if (b.size() > std::numeric_limits<std::uint32_t>::max()) return std::unexpected("zip archives over 4 GiB are not supported");
  // The end record is the last one: after it comes only its comment, which says its own length.
  std::optional<std::size_t> end;
  // The comment's length is a 16-bit number, so the end record starts at most 22 + 65535 bytes
  // before the end. For an archive of 100000 bytes the search stops at 34443; a short one is
  // searched down to 0.
  const std::size_t lowest = b.size() >= END_SIZE + 0xFFFF ? b.size() - END_SIZE - 0xFFFF : 0;
  // The test lowers at before the body runs, so the first position tried is size - 22 and the last
  // is lowest itself, with no unsigned wrap when lowest is 0.
  for (std::size_t at = b.size() - END_SIZE + 1; at-- > lowest;) {
    // The comment length must reach exactly to the end of the data, which rules out most signature
    // bytes that merely occur inside a comment.
    if (u32(b, at) == END_SIG && at + END_SIZE + u16(b, at + 20) == b.size()) {
      end = at;
      break;
    }
  }
  if (!end) return bad("no end of central directory");
  const std::size_t e = *end;
  std::size_t cd_limit = e;  // where the central directory must end by
  std::uint64_t disk = u16(b, e + 4), cd_disk = u16(b, e + 6);
  std::uint64_t count_here = u16(b, e + 8), count = u16(b, e + 10);
  std::uint64_t cd_size = u32(b, e + 12), cd_offset = u32(b, e + 16);
  // A zip64 end record, found through its locator just before the end record, gives
  // the counts and offsets in 64 bits; the central directory ends where it starts.
  if (e >= 20 && u32(b, e - 20) == ZIP64_LOCATOR_SIG) {
    // The locator holds the zip64 end record's offset at its byte 8, between the disk number and
    // the number of disks.
    const std::uint64_t at = u64(b, e - 20 + 8);
    if (u32(b, e - 20 + 4) != 0 || u32(b, e - 20 + 16) > 1) return std::unexpected("split zip archives are not supported");
    if (at + ZIP64_END_SIZE > e - 20 || u32(b, at) != ZIP64_END_SIG) return bad("zip64 end record is missing");
    disk = u32(b, at + 16);
    cd_disk = u32(b, at + 20);
    count_here = u64(b, at + 24);
    count = u64(b, at + 32);
    cd_size = u64(b, at + 40);
    cd_offset = u64(b, at + 48);
    cd_limit = at;
  }
  if (disk != 0 || cd_disk != 0 || count_here != count) return std::unexpected("split zip archives are not supported");
  // Checked before the reserve below, which would otherwise allocate whatever count the archive
  // claims.
  if (count > limits.max_entries) return std::unexpected("too many entries in the zip archive");
  // Written with a subtraction because these may be 64-bit values from the zip64 record, whose sum
  // could wrap. The first test makes sure the subtraction does not.
  if (cd_offset > cd_limit || cd_size > cd_limit - cd_offset) return bad("central directory out of bounds");

  ZipArchive archive;
  archive.comment = b.substr(e + END_SIZE);
  archive.entries.reserve(count);
  std::set<std::string_view> names;
  std::size_t at = cd_offset;
  const std::size_t cd_end = cd_offset + cd_size;
  for (std::size_t i = 0; i < count; ++i) {
    if (at + CENTRAL_SIZE > cd_end || u32(b, at) != CENTRAL_SIG)
      return bad("central directory entry " + std::to_string(i + 1) + " is malformed");
    ZipEntry z;
    z.version_made = u16(b, at + 4);
    z.version_needed = u16(b, at + 6);
    z.flags = u16(b, at + 8);
    z.method = u16(b, at + 10);
    z.mod_time = u16(b, at + 12);
    z.mod_date = u16(b, at + 14);
    z.crc32 = u32(b, at + 16);
    z.compressed_size = u32(b, at + 20);
    z.uncompressed_size = u32(b, at + 24);
    const std::size_t name_len = u16(b, at + 28), extra_len = u16(b, at + 30), comment_len = u16(b, at + 32);
    std::uint32_t entry_disk = u16(b, at + 34);
    z.internal_attributes = u16(b, at + 36);
    z.external_attributes = u32(b, at + 38);
    std::uint64_t local = u32(b, at + 42);
    // The three variable parts follow the fixed header in this order: name, extra field, comment.
    // Their lengths are checked against the directory's end before they are cut out.
    const std::size_t next = at + CENTRAL_SIZE + name_len + extra_len + comment_len;
    if (next > cd_end) return bad("central directory entry " + std::to_string(i + 1) + " overruns");
    z.name = b.substr(at + CENTRAL_SIZE, name_len);
    z.central_extra = b.substr(at + CENTRAL_SIZE + name_len, extra_len);
    z.comment = b.substr(at + CENTRAL_SIZE + name_len + extra_len, comment_len);
    // From here on at belongs to the next entry; the rest of the loop body finds its data through
    // local.
    at = next;

    const std::string quoted = std::string(1, '\'').append(z.name).append(1, '\'');
    if (z.flags & (FLAG_ENCRYPTED | FLAG_STRONG_ENCRYPTION) || z.method == 99)
      return std::unexpected("the document is encrypted (entry " + quoted + ")");
    if (unsafe_entry_name(z.name))
      return std::unexpected("the package holds an entry named " + quoted +
                             ", which points outside the document; it is refused");
    if (const auto z64 = zip64_field(z.central_extra)) {
      // Only the fields the header marks as too large are there, in this order.
      std::size_t f = 0;
      // 64-bit copies, since the values may not fit the entry's 32-bit fields until they have been
      // checked.
      std::uint64_t usize = z.uncompressed_size, csize = z.compressed_size;
      // Reads the next 8 bytes of the record, and is called only for a field the header marks. If
      // just the offset is marked, it is the first value in the record; if both sizes are marked
      // too, it is the third.
      const auto take = [&](std::uint64_t& v) {
        if (f + 8 > z64->size()) return false;
        v = u64(*z64, f);
        f += 8;
        return true;
      };
      if ((usize == 0xFFFFFFFF && !take(usize)) || (csize == 0xFFFFFFFF && !take(csize)) ||
          (local == 0xFFFFFFFF && !take(local)))
        return bad("zip64 field of " + quoted + " is too short");
      // The disk number comes last and has 4 bytes. If it is marked but absent it stays 0xFFFF and
      // is refused below as a split archive.
      if (entry_disk == 0xFFFF) entry_disk = f + 4 <= z64->size() ? u32(*z64, f) : 0xFFFF;
      // 0xFFFFFFFF itself is excluded as well, because in a 32-bit header it is the mark for a
      // zip64 value and not a size.
      if (usize > 0xFFFFFFFE || csize > 0xFFFFFFFE)
        return std::unexpected("entry " + quoted + " is larger than " + std::to_string(limits.max_entry_bytes >> 20) +
                               " MiB");
      z.uncompressed_size = static_cast<std::uint32_t>(usize);
      z.compressed_size = static_cast<std::uint32_t>(csize);
      // The 32-bit fields now hold the real sizes, so the record has to go: write_zip_to copies
      // the extra field as it finds it here.
      archive.owned.push_back(without_zip64_field(z.central_extra));
      z.central_extra = archive.owned.back();
    }
    // After the zip64 step a remaining mark means that no record was there to replace it.
    if (z.compressed_size == 0xFFFFFFFF || z.uncompressed_size == 0xFFFFFFFF || local == 0xFFFFFFFF)
      return bad("entry " + quoted + " has no zip64 field for its sizes");
    if (entry_disk != 0) return std::unexpected("split zip archives are not supported");
    if (z.method != 0 && z.method != 8)
      return std::unexpected("entry " + quoted + " uses compression method " + std::to_string(z.method) +
                             "; only stored and deflated entries are supported");
    // Stored data is the content itself, so two different sizes contradict each other.
    if (z.method == 0 && z.compressed_size != z.uncompressed_size) return bad("stored entry " + quoted + " changes size");
    if (z.uncompressed_size > limits.max_entry_bytes)
      return std::unexpected("entry " + quoted + " is larger than " + std::to_string(limits.max_entry_bytes >> 20) +
                             " MiB");
    if (z.name.empty() || !names.insert(z.name).second) return bad("empty or repeated entry name " + quoted);

    if (local + LOCAL_SIZE > cd_offset || u32(b, local) != LOCAL_SIG)
      return bad("local header of " + quoted + " is missing");
    // The local header has its own lengths, and its extra field may differ from the central one,
    // so the start of the data has to be worked out from these.
    const std::size_t lname = u16(b, local + 26), lextra = u16(b, local + 28);
    if (u16(b, local + 6) & (FLAG_ENCRYPTED | FLAG_STRONG_ENCRYPTION))
      return std::unexpected("the document is encrypted (entry " + quoted + ")");
    const std::size_t data_at = local + LOCAL_SIZE + lname + lextra;
    // The size comes from the central directory, because a local header may leave its sizes at
    // zero when a data descriptor follows the data.
    if (data_at + z.compressed_size > cd_offset) return bad("data of " + quoted + " out of bounds");
    // Both headers must agree on the name, so that the entry is the same one whichever of them a
    // program goes by.
    if (b.substr(local + LOCAL_SIZE, lname) != z.name) return bad("local and central names of " + quoted + " differ");
    z.local_extra = b.substr(local + LOCAL_SIZE + lname, lextra);
    if (zip64_field(z.local_extra)) {
      archive.owned.push_back(without_zip64_field(z.local_extra));
      z.local_extra = archive.owned.back();
    }
    z.data = b.substr(data_at, z.compressed_size);
    archive.entries.push_back(z);
  }
  return archive;
}

std::expected<std::string, std::string> read_zip_entry(const ZipEntry& entry, const ZipLimits& limits) {
  ZipEntryReader reader(entry, limits);
  std::string out;
  // The stated size is only a claim, so the reservation is also held to the limit.
  out.reserve(std::min<std::size_t>(entry.uncompressed_size, limits.max_entry_bytes));
  for (;;) {
    // Each call appends to out, and the loop goes on until the reader has seen the last byte and
    // its CRC matches. A failure drops what was unpacked so far.
    auto done = reader.read(out, std::size_t{1} << 30);
    if (!done) return std::unexpected(done.error());
    if (*done) return out;
  }
}

// A constructor has no result to return, so a failure is kept in failed_ and comes out of the
// first read.
ZipEntryReader::ZipEntryReader(const ZipEntry& entry, const ZipLimits& limits)
    : entry_(entry), crc_(static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0))) {
  const std::string quoted = std::string(1, '\'').append(entry.name).append(1, '\'');
  if (entry.uncompressed_size > limits.max_entry_bytes) {
    failed_ = "entry " + quoted + " is larger than " + std::to_string(limits.max_entry_bytes >> 20) + " MiB";
    return;
  }
  // A stored entry needs no stream; read copies straight from its data.
  if (entry.method == 0) return;
  auto* z = new z_stream{};
  if (inflateInit2(z, -15) != Z_OK) {
    delete z;
    failed_ = "cannot start decompression";
    return;
  }
  // The stream reads entry.data in place, so those bytes must stay where they are for as long as
  // the reader is used.
  z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.data.data()));
  z->avail_in = static_cast<uInt>(entry.data.size());
  // Set only once the stream has started, so the destructor ends and frees only a stream that was
  // really set up.
  z_ = z;
}

ZipEntryReader::~ZipEntryReader() {
  if (!z_) return;
  inflateEnd(static_cast<z_stream*>(z_));
  delete static_cast<z_stream*>(z_);
}

// The message is kept, so that further reads give the same error and do not go on with a broken
// stream.
std::expected<bool, std::string> ZipEntryReader::fail(std::string what) {
  failed_ = std::move(what);
  return std::unexpected(*failed_);
}

// Appends the next bytes to out and returns true once the entry is complete, false while there is
// more. The CRC covers the whole entry, so bytes handed out earlier are confirmed only when true
// comes back. After a failure out may already hold some of the entry.
std::expected<bool, std::string> ZipEntryReader::read(std::string& out, std::size_t max) {
  if (failed_) return std::unexpected(*failed_);
  if (done_) return true;
  const std::string quoted = std::string(1, '\'').append(entry_.name).append(1, '\'');
  // Never asks for more than the entry still owes: with 10 bytes stated, 7 produced and a max of
  // 5, want is 3.
  const std::size_t want = std::min(max, std::size_t{entry_.uncompressed_size} - produced_);
  const std::size_t at = out.size();
  if (entry_.method == 0) {
    out.append(entry_.data.substr(produced_, want));
  } else {
    auto* z = static_cast<z_stream*>(z_);
    // Room for one byte more than the entry claims tells a stream that is longer.
    out.resize(at + want + 1);
    z->next_out = reinterpret_cast<Bytef*>(out.data() + at);
    z->avail_out = static_cast<uInt>(want + 1);
    int rc = Z_OK;
    // A block header can take input without giving output: go on until there is some.
    while (rc == Z_OK && z->avail_out == want + 1) rc = inflate(z, Z_NO_FLUSH);
    // The spare byte counts too: in the middle of an entry a call may add want + 1 bytes, which is
    // accepted as long as the stated size is not passed.
    const std::size_t got = want + 1 - z->avail_out;
    out.resize(at + got);
    // Two wrong lengths are caught here: output beyond the stated size, and a stream that ends
    // before reaching it.
    if ((rc != Z_OK && rc != Z_STREAM_END) || produced_ + got > entry_.uncompressed_size ||
        (rc == Z_STREAM_END && produced_ + got != entry_.uncompressed_size))
      return fail("damaged zip archive: entry " + quoted + " does not decompress to its stated size");
    if (produced_ + got == entry_.uncompressed_size && rc != Z_STREAM_END) {
      // All the bytes it claims: the stream must end here, with nothing more.
      char extra = 0;
      z->next_out = reinterpret_cast<Bytef*>(&extra);
      z->avail_out = 1;
      // The stream may still hold its end marker, which gives no output. It has to finish now with
      // the one byte of room unused; if that byte is filled, the content is longer than stated.
      const int end = inflate(z, Z_FINISH);
      if (end != Z_STREAM_END || z->avail_out == 0)
        return fail("damaged zip archive: entry " + quoted + " does not decompress to its stated size");
    }
  }
  const std::string_view added = std::string_view(out).substr(at);
  // Only the bytes added by this call go in, so the checksum grows along with the output and out
  // may hold other text before them.
  crc_ = static_cast<std::uint32_t>(
      crc32(crc_, reinterpret_cast<const Bytef*>(added.data()), static_cast<uInt>(added.size())));
  produced_ += added.size();
  if (produced_ < entry_.uncompressed_size) return false;
  done_ = true;
  // done_ is already set here, but read looks at failed_ first, so a wrong checksum is reported
  // again on later calls.
  if (crc_ != entry_.crc32) return fail("damaged zip archive: entry " + quoted + " fails its CRC-32 check");
  return true;
}

DeflatedEntry deflate_entry(std::span<const std::string> pieces) {
  std::size_t size = 0;
  for (const std::string& p : pieces) size += p.size();
  DeflatedEntry out;
  out.size = size;
  // Small texts are compressed for size in one block; large ones for speed, in blocks of
  // 1 MiB on several threads.
  if (size <= 4 * DEFLATE_BLOCK_BYTES) {
    // Joined first, so that the compressor can find repeats across the borders of the pieces.
    std::string whole;
    whole.reserve(size);
    for (const std::string& p : pieces) whole += p;
    out.data = deflate_block(whole, Z_DEFAULT_COMPRESSION, true);
    out.crc32 = crc32_of(whole);
    return out;
  }
  // Blocks are views into pieces and never span two of them: a piece of 2.5 MiB gives blocks of 1,
  // 1 and 0.5 MiB, and an empty piece gives none.
  std::vector<std::string_view> blocks;
  for (const std::string& p : pieces)
    for (std::size_t at = 0; at < p.size(); at += DEFLATE_BLOCK_BYTES)
      blocks.push_back(std::string_view(p).substr(at, DEFLATE_BLOCK_BYTES));
  std::vector<DeflatedPiece> packed;
  packed.reserve(blocks.size());
  // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of one
  // thread.
  const unsigned threads = std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()), DEFLATE_MAX_THREADS);
  // The second callback ignores the index it gets and appends, so the stream is right only if
  // pieces arrive in block order.
  const bool parallel = run_ordered_pipeline<std::monostate, DeflatedPiece>(
      blocks.size(), threads,
      [&](std::monostate&, std::size_t k, DeflatedPiece& piece) { piece = deflate_piece(blocks[k]); },
      [&](std::size_t, DeflatedPiece& piece) { packed.push_back(std::move(piece)); });
  // When the pipeline reports false, the blocks are compressed here one by one; this counts on
  // packed still being empty.
  if (!parallel)
    for (const std::string_view block : blocks) packed.push_back(deflate_piece(block));
  return join_deflated(packed);
}

// Uses the fastest level and leaves the final-block bit unset, so the result is not a complete
// stream until join_deflated has closed it.
DeflatedPiece deflate_piece(std::string_view text) {
  return {deflate_block(text, 1, false), crc32_of(text), text.size()};
}

DeflatedEntry join_deflated(std::span<DeflatedPiece> pieces) {
  DeflatedEntry out;
  std::size_t total = 0;
  for (const DeflatedPiece& p : pieces) total += p.data.size();
  // The two extra bytes are for the empty final block added at the end.
  out.data.reserve(total + 2);
  uLong crc = crc32(0L, Z_NULL, 0);
  for (DeflatedPiece& p : pieces) {
    out.data += p.data;
    // Frees each piece as soon as it has been copied, which means the caller's pieces come back
    // without their data.
    std::string().swap(p.data);
    // Combines the checksums from the pieces' own CRCs and uncompressed lengths, so the text need
    // not be read again. The order of the pieces matters here as much as it does for the data.
    crc = crc32_combine(crc, p.crc32, static_cast<z_off_t>(p.size));
    out.size += p.size;
  }
  // None of the pieces is marked as last, so this block ends the stream. With no pieces at all it
  // is the whole stream, for an entry of size 0.
  out.data += deflate_block({}, 1, true);  // the final block, empty
  out.crc32 = static_cast<std::uint32_t>(crc);
  return out;
}

std::expected<std::string, std::string> write_zip(const ZipArchive& archive,
                                                  std::span<const std::optional<DeflatedEntry>> replacements) {
  std::string out;
  // This sink only appends and always returns true, so the errors that can come back are those
  // about size.
  auto written = write_zip_to(archive, replacements, [&](std::string_view bytes) {
    out += bytes;
    return true;
  });
  if (!written) return std::unexpected(written.error());
  return out;
}

std::expected<void, std::string> write_zip_to(const ZipArchive& archive,
                                              std::span<const std::optional<DeflatedEntry>> replacements,
                                              const ByteSink& sink) {
  // Replacements match entries by index. The span may be shorter than the archive: entries beyond
  // it, like those with an empty optional, keep their data.
  const auto replacement = [&](std::size_t i) -> const DeflatedEntry* {
    return i < replacements.size() && replacements[i] ? &*replacements[i] : nullptr;
  };
  std::size_t total = END_SIZE + archive.comment.size();
  for (std::size_t i = 0; i < archive.entries.size(); ++i) {
    const ZipEntry& z = archive.entries[i];
    const DeflatedEntry* r = replacement(i);
    if (r && (r->size > std::numeric_limits<std::uint32_t>::max() ||
              r->data.size() > std::numeric_limits<std::uint32_t>::max()))
      return std::unexpected("entry '" + std::string(z.name) + "' would be over 4 GiB");
    // The name is counted twice because both the local and the central header carry it.
    total += LOCAL_SIZE + CENTRAL_SIZE + 2 * z.name.size() + z.local_extra.size() + z.central_extra.size() +
             z.comment.size() + (r ? r->data.size() : z.data.size());
  }
  // Added up before the first byte goes to the sink, so a result that is too large leaves the
  // output untouched. It also makes sure that the offsets and the directory size fit the 32-bit
  // fields they are cast to below.
  if (total - END_SIZE - archive.comment.size() > std::numeric_limits<std::uint32_t>::max())
    return std::unexpected("the result would be over 4 GiB");
  const auto failed = [] { return std::unexpected(std::string("the output could not be written")); };
  std::vector<Written> written;
  written.reserve(archive.entries.size());
  std::size_t offset = 0;
  std::string head;
  for (std::size_t i = 0; i < archive.entries.size(); ++i) {
    const ZipEntry& z = archive.entries[i];
    const DeflatedEntry* r = replacement(i);
    // Starts from the values read_zip found, which stay true for an entry whose compressed bytes
    // are copied.
    Written w{static_cast<std::uint32_t>(offset), z.crc32, z.compressed_size, z.uncompressed_size, z.method,
              z.version_needed};
    if (r) {
      w.crc = r->crc32;
      w.csize = static_cast<std::uint32_t>(r->data.size());
      w.usize = static_cast<std::uint32_t>(r->size);
      // The replacement is always deflated, even where the old entry was stored, so the method
      // changes and the version needed rises to at least 20: an entry that had 10 gets 20, one
      // that had 45 keeps it.
      w.method = 8;
      w.version_needed = std::max<std::uint16_t>(z.version_needed, 20);
    }
    // The sizes go into the local header, so no data descriptor follows.
    head.clear();
    put32(head, LOCAL_SIG);
    put_shared_fields(head, z, w);
    put16(head, static_cast<std::uint16_t>(z.local_extra.size()));
    head += z.name;
    head += z.local_extra;
    const std::string_view data = r ? std::string_view(r->data) : z.data;
    // The header and the data go out separately, so large contents are not copied into a buffer
    // first.
    if (!sink(head) || !sink(data)) return failed();
    // Counts just what the sink was given, so the offsets are measured from the first byte written
    // here. Bytes that lay between the old entries, such as data descriptors, are not carried
    // over.
    offset += head.size() + data.size();
    written.push_back(w);
  }
  const std::size_t cd_offset = offset;
  std::string out;
  // The second pass needs the same entry order as the first, because written is matched by index.
  for (std::size_t i = 0; i < archive.entries.size(); ++i) {
    const ZipEntry& z = archive.entries[i];
    const Written& w = written[i];
    put32(out, CENTRAL_SIG);
    put16(out, z.version_made);
    put_shared_fields(out, z, w);
    put16(out, static_cast<std::uint16_t>(z.central_extra.size()));
    put16(out, static_cast<std::uint16_t>(z.comment.size()));
    // The disk number, always 0 because split archives are refused on reading.
    put16(out, 0);
    put16(out, z.internal_attributes);
    put32(out, z.external_attributes);
    put32(out, w.offset);
    out += z.name;
    out += z.central_extra;
    out += z.comment;
  }
  // Taken before the end record is appended to the same buffer, so that it covers the directory
  // alone.
  const std::size_t cd_size = out.size();
  put32(out, END_SIG);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint16_t>(archive.entries.size()));
  put16(out, static_cast<std::uint16_t>(archive.entries.size()));
  put32(out, static_cast<std::uint32_t>(cd_size));
  put32(out, static_cast<std::uint32_t>(cd_offset));
  put16(out, static_cast<std::uint16_t>(archive.comment.size()));
  out += archive.comment;
  // The directory, the end record and the archive comment go out in one last call; if it fails,
  // the entries have already been written.
  if (!sink(out)) return failed();
  return {};
}

}  // namespace quillmark
