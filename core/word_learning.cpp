/*
 * Turns a text into new dictionary entries in three steps. odia_words_of collects distinct
 * normalised words, plan_learning drops those in the lexicon and finds a Roman spelling for the
 * rest, and apply_learning imports what the dictionary lacks. Counts of known and skipped words
 * are carried from step to step into the final report.
 */
#include "core/word_learning.hpp"

#include <unordered_set>

#include "core/odia_speller.hpp"
#include "core/text.hpp"

namespace quillmark {

namespace {

constexpr char32_t ZWNJ = 0x200C;
constexpr char32_t ZWJ = 0x200D;

// Letters, signs, marks, nukta and halant of the Odia block (not its digits, fractions or
// the isshar), and the precomposed and extension letters.
bool is_odia_word_char(char32_t c) {
  return (c >= 0x0B01 && c <= 0x0B63) || c == 0x0B71;
}

}  // namespace

std::string normalize_odia_word(std::string_view word) {
  std::u32string in = decode_utf8(word);
  std::u32string out;
  out.reserve(in.size());
  for (const char32_t c : in) {
    switch (c) {
      case ZWNJ:
      case ZWJ: continue;
      case 0x0B5C: out += U"\u0B21\u0B3C"; continue;  // ଡ଼
      case 0x0B5D: out += U"\u0B22\u0B3C"; continue;  // ଢ଼
      case 0x0B35: out += U'\u0B71'; continue;        // ଵ as ୱ
      default: break;
    }
    // Composition looks at the last character written, not read, so a joiner dropped between two
    // parts does not keep them apart.
    if (!out.empty() && out.back() == 0x0B47) {
      // େ with ା, ୖ or ୗ is one sign.
      if (c == 0x0B3E) { out.back() = 0x0B4B; continue; }
      if (c == 0x0B56) { out.back() = 0x0B48; continue; }
      if (c == 0x0B57) { out.back() = 0x0B4C; continue; }
    }
    if (c == 0x0B3C && !out.empty() && out.back() == 0x0B2F) {
      out.back() = 0x0B5F;  // ଯ with nukta
      continue;
    }
    if (c == 0x0B2F && !out.empty() && out.back() == 0x0B4D) {
      out += U'\u0B5F';  // the ya-phala, written as the engine writes it
      continue;
    }
    out += c;
  }
  return encode_utf8(out);
}

TextWords odia_words_of(std::string_view text) {
  TextWords result;
  std::unordered_set<std::string> seen;
  std::size_t pos = 0;
  std::string current;
  const auto finish = [&] {
    // Joiners at the edges belong to no word.
    if (current.empty()) return;
    std::string word = normalize_odia_word(current);
    current.clear();
    if (word.empty() || seen.contains(word)) return;
    seen.insert(word);
    // The word is already in seen, so one past the cap is counted once however often it recurs.
    if (result.words.size() >= MAX_LEARN_WORDS) {
      ++result.beyond_cap;
      return;
    }
    result.words.push_back(std::move(word));
  };
  while (pos < text.size()) {
    const std::size_t here = pos;
    const char32_t c = next_scalar(text, pos);
    // A joiner continues a word but cannot start one; normalising removes those kept.
    if (is_odia_word_char(c) || ((c == ZWJ || c == ZWNJ) && !current.empty())) {
      current.append(text.substr(here, pos - here));
    } else {
      finish();
    }
  }
  finish();
  return result;
}

LearnPlan plan_learning(const TextWords& words, const Lexicon& lexicon) {
  LearnPlan plan;
  plan.report.skipped = words.beyond_cap;
  for (const std::string& odia : words.words) {
    // Checked first, so that known words count as known even when no spelling exists for them.
    if (lexicon.contains(odia)) {
      ++plan.report.known;
      continue;
    }
    auto roman = roman_spelling_of(odia);
    if (!roman || !is_valid_roman_word(*roman) || !is_valid_odia_word(odia)) {
      ++plan.report.skipped;
      continue;
    }
    plan.to_add.push_back({std::move(*roman), odia});
  }
  return plan;
}

LearnReport apply_learning(const LearnPlan& plan, UserWords& words) {
  LearnReport report = plan.report;
  // One import for all: the dictionary sorts and indexes once.
  std::string lines;
  for (const PersonalWord& w : plan.to_add) {
    // The import compares whole pairs, so without this test an Odia word held under another Roman
    // spelling would be added again.
    if (words.is_personal(w.odia)) {
      ++report.known;
      continue;
    }
    lines += w.roman;
    lines += '\t';
    lines += w.odia;
    lines += '\n';
  }
  const ImportReport imported = words.import_dictionary(lines);
  // Import results are added to the plan's counts: 40 known in the lexicon and 2 found here make
  // 42.
  report.added += imported.added;
  report.known += imported.already_there;
  report.skipped += imported.skipped;
  return report;
}

std::string learn_report_summary(const LearnReport& r) {
  const auto count = [](std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
  };
  return "Learned " + count(r.added, "new word", "new words") + " (" + std::to_string(r.known) +
         " already known, " + std::to_string(r.skipped) + " skipped).";
}

}  // namespace quillmark
