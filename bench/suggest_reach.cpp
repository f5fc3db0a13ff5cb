// How well suggestions find the word meant when Odia is typed the loose way people
// write it in Roman: no vowel length, no retroflex or sibilant marks, n for ନ ଣ ଙ ଞ.
//
// Reads running text, one Odia word a line in text order (scripts/suggest_reach.sh
// writes it from catalogues the lexicon was not counted from), spells each word
// loosely, and reports over the running words:
//   - today: the word first, or within one Tab, in the phonetic layout's own list;
//   - defaults: the same with suggestions on (learning on, nothing learned yet);
//   - best first: the word first with "Best suggestion first";
//   - learning: a repeated word first once the user picked it (Tab, then space);
//   - completions: keys saved per 100 typed letters by taking a completion early
//     (the fewest letters plus Tabs that reach the word).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/phonetic.hpp"
#include "core/suggest.hpp"
#include "core/text.hpp"

using namespace quillmark;

namespace {

const char* consonant_roman(char32_t ch) {
  switch (ch) {
    case 0x0B15: return "k";  case 0x0B16: return "kh"; case 0x0B17: return "g";  case 0x0B18: return "gh";
    case 0x0B19: return "n";  case 0x0B1A: return "ch"; case 0x0B1B: return "chh"; case 0x0B1C: return "j";
    case 0x0B1D: return "jh"; case 0x0B1E: return "n";  case 0x0B1F: return "t";  case 0x0B20: return "th";
    case 0x0B21: return "d";  case 0x0B22: return "dh"; case 0x0B23: return "n";  case 0x0B24: return "t";
    case 0x0B25: return "th"; case 0x0B26: return "d";  case 0x0B27: return "dh"; case 0x0B28: return "n";
    case 0x0B2A: return "p";  case 0x0B2B: return "ph"; case 0x0B2C: return "b";  case 0x0B2D: return "bh";
    case 0x0B2E: return "m";  case 0x0B2F: return "j";  case 0x0B30: return "r";  case 0x0B32: return "l";
    case 0x0B33: return "l";  case 0x0B35: return "w";  case 0x0B36: return "s";  case 0x0B37: return "s";
    case 0x0B38: return "s";  case 0x0B39: return "h";  case 0x0B5F: return "y";  case 0x0B71: return "w";
    default: return nullptr;
  }
}

const char* vowel_roman(char32_t ch) {
  switch (ch) {
    case 0x0B05: case 0x0B06: case 0x0B3E: return "a";
    case 0x0B07: case 0x0B08: case 0x0B3F: case 0x0B40: return "i";
    case 0x0B09: case 0x0B0A: case 0x0B41: case 0x0B42: return "u";
    case 0x0B0B: case 0x0B43: return "ru";
    case 0x0B0F: case 0x0B47: return "e";
    case 0x0B10: case 0x0B48: return "ai";
    case 0x0B13: case 0x0B4B: return "o";
    case 0x0B14: case 0x0B4C: return "au";
    default: return nullptr;
  }
}

bool is_sign(char32_t ch) { return (ch >= 0x0B3E && ch <= 0x0B4C) || ch == 0x0B56 || ch == 0x0B57; }

// The word as people write it in Roman; empty when it holds something they would not type.
std::string loose_roman(std::string_view odia) {
  const std::u32string t = decode_utf8(odia);
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char32_t ch = t[i];
    if (const char* c = consonant_roman(ch)) {
      // ya after a halant is the ya-phala, written y.
      out += ch == 0x0B2F && i > 0 && t[i - 1] == 0x0B4D ? "y" : c;
      std::size_t next = i + 1;
      if (next < t.size() && t[next] == 0x0B3C) ++i, ++next;  // nukta letters read as their base
      if (next < t.size() && is_sign(t[next])) continue;
      if (next < t.size() && t[next] == 0x0B4D) {
        ++i;  // the halant: the next consonant joins
        continue;
      }
      out += 'a';
    } else if (const char* v = vowel_roman(ch)) {
      out += v;
    } else if (ch == 0x0B01 || ch == 0x0B02) {
      out += 'n';
    } else if (ch == 0x0B03) {
      // visarga: left out
    } else {
      return {};
    }
  }
  return out;
}

std::ptrdiff_t place(const std::vector<std::string>& list, const std::string& word) {
  const auto it = std::find(list.begin(), list.end(), word);
  return it == list.end() ? -1 : it - list.begin();
}

double share(std::size_t n, std::size_t of) { return of ? 100.0 * static_cast<double>(n) / static_cast<double>(of) : 0; }

}  // namespace

int main() {
  std::vector<std::string> text;
  for (std::string line; std::getline(std::cin, line);)
    if (!line.empty()) text.push_back(line);

  const Lexicon& lexicon = shipped_lexicon();
  const UserWords nobody;
  constexpr SuggestSettings defaults = DEFAULT_SUGGEST_SETTINGS;
  constexpr SuggestSettings best_first{true, true, true};

  std::size_t words = 0, skipped = 0;
  std::size_t today_first = 0, today_tab = 0, sugg_first = 0, sugg_tab = 0, best_first_first = 0, best_tab = 0;
  std::size_t repeated = 0, repeated_first = 0, picked = 0, picked_first = 0;
  std::size_t letters = 0, saved = 0;
  std::size_t in_lexicon = 0;
  UserWords learner;
  std::set<std::string> seen;
  std::map<std::string, std::size_t> missed;

  for (const std::string& word : text) {
    const std::string roman = loose_roman(word);
    if (roman.empty()) {
      ++skipped;
      continue;
    }
    ++words;
    in_lexicon += lexicon.contains(word);
    const auto today = place(generate_phonetic_candidates(roman, true), word);
    const auto sugg = place(suggested_candidates(roman, true, defaults, lexicon, nobody), word);
    const auto best = place(suggested_candidates(roman, true, best_first, lexicon, nobody), word);
    today_first += today == 0;
    today_tab += today == 0 || today == 1;
    sugg_first += sugg == 0;
    sugg_tab += sugg == 0 || sugg == 1;
    best_first_first += best == 0;
    best_tab += best == 0 || best == 1;
    if (sugg < 0) ++missed[word];
    // QM_REACH_DEBUG: every word not within one Tab (not offered: at -1), and every word
    // not first with "Best suggestion first", with the list it got.
    if (std::getenv("QM_REACH_DEBUG") && (sugg > 1 || sugg < 0)) {
      std::printf("at %td: %s (%s):", sugg, word.c_str(), roman.c_str());
      for (const auto& c : suggested_candidates(roman, true, defaults, lexicon, nobody)) std::printf(" %s", c.c_str());
      std::printf("\n");
    }
    if (std::getenv("QM_REACH_DEBUG") && best != 0) {
      std::printf("best first at %td: %s (%s):", best, word.c_str(), roman.c_str());
      for (const auto& c : suggested_candidates(roman, true, best_first, lexicon, nobody)) std::printf(" %s", c.c_str());
      std::printf("\n");
    }

    // Learning: the user's own list as it stands; a word not first is picked with Tab.
    const auto mine = place(suggested_candidates(roman, true, defaults, lexicon, learner), word);
    if (seen.contains(word)) {
      ++repeated;
      repeated_first += mine == 0;
      const std::string* learned = learner.learned_for(roman);
      if (learned != nullptr && *learned == word) {
        ++picked;
        picked_first += mine == 0;
      }
    }
    seen.insert(word);
    if (mine > 0) learner.learn(roman, word);

    // Completions: the cheapest prefix plus Tabs that shows the word.
    std::size_t best_cost = roman.size() + (sugg > 0 ? static_cast<std::size_t>(sugg) : 0);
    for (std::size_t n = 1; n < roman.size(); ++n) {
      const auto at = place(suggested_candidates(roman.substr(0, n), true, defaults, lexicon, nobody), word);
      if (at >= 0) best_cost = std::min(best_cost, n + static_cast<std::size_t>(at));
    }
    letters += roman.size();
    if (sugg >= 0 || best_cost < roman.size()) saved += roman.size() > best_cost ? roman.size() - best_cost : 0;
  }

  std::printf("running words: %zu (%zu skipped: not Odia letters alone), %zu distinct; %.1f %% in the lexicon\n",
              words, skipped, seen.size(), share(in_lexicon, words));
  std::printf("today (phonetic list): first %.1f %%, within one Tab %.1f %%\n", share(today_first, words),
              share(today_tab, words));
  std::printf("suggestions, defaults: first %.1f %%, within one Tab %.1f %%\n", share(sugg_first, words),
              share(sugg_tab, words));
  std::printf("best suggestion first: first %.1f %%, within one Tab %.1f %%\n", share(best_first_first, words),
              share(best_tab, words));
  std::printf("learning: repeated words %zu, first %.1f %%; picked before %zu, of those first %.1f %%\n", repeated,
              share(repeated_first, repeated), picked, share(picked_first, picked));
  std::printf("completions: %zu keys saved of %zu typed letters: %.1f per 100 letters\n", saved, letters,
              share(saved, letters));
  std::vector<std::pair<std::size_t, std::string>> worst;
  for (const auto& [w, n] : missed) worst.emplace_back(n, w);
  std::sort(worst.rbegin(), worst.rend());
  std::printf("most frequent words not offered at all:");
  for (std::size_t i = 0; i < std::min<std::size_t>(15, worst.size()); ++i)
    std::printf(" %s (%s) x%zu", worst[i].second.c_str(), loose_roman(worst[i].second).c_str(), worst[i].first);
  std::printf("\n");
  return 0;
}
