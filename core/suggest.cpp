#include "core/suggest.hpp"

#include <algorithm>
#include <bit>
#include <deque>
#include <cstdint>
#include <tuple>

#include "core/phonetic.hpp"

namespace quillmark {

namespace {

enum Group : std::uint8_t { ExactRoman, SameLength, Inflected, Completion };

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

struct Found {
  std::string_view odia;
  Group group;
  std::uint32_t picks;
  std::uint32_t frequency;  // a coarse measure: the bit width of the count
  std::uint32_t distance;
  std::uint32_t count;

  auto rank() const {
    return std::tuple(group, -static_cast<std::int64_t>(picks), -static_cast<std::int64_t>(frequency), distance,
                      -static_cast<std::int64_t>(count), odia);
  }
};

// Units whose exact character differs from what was typed, over the shorter key (the
// word's exact characters as a lexicon or a LooseKey holds them).
template <class Exact>
std::uint32_t distance(const LooseKey& typed, const Exact& word) {
  const std::size_t n = std::min(typed.exact.size(), word.size());
  std::uint32_t d = 0;
  for (std::size_t i = 0; i < n; ++i) d += typed.exact[i] != word[i];
  return d;
}

bool is_vowel_letter(char c) { return std::string_view("AIUaeiou").find(c) != std::string_view::npos; }

// A final n after a vowel may stand for the candrabindu (pain for ପାଇଁ): the word
// without that n is looked up too.
std::string without_nasal_n(std::string_view roman) {
  if (roman.size() >= 2 && roman.back() == 'n' && is_vowel_letter(roman[roman.size() - 2]))
    return std::string(roman.substr(0, roman.size() - 1));
  return {};
}

bool has_candrabindu(std::string_view odia) { return odia.find(ODIA_CANDRABINDU) != std::string_view::npos; }

class Collector {
 public:
  Collector(const Lexicon& lexicon, const UserWords& user) : lexicon_(lexicon), user_(user) {}

  // A word found twice (as the user's and the lexicon's, say) keeps its best place:
  // best() drops the later copies.
  void add(std::string_view odia, Group group, std::uint32_t count, std::uint32_t dist) {
    const std::uint32_t picks = user_.picks_of(odia) + (user_.is_personal(odia) ? 1 : 0);
    found_.push_back({odia, group, picks, static_cast<std::uint32_t>(std::bit_width(count)), dist, count});
  }

  // For the long ranges of completions: no look-up of the user's words, which the
  // caller adds again on their own (picked_matching, personal_words).
  void add_unpicked(std::string_view odia, Group group, std::uint32_t count, std::uint32_t dist) {
    found_.push_back({odia, group, 0, static_cast<std::uint32_t>(std::bit_width(count)), dist, count});
  }

  // With `nasal`, only the words that hold a candrabindu (what the dropped n stood for).
  void lexicon_words(std::span<const std::uint32_t> indices, const LooseKey& typed, Group group, bool nasal) {
    for (const std::uint32_t i : indices) {
      const LexiconWord w = lexicon_.word(i);
      if (nasal && !has_candrabindu(w.odia)) continue;
      add(w.odia, group, w.count, distance(typed, w.exact) + nasal);
    }
  }

  void personal_words(std::string_view units, const LooseKey& typed, Group group, bool nasal) {
    for (const std::string_view odia : user_.personal_matching(units, group == Completion))
      if (!nasal || has_candrabindu(odia))
        add(odia, group, 0, distance(typed, loose_key_of_odia(odia).exact) + nasal);
  }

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

bool has_unit_no_word_has(const LooseKey& key) { return key.units.find('#') != std::string::npos; }

}  // namespace

std::vector<std::string> suggest_words(std::string_view roman, const Lexicon& lexicon, const UserWords& user,
                                       std::size_t limit) {
  Collector found(lexicon, user);
  for (const std::string_view odia : user.personal_for_roman(roman)) found.add(odia, ExactRoman, 0, 0);

  const LooseKey typed = loose_key_of_roman(roman);
  if (typed.units.empty() || has_unit_no_word_has(typed)) return found.best(limit);
  found.lexicon_words(lexicon.exact(typed.units), typed, SameLength, false);
  found.personal_words(typed.units, typed, SameLength, false);
  if (const std::string shorter = without_nasal_n(roman); !shorter.empty()) {
    const LooseKey nasal = loose_key_of_roman(shorter);
    found.lexicon_words(lexicon.exact(nasal.units), typed, SameLength, true);
    found.personal_words(nasal.units, typed, SameLength, true);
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

  // A final consonant's inherent a may be the start of any vowel of a longer word.
  const std::string_view stem = std::string_view(typed.units).substr(0, typed.units.size() - typed.ends_in_inherent_a);
  if (stem.size() >= MIN_COMPLETION_UNITS) {
    // The range can hold a thousand words: only those the user picked are looked up
    // among the user's words, found by walking both lists in their common order
    // (key units, then odia).
    const auto picked = user.picked_matching(stem);
    std::vector<bool> met(picked.size());
    std::size_t p = 0;
    for (const std::uint32_t i : lexicon.starting_with(stem)) {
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
    found.personal_words(stem, typed, Completion, false);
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
  const bool first_is_word = lexicon.contains(phonetic.front()) || user.is_personal(phonetic.front());
  std::vector<std::string> placed = place_suggestions(phonetic, suggestions, learned, settings.best_first, first_is_word);
  if (marks) *marks = suggestion_marks(placed, phonetic);
  return placed;
}

}  // namespace quillmark
