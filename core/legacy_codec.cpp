#include "core/legacy_codec.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace quillmark {

namespace detail {

namespace {

// Bytes 0x80..0x9F of code page 1252. The five bytes the code page leaves
// undefined (81, 8D, 8F, 90, 9D) stand for the C1 control of the same value, as
// Windows itself converts them, so every byte has exactly one character.
constexpr std::array<char16_t, 32> CP1252_80_9F = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Legacy to visual. Rows are grouped by the glyph byte of their first character,
// in table order, so the first row of a group whose remaining bytes follow is the
// first row of the whole table that matches. Visual text is written wide (see
// WideText).
struct ForwardRow {
  std::string_view tail;  // the legacy bytes after the first character
  std::uint32_t unicode_at;
  std::uint8_t unicode_len;
  std::uint8_t tail_chars;
};

// How a character reads. Nearly every glyph code has either one row or one row
// with a short tail tried before it, so the choice between the two is made by
// comparing the next four input bytes, without a branch. The rest go through
// the rows one by one.
struct ReadEntry {
  // What every read uses comes first, within one cache line.
  std::array<Wide, 5> out{};    // no tail follows: a row without one, or the character itself
  std::uint32_t tail_bits = 1;  // the tail's bytes as a little-endian word; never matches
  std::uint32_t tail_mask = 0;  // with a zero mask
  std::uint8_t len = 1;
  std::uint8_t tail_len = 0;
  std::uint8_t tail_bytes = 0;
  std::uint8_t tail_chars = 0;
  bool general = false;  // more than one tail, or a longer one
  std::array<Wide, 5> tail_out{};  // the tail follows
};

struct ForwardIndex {
  std::array<std::uint16_t, 257> start{};  // rows of byte b: rows[start[b] .. start[b + 1])
  std::vector<ForwardRow> rows;
  std::vector<Wide> unicode;  // every row's visual text, decoded once
  alignas(64) std::array<ReadEntry, 256> low;  // by character value
};

static_assert(std::endian::native == std::endian::little);

ReadEntry read_entry(const ForwardIndex& idx, char32_t c) {
  ReadEntry e;
  e.out[0] = WideText::tag(c);
  const auto b = cp1252_byte_for_char(c);
  if (!b) return e;
  const ForwardRow* it = idx.rows.data() + idx.start[*b];
  const ForwardRow* end = idx.rows.data() + idx.start[*b + 1u];
  std::vector<const ForwardRow*> tails;
  for (; it != end && !it->tail.empty(); ++it) tails.push_back(it);
  if (it != end) {
    for (std::size_t k = 0; k < it->unicode_len; ++k) e.out[k] = idx.unicode[it->unicode_at + k];
    e.len = it->unicode_len;
  }
  if (tails.size() > 1 || (tails.size() == 1 && tails[0]->tail.size() > 4)) {
    e.general = true;
  } else if (tails.size() == 1) {
    const ForwardRow& t = *tails[0];
    e.tail_bits = 0;
    for (std::size_t k = 0; k < t.tail.size(); ++k) {
      e.tail_bits |= std::uint32_t{static_cast<unsigned char>(t.tail[k])} << (8 * k);
      e.tail_mask |= std::uint32_t{0xFF} << (8 * k);
    }
    for (std::size_t k = 0; k < t.unicode_len; ++k) e.tail_out[k] = idx.unicode[t.unicode_at + k];
    e.tail_len = t.unicode_len;
    e.tail_bytes = static_cast<std::uint8_t>(t.tail.size());
    e.tail_chars = t.tail_chars;
  }
  return e;
}

ForwardIndex build_forward(std::span<const LegacyRow> table) {
  ForwardIndex idx;
  std::array<std::vector<ForwardRow>, 256> by_byte;
  for (const LegacyRow& row : table) {
    std::size_t first_len = 0;
    const char32_t first = next_scalar(row.legacy, first_len);
    std::vector<Wide> uni;
    for (char32_t c : decode_utf8(row.unicode)) uni.push_back(WideText::tag(c));
    const ForwardRow fr{row.legacy.substr(first_len), static_cast<std::uint32_t>(idx.unicode.size()),
                        static_cast<std::uint8_t>(uni.size()),
                        static_cast<std::uint8_t>(count_scalars(row.legacy.substr(first_len)))};
    idx.unicode.insert(idx.unicode.end(), uni.begin(), uni.end());
    if (const auto b = cp1252_byte_for_char(first)) by_byte[*b].push_back(fr);
  }
  for (std::size_t b = 0; b < 256; ++b) {
    idx.start[b] = static_cast<std::uint16_t>(idx.rows.size());
    idx.rows.insert(idx.rows.end(), by_byte[b].begin(), by_byte[b].end());
  }
  idx.start[256] = static_cast<std::uint16_t>(idx.rows.size());
  for (char32_t c = 0; c < 0x100; ++c) idx.low[c] = read_entry(idx, c);
  return idx;
}

// Visual to legacy: a trie over the characters the tables use. Only the first row
// of each unicode string is entered; the deepest row on the path is the longest
// pattern, which is the one a longest-first search would pick. Symbol 0 stands
// for every character no pattern uses; no node has a child for it.
constexpr std::size_t TRIE_SYMBOLS = 1 + 0x80 + 2 + 3;

// Selects rather than branches: the characters of a text alternate unpredictably.
inline std::size_t trie_symbol(char32_t c) {
  std::size_t sym = c - 0x0B00 < 0x80 ? 1 + (c - 0x0B00) : 0;
  sym = c - 0x0964 < 2 ? 1 + 0x80 + (c - 0x0964) : sym;
  sym = c - PRE_BASE_I_MARKER < 3 ? 1 + 0x82 + (c - PRE_BASE_I_MARKER) : sym;
  return sym;
}

// A row's glyph codes padded to a fixed block, so writing one is a single copy.
struct LegacyOut {
  std::array<char, 16> bytes{};
  std::uint8_t len = 0;
  std::uint8_t chars = 0;
  // How the bytes read back (see ReadBack), and the glyph byte of the first.
  bool closed = true;
  std::uint16_t follow = 0;
  unsigned char first = 0;
};

struct ReverseNode {
  std::array<std::uint16_t, TRIE_SYMBOLS> children{};  // 0: no child
  std::int16_t row = -1;                               // -1: no pattern ends here
  bool leaf = true;                                    // no longer pattern goes on from here
};

// The glyph bytes of the first character after a token on which reading the
// token's bytes back could run on into the next: bit b of word b / 64.
using ByteSet = std::array<std::uint64_t, 4>;

inline bool has_byte(const ByteSet& set, unsigned char b) { return (set[b / 64] >> (b % 64)) & 1; }

struct ReverseIndex {
  std::vector<ReverseNode> nodes;
  std::vector<LegacyOut> outputs;  // per row
  LegacyOut passed[256];           // a code page character written as itself, by its byte; only the flags
  std::vector<ByteSet> follow_sets{ByteSet{}};  // set 0 is empty
  std::array<bool, 0x80> ends_word{};
};

// Reads a token's bytes back alone, as the reader does within any text: a row whose
// tail runs past the bytes' end is taken not to match, and the glyph byte of the
// character past the end it would need next goes into follow. closed: the bytes read back as exactly the
// visual text they were written for.
struct ReadBack {
  bool closed = false;
  ByteSet follow{};
};

ReadBack read_back_alone(const ForwardIndex& fwd, std::string_view legacy, std::span<const Wide> visual) {
  ReadBack rb;
  std::vector<Wide> read;
  std::size_t pos = 0;
  while (pos < legacy.size()) {
    const char32_t c = next_scalar(legacy, pos);
    const auto b = cp1252_byte_for_char(c);
    const ForwardRow* it = b ? fwd.rows.data() + fwd.start[*b] : nullptr;
    const ForwardRow* end = b ? fwd.rows.data() + fwd.start[*b + 1u] : nullptr;
    for (; it != end; ++it) {
      const std::string_view rest = legacy.substr(pos);
      if (it->tail.size() <= rest.size()) {
        if (rest.starts_with(it->tail)) break;
      } else if (it->tail.starts_with(rest)) {
        std::size_t at = rest.size();
        const auto next = cp1252_byte_for_char(next_scalar(it->tail, at));
        if (next) rb.follow[*next / 64] |= std::uint64_t{1} << (*next % 64);
      }
    }
    if (it != end) {
      read.insert(read.end(), fwd.unicode.begin() + it->unicode_at, fwd.unicode.begin() + it->unicode_at + it->unicode_len);
      pos += it->tail.size();
    } else {
      read.push_back(WideText::tag(c));
    }
  }
  rb.closed = std::equal(read.begin(), read.end(), visual.begin(), visual.end());
  return rb;
}

void note_read_back(ReverseIndex& idx, LegacyOut& o, const ReadBack& rb) {
  o.closed = rb.closed;
  const auto same = std::find(idx.follow_sets.begin(), idx.follow_sets.end(), rb.follow);
  o.follow = static_cast<std::uint16_t>(same - idx.follow_sets.begin());
  if (same == idx.follow_sets.end()) idx.follow_sets.push_back(rb.follow);
}

ReverseIndex build_reverse(FontEncoding encoding, const ForwardIndex& fwd) {
  const std::span<const LegacyRow> table = get_table_for_variant(encoding);
  ReverseIndex idx;
  idx.nodes.emplace_back();
  for (std::size_t r = 0; r < table.size(); ++r) {
    LegacyOut o;
    const std::string_view legacy = table[r].legacy.substr(0, o.bytes.size());
    std::copy(legacy.begin(), legacy.end(), o.bytes.begin());
    o.len = static_cast<std::uint8_t>(legacy.size());
    o.chars = static_cast<std::uint8_t>(count_scalars(legacy));
    std::vector<Wide> visual;
    for (const char32_t c : decode_utf8(table[r].unicode)) visual.push_back(WideText::tag(c));
    note_read_back(idx, o, read_back_alone(fwd, legacy, visual));
    std::size_t first_len = 0;
    o.first = cp1252_byte_for_char(next_scalar(legacy, first_len)).value_or(0);
    idx.outputs.push_back(o);
    std::size_t node = 0;
    bool usable = true;
    std::size_t pos = 0;
    const std::string_view u = table[r].unicode;
    while (pos < u.size()) {
      const std::size_t sym = trie_symbol(next_scalar(u, pos));
      if (sym == 0) {
        usable = false;  // cannot happen with the shipped tables
        break;
      }
      std::uint16_t child = idx.nodes[node].children[sym];
      if (child == 0) {
        child = static_cast<std::uint16_t>(idx.nodes.size());
        idx.nodes[node].children[sym] = child;
        idx.nodes[node].leaf = false;
        idx.nodes.emplace_back();
      }
      node = child;
    }
    if (usable && node != 0 && idx.nodes[node].row < 0) idx.nodes[node].row = static_cast<std::int16_t>(r);
  }
  for (unsigned char b = 0; b < 0x80; ++b) idx.ends_word[b] = is_safe_split_byte(b, encoding);
  for (unsigned b = 0; b < 256; ++b) {
    const char32_t c = cp1252_char_for_byte(static_cast<unsigned char>(b));
    const Wide visual = WideText::tag(c);
    note_read_back(idx, idx.passed[b], read_back_alone(fwd, encode_utf8(c), std::span<const Wide>(&visual, 1)));
  }
  return idx;
}

// Built once, on first use; function-local statics make that thread-safe.
const ForwardIndex& forward_index(std::size_t slot) {
  static const std::array<ForwardIndex, 4> all = {
      build_forward(AKRUTI99_TABLE), build_forward(AKRUTI98_TABLE), build_forward(AKRUTI06_TABLE),
      build_forward(SRILIPI_TABLE)};
  return all[slot];
}

const ReverseIndex& reverse_index(std::size_t slot) {
  static const std::array<ReverseIndex, 4> all = {
      build_reverse(FontEncoding::Akruti99, forward_index(0)), build_reverse(FontEncoding::Akruti98, forward_index(1)),
      build_reverse(FontEncoding::Akruti06, forward_index(2)), build_reverse(FontEncoding::Srilipi, forward_index(3))};
  return all[slot];
}

// Whether tail stands in the input at pos. Tails are a few bytes, too short to
// be worth a call to memcmp.
[[gnu::always_inline]] inline bool bytes_follow(const unsigned char* d, std::size_t size, std::size_t pos,
                                                std::string_view tail) {
  if (tail.size() > size - pos) return false;
  for (std::size_t k = 0; k < tail.size(); ++k) {
    if (d[pos + k] != static_cast<unsigned char>(tail[k])) return false;
  }
  return true;
}

// Reads the character c, which ended just before pos, and whatever row it
// starts; returns the number of elements written at o (at most five).
inline std::size_t read_rows(const ForwardIndex& idx, const unsigned char* d, std::size_t size, std::size_t& pos,
                             char32_t c, Wide* o, std::size_t& chars) {
  if (const auto b = cp1252_byte_for_char(c)) {
    const ForwardRow* it = idx.rows.data() + idx.start[*b];
    const ForwardRow* end = idx.rows.data() + idx.start[*b + 1u];
    for (; it != end && !bytes_follow(d, size, pos, it->tail); ++it) {
    }
    if (it != end) {
      const Wide* u = idx.unicode.data() + it->unicode_at;
      for (std::size_t k = 0; k < it->unicode_len; ++k) o[k] = u[k];
      pos += it->tail.size();
      chars += it->tail_chars;
      return it->unicode_len;
    }
  }
  *o = WideText::tag(c);
  return 1;
}

// Replaces out's contents with the wide visual text.
[[gnu::aligned(64)]] VisualRead legacy_to_visual_cp1252(std::string_view input, std::size_t slot, WideBuffer& out) {
  const ForwardIndex& idx = forward_index(slot);
  const auto* d = reinterpret_cast<const unsigned char*>(input.data());
  const std::size_t size = input.size();
  // Most glyph codes are one character for one or two visual ones; the buffer
  // grows when it has no room left for a read of five.
  out.reserve(size + size / 2 + 8, 0);
  std::size_t n = 0;
  std::size_t chars = 0;
  std::size_t pos = 0;
  // While six bytes remain, a one- or two-byte character and the four bytes
  // after it can be read without checking the end.
  while (pos + 6 <= size) {
    // No read takes less than a byte or writes more than five elements, so
    // there is room for the reads up to chunk_end.
    const std::size_t room = (out.capacity() - n) / 5;
    if (room == 0) {
      out.reserve(out.capacity() * 2, n);
      continue;
    }
    const std::size_t chunk_end = std::min(size - 5, pos + room);
    while (pos < chunk_end) {
      Wide* o = out.data() + n;
      ++chars;
      // Glyph codes are ASCII or two-byte characters below U+0100 nearly always.
      const unsigned b0 = d[pos];
      const unsigned b1 = d[pos + 1];
      const bool two = (b0 - 0xC2 <= 1) & ((b1 & 0xC0) == 0x80);
      if ((b0 < 0x80) | two) {
        const char32_t c = two ? (((b0 & 0x1F) << 6) | (b1 & 0x3F)) : b0;
        pos += two ? 2 : 1;
        const ReadEntry& e = idx.low[c];
        const Wide* from = e.out.data();
        std::size_t len = e.len;
        if (e.tail_mask != 0) {
          std::uint32_t next;
          std::memcpy(&next, d + pos, 4);
          if ((next & e.tail_mask) == e.tail_bits) {
            from = e.tail_out.data();
            len = e.tail_len;
            pos += e.tail_bytes;
            chars += e.tail_chars;
          }
        } else if (e.general) [[unlikely]] {
          n += read_rows(idx, d, size, pos, c, o, chars);
          continue;
        }
        std::memcpy(o, from, 2 * sizeof(Wide));
        if (len > 2) [[unlikely]] std::memcpy(o + 2, from + 2, 3 * sizeof(Wide));
        n += len;
        continue;
      }
      const char32_t c = decode_at(d, size, pos);
      n += read_rows(idx, d, size, pos, c, o, chars);
    }
  }
  while (pos < size) {
    if (out.capacity() - n < 5) out.reserve(out.capacity() * 2, n);
    ++chars;
    const char32_t c = decode_at(d, size, pos);
    n += read_rows(idx, d, size, pos, c, out.data() + n, chars);
  }
  return {chars, n};
}

// Whether U+F020..U+F0FF (EF 80 A0 .. EF 83 BF) starts at p, which has at least
// three bytes: text in a symbol-charset font, as Word keeps it.
inline bool symbol_private_use_at(const unsigned char* p) {
  return p[0] == 0xEF && p[1] - 0x80u < 4 && (p[2] & 0xC0) == 0x80 && (p[1] != 0x80 || p[2] >= 0xA0);
}

}  // namespace

// Legacy input in every form read: the private-use characters of a symbol font
// stand for their low byte, read as the code page 1252 character of that byte,
// so that they match the glyph codes of the table and its longer sequences.
VisualRead legacy_to_visual(std::string_view input, std::size_t slot, WideBuffer& out) {
  const auto* d = reinterpret_cast<const unsigned char*>(input.data());
  const std::size_t size = input.size();
  const void* first_ef = std::memchr(d, 0xEF, size);
  std::size_t pos = first_ef == nullptr ? size : static_cast<std::size_t>(static_cast<const unsigned char*>(first_ef) - d);
  for (; pos + 2 < size; ++pos) {
    if (symbol_private_use_at(d + pos)) break;
  }
  if (pos + 2 >= size) return legacy_to_visual_cp1252(input, slot, out);
  std::string bytes(input.substr(0, pos));
  bytes.reserve(size);
  while (pos < size) {
    if (pos + 2 < size && symbol_private_use_at(d + pos)) {
      const auto low = static_cast<unsigned char>(((d[pos + 1] & 0x03) << 6) | (d[pos + 2] & 0x3F));
      append_utf8(bytes, cp1252_char_for_byte(low));
      pos += 3;
    } else {
      bytes.push_back(static_cast<char>(d[pos++]));
    }
  }
  return legacy_to_visual_cp1252(bytes, slot, out);
}

std::size_t visual_to_legacy(std::u32string_view visual, std::size_t slot, std::string& out, LegacyWrite& flags) {
  const ReverseIndex& idx = reverse_index(slot);
  const ReverseNode* nodes = idx.nodes.data();
  const std::size_t n = visual.size();
  // A row writes at most three characters of three bytes for each character it
  // consumes, a character without a row at most four bytes; blocks of sixteen
  // are copied whole.
  const std::size_t start = out.size();
  resize_for_overwrite(out, start + n * 9 + 16);
  char* p = out.data() + start;
  std::size_t chars = 0;
  std::size_t i = 0;
  bool no_byte = flags.no_byte;
  bool open = false;  // the current word's
  std::vector<std::size_t>* const unsure = flags.unsure_words;
  std::size_t word = 0;
  const ByteSet* follow_sets = idx.follow_sets.data();
  std::size_t follow = 0;  // of the token written last
  // A character written as itself.
  const auto pass = [&](char32_t c) __attribute__((always_inline)) {
    const auto b = c < 0x80 ? std::optional<unsigned char>(static_cast<unsigned char>(c)) : cp1252_byte_for_char(c);
    put_utf8(p, c);
    if (b) {
      const LegacyOut& o = idx.passed[*b];
      open = open || !o.closed || has_byte(follow_sets[follow], *b);
      follow = o.follow;
    } else {
      no_byte = true;
      open = true;
    }
    ++chars;
    ++i;
    if (c < 0x80 && idx.ends_word[c]) {
      if (open && unsure != nullptr) unsure->push_back(word);
      open = false;
      ++word;
    }
  };
  while (i < n) {
    std::size_t node = nodes[0].children[trie_symbol(visual[i])];
    if (node == 0) {
      pass(visual[i]);
      continue;
    }
    // Walk on while the text follows the trie; the deepest row seen wins.
    int best_row = nodes[node].row;
    std::size_t best_len = 1;
    std::size_t k = i + 1;
    while (!nodes[node].leaf && k < n) {
      node = nodes[node].children[trie_symbol(visual[k])];
      ++k;
      if (node == 0) break;
      const int row = nodes[node].row;
      best_len = row >= 0 ? k - i : best_len;
      best_row = row >= 0 ? row : best_row;
    }
    if (best_row >= 0) {
      const LegacyOut& o = idx.outputs[static_cast<std::size_t>(best_row)];
      open = open | !o.closed | has_byte(follow_sets[follow], o.first);
      follow = o.follow;
      std::memcpy(p, o.bytes.data(), o.bytes.size());
      p += o.len;
      chars += o.chars;
      i += best_len;
    } else {
      pass(visual[i]);
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  if (open && unsure != nullptr) unsure->push_back(word);
  flags.no_byte = no_byte;
  return chars;
}

}  // namespace detail

using namespace detail;

std::span<const LegacyRow> get_table_for_variant(FontEncoding variant) {
  switch (variant) {
    case FontEncoding::Akruti99: return AKRUTI99_TABLE;
    case FontEncoding::Akruti98: return AKRUTI98_TABLE;
    case FontEncoding::Akruti06: return AKRUTI06_TABLE;
    case FontEncoding::Srilipi: return SRILIPI_TABLE;
    case FontEncoding::Unicode: break;
  }
  return {};
}

char32_t cp1252_char_for_byte(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return CP1252_80_9F[b - 0x80];
  return b;
}

std::optional<unsigned char> cp1252_byte_for_char(char32_t ch) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<unsigned char>(ch);
  switch (ch) {
    // The undefined bytes stand for themselves; the other C1 values are no byte.
    case 0x0081: case 0x008D: case 0x008F: case 0x0090: case 0x009D: return static_cast<unsigned char>(ch);
    case 0x20AC: return 0x80;
    case 0x201A: return 0x82;
    case 0x0192: return 0x83;
    case 0x201E: return 0x84;
    case 0x2026: return 0x85;
    case 0x2020: return 0x86;
    case 0x2021: return 0x87;
    case 0x02C6: return 0x88;
    case 0x2030: return 0x89;
    case 0x0160: return 0x8A;
    case 0x2039: return 0x8B;
    case 0x0152: return 0x8C;
    case 0x017D: return 0x8E;
    case 0x2018: return 0x91;
    case 0x2019: return 0x92;
    case 0x201C: return 0x93;
    case 0x201D: return 0x94;
    case 0x2022: return 0x95;
    case 0x2013: return 0x96;
    case 0x2014: return 0x97;
    case 0x02DC: return 0x98;
    case 0x2122: return 0x99;
    case 0x0161: return 0x9A;
    case 0x203A: return 0x9B;
    case 0x0153: return 0x9C;
    case 0x017E: return 0x9E;
    case 0x0178: return 0x9F;
    default: return std::nullopt;
  }
}

std::string legacy_text_from_bytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (const char b : bytes) append_utf8(out, cp1252_char_for_byte(static_cast<unsigned char>(b)));
  return out;
}

std::expected<std::string, std::size_t> legacy_text_to_bytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t index = 0; pos < text.size(); ++index) {
    const auto byte = cp1252_byte_for_char(next_scalar(text, pos));
    if (!byte) return std::unexpected(index);
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

}  // namespace quillmark
