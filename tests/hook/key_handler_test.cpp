#include "hook/key_handler.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace quillmark {
namespace {

constexpr std::uint16_t VK_DELETE_KEY = 0x2E;
constexpr std::uint16_t VK_F5_KEY = 0x74;
constexpr std::uint16_t VK_LEFT_KEY = 0x25;
constexpr std::uint16_t VK_OEM_7_KEY = 0xDE;  // a key that gives é on some layouts
constexpr std::uint16_t VK_OEM_4_KEY = 0xDB;  // a dead key on some layouts
constexpr std::uint16_t VK_OEM_6_KEY = 0xDD;  // two units on a layout with ligatures

// A keyboard the tests control: modifier state, what each key translates to,
// whether the foreground accepts synthetic input and whether SendInput takes it all.
struct FakeKeyboard {
  ModifierState mods;
  bool shift = false;
  std::map<std::uint32_t, Translation> special;
  bool accepts = true;
  bool inject_succeeds = true;
  int translations = 0;
  int access_checks = 0;
  std::vector<KeyDelta> injected;
  KeyPort port;

  FakeKeyboard() {
    port.modifiers = [this] { return mods; };
    port.translate = [this](const KeyEvent& e) {
      ++translations;
      if (auto it = special.find(e.vk_code); it != special.end()) return it->second;
      Translation t;
      if (e.vk_code >= 'A' && e.vk_code <= 'Z') {
        t.result = 1;
        t.units[0] = static_cast<char16_t>(shift ? e.vk_code : e.vk_code + 0x20);
      } else if (e.vk_code == VKEY_SPACE) {
        t.result = 1;
        t.units[0] = u' ';
      }
      return t;
    };
    port.foreground_accepts_injection = [this] {
      ++access_checks;
      return accepts;
    };
    port.inject = [this](const KeyDelta& d) {
      injected.push_back(d);
      return inject_succeeds;
    };
  }
};

struct HandleKeyTest : ::testing::Test {
  SharedSession shared{{}, TypingSession(TypingConfig{})};
  FakeKeyboard kb;

  void enable(InputLayout layout = InputLayout::Phonetic, FontEncoding encoding = FontEncoding::Unicode) {
    shared.session.set_config({true, layout, encoding, true});
  }
  KeyVerdict key(std::uint32_t vk) {
    KeyEvent e;
    e.vk_code = vk;
    return handle_key(e, kb.port, shared);
  }
  // Types lower-case letters; each must be swallowed.
  void type(const std::string& letters) {
    for (char c : letters) EXPECT_EQ(key(static_cast<std::uint32_t>(c - 0x20)), KeyVerdict::Swallow) << c;
  }
  const std::string& word() const { return shared.session.raw_buffer; }
  KeyDelta last() const { return kb.injected.empty() ? KeyDelta{} : kb.injected.back(); }
};

TEST_F(HandleKeyTest, TypingOffPassesEveryKeyWithoutTranslatingIt) {
  for (std::uint32_t vk : {std::uint32_t{'K'}, std::uint32_t{VKEY_SPACE}, std::uint32_t{VKEY_TAB},
                           std::uint32_t{VKEY_BACK}, std::uint32_t{VKEY_RETURN}, std::uint32_t{VK_OEM_7_KEY}})
    EXPECT_EQ(key(vk), KeyVerdict::PassOn) << vk;
  // No ToUnicode while typing is off: dead keys keep working everywhere.
  EXPECT_EQ(kb.translations, 0);
  EXPECT_TRUE(kb.injected.empty());
  EXPECT_TRUE(word().empty());
}

TEST_F(HandleKeyTest, CtrlSpaceTogglesIsSwallowedAndEmptiesTheWord) {
  kb.mods = {.ctrl = true};
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::Swallow);
  EXPECT_TRUE(shared.session.config.enabled);
  kb.mods = {};
  type("ka");
  EXPECT_EQ(word(), "ka");
  kb.mods = {.ctrl = true};
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::Swallow);
  EXPECT_FALSE(shared.session.config.enabled);
  EXPECT_TRUE(word().empty());
  // Ctrl+Alt+Space is no toggle: it ends the word and reaches the application.
  enable();
  kb.mods = {};
  type("k");
  kb.mods = {.ctrl = true, .alt = true};
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::PassOn);
  EXPECT_TRUE(shared.session.config.enabled);
  EXPECT_TRUE(word().empty());
}

TEST_F(HandleKeyTest, KeysAreComposedAndTheDifferenceInjected) {
  enable();
  EXPECT_EQ(key('K'), KeyVerdict::Swallow);
  EXPECT_EQ(last(), (KeyDelta{true, 0, "କ", "କ"}));
  // The rendering does not change: swallowed, nothing visible to send.
  EXPECT_EQ(key('A'), KeyVerdict::Swallow);
  EXPECT_EQ(last().backspaces, 0u);
  EXPECT_EQ(last().insert_text, "");
  EXPECT_EQ(key('A'), KeyVerdict::Swallow);
  EXPECT_EQ(last().insert_text, "ା");
  EXPECT_EQ(last().backspaces, 0u);
  EXPECT_EQ(kb.injected.size(), 3u);
}

TEST_F(HandleKeyTest, TabStepsCandidatesAndBackspaceEdits) {
  enable();
  type("mun");
  EXPECT_EQ(shared.session.rendered_buffer, "ମୁଁ");
  EXPECT_EQ(key(VKEY_TAB), KeyVerdict::Swallow);
  EXPECT_EQ(last().backspaces, 1u);
  EXPECT_EQ(last().insert_text, "ନ");
  // Shift+Tab steps the same way (Shift is no modifier here).
  EXPECT_EQ(key(VKEY_BACK), KeyVerdict::Swallow);
  EXPECT_EQ(last().backspaces, 1u);
  EXPECT_EQ(last().insert_text, "");
  EXPECT_EQ(word(), "mu");
}

TEST_F(HandleKeyTest, KeysThatAreNotComposedPassOn) {
  enable();
  EXPECT_EQ(key(VKEY_BACK), KeyVerdict::PassOn);  // no word
  EXPECT_EQ(key(VKEY_TAB), KeyVerdict::PassOn);   // no word
  type("k");
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::PassOn);  // ends the word
  EXPECT_TRUE(word().empty());
  // The Remington layout has one candidate: Tab commits the word and reaches the application.
  enable(InputLayout::Remington);
  type("f");
  EXPECT_EQ(key(VKEY_TAB), KeyVerdict::PassOn);
  EXPECT_TRUE(word().empty());
  EXPECT_EQ(kb.injected.size(), 2u);
}

TEST_F(HandleKeyTest, WhichKeysEndTheWordAndWhichLeaveIt) {
  struct Case {
    const char* name;
    std::uint32_t vk;
    ModifierState mods;
    bool ends_word;
  };
  const Case cases[] = {
      {"Enter", VKEY_RETURN, {}, true},
      {"Escape", VKEY_ESCAPE, {}, true},
      {"Left", VK_LEFT_KEY, {}, true},
      {"Ctrl+C", 'C', {.ctrl = true}, true},
      {"Alt+F", 'F', {.alt = true}, true},
      {"Win+R", 'R', {.win = true}, true},
      {"Delete", VK_DELETE_KEY, {}, false},
      {"F5", VK_F5_KEY, {}, false},
      {"Shift", VKEY_LSHIFT, {}, false},
      {"Caps Lock", VKEY_CAPITAL, {}, false},
  };
  enable();
  for (const Case& c : cases) {
    shared.session.reset();
    kb.mods = {};
    type("ka");
    const auto injected_before = kb.injected.size();
    kb.mods = c.mods;
    EXPECT_EQ(key(c.vk), KeyVerdict::PassOn) << c.name;
    EXPECT_EQ(word().empty(), c.ends_word) << c.name;
    EXPECT_EQ(kb.injected.size(), injected_before) << c.name;
  }
}

TEST_F(HandleKeyTest, InjectedEventsNeverReachTheSession) {
  enable();
  type("k");
  for (auto [flags, extra] : {std::pair<std::uint32_t, std::uintptr_t>{0, INJECTION_MARKER},
                              std::pair<std::uint32_t, std::uintptr_t>{FLAG_LLKHF_INJECTED, 0}}) {
    for (std::uint32_t vk : {std::uint32_t{'A'}, std::uint32_t{VKEY_BACK}, std::uint32_t{VKEY_RETURN}, 0xE7u}) {
      KeyEvent e;
      e.vk_code = vk;
      e.flags = flags;
      e.extra_info = extra;
      EXPECT_EQ(handle_key(e, kb.port, shared), KeyVerdict::PassOn);
    }
  }
  EXPECT_EQ(word(), "k");
  EXPECT_EQ(kb.injected.size(), 1u);
}

TEST_F(HandleKeyTest, ReleasesAlwaysPassOn) {
  enable();
  KeyEvent up;
  up.vk_code = 'K';
  up.message = 0x0101;
  EXPECT_EQ(handle_key(up, kb.port, shared), KeyVerdict::PassOn);
  EXPECT_TRUE(word().empty());
}

TEST_F(HandleKeyTest, ShiftAndCapsGiveCapitals) {
  enable();
  kb.shift = true;
  EXPECT_EQ(key('N'), KeyVerdict::Swallow);
  EXPECT_EQ(word(), "N");
}

TEST_F(HandleKeyTest, ACharacterPassedOnUncomposedEndsTheWord) {
  enable();
  kb.special[VK_OEM_7_KEY] = Translation{1, {u'\u00E9'}};
  kb.special[VK_OEM_6_KEY] = Translation{2, {u'a', u'b'}};
  kb.special[VK_OEM_4_KEY] = Translation{-1, {u'\u00B4'}};
  type("ka");
  EXPECT_EQ(key(VK_OEM_7_KEY), KeyVerdict::PassOn);
  EXPECT_TRUE(word().empty());
  // The next key starts a new word: nothing erased before the é.
  type("k");
  EXPECT_EQ(last().backspaces, 0u);
  EXPECT_EQ(key(VK_OEM_6_KEY), KeyVerdict::PassOn);
  EXPECT_TRUE(word().empty());
  // A dead key shows nothing yet and leaves the word.
  type("k");
  EXPECT_EQ(key(VK_OEM_4_KEY), KeyVerdict::PassOn);
  EXPECT_EQ(word(), "k");
}

TEST_F(HandleKeyTest, ShortInjectionForgetsTheWord) {
  enable();
  type("k");
  kb.inject_succeeds = false;
  EXPECT_EQ(key('A'), KeyVerdict::Swallow);
  EXPECT_TRUE(word().empty());
  kb.inject_succeeds = true;
  // Nothing of the lost word is erased.
  EXPECT_EQ(key('K'), KeyVerdict::Swallow);
  EXPECT_EQ(last(), (KeyDelta{true, 0, "କ", "କ"}));
}

TEST_F(HandleKeyTest, WindowRefusingSyntheticInputGetsThePlainKeys) {
  enable();
  type("k");
  kb.accepts = false;
  for (std::uint32_t vk : {std::uint32_t{'A'}, std::uint32_t{VKEY_BACK}, std::uint32_t{VKEY_TAB}})
    EXPECT_EQ(key(vk), KeyVerdict::PassOn) << vk;
  EXPECT_EQ(word(), "k");
  EXPECT_EQ(kb.injected.size(), 1u);
  // Keys that end the word still do; the toggle still works.
  EXPECT_EQ(key(VKEY_RETURN), KeyVerdict::PassOn);
  EXPECT_TRUE(word().empty());
  kb.mods = {.ctrl = true};
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::Swallow);
  EXPECT_FALSE(shared.session.config.enabled);
  // Typing off asks nothing about the foreground.
  const int checks = kb.access_checks;
  kb.mods = {};
  key('A');
  key(VKEY_BACK);
  EXPECT_EQ(kb.access_checks, checks);
}

TEST_F(HandleKeyTest, LegacyAndRemingtonOutput) {
  enable(InputLayout::Phonetic, FontEncoding::Akruti99);
  type("k");
  type("e");
  EXPECT_EQ(last().backspaces, 1u);
  EXPECT_EQ(last().insert_text, "\u00F9K");
  enable(InputLayout::Remington);
  type("fs");
  EXPECT_EQ(shared.session.rendered_buffer, "କି");
}

struct FakeClock {
  std::uint32_t now = 10000, last_input = 10000, last_seen = 10000;
  int reinstalls = 0;
  bool reinstall_works = true;
  WatchdogPort port;
  FakeClock() {
    port.now = [this] { return now; };
    port.last_input = [this] { return last_input; };
    port.last_seen = [this] { return last_seen; };
    port.reinstall = [this] {
      ++reinstalls;
      return reinstall_works;
    };
    port.mark_seen = [this](std::uint32_t t) { last_seen = t; };
  }
};

TEST(WatchdogTick, ReinstallsOnceForInputTheHookMissed) {
  FakeClock c;
  EXPECT_FALSE(watchdog_tick(c.port));  // nothing happened
  c.last_input = c.last_seen = 10500;   // seen
  c.now = 11000;
  EXPECT_FALSE(watchdog_tick(c.port));
  c.last_input = 11800;  // unseen, but maybe still on its way
  c.now = 11900;
  EXPECT_FALSE(watchdog_tick(c.port));
  EXPECT_EQ(c.reinstalls, 0);
  c.now = 12900;
  EXPECT_TRUE(watchdog_tick(c.port));
  EXPECT_EQ(c.reinstalls, 1);
  c.now = 13900;
  EXPECT_FALSE(watchdog_tick(c.port));
  EXPECT_EQ(c.reinstalls, 1);
}

TEST(WatchdogTick, FailedReinstallIsTriedAgain) {
  FakeClock c;
  c.last_input = 11000;
  c.now = 12000;
  c.reinstall_works = false;
  EXPECT_FALSE(watchdog_tick(c.port));
  EXPECT_FALSE(watchdog_tick(c.port));
  c.reinstall_works = true;
  EXPECT_TRUE(watchdog_tick(c.port));
  EXPECT_EQ(c.reinstalls, 3);
  EXPECT_FALSE(watchdog_tick(c.port));
}

}  // namespace
}  // namespace quillmark
