#include "desktop/ui/settings_window/words_editor.hpp"

#include "core/text.hpp"

namespace quillmark {

namespace {

std::string_view trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

std::vector<PersonalWord> words_editor_rows(const UserWords& words, std::string_view search) {
  return words.search(trimmed(search), WORDS_EDITOR_MAX_ROWS);
}

std::string words_editor_row_text(const PersonalWord& word) { return word.roman + "\t" + word.odia; }

std::string words_editor_pair_text(std::string_view roman, std::string_view odia) {
  return std::string(roman) + " = " + std::string(odia);
}

std::string words_editor_count_text(std::size_t shown, std::size_t total, bool searching) {
  if (!searching) return plural(total, "word", "words");
  return std::to_string(shown) + " of " + plural(total, "word", "words") + (shown == 1 ? " matches" : " match");
}

WordsEditorOutcome editor_add_word(UserWords& words, std::string_view roman_field, std::string_view odia_field) {
  const std::string_view roman = trimmed(roman_field);
  const std::string_view odia = trimmed(odia_field);
  if (roman.empty() || odia.empty()) return {false, "Type the Roman spelling and the Odia word"};
  const std::string pair = words_editor_pair_text(roman, odia);
  switch (const AddWordResult r = words.add_word(roman, odia)) {
    case AddWordResult::Added: return {true, "Added " + pair};
    case AddWordResult::AlreadyThere: return {true, pair + " is already there"};
    default: return {false, add_word_refusal(r)};
  }
}

WordsEditorOutcome editor_remove_word(UserWords& words, const PersonalWord& word) {
  if (words.remove_word(word.roman, word.odia)) return {true, "Removed " + words_editor_pair_text(word.roman, word.odia)};
  return {true, word.roman + " was already gone"};
}

WordsEditorOutcome editor_import(UserWords& words, std::string_view file_text) {
  if (const auto bad = first_invalid_utf8(file_text))
    return {false, "the file is not UTF-8 (byte " + std::to_string(*bad) + ")"};
  const ImportReport r = words.import_dictionary(file_text);
  std::string status = "Added " + std::to_string(r.added) + ", " + std::to_string(r.already_there) + " already there";
  if (r.skipped > 0)
    status += ", " + plural(r.skipped, "line", "lines") + " skipped (first: line " +
              std::to_string(r.first_skipped_line) + ")";
  return {true, status};
}

}  // namespace quillmark
