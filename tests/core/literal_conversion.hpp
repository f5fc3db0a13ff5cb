#pragma once
// The conversion algorithms as written down, step by step and without any index:
// what the fast conversion must agree with for every input, and what its speed is
// measured against.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/converter.hpp"
#include "core/text.hpp"

namespace quillmark::literal_conversion {

// Logical to visual order, step by step on characters.
inline std::string literal_logical_to_visual(std::string_view logical) {
  const std::u32string s = decode_utf8(logical);
  std::u32string out;
  out.reserve(2 * s.size());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    if (!is_odia_consonant(s[i])) {
      out += s[i++];
      continue;
    }
    bool repha = false;
    if (s[i] == 0x0B30 && i + 2 < n && s[i + 1] == 0x0B4D && is_odia_consonant(s[i + 2])) {
      repha = true;
      i += 2;
    }
    std::u32string cluster(1, s[i++]);
    while (i < n) {
      if (s[i] == 0x0B3C) {
        cluster += s[i++];
      } else if (s[i] == 0x0B4D && i + 1 < n && is_odia_consonant(s[i + 1])) {
        cluster += s[i++];
        cluster += s[i++];
      } else {
        break;
      }
    }
    char32_t matra = 0;
    std::u32string modifiers;
    while (i < n) {
      if (matra == 0 && is_odia_dependent_matra(s[i])) matra = s[i];
      else if (is_odia_modifier(s[i])) modifiers += s[i];
      else break;
      ++i;
    }
    switch (matra) {
      case 0: out += cluster; break;
      case 0x0B47: out += U'\uE002'; out += cluster; break;
      case 0x0B48: out += U'\uE002'; out += cluster; out += matra; break;
      case 0x0B4B: out += U'\uE002'; out += cluster; out += U'\u0B3E'; break;
      case 0x0B4C: out += U'\uE002'; out += cluster; out += matra; break;
      default: out += cluster; out += matra; break;
    }
    if (repha) out += U'\uE003';
    out += modifiers;
  }
  return encode_utf8(out);
}

// The reordering from visual to logical order, step by step on characters, to
// check the table-driven one against.
inline std::string literal_visual_to_logical(std::string_view visual) {
  const std::u32string s = decode_utf8(visual);
  const auto consonant = [](char32_t c) { return is_odia_consonant(c); };
  std::u32string out;
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    bool ikar = false, ekar = false;
    while (i < n && (s[i] == 0xE001 || s[i] == 0xE002)) {
      (s[i] == 0xE001 ? ikar : ekar) = true;
      ++i;
    }
    if (i < n && s[i] == 0x0B05 && i + 1 < n) {
      const char32_t next = s[i + 1];
      char32_t merged = 0;
      if (ekar && next == 0x0B3E) merged = 0x0B13;
      else if (ekar && next == 0x0B4C) merged = 0x0B14;
      else if (!ekar && !ikar && next == 0x0B3E) merged = 0x0B06;
      if (merged != 0) {
        out += merged;
        i += 2;
        continue;
      }
    }
    if (i >= n || !consonant(s[i])) {
      if (ikar) out += U'\u0B3F';
      if (ekar) out += U'\u0B47';
      if (i < n) out += s[i] == 0xE003 ? std::u32string(U"\u0B30\u0B4D") : std::u32string(1, s[i]);
      ++i;
      continue;
    }
    std::u32string cluster(1, s[i++]);
    while (i < n) {
      if (s[i] == 0x0B3C) {
        cluster += s[i++];
      } else if (s[i] == 0x0B4D && i + 1 < n && consonant(s[i + 1])) {
        cluster += s[i++];
        cluster += s[i++];
      } else {
        break;
      }
    }
    bool repha = false;
    char32_t post = 0;
    std::u32string modifiers;
    while (i < n) {
      if (s[i] == 0xE003) repha = true;
      else if (is_odia_dependent_matra(s[i])) post = s[i];
      else if (is_odia_modifier(s[i])) modifiers += s[i];
      else break;
      ++i;
    }
    char32_t final_matra = post;
    if (ekar) final_matra = post == 0 ? 0x0B47 : post == 0x0B3E ? 0x0B4B : post;
    else if (ikar) final_matra = 0x0B3F;
    if (repha) out += U"\u0B30\u0B4D";
    out += cluster;
    if (final_matra != 0) out += final_matra;
    out += modifiers;
  }
  return encode_utf8(out);
}

// The straightforward matching: reverse entries rebuilt and sorted on every call,
// every position scanned linearly. The indexed conversion must agree with it for
// every input.
inline std::string literal_unicode_to_akruti(std::string_view input, FontEncoding variant) {
  if (variant == FontEncoding::Unicode) return std::string(input);
  const std::string visual = literal_logical_to_visual(input);
  std::vector<std::pair<std::string_view, std::string_view>> entries;
  for (const LegacyRow& row : get_table_for_variant(variant)) {
    const bool present =
        std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == row.unicode; });
    if (!present) entries.emplace_back(row.unicode, row.legacy);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  std::string out;
  std::string_view rest = visual;
  while (!rest.empty()) {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return rest.starts_with(e.first); });
    if (it != entries.end()) {
      out += it->second;
      rest.remove_prefix(it->first.size());
    } else {
      std::size_t pos = 0;
      append_utf8(out, next_scalar(rest, pos));
      rest.remove_prefix(pos);
    }
  }
  return out;
}

inline std::string literal_akruti_to_unicode(std::string_view input, FontEncoding variant) {
  if (variant == FontEncoding::Unicode) return std::string(input);
  const auto table = get_table_for_variant(variant);
  std::string visual;
  std::string_view rest = input;
  while (!rest.empty()) {
    const auto it = std::find_if(table.begin(), table.end(), [&](const LegacyRow& r) { return rest.starts_with(r.legacy); });
    if (it != table.end()) {
      visual += it->unicode;
      rest.remove_prefix(it->legacy.size());
    } else {
      std::size_t pos = 0;
      append_utf8(visual, next_scalar(rest, pos));
      rest.remove_prefix(pos);
    }
  }
  return literal_visual_to_logical(visual);
}

// Batch conversion through the literal functions, counted afterwards.
inline ConversionResult literal_convert_batch(std::string_view input, FontEncoding source, FontEncoding target) {
  ConversionResult r;
  r.source_encoding = source;
  r.target_encoding = target;
  const std::string unicode = source == FontEncoding::Unicode ? std::string(input) : literal_akruti_to_unicode(input, source);
  r.output = target == FontEncoding::Unicode ? unicode : literal_unicode_to_akruti(unicode, target);
  for (char32_t c : decode_utf8(unicode)) r.syllables_reordered += is_odia_dependent_matra(c) || c == 0x0B4D;
  r.input_chars = count_scalars(input);
  r.output_chars = count_scalars(r.output);
  return r;
}

}  // namespace quillmark::literal_conversion
