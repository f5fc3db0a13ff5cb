// How much real Odia text the phonetic layout can type, and with how many Tabs.
//
// Reads lines "COUNT<TAB>WORD" (scripts/odia_words.py writes them from translation
// catalogues) and, for each word, searches the key sequences the phonetic tables allow:
// token by token along the word, every typed spelling of every rule whose output fits,
// with the halant key and, where the engine has it, the syllable break. Every sequence
// found is then typed for real through generate_phonetic_candidates, and the word's
// place in that list is the number of Tabs it takes. The figures are given for the
// distinct words and for the running text (each word as often as it occurs), and the
// words out of reach are listed by the character the search could not get past.
//
// Only the public engine interface is used, so the same file built against an older
// core measures that core (a core without the break simply never takes it).
//
//   python3 scripts/odia_words.py > words.tsv
//   build/native/bench/quillmark_phonetic_reach < words.tsv
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/phonetic.hpp"
#include "core/text.hpp"

using namespace quillmark;

namespace {

constexpr std::string_view NA = "\u0B28";
constexpr std::string_view YA = "\u0B2F";
constexpr std::string_view WA = "\u0B71";

struct Rule {
  std::string typed;
  Token token;         // what tokenize_phonetic gives for it
  std::string first;   // written at the start of a syllable
  std::string after;   // written right after a consonant
};

std::vector<Rule> build_rules() {
  std::vector<Rule> rules;
  rules.push_back({"^", Token::explicit_halant(), std::string(ODIA_HALANT), std::string(ODIA_HALANT)});
  for (const auto& m : PHONETIC_MODIFIERS)
    rules.push_back({std::string(m.typed), Token::modifier(m.output), std::string(m.output), std::string(m.output)});
  const auto consonant = [&](std::string_view typed, std::string_view text) {
    const std::string_view joined = text == YA ? "\u0B5F" : text == WA ? "\u0B2C" : text;
    rules.push_back({std::string(typed), Token::consonant(text), std::string(text),
                     std::string(ODIA_HALANT) + std::string(joined)});
  };
  consonant(".Dh", "\u0B22\u0B3C");
  for (const auto& c : PHONETIC_CONSONANTS) consonant(c.typed, c.output);
  rules.push_back({"rri", Token::vowel("\u0B0B", "\u0B43"), "\u0B0B", "\u0B43"});
  for (const auto& v : PHONETIC_VOWELS)
    rules.push_back({std::string(v.typed), Token::vowel(v.independent, v.matra), std::string(v.independent),
                     std::string(v.matra)});
  for (char d = '0'; d <= '9'; ++d) {
    const char32_t odia = *map_odia_digit(static_cast<char32_t>(d));
    rules.push_back({std::string(1, d), Token::literal(odia), encode_utf8(odia), encode_utf8(odia)});
  }
  return rules;
}

bool same_tokens(const std::vector<Token>& a, const std::vector<const Rule*>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i]->token)) return false;
  return true;
}

class Search {
 public:
  Search(const std::vector<Rule>& rules, std::string_view target, bool breaks)
      : rules_(rules), target_(target), breaks_(breaks) {}

  // Key sequences whose token-by-token rendering is the target (at most `limit`).
  std::vector<std::string> run(std::size_t limit) {
    limit_ = limit;
    dfs(0, false, {});
    return found_;
  }
  std::size_t furthest() const { return furthest_; }

 private:
  bool done() const { return found_.size() >= limit_ || nodes_ > 400000; }

  // Appends typed to the current part and checks that the part still reads as the
  // intended tokens (a later key can merge with an earlier one: s then h is sh).
  bool push(const Rule& r) {
    roman_ += r.typed;
    part_.push_back(&r);
    if (same_tokens(tokenize_phonetic(std::string_view(roman_).substr(part_start_), true), part_)) return true;
    pop(r);
    return false;
  }
  void pop(const Rule& r) {
    roman_.resize(roman_.size() - r.typed.size());
    part_.pop_back();
  }

  // need: what a syllable-initial ନ just before was written as, waiting for the next
  // token to confirm it (ନ assimilates to the consonant after it).
  void dfs(std::size_t pos, bool pending, std::string_view need) {
    ++nodes_;
    furthest_ = std::max(furthest_, pos);
    if (done()) return;
    if (pos == target_.size()) {
      if (need.empty() || need == NA) found_.push_back(roman_);
      return;
    }
    const std::string_view rest = target_.substr(pos);
    for (const Rule& r : rules_) {
      const bool consonant = r.token.kind == Token::Kind::Consonant;
      // After a ନ the next token in its part must give ନ the form it was written in.
      const bool fits_need =
          need.empty() || (consonant ? assimilate_nasal_before_stop(NA, r.token.text) : std::string(NA)) == need;
      if (fits_need) try_rule(r, rest, pos, pending);
      if (done()) return;
      // The break: a new part, where the rule starts a syllable.
      if (breaks_ && !roman_.empty() && roman_.back() != '`' && (need.empty() || need == NA) &&
          (pending || r.token.kind == Token::Kind::Vowel)) {
        const std::size_t saved_start = part_start_;
        std::vector<const Rule*> saved = std::move(part_);
        part_.clear();
        roman_ += '`';
        part_start_ = roman_.size();
        try_rule(r, rest, pos, false);
        roman_.pop_back();
        part_start_ = saved_start;
        part_ = std::move(saved);
        if (done()) return;
      }
    }
  }

  void try_rule(const Rule& r, std::string_view rest, std::size_t pos, bool pending) {
    const bool consonant = r.token.kind == Token::Kind::Consonant;
    if (consonant && !pending && r.token.text == NA) {
      // Every form ନ may take; the next token decides which one it really is.
      for (const std::string_view as : {"\u0B28", "\u0B19", "\u0B1E", "\u0B23"}) {
        if (!rest.starts_with(as) || !push(r)) continue;
        dfs(pos + as.size(), true, as);
        pop(r);
        if (done()) return;
      }
      return;
    }
    const std::string& out = pending ? r.after : r.first;
    if (out.empty() && !(r.token.kind == Token::Kind::Vowel && pending)) return;
    if (!rest.starts_with(out) || !push(r)) return;
    dfs(pos + out.size(), consonant, {});
    pop(r);
  }

  const std::vector<Rule>& rules_;
  std::string_view target_;
  bool breaks_;
  std::size_t limit_ = 0;
  std::size_t nodes_ = 0;
  std::size_t furthest_ = 0;
  std::string roman_;
  std::size_t part_start_ = 0;
  std::vector<const Rule*> part_;
  std::vector<std::string> found_;
};

// The place of word in the candidates of keys, or none.
std::optional<std::size_t> place(std::string_view keys, std::string_view word) {
  const std::vector<std::string> list = generate_phonetic_candidates(keys, true);
  const auto it = std::find(list.begin(), list.end(), word);
  if (it == list.end()) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin());
}

void keep_best(std::optional<std::size_t>& best, std::optional<std::size_t> p) {
  if (p && (!best || *p < *best)) best = p;
}

// The keys without what only the new candidates stand in for: every break, and the
// halant typed before a y or w that follows a consonant letter.
std::string without_typed_breaks(std::string_view keys) {
  std::string out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '`') continue;
    if (keys[i] == '^' && i > 0 && i + 1 < keys.size() && std::string_view("ywW").find(keys[i + 1]) != std::string_view::npos &&
        std::string_view("aeiouAEIOUR^`").find(keys[i - 1]) == std::string_view::npos)
      continue;
    out += keys[i];
  }
  return out;
}

std::string describe(std::string_view word, std::size_t at) {
  if (at >= word.size()) return "the whole word is rendered, but never as one candidate";
  std::size_t p = at;
  const char32_t c = next_scalar(word, p);
  std::ostringstream s;
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  s << code << " " << encode_utf8(c);
  if (at > 0) {
    std::string before(word.substr(0, at));
    const std::string_view prev = drop_last_scalar(before);
    s << " after " << word.substr(prev.size(), at - prev.size());
  }
  return s.str();
}

struct Tally {
  std::size_t words = 0;
  std::size_t running = 0;
  void add(std::size_t count) {
    ++words;
    running += count;
  }
};

}  // namespace

int main() {
  const std::vector<Rule> rules = build_rules();
  const bool breaks = generate_phonetic_candidates("ka`i", true).front() == "\u0B15\u0B07";
  // Dictionary renderings are typed by their keys.
  std::map<std::string, std::vector<std::string_view>> by_rendering;
  for (const auto& e : PHONETIC_DICTIONARY)
    for (const std::string_view r : e.renderings()) by_rendering[std::string(r)].push_back(e.key);

  Tally total, tab0, tab1, any, plain0, plain1, plain_any, clean, clean1;
  std::map<std::string, std::vector<std::pair<std::size_t, std::string>>> out_of_reach;
  std::vector<std::pair<std::size_t, std::string>> far;  // reached, but only with two Tabs or more
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::size_t count = std::stoul(line.substr(0, tab));
    const std::string word = line.substr(tab + 1);
    if (word.empty()) continue;
    total.add(count);
    // Words that hold no zero-width joiner or non-joiner and no ଵ.
    const bool plain_letters = word.find("\u200C") == std::string::npos && word.find("\u200D") == std::string::npos &&
                               word.find("\u0B35") == std::string::npos;
    if (plain_letters) clean.add(count);

    // Without breaks, then (where the engine has them) with them, so that the
    // sequences with breaks do not crowd out the others.
    Search search(rules, word, false);
    std::vector<std::string> keys = search.run(200);
    std::size_t furthest = search.furthest();
    if (breaks) {
      Search with_breaks(rules, word, true);
      for (std::string& k : with_breaks.run(200)) keys.push_back(std::move(k));
      furthest = std::max(furthest, with_breaks.furthest());
    }
    if (const auto it = by_rendering.find(word); it != by_rendering.end())
      for (const std::string_view k : it->second) keys.emplace_back(k);
    std::optional<std::size_t> best, best_plain;
    for (const std::string& k : keys) {
      const std::optional<std::size_t> p = place(k, word);
      keep_best(best, p);
      const std::string plain = without_typed_breaks(k);
      keep_best(best_plain, plain == k ? p : place(plain, word));
    }
    if (best) {
      any.add(count);
      if (*best <= 1) {
        tab1.add(count);
        if (plain_letters) clean1.add(count);
      } else {
        far.emplace_back(count, word);
      }
      if (*best == 0) tab0.add(count);
    } else {
      out_of_reach[describe(word, furthest)].emplace_back(count, word);
    }
    if (best_plain) {
      plain_any.add(count);
      if (*best_plain <= 1) plain1.add(count);
      if (*best_plain == 0) plain0.add(count);
    }
  }

  const auto share = [](const Tally& t, const Tally& of) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%6.2f %% of words (%zu), %6.2f %% of running text (%zu)",
                  of.words ? 100.0 * static_cast<double>(t.words) / static_cast<double>(of.words) : 0.0, t.words,
                  of.running ? 100.0 * static_cast<double>(t.running) / static_cast<double>(of.running) : 0.0,
                  t.running);
    return std::string(buf);
  };
  std::cout << "engine: " << (breaks ? "with" : "without") << " the syllable break\n";
  std::cout << "words: " << total.words << " distinct, " << total.running << " running\n";
  std::cout << "no Tab:             " << share(tab0, total) << "\n";
  std::cout << "at most one Tab:    " << share(tab1, total) << "\n";
  std::cout << "with any Tabs:      " << share(any, total) << "\n";
  std::cout << "without a typed break or halant before y, w (the candidates stand in):\n";
  std::cout << "  no Tab:           " << share(plain0, total) << "\n";
  std::cout << "  at most one Tab:  " << share(plain1, total) << "\n";
  std::cout << "  with any Tabs:    " << share(plain_any, total) << "\n";
  std::cout << "no ZWJ, ZWNJ or \u0B35: " << clean.words << " words; at most one Tab: " << share(clean1, clean) << "\n";
  std::cout << "\nreached only with two Tabs or more: " << far.size() << "\n";
  std::cout << "\nout of reach, by the first character the search cannot type:\n";
  std::vector<std::pair<std::size_t, std::string>> groups;
  for (auto& [why, words] : out_of_reach) {
    std::size_t running = 0;
    for (const auto& w : words) running += w.first;
    groups.emplace_back(running, why);
    std::sort(words.rbegin(), words.rend());
  }
  std::sort(groups.rbegin(), groups.rend());
  for (const auto& [running, why] : groups) {
    const auto& words = out_of_reach[why];
    std::cout << "  " << why << ": " << words.size() << " words, " << running << " running:";
    for (std::size_t i = 0; i < words.size() && i < 8; ++i) std::cout << " " << words[i].second;
    std::cout << "\n";
  }
  return 0;
}
