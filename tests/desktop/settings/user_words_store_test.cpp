// The files of word suggestions: reading them back, setting damaged ones aside without
// losing the words that can be read, and saving off the caller's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "desktop/settings/user_words_store.hpp"
#include "tests/desktop/scoped_env.hpp"

namespace quillmark {
namespace {

using testing_support::read_file;
using testing_support::write_raw;
using testing_support::ScratchDir;
namespace fs = std::filesystem;

fs::path damaged(fs::path p) { return p += DAMAGED_FILE_SUFFIX; }

TEST(SuggestSettingsJson, ReadsOnlyTheWholeRecord) {
  EXPECT_EQ(read_suggest_settings(R"({"suggest":true,"learn":false,"best_first":true})").value(),
            (SuggestSettings{true, false, true}));
  EXPECT_EQ(read_suggest_settings("[false,true,false]").value(), (SuggestSettings{false, true, false}));
  EXPECT_EQ(suggest_settings_to_json({true, true, false}), R"({"suggest":true,"learn":true,"best_first":false})");
  for (const char* bad : {R"({"suggest":true,"learn":false})", R"({"suggest":1,"learn":false,"best_first":true})",
                          R"({"suggest":true,"suggest":true,"learn":false,"best_first":true})", "", "{"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(read_suggest_settings(bad).has_value());
  }
}

TEST(SuggestionFiles, AnEmptyFolderGivesTheStartingState) {
  ScratchDir dir;
  const LoadedSuggestions loaded = load_suggestions(dir.path());
  EXPECT_EQ(loaded.settings, UNSAVED_SUGGEST_SETTINGS);
  // "Suggest words" and "Learn from my choices" on, "Best suggestion first" off.
  EXPECT_EQ(loaded.settings, (SuggestSettings{.suggest = true, .learn = true, .best_first = false}));
  EXPECT_TRUE(loaded.words.learned_choices().empty());
  EXPECT_TRUE(loaded.words.personal_words().empty());
  EXPECT_TRUE(loaded.set_aside.empty());
}

TEST(SuggestionFiles, SavedStateComesBack) {
  ScratchDir dir;
  ASSERT_TRUE(save_suggest_settings(dir.path(), {true, false, true}).has_value());
  UserWords words;
  words.learn("bhasa", "ଭାଷା");
  words.add_word("odia", "ଓଡ଼ିଆ");
  UserWordsSaver saver(
      dir.path(),
      [&](std::uint64_t, std::uint64_t) {
        return std::optional<UserWordsTexts>(UserWordsTexts{words.learned_revision(), words.dictionary_revision(),
                                                            words.learned_text(), words.dictionary_text()});
      },
      0, 0);
  saver.request();
  saver.wait_idle();
  EXPECT_FALSE(saver.last_error().has_value());
  EXPECT_EQ(read_file(dir.path() / PERSONAL_DICTIONARY_FILE_NAME).value(), "odia\tଓଡ଼ିଆ\n");

  const LoadedSuggestions loaded = load_suggestions(dir.path());
  EXPECT_EQ(loaded.settings, (SuggestSettings{true, false, true}));
  EXPECT_EQ(loaded.words.learned_choices(), words.learned_choices());
  EXPECT_EQ(loaded.words.personal_words(), words.personal_words());
  EXPECT_TRUE(loaded.set_aside.empty());
}

TEST(SuggestionFiles, DamagedFilesAreSetAsideAndTypingGoesOn) {
  ScratchDir dir;
  const fs::path settings = dir.path() / SUGGEST_SETTINGS_FILE_NAME;
  const fs::path learned = dir.path() / LEARNED_WORDS_FILE_NAME;
  const fs::path dictionary = dir.path() / PERSONAL_DICTIONARY_FILE_NAME;
  write_raw(settings, R"({"suggest":tr)");
  write_raw(learned, "# Quillmark learned choices 1\nbhasa\tଭାଷା\n");  // a line cut short
  write_raw(damaged(learned), "an older damaged file");
  write_raw(dictionary, "odia\tଓଡ଼ିଆ\nbroken line\npain\tପାଇଁ\n");
  const LoadedSuggestions loaded = load_suggestions(dir.path());
  EXPECT_EQ(loaded.settings, UNSAVED_SUGGEST_SETTINGS);
  EXPECT_TRUE(loaded.words.learned_choices().empty());
  EXPECT_EQ(loaded.set_aside.size(), 3u);
  EXPECT_EQ(read_file(damaged(settings)).value(), R"({"suggest":tr)");
  EXPECT_EQ(read_file(damaged(learned)).value(), "# Quillmark learned choices 1\nbhasa\tଭାଷା\n");
  EXPECT_FALSE(fs::exists(settings));
  EXPECT_FALSE(fs::exists(learned));
  // The readable words of the dictionary stay, written back at once; the damaged
  // file keeps every byte it had.
  EXPECT_EQ(loaded.words.personal_words().size(), 2u);
  EXPECT_EQ(read_file(dictionary).value(), "odia\tଓଡ଼ିଆ\npain\tପାଇଁ\n");
  EXPECT_EQ(read_file(damaged(dictionary)).value(), "odia\tଓଡ଼ିଆ\nbroken line\npain\tପାଇଁ\n");

  // Not UTF-8, or larger than any saved file can be: damaged too.
  write_raw(dictionary, "odia\t\xFF\n");
  write_raw(learned, std::string(MAX_WORDS_FILE_BYTES + 1, '#'));
  const LoadedSuggestions again = load_suggestions(dir.path());
  EXPECT_EQ(again.set_aside.size(), 2u);
  EXPECT_TRUE(again.words.personal_words().empty());
  EXPECT_FALSE(fs::exists(learned));

  // A folder in a file's place is left alone.
  fs::create_directory(learned);
  EXPECT_TRUE(load_suggestions(dir.path()).set_aside.empty());
  EXPECT_TRUE(fs::is_directory(learned));
}

TEST(SuggestionFiles, TheSaverWritesOnlyWhatChangedAndRetriesAfterAFailure) {
  ScratchDir dir;
  UserWords words;
  std::atomic<int> snapshots{0};
  std::mutex m;  // what the session mutex is to the program
  const auto snapshot = [&](std::uint64_t learned, std::uint64_t dictionary) -> std::optional<UserWordsTexts> {
    std::lock_guard lock(m);
    ++snapshots;
    return words.texts_since(learned, dictionary);
  };
  UserWordsSaver saver(dir.path(), snapshot, words.learned_revision(), words.dictionary_revision());
  saver.request();
  saver.wait_idle();
  EXPECT_FALSE(fs::exists(dir.path() / LEARNED_WORDS_FILE_NAME));  // nothing changed yet
  {
    std::lock_guard lock(m);
    words.learn("bhasa", "ଭାଷା");
  }
  saver.request();
  saver.wait_idle();
  EXPECT_TRUE(fs::exists(dir.path() / LEARNED_WORDS_FILE_NAME));
  EXPECT_FALSE(fs::exists(dir.path() / PERSONAL_DICTIONARY_FILE_NAME));

  // A folder where the dictionary goes makes its save fail; the next request tries again.
  fs::create_directory(dir.path() / PERSONAL_DICTIONARY_FILE_NAME);
  {
    std::lock_guard lock(m);
    words.add_word("odia", "ଓଡ଼ିଆ");
  }
  saver.request();
  saver.wait_idle();
  EXPECT_TRUE(saver.last_error().has_value());
  fs::remove(dir.path() / PERSONAL_DICTIONARY_FILE_NAME);
  saver.request();
  saver.wait_idle();
  EXPECT_FALSE(saver.last_error().has_value());
  EXPECT_EQ(read_file(dir.path() / PERSONAL_DICTIONARY_FILE_NAME).value(), "odia\tଓଡ଼ିଆ\n");
}

}  // namespace
}  // namespace quillmark
