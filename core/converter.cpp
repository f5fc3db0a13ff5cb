#include "core/converter.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/text.hpp"

namespace quillmark {

namespace {

constexpr char32_t RA = 0x0B30;
constexpr char32_t HALANT = 0x0B4D;
constexpr char32_t NUKTA = 0x0B3C;
constexpr char32_t AA_SIGN = 0x0B3E;
constexpr char32_t I_SIGN = 0x0B3F;
constexpr char32_t E_SIGN = 0x0B47;
constexpr char32_t AI_SIGN = 0x0B48;
constexpr char32_t O_SIGN = 0x0B4B;
constexpr char32_t AU_SIGN = 0x0B4C;
constexpr char32_t LETTER_A = 0x0B05;
constexpr char32_t LETTER_AA = 0x0B06;
constexpr char32_t LETTER_O = 0x0B13;
constexpr char32_t LETTER_AU = 0x0B14;

// Bytes 0x80..0x9F of code page 1252. The five bytes the code page leaves
// undefined (81, 8D, 8F, 90, 9D) stand for the C1 control of the same value, as
// Windows itself converts them, so every byte has exactly one character.
constexpr std::array<char16_t, 32> CP1252_80_9F = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Character classes of the Odia block, one lookup for the hot loops.
// STARTS_SYLLABLE: a consonant or the letter a, where the reordering has work to
// do; COUNTED: the vowel signs and the halant that a batch conversion counts;
// MARKER: U+E001..U+E003, outside the block and so never in this table.
enum : std::uint8_t {
  CONSONANT = 1,
  MATRA = 2,
  MODIFIER = 4,
  STARTS_SYLLABLE = 8,
  COUNTED = 16,
  MARKER = 32,
  HALANT_SIGN = 64,
};

// One entry past the block stands for every character outside it.
constexpr std::array<std::uint8_t, 0x81> ODIA_CLASSES = [] {
  std::array<std::uint8_t, 0x81> t{};
  for (char32_t c = 0x15; c <= 0x39; ++c) t[c] = CONSONANT;
  for (char32_t c = 0x5C; c <= 0x5F; ++c) t[c] = CONSONANT;
  t[0x70] = t[0x71] = CONSONANT;
  for (char32_t c = 0x3E; c <= 0x44; ++c) t[c] = MATRA;
  t[0x47] = t[0x48] = t[0x4B] = t[0x4C] = MATRA;
  t[0x01] = t[0x02] = t[0x03] = t[0x3C] = MODIFIER;
  for (auto& c : t) {
    if (c & CONSONANT) c |= STARTS_SYLLABLE;
    if (c & MATRA) c |= COUNTED;
  }
  t[0x05] |= STARTS_SYLLABLE;
  t[0x4D] |= COUNTED | HALANT_SIGN;
  return t;
}();

// A mask rather than a comparison: the compiler would branch on one.
constexpr std::uint8_t odia_class(char32_t c) {
  const char32_t k = c - 0x0B00;
  return static_cast<std::uint8_t>(ODIA_CLASSES[k & 0x7F] & (0u - static_cast<unsigned>(k < 0x80)));
}
inline bool consonant(char32_t c) { return odia_class(c) & CONSONANT; }
inline bool matra(char32_t c) { return odia_class(c) & MATRA; }
inline bool modifier(char32_t c) { return odia_class(c) & MODIFIER; }

// A consonant followed greedily by nuktas and halant+consonant pairs; returns
// the index just past it. s[i] must be a consonant.
[[gnu::always_inline]] inline std::size_t cluster_end(std::u32string_view s, std::size_t i) {
  ++i;
  while (i < s.size()) {
    if (s[i] == NUKTA) {
      ++i;
    } else if (s[i] == HALANT && i + 1 < s.size() && consonant(s[i + 1])) {
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

// Grows s to n characters without filling them; the caller writes them all.
template <class Str>
void resize_for_overwrite(Str& s, std::size_t n) {
  s.resize_and_overwrite(n, [n](auto*, std::size_t) { return n; });
}

inline void copy_range(char32_t*& o, std::u32string_view s, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to; ++k) *o++ = s[k];
}

// Appends to out; never more than two characters for each one read.
void to_visual(std::u32string_view s, std::u32string& out) {
  const std::size_t n = s.size();
  const std::size_t base = out.size();
  resize_for_overwrite(out, base + 2 * n);
  char32_t* o = out.data() + base;
  std::size_t i = 0;
  while (i < n) {
    if (!consonant(s[i])) {
      *o++ = s[i];
      ++i;
      continue;
    }
    bool has_repha = false;
    if (s[i] == RA && i + 2 < n && s[i + 1] == HALANT && consonant(s[i + 2])) {
      has_repha = true;
      i += 2;
    }
    const std::size_t cluster_from = i;
    const std::size_t cluster_to = cluster_end(s, i);
    // What follows: at most one vowel sign and any modifiers, in any order.
    std::size_t j = cluster_to;
    std::size_t matra_at = n;
    while (j < n) {
      if (matra_at == n && matra(s[j])) {
        matra_at = j;
      } else if (!modifier(s[j])) {
        break;
      }
      ++j;
    }
    const char32_t matra = matra_at == n ? 0 : s[matra_at];
    switch (matra) {
      case 0:
        copy_range(o, s, cluster_from, cluster_to);
        break;
      case E_SIGN:
        *o++ = PRE_BASE_E_MARKER;
        copy_range(o, s, cluster_from, cluster_to);
        break;
      case AI_SIGN:
      case AU_SIGN:
        *o++ = PRE_BASE_E_MARKER;
        copy_range(o, s, cluster_from, cluster_to);
        *o++ = matra;
        break;
      case O_SIGN:
        *o++ = PRE_BASE_E_MARKER;
        copy_range(o, s, cluster_from, cluster_to);
        *o++ = AA_SIGN;
        break;
      default:
        copy_range(o, s, cluster_from, cluster_to);
        *o++ = matra;
        break;
    }
    if (has_repha) *o++ = REPHA_MARKER;
    for (std::size_t k = cluster_to; k < j; ++k) {
      if (k != matra_at) *o++ = s[k];
    }
    i = j;
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

std::size_t variant_slot(FontEncoding v) {
  switch (v) {
    case FontEncoding::Akruti99: return 0;
    case FontEncoding::Akruti98: return 1;
    case FontEncoding::Akruti06: return 2;
    case FontEncoding::Srilipi: return 3;
    case FontEncoding::Unicode: break;
  }
  return 4;
}

// Decoding on the conversion paths: the well-formed one-, two- and three-byte
// forms are read inline (Odia is three bytes, glyph codes one or two); anything
// else goes to next_scalar, which owns the rules for invalid input.
inline char32_t decode_at(const unsigned char* d, std::size_t size, std::size_t& pos) {
  const unsigned b0 = d[pos];
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF && pos + 1 < size && (d[pos + 1] & 0xC0) == 0x80) {
    const char32_t c = ((b0 & 0x1F) << 6) | (d[pos + 1] & 0x3F);
    pos += 2;
    return c;
  }
  if ((b0 & 0xF0) == 0xE0 && b0 != 0xED && pos + 2 < size && (d[pos + 1] & 0xC0) == 0x80 &&
      (d[pos + 2] & 0xC0) == 0x80 && (b0 != 0xE0 || d[pos + 1] >= 0xA0)) {
    const char32_t c = ((b0 & 0x0F) << 12) | ((d[pos + 1] & 0x3F) << 6) | (d[pos + 2] & 0x3F);
    pos += 3;
    return c;
  }
  return next_scalar(std::string_view(reinterpret_cast<const char*>(d), size), pos);
}

// Replaces out's contents. Unicode input is mostly ASCII and three-byte
// characters, so those come first.
void decode(std::string_view s, std::u32string& out) {
  resize_for_overwrite(out, s.size());
  const auto* d = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t size = s.size();
  char32_t* o = out.data();
  std::size_t pos = 0;
  while (pos < size) {
    const unsigned b0 = d[pos];
    if (b0 < 0x80) {
      *o++ = b0;
      ++pos;
      continue;
    }
    if (pos + 2 < size) {
      const unsigned b1 = d[pos + 1];
      const unsigned b2 = d[pos + 2];
      if ((b0 == 0xE0) & ((b1 & 0xFE) == 0xAC) & ((b2 & 0xC0) == 0x80)) {  // the Odia block
        *o++ = 0x0B00 | ((b1 & 1) << 6) | (b2 & 0x3F);
        pos += 3;
        continue;
      }
      // E1..EC, EE, EF with any continuation; E0 only from A0 (not overlong).
      const bool three = (b0 - 0xE0 < 0x10) & (b0 != 0xED) & ((b1 & 0xC0) == 0x80) & ((b2 & 0xC0) == 0x80) &
                         ((b0 != 0xE0) | (b1 >= 0xA0));
      if (three) {
        *o++ = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
        pos += 3;
        continue;
      }
    }
    *o++ = decode_at(d, size, pos);
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

// Encoding on the conversion paths, into a buffer sized beforehand: at most four
// bytes a character. Like append_utf8, a value that is no scalar becomes U+FFFD.
[[gnu::always_inline]] constexpr void put_utf8(char*& p, char32_t c) {
  if (c - 0x800 < 0xD800 - 0x800 || c - 0xE000 < 0x2000) {  // Odia and the markers
    *p++ = static_cast<char>(0xE0 | (c >> 12));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x80) {
    *p++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *p++ = static_cast<char>(0xC0 | (c >> 6));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c - 0x10000 < 0x100000) {
    *p++ = static_cast<char>(0xF0 | (c >> 18));
    *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {  // a surrogate or beyond U+10FFFF
    *p++ = static_cast<char>(0xEF);  // U+FFFD
    *p++ = static_cast<char>(0xBF);
    *p++ = static_cast<char>(0xBD);
  }
}

// Replaces out's contents.
void encode(std::u32string_view s, std::string& out) {
  resize_for_overwrite(out, s.size() * 4);
  char* p = out.data();
  for (char32_t c : s) put_utf8(p, c);
  out.resize(static_cast<std::size_t>(p - out.data()));
}

// How the reordering reads its input. Plain text is looked up character by
// character. The visual text read from legacy input is wide: each element holds
// the character's UTF-8 form (bits 0..31), its value (32..52), the length of the
// UTF-8 form (53..55) and its class (56..63), all worked out when the tables are
// indexed, so the hot loop looks nothing up.
using Wide = std::uint64_t;

constexpr std::uint8_t visual_class(char32_t c) {
  return static_cast<std::uint8_t>(odia_class(c) | (c - PRE_BASE_I_MARKER < 3 ? MARKER : 0));
}

// The UTF-8 form of each character of the Odia block, padded to four bytes.
constexpr std::array<std::array<char, 4>, 0x80> ODIA_UTF8 = [] {
  std::array<std::array<char, 4>, 0x80> t{};
  for (char32_t k = 0; k < 0x80; ++k) {
    const char32_t c = 0x0B00 + k;
    t[k] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F)), 0};
  }
  return t;
}();

struct PlainText {
  using Elem = char32_t;
  static constexpr char32_t tag(char32_t c) { return c; }
  static constexpr char32_t value(char32_t v) { return v; }
  static std::uint8_t cls(char32_t v) { return visual_class(v); }
  static bool starts_work(char32_t v) {
    return (odia_class(v) & STARTS_SYLLABLE) || v - PRE_BASE_I_MARKER < 3;
  }
  [[gnu::always_inline]] static void write(char*& p, char32_t c) {
    if (const char32_t k = c - 0x0B00; k < 0x80) {
      std::memcpy(p, ODIA_UTF8[k].data(), 4);
      p += 3;
    } else {
      put_utf8(p, c);
    }
  }
};

struct WideText {
  using Elem = Wide;
  static constexpr Wide tag(char32_t c) {
    if (c > 0x10FFFF || c - 0xD800 < 0x800) c = 0xFFFD;  // cannot happen: all of it is decoded text
    char bytes[4] = {};
    char* p = bytes;
    put_utf8(p, c);
    const Wide len = static_cast<Wide>(p - bytes);
    Wide utf8 = 0;
    for (std::size_t k = 0; k < 4; ++k) utf8 |= Wide{static_cast<unsigned char>(bytes[k])} << (8 * k);
    return utf8 | (Wide{c} << 32) | (len << 53) | (Wide{visual_class(c)} << 56);
  }
  static constexpr char32_t value(Wide v) { return static_cast<char32_t>((v >> 32) & 0x1FFFFF); }
  static std::uint8_t cls(Wide v) { return static_cast<std::uint8_t>(v >> 56); }
  static bool starts_work(Wide v) { return (v >> 56) & (STARTS_SYLLABLE | MARKER); }
  [[gnu::always_inline]] static void write(char*& p, Wide v) {
    const auto utf8 = static_cast<std::uint32_t>(v);
    std::memcpy(p, &utf8, 4);
    p += (v >> 53) & 7;
  }
};

template <class P>
[[gnu::always_inline]] inline std::size_t cluster_end_in(std::span<const typename P::Elem> s, std::size_t i) {
  constexpr auto nukta = P::tag(NUKTA);
  constexpr auto halant = P::tag(HALANT);
  ++i;
  while (i < s.size()) {
    if (s[i] == nukta) {
      ++i;
    } else if (s[i] == halant && i + 1 < s.size() && (P::cls(s[i + 1]) & CONSONANT)) {
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

// Never writes more than two characters for each one read. The sink goes by
// value so that it stays in registers while bytes are written; it is handed the
// characters in the input's form (P).
template <class P, class Sink>
Sink to_logical(std::span<const typename P::Elem> s, Sink sink) {
  using E = typename P::Elem;
  constexpr E ra = P::tag(RA);
  constexpr E halant = P::tag(HALANT);
  constexpr E aa_sign = P::tag(AA_SIGN);
  constexpr E au_sign = P::tag(AU_SIGN);
  constexpr E pre_i = P::tag(PRE_BASE_I_MARKER);
  constexpr E pre_e = P::tag(PRE_BASE_E_MARKER);
  constexpr E repha = P::tag(REPHA_MARKER);
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    // Most characters are copied as they stand: anything but a marker, a
    // consonant or the letter a.
    if (const E c = s[i]; !P::starts_work(c)) {
      sink.put(c);
      ++i;
      continue;
    }
    // A consonant standing alone or with one vowel sign, and nothing after it
    // that the general case below would take into the syllable: copied as it
    // stands. That is most syllables.
    if (i + 2 < n && (P::cls(s[i]) & CONSONANT)) {
      constexpr std::uint8_t takes = MATRA | MODIFIER | MARKER | HALANT_SIGN;
      const std::uint8_t next = P::cls(s[i + 1]);
      if (!(next & takes)) {
        sink.put(s[i]);
        ++i;
        continue;
      }
      if ((next & takes) == MATRA && !(P::cls(s[i + 2]) & (MATRA | MODIFIER | MARKER))) {
        sink.put(s[i]);
        sink.put(s[i + 1]);
        i += 2;
        continue;
      }
    }
    bool pending_pre_ikar = false;
    bool pending_pre_ekar = false;
    while (i < n && (s[i] == pre_i || s[i] == pre_e)) {
      if (s[i] == pre_i) {
        pending_pre_ikar = true;
      } else {
        pending_pre_ekar = true;
      }
      ++i;
    }
    if (i < n && s[i] == P::tag(LETTER_A) && i + 1 < n) {
      const E next = s[i + 1];
      E merged = 0;
      if (pending_pre_ekar && next == aa_sign) {
        merged = P::tag(LETTER_O);
      } else if (pending_pre_ekar && next == au_sign) {
        merged = P::tag(LETTER_AU);
      } else if (!pending_pre_ekar && !pending_pre_ikar && next == aa_sign) {
        merged = P::tag(LETTER_AA);
      }
      if (merged != 0) {
        sink.put(merged);
        i += 2;
        continue;
      }
    }
    if (i >= n || !(P::cls(s[i]) & CONSONANT)) {
      if (pending_pre_ikar) sink.put(P::tag(I_SIGN));
      if (pending_pre_ekar) sink.put(P::tag(E_SIGN));
      if (i < n) {
        if (s[i] == repha) {
          sink.put(ra);
          sink.put(halant);
        } else {
          sink.put(s[i]);
        }
      }
      ++i;
      continue;
    }
    const std::size_t cluster_from = i;
    const std::size_t cluster_to = cluster_end_in<P>(s, i);
    bool has_repha = false;
    E post_matra = 0;
    std::size_t j = cluster_to;
    while (j < n) {
      const E c = s[j];
      if (c == repha) {
        has_repha = true;
      } else if (P::cls(c) & MATRA) {
        post_matra = c;
      } else if (!(P::cls(c) & MODIFIER)) {
        break;
      }
      ++j;
    }
    E final_matra = post_matra;
    if (pending_pre_ekar) {
      if (post_matra == 0) {
        final_matra = P::tag(E_SIGN);
      } else if (post_matra == aa_sign) {
        final_matra = P::tag(O_SIGN);
      }
    } else if (pending_pre_ikar) {
      final_matra = P::tag(I_SIGN);
    }
    if (has_repha) {
      sink.put(ra);
      sink.put(halant);
    }
    for (std::size_t k = cluster_from; k < cluster_to; ++k) sink.put(s[k]);
    if (final_matra != 0) sink.put(final_matra);
    for (std::size_t k = cluster_to; k < j; ++k) {
      if (P::cls(s[k]) & MODIFIER) sink.put(s[k]);
    }
    i = j;
  }
  return sink;
}

template <class P>
struct U32Sink {
  char32_t* o;
  [[gnu::always_inline]] void put(typename P::Elem v) { *o++ = P::value(v); }
};

// Writes UTF-8 and keeps the counts a batch conversion reports. The buffer has
// room for four bytes a character.
template <class P>
struct Utf8Sink {
  char* p;
  std::size_t chars = 0;
  std::size_t signs = 0;  // vowel signs and halants
  [[gnu::always_inline]] void put(typename P::Elem v) {
    ++chars;
    signs += (P::cls(v) & COUNTED) != 0;
    P::write(p, v);
  }
};

// Appends to out.
template <class P>
void to_logical_u32(std::span<const typename P::Elem> s, std::u32string& out) {
  const std::size_t base = out.size();
  resize_for_overwrite(out, base + 2 * s.size());
  const U32Sink<P> sink = to_logical<P>(s, U32Sink<P>{out.data() + base});
  out.resize(static_cast<std::size_t>(sink.o - out.data()));
}

struct LogicalCounts {
  std::size_t chars = 0;
  std::size_t signs = 0;
};

// Replaces out's contents with the logical text as UTF-8.
template <class P>
[[gnu::aligned(64)]] LogicalCounts to_logical_utf8(std::span<const typename P::Elem> s, std::string& out) {
  resize_for_overwrite(out, 8 * s.size());
  const Utf8Sink<P> sink = to_logical<P>(s, Utf8Sink<P>{out.data()});
  out.resize(static_cast<std::size_t>(sink.p - out.data()));
  return {sink.chars, sink.signs};
}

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
};

struct ReverseNode {
  std::array<std::uint16_t, TRIE_SYMBOLS> children{};  // 0: no child
  std::int16_t row = -1;                               // -1: no pattern ends here
  bool leaf = true;                                    // no longer pattern goes on from here
};

struct ReverseIndex {
  std::vector<ReverseNode> nodes;
  std::vector<LegacyOut> outputs;  // per row
};

ReverseIndex build_reverse(std::span<const LegacyRow> table) {
  ReverseIndex idx;
  idx.nodes.emplace_back();
  for (std::size_t r = 0; r < table.size(); ++r) {
    LegacyOut o;
    const std::string_view legacy = table[r].legacy.substr(0, o.bytes.size());
    std::copy(legacy.begin(), legacy.end(), o.bytes.begin());
    o.len = static_cast<std::uint8_t>(legacy.size());
    o.chars = static_cast<std::uint8_t>(count_scalars(legacy));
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
      build_reverse(AKRUTI99_TABLE), build_reverse(AKRUTI98_TABLE), build_reverse(AKRUTI06_TABLE),
      build_reverse(SRILIPI_TABLE)};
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

// A buffer of wide elements that keeps its storage from call to call; grown
// without filling.
class WideBuffer {
 public:
  Wide* data() { return data_.get(); }
  std::size_t capacity() const { return capacity_; }
  // Keeps the first `keep` elements.
  void reserve(std::size_t n, std::size_t keep) {
    if (n <= capacity_) return;
    std::unique_ptr<Wide[]> grown(new Wide[n]);
    if (keep != 0) std::memcpy(grown.get(), data_.get(), keep * sizeof(Wide));
    data_ = std::move(grown);
    capacity_ = n;
  }
  void release() {
    data_.reset();
    capacity_ = 0;
  }

 private:
  std::unique_ptr<Wide[]> data_;
  std::size_t capacity_ = 0;
};

struct VisualRead {
  std::size_t chars = 0;  // characters read
  std::size_t size = 0;   // elements written
};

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

// Whether c is a character of code page 1252: every table row writes only such
// characters, so only those written as themselves need the test.
inline bool is_cp1252_char(char32_t c) {
  return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || cp1252_byte_for_char(c).has_value();
}

// Appends to out; returns the number of characters written. no_byte is set when a
// character written as itself is no byte of the code page.
std::size_t visual_to_legacy(std::u32string_view visual, std::size_t slot, std::string& out, bool& no_byte) {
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
  while (i < n) {
    std::size_t node = nodes[0].children[trie_symbol(visual[i])];
    if (node == 0) {
      no_byte = no_byte || !is_cp1252_char(visual[i]);
      put_utf8(p, visual[i]);
      ++chars;
      ++i;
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
      std::memcpy(p, o.bytes.data(), o.bytes.size());
      p += o.len;
      chars += o.chars;
      i += best_len;
    } else {
      no_byte = no_byte || !is_cp1252_char(visual[i]);
      put_utf8(p, visual[i]);
      ++chars;
      ++i;
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
  return chars;
}

// Conversion buffers kept from call to call, so that converting text after text
// does not fault fresh pages in every time. A few callers at once each take a
// slot of their own without waiting; any further caller uses fresh buffers. The
// slots live until the process ends (never destroyed, as a detached thread may
// still be converting while the process exits), and buffers beyond a few
// megabytes are let go after use.
struct Scratch {
  WideBuffer wide;
  std::u32string first;
  std::u32string second;
  std::string bytes;
  std::u32string back;  // what legacy output reads back as
};

struct ScratchSlot {
  std::atomic<bool> busy{false};
  Scratch scratch;
};

constexpr std::size_t SCRATCH_SLOTS = 4;

class ScratchLease {
 public:
  ScratchLease() {
    static ScratchSlot* const slots = new ScratchSlot[SCRATCH_SLOTS];
    for (std::size_t k = 0; k < SCRATCH_SLOTS && slot_ == nullptr; ++k) {
      bool expected = false;
      if (slots[k].busy.compare_exchange_strong(expected, true, std::memory_order_acquire)) slot_ = &slots[k];
    }
    s_ = slot_ != nullptr ? &slot_->scratch : &own_;
    s_->first.clear();
    s_->second.clear();
    s_->bytes.clear();
  }
  ~ScratchLease() {
    if (slot_ == nullptr) return;
    constexpr std::size_t KEEP_BYTES = std::size_t{8} << 20;
    if (s_->first.capacity() * sizeof(char32_t) > KEEP_BYTES) std::u32string().swap(s_->first);
    if (s_->second.capacity() * sizeof(char32_t) > KEEP_BYTES) std::u32string().swap(s_->second);
    if (s_->back.capacity() * sizeof(char32_t) > KEEP_BYTES) std::u32string().swap(s_->back);
    if (s_->bytes.capacity() > KEEP_BYTES) std::string().swap(s_->bytes);
    // Wide elements stand in for the first buffer's, at twice the size.
    if (s_->wide.capacity() * sizeof(Wide) > 2 * KEEP_BYTES) s_->wide.release();
    slot_->busy.store(false, std::memory_order_release);
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  Scratch* operator->() { return s_; }
  Scratch& operator*() { return *s_; }

 private:
  ScratchSlot* slot_ = nullptr;
  Scratch own_;
  Scratch* s_ = nullptr;
};

std::size_t count_reordered_signs(std::u32string_view logical) {
  std::size_t n = 0;
  for (char32_t c : logical) {
    n += (odia_class(c) & COUNTED) != 0;
  }
  return n;
}

}  // namespace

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

bool is_odia_consonant(char32_t ch) { return consonant(ch); }
bool is_odia_dependent_matra(char32_t ch) { return matra(ch); }
bool is_odia_modifier(char32_t ch) { return modifier(ch); }

std::string logical_unicode_to_visual_odia(std::string_view unicode) {
  ScratchLease sc;
  decode(unicode, sc->first);
  to_visual(sc->first, sc->second);
  encode(sc->second, sc->bytes);
  return sc->bytes;
}

std::string visual_odia_to_logical_unicode(std::string_view visual) {
  ScratchLease sc;
  decode(visual, sc->first);
  to_logical_utf8<PlainText>(std::span<const char32_t>(sc->first), sc->bytes);
  return sc->bytes;
}

std::string unicode_to_akruti(std::string_view input, FontEncoding variant) {
  const std::size_t slot = variant_slot(variant);
  if (slot >= 4) return std::string(input);
  ScratchLease sc;
  decode(input, sc->first);
  to_visual(sc->first, sc->second);
  bool no_byte = false;
  visual_to_legacy(sc->second, slot, sc->bytes, no_byte);
  return sc->bytes;
}

std::string akruti_to_unicode(std::string_view input, FontEncoding variant) {
  const std::size_t slot = variant_slot(variant);
  if (slot >= 4) return std::string(input);
  ScratchLease sc;
  const VisualRead visual = legacy_to_visual(input, slot, sc->wide);
  to_logical_utf8<WideText>(std::span<const Wide>(sc->wide.data(), visual.size), sc->bytes);
  return sc->bytes;
}

namespace {

// Canonically equivalent texts are the same text: a legacy font writes ୋ, ୈ, ୌ,
// ଡ଼ and ଢ଼ as their parts, and the parts read back as whichever form the table
// names. So texts are compared decomposed, nukta before halant.
void decompose_odia(std::u32string_view s, std::u32string& out) {
  out.clear();
  for (const char32_t c : s) {
    switch (c) {
      case AI_SIGN: out += U"\u0B47\u0B56"; break;
      case O_SIGN: out += U"\u0B47\u0B3E"; break;
      case AU_SIGN: out += U"\u0B47\u0B57"; break;
      case 0x0B5C: out += U"\u0B21\u0B3C"; break;
      case 0x0B5D: out += U"\u0B22\u0B3C"; break;
      default:
        if (c == NUKTA && !out.empty() && out.back() == HALANT) {
          out.back() = NUKTA;
          out.push_back(HALANT);
        } else {
          out.push_back(c);
        }
    }
  }
}

// Where the check of what a legacy font can show works, apart from the
// conversion's own buffers.
struct ShowCheck {
  std::size_t slot = 0;
  WideBuffer& wide;
  std::u32string& back;
  std::u32string visual{};
  std::string legacy{};
  std::u32string want_nfd{};
  std::u32string back_nfd{};
  // Characters already tried alone: whether each can be shown.
  std::unordered_map<char32_t, bool> alone{};
  std::unordered_set<char32_t> listed{};  // the result's distinct characters

  // The font shows text when every character written is a glyph byte and the
  // bytes read back as the same text; back holds what they read as.
  bool shows(std::u32string_view text) {
    visual.clear();
    to_visual(text, visual);
    legacy.clear();
    bool no_byte = false;
    visual_to_legacy(visual, slot, legacy, no_byte);
    return !no_byte && reads_as(text, legacy);
  }
  // Whether legacy text, all of it bytes of the code page, reads back as text.
  bool reads_as(std::u32string_view text, std::string_view legacy) {
    const VisualRead read = legacy_to_visual(legacy, slot, wide);
    back.clear();
    to_logical_u32<WideText>(std::span<const Wide>(wide.data(), read.size), back);
    if (back == text) return true;
    decompose_odia(text, want_nfd);
    decompose_odia(back, back_nfd);
    return want_nfd == back_nfd;
  }
  bool shows_alone(char32_t c) {
    if (const auto it = alone.find(c); it != alone.end()) return it->second;
    const bool ok = shows(std::u32string_view(&c, 1));
    alone.emplace(c, ok);
    return ok;
  }
  void note(ConversionResult& result, char32_t c) {
    ++result.unrepresentable_count;
    if (listed.insert(c).second) result.unrepresentable.push_back(c);
  }
};

// Each character once, where it first stands.
void keep_first_of_each(std::vector<char32_t>& chars) {
  std::unordered_set<char32_t> seen;
  std::erase_if(chars, [&](char32_t c) { return !seen.insert(c).second; });
}

// One syllable as the reordering takes it (a repha, the consonant cluster, a vowel
// sign and modifiers), or one other character; returns the index past it.
std::size_t unit_end(std::u32string_view s, std::size_t i) {
  if (!consonant(s[i])) return i + 1;
  if (s[i] == RA && i + 2 < s.size() && s[i + 1] == HALANT && consonant(s[i + 2])) i += 2;
  std::size_t j = cluster_end(s, i);
  bool has_matra = false;
  while (j < s.size()) {
    if (!has_matra && matra(s[j])) {
      has_matra = true;
    } else if (!modifier(s[j])) {
      break;
    }
    ++j;
  }
  return j;
}

// The characters of one word that the font cannot show, when the word as written
// does not read back as itself. Within each syllable that fails on its own, the
// characters that fail on their own are to blame (";" in a font where it is a
// glyph code, a letter with no glyph); a syllable with none such is to blame
// whole. When every syllable passes on its own, the fault lies between them (ଅ
// and a lone ା written side by side read as ଆ): the characters from the first
// to the last that read back differently.
void blame_word(ShowCheck& check, std::u32string_view word, ConversionResult& result) {
  const std::size_t before = result.unrepresentable_count;
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t end = unit_end(word, i);
    const std::u32string_view unit = word.substr(i, end - i);
    // Most syllables that fail are one character, tried once for the whole text.
    if (unit.size() == 1 ? !check.shows_alone(unit[0]) : !check.shows(unit)) {
      const std::size_t in_unit = result.unrepresentable_count;
      for (const char32_t c : unit) {
        if (!check.shows_alone(c)) check.note(result, c);
      }
      if (result.unrepresentable_count == in_unit) {
        for (const char32_t c : unit) check.note(result, c);
      }
    }
    i = end;
  }
  if (result.unrepresentable_count != before || check.shows(word)) return;
  const std::u32string_view back = check.back;
  std::size_t head = 0;
  while (head < word.size() && head < back.size() && word[head] == back[head]) ++head;
  std::size_t tail = 0;
  while (tail < word.size() - head && tail < back.size() - head &&
         word[word.size() - 1 - tail] == back[back.size() - 1 - tail]) {
    ++tail;
  }
  for (std::size_t k = head; k < word.size() - tail; ++k) check.note(result, word[k]);
}

// Notes the characters of the logical text that the legacy output cannot show.
// What the whole output reads back as is compared first; only when it differs
// is the text gone through word by word. Words end at ASCII white space, which no
// table's glyph codes contain: each word then converts and reads back as it does
// within the text.
void find_unrepresentable(Scratch& sc, std::u32string_view logical, std::string_view legacy, bool no_byte,
                          std::size_t slot, FontEncoding target, ConversionResult& result) {
  ShowCheck check{slot, sc.wide, sc.back};
  if (!no_byte && check.reads_as(logical, legacy)) return;
  const auto ends_word = [&](char32_t c) { return c < 0x80 && is_safe_split_byte(static_cast<unsigned char>(c), target); };
  for (std::size_t i = 0; i < logical.size();) {
    std::size_t end = i;
    while (end < logical.size() && !ends_word(logical[end])) ++end;
    const std::u32string_view word = logical.substr(i, end - i);
    if (!word.empty() && !check.shows(word)) blame_word(check, word, result);
    i = end + 1;
  }
}

// Same results as going through the public functions and counting afterwards,
// without decoding any text twice. The output is appended to out (the result's
// own output is left empty): a caller converting piece after piece hands in a
// buffer it already has, so that no piece needs fresh memory.
ConversionResult convert_with(Scratch& sc, std::string_view input, FontEncoding source, FontEncoding target,
                              std::string& out) {
  ConversionResult result;
  result.source_encoding = source;
  result.target_encoding = target;
  const std::size_t source_slot = variant_slot(source);
  const std::size_t target_slot = variant_slot(target);
  sc.first.clear();
  sc.second.clear();
  sc.bytes.clear();
  if (source_slot < 4 && target_slot >= 4) {
    // Legacy to Unicode: the reordering writes the output and counts as it goes.
    const VisualRead visual = legacy_to_visual(input, source_slot, sc.wide);
    result.input_chars = visual.chars;
    const LogicalCounts counts =
        to_logical_utf8<WideText>(std::span<const Wide>(sc.wide.data(), visual.size), sc.bytes);
    out.append(sc.bytes);
    result.output_chars = counts.chars;
    result.syllables_reordered = counts.signs;
    return result;
  }
  std::u32string& logical = source_slot >= 4 ? sc.first : sc.second;
  if (source_slot >= 4) {
    decode(input, logical);
    result.input_chars = logical.size();
  } else {
    const VisualRead visual = legacy_to_visual(input, source_slot, sc.wide);
    result.input_chars = visual.chars;
    to_logical_u32<WideText>(std::span<const Wide>(sc.wide.data(), visual.size), logical);
  }
  result.syllables_reordered = count_reordered_signs(logical);
  if (target_slot >= 4) {
    out.append(input);
    result.output_chars = logical.size();
  } else {
    std::u32string& visual = source_slot >= 4 ? sc.second : sc.first;
    visual.clear();
    to_visual(logical, visual);
    bool no_byte = false;
    result.output_chars = visual_to_legacy(visual, target_slot, sc.bytes, no_byte);
    find_unrepresentable(sc, logical, sc.bytes, no_byte, target_slot, target, result);
    out.append(sc.bytes);
  }
  return result;
}

// Counts of converted pieces add up to those of the whole text.
void add_counts(ConversionResult& total, const ConversionResult& piece) {
  total.input_chars += piece.input_chars;
  total.output_chars += piece.output_chars;
  total.syllables_reordered += piece.syllables_reordered;
  total.unrepresentable_count += piece.unrepresentable_count;
  // Repeats are dropped once all pieces are in (keep_first_of_each).
  total.unrepresentable.insert(total.unrepresentable.end(), piece.unrepresentable.begin(), piece.unrepresentable.end());
}

// A piece converted part by part, each part cut at a safe byte as the pieces are:
// the same output and counts as one conversion of the piece, while the wide and
// logical buffers stay small enough for the core's own cache. Appends to out.
constexpr std::size_t PART_BYTES = std::size_t{16} << 10;

ConversionResult convert_in_parts(Scratch& sc, std::string_view piece, FontEncoding source, FontEncoding target,
                                  std::string& out) {
  ConversionResult total;
  total.source_encoding = source;
  total.target_encoding = target;
  std::size_t from = 0;
  for (const std::size_t cut : safe_split_points(piece, source, PART_BYTES)) {
    add_counts(total, convert_with(sc, piece.substr(from, cut - from), source, target, out));
    from = cut;
  }
  add_counts(total, convert_with(sc, piece.substr(from), source, target, out));
  keep_first_of_each(total.unrepresentable);
  return total;
}

}  // namespace

ConversionResult convert_batch(std::string_view input, FontEncoding source, FontEncoding target) {
  ScratchLease sc;
  std::string output;
  ConversionResult result = convert_with(*sc, input, source, target, output);
  result.output = std::move(output);
  return result;
}

bool is_safe_split_byte(unsigned char byte, FontEncoding source) {
  // Per source: bit b of word b / 64 for each safe byte b.
  using Set = std::array<std::uint64_t, 2>;
  static const std::array<Set, 5> safe = [] {
    std::array<Set, 5> all{};
    for (FontEncoding e : {FontEncoding::Unicode, FontEncoding::Akruti99, FontEncoding::Akruti98,
                           FontEncoding::Akruti06, FontEncoding::Srilipi}) {
      Set& set = all[variant_slot(e)];
      for (const unsigned char b : {'\t', '\n', '\v', '\f', '\r', ' '}) set[b / 64] |= std::uint64_t{1} << (b % 64);
      for (const LegacyRow& row : get_table_for_variant(e)) {
        for (const char c : row.legacy) {
          const auto b = static_cast<unsigned char>(c);
          if (b < 0x80) set[b / 64] &= ~(std::uint64_t{1} << (b % 64));
        }
      }
    }
    return all;
  }();
  return byte < 0x80 && ((safe[variant_slot(source)][byte / 64] >> (byte % 64)) & 1) != 0;
}

std::vector<std::size_t> safe_split_points(std::string_view input, FontEncoding source, std::size_t piece_bytes) {
  std::vector<std::size_t> cuts;
  if (piece_bytes == 0) return cuts;
  const auto* d = reinterpret_cast<const unsigned char*>(input.data());
  std::size_t pos = piece_bytes;
  while (pos < input.size()) {
    while (pos < input.size() && !is_safe_split_byte(d[pos], source)) ++pos;
    if (pos >= input.size()) break;
    cuts.push_back(pos);
    pos = std::max(pos + 1, (pos / piece_bytes + 1) * piece_bytes);
  }
  return cuts;
}

ConversionResult convert_batch_pieces(std::string_view input, FontEncoding source, FontEncoding target,
                                      std::span<const std::size_t> cuts, unsigned threads,
                                      const std::function<void(std::string_view)>& sink) {
  std::vector<std::string_view> inputs;
  inputs.reserve(cuts.size() + 1);
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    if (cut <= from || cut >= input.size()) continue;  // not a cut of this text
    inputs.push_back(input.substr(from, cut - from));
    from = cut;
  }
  inputs.push_back(input.substr(from));
  const std::size_t count = inputs.size();

  ConversionResult total;
  total.source_encoding = source;
  total.target_encoding = target;

  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, PARALLEL_MAX_THREADS);
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));

  // A piece converted and waiting for the sink. Pieces are small, so that each
  // stays in its core's cache, and there are many of them: the flags are read
  // without the lock, which is taken only to sleep and to wake a sleeper.
  // (Not std::atomic::wait: this compiler's library can lose its wake-ups on
  // systems without futexes, Windows among them.)
  struct Slot {
    ConversionResult result;
    std::string output;
    std::atomic<bool> done{false};
  };
  // Converted pieces are held until the sink takes them: at most this many ahead of
  // the one the sink waits for. Enough that a worker the system holds up for a
  // moment does not stall the others at once; their outputs are a few megabytes.
  const std::size_t window = std::min<std::size_t>(count, 4 * std::size_t{threads});
  std::unique_ptr<Slot[]> slots(new Slot[threads > 1 ? window : 1]);
  std::atomic<std::size_t> next{0};       // the next piece to convert
  std::mutex mutex;
  std::size_t delivered = 0;  // pieces handed to the sink; guarded by the mutex
  std::condition_variable piece_done;   // the sink sleeps on this
  std::condition_variable piece_taken;  // workers with no free slot sleep on this
  bool sink_sleeping = false;
  std::size_t workers_sleeping = 0;
  // Output buffers go back to a worker once the sink has taken them, so that only
  // the first pieces need memory of their own; guarded by the mutex.
  std::vector<std::string> spare;

  const auto work = [&] {
    Scratch scratch;
    for (;;) {
      const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
      if (k >= count) return;
      std::string out;
      {
        std::unique_lock lock(mutex);
        // The piece's slot is free once the piece a window before it has gone to the sink.
        if (k >= delivered + window) {
          ++workers_sleeping;
          piece_taken.wait(lock, [&] { return k < delivered + window; });
          --workers_sleeping;
        }
        if (!spare.empty()) {
          out = std::move(spare.back());
          spare.pop_back();
        }
      }
      Slot& slot = slots[k % window];
      out.clear();
      slot.result = convert_in_parts(scratch, inputs[k], source, target, out);
      slot.output = std::move(out);
      bool wake = false;
      {
        std::lock_guard lock(mutex);
        slot.done.store(true, std::memory_order_release);
        wake = sink_sleeping;
      }
      if (wake) piece_done.notify_one();
    }
  };

  std::vector<std::thread> workers;
  if (threads > 1) {
    try {
      for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work);
    } catch (const std::system_error&) {
      // Fewer threads than asked for: those started carry the work.
    }
  }

  if (workers.empty()) {
    // One thread, or none to be had: convert in order here.
    ScratchLease scratch;
    std::string out;
    for (const std::string_view piece : inputs) {
      out.clear();
      add_counts(total, convert_in_parts(*scratch, piece, source, target, out));
      sink(out);
    }
    keep_first_of_each(total.unrepresentable);
    return total;
  }
  for (std::size_t k = 0; k < count; ++k) {
    Slot& slot = slots[k % window];
    if (!slot.done.load(std::memory_order_acquire)) {
      std::unique_lock lock(mutex);
      sink_sleeping = true;
      piece_done.wait(lock, [&] { return slot.done.load(std::memory_order_acquire); });
      sink_sleeping = false;
    }
    add_counts(total, slot.result);
    sink(slot.output);
    bool wake = false;
    {
      std::lock_guard lock(mutex);
      slot.done.store(false, std::memory_order_relaxed);
      spare.push_back(std::move(slot.output));
      delivered = k + 1;
      wake = workers_sleeping != 0;
    }
    if (wake) piece_taken.notify_all();
  }
  for (std::thread& t : workers) t.join();
  keep_first_of_each(total.unrepresentable);
  return total;
}

ConversionResult convert_batch_parallel(std::string_view input, FontEncoding source, FontEncoding target,
                                        unsigned threads) {
  if (input.size() < PARALLEL_MIN_BYTES) return convert_batch(input, source, target);
  const std::vector<std::size_t> cuts = safe_split_points(input, source, PARALLEL_PIECE_BYTES);
  std::string output;
  const std::size_t first_input = cuts.empty() ? input.size() : cuts.front();
  ConversionResult result = convert_batch_pieces(input, source, target, cuts, threads, [&](std::string_view piece) {
    // Room for the whole output at the first piece's ratio and a little more, so that
    // the joined text is not copied over and over as it grows.
    if (output.empty()) {
      const double ratio = static_cast<double>(piece.size()) / static_cast<double>(first_input);
      output.reserve(static_cast<std::size_t>(ratio * 1.0625 * static_cast<double>(input.size())) + 64);
    }
    output += piece;
  });
  result.output = std::move(output);
  return result;
}

namespace {

void append_json_string(std::string& out, std::string_view s) {
  static constexpr char HEX[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t pos = 0;
  while (pos < s.size()) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b >= 0x80) {
      append_utf8(out, next_scalar(s, pos));
      continue;
    }
    ++pos;
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (b < 0x20) {
          out += "\\u00";
          out.push_back(HEX[b >> 4]);
          out.push_back(HEX[b & 0xF]);
        } else {
          out.push_back(static_cast<char>(b));
        }
    }
  }
  out.push_back('"');
}

}  // namespace

std::string describe_unrepresentable(const ConversionResult& result, std::string_view target_name,
                                     std::size_t listed) {
  if (result.unrepresentable_count == 0) return {};
  std::string out = std::to_string(result.unrepresentable_count);
  out += result.unrepresentable_count == 1 ? " character cannot" : " characters cannot";
  out += " be shown in ";
  out += target_name;
  out += ':';
  static constexpr char HEX[] = "0123456789ABCDEF";
  for (std::size_t k = 0; k < result.unrepresentable.size() && k < listed; ++k) {
    const char32_t c = result.unrepresentable[k];
    out += ' ';
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || is_white_space(c)) {
      out += "U+";
      const int digits = c > 0xFFFF ? 6 : 4;
      for (int d = digits - 1; d >= 0; --d) out.push_back(HEX[(c >> (4 * d)) & 0xF]);
    } else {
      append_utf8(out, c);
    }
  }
  if (result.unrepresentable.size() > listed) out += " \u2026";
  return out;
}

std::string conversion_result_to_json(const ConversionResult& result) {
  std::string out;
  out.reserve(result.output.size() + 160);
  out += "{\"output\":";
  append_json_string(out, result.output);
  out += ",\"source_encoding\":";
  append_json_string(out, font_encoding_json_name(result.source_encoding));
  out += ",\"target_encoding\":";
  append_json_string(out, font_encoding_json_name(result.target_encoding));
  out += ",\"input_chars\":" + std::to_string(result.input_chars);
  out += ",\"output_chars\":" + std::to_string(result.output_chars);
  out += ",\"syllables_reordered\":" + std::to_string(result.syllables_reordered);
  out += ",\"unrepresentable_count\":" + std::to_string(result.unrepresentable_count);
  out += ",\"unrepresentable\":[";
  for (std::size_t k = 0; k < result.unrepresentable.size(); ++k) {
    if (k != 0) out.push_back(',');
    append_json_string(out, encode_utf8(result.unrepresentable[k]));
  }
  out += "]}";
  return out;
}

}  // namespace quillmark
