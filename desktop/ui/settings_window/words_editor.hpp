#pragma once
// The dialog that edits the personal dictionary from the settings window: its list under
// a search, Add from two fields, Remove, Import and Export. The decisions and texts here,
// over the one dictionary the hook holds (the page's routes change the same one); the
// Win32 dialog (words_editor_win32.cpp) only shows them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/user_words.hpp"

namespace quillmark {

inline constexpr std::string_view WORDS_EDITOR_TITLE = "Quillmark Odia \u2014 My words";
// The list shows at most this many entries of a search, as the page's list does.
inline constexpr std::size_t WORDS_EDITOR_MAX_ROWS = 1000;

// The entries whose Roman or Odia contains the search (its surrounding spaces dropped).
std::vector<PersonalWord> words_editor_rows(const UserWords& words, std::string_view search);
// One row of the list: roman and odia in two columns (a tab between them).
std::string words_editor_row_text(const PersonalWord& word);
// A word in the status line: "bhauni = ଭଉଣୀ" (the dialog's font may have no arrow).
std::string words_editor_pair_text(std::string_view roman, std::string_view odia);
// The line over the list: "3 words", "2 of 40 words match".
std::string words_editor_count_text(std::size_t shown, std::size_t total, bool searching);

struct WordsEditorOutcome {
  bool ok = false;      // false: the status is a refusal, the fields stay as typed
  std::string status;
};

// The page's answers: "Added bhauni = ଭଉଣୀ", "... is already there", the refusals.
WordsEditorOutcome editor_add_word(UserWords& words, std::string_view roman, std::string_view odia);
WordsEditorOutcome editor_remove_word(UserWords& words, const PersonalWord& word);
// A file of roman<TAB>odia lines; not UTF-8 is refused whole.
WordsEditorOutcome editor_import(UserWords& words, std::string_view file_text);

}  // namespace quillmark
