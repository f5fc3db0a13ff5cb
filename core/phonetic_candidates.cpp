// The phonetic candidates: the alternative renderings offered for the word
// being typed, best first.
#include <algorithm>

#include "core/phonetic.hpp"
#include "core/phonetic_render.hpp"

namespace quillmark {

using namespace phonetic_internal;

void push_unique(std::vector<std::string>& list, std::string_view candidate) {
  if (candidate.empty() || list.size() >= MAX_PHONETIC_CANDIDATES) return;
  if (std::find(list.begin(), list.end(), candidate) != list.end()) return;
  list.emplace_back(candidate);
}

namespace {

// Write room for one use: on the stack for the usual word, on the heap beyond.
// The contents do not survive the next get().
template <std::size_t N>
class Area {
 public:
  char* get(std::size_t need) {
    if (need <= N) return small_;
    if (heap_.size() < need) heap_.resize(need);
    return heap_.data();
  }

 private:
  char small_[N];
  std::string heap_;
};

// Writes src with every byte `from` replaced by `to` at out (room for
// src.size() * max(1, to.size()) bytes); returns the end.
char* replace_char(std::string_view src, char from, std::string_view to, char* out) {
  for (const char c : src) {
    if (c == from) {
      out = put(out, to.data(), to.size());
    } else {
      *out++ = c;
    }
  }
  return out;
}

// A token and the typed text it was read from.
struct TokenSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  Token::Kind kind = Token::Kind::Literal;
  std::string_view text;  // Consonant: its output
};

std::vector<TokenSpan> token_spans(std::string_view input) {
  const TokenIndex& ix = token_index();
  std::vector<TokenSpan> spans;
  Lex literal;
  std::size_t pos = 0;
  while (pos < input.size()) {
    const std::size_t begin = pos;
    // Digits are one character either way, so the spans do not depend on convert_digits.
    const Lex* l = next_lex(ix, input.data(), input.size(), pos, false, literal);
    spans.push_back({begin, pos, l->kind,
                     l->kind == Token::Kind::Consonant ? std::string_view(l->first, l->first_len) : std::string_view{}});
  }
  return spans;
}

// Where a consonant's inherent a is followed by i, u or a (typed ai, au or aa, which
// would otherwise make one vowel sign): the places just after that a.
std::vector<std::size_t> hiatus_break_places(std::string_view word, const std::vector<TokenSpan>& spans) {
  std::vector<std::size_t> places;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    const TokenSpan& v = spans[i];
    if (spans[i - 1].kind != Token::Kind::Consonant || v.kind != Token::Kind::Vowel || v.end - v.begin != 2) continue;
    const std::string_view typed = word.substr(v.begin, 2);
    if (typed == "ai" || typed == "au" || typed == "aa") places.push_back(v.begin + 1);
  }
  return places;
}

// The word with the halant key typed before every y, w and W that follows a
// consonant, so that they stay ଯ and ୱ instead of joining as ୟ and ବ; empty when
// there is none.
std::string with_halant_before_semivowels(std::string_view word, const std::vector<TokenSpan>& spans) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    const TokenSpan& t = spans[i];
    if (spans[i - 1].kind != Token::Kind::Consonant || t.kind != Token::Kind::Consonant) continue;
    if (t.text != YA && t.text != WA) continue;
    out.append(word, copied, t.begin - copied);
    out += '^';
    copied = t.begin;
  }
  if (copied == 0) return {};
  out.append(word, copied, std::string_view::npos);
  return out;
}

// The candidates of one part (a word without syllable breaks), appended to list.
void part_candidates(std::string_view raw_word, bool convert_digits, std::vector<std::string>& list) {
  if (raw_word.empty()) return;
  // Every rendering is a pure function of its input, so once the list is full
  // no later step can change it and the remaining renderings are skipped.
  const auto full = [&] { return list.size() >= MAX_PHONETIC_CANDIDATES; };

  // Dictionary renderings first.
  if (const PhoneticDictionaryEntry* e = find_phonetic_dictionary_entry(raw_word)) {
    for (const std::string_view r : e->renderings()) push_unique(list, r);
    if (full()) return;
  }

  Scratch sc;
  Area<512> literal_area;   // the literal rendering, kept to the end
  Area<512> rendered_area;  // each further rendering in turn
  Area<128> varied_area;    // each varied Roman spelling in turn

  // The literal rendering (with room for the halant of the last step).
  const std::string_view normalized = normalize_view(raw_word, sc);
  const bool normalization_changed = normalized.data() != raw_word.data();
  char* const literal = literal_area.get(render_room(normalized.size()) + ODIA_HALANT.size());
  char* const literal_end = render_raw(normalized, convert_digits, literal);
  const std::string_view literal_text(literal, static_cast<std::size_t>(literal_end - literal));
  push_unique(list, literal_text);
  if (full()) return;

  // The raw rendering: equal to the literal one (so already held) unless
  // normalisation changed the word.
  if (normalization_changed) {
    char* const out = rendered_area.get(render_room(raw_word.size()));
    push_unique(list, {out, static_cast<std::size_t>(render_raw(raw_word, convert_digits, out) - out)});
    if (full()) return;
  }

  // The literal rendering of roman, followed by suffix.
  const auto offer_literal = [&](std::string_view roman, std::string_view suffix = {}) {
    const std::string_view v = normalize_view(roman, sc);
    char* const out = rendered_area.get(render_room(v.size()) + suffix.size());
    char* end = render_raw(v, convert_digits, out);
    end = put(end, suffix.data(), suffix.size());
    push_unique(list, {out, static_cast<std::size_t>(end - out)});
  };
  const auto offer_replaced = [&](char from, std::string_view to) {
    char* const v = varied_area.get(raw_word.size() * to.size());
    offer_literal({v, static_cast<std::size_t>(replace_char(raw_word, from, to, v) - v)});
  };

  // A nasalised vowel for a word ending in a vowel and n.
  const std::size_t size = raw_word.size();
  if (size >= 2 && raw_word[size - 1] == 'n' &&
      std::string_view("AIUaeiou").find(raw_word[size - 2]) != std::string_view::npos) {
    const std::string_view stem = raw_word.substr(0, size - 1);
    offer_literal(stem, ODIA_CANDRABINDU);
    if (full()) return;
    offer_literal(stem, ODIA_ANUSVARA);
    if (full()) return;
  }

  bool has_l = false, has_t = false, has_th = false, has_d = false, has_dh = false, has_nd = false, has_n = false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = raw_word[i];
    const char next = i + 1 < size ? raw_word[i + 1] : '\0';
    has_l |= c == 'l';
    has_t |= c == 't';
    has_th |= c == 't' && next == 'h';
    has_d |= c == 'd';
    has_dh |= c == 'd' && next == 'h';
    has_nd |= c == 'n' && next == 'd';
    has_n |= c == 'n';
  }

  // ଲ to ଳ.
  if (has_l) {
    offer_replaced('l', "L");
    if (full()) return;
  }
  // Dental ତ to retroflex ଟ, unless the word holds th.
  if (has_t && !has_th) {
    offer_replaced('t', "T");
    if (full()) return;
  }
  // The flap ଡ଼ (not after n), then the retroflex ଡ; unless the word holds dh.
  if (has_d && !has_dh) {
    if (!has_nd) {
      offer_replaced('d', ".D");
      if (full()) return;
    }
    offer_replaced('d', "D");
    if (full()) return;
  }
  // ନ to ଣ.
  if (has_n) {
    offer_replaced('n', "N");
    if (full()) return;
  }
  // Without the final inherent vowel.
  if (!literal_text.ends_with(ODIA_HALANT)) {
    char* const end = put(literal_end, ODIA_HALANT.data(), ODIA_HALANT.size());
    push_unique(list, {literal, static_cast<std::size_t>(end - literal)});
    if (full()) return;
  }

  // Where room is left: spellings that otherwise only a typed halant or break reaches.
  // The halant form goes first: it is one rendering for the whole word (ଦ୍ୱାରା from
  // dwaaraa), while a word can have a break place in every aa.
  const std::vector<TokenSpan> spans = token_spans(raw_word);
  Scratch own;
  const std::string halants = with_halant_before_semivowels(raw_word, spans);
  if (!halants.empty()) {
    std::string rendered;
    literal_into(halants, convert_digits, rendered, own);
    push_unique(list, rendered);
    if (full()) return;
  }
  // One break at a time, left to right: in hairaaNa the break belongs after ha
  // (ହଇରାଣ), not also inside raa.
  for (const std::size_t place : hiatus_break_places(raw_word, spans)) {
    std::string broken;
    literal_into(raw_word.substr(0, place), convert_digits, broken, own);
    transliterate_part_into(raw_word.substr(place), convert_digits, broken, own);
    push_unique(list, broken);
    if (full()) return;
  }
}

}  // namespace

std::vector<std::string> generate_phonetic_candidates(std::string_view raw_word, bool convert_digits) {
  std::vector<std::string> list;
  if (raw_word.empty()) return list;
  list.reserve(MAX_PHONETIC_CANDIDATES);
  if (raw_word.find(SYLLABLE_BREAK) == std::string_view::npos) {
    part_candidates(raw_word, convert_digits, list);
    return list;
  }
  // Every part but the last is settled: its literal rendering leads each candidate of
  // the last part.
  const std::vector<std::string> parts = syllable_parts(raw_word);
  Scratch sc;
  const std::string lead = rendered_leading_parts(parts, convert_digits, sc);
  part_candidates(parts.back(), convert_digits, list);
  if (!lead.empty())
    for (std::string& c : list) c.insert(0, lead);
  return list;
}

}  // namespace quillmark
