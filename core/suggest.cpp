#include "core/suggest.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <deque>
#include <cstdint>
#include <optional>
#include <tuple>

#include "core/phonetic.hpp"

namespace quillmark {

namespace {

enum Group : std::uint8_t { ExactRoman, SameLength, Inflected, Compound, Completion };

// Case and number endings that Odia writes joined to the word: a lexicon word with one
// of them is a word too, though the list may not hold that form.
constexpr std::string_view ENDINGS[] = {
    "କୁ", "ରେ", "ର", "ରୁ", "ଟି", "ଟା", "ଟିଏ", "ଟିକୁ", "ଟିରେ", "ଟିର", "ଙ୍କ", "ଙ୍କୁ", "ଙ୍କର", "ଠାରୁ",
    "ମାନେ", "ମାନଙ୍କ", "ମାନଙ୍କୁ", "ମାନଙ୍କର", "ଗୁଡ଼ିକ", "ଗୁଡ଼ିକୁ", "ଗୁଡ଼ିକର", "ଗୁଡ଼ିକରେ"};

struct Ending {
  std::string_view odia;
  std::string units;
};

const std::vector<Ending>& endings() {
  static const std::vector<Ending> all = [] {
    std::vector<Ending> out;
    for (const std::string_view e : ENDINGS) out.push_back({e, loose_key_of_odia(e).units});
    return out;
  }();
  return all;
}

// The shortest stem an ending is looked for on, in units.
constexpr std::size_t MIN_STEM_UNITS = 3;

// How often a word is used, as a log2 of its count + 1 in eighths (linear between
// powers of two): cheap enough for a range of a thousand completions.
std::uint32_t frequency_eighths(std::uint32_t count) {
  const std::uint64_t c = std::uint64_t{count} + 1;
  const int whole = std::bit_width(c) - 1;
  const std::uint64_t fraction = ((c << 3) >> whole) & 7;
  return static_cast<std::uint32_t>(whole) * 8 + static_cast<std::uint32_t>(fraction);
}

// What one unit that differs from what was typed costs, in eighths of a doubling of
// frequency: a word twice as frequent is worth one plain difference. A letter the user
// marked (typed the h of an aspirate, a long vowel) is meant: a word without that mark
// costs three differences. A mark the user left out costs one, being what loose
// writing is.
constexpr std::uint32_t PLAIN_DIFFERENCE = 8;
constexpr std::uint32_t MARK_TYPED_DIFFERENCE = 24;

// The letters whose mark the user typed on purpose, and the vowels of two units, as
// one table over the Odia block (looked up for every unit of a thousand completions).
enum LetterKind : std::uint8_t { Aspirate = 1, LongVowel = 2, TwoUnitVowel = 4 };

constexpr auto LETTER_KINDS = [] {
  std::array<std::uint8_t, 0x80> kinds{};
  for (const char16_t c : u"\u0B16\u0B18\u0B1B\u0B1D\u0B20\u0B22\u0B25\u0B27\u0B2B\u0B2D\u0B5D")
    if (c) kinds[c - 0x0B00] |= Aspirate;
  for (const char16_t c : u"\u0B06\u0B08\u0B0A\u0B3E\u0B40\u0B42")
    if (c) kinds[c - 0x0B00] |= LongVowel;
  for (const char16_t c : u"\u0B0B\u0B10\u0B14\u0B43\u0B44\u0B48\u0B4C\u0B60")
    if (c) kinds[c - 0x0B00] |= TwoUnitVowel;
  return kinds;
}();

bool is_kind(char16_t ch, LetterKind kind) {
  return ch >= 0x0B00 && ch < 0x0B80 && (LETTER_KINDS[ch - 0x0B00] & kind) != 0;
}

std::uint32_t unit_cost(char16_t typed, char16_t word) {
  if (typed == word) return 0;
  if (is_kind(typed, Aspirate) && !is_kind(word, Aspirate)) return MARK_TYPED_DIFFERENCE;
  if (is_kind(typed, LongVowel) && !is_kind(word, LongVowel)) return MARK_TYPED_DIFFERENCE;
  return PLAIN_DIFFERENCE;
}

struct Found {
  std::string_view odia;
  Group group;
  std::uint32_t picks;
  std::uint32_t frequency;  // frequency_eighths of the count
  std::uint32_t cost;       // differences from what was typed, in the same eighths
  std::uint32_t count;

  auto rank() const {
    return std::tuple(group, -static_cast<std::int64_t>(picks),
                      static_cast<std::int64_t>(cost) - static_cast<std::int64_t>(frequency),
                      -static_cast<std::int64_t>(count), odia);
  }
};

// What the units whose exact character differs from what was typed cost, over the
// shorter key (the word's exact characters as a lexicon or a LooseKey holds them),
// the word standing from unit `at` of what was typed.
// A vowel of two units (ୃ is r u, ୈ a i, ୌ a u) that differs is one letter apart, not two.
template <class Exact>
std::uint32_t distance(const LooseKey& typed, const Exact& word, std::size_t at = 0) {
  const std::size_t n = std::min(typed.exact.size() - std::min(at, typed.exact.size()), word.size());
  std::uint32_t d = 0;
  bool last_differed = false;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t t = typed.exact[at + i], w = word[i];
    if (t == w) {
      last_differed = false;
      continue;
    }
    const bool same_letter_on = last_differed && ((is_kind(w, TwoUnitVowel) && w == word[i - 1]) ||
                                                  (is_kind(t, TwoUnitVowel) && t == typed.exact[at + i - 1]));
    if (!same_letter_on) d += unit_cost(t, w);
    last_differed = true;
  }
  return d;
}

bool is_vowel_letter(char c) { return std::string_view("AIUaeiou").find(c) != std::string_view::npos; }

bool is_consonant_letter(char c) {
  return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && !is_vowel_letter(c) && c != 'E' && c != 'O';
}

bool has_candrabindu(std::string_view odia) { return odia.find(ODIA_CANDRABINDU) != std::string_view::npos; }

// A letter of what was typed that a word is also looked up without: an n after a vowel,
// at the end or before a consonant, may stand for the candrabindu (pain for ପାଇଁ,
// chahunchhi for ଚାହୁଁଛି); a final consonant's inherent a may be a word's halant, as
// loanwords end (buk for ବୁକ୍).
enum class Dropped : std::uint8_t { None, NasalN, FinalA };

struct Reading {
  LooseKey key;
  Dropped dropped;
};

// The readings of what was typed that loose writing means besides the layout's own.
std::vector<Reading> other_readings(std::string_view roman) {
  std::vector<Reading> out;
  for (std::size_t i = 1; i < roman.size(); ++i) {
    if (roman[i] != 'n' || !is_vowel_letter(roman[i - 1])) continue;
    if (i + 1 < roman.size() && !is_consonant_letter(roman[i + 1])) continue;
    std::string without(roman);
    without.erase(i, 1);
    out.push_back({loose_key_of_roman(without), Dropped::NasalN});
  }
  // gy is the layout's ଜ୍ଞ (gyana); people write it for ଗ୍ୟ too (jogya for ଯୋଗ୍ୟ).
  if (roman.find("gy") != std::string_view::npos) {
    std::string joined;
    for (std::size_t i = 0; i < roman.size(); ++i) {
      joined += roman[i];
      if (roman[i] == 'g' && i + 1 < roman.size() && roman[i + 1] == 'y') joined += '^';
    }
    out.push_back({loose_key_of_roman(joined), Dropped::None});
  }
  return out;
}

bool stands_for(Dropped dropped, std::string_view odia) {
  switch (dropped) {
    case Dropped::NasalN: return has_candrabindu(odia);
    case Dropped::FinalA: return odia.ends_with(ODIA_HALANT);
    case Dropped::None: break;
  }
  return true;
}

class Collector {
 public:
  Collector(const Lexicon& lexicon, const UserWords& user) : lexicon_(lexicon), user_(user) {}

  // A word found twice (as the user's and the lexicon's, say) keeps its best place:
  // best() drops the later copies.
  void add(std::string_view odia, Group group, std::uint32_t count, std::uint32_t dist) {
    const std::uint32_t picks = user_.picks_of(odia) + (user_.is_personal(odia) ? 1 : 0);
    found_.push_back({odia, group, picks, frequency_eighths(count), dist, count});
  }

  // For the long ranges of completions: no look-up of the user's words, which the
  // caller adds again on their own (picked_matching, personal_words).
  void add_unpicked(std::string_view odia, Group group, std::uint32_t count, std::uint32_t dist) {
    found_.push_back({odia, group, 0, frequency_eighths(count), dist, count});
  }

  // With a `dropped` letter, only the words that hold what it stood for, one
  // difference further from what was typed.
  void lexicon_words(std::span<const std::uint32_t> indices, const LooseKey& typed, Group group,
                     Dropped dropped = Dropped::None) {
    for (const std::uint32_t i : indices) {
      const LexiconWord w = lexicon_.word(i);
      if (!stands_for(dropped, w.odia)) continue;
      add(w.odia, group, w.count, distance(typed, w.exact) + (dropped == Dropped::None ? 0 : PLAIN_DIFFERENCE));
    }
  }

  void personal_words(std::string_view units, const LooseKey& typed, Group group, Dropped dropped = Dropped::None) {
    for (const std::string_view odia : user_.personal_matching(units, group == Completion))
      if (stands_for(dropped, odia))
        add(odia, group, 0,
            distance(typed, loose_key_of_odia(odia).exact) + (dropped == Dropped::None ? 0 : PLAIN_DIFFERENCE));
  }

  void reserve_more(std::size_t n) { found_.reserve(found_.size() + n); }

  // A word made here (a stem and its ending): kept alive as long as the collector.
  void add_made(std::string odia, Group group, std::uint32_t count, std::uint32_t dist) {
    made_.push_back(std::move(odia));
    add(made_.back(), group, count, dist);
  }

  std::vector<std::string> best(std::size_t limit) {
    // A word is found a few times at most (the user's, the list's, made with an ending).
    const std::size_t n = std::min(limit * 3, found_.size());
    std::partial_sort(found_.begin(), found_.begin() + static_cast<std::ptrdiff_t>(n), found_.end(),
                      [](const Found& a, const Found& b) { return a.rank() < b.rank(); });
    std::vector<std::string> out;
    out.reserve(limit);
    for (std::size_t i = 0; i < n && out.size() < limit; ++i)
      if (std::find(out.begin(), out.end(), found_[i].odia) == out.end()) out.emplace_back(found_[i].odia);
    return out;
  }

 private:
  const Lexicon& lexicon_;
  const UserWords& user_;
  std::vector<Found> found_;
  std::deque<std::string> made_;
};

// The lexicon word of these units that best fits what was typed from unit `at`: the
// most frequent, closest; null when there is none.
std::optional<LexiconWord> best_part(const Lexicon& lexicon, const LooseKey& typed, std::size_t at,
                                     std::size_t size, std::uint32_t& cost) {
  std::optional<LexiconWord> best;
  std::int64_t best_score = 0;
  for (const std::uint32_t i : lexicon.exact(std::string_view(typed.units).substr(at, size))) {
    const LexiconWord w = lexicon.word(i);
    if (w.count == 0) continue;  // a part must be a word in use
    const std::uint32_t c = distance(typed, w.exact, at);
    const std::int64_t score = static_cast<std::int64_t>(c) - frequency_eighths(w.count);
    if (!best || score < best_score) best = w, best_score = score, cost = c;
  }
  return best;
}

// Odia writes compounds and verb phrases as one word (ଫାଇଲତନ୍ତ୍ର, ଆଶାକରୁଅଛି): two
// words in use, each of MIN_PART_UNITS or more, joined as typed, make one, ranked by
// the rarer part, one difference further than its parts.
constexpr std::size_t MIN_PART_UNITS = 3;

void add_compounds(const LooseKey& typed, const Lexicon& lexicon, Collector& found) {
  const std::size_t n = typed.units.size();
  if (n < 2 * MIN_PART_UNITS) return;
  for (std::size_t split = MIN_PART_UNITS; split + MIN_PART_UNITS <= n; ++split) {
    std::uint32_t left_cost = 0, right_cost = 0;
    const auto left = best_part(lexicon, typed, 0, split, left_cost);
    if (!left || left->odia.ends_with(ODIA_HALANT)) continue;
    const auto right = best_part(lexicon, typed, split, n - split, right_cost);
    if (!right) continue;
    std::string made = std::string(left->odia) + std::string(right->odia);
    if (loose_key_of_odia(made).units != typed.units) continue;  // the parts did not join as typed
    found.add_made(std::move(made), Compound, std::min(left->count, right->count),
                   left_cost + right_cost + PLAIN_DIFFERENCE);
  }
}

bool has_unit_no_word_has(const LooseKey& key) { return key.units.find('#') != std::string::npos; }

}  // namespace

std::vector<std::string> suggest_words(std::string_view roman, const Lexicon& lexicon, const UserWords& user,
                                       std::size_t limit) {
  Collector found(lexicon, user);
  for (const std::string_view odia : user.personal_for_roman(roman)) found.add(odia, ExactRoman, 0, 0);

  const LooseKey typed = loose_key_of_roman(roman);
  if (typed.units.empty() || has_unit_no_word_has(typed)) return found.best(limit);
  found.lexicon_words(lexicon.exact(typed.units), typed, SameLength);
  found.personal_words(typed.units, typed, SameLength);
  for (const Reading& r : other_readings(roman)) {
    if (r.key.units.empty() || has_unit_no_word_has(r.key)) continue;
    found.lexicon_words(lexicon.exact(r.key.units), r.key, SameLength, r.dropped);
    found.personal_words(r.key.units, r.key, SameLength, r.dropped);
  }
  if (typed.ends_in_inherent_a && typed.units.size() >= 3) {
    const std::string_view bare = std::string_view(typed.units).substr(0, typed.units.size() - 1);
    found.lexicon_words(lexicon.exact(bare), typed, SameLength, Dropped::FinalA);
    found.personal_words(bare, typed, SameLength, Dropped::FinalA);
  }

  // A lexicon word with an ending joined to it.
  for (const Ending& e : endings()) {
    if (typed.units.size() < e.units.size() + MIN_STEM_UNITS || !typed.units.ends_with(e.units)) continue;
    const std::string_view stem_units = std::string_view(typed.units).substr(0, typed.units.size() - e.units.size());
    for (const std::uint32_t i : lexicon.exact(stem_units)) {
      const LexiconWord w = lexicon.word(i);
      std::string made = std::string(w.odia) + std::string(e.odia);
      const LooseKey key = loose_key_of_odia(made);
      if (key.units != typed.units) continue;  // the ending did not join as typed
      found.add_made(std::move(made), Inflected, w.count, distance(typed, key.exact));
    }
  }

  add_compounds(typed, lexicon, found);

  // A final consonant's inherent a may be the start of any vowel of a longer word.
  const std::string_view stem = std::string_view(typed.units).substr(0, typed.units.size() - typed.ends_in_inherent_a);
  if (stem.size() >= MIN_COMPLETION_UNITS) {
    // The range can hold a thousand words: only those the user picked are looked up
    // among the user's words, found by walking both lists in their common order
    // (key units, then odia).
    const auto picked = user.picked_matching(stem);
    std::vector<bool> met(picked.size());
    std::size_t p = 0;
    const auto range = lexicon.starting_with(stem);
    found.reserve_more(range.size());
    for (const std::uint32_t i : range) {
      const LexiconWord w = lexicon.word(i);
      const std::pair here(w.units, w.odia);
      while (p < picked.size() && picked[p] < here) ++p;
      const bool is_picked = p < picked.size() && picked[p] == here;
      if (is_picked) met[p] = true;
      if (w.units == typed.units) continue;  // a same-length word, held already
      if (is_picked) {
        found.add(w.odia, Completion, w.count, distance(typed, w.exact));
      } else {
        found.add_unpicked(w.odia, Completion, w.count, distance(typed, w.exact));
      }
    }
    // Picks the lexicon lacks.
    for (std::size_t k = 0; k < picked.size(); ++k)
      if (!met[k] && picked[k].first != typed.units)
        found.add(picked[k].second, Completion, 0, distance(typed, loose_key_of_odia(picked[k].second).exact));
    found.personal_words(stem, typed, Completion);
  }
  return found.best(limit);
}

std::vector<std::string> place_suggestions(std::span<const std::string> phonetic,
                                           std::span<const std::string> suggestions, const std::string* learned,
                                           bool best_first, bool phonetic_first_is_word) {
  std::vector<std::string> out;
  out.reserve(MAX_SUGGESTED_CANDIDATES);
  const auto offer = [&](std::string_view c) {
    if (c.empty() || out.size() >= MAX_SUGGESTED_CANDIDATES) return;
    if (std::find(out.begin(), out.end(), c) == out.end()) out.emplace_back(c);
  };
  if (learned != nullptr && !learned->empty()) {
    offer(*learned);
  } else if (best_first && !phonetic_first_is_word && !suggestions.empty()) {
    offer(suggestions.front());
  } else if (!phonetic.empty()) {
    offer(phonetic.front());
  }
  for (const std::string& s : suggestions) {
    if (out.empty() || s != out.front()) {
      offer(s);
      break;
    }
  }
  for (const std::string& c : phonetic) offer(c);
  for (const std::string& s : suggestions) offer(s);
  return out;
}

std::vector<bool> suggestion_marks(std::span<const std::string> candidates, std::span<const std::string> phonetic) {
  std::vector<bool> marks;
  marks.reserve(candidates.size());
  for (const std::string& c : candidates) marks.push_back(std::ranges::find(phonetic, c) == phonetic.end());
  return marks;
}

std::vector<std::string> suggested_candidates(std::string_view roman, bool convert_digits,
                                              const SuggestSettings& settings, const Lexicon& lexicon,
                                              const UserWords& user, std::vector<bool>* marks) {
  std::vector<std::string> phonetic = generate_phonetic_candidates(roman, convert_digits);
  if (marks) marks->clear();
  if ((!settings.suggest && !settings.learn) || phonetic.empty()) return phonetic;
  const std::vector<std::string> suggestions =
      settings.suggest ? suggest_words(roman, lexicon, user) : std::vector<std::string>{};
  const std::string* learned = settings.learn ? user.learned_for(roman) : nullptr;
  // A word the list holds but no counted text uses is often a misspelling the word list
  // carries (ମୁଲ୍ୟ beside ମୂଲ୍ୟ, ଅରମ୍ଭ beside ଆରମ୍ଭ): it does not keep the best
  // suggestion from leading; a word in use, or the user's own, does.
  const bool first_is_word = lexicon.count_of(phonetic.front()) > 0 || user.is_personal(phonetic.front());
  std::vector<std::string> placed = place_suggestions(phonetic, suggestions, learned, settings.best_first, first_is_word);
  if (marks) *marks = suggestion_marks(placed, phonetic);
  return placed;
}

}  // namespace quillmark
