// The Odia-to-Roman speller: chosen spellings, the words it must refuse, and the
// round trip over every word of the shipped lexicon.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "core/lexicon.hpp"
#include "core/odia_speller.hpp"
#include "core/phonetic.hpp"

using namespace quillmark;

namespace {

TEST(OdiaSpeller, SpellsWithTheLayoutsOwnKeys) {
  const struct {
    std::string_view odia;
    std::string_view roman;
  } cases[] = {
      {"ଭାଷା", "bhaaShaa"},
      {"ସମସ୍ତ", "samasta"},           // inherent a written out, a conjunct joined
      {"ଦ୍ୱାରା", "d^waaraa"},          // ୱ after a consonant needs the halant key
      {"ବାକ୍ୟ", "baakya"},            // the ya-phala is plain y
      {"ଶଙ୍କର", "shankara"},          // ଙ is n before its own class
      {"ପଞ୍ଚ", "pancha"},
      {"ଚିନ୍ତା", "chintaa"},
      {"ଓଡ଼ିଆ", "o.Diaa"},            // the flap with its nukta is one key
      {"ପରୀକ୍ଷା", "pariikshaa"},       // କ୍ଷ one key
      {"ଜ୍ଞାନ", "gyaana"},
      {"ମୁଁ", "mu~"},                  // marks take their short keys
      {"ସିଂହ", "siMha"},
      {"ହଉ", "ha`u"},                 // a and u would read as ଔ: the break keeps them
      {"ଆଇ", "aai"},
      {"ଦୁଃଖ", "duHkha"},
      {"ମନ୍ଟୁ", "man^Tu"},             // ନ before ଟ stays dental only with the halant key
      {"ଅତ୍ହ", "at^ha"},              // t and h would read as th
      {"କର୍", "kar^"},                // a final halant
      {"କଲ", "ka`la"},                // kala is a word of the layout's dictionary (କଳ)
      {"ଖୈବି", "khai`bi"},            // ... and so is khaibi (ଖାଇବି)
      {"ଜୌ", "jO"},                   // jau is (ଯାଉ), and one syllable has no break: another row
      {"ଭାଗ୍ୟ", "bhaag^Ya"},           // g and y would read as ଜ୍ଞ: after the halant key ୟ is Y
      {"ନନ୍ଙ୍କ", "nan^nka"},           // ଙ inside a conjunct: a fresh n after the halant key
  };
  for (const auto& c : cases) {
    const auto roman = roman_spelling_of(c.odia);
    ASSERT_TRUE(roman) << c.odia;
    EXPECT_EQ(*roman, c.roman) << c.odia;
    EXPECT_EQ(transliterate_single_word(*roman, false), c.odia) << *roman;
  }
}

TEST(OdiaSpeller, RefusesWhatNoKeyTypes) {
  const std::string_view cases[] = {
      "",
      "abc",            // not Odia
      "\u0B19",         // ଙ alone: only a dental n before a velar writes it
      "\u0B15\u0B4D",   // fine: ... but a halant joining nothing after a word is typed
      "\u0B3E",         // a sign without a consonant
      "\u0B15\u0B3C",   // a nukta on a letter the layout has none for
      "\u0B15\u200D",   // a joiner
      "\u0B67\u0B68",   // digits are no word
      "\u0B2A\u0B57",   // the au length mark alone
  };
  for (const std::string_view odia : cases) {
    if (odia == "\u0B15\u0B4D") {
      EXPECT_EQ(roman_spelling_of(odia), std::optional<std::string>("k^"));
      continue;
    }
    EXPECT_FALSE(roman_spelling_of(odia)) << odia;
  }
  EXPECT_FALSE(roman_spelling_of("\xFF"));
}

// Every spelling the speller gives types back as its word (the function checks it, the
// test holds it to that); the share of the lexicon it spells is printed for the record.
TEST(OdiaSpeller, RoundTripsTheShippedLexicon) {
  const Lexicon& lexicon = shipped_lexicon();
  std::size_t spelled = 0;
  std::string first_failure;
  for (std::size_t i = 0; i < lexicon.size(); ++i) {
    const std::string_view odia = lexicon.word(i).odia;
    const auto roman = roman_spelling_of(odia);
    if (!roman) {
      if (first_failure.empty()) first_failure = odia;
      continue;
    }
    ++spelled;
    ASSERT_EQ(transliterate_single_word(*roman, false), odia) << *roman;
  }
  const double share = 100.0 * static_cast<double>(spelled) / static_cast<double>(lexicon.size());
  std::printf("roman_spelling_of round-trips %zu of %zu lexicon words (%.2f %%); first refused: %s\n", spelled,
              lexicon.size(), share, first_failure.c_str());
  EXPECT_GE(share, 99.0);
}

}  // namespace
