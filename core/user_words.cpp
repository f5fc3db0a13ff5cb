/*
 * Keeps two separate stores in memory, each with lookup tables derived from it. Learned choices
 * live in learned_, and learn and unpick keep picks_ and picked_index_ in step with it. Dictionary
 * pairs live in the sorted vector personal_, and changed_dictionary rebuilds loose_index_ and
 * personal_odia_ from it after a change. Both stores are written as tab-separated lines and read
 * back through the same word checks. Revision counters rise with changes, so texts_since can
 * return just the text that differs.
 */
#include "core/user_words.hpp"

#include <algorithm>
#include <charconv>

#include "core/text.hpp"

namespace quillmark {

namespace {

constexpr std::string_view LEARNED_HEADER = "# Quillmark learned choices 1";
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// Calls line(text, number) for each line, without its line break (LF or CRLF).
template <typename F>
void for_each_line(std::string_view text, F&& line) {
  std::size_t pos = 0;
  std::size_t number = 0;
  // A final line break adds no empty line, but blank lines inside the text are passed on and
  // counted, so the numbers match what an editor shows.
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(pos, end - pos);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    line(l, ++number);
    pos = end + 1;
  }
}

// Empty fields are kept, so callers can insist on an exact count: a trailing tab adds an empty
// field. The views point into line.
std::vector<std::string_view> split_tabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  while (true) {
    const std::size_t tab = line.find('\t', pos);
    fields.push_back(line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
    if (tab == std::string_view::npos) return fields;
    pos = tab + 1;
  }
}

}  // namespace

bool is_valid_roman_word(std::string_view roman) {
  if (roman.empty() || roman.size() > MAX_USER_WORD_BYTES) return false;
  // Bytes of 0x80 and up fail one of the bounds whether char is signed or not. Refusing tabs and
  // line breaks lets the text forms do without escaping.
  return std::all_of(roman.begin(), roman.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

bool is_valid_odia_word(std::string_view odia) {
  // Validity is checked first because next_scalar would turn bad bytes into U+FFFD, which the loop
  // below accepts.
  if (odia.empty() || odia.size() > MAX_USER_WORD_BYTES || !is_valid_utf8(odia)) return false;
  std::size_t pos = 0;
  while (pos < odia.size()) {
    const char32_t ch = next_scalar(odia, pos);
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0) || is_white_space(ch)) return false;
  }
  return true;
}

std::string add_word_refusal(AddWordResult result) {
  switch (result) {
    case AddWordResult::Invalid:
      return "roman must be printable ASCII without spaces and odia a word without spaces";
    case AddWordResult::Full:
      return "the dictionary holds " + std::to_string(MAX_PERSONAL_WORDS) + " words, its most";
    case AddWordResult::Added:
    case AddWordResult::AlreadyThere: break;
  }
  return {};
}

// ---------------------------------------------------------------------------
// Learning

void UserWords::learn(std::string_view roman, std::string_view odia) {
  if (!is_valid_roman_word(roman) || !is_valid_odia_word(odia)) return;
  auto it = learned_.find(roman);
  if (it != learned_.end()) {
    // Choosing the same word again renews its age only: picks_ counts Roman words, not uses.
    if (it->second.odia == odia) {
      it->second.last_used = ++clock_;
      changed_learned();
      return;
    }
    // Must come before the assignment, since it needs the old word to lower its count.
    unpick(it->second.odia);
    it->second.odia = odia;
    it->second.last_used = ++clock_;
  } else {
    if (learned_.size() >= MAX_LEARNED_CHOICES) {
      const auto oldest = std::min_element(learned_.begin(), learned_.end(), [](const auto& a, const auto& b) {
        return a.second.last_used < b.second.last_used;
      });
      unpick(oldest->second.odia);
      learned_.erase(oldest);
    }
    learned_.emplace(std::string(roman), LearnedChoice{std::string(roman), std::string(odia), ++clock_});
  }
  // picked_index_ holds one row for each distinct Odia word. When a second Roman word picks the
  // same one, the count goes from 1 to 2 and no row is added.
  if (++picks_[std::string(odia)] == 1) picked_index_.emplace(loose_key_of_odia(odia).units, std::string(odia));
  changed_learned();
}

// The pointer leads into the map entry, so learning another word for this roman changes the text
// behind it, and evicting or clearing the entry leaves it dangling.
const std::string* UserWords::learned_for(std::string_view roman) const {
  const auto it = learned_.find(roman);
  return it == learned_.end() ? nullptr : &it->second.odia;
}

// Takes back one Roman word's pick: a count of 2 drops to 1 and the index row stays, while a count
// of 1 removes both. odia must not refer to the key inside picks_, because it is read again after
// that entry is erased.
void UserWords::unpick(const std::string& odia) {
  const auto it = picks_.find(odia);
  if (it == picks_.end() || --it->second > 0) return;
  picks_.erase(it);
  picked_index_.erase(std::pair(loose_key_of_odia(odia).units, odia));
}

std::vector<std::pair<std::string_view, std::string_view>> UserWords::picked_matching(std::string_view units) const {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  // An empty second half sorts before any word, so this lands on the first row whose units are not
  // below the ones asked for. Rows sharing a prefix are adjacent, so the first mismatch ends the
  // search.
  for (auto it = picked_index_.lower_bound(std::pair(std::string(units), std::string())); it != picked_index_.end();
       ++it) {
    if (!std::string_view(it->first).starts_with(units)) break;
    out.emplace_back(it->first, it->second);
  }
  return out;
}

std::uint32_t UserWords::picks_of(std::string_view odia) const {
  const auto it = picks_.find(odia);
  return it == picks_.end() ? 0 : it->second;
}

std::vector<LearnedChoice> UserWords::learned_choices() const {
  std::vector<LearnedChoice> out;
  out.reserve(learned_.size());
  for (const auto& [roman, choice] : learned_) out.push_back(choice);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.last_used > b.last_used; });
  return out;
}

void UserWords::forget_learned() {
  // clock_ is left running, so later choices go on from the old numbers.
  learned_.clear();
  picks_.clear();
  picked_index_.clear();
  changed_learned();
}

std::string UserWords::learned_text() const {
  std::string out(LEARNED_HEADER);
  out += '\n';
  for (const LearnedChoice& c : learned_choices()) {
    out += c.roman;
    out += '\t';
    out += c.odia;
    out += '\t';
    out += std::to_string(c.last_used);
    out += '\n';
  }
  return out;
}

std::expected<void, std::string> UserWords::load_learned_text(std::string_view text) {
  if (!text.starts_with(LEARNED_HEADER)) return std::unexpected("not a learned-choices file");
  std::vector<LearnedChoice> choices;
  std::string error;
  for_each_line(text, [&](std::string_view line, std::size_t number) {
    // for_each_line cannot be stopped early, so once an error is set the remaining lines are
    // passed over and the first error is the one reported.
    if (number == 1 || line.empty() || !error.empty()) return;
    const auto fields = split_tabs(line);
    std::uint64_t used = 0;
    // Comparing ptr with the end refuses trailing characters such as 12x. An empty field would
    // pass that comparison, since parsing stops where it began, hence the separate test.
    const bool ok = fields.size() == 3 && is_valid_roman_word(fields[0]) && is_valid_odia_word(fields[1]) &&
                    std::from_chars(fields[2].data(), fields[2].data() + fields[2].size(), used).ptr ==
                        fields[2].data() + fields[2].size() &&
                    !fields[2].empty();
    if (!ok) {
      error = "line " + std::to_string(number) + " is malformed";
      return;
    }
    choices.push_back({std::string(fields[0]), std::string(fields[1]), used});
  });
  if (!error.empty()) return std::unexpected(error);
  // Oldest first, so that replaying them keeps the most recent within the cap.
  std::sort(choices.begin(), choices.end(), [](const auto& a, const auto& b) { return a.last_used < b.last_used; });
  // Nothing is touched before this point, which is how a malformed line leaves the old choices in
  // place.
  learned_.clear();
  picks_.clear();
  picked_index_.clear();
  // Ages are renumbered by the replay: saved values 7, 40 and 900 become 1, 2 and 3. If a Roman
  // word occurs twice, the more recent choice replaces the other.
  clock_ = 0;
  for (const LearnedChoice& c : choices) learn(c.roman, c.odia);
  return {};
}

void UserWords::changed_learned() {
  ++revision_;
  ++learned_revision_;
}

// ---------------------------------------------------------------------------
// The personal dictionary

AddWordResult UserWords::add_word(std::string_view roman, std::string_view odia) {
  if (!is_valid_roman_word(roman) || !is_valid_odia_word(odia)) return AddWordResult::Invalid;
  const PersonalWord word{std::string(roman), std::string(odia)};
  const auto it = std::lower_bound(personal_.begin(), personal_.end(), word);
  // Tested before the cap, so a full dictionary still reports a pair it holds as AlreadyThere.
  if (it != personal_.end() && *it == word) return AddWordResult::AlreadyThere;
  if (personal_.size() >= MAX_PERSONAL_WORDS) return AddWordResult::Full;
  personal_.insert(it, word);
  changed_dictionary();
  return AddWordResult::Added;
}

bool UserWords::remove_word(std::string_view roman, std::string_view odia) {
  const PersonalWord word{std::string(roman), std::string(odia)};
  const auto it = std::lower_bound(personal_.begin(), personal_.end(), word);
  if (it == personal_.end() || !(*it == word)) return false;
  personal_.erase(it);
  changed_dictionary();
  return true;
}

std::vector<PersonalWord> UserWords::search(std::string_view needle, std::size_t limit) const {
  std::vector<PersonalWord> out;
  for (const PersonalWord& w : personal_) {
    if (out.size() >= limit) break;
    if (w.roman.find(needle) != std::string::npos || w.odia.find(needle) != std::string::npos) out.push_back(w);
  }
  return out;
}

bool UserWords::is_personal(std::string_view odia) const { return personal_odia_.contains(odia); }

std::vector<std::string_view> UserWords::personal_for_roman(std::string_view roman) const {
  std::vector<std::string_view> out;
  // Comparing by roman alone is valid because it is the first sort key, so entries with the same
  // roman are adjacent. The views returned last only until personal_ changes.
  auto it = std::lower_bound(personal_.begin(), personal_.end(), roman,
                             [](const PersonalWord& w, std::string_view r) { return w.roman < r; });
  for (; it != personal_.end() && it->roman == roman; ++it) out.push_back(it->odia);
  return out;
}

std::vector<std::string_view> UserWords::personal_matching(std::string_view units, bool prefix) const {
  std::vector<std::string_view> out;
  // Keys are sorted, so matches are adjacent in both modes. Starting from units ab, a prefix
  // search goes on through abc, while an exact one stops there. An Odia word stored under two
  // Roman words is returned twice.
  for (auto it = loose_index_.lower_bound(units); it != loose_index_.end(); ++it) {
    if (prefix ? !std::string_view(it->first).starts_with(units) : it->first != units) break;
    out.push_back(personal_[it->second].odia);
  }
  return out;
}

std::string UserWords::dictionary_text() const {
  std::string out;
  for (const PersonalWord& w : personal_) {
    out += w.roman;
    out += '\t';
    out += w.odia;
    out += '\n';
  }
  return out;
}

ImportReport UserWords::import_dictionary(std::string_view text) {
  ImportReport report;
  // Left in place, the mark would become part of the first line and hide a leading # or spoil the
  // Roman word.
  if (text.starts_with(BYTE_ORDER_MARK)) text.remove_prefix(BYTE_ORDER_MARK.size());
  // New words are appended and the list sorted once at the end, and the index rebuilt
  // once: a file of thousands of words in any order takes milliseconds, not the
  // quadratic time of inserting each in its place.
  const auto key = [](std::string_view roman, std::string_view odia) {
    std::string k(roman);
    k += '\t';
    k += odia;
    return k;
  };
  // Binary search cannot find duplicates while unsorted words are being appended, so this set
  // does, including pairs repeated within the text. The tab in the key keeps pairs apart, since no
  // valid word contains one.
  std::unordered_set<std::string> held;
  held.reserve(personal_.size() * 2);
  for (const PersonalWord& w : personal_) held.insert(key(w.roman, w.odia));
  for_each_line(text, [&](std::string_view line, std::size_t number) {
    if (line.empty() || line.front() == '#') return;
    const auto fields = split_tabs(line);
    AddWordResult result = AddWordResult::Invalid;
    if (fields.size() == 2 && is_valid_roman_word(fields[0]) && is_valid_odia_word(fields[1])) {
      if (held.contains(key(fields[0], fields[1]))) {
        result = AddWordResult::AlreadyThere;
      } else if (personal_.size() >= MAX_PERSONAL_WORDS) {
        result = AddWordResult::Full;
      } else {
        held.insert(key(fields[0], fields[1]));
        personal_.push_back({std::string(fields[0]), std::string(fields[1])});
        result = AddWordResult::Added;
      }
    }
    switch (result) {
      case AddWordResult::Added:
        ++report.added;
        break;
      case AddWordResult::AlreadyThere:
        ++report.already_there;
        break;
      case AddWordResult::Invalid:
      case AddWordResult::Full:
        ++report.skipped;
        if (report.first_skipped_line == 0) report.first_skipped_line = number;
        break;
    }
  });
  // Without additions the order and the index still hold, so the revisions stay put and a saver
  // has nothing to write.
  if (report.added > 0) {
    std::sort(personal_.begin(), personal_.end());
    changed_dictionary();
  }
  return report;
}

// The result carries the current revisions for the caller to pass next time. With revisions 4 and
// 5 now, a caller passing 3 and 5 gets the learned text alone.
std::optional<UserWordsTexts> UserWords::texts_since(std::uint64_t learned_revision,
                                                     std::uint64_t dictionary_revision) const {
  UserWordsTexts t{learned_revision_, dictionary_revision_, {}, {}};
  if (learned_revision != learned_revision_) t.learned = learned_text();
  if (dictionary_revision != dictionary_revision_) t.dictionary = dictionary_text();
  if (!t.learned && !t.dictionary) return std::nullopt;
  return t;
}

// Call this only once personal_ is sorted again: loose_index_ stores positions in it, and an
// insertion, removal or sort shifts them.
void UserWords::changed_dictionary() {
  ++revision_;
  ++dictionary_revision_;
  rebuild_loose_index();
}

void UserWords::rebuild_loose_index() {
  loose_index_.clear();
  personal_odia_.clear();
  for (std::size_t i = 0; i < personal_.size(); ++i) {
    loose_index_.emplace(loose_key_of_odia(personal_[i].odia).units, i);
    personal_odia_.insert(personal_[i].odia);
  }
}

}  // namespace quillmark
