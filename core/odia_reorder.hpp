#pragma once
// Reordering between logical Odia (as typed and stored) and visual Odia (as a
// legacy font draws it: pre-base signs and the repha as markers where they show).
// The logical direction is a template over the input's form, so that the legacy
// reader's wide text and plain characters share one loop.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/converter.hpp"
#include "core/utf8_fast.hpp"

namespace quillmark::detail {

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

// Appends to out; never more than two characters for each one read. Adds to unsure,
// in ascending order, where each syllable starts that the reordering back might not
// give again: one with a modifier before its vowel sign or a nukta after it, or a
// sign or marker standing alone, which may join its neighbours. The rest come back
// as they stand, none taking in its neighbour's characters.
void to_visual(std::u32string_view s, std::u32string& out, std::vector<std::size_t>* unsure = nullptr);

// The vowel signs and halants of a logical text, as a batch conversion counts them.
std::size_t count_reordered_signs(std::u32string_view logical);

}  // namespace quillmark::detail
