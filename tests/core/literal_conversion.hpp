/*
 * Converts by decoding to code points, reordering whole syllables through the markers E001 to
 * E003, and matching table rows with a plain scan. Writing goes from logical to visual order and
 * then takes the longest matching pattern at each position; reading takes the first matching row
 * in table order and then restores logical order. The batch function passes through logical
 * Unicode for every pair of encodings, counts afterwards, and for a legacy target finds the
 * characters that do not survive the trip. The functions keep no state between calls, so they can
 * be called in any order.
 */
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
  // One logical character gives at most two visual ones, as when 0B4B becomes E002 and 0B3E, so
  // twice the length is enough.
  out.reserve(2 * s.size());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    if (!is_odia_consonant(s[i])) {
      out += s[i++];
      continue;
    }
    bool repha = false;
    // A repha needs three characters: 0B30, the halant and another consonant. The bound i + 2 < n
    // keeps the look-ahead inside the text, so 0B30 0B4D at the end remains an ordinary letter
    // with a halant. Skipping two leaves i on the consonant that starts the cluster.
    if (s[i] == 0x0B30 && i + 2 < n && s[i + 1] == 0x0B4D && is_odia_consonant(s[i + 2])) {
      repha = true;
      i += 2;
    }
    std::u32string cluster(1, s[i++]);
    while (i < n) {
      if (s[i] == 0x0B3C) {
        cluster += s[i++];
      } else if (s[i] == 0x0B4D && i + 1 < n && is_odia_consonant(s[i + 1])) {
        // The halant joins the cluster only together with the consonant after it. A trailing
        // halant ends the cluster and is copied by the outer loop.
        cluster += s[i++];
        cluster += s[i++];
      } else {
        break;
      }
    }
    char32_t matra = 0;
    std::u32string modifiers;
    while (i < n) {
      // Only the first sign is taken. A second one fails both tests, ends the loop and is copied
      // by the outer loop. Modifiers are gathered on either side of the sign, so 0B15 0B01 0B47
      // gives E002 0B15 0B01.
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
    // The repha marker must follow the sign but precede the modifiers: 0B30 0B4D 0B15 0B02 becomes
    // 0B15 E003 0B02.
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
    // Markers are only noted as flags, so their order is lost and repeated ones count once.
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
    // No consonant follows, so the noted markers have nothing to attach to and are written as
    // plain signs, i before e. An E003 met here has no cluster before it and becomes 0B30 0B4D.
    if (i >= n || !consonant(s[i])) {
      if (ikar) out += U'\u0B3F';
      if (ekar) out += U'\u0B47';
      if (i < n) out += s[i] == 0xE003 ? std::u32string(U"\u0B30\u0B4D") : std::u32string(1, s[i]);
      // At the end of the text this steps to n + 1, which the i < n tests still treat as finished.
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
      // Repha, signs and modifiers are accepted in any order after the cluster. A later sign
      // overwrites an earlier one, so 0B15 0B3E 0B3F keeps 0B3F.
      if (s[i] == 0xE003) repha = true;
      else if (is_odia_dependent_matra(s[i])) post = s[i];
      else if (is_odia_modifier(s[i])) modifiers += s[i];
      else break;
      ++i;
    }
    char32_t final_matra = post;
    // With the e marker, no sign gives 0B47 and 0B3E gives 0B4B. 0B48 and 0B4C are kept, as the
    // writing direction puts them out next to the same marker.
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
    // The first row for a text is the one kept, so 0B1A is written as 50 FF in Akruti99 and not as
    // 50.
    if (!present) entries.emplace_back(row.unicode, row.legacy);
  }
  // Longer patterns come first so that a conjunct is not written as its first letter. Equal
  // lengths keep table order, which is why the sort has to be stable.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  std::string out;
  std::string_view rest = visual;
  while (!rest.empty()) {
    // Every pattern must be non-empty: an empty one would match without consuming anything and the
    // loop would not end.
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
  // A symbol font's private-use characters stand for their low byte.
  std::string bytes;
  // For example U+F0F9 becomes byte F9 and so U+00F9. This runs over the whole input first,
  // because the rows hold code page characters and would not match otherwise.
  for (char32_t c : decode_utf8(input)) append_utf8(bytes, c >= 0xF020 && c <= 0xF0FF ? cp1252_char_for_byte(c & 0xFF) : c);
  std::string visual;
  std::string_view rest = bytes;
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

// Odia text decomposed canonically, nukta before halant.
inline std::u32string decomposed(std::u32string_view text) {
  std::u32string out;
  for (char32_t c : text) {
    switch (c) {
      case 0x0B48: out += U"\u0B47\u0B56"; break;
      case 0x0B4B: out += U"\u0B47\u0B3E"; break;
      case 0x0B4C: out += U"\u0B47\u0B57"; break;
      case 0x0B5C: out += U"\u0B21\u0B3C"; break;
      case 0x0B5D: out += U"\u0B22\u0B3C"; break;
      default: out.push_back(c);
    }
    const std::size_t n = out.size();
    // Checked after each appended character, so 0B15 0B4D 0B3C ends as 0B15 0B3C 0B4D and both
    // spellings compare equal.
    if (n >= 2 && out[n - 1] == 0x0B3C && out[n - 2] == 0x0B4D) std::swap(out[n - 1], out[n - 2]);
  }
  return out;
}

// Whether the legacy font shows the text: every character written is a glyph byte
// and the legacy text reads back as the same text.
inline bool literal_shows(std::u32string_view text, FontEncoding target, std::u32string* back = nullptr) {
  const std::string legacy = literal_unicode_to_akruti(encode_utf8(text), target);
  const std::u32string read = decode_utf8(literal_akruti_to_unicode(legacy, target));
  // Stored before either test, so the caller has the read-back even when the answer is false. It
  // is not decomposed.
  if (back != nullptr) *back = read;
  for (char32_t c : decode_utf8(legacy)) {
    // The read-back alone is not enough: U+1F600 is copied both ways and returns intact, though no
    // glyph byte stands for it.
    if (!cp1252_byte_for_char(c)) return false;
  }
  return decomposed(read) == decomposed(text);
}

// The characters a legacy target cannot show, by the rule the batch conversion
// documents: word by word (words end at ASCII white space), a failing syllable's
// characters that fail alone, else the whole syllable; when no syllable fails,
// the characters between the common head and tail of the word and its read-back.
inline void literal_unrepresentable(std::u32string_view text, FontEncoding target, ConversionResult& r) {
  const auto note = [&](char32_t c) {
    // Counts every occurrence, while the list takes each character once, in the order first met.
    ++r.unrepresentable_count;
    if (std::find(r.unrepresentable.begin(), r.unrepresentable.end(), c) == r.unrepresentable.end())
      r.unrepresentable.push_back(c);
  };
  if (literal_shows(text, target)) return;
  // Starts with one empty word so that back() is valid. Adjacent separators leave empty words,
  // which are skipped below.
  std::vector<std::u32string> words(1);
  for (char32_t c : text) {
    // The range test must come before the cast, which would cut U+0B20 down to 0x20 and take a
    // letter for a space.
    if (c < 0x80 && is_safe_split_byte(static_cast<unsigned char>(c), target)) {
      words.emplace_back();
    } else {
      words.back().push_back(c);
    }
  }
  for (const std::u32string& w : words) {
    std::u32string back;
    if (w.empty() || literal_shows(w, target, &back)) continue;
    const std::size_t before = r.unrepresentable_count;
    std::size_t i = 0;
    while (i < w.size()) {
      std::size_t j = i + 1;
      // The syllable is measured by the same rules as in literal_logical_to_visual and has to
      // change along with them. Anything but a consonant is a unit of one character.
      if (is_odia_consonant(w[i])) {
        j = i;
        if (w[j] == 0x0B30 && j + 2 < w.size() && w[j + 1] == 0x0B4D && is_odia_consonant(w[j + 2])) j += 2;
        ++j;
        while (j < w.size() && (w[j] == 0x0B3C || (w[j] == 0x0B4D && j + 1 < w.size() && is_odia_consonant(w[j + 1]))))
          j += w[j] == 0x0B3C ? 1 : 2;
        bool matra = false;
        while (j < w.size() && ((!matra && is_odia_dependent_matra(w[j])) || is_odia_modifier(w[j]))) {
          matra = matra || is_odia_dependent_matra(w[j]);
          ++j;
        }
      }
      const std::u32string unit = w.substr(i, j - i);
      if (!literal_shows(unit, target)) {
        const std::size_t in_unit = r.unrepresentable_count;
        for (char32_t c : unit) {
          if (!literal_shows(std::u32string(1, c), target)) note(c);
        }
        // Each character passes alone but the combination does not, so the whole unit is noted.
        if (r.unrepresentable_count == in_unit) {
          for (char32_t c : unit) note(c);
        }
      }
      i = j;
    }
    if (r.unrepresentable_count != before) continue;
    std::size_t head = 0;
    while (head < w.size() && head < back.size() && w[head] == back[head]) ++head;
    std::size_t tail = 0;
    // The tail stops where the head ended, so no character is counted in both. If a word of 5 and
    // its read-back differ only at index 2, head and tail are both 2 and just that character is
    // noted.
    while (tail < w.size() - head && tail < back.size() - head && w[w.size() - 1 - tail] == back[back.size() - 1 - tail])
      ++tail;
    for (std::size_t k = head; k < w.size() - tail; ++k) note(w[k]);
  }
}

// Batch conversion through the literal functions, counted afterwards.
inline ConversionResult literal_convert_batch(std::string_view input, FontEncoding source, FontEncoding target) {
  ConversionResult r;
  r.source_encoding = source;
  r.target_encoding = target;
  const std::string unicode = source == FontEncoding::Unicode ? std::string(input) : literal_akruti_to_unicode(input, source);
  r.output = target == FontEncoding::Unicode ? unicode : literal_unicode_to_akruti(unicode, target);
  // Counts signs and halants in the logical text, whether or not anything moved: 0B15 0B4D 0B37
  // 0B47 adds 2.
  for (char32_t c : decode_utf8(unicode)) r.syllables_reordered += is_odia_dependent_matra(c) || c == 0x0B4D;
  r.input_chars = count_scalars(input);
  r.output_chars = count_scalars(r.output);
  if (target != FontEncoding::Unicode) literal_unrepresentable(decode_utf8(unicode), target, r);
  return r;
}

}  // namespace quillmark::literal_conversion
