/*
 * Rewrites Odia text from logical order, where a vowel sign follows its consonants, into visual
 * order, where the e part stands before them and the repha after. to_visual works one consonant
 * cluster at a time and can report the positions whose visual form may not read back as written.
 * The public functions wrap this pass and its reverse between UTF-8 decoding and encoding, working
 * in leased scratch buffers and returning a copy.
 */
#include "core/odia_reorder.hpp"

#include "core/convert_scratch.hpp"

namespace quillmark {

namespace detail {

inline void copy_range(char32_t*& o, std::u32string_view s, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to; ++k) *o++ = s[k];
}

void to_visual(std::u32string_view s, std::u32string& out, std::vector<std::size_t>* unsure) {
  const std::size_t n = s.size();
  const std::size_t base = out.size();
  // The writes below go through a bare pointer with no bounds check. Growth comes only from an o
  // sign, one element turned into two, so 2 * n is enough; `s` must not view `out`, which may move
  // here.
  resize_for_overwrite(out, base + 2 * n);
  char32_t* o = out.data() + base;
  std::size_t i = 0;
  while (i < n) {
    if (const std::uint8_t cls = odia_class(s[i]); !(cls & CONSONANT)) {
      // A sign standing alone, or a marker, may join its neighbours on the way back.
      if ((cls & (MATRA | MODIFIER | HALANT_SIGN)) || s[i] - PRE_BASE_I_MARKER < 3) [[unlikely]] {
        if (unsure != nullptr) unsure->push_back(i);
      }
      *o++ = s[i];
      ++i;
      continue;
    }
    bool has_repha = false;
    // The repha is taken only when a consonant follows the halant. ର ୍ କ ା is written as କ ା and
    // then REPHA_MARKER.
    if (s[i] == RA && i + 2 < n && s[i + 1] == HALANT && consonant(s[i + 2])) {
      has_repha = true;
      i += 2;
    }
    // Reports point at the ର of the repha, not at the cluster behind it.
    const std::size_t unit_from = has_repha ? i - 2 : i;
    const std::size_t cluster_from = i;
    const std::size_t cluster_to = cluster_end(s, i);
    // What follows: at most one vowel sign and any modifiers, in any order.
    std::size_t j = cluster_to;
    // n stands for no vowel sign; a second one ends the unit.
    std::size_t matra_at = n;
    while (j < n) {
      if (matra_at == n && matra(s[j])) {
        matra_at = j;
      } else if (!modifier(s[j])) {
        break;
      }
      ++j;
    }
    // Modifiers before the vowel sign come back after it.
    bool plain = matra_at == n || matra_at == cluster_to;
    const char32_t matra = matra_at == n ? 0 : s[matra_at];
    // The two-part signs are split around the cluster: କୋ becomes the e marker, କ and AA_SIGN,
    // while ai and au keep their own sign after it.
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
      if (k == matra_at) continue;
      // A nukta may join the cluster when the vowel sign is written before it.
      plain = plain && s[k] != NUKTA;
      *o++ = s[k];
    }
    if (!plain && unsure != nullptr) [[unlikely]] unsure->push_back(unit_from);
    i = j;
  }
  // Cuts the unused room; the length counts from the start of `out`, so earlier contents stay.
  out.resize(static_cast<std::size_t>(o - out.data()));
}

std::size_t count_reordered_signs(std::u32string_view logical) {
  std::size_t n = 0;
  for (char32_t c : logical) {
    n += (odia_class(c) & COUNTED) != 0;
  }
  return n;
}

}  // namespace detail

using namespace detail;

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

}  // namespace quillmark
