// The dictionary editor's decisions: the list under a search, Add from the two fields,
// Remove, Import, and the lines they leave.
#include "desktop/ui/settings_window/words_editor.hpp"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

TEST(WordsEditor, TheListFollowsTheSearch) {
  UserWords words;
  // The words go in unsorted, so the first expectation below also proves that rows come back
  // ordered by Roman spelling, not by insertion: bhasa comes before bhauni because s sorts before
  // u.
  words.add_word("bhauni", "ଭଉଣୀ");
  words.add_word("samasta", "ସମସ୍ତ");
  words.add_word("bhasa", "ଭାଷା");
  const auto romans = [&](std::string_view search) {
    std::vector<std::string> out;
    for (const PersonalWord& w : words_editor_rows(words, search)) out.push_back(w.roman);
    return out;
  };
  EXPECT_EQ(romans(""), (std::vector<std::string>{"bhasa", "bhauni", "samasta"}));
  EXPECT_EQ(romans("  bha "), (std::vector<std::string>{"bhasa", "bhauni"}));  // spaces around dropped
  EXPECT_EQ(romans("ସମ"), std::vector<std::string>{"samasta"});                  // Odia searched too
  EXPECT_TRUE(romans("zz").empty());
  EXPECT_EQ(words_editor_row_text({"bhauni", "ଭଉଣୀ"}), "bhauni\tଭଉଣୀ");
  // The noun follows the total and the verb follows the matches, so 1 match among 3 reads "words"
  // but "matches".
  EXPECT_EQ(words_editor_count_text(3, 3, false), "3 words");
  EXPECT_EQ(words_editor_count_text(1, 1, false), "1 word");
  EXPECT_EQ(words_editor_count_text(1, 3, true), "1 of 3 words matches");
  EXPECT_EQ(words_editor_count_text(0, 3, true), "0 of 3 words match");
}

TEST(WordsEditor, AddRemoveAndImportSayWhatHappened) {
  UserWords words;
  // One dictionary runs through all the steps, so row order matters: the second row is a duplicate
  // only because the first was stored trimmed. A duplicate still counts as ok, though nothing is
  // stored twice.
  const struct {
    std::string_view roman, odia;
    bool ok;
    std::string_view status;
  } adds[] = {
      {" bhauni ", "ଭଉଣୀ\n", true, "Added bhauni = ଭଉଣୀ"},
      {"bhauni", "ଭଉଣୀ", true, "bhauni = ଭଉଣୀ is already there"},
      {"", "ଭଉଣୀ", false, "Type the Roman spelling and the Odia word"},
      {"two words", "ଭଉଣୀ", false, "roman must be printable ASCII without spaces and odia a word without spaces"},
  };
  for (const auto& a : adds) {
    const WordsEditorOutcome o = editor_add_word(words, a.roman, a.odia);
    EXPECT_EQ(o.ok, a.ok) << a.roman;
    EXPECT_EQ(o.status, a.status) << a.roman;
  }
  EXPECT_EQ(words.personal_words().size(), 1u);

  EXPECT_EQ(editor_remove_word(words, {"bhauni", "ଭଉଣୀ"}).status, "Removed bhauni = ଭଉଣୀ");
  EXPECT_EQ(editor_remove_word(words, {"bhauni", "ଭଉଣୀ"}).status, "bhauni was already gone");

  EXPECT_EQ(editor_import(words, "samasta\tସମସ୍ତ\nbroken\nsamasta\tସମସ୍ତ\n").status,
            "Added 1, 1 already there, 1 line skipped (first: line 2)");
  // The byte position counts from zero: "ok" and the tab take 0 to 2, which puts the bad byte at
  // 3.
  const WordsEditorOutcome bad = editor_import(words, "ok\t\xFF\n");
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.status, "the file is not UTF-8 (byte 3)");
  EXPECT_EQ(words.personal_words().size(), 1u);

  // A full dictionary says so, in the route's words.
  UserWords full;
  std::string lines;
  // Each Roman spelling is distinct, so every line takes a place and "more" can be refused only
  // for lack of room.
  for (std::size_t i = 0; i < MAX_PERSONAL_WORDS; ++i) lines += "w" + std::to_string(i) + "\tକ\n";
  full.import_dictionary(lines);
  EXPECT_EQ(editor_add_word(full, "more", "ଘ").status, "the dictionary holds 20000 words, its most");
}

}  // namespace
}  // namespace quillmark
