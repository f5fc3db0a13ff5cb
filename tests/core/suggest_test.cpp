// Word suggestions: loose keys, the lexicon file, ranking and placement, the user's
// words and their text forms, and the session with the switches on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/lexicon.hpp"
#include "core/phonetic.hpp"
#include "core/session.hpp"
#include "core/suggest.hpp"
#include "core/user_words.hpp"

using namespace quillmark;

namespace {

using List = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Loose keys

TEST(LooseKey, LooseRomanSpellingsMeetTheRealWord) {
  // Each Roman spelling, typed the way people write, has the key of the Odia word.
  const struct {
    std::string_view roman;
    std::string_view odia;
  } cases[] = {
      {"odia", "ଓଡ଼ିଆ"},        // retroflex flap, long a
      {"bhasa", "ଭାଷା"},        // vowel length, sibilant
      {"bhauni", "ଭଉଣୀ"},      // au read as a diphthong, ଣ, long i
      {"dwara", "ଦ୍ୱାରା"},       // w after a consonant, ୱ in the word
      {"samasta", "ସମସ୍ତ"},    // inherent a written out
      {"samast", "ସମସ୍ତ"},     // ... or left off at the end
      {"katha", "କଥା"},        // aspiration typed
      {"kata", "କଥା"},         // aspiration omitted
      {"bada", "ବଡ଼"},
      {"sabu", "ଶବୁ"},
      {"nana", "ଣନ"},
      {"bibaha", "ୱିବାହ"},
      {"jadi", "ଯଦି"},         // ଯ written j
      {"samaya", "ସମୟ"},       // ୟ written y
      {"krushi", "କୃଷି"},       // the vocalic r sounds ru
      {"sangha", "ସଂଘ"},       // anusvara as n
      {"ha`u", "ହଉ"},          // the break key
      {"k^ta", "କ୍ତ"},          // the halant key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.roman);
    EXPECT_EQ(loose_key_of_roman(c.roman).units, loose_key_of_odia(c.odia).units);
  }
}

TEST(LooseKey, UnitsAndTheirOrigins) {
  const LooseKey k = loose_key_of_odia("ଭାଷା");
  EXPECT_EQ(k.units, "basa");
  EXPECT_EQ(k.exact, (std::u16string{0x0B2D, 0x0B3E, 0x0B37, 0x0B3E}));
  EXPECT_FALSE(k.ends_in_inherent_a);
  const LooseKey kar = loose_key_of_odia("କର");
  EXPECT_EQ(kar.units, "kara");
  EXPECT_EQ(kar.exact[3], u'\0');  // the inherent a
  EXPECT_TRUE(kar.ends_in_inherent_a);
  EXPECT_EQ(loose_key_of_odia("ମୁଁ").units, "mu");        // candrabindu: no unit
  EXPECT_EQ(loose_key_of_odia("ଦୁଃଖ").units, "duka");     // visarga: no unit
  EXPECT_EQ(loose_key_of_odia("କାରନ୍\u200C").units, "karan");  // halant and joiner
  EXPECT_EQ(loose_key_of_odia("ଡ଼").exact, (std::u16string{0x0B5C, 0}));  // nukta letter as one
  EXPECT_EQ(loose_key_of_odia("ଫ଼").exact, (std::u16string{0xE02B, 0}));
  EXPECT_EQ(loose_key_of_odia("କa").units, "ka#");       // no word has a Latin letter
  EXPECT_EQ(loose_key_of_odia("").units, "");
}

// ---------------------------------------------------------------------------
// The lexicon

TEST(Lexicon, ParsesItsFile) {
  const Lexicon lex = Lexicon::parse(
      "# comment\n"
      "ଭାଷା\t190\n"
      "ବସା\r\n"
      "\n"
      "ଭାଷା\t3\n"      // a repeat: the first line counts
      "ଭସ\tx\n"         // malformed count: skipped
      "\xFF\xFE\t2\n"   // not UTF-8: skipped
      "ଭାସ\t7");        // no final line break
  ASSERT_EQ(lex.size(), 3u);
  EXPECT_TRUE(lex.contains("ଭାଷା"));
  EXPECT_TRUE(lex.contains("ଭାସ"));
  EXPECT_FALSE(lex.contains("ଭସ"));
  const auto basa = lex.exact("basa");
  ASSERT_EQ(basa.size(), 3u);
  std::uint32_t total = 0;
  for (const auto i : basa) total += lex.word(i).count;
  EXPECT_EQ(total, 197u);
  EXPECT_EQ(lex.starting_with("ba").size(), 3u);
  EXPECT_TRUE(lex.exact("bas").empty());
  EXPECT_TRUE(lex.starting_with("bo").empty());
}

// The lexicon keeps keys packed (a byte per exact character, the words viewed in the
// text parsed): what it gives back is what loose_key_of_odia makes of each word.
void expect_keys_as_computed(const Lexicon& lex) {
  for (std::size_t i = 0; i < lex.size(); ++i) {
    const LexiconWord w = lex.word(i);
    const LooseKey key = loose_key_of_odia(w.odia);
    ASSERT_EQ(w.units, key.units) << w.odia;
    ASSERT_EQ(w.exact.size(), key.exact.size()) << w.odia;
    for (std::size_t u = 0; u < key.exact.size(); ++u) ASSERT_EQ(w.exact[u], key.exact[u]) << w.odia << " unit " << u;
  }
}

TEST(Lexicon, KeepsEachWordsKeyAsComputed) {
  expect_keys_as_computed(shipped_lexicon());
  // Characters outside the Odia block (a Latin letter, a digit, one beyond 16 bits,
  // a nukta letter) among plain ones; the text parsed is gone before the look-ups.
  const Lexicon lex = Lexicon::parse(std::string("କx\t4\nଫ଼ୁଲ\nଅ୧ଖ\t2\nକ\xF0\x9F\x98\x80ଗ\nଭାଷା\n"));
  ASSERT_EQ(lex.size(), 5u);
  expect_keys_as_computed(lex);
  EXPECT_EQ(lex.count_of("କx"), 4u);
  EXPECT_EQ(lex.count_of("ଅ୧ଖ"), 2u);
  const Lexicon copy = lex;
  EXPECT_TRUE(copy.contains("ଫ଼ୁଲ"));
  expect_keys_as_computed(copy);
}

TEST(Lexicon, TheShippedOneIsWholeAndNormalised) {
  const Lexicon& lex = shipped_lexicon();
  EXPECT_GE(lex.size(), 40000u);
  for (const std::string_view w : {"ଭାଷା", "ଓଡ଼ିଆ", "ସମସ୍ତ", "ପାଇଁ", "ଦ୍ୱାରା", "ଭଉଣୀ"}) {
    SCOPED_TRACE(w);
    EXPECT_TRUE(lex.contains(w));
  }
  // The engine's forms: no ଵ, no ଯ with nukta or after a halant, no precomposed ଡ଼ ଢ଼,
  // no joiners, no ଡ଼ or ଢ଼ starting a word.
  for (std::size_t i = 0; i < lex.size(); ++i) {
    const std::string_view w = lex.word(i).odia;
    for (const std::string_view bad : {"\u0B35", "\u0B2F\u0B3C", "\u0B4D\u0B2F", "\u0B5C", "\u0B5D", "\u200C", "\u200D"})
      ASSERT_EQ(w.find(bad), std::string::npos) << w;
    // ଡ଼ and ଢ଼ stand only after a vowel.
    ASSERT_FALSE(w.starts_with("\u0B21\u0B3C") || w.starts_with("\u0B22\u0B3C")) << w;
  }
}

// ---------------------------------------------------------------------------
// Ranking

const Lexicon& fixture() {
  static const Lexicon lex = Lexicon::parse(
      "ଭାଷା\t190\n"
      "ବସା\t2\n"
      "ବାସ\n"
      "ଭାସ\n"
      "ଭାଷାରେ\t40\n"
      "ଭାଷାକୁ\t60\n"
      "ପାଇଁ\t600\n"
      "ପାଇ\t5\n"
      "କର\t80\n"
      "କରିବା\t300\n");
  return lex;
}

TEST(Suggest, RanksByPicksThenFrequencyThenCloseness) {
  const UserWords none;
  // Same length first, by frequency (ଭାଷା) against closeness to ଭସ: the bh typed is
  // meant, so ଭାସ, never seen, comes before ବସା, seen twice; then completions.
  EXPECT_EQ(suggest_words("bhasa", fixture(), none), (List{"ଭାଷା", "ଭାସ", "ବସା", "ବାସ", "ଭାଷାକୁ", "ଭାଷାରେ"}));
  // A final n after a vowel may be the candrabindu: ପାଇଁ is found from pain, but ପାଇ,
  // which has none, is not.
  EXPECT_EQ(suggest_words("pain", fixture(), none), (List{"ପାଇଁ"}));
  EXPECT_EQ(suggest_words("pai", fixture(), none), (List{"ପାଇଁ", "ପାଇ"}));
  // Completions need three units; kar has four (k a r a) and ends in an inherent a.
  EXPECT_EQ(suggest_words("kar", fixture(), none), (List{"କର", "କରିବା"}));
  EXPECT_TRUE(suggest_words("k", fixture(), none).empty());  // one unit: no completions, no word
  EXPECT_TRUE(suggest_words("", fixture(), none).empty());
  EXPECT_TRUE(suggest_words("qq", fixture(), none).empty());  // letters no word has
  EXPECT_EQ(suggest_words("bhasa", fixture(), none, 2), (List{"ଭାଷା", "ଭାସ"}));

  // The user's picks come before frequency; personal words count as picked.
  UserWords picked;
  picked.learn("basa", "ବାସ");
  EXPECT_EQ(suggest_words("bhasa", fixture(), picked)[0], "ବାସ");
  // ... among completions too, where the user's picks are looked up on their own.
  picked.learn("kariba", "କରିବା");
  EXPECT_EQ(suggest_words("kar", fixture(), picked), (List{"କର", "କରିବା"}));
  picked.learn("x", "କରିବାଟି");  // not in the lexicon, picked for two other Roman words
  picked.learn("y", "କରିବାଟି");
  EXPECT_EQ(suggest_words("kar", fixture(), picked), (List{"କର", "କରିବାଟି", "କରିବା"}));
  picked.learn("x", "ବସା");  // one pick moves away: one each, frequency decides
  EXPECT_EQ(suggest_words("kar", fixture(), picked), (List{"କର", "କରିବା", "କରିବାଟି"}));
  picked.learn("y", "ବସା");  // no pick left: no longer offered
  EXPECT_EQ(suggest_words("kar", fixture(), picked), (List{"କର", "କରିବା"}));
  UserWords personal;
  ASSERT_EQ(personal.add_word("bhasa", "ଭାଷାଟି"), AddWordResult::Added);  // not in the lexicon
  ASSERT_EQ(personal.add_word("basaa", "ବସାଟି"), AddWordResult::Added);
  // Exactly this Roman word's entry first; the other personal word is a loose completion.
  const List got = suggest_words("bhasa", fixture(), personal);
  EXPECT_EQ(got[0], "ଭାଷାଟି");
  EXPECT_NE(std::find(got.begin(), got.end(), "ବସାଟି"), got.end());
}

TEST(Suggest, AWordWithAnEndingTheListLacks) {
  const UserWords none;
  // ଭାଷାରେ is in the list; ଭାଷାକୁ too; ଭାଷାମାନେ is not, but ଭାଷା and the ending are.
  // Same-length words of the list come before made ones, made ones before completions.
  EXPECT_EQ(suggest_words("bhasamane", fixture(), none), (List{"ଭାଷାମାନେ", "ଭାସମାନେ", "ବସାମାନେ", "ବାସମାନେ"}));
  EXPECT_EQ(suggest_words("bhasaku", fixture(), none)[0], "ଭାଷାକୁ");
  // Only on a stem of three units or more: kaku is no କ + କୁ.
  EXPECT_TRUE(suggest_words("kaku", fixture(), none).empty());
}

// How loose writing misses a word, each with the fix: a typed mark is meant, a loanword's
// final halant is not typed, a compound is two words in use.
TEST(Suggest, TheWaysLooseWritingMissesAWord) {
  const Lexicon lex = Lexicon::parse(
      "ବୁକ୍\n"
      "ଭୁଖା\n"
      "ଖୋଲା\t2\n"
      "କୋଲ\t3\n"
      "ଫାଇଲ\t143\n"
      "ତନ୍ତ୍ର\t4\n"
      "ଫାଇଲତନ୍ତ୍ରଟି\n"
      "ଆଶା\t2\n"
      "କରୁଅଛି\t5\n"
      "ପୁନଃ\t3\n"
      "ଚାଳନ\n"
      "ନା\t50\n"
      "ଚାହୁଁଛି\n"
      "ଯୋଗ୍ୟ\t28\n"
      "ଜ୍ଞାନ\t12\n"
      "ପୃଷ୍ଠା\t5\n"
      "ପ୍ରୁଷ୍ଠା\t1\n");
  const UserWords none;
  const struct {
    const char* typed;
    List out;
  } cases[] = {
      // The kh typed is meant: ଖୋଲା before the more frequent କୋଲ.
      {"khola", {"ଖୋଲା", "କୋଲ"}},
      // buk reads ବୁକ, but a loanword's final halant goes untyped: ବୁକ୍ is the closest.
      {"buk", {"ବୁକ୍", "ଭୁଖା"}},
      // Two words in use written as one; the compound comes before a completion.
      {"phailatantra", {"ଫାଇଲତନ୍ତ୍ର", "ଫାଇଲତନ୍ତ୍ରଟି"}},
      {"asakaruachhi", {"ଆଶାକରୁଅଛି"}},
      // ... but not from a part never seen in use (ଚାଳନ), nor from parts under three units.
      {"punachalana", {}},
      {"asana", {}},
      // An n after a vowel may be the candrabindu inside a word too.
      {"chahunchhi", {"ଚାହୁଁଛି"}},
      // gy is the layout's ଜ୍ଞ, and ଗ୍ୟ as people write it.
      {"jogya", {"ଯୋଗ୍ୟ"}},
      {"gyana", {"ଜ୍ଞାନ"}},
      // ୃ for the ru typed is one letter apart, not two: frequency decides.
      {"prustha", {"ପୃଷ୍ଠା", "ପ୍ରୁଷ୍ଠା"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(suggest_words(c.typed, lex, none), c.out);
  }
}

// "Best suggestion first" gives way only to a word in use: the word list carries
// misspellings (ନମ beside ନାମ) that no counted text uses.
TEST(Suggest, BestFirstGivesWayToAWordInUse) {
  const Lexicon lex = Lexicon::parse("ନମ\nନାମ\t80\nକରିବ\t12\nକରିବା\t300\n");
  constexpr SuggestSettings best_first{true, true, true};
  const UserWords none;
  EXPECT_EQ(suggested_candidates("nama", true, best_first, lex, none).front(), "ନାମ");
  EXPECT_EQ(suggested_candidates("kariba", true, best_first, lex, none).front(), "କରିବ");
  UserWords mine;
  ASSERT_EQ(mine.add_word("nama", "ନମ"), AddWordResult::Added);
  EXPECT_EQ(suggested_candidates("nama", true, best_first, lex, mine).front(), "ନମ");
  // With the defaults the layout's first stays first whatever it is.
  EXPECT_EQ(suggested_candidates("nama", true, DEFAULT_SUGGEST_SETTINGS, lex, none).front(),
            generate_phonetic_candidates("nama", true).front());
}

TEST(Suggest, Placement) {
  const List phonetic = {"ଭସ", "ଭସ୍", "ବସ"};
  const List suggestions = {"ଭାଷା", "ବସା", "ଭସ"};
  const std::string learned = "ବସା";
  const struct {
    const char* name;
    const std::string* learned;
    bool best_first;
    bool first_is_word;
    List out;
  } cases[] = {
      {"phonetic first, best suggestion second", nullptr, false, false,
       {"ଭସ", "ଭାଷା", "ଭସ୍", "ବସ", "ବସା"}},
      {"best first when the phonetic first is no word", nullptr, true, false, {"ଭାଷା", "ବସା", "ଭସ", "ଭସ୍", "ବସ"}},
      {"best first keeps a phonetic first that is a word", nullptr, true, true,
       {"ଭସ", "ଭାଷା", "ଭସ୍", "ବସ", "ବସା"}},
      {"a learned choice leads", &learned, true, false, {"ବସା", "ଭାଷା", "ଭସ", "ଭସ୍", "ବସ"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(place_suggestions(phonetic, suggestions, c.learned, c.best_first, c.first_is_word), c.out);
  }
  // The best suggestion that differs from the first comes second.
  EXPECT_EQ(place_suggestions(List{"ଭାଷା", "ଭସ"}, List{"ଭାଷା", "ବସା"}, nullptr, false, true),
            (List{"ଭାଷା", "ବସା", "ଭସ"}));
  // At most nine.
  List many;
  for (int i = 0; i < 12; ++i) many.push_back("କ" + std::to_string(i));
  EXPECT_EQ(place_suggestions(phonetic, many, nullptr, false, false).size(), MAX_SUGGESTED_CANDIDATES);
  EXPECT_TRUE(place_suggestions(List{}, List{}, nullptr, true, false).empty());
}

TEST(Suggest, MarksWhatTheLayoutDoesNotGive) {
  const List phonetic = {"ଭସ", "ଭସ୍", "ବସ"};
  EXPECT_EQ(suggestion_marks(List{"ଭସ", "ଭାଷା", "ଭସ୍", "ବସ", "ବସା"}, phonetic),
            (std::vector<bool>{false, true, false, false, true}));
  // A learned choice that is one of the layout's own readings is not a suggestion.
  EXPECT_EQ(suggestion_marks(List{"ବସ", "ଭସ"}, phonetic), (std::vector<bool>{false, false}));
  EXPECT_TRUE(suggestion_marks(List{}, phonetic).empty());
}

// ---------------------------------------------------------------------------
// The user's words

TEST(UserWords, LearningReplacesAndCaps) {
  UserWords u;
  EXPECT_EQ(u.learned_for("bhasa"), nullptr);
  u.learn("bhasa", "ଭାଷା");
  ASSERT_NE(u.learned_for("bhasa"), nullptr);
  EXPECT_EQ(*u.learned_for("bhasa"), "ଭାଷା");
  EXPECT_EQ(u.picks_of("ଭାଷା"), 1u);
  u.learn("bhaasaa", "ଭାଷା");
  EXPECT_EQ(u.picks_of("ଭାଷା"), 2u);
  u.learn("bhasa", "ବସା");  // a later choice replaces the earlier one
  EXPECT_EQ(*u.learned_for("bhasa"), "ବସା");
  EXPECT_EQ(u.picks_of("ଭାଷା"), 1u);
  u.learn("has space", "ଭ");  // not a Roman word
  u.learn("ok", "ଭ ଭ");       // not an Odia word
  EXPECT_EQ(u.learned_choices().size(), 2u);

  UserWords full;
  for (std::size_t i = 0; i < MAX_LEARNED_CHOICES; ++i) full.learn("w" + std::to_string(i), "ଭ");
  full.learn("w0", "ଭ");  // used again: now the most recent
  full.learn("new", "ବ");
  EXPECT_EQ(full.learned_choices().size(), MAX_LEARNED_CHOICES);
  EXPECT_NE(full.learned_for("w0"), nullptr);
  EXPECT_EQ(full.learned_for("w1"), nullptr);  // the least recently used went
  EXPECT_EQ(full.picks_of("ଭ"), MAX_LEARNED_CHOICES - 1);
}

TEST(UserWords, LearnedTextRoundTripsAndRefusesDamage) {
  UserWords u;
  u.learn("bhasa", "ଭାଷା");
  u.learn("pain", "ପାଇଁ");
  UserWords back;
  ASSERT_TRUE(back.load_learned_text(u.learned_text()).has_value());
  EXPECT_EQ(back.learned_choices(), u.learned_choices());

  const std::string good = u.learned_text();
  const std::string damaged[] = {
      "",                                  // empty
      "bhasa\tଭାଷା\t1\n",                 // no header
      good + "half a line\n",              // malformed line
      good + "x\tଭ\tnot-a-number\n",
      good.substr(0, good.size() - 8),     // cut short
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    UserWords w;
    w.learn("keep", "ଭ");
    EXPECT_FALSE(w.load_learned_text(text).has_value());
    EXPECT_NE(w.learned_for("keep"), nullptr);  // left as it was
  }
}

TEST(UserWords, PersonalDictionary) {
  UserWords u;
  EXPECT_EQ(u.add_word("bhasa", "ଭାଷା"), AddWordResult::Added);
  EXPECT_EQ(u.add_word("bhasa", "ଭାଷା"), AddWordResult::AlreadyThere);
  EXPECT_EQ(u.add_word("odia", "ଓଡ଼ିଆ"), AddWordResult::Added);
  EXPECT_EQ(u.add_word("", "ଭ"), AddWordResult::Invalid);
  EXPECT_EQ(u.add_word("a b", "ଭ"), AddWordResult::Invalid);
  EXPECT_EQ(u.add_word("ab", ""), AddWordResult::Invalid);
  EXPECT_EQ(u.add_word("ab", "ଭ\tଭ"), AddWordResult::Invalid);
  EXPECT_EQ(u.add_word(std::string(MAX_USER_WORD_BYTES + 1, 'a'), "ଭ"), AddWordResult::Invalid);
  EXPECT_TRUE(u.is_personal("ଭାଷା"));
  EXPECT_EQ(u.personal_for_roman("bhasa"), (std::vector<std::string_view>{"ଭାଷା"}));
  EXPECT_EQ(u.search("od", 10), (std::vector<PersonalWord>{{"odia", "ଓଡ଼ିଆ"}}));
  EXPECT_EQ(u.search("ଭା", 10), (std::vector<PersonalWord>{{"bhasa", "ଭାଷା"}}));
  EXPECT_EQ(u.search("", 1).size(), 1u);
  EXPECT_EQ(u.personal_matching("basa", false), (std::vector<std::string_view>{"ଭାଷା"}));
  EXPECT_EQ(u.personal_matching("od", true), (std::vector<std::string_view>{"ଓଡ଼ିଆ"}));
  EXPECT_TRUE(u.remove_word("bhasa", "ଭାଷା"));
  EXPECT_FALSE(u.remove_word("bhasa", "ଭାଷା"));
  EXPECT_FALSE(u.is_personal("ଭାଷା"));
  EXPECT_TRUE(u.personal_matching("basa", false).empty());
}

TEST(UserWords, ImportAndExport) {
  UserWords u;
  const ImportReport r = u.import_dictionary(
      "\xEF\xBB\xBF# my words\r\n"
      "bhasa\tଭାଷା\r\n"
      "\n"
      "odia\tଓଡ଼ିଆ\n"
      "bhasa\tଭାଷା\n"      // again
      "no tab here\n"       // line 6: malformed
      "a\tb\tc\n"
      "pain\tପାଇଁ");
  EXPECT_EQ(r.added, 3u);
  EXPECT_EQ(r.already_there, 1u);
  EXPECT_EQ(r.skipped, 2u);
  EXPECT_EQ(r.first_skipped_line, 6u);
  const std::string exported = u.dictionary_text();
  EXPECT_EQ(exported, "bhasa\tଭାଷା\nodia\tଓଡ଼ିଆ\npain\tପାଇଁ\n");
  UserWords again;
  EXPECT_EQ(again.import_dictionary(exported).added, 3u);
  EXPECT_EQ(again.personal_words(), u.personal_words());

  UserWords full;
  std::string lines;
  // Backwards, so that every line would go to the front of a list kept sorted line by line.
  for (std::size_t i = MAX_PERSONAL_WORDS + 1; i-- > 0;) lines += "w" + std::to_string(i) + "\tଭ\n";
  const ImportReport capped = full.import_dictionary(lines);
  EXPECT_EQ(capped.added, MAX_PERSONAL_WORDS);
  EXPECT_EQ(capped.skipped, 1u);
  EXPECT_TRUE(std::is_sorted(full.personal_words().begin(), full.personal_words().end()));
  EXPECT_EQ(full.personal_words().front().roman, "w1");  // w0 came last, past the cap
  EXPECT_EQ(full.add_word("more", "ଭ"), AddWordResult::Full);
}

// ---------------------------------------------------------------------------
// The session

TypingConfig phonetic() { return TypingConfig{true, InputLayout::Phonetic, FontEncoding::Unicode, true}; }

// A phonetic session over the fixture lexicon with the switches given.
TypingSession suggesting(SuggestSettings settings = DEFAULT_SUGGEST_SETTINGS) {
  TypingSession s(phonetic());
  s.lexicon = &fixture();
  s.suggest_settings = settings;
  return s;
}

struct Step {
  std::vector<KeyDelta> deltas;
  std::vector<List> lists;
};

// Types keys ('\t' Tab, '\b' Backspace, ' ' space) and records every delta and list.
Step type(TypingSession& s, std::string_view keys) {
  Step out;
  for (const char k : keys) {
    out.deltas.push_back(k == '\t' ? s.process_tab_cycle() : k == '\b' ? s.process_backspace() : s.process_char(k));
    out.lists.push_back(s.candidates_unicode);
  }
  return out;
}

TEST(SuggestSession, SwitchedOffEveryListAndDeltaIsThePhoneticLayouts) {
  // Learning recorded while on must not leak into an off session either.
  const std::string_view sequences[] = {
      "mun\t\b", "kan\t\t\t\t\t\t", "bhasa\t ", "odia bhasa", "samasta\t\tx", "pain\t ",
      "dwara\b\b\t", "ha`uchhi\t", "k^ta\t", "khaibi?", "1ka2\t", "bhauni\t\t\t \b"};
  for (const std::string_view keys : sequences) {
    SCOPED_TRACE(std::string(keys));
    TypingSession plain(phonetic());
    TypingSession off(phonetic());
    off.user_words.learn("bhasa", "ଭାଷା");
    off.user_words.add_word("mun", "ମୁଣ୍ଡ");
    off.lexicon = &fixture();
    const Step a = type(plain, keys);
    const Step b = type(off, keys);
    EXPECT_EQ(a.deltas, b.deltas);
    EXPECT_EQ(a.lists, b.lists);
    EXPECT_TRUE(off.user_words.learned_for("samasta") == nullptr);  // off: nothing learned
  }
}

TEST(SuggestSession, SuggestionsComeSecondAndTabReachesThem) {
  TypingSession s = suggesting();
  const Step t = type(s, "bhasa");
  EXPECT_EQ(t.deltas.back().composed_preview, "ଭସ");  // no Tab: what typing alone gives
  ASSERT_GE(s.candidates_unicode.size(), 2u);
  EXPECT_EQ(s.candidates_unicode[1], "ଭାଷା");
  const KeyDelta tab = s.process_tab_cycle();
  EXPECT_EQ(tab.composed_preview, "ଭାଷା");
  EXPECT_EQ(tab.backspaces, 1u);
  EXPECT_EQ(tab.insert_text, "ାଷା");

  // The bar is told which chips are suggestions.
  const LiveCandidates live = s.get_live_candidates();
  ASSERT_EQ(live.suggested.size(), live.candidates.size());
  EXPECT_FALSE(live.suggested[0]);
  EXPECT_TRUE(live.suggested[1]);

  TypingSession best = suggesting({true, true, true});
  EXPECT_EQ(type(best, "bhasa").deltas.back().composed_preview, "ଭାଷା");
  EXPECT_TRUE(best.get_live_candidates().suggested.at(0));

  // Switched off, and once the word ends, nothing is marked.
  TypingSession off = suggesting({false, false, false});
  type(off, "bhasa");
  EXPECT_TRUE(off.get_live_candidates().suggested.empty());
  type(best, " ");
  EXPECT_TRUE(best.get_live_candidates().suggested.empty());
}

TEST(SuggestSession, TabBackWalksTheOtherWay) {
  TypingSession s = suggesting();
  type(s, "bhasa");
  const List list = s.candidates_unicode;
  ASSERT_GE(list.size(), 3u);
  EXPECT_EQ(s.process_tab_back().composed_preview, list.back());
  EXPECT_EQ(s.process_tab_back().composed_preview, list[list.size() - 2]);
  EXPECT_EQ(s.process_tab_cycle().composed_preview, list.back());
  EXPECT_EQ(s.process_tab_cycle().composed_preview, list.front());
  // One candidate: passed through and the word committed, as Tab does.
  type(s, " ");
  type(s, "^");
  EXPECT_EQ(s.process_tab_back(), KeyDelta::pass_through());
  EXPECT_TRUE(s.raw_buffer.empty());
}

TEST(SuggestSession, ACommittedChoiceComesFirstNextTime) {
  TypingSession s = suggesting();
  type(s, "bhasa\t\t");  // the third candidate
  const std::string chosen = s.candidates_unicode[2];
  type(s, " ");  // a word-ending key commits it
  ASSERT_NE(s.user_words.learned_for("bhasa"), nullptr);
  EXPECT_EQ(*s.user_words.learned_for("bhasa"), chosen);
  EXPECT_EQ(type(s, "bhasa").deltas.back().composed_preview, chosen);
  EXPECT_EQ(s.candidates_unicode[0], chosen);

  // Tab then more letters, or Backspace: nothing is learned.
  type(s, " ");
  type(s, "kar\ta ");
  EXPECT_EQ(s.user_words.learned_for("kar"), nullptr);
  EXPECT_EQ(s.user_words.learned_for("kara"), nullptr);
  // commit_word is what the hook calls for Enter and the other word-ending keys.
  type(s, "kara\t");
  s.commit_word();
  EXPECT_NE(s.user_words.learned_for("kara"), nullptr);
  // Learning off: the choice is not kept, and a learned one no longer leads.
  s.suggest_settings.learn = false;
  type(s, "pai\t ");
  EXPECT_EQ(s.user_words.learned_for("pai"), nullptr);
  EXPECT_EQ(type(s, "bhasa").deltas.back().composed_preview, "ଭସ");
}

TEST(SuggestSession, TheCliAndTheHookShareOneList) {
  // suggested_candidates is the list the session holds.
  TypingSession s = suggesting();
  type(s, "bhasa");
  EXPECT_EQ(s.candidates_unicode,
            suggested_candidates("bhasa", true, DEFAULT_SUGGEST_SETTINGS, fixture(), UserWords{}));
}

}  // namespace
