/*
 * Drives TypingSession with keys and checks the edits it returns. Each KeyDelta says how many
 * characters the application must erase, what it must then insert, and what preview the current
 * word should show. A key that is passed through instead must leave the session empty, and the
 * application then acts on that key itself. Table tests compare the delta of each step, while
 * later tests replay deltas into a simulated application text and compare the result with the
 * wanted or rendered word. Offsets and erasures count Unicode characters, so simulated texts are
 * held as char32_t strings.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/encoding.hpp"
#include "core/session.hpp"
#include "core/text.hpp"

namespace quillmark {
// GoogleTest finds this printer by argument-dependent lookup, so it has to live in the namespace
// of KeyDelta. Without it a failed comparison could not show the fields in readable form.
void PrintTo(const KeyDelta& d, std::ostream* os) {
  *os << "{handled=" << d.handled << ", backspaces=" << d.backspaces << ", insert=\"" << d.insert_text
      << "\", preview=\"" << d.composed_preview << "\"}";
}
}  // namespace quillmark

using namespace quillmark;

namespace {

enum class Op { Char, Backspace, Tab, Reset, SetConfig };

// One action together with the delta it must produce. For an op other than Char, ch is 0 and
// run_case does not read it.
struct Step {
  Op op;
  char32_t ch;     // Op::Char
  KeyDelta want;   // ignored for Reset and SetConfig
};

// Full form that fixes all four delta fields. The shorter overload forwards here with handled set
// to true, so tables spell out only the erase count, the inserted text and the preview.
Step key(char32_t ch, bool handled, std::size_t bs, std::string ins, std::string preview) {
  return {Op::Char, ch, KeyDelta{handled, bs, std::move(ins), std::move(preview)}};
}
Step key(char32_t ch, std::size_t bs, std::string ins, std::string preview) {
  return key(ch, true, bs, std::move(ins), std::move(preview));
}
// Expects the key to be left to the application. run_case then also demands an empty session, so
// this step marks the end of a word too.
Step passed(char32_t ch) { return {Op::Char, ch, KeyDelta::pass_through()}; }
// A handled Backspace may erase nothing: after a syllable break it only takes back the break key,
// so the expected delta is 0 erasures, no insert and an unchanged preview.
Step backspace(std::size_t bs, std::string ins, std::string preview) {
  return {Op::Backspace, 0, KeyDelta{true, bs, std::move(ins), std::move(preview)}};
}
Step backspace_passed() { return {Op::Backspace, 0, KeyDelta::pass_through()}; }
Step tab(std::size_t bs, std::string ins, std::string preview) {
  return {Op::Tab, 0, KeyDelta{true, bs, std::move(ins), std::move(preview)}};
}
Step tab_passed() { return {Op::Tab, 0, KeyDelta::pass_through()}; }
// Carries an empty delta because set_config has no delta to compare; run_case checks the session
// state instead.
Step set_config_step() { return {Op::SetConfig, 0, {}}; }

// Composition is switched on here, unlike in a default-constructed configuration. The defaults
// give Unicode output with Odia numerals, so a case names only what it changes.
TypingConfig phonetic(FontEncoding enc = FontEncoding::Unicode, bool numerals = true) {
  return TypingConfig{true, InputLayout::Phonetic, enc, numerals};
}
TypingConfig remington() { return TypingConfig{true, InputLayout::Remington, FontEncoding::Unicode, true}; }

// The name goes into each failure message, and config is used twice: to build the session and
// again as the argument of a SetConfig step.
struct Case {
  const char* name;
  TypingConfig config;
  std::vector<Step> steps;
};

// Idle means that no word is being composed: no raw keys, no rendered text, no candidates, and the
// selection back at index 0. The where text tells apart failures from the many callers.
void expect_idle(const TypingSession& s, const std::string& where) {
  EXPECT_TRUE(s.raw_buffer.empty()) << where;
  EXPECT_TRUE(s.rendered_buffer.empty()) << where;
  EXPECT_TRUE(s.candidates_unicode.empty()) << where;
  EXPECT_EQ(s.selected_candidate, 0u) << where;
}

// Plays one case on a single session, so each step starts from the state the previous one left.
// The EXPECT macros let the run go on after a mismatch, so one wrong step can bring later failures
// in the same case; read the first one first.
void run_case(const Case& c) {
  TypingSession s(c.config);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& st = c.steps[i];
    // Steps are numbered from 1 in messages, so "step 1" is the first entry of the table row.
    const std::string where = std::string(c.name) + ", step " + std::to_string(i + 1);
    KeyDelta got;
    // Here break leaves the switch and goes on to the delta checks, while continue belongs to the
    // for loop and skips them. Reset and SetConfig need the latter because got was not filled by a
    // key.
    switch (st.op) {
      case Op::Char: got = s.process_char(st.ch); break;
      case Op::Backspace: got = s.process_backspace(); break;
      case Op::Tab: got = s.process_tab_cycle(); break;
      case Op::Reset: s.reset(); expect_idle(s, where); continue;
      case Op::SetConfig:
        // The same configuration is set again on purpose of this check: even an unchanged one must
        // end the word and empty the session.
        s.set_config(c.config);
        expect_idle(s, where);
        EXPECT_EQ(s.config, c.config) << where;
        continue;
    }
    EXPECT_EQ(got, st.want) << where;
    if (!got.handled) {
      expect_idle(s, where);
    } else {
      // What stands in the application is exactly the preview of the last handled key.
      EXPECT_EQ(s.rendered_buffer, got.composed_preview) << where;
      // A handled Backspace can remove the last raw key, for example k followed by Backspace. The
      // key was handled, yet candidates and selection must be cleared as after a commit.
      if (s.raw_buffer.empty()) expect_idle(s, where);
    }
  }
}

}  // namespace

TEST(TypingSession, KeySequences) {
  const Case cases[] = {
      {"k a a: the inherent vowel changes nothing visible",
       phonetic(),
       {key('k', 0, "କ", "କ"), key('a', 0, "", "କ"), key('a', 0, "ା", "କା")}},
      {"m u n, Tab to the second candidate, Backspace",
       phonetic(),
       {key('m', 0, "ମ", "ମ"), key('u', 0, "ୁ", "ମୁ"), key('n', 0, "ଁ", "ମୁଁ"), tab(1, "ନ", "ମୁନ"),
        backspace(1, "", "ମୁ")}},
      {"Tab walks the candidates and wraps to the first",
       phonetic(),
       {key('k', 0, "କ", "କ"), tab(0, "୍", "କ୍"), tab(1, "", "କ"), tab(0, "୍", "କ୍"),
        key('a', 1, "", "କ")}},
      {"erasures count characters, not bytes",
       phonetic(),
       {key('k', 0, "କ", "କ"), key('s', 0, "୍ସ", "କ୍ସ"), key('h', 1, "ଷ", "କ୍ଷ"), backspace(1, "ସ", "କ୍ସ"),
        backspace(2, "", "କ"), backspace(1, "", ""), backspace_passed()}},
      {"a digraph respells the previous letter",
       phonetic(),
       {key('k', 0, "କ", "କ"), key('h', 1, "ଖ", "ଖ")}},
      {"Backspace on an empty word and on a one-key word",
       phonetic(),
       {backspace_passed(), key('k', 0, "କ", "କ"), backspace(1, "", ""), backspace_passed()}},
      {"Tab on an empty word or a one-candidate word commits",
       phonetic(),
       {tab_passed(), key('^', 0, "୍", "୍"), tab_passed(), key('k', 0, "କ", "କ")}},
      {"white space ends the word and reaches the application",
       phonetic(),
       {key('k', 0, "କ", "କ"), passed(U' '), key('k', 0, "କ", "କ"), passed(U'\u00A0'), key('a', 0, "ଅ", "ଅ"),
        passed(U'\t'), key('a', 0, "ଅ", "ଅ"), passed(U'\n'), passed(U'\u3000')}},
      {"a word boundary mark ends a phonetic word without respelling it",
       phonetic(),
       {key('k', 0, "କ", "କ"), key('h', 1, "ଖ", "ଖ"), key('a', 0, "", "ଖ"), key('i', 0, "ୈ", "ଖୈ"),
        key('b', 0, "ବ", "ଖୈବ"), key('i', 2, "ାଇବି", "ଖାଇବି"), passed('?'), key('k', 0, "କ", "କ")}},
      {"every boundary mark ends a phonetic word",
       phonetic(),
       {key('k', 0, "କ", "କ"), passed('!'), key('k', 0, "କ", "କ"), passed('"'), key('k', 0, "କ", "କ"),
        passed('('), key('k', 0, "କ", "କ"), passed(')'), key('k', 0, "କ", "କ"), passed(','),
        key('k', 0, "କ", "କ"), passed(':'), key('k', 0, "କ", "କ"), passed(';'), key('k', 0, "କ", "କ"),
        passed('['), key('k', 0, "କ", "କ"), passed(']'), key('k', 0, "କ", "କ"), passed(U'\u201C'),
        key('k', 0, "କ", "କ"), passed(U'\u201D')}},
      {"marks that are no boundary stay in a phonetic word",
       phonetic(),
       {key('k', 0, "କ", "କ"), key('a', 0, "", "କ"), key('|', 0, "।", "କ।"), key('|', 1, "॥", "କ॥"),
        key('.', 0, ".", "କ॥."), key('-', 0, "-", "କ॥.-")}},
      {"digits follow the numerals setting",
       phonetic(),
       {key('1', 0, "୧", "୧"), key('k', 0, "କ", "୧କ")}},
      {"ASCII digits when numerals are off",
       phonetic(FontEncoding::Unicode, false),
       {key('1', 0, "1", "1"), key('k', 0, "କ", "1କ")}},
      {"Akruti 99: the pre-base e-sign glyph is written before the consonant",
       phonetic(FontEncoding::Akruti99),
       {key('k', 0, "K", "K"), key('e', 1, "\u00F9K", "\u00F9K"), backspace(2, "K", "K"), backspace(1, "", "")}},
      {"Remington: a pre-base sign typed first is rewritten with its consonant",
       remington(),
       {key('f', 0, "ି", "ି"), key('s', 1, "କି", "କି"), key('Z', 2, "ର୍କି", "ର୍କି")}},
      {"Remington: punctuation keys are letters, white space ends the word",
       remington(),
       {key('s', 0, "କ", "କ"), key('?', 0, "ଜ୍ଞ", "କଜ୍ଞ"), key('.', 0, "।", "କଜ୍ଞ।"), passed(U' '),
        key('1', 0, "୧", "୧")}},
      {"Remington: digit keys give Odia digits whatever the numerals setting",
       TypingConfig{true, InputLayout::Remington, FontEncoding::Unicode, false},
       {key('1', 0, "୧", "୧"), key('2', 0, "୨", "୧୨")}},
      {"Remington: Tab always commits",
       remington(),
       {key('s', 0, "କ", "କ"), tab_passed(), key('k', 0, "ା", "ା")}},
      {"set_config in the middle of a word never erases the earlier text",
       phonetic(),
       {key('k', 0, "କ", "କ"), set_config_step(), key('a', 0, "ଅ", "ଅ"), backspace(1, "", ""),
        backspace_passed()}},
      {"reset commits the word",
       phonetic(),
       {key('k', 0, "କ", "କ"), {Op::Reset, 0, {}}, key('a', 0, "ଅ", "ଅ")}},
      {"a backtick breaks the syllable: it writes nothing, and Backspace takes it back",
       phonetic(),
       {key('k', 0, "କ", "କ"), key('a', 0, "", "କ"), key('`', 0, "", "କ"), key('i', 0, "ଇ", "କଇ"),
        backspace(1, "", "କ"), backspace(0, "", "କ"), key('i', 0, "ୈ", "କୈ")}},
      {"two backticks in a row type one; at the start of a word it is punctuation",
       phonetic(),
       {key('`', 0, "`", "`"), key('k', 0, "କ", "`କ"), key('`', 0, "", "`କ"), key('`', 0, "`", "`କ`"),
        key('a', 0, "ଅ", "`କ`ଅ")}},
      {"Tab after a break steps through the candidates of the last part",
       phonetic(),
       {key('k', 0, "କ", "କ"), key('`', 0, "", "କ"), key('m', 0, "ମ", "କମ"), key('u', 0, "ୁ", "କମୁ"),
        key('n', 0, "ଁ", "କମୁଁ"), tab(1, "ନ", "କମୁନ")}},
  };
  // Each case gets a fresh session inside run_case, so rows are independent and may be reordered.
  for (const Case& c : cases) run_case(c);
}

TEST(TypingSession, DisabledPassesEverythingThrough) {
  TypingSession s;  // the default configuration has composition off
  EXPECT_FALSE(s.config.enabled);
  EXPECT_TRUE(s.config.odia_numerals);
  // The second round shows that the keys of the first left nothing behind that would change the
  // answer.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(s.process_char('k'), KeyDelta::pass_through());
    EXPECT_EQ(s.process_backspace(), KeyDelta::pass_through());
    EXPECT_EQ(s.process_tab_cycle(), KeyDelta::pass_through());
    expect_idle(s, "disabled");
  }
  // Switching composition off in the middle of a word leaves the session empty.
  s.set_config(phonetic());
  // Starts a word, so that the switch-off below has state to clear.
  s.process_char('k');
  TypingConfig off = phonetic();
  off.enabled = false;
  s.set_config(off);
  expect_idle(s, "switched off");
  // Checks that the new setting governs later keys as well, not just that the word was dropped.
  EXPECT_EQ(s.process_char('a'), KeyDelta::pass_through());
  expect_idle(s, "switched off, key");
}

TEST(TypingSession, LiveCandidatesFollowTheWord) {
  TypingSession s(phonetic());
  s.process_char('m');
  s.process_char('u');
  s.process_char('n');
  // The expected order matters, since the selected index points into this list: index 0 is what
  // typing shows, and one Tab moves to index 1.
  const std::vector<std::string> mun = {"ମୁଁ", "ମୁନ", "ମୂନ", "ମୁଣ", "ମୁନ୍"};
  // The parentheses around the braced value are needed because the preprocessor would otherwise
  // split the macro argument at its commas.
  EXPECT_EQ(s.get_live_candidates(), (LiveCandidates{"mun", mun, 0, {}}));
  s.process_tab_cycle();
  EXPECT_EQ(s.get_live_candidates(), (LiveCandidates{"mun", mun, 1, {}}));
  // An edit rebuilds the list and shows its first entry again.
  s.process_backspace();
  // The raw keys shrink from mun to mu and the selection returns from 1 to 0, although Tab had
  // moved it.
  EXPECT_EQ(s.get_live_candidates(), (LiveCandidates{"mu", {"ମୁ", "ମୁଁ", "ମୂ", "ମୁ୍"}, 0, {}}));
  // Candidates stay Unicode whatever the output encoding.
  s.set_config(phonetic(FontEncoding::Akruti99));
  s.process_char('k');
  // The list holds Unicode text while rendered_buffer, checked next, holds the glyph "K" in the
  // font encoding. Text for the application must therefore not be taken from the candidate list
  // directly.
  EXPECT_EQ(s.get_live_candidates(), (LiveCandidates{"k", {"କ", "କ୍"}, 0, {}}));
  EXPECT_EQ(s.rendered_buffer, "K");

  TypingSession r(remington());
  r.process_char('f');
  r.process_char('s');
  // Raw keys stay in typing order, f before s, even though the candidate puts the consonant before
  // its sign. There is a single candidate, in line with Tab committing in this layout.
  EXPECT_EQ(r.get_live_candidates(), (LiveCandidates{"fs", {"କି"}, 0, {}}));
}

// Sets the session fields by hand and calls the refresh directly, which reaches selections that no
// key sequence here produces. Index 3 of the mun list is its fourth entry.
TEST(TypingSession, RefreshRendersTheSelectedCandidate) {
  TypingSession s(phonetic());
  s.raw_buffer = "mun";
  s.selected_candidate = 3;
  EXPECT_EQ(s.refresh_candidates_and_render(), "ମୁଣ");
  // An index past the end is clamped to the last entry.
  s.raw_buffer = "k";
  // The word k has two candidates, so 9 is clamped to 1 and the second one is rendered.
  s.selected_candidate = 9;
  EXPECT_EQ(s.refresh_candidates_and_render(), "କ୍");
  // With no raw keys there is no last entry to clamp to: the result is empty text and the stale
  // index 2 must go back to 0.
  s.raw_buffer.clear();
  s.selected_candidate = 2;
  EXPECT_EQ(s.refresh_candidates_and_render(), "");
  EXPECT_TRUE(s.candidates_unicode.empty());
  EXPECT_EQ(s.selected_candidate, 0u);
}

// The diff keeps the common prefix, erases the rest of the old text and types the rest of the new
// one. For "abc" to "abd" the prefix is "ab", giving 1 erasure and the insert "d". Equal texts
// give 0 and an empty insert.
TEST(TypingSession, DiffWorksOnCharacters) {
  struct Case {
    std::string old_text, new_text;
    std::size_t backspaces;
    std::string insert;
  };
  const Case cases[] = {
      {"କ", "କ୍କ", 0, "୍କ"},
      {"କା", "କି", 1, "ି"},
      {"ମୁଁ", "ମୁନ", 1, "ନ"},
      {"", "", 0, ""},
      {"", "କ", 0, "କ"},
      {"କ୍ସ", "", 3, ""},
      {"abc", "abc", 0, ""},
      {"abc", "abd", 1, "d"},
      {"ab", "abc", 0, "c"},
      {"abc", "ab", 1, ""},
      // No common suffix is looked for: everything after the first difference is retyped.
      {"xbc", "ybc", 3, "ybc"},
      // Same first byte, different scalars: the split is never inside a character.
      {"କ", "ଖ", 1, "ଖ"},
      {"\u00F9K", "K", 2, "K"},
      {"a\U0001F600", "a\U0001F601", 1, "\U0001F601"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypingSession::compute_diff(c.old_text, c.new_text), std::make_pair(c.backspaces, c.insert))
        << c.old_text << " -> " << c.new_text;
  }
}

TEST(TypingConfigNames, MatchExactly) {
  // The round trip covers each encoding in the list and would fail if two of them shared a name.
  for (FontEncoding e : ALL_FONT_ENCODINGS) EXPECT_EQ(parse_font_encoding(font_encoding_json_name(e)), e);
  // Pins the literal spelling, which the round trip cannot do: it would still pass if writer and
  // parser changed together.
  EXPECT_EQ(parse_font_encoding("akruti06"), FontEncoding::Akruti06);
  // Case, surrounding or inner spaces and unknown names must all be refused; the parser neither
  // trims nor folds.
  for (const char* bad : {"Akruti06", "AKRUTI06", " akruti06", "akruti06 ", "akruti 06", "", "utf8"})
    EXPECT_FALSE(parse_font_encoding(bad).has_value()) << bad;
  EXPECT_EQ(parse_input_layout("phonetic"), InputLayout::Phonetic);
  EXPECT_EQ(parse_input_layout("remington"), InputLayout::Remington);
  for (const char* bad : {"Phonetic", "REMINGTON", "srilipi", ""})
    EXPECT_FALSE(parse_input_layout(bad).has_value()) << bad;
}

// Plays long pseudo-random key sequences against a simulated application text: each
// delta must erase only what the session itself wrote for the current word, and the
// application must end up showing exactly the session's rendering of that word.
// Everyday words, typed key by key into a simulated application: each one is reached
// with at most one Tab, or with the syllable break key.
TEST(TypingSession, RealWordsAreReachable) {
  // One word to type: the keys, the number of Tab presses after the last key, and the text the
  // application must show. The same keys may occur twice with different tabs, as mun does with 0
  // and 1.
  struct Word {
    std::string_view keys;
    std::size_t tabs;
    std::string_view shown;
  };
  const Word words[] = {
      // A consonant's a before an independent vowel, written with a break.
      {"ha`uchhi", 0, "ହଉଛି"},   // is happening
      {"bha`uNI", 0, "ଭଉଣୀ"},    // sister
      {"da`u.Di", 0, "ଦଉଡ଼ି"},   // rope
      {"ha`iraaNa", 0, "ହଇରାଣ"}, // harassed
      {"mumba`i", 0, "ମୁମ୍ବଇ"},
      {"laga`ina", 0, "ଲଗଇନ"},   // login
      {"papa`apa", 0, "ପପଅପ"},   // popup
      {"jiba`u", 0, "ଜିବଉ"},
      // The wa and ya forms that the halant key keeps.
      {"d^waaraa", 0, "ଦ୍ୱାରା"},  // by
      {"s^waagata", 0, "ସ୍ୱାଗତ"}, // welcome
      {"bis^waasa", 0, "ବିସ୍ୱାସ"},
      // Words the plain rules and the dictionary give.
      {"mun", 0, "ମୁଁ"},
      {"mun", 1, "ମୁନ"},
      {"aaji", 0, "ଆଜି"},
      {"kaNa", 0, "କଣ"},
      {"khaibi", 0, "ଖାଇବି"},
      {"odia", 0, "ଓଡ଼ିଆ"},
      {"bada", 1, "ବଦ"},
      {"heuchhi", 0, "ହେଉଛି"},
      {"yaauchhi", 0, "ଯାଉଛି"},
      {"bhaaShaa", 0, "ଭାଷା"},
      {"saahitya", 0, "ସାହିତ୍ୟ"},
      {"byabahaara", 0, "ବ୍ୟବହାର"},
      {"bidyaaLaYa", 0, "ବିଦ୍ୟାଳୟ"},
      {"phaaila", 0, "ଫାଇଲ"},
      {"karantu", 0, "କରନ୍ତୁ"},
      {"seTiMsa", 0, "ସେଟିଂସ"},
      {"nUaa", 0, "ନୂଆ"},
      {"upayoga", 0, "ଉପଯୋଗ"},
  };
  for (const Word& w : words) {
    // Checks the table itself before typing, so a new row that needs more than one Tab and has no
    // break key fails here.
    ASSERT_TRUE(w.tabs <= 1 || w.keys.find('`') != std::string_view::npos) << w.keys;
    TypingSession s(phonetic());
    // One element per character, so an erase count can be applied as a change of length.
    std::u32string app;
    // Acts as the application does: erase first, then insert at the end. Reversing the two would
    // remove freshly typed text. For mun with one Tab, the third character is erased and another
    // appended in its place.
    const auto apply = [&](const KeyDelta& d) {
      ASSERT_TRUE(d.handled) << w.keys;
      app.resize(app.size() - d.backspaces);
      app += decode_utf8(d.insert_text);
    };
    for (const char32_t c : decode_utf8(w.keys)) apply(s.process_char(c));
    for (std::size_t t = 0; t < w.tabs; ++t) apply(s.process_tab_cycle());
    EXPECT_EQ(encode_utf8(app), w.shown) << w.keys;
  }
}

// The candidates that fill free places reach the bar's list and Tab like any other.
TEST(TypingSession, FreePlacesAreSteppedThroughWithTab) {
  TypingSession s(phonetic());
  // Going through unsigned char keeps a byte from turning into a negative value, and so a huge
  // char32_t, where char is signed.
  for (const char c : std::string_view("dwaaraa")) s.process_char(static_cast<unsigned char>(c));
  const auto [raw, candidates, selected, suggested] = s.get_live_candidates();
  EXPECT_EQ(raw, "dwaaraa");
  // Must be an ASSERT, because calling back() on an empty list is undefined.
  ASSERT_EQ(candidates.size(), 5u);
  EXPECT_EQ(candidates.back(), "ଦ୍ୱାରା");
  KeyDelta d;
  // Typing leaves index 0 selected, so four Tabs reach index 4, the last of five. A fifth would
  // wrap to the first.
  for (int t = 0; t < 4; ++t) d = s.process_tab_cycle();
  EXPECT_EQ(d.composed_preview, "ଦ୍ୱାରା");
  EXPECT_EQ(s.selected_candidate, 4u);
}

// The deltas are the only thing the simulated application learns from the session, so any
// disagreement about a word shows up as soon as it happens.
TEST(TypingSession, DeltasKeepTheApplicationInStep) {
  // Mixes letters, signs, a digit, boundary marks, two kinds of space and the break key, so that
  // words start, grow and end often.
  const std::u32string alphabet = U"kaiunmbdtlhsSNDTeoAIRMfZ?.,1 \u00A0|^~`wy";
  const TypingConfig configs[] = {
      phonetic(), phonetic(FontEncoding::Akruti99), phonetic(FontEncoding::Srilipi, false), remington(),
      TypingConfig{true, InputLayout::Remington, FontEncoding::Akruti06, true}};
  for (const TypingConfig& cfg : configs) {
    TypingSession s(cfg);
    std::u32string app;
    // Index in app where the current word begins. Text before it is committed, and a handled key
    // must not touch it.
    std::size_t word_start = 0;
    // The fixed seed, set anew for each configuration, makes a failing step number reproducible.
    std::uint32_t seed = 12345;
    for (int step = 0; step < 4000; ++step) {
      seed = seed * 1664525u + 1013904223u;
      // The low bits of such a generator repeat quickly, so they are shifted out. The four extra
      // values stand for two Backspace and two Tab slots: with 36 characters, r runs from 0 to 39,
      // 36 and 37 being Backspace, 38 and 39 Tab.
      const std::uint32_t r = (seed >> 8) % (alphabet.size() + 4);
      KeyDelta d;
      char32_t typed = 0;
      enum { Char, Bs, Tab } kind = Char;
      if (r < alphabet.size()) {
        typed = alphabet[r];
        d = s.process_char(typed);
      } else if (r < alphabet.size() + 2) {
        kind = Bs;
        d = s.process_backspace();
      } else {
        kind = Tab;
        d = s.process_tab_cycle();
      }
      const std::string where = "layout " + std::to_string(static_cast<int>(cfg.layout)) + ", encoding " +
                                std::to_string(static_cast<int>(cfg.encoding)) + ", step " + std::to_string(step);
      if (d.handled) {
        // Has to come before the resize: a larger count would eat committed text, and beyond the
        // whole text the unsigned subtraction would wrap to a huge size.
        ASSERT_LE(d.backspaces, app.size() - word_start) << where;
        app.resize(app.size() - d.backspaces);
        app += decode_utf8(d.insert_text);
        ASSERT_EQ(app.substr(word_start), decode_utf8(s.rendered_buffer)) << where;
        ASSERT_EQ(d.composed_preview, s.rendered_buffer) << where;
      } else {
        // The key reaches the application, which acts on it itself.
        if (kind == Char) app.push_back(typed);
        // A passed Backspace may delete committed text, since no word is open.
        if (kind == Bs && !app.empty()) app.pop_back();
        if (kind == Tab) app.push_back(U'\t');
        // Taken after the key has acted, because app may have grown or shrunk. If app held 2
        // characters and Backspace was passed, the next word starts at 1.
        word_start = app.size();
        ASSERT_TRUE(s.raw_buffer.empty()) << where;
      }
    }
  }
}
