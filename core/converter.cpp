#include "core/converter.hpp"

#include <cstdint>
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

// A consonant followed greedily by nuktas and halant+consonant pairs; returns
// the index just past it. s[i] must be a consonant.
std::size_t cluster_end(std::u32string_view s, std::size_t i) {
  ++i;
  while (i < s.size()) {
    if (s[i] == NUKTA) {
      ++i;
    } else if (s[i] == HALANT && i + 1 < s.size() && is_odia_consonant(s[i + 1])) {
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

void append_range(std::u32string& out, std::u32string_view s, std::size_t from, std::size_t to) {
  out.append(s.data() + from, to - from);
}

void to_visual(std::u32string_view s, std::u32string& out) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    if (!is_odia_consonant(s[i])) {
      out.push_back(s[i]);
      ++i;
      continue;
    }
    bool has_repha = false;
    if (s[i] == RA && i + 2 < n && s[i + 1] == HALANT && is_odia_consonant(s[i + 2])) {
      has_repha = true;
      i += 2;
    }
    const std::size_t cluster_from = i;
    const std::size_t cluster_to = cluster_end(s, i);
    // What follows: at most one vowel sign and any modifiers, in any order.
    std::size_t j = cluster_to;
    std::size_t matra_at = n;
    while (j < n) {
      if (matra_at == n && is_odia_dependent_matra(s[j])) {
        matra_at = j;
      } else if (!is_odia_modifier(s[j])) {
        break;
      }
      ++j;
    }
    const char32_t matra = matra_at == n ? 0 : s[matra_at];
    switch (matra) {
      case 0:
        append_range(out, s, cluster_from, cluster_to);
        break;
      case E_SIGN:
        out.push_back(PRE_BASE_E_MARKER);
        append_range(out, s, cluster_from, cluster_to);
        break;
      case AI_SIGN:
      case AU_SIGN:
        out.push_back(PRE_BASE_E_MARKER);
        append_range(out, s, cluster_from, cluster_to);
        out.push_back(matra);
        break;
      case O_SIGN:
        out.push_back(PRE_BASE_E_MARKER);
        append_range(out, s, cluster_from, cluster_to);
        out.push_back(AA_SIGN);
        break;
      default:
        append_range(out, s, cluster_from, cluster_to);
        out.push_back(matra);
        break;
    }
    if (has_repha) out.push_back(REPHA_MARKER);
    for (std::size_t k = cluster_to; k < j; ++k) {
      if (k != matra_at) out.push_back(s[k]);
    }
    i = j;
  }
}

void to_logical(std::u32string_view s, std::u32string& out) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    bool pending_pre_ikar = false;
    bool pending_pre_ekar = false;
    while (i < n && (s[i] == PRE_BASE_I_MARKER || s[i] == PRE_BASE_E_MARKER)) {
      if (s[i] == PRE_BASE_I_MARKER) {
        pending_pre_ikar = true;
      } else {
        pending_pre_ekar = true;
      }
      ++i;
    }
    if (i < n && s[i] == LETTER_A && i + 1 < n) {
      const char32_t next = s[i + 1];
      char32_t merged = 0;
      if (pending_pre_ekar && next == AA_SIGN) {
        merged = LETTER_O;
      } else if (pending_pre_ekar && next == AU_SIGN) {
        merged = LETTER_AU;
      } else if (!pending_pre_ekar && !pending_pre_ikar && next == AA_SIGN) {
        merged = LETTER_AA;
      }
      if (merged != 0) {
        out.push_back(merged);
        i += 2;
        continue;
      }
    }
    if (i >= n || !is_odia_consonant(s[i])) {
      if (pending_pre_ikar) out.push_back(I_SIGN);
      if (pending_pre_ekar) out.push_back(E_SIGN);
      if (i < n) {
        if (s[i] == REPHA_MARKER) {
          out.push_back(RA);
          out.push_back(HALANT);
        } else {
          out.push_back(s[i]);
        }
      }
      ++i;
      continue;
    }
    const std::size_t cluster_from = i;
    const std::size_t cluster_to = cluster_end(s, i);
    bool has_repha = false;
    char32_t post_matra = 0;
    std::size_t j = cluster_to;
    while (j < n) {
      const char32_t c = s[j];
      if (c == REPHA_MARKER) {
        has_repha = true;
      } else if (is_odia_dependent_matra(c)) {
        post_matra = c;
      } else if (!is_odia_modifier(c)) {
        break;
      }
      ++j;
    }
    char32_t final_matra = post_matra;
    if (pending_pre_ekar) {
      if (post_matra == 0) {
        final_matra = E_SIGN;
      } else if (post_matra == AA_SIGN) {
        final_matra = O_SIGN;
      }
    } else if (pending_pre_ikar) {
      final_matra = I_SIGN;
    }
    if (has_repha) {
      out.push_back(RA);
      out.push_back(HALANT);
    }
    append_range(out, s, cluster_from, cluster_to);
    if (final_matra != 0) out.push_back(final_matra);
    for (std::size_t k = cluster_to; k < j; ++k) {
      if (is_odia_modifier(s[k])) out.push_back(s[k]);
    }
    i = j;
  }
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

// Legacy to visual: the rows that start with each glyph byte, in table order, so
// the first matching row is the first row of the whole table that matches.
struct ForwardIndex {
  std::span<const LegacyRow> table;
  std::array<std::uint16_t, 257> start{};  // rows of byte b: order[start[b] .. start[b+1])
  std::vector<std::uint16_t> order;
  std::vector<std::u32string> unicode;  // decoded unicode string of each row
};

ForwardIndex build_forward(std::span<const LegacyRow> table) {
  ForwardIndex idx;
  idx.table = table;
  std::array<std::vector<std::uint16_t>, 256> by_byte;
  for (std::size_t r = 0; r < table.size(); ++r) {
    const auto first = first_scalar(table[r].legacy);
    const auto b = first ? cp1252_byte_for_char(*first) : std::nullopt;
    if (b) by_byte[*b].push_back(static_cast<std::uint16_t>(r));
    idx.unicode.push_back(decode_utf8(table[r].unicode));
  }
  for (std::size_t b = 0; b < 256; ++b) {
    idx.start[b] = static_cast<std::uint16_t>(idx.order.size());
    idx.order.insert(idx.order.end(), by_byte[b].begin(), by_byte[b].end());
  }
  idx.start[256] = static_cast<std::uint16_t>(idx.order.size());
  return idx;
}

// Visual to legacy: a trie over the characters the tables use. Only the first row
// of each unicode string is entered; the deepest row on the path is the longest
// pattern, which is the one a longest-first search would pick.
constexpr std::size_t TRIE_SYMBOLS = 0x80 + 2 + 3;

int trie_symbol(char32_t c) {
  if (c >= 0x0B00 && c < 0x0B80) return static_cast<int>(c - 0x0B00);
  if (c == 0x0964 || c == 0x0965) return static_cast<int>(0x80 + (c - 0x0964));
  if (c >= PRE_BASE_I_MARKER && c <= REPHA_MARKER) return static_cast<int>(0x82 + (c - PRE_BASE_I_MARKER));
  return -1;
}

struct ReverseIndex {
  std::vector<std::array<std::uint16_t, TRIE_SYMBOLS>> children;  // 0: no child
  std::vector<std::int16_t> row;                                  // -1: no row ends here
  std::span<const LegacyRow> table;
};

ReverseIndex build_reverse(std::span<const LegacyRow> table) {
  ReverseIndex idx;
  idx.table = table;
  idx.children.push_back({});
  idx.row.push_back(-1);
  for (std::size_t r = 0; r < table.size(); ++r) {
    std::size_t node = 0;
    bool usable = true;
    std::size_t pos = 0;
    const std::string_view u = table[r].unicode;
    while (pos < u.size()) {
      const int sym = trie_symbol(next_scalar(u, pos));
      if (sym < 0) {
        usable = false;  // cannot happen with the shipped tables
        break;
      }
      std::uint16_t child = idx.children[node][static_cast<std::size_t>(sym)];
      if (child == 0) {
        child = static_cast<std::uint16_t>(idx.children.size());
        idx.children[node][static_cast<std::size_t>(sym)] = child;
        idx.children.push_back({});
        idx.row.push_back(-1);
      }
      node = child;
    }
    if (usable && node != 0 && idx.row[node] < 0) idx.row[node] = static_cast<std::int16_t>(r);
  }
  return idx;
}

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

void legacy_to_visual(std::string_view input, std::size_t slot, std::u32string& out) {
  const ForwardIndex& idx = forward_index(slot);
  const std::span<const LegacyRow> table = idx.table;
  std::size_t pos = 0;
  while (pos < input.size()) {
    std::size_t next = pos;
    const char32_t c = next_scalar(input, next);
    bool matched = false;
    if (const auto b = cp1252_byte_for_char(c)) {
      const std::string_view rest = input.substr(pos);
      for (std::size_t k = idx.start[*b]; k < idx.start[*b + 1u]; ++k) {
        const std::uint16_t r = idx.order[k];
        if (rest.starts_with(table[r].legacy)) {
          out += idx.unicode[r];
          pos += table[r].legacy.size();
          matched = true;
          break;
        }
      }
    }
    if (!matched) {
      out.push_back(c);
      pos = next;
    }
  }
}

void visual_to_legacy(std::u32string_view visual, std::size_t slot, std::string& out) {
  const ReverseIndex& idx = reverse_index(slot);
  const std::size_t n = visual.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t node = 0;
    int best_row = -1;
    std::size_t best_len = 0;
    for (std::size_t k = i; k < n; ++k) {
      const int sym = trie_symbol(visual[k]);
      if (sym < 0) break;
      node = idx.children[node][static_cast<std::size_t>(sym)];
      if (node == 0) break;
      if (idx.row[node] >= 0) {
        best_row = idx.row[node];
        best_len = k - i + 1;
      }
    }
    if (best_row >= 0) {
      out += idx.table[static_cast<std::size_t>(best_row)].legacy;
      i += best_len;
    } else {
      append_utf8(out, visual[i]);
      ++i;
    }
  }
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
  for (std::size_t i = 0; i < CP1252_80_9F.size(); ++i) {
    if (CP1252_80_9F[i] == ch) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

bool is_odia_consonant(char32_t ch) {
  return (ch >= 0x0B15 && ch <= 0x0B39) || (ch >= 0x0B5C && ch <= 0x0B5F) || ch == 0x0B70 || ch == 0x0B71;
}

bool is_odia_dependent_matra(char32_t ch) {
  return (ch >= 0x0B3E && ch <= 0x0B44) || ch == 0x0B47 || ch == 0x0B48 || ch == 0x0B4B || ch == 0x0B4C;
}

bool is_odia_modifier(char32_t ch) { return ch == 0x0B01 || ch == 0x0B02 || ch == 0x0B03 || ch == NUKTA; }

std::string logical_unicode_to_visual_odia(std::string_view unicode) {
  const std::u32string in = decode_utf8(unicode);
  std::u32string out;
  out.reserve(in.size() + in.size() / 2);
  to_visual(in, out);
  return encode_utf8(out);
}

std::string visual_odia_to_logical_unicode(std::string_view visual) {
  const std::u32string in = decode_utf8(visual);
  std::u32string out;
  out.reserve(in.size() + in.size() / 2);
  to_logical(in, out);
  return encode_utf8(out);
}

std::string unicode_to_akruti(std::string_view input, FontEncoding variant) {
  const std::size_t slot = variant_slot(variant);
  if (slot >= 4) return std::string(input);
  const std::u32string logical = decode_utf8(input);
  std::u32string visual;
  visual.reserve(logical.size() + logical.size() / 2);
  to_visual(logical, visual);
  std::string out;
  out.reserve(visual.size() * 3);
  visual_to_legacy(visual, slot, out);
  return out;
}

std::string akruti_to_unicode(std::string_view input, FontEncoding variant) {
  const std::size_t slot = variant_slot(variant);
  if (slot >= 4) return std::string(input);
  std::u32string visual;
  visual.reserve(input.size() * 2);
  legacy_to_visual(input, slot, visual);
  std::u32string logical;
  logical.reserve(visual.size() + visual.size() / 2);
  to_logical(visual, logical);
  return encode_utf8(logical);
}

ConversionResult convert_batch(std::string_view input, FontEncoding source, FontEncoding target) {
  ConversionResult result;
  result.source_encoding = source;
  result.target_encoding = target;
  std::string converted;
  if (source != FontEncoding::Unicode) converted = akruti_to_unicode(input, source);
  const std::string_view intermediate = source == FontEncoding::Unicode ? input : std::string_view(converted);
  result.output = target == FontEncoding::Unicode ? std::string(intermediate) : unicode_to_akruti(intermediate, target);
  std::size_t pos = 0;
  while (pos < intermediate.size()) {
    const char32_t c = next_scalar(intermediate, pos);
    if (c == HALANT || is_odia_dependent_matra(c)) ++result.syllables_reordered;
  }
  result.input_chars = count_scalars(input);
  result.output_chars = count_scalars(result.output);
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
  out += '}';
  return out;
}

}  // namespace quillmark
