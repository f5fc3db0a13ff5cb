#include "hook/key_handler.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <atomic>
#include <new>
#include <thread>
#include <optional>
#include <stdexcept>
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
// whether the foreground accepts synthetic input, how much of an injection
// SendInput takes, where the keys go and the clock.
struct FakeKeyboard {
  ModifierState mods;
  bool shift = false;
  std::map<std::uint32_t, Translation> special;
  TypingPause pause = TypingPause::None;
  // Events SendInput takes of each injection; none means all of them.
  std::optional<std::size_t> inject_takes;
  FocusSnapshot focus{0x100, 0x200};
  std::uint64_t now = 5000;
  std::uint64_t inject_takes_ms = 0;
  std::uint32_t tick = 70000;  // the events' clock; keys are stamped with it unless a test says otherwise
  bool own_foreground = false;
  // Milliseconds that pass while the procedure waits for the session lock.
  std::uint64_t lock_wait_ms = 0;
  int translations = 0;
  int access_checks = 0;
  std::vector<KeyDelta> injected;
  KeyPort port;

  FakeKeyboard() { bind(); }
  FakeKeyboard(const FakeKeyboard&) = delete;

  // Back to a keyboard where everything works, with the word's window focused.
  void restore() {
    mods = {};
    pause = TypingPause::None;
    inject_takes.reset();
    focus = {0x100, 0x200};
    inject_takes_ms = 0;
    own_foreground = false;
    lock_wait_ms = 0;
    injected.clear();
    bind();
  }

  void bind() {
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
    port.pause = [this] {
      ++access_checks;
      return pause;
    };
    port.focus = [this] { return focus; };
    port.inject = [this](const KeyDelta& d) {
      injected.push_back(d);
      now += inject_takes_ms;
      return inject_takes.value_or(injection_event_count(d));
    };
    port.now_ms = [this] { return now; };
    port.foreground_is_own = [this] { return own_foreground; };
  }
};

struct HandleKeyTest : ::testing::Test {
  SharedSession shared{{}, TypingSession(TypingConfig{})};
  FakeKeyboard kb;
  HookMemory memory;
  WordGuard& guard = memory.word;

  void enable(InputLayout layout = InputLayout::Phonetic, FontEncoding encoding = FontEncoding::Unicode) {
    shared.session.set_config({true, layout, encoding, true});
  }
  KeyVerdict key(std::uint32_t vk) { return key_at(vk, kb.tick); }
  // A key stamped with its own event time.
  KeyVerdict key_at(std::uint32_t vk, std::uint32_t time) {
    KeyEvent e;
    e.vk_code = vk;
    e.time = time;
    if (kb.lock_wait_ms == 0) return run_keyboard_procedure(e, kb.port, shared, memory);
    // Another thread holds the session while the key waits: the clock moves on
    // between the procedure's look before the lock and its look after it.
    std::unique_lock held(shared.mutex);
    std::atomic<int> clock_reads{0};
    KeyVerdict verdict = KeyVerdict::PassOn;
    const auto clock = kb.port.now_ms;
    kb.port.now_ms = [&] {
      const std::uint64_t now = kb.now;
      ++clock_reads;
      return now;
    };
    std::thread typist([&] { verdict = run_keyboard_procedure(e, kb.port, shared, memory); });
    // The procedure's first read starts the call, just before the lock.
    while (clock_reads < 1) std::this_thread::yield();
    kb.now += kb.lock_wait_ms;
    held.unlock();
    typist.join();
    kb.port.now_ms = clock;
    return verdict;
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
      // Keys without a character edit, paste or act on the text around the caret.
      {"Delete", VK_DELETE_KEY, {}, true},
      {"Shift+Delete (cut)", VK_DELETE_KEY, {.shift = true}, true},
      {"Shift+Insert (paste)", VKEY_INSERT, {.shift = true}, true},
      {"F2 (a spreadsheet's edit mode)", 0x71, {}, true},
      {"F5", VK_F5_KEY, {}, true},
      {"F6", 0x75, {}, true},
      {"Menu", 0x5D, {}, true},
      {"Play/Pause", 0xB3, {}, true},
      {"Volume Up", 0xAF, {}, true},
      // The modifiers alone change nothing.
      {"Shift", VKEY_LSHIFT, {}, false},
      {"Caps Lock", VKEY_CAPITAL, {}, false},
      {"Ctrl's own press", VKEY_LCONTROL, {}, false},
      {"Alt's own press", VKEY_LMENU, {}, false},
      {"Windows key's own press", VKEY_LWIN, {}, false},
      {"Num Lock", VKEY_NUMLOCK, {}, false},
      {"Scroll Lock", VKEY_SCROLL, {}, false},
      {"Insert (a screen reader's modifier)", VKEY_INSERT, {}, false},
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
      EXPECT_EQ(handle_key(e, kb.port, shared, memory), KeyVerdict::PassOn);
    }
  }
  EXPECT_EQ(word(), "k");
  EXPECT_EQ(kb.injected.size(), 1u);
}

// The listener is a plain function: what it saw is kept here.
struct ToldOfKeys {
  static inline SharedSession* watched = nullptr;
  static inline int told = 0;
  static inline bool locked_when_told = false;
  static void listen() {
    ++told;
    if (watched->mutex.try_lock()) {
      watched->mutex.unlock();
    } else {
      locked_when_told = true;
    }
  }
};

TEST_F(HandleKeyTest, ShiftTabWalksBackOnlyWithSuggestionsOn) {
  enable();
  type("mun");  // ମୁଁ ମୁନ ମୂନ ମୁଣ ମୁନ୍
  kb.mods.shift = true;
  EXPECT_EQ(key(VKEY_TAB), KeyVerdict::Swallow);
  EXPECT_EQ(last().composed_preview, "ମୁନ");  // off: the phonetic layout's Tab, forward
  kb.mods.shift = false;
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::PassOn);

  shared.session.suggest_settings.learn = true;
  type("mun");
  kb.mods.shift = true;
  EXPECT_EQ(key(VKEY_TAB), KeyVerdict::Swallow);
  EXPECT_EQ(last().composed_preview, "ମୁନ୍");  // on: back from the first wraps to the last
  EXPECT_EQ(key(VKEY_TAB), KeyVerdict::Swallow);
  EXPECT_EQ(last().composed_preview, "ମୁଣ");
  kb.mods.shift = false;
  EXPECT_EQ(key(VKEY_TAB), KeyVerdict::Swallow);
  EXPECT_EQ(last().composed_preview, "ମୁନ୍");
}

TEST_F(HandleKeyTest, AChoiceLearnedWhenTheWordEndsIsToldToTheWordsListenerOnce) {
  ToldOfKeys::watched = &shared;
  ToldOfKeys::told = 0;
  ToldOfKeys::locked_when_told = false;
  set_words_listener(&ToldOfKeys::listen);
  enable();
  shared.session.suggest_settings.learn = true;
  type("mun");
  EXPECT_EQ(key(VKEY_TAB), KeyVerdict::Swallow);
  EXPECT_EQ(ToldOfKeys::told, 0);  // nothing learned yet: the word goes on
  EXPECT_EQ(key(VKEY_RETURN), KeyVerdict::PassOn);  // Enter ends the word: ମୁନ is learned
  EXPECT_EQ(ToldOfKeys::told, 1);
  ASSERT_NE(shared.session.user_words.learned_for("mun"), nullptr);
  EXPECT_EQ(*shared.session.user_words.learned_for("mun"), "ମୁନ");
  type("mun");
  EXPECT_EQ(last().composed_preview, "ମୁନ");  // first the next time
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::PassOn);
  EXPECT_EQ(ToldOfKeys::told, 2);  // used again: still told, so its recency is saved
  set_words_listener(nullptr);
  EXPECT_FALSE(ToldOfKeys::locked_when_told);
}

TEST_F(HandleKeyTest, EveryKeyThatReachedTheSessionIsToldOnceItsLockIsFree) {
  ToldOfKeys::watched = &shared;
  ToldOfKeys::told = 0;
  set_session_listener(&ToldOfKeys::listen);
  struct Case {
    const char* what;
    std::uint32_t vk;
    std::uint32_t flags;
    std::uintptr_t message;
    int told;
  };
  const Case cases[] = {
      {"a letter", 'K', 0, MSG_KEYDOWN, 1},
      {"a backspace", VKEY_BACK, 0, MSG_KEYDOWN, 1},
      {"a space that ends the word", VKEY_SPACE, 0, MSG_KEYDOWN, 1},
      {"a release", 'K', 0, 0x0101, 0},
      {"our own injection", 'A', FLAG_LLKHF_INJECTED, MSG_KEYDOWN, 0},
      {"a bare modifier", VKEY_SHIFT, 0, MSG_KEYDOWN, 0},
  };
  enable();
  for (const Case& c : cases) {
    ToldOfKeys::told = 0;
    KeyEvent e;
    e.vk_code = c.vk;
    e.flags = c.flags;
    e.message = c.message;
    e.time = kb.tick;
    (void)run_keyboard_procedure(e, kb.port, shared, memory);
    EXPECT_EQ(ToldOfKeys::told, c.told) << c.what;
  }
  set_session_listener(nullptr);
  EXPECT_FALSE(ToldOfKeys::locked_when_told);
  ToldOfKeys::told = 0;
  type("k");
  EXPECT_EQ(ToldOfKeys::told, 0) << "nobody listens any more";
}

TEST_F(HandleKeyTest, ReleasesAlwaysPassOn) {
  enable();
  KeyEvent up;
  up.vk_code = 'K';
  up.message = 0x0101;
  EXPECT_EQ(handle_key(up, kb.port, shared, memory), KeyVerdict::PassOn);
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

TEST_F(HandleKeyTest, InjectionTheSystemRefusedForgetsTheWord) {
  struct Case {
    const char* name;
    std::size_t takes;  // of the 2 events for ଖ after one Backspace pair: 4 in all
    KeyVerdict verdict;
  };
  const Case cases[] = {
      // Nothing arrived: the user at least gets the Latin letter.
      {"nothing", 0, KeyVerdict::PassOn},
      // The erasing arrived, the text did not: the key is not added on top.
      {"part", 2, KeyVerdict::Swallow},
  };
  enable();
  for (const Case& c : cases) {
    shared.session.reset();
    kb.inject_takes.reset();
    type("k");
    kb.inject_takes = c.takes;
    EXPECT_EQ(key('H'), c.verdict) << c.name;
    EXPECT_EQ(last(), (KeyDelta{true, 1, "ଖ", "ଖ"})) << c.name;
    EXPECT_TRUE(word().empty()) << c.name;
    // Nothing of the lost word is erased.
    kb.inject_takes.reset();
    EXPECT_EQ(key('K'), KeyVerdict::Swallow) << c.name;
    EXPECT_EQ(last(), (KeyDelta{true, 0, "କ", "କ"})) << c.name;
  }
}

// What may happen between the k and the h of a word: whether the h continues
// the word (erasing କ for ଖ) or starts a fresh one (ହ after the କ).
TEST_F(HandleKeyTest, ClicksFocusChangesSlowAndFailedCallsEndTheWord) {
  struct Case {
    const char* name;
    std::function<void(HandleKeyTest&)> between;
    std::function<void(HandleKeyTest&)> during_k;  // empty: nothing
    bool ends_word;
  };
  const Case cases[] = {
      {"nothing", [](HandleKeyTest&) {}, {}, false},
      {"mouse move", [](HandleKeyTest& t) { run_mouse_procedure(0x0200, 0, t.guard); }, {}, false},
      {"mouse wheel", [](HandleKeyTest& t) { run_mouse_procedure(0x020A, 0, t.guard); }, {}, false},
      {"button release", [](HandleKeyTest& t) { run_mouse_procedure(0x0202, 0, t.guard); }, {}, false},
      {"left click", [](HandleKeyTest& t) { run_mouse_procedure(MSG_LBUTTONDOWN, 0, t.guard); }, {}, true},
      {"right click", [](HandleKeyTest& t) { run_mouse_procedure(MSG_RBUTTONDOWN, 0, t.guard); }, {}, true},
      {"middle click", [](HandleKeyTest& t) { run_mouse_procedure(MSG_MBUTTONDOWN, 0, t.guard); }, {}, true},
      {"side button", [](HandleKeyTest& t) { run_mouse_procedure(MSG_XBUTTONDOWN, 0, t.guard); }, {}, true},
      {"click, then Shift", [](HandleKeyTest& t) {
         run_mouse_procedure(MSG_LBUTTONDOWN, 0, t.guard);
         t.kb.mods = {};
         EXPECT_EQ(t.key(VKEY_LSHIFT), KeyVerdict::PassOn);
       }, {}, true},
      {"another window", [](HandleKeyTest& t) { t.kb.focus.foreground = 0x300; }, {}, true},
      {"another control", [](HandleKeyTest& t) { t.kb.focus.focus = 0x400; }, {}, true},
      {"no foreground window", [](HandleKeyTest& t) { t.kb.focus = {}; }, {}, true},
      {"a call of exactly its budget", [](HandleKeyTest&) {}, [](HandleKeyTest& t) { t.kb.inject_takes_ms = 250; }, false},
      {"a call past its budget", [](HandleKeyTest&) {}, [](HandleKeyTest& t) { t.kb.inject_takes_ms = 251; }, true},
      {"a slow call while passing a key on", [](HandleKeyTest& t) {
         const auto slow_modifiers = t.kb.port.modifiers;
         t.kb.port.modifiers = [&t, slow_modifiers] {
           t.kb.now += 500;
           return slow_modifiers();
         };
         EXPECT_EQ(t.key(VKEY_LSHIFT), KeyVerdict::PassOn);
         t.kb.port.modifiers = slow_modifiers;
       }, {}, true},
      {"a failed call", [](HandleKeyTest& t) {
         const auto translate = t.kb.port.translate;
         t.kb.port.translate = [](const KeyEvent&) -> Translation { throw std::runtime_error("layout gone"); };
         EXPECT_EQ(t.key('X'), KeyVerdict::PassOn);
         t.kb.port.translate = translate;
       }, {}, true},
  };
  enable();
  for (const Case& c : cases) {
    shared.session.reset();
    kb.restore();
    guard = WordGuard();
    if (c.during_k) c.during_k(*this);
    type("k");
    kb.inject_takes_ms = 0;
    c.between(*this);
    EXPECT_EQ(key('H'), KeyVerdict::Swallow) << c.name;
    if (c.ends_word) {
      EXPECT_EQ(last(), (KeyDelta{true, 0, "ହ", "ହ"})) << c.name;
      EXPECT_EQ(word(), "h") << c.name;
    } else {
      EXPECT_EQ(last(), (KeyDelta{true, 1, "ଖ", "ଖ"})) << c.name;
      EXPECT_EQ(word(), "kh") << c.name;
    }
    // Once ended, the new word goes on as usual.
    EXPECT_EQ(key('A'), KeyVerdict::Swallow) << c.name;
    EXPECT_EQ(last().backspaces, 0u) << c.name;
  }
}

TEST_F(HandleKeyTest, CallsPastTheSystemsPatienceAndKeysForOurOwnWindowsPassOnAndEndTheWord) {
  // Each case types "k", then sends the next key under the condition: a key that
  // passes on uncomposed ends the word, so the key after it starts afresh.
  struct Case {
    const char* name;
    std::function<void(HandleKeyTest&)> arrange;
    std::uint32_t age_ms;  // how long ago the key's own event time lies
    bool passes;
  };
  const Case cases[] = {
      {"a fresh key", [](HandleKeyTest&) {}, 0, false},
      // A fast typist's keys wait in the queue behind the earlier keys' injections;
      // the system holds only the call's own time against the hook.
      {"a key that waited 200 ms in the queue", [](HandleKeyTest&) {}, 200, false},
      {"a key seconds old", [](HandleKeyTest&) {}, 5000, false},
      {"its budget waiting for the session", [](HandleKeyTest& t) { t.kb.lock_wait_ms = 250; }, 0, false},
      {"past its budget waiting for the session", [](HandleKeyTest& t) { t.kb.lock_wait_ms = 251; }, 0, true},
      {"a longer configured timeout", [](HandleKeyTest& t) {
         t.kb.port.call_budget_ms = hook_call_budget_ms(1000);
         t.kb.lock_wait_ms = 600;
       }, 0, false},
      {"one of our windows in front", [](HandleKeyTest& t) { t.kb.own_foreground = true; }, 0, true},
  };
  enable();
  for (std::uint32_t vk : {std::uint32_t{'H'}, std::uint32_t{VKEY_TAB}, std::uint32_t{VKEY_BACK}}) {
    for (const Case& c : cases) {
      const std::string name = std::string(c.name) + ", key " + std::to_string(vk);
      shared.session.reset();
      kb.restore();
      kb.port.call_budget_ms = hook_call_budget_ms(std::nullopt);
      guard = WordGuard();
      kb.tick = 0xFFFFFF00u;
      type("k");
      const std::size_t injections = kb.injected.size();
      c.arrange(*this);
      const KeyVerdict verdict = key_at(vk, kb.tick - c.age_ms);
      if (c.passes) {
        EXPECT_EQ(verdict, KeyVerdict::PassOn) << name;
        EXPECT_EQ(kb.injected.size(), injections) << name;
        EXPECT_TRUE(word().empty()) << name;
      } else {
        EXPECT_EQ(verdict, KeyVerdict::Swallow) << name;
        EXPECT_EQ(kb.injected.size(), injections + 1) << name;
      }
      kb.restore();
      EXPECT_EQ(key('A'), KeyVerdict::Swallow) << name;
      if (c.passes) {
        EXPECT_EQ(last(), (KeyDelta{true, 0, "ଅ", "ଅ"})) << name;
      }
    }
  }
  // The toggle is not composing: it works whichever window is in front.
  kb.restore();
  kb.own_foreground = true;
  kb.mods = {.ctrl = true};
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::Swallow);
  EXPECT_FALSE(shared.session.config.enabled);
}

TEST_F(HandleKeyTest, NothingThrowsThroughTheProcedure) {
  // Every port call a key may make fails in turn; the key reaches the
  // application and the next key starts a fresh word.
  using Break = std::function<void(KeyPort&)>;
  const std::pair<const char*, Break> cases[] = {
      {"modifiers", [](KeyPort& p) { p.modifiers = []() -> ModifierState { throw std::runtime_error("x"); }; }},
      {"translate", [](KeyPort& p) { p.translate = [](const KeyEvent&) -> Translation { throw 7; }; }},
      {"focus", [](KeyPort& p) { p.focus = []() -> FocusSnapshot { throw std::bad_alloc(); }; }},
      {"access", [](KeyPort& p) { p.pause = []() -> TypingPause { throw std::runtime_error("x"); }; }},
      {"inject", [](KeyPort& p) { p.inject = [](const KeyDelta&) -> std::size_t { throw std::runtime_error("x"); }; }},
      {"clock", [](KeyPort& p) { p.now_ms = []() -> std::uint64_t { throw std::runtime_error("x"); }; }},
      {"missing", [](KeyPort& p) { p.inject = nullptr; }},
  };
  enable();
  for (const auto& [name, broken] : cases) {
    shared.session.reset();
    kb.restore();
    guard = WordGuard();
    type("k");
    const KeyPort good = kb.port;
    broken(kb.port);
    EXPECT_EQ(key('H'), KeyVerdict::PassOn) << name;
    kb.port = good;
    EXPECT_EQ(key('H'), KeyVerdict::Swallow) << name;
    EXPECT_EQ(last(), (KeyDelta{true, 0, "ହ", "ହ"})) << name;
    // The lock was released on the way out.
    EXPECT_TRUE(shared.mutex.try_lock()) << name;
    shared.mutex.unlock();
  }
}

TEST_F(HandleKeyTest, WindowRefusingSyntheticInputGetsThePlainKeys) {
  enable();
  type("k");
  kb.pause = TypingPause::Unreachable;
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

TEST_F(HandleKeyTest, HeldCtrlSpaceTogglesOncePerPress) {
  KeyEvent space_up;
  space_up.vk_code = VKEY_SPACE;
  space_up.message = MSG_KEYUP;
  kb.mods = {.ctrl = true};
  // Held for two seconds: the press and some sixty repeats, every one swallowed.
  for (int i = 0; i < 60; ++i) EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::Swallow) << i;
  EXPECT_TRUE(shared.session.config.enabled);
  EXPECT_EQ(handle_key(space_up, kb.port, shared, memory), KeyVerdict::PassOn);
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::Swallow);
  EXPECT_FALSE(shared.session.config.enabled);
  // A release that went where the hook could not see it: any other key frees it.
  kb.mods = {};
  EXPECT_EQ(key(VKEY_LCONTROL), KeyVerdict::PassOn);
  kb.mods = {.ctrl = true};
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::Swallow);
  EXPECT_TRUE(shared.session.config.enabled);
  // An injected release is not the user's.
  KeyEvent injected_up = space_up;
  injected_up.flags = FLAG_LLKHF_INJECTED;
  (void)handle_key(injected_up, kb.port, shared, memory);
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::Swallow);
  EXPECT_TRUE(shared.session.config.enabled);
}

// The chosen key, set for one test.
struct ChosenToggle {
  explicit ChosenToggle(ToggleKey key) { set_toggle_key(key); }
  ~ChosenToggle() { set_toggle_key(ToggleKey::CtrlSpace); }
};

TEST_F(HandleKeyTest, EveryToggleKeyTogglesOncePerPressAndCtrlSpaceThenPasses) {
  struct Case {
    ToggleKey key;
    std::uint32_t vk;
    ModifierState mods;
  };
  const Case cases[] = {
      {ToggleKey::CtrlShiftSpace, VKEY_SPACE, {.ctrl = true, .shift = true}},
      {ToggleKey::AltShiftO, VKEY_O, {.alt = true, .shift = true}},
      {ToggleKey::ScrollLock, VKEY_SCROLL, {}},
  };
  int masks = 0;
  kb.port.send_mask = [&] { ++masks; };
  for (const Case& c : cases) {
    ChosenToggle chosen(c.key);
    masks = 0;
    shared.session.set_config(TypingConfig{});
    kb.mods = c.mods;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(key(c.vk), KeyVerdict::Swallow) << toggle_key_json_name(c.key) << i;
    EXPECT_TRUE(shared.session.config.enabled) << toggle_key_json_name(c.key);
    // With Alt or Ctrl+Shift held every swallowed press is followed by the mask key.
    EXPECT_EQ(masks, c.key == ToggleKey::ScrollLock ? 0 : 20) << toggle_key_json_name(c.key);
    KeyEvent up;
    up.vk_code = c.vk;
    up.message = MSG_KEYUP;
    EXPECT_EQ(handle_key(up, kb.port, shared, memory), KeyVerdict::PassOn);
    EXPECT_EQ(key(c.vk), KeyVerdict::Swallow);
    EXPECT_FALSE(shared.session.config.enabled) << toggle_key_json_name(c.key);
    (void)handle_key(up, kb.port, shared, memory);
    // The old key is now the program's, like any other combination.
    kb.mods = {.ctrl = true};
    EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::PassOn) << toggle_key_json_name(c.key);
    EXPECT_FALSE(shared.session.config.enabled);
  }
  ChosenToggle none(ToggleKey::None);
  kb.mods = {.ctrl = true};
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::PassOn);
  EXPECT_FALSE(shared.session.config.enabled);
}

TEST_F(HandleKeyTest, RightCtrlAloneTogglesOnItsReleaseAndStaysAModifierOtherwise) {
  ChosenToggle chosen(ToggleKey::RightCtrl);
  KeyEvent up;
  up.vk_code = VKEY_RCONTROL;
  up.message = MSG_KEYUP;
  // Pressed (with its repeats) and released alone: one switch, and both reach the system.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(key(VKEY_RCONTROL), KeyVerdict::PassOn);
  EXPECT_FALSE(shared.session.config.enabled);
  EXPECT_EQ(handle_key(up, kb.port, shared, memory), KeyVerdict::PassOn);
  EXPECT_TRUE(shared.session.config.enabled);
  // Right Ctrl+C is a copy, not a switch; so is a release without its press.
  EXPECT_EQ(key(VKEY_RCONTROL), KeyVerdict::PassOn);
  kb.mods = {.ctrl = true};
  EXPECT_EQ(key('C'), KeyVerdict::PassOn);
  EXPECT_EQ(handle_key(up, kb.port, shared, memory), KeyVerdict::PassOn);
  EXPECT_EQ(handle_key(up, kb.port, shared, memory), KeyVerdict::PassOn);
  EXPECT_TRUE(shared.session.config.enabled);
  // Left Ctrl alone is nothing, and neither is an injected Right Ctrl.
  kb.mods = {};
  EXPECT_EQ(key(VKEY_LCONTROL), KeyVerdict::PassOn);
  KeyEvent left_up = up;
  left_up.vk_code = VKEY_LCONTROL;
  (void)handle_key(left_up, kb.port, shared, memory);
  KeyEvent injected = up;
  injected.message = MSG_KEYDOWN;
  injected.flags = FLAG_LLKHF_INJECTED;
  (void)handle_key(injected, kb.port, shared, memory);
  injected.message = MSG_KEYUP;
  (void)handle_key(injected, kb.port, shared, memory);
  EXPECT_TRUE(shared.session.config.enabled);
  // Ctrl+Space is the program's now.
  kb.mods = {.ctrl = true};
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::PassOn);
  EXPECT_TRUE(shared.session.config.enabled);
}

TEST_F(HandleKeyTest, AProgramOnTheListOrAFullScreenGetsThePlainKeysAndTheStateStays) {
  for (TypingPause pause : {TypingPause::ProgramOff, TypingPause::FullScreen}) {
    kb.restore();
    enable();
    type("k");
    kb.pause = pause;
    for (std::uint32_t vk : {std::uint32_t{'W'}, std::uint32_t{'A'}, std::uint32_t{VKEY_BACK}, std::uint32_t{VKEY_TAB}})
      EXPECT_EQ(key(vk), KeyVerdict::PassOn) << vk;
    EXPECT_TRUE(word().empty());
    EXPECT_EQ(kb.injected.size(), 1u);
    EXPECT_TRUE(shared.session.config.enabled);
    // It left: composing again, as before.
    kb.pause = TypingPause::None;
    type("k");
    EXPECT_EQ(last(), (KeyDelta{true, 0, "କ", "କ"}));
  }
}

TEST_F(HandleKeyTest, CtrlShiftSpaceReachesTheApplicationAndEndsTheWord) {
  enable();
  type("k");
  kb.mods = {.ctrl = true, .shift = true};
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::PassOn);
  EXPECT_TRUE(shared.session.config.enabled);
  EXPECT_TRUE(word().empty());
}

TEST_F(HandleKeyTest, PasswordFieldsGetThePlainKeysAndEndTheWord) {
  enable();
  type("k");
  kb.pause = TypingPause::PasswordField;
  const int translations = kb.translations;
  for (std::uint32_t vk : {std::uint32_t{'A'}, std::uint32_t{'B'}, std::uint32_t{VKEY_BACK}, std::uint32_t{VKEY_TAB}})
    EXPECT_EQ(key(vk), KeyVerdict::PassOn) << vk;
  // Nothing of them reached the word the bar shows; not even translated.
  EXPECT_TRUE(word().empty());
  EXPECT_EQ(kb.translations, translations);
  EXPECT_EQ(kb.injected.size(), 1u);
  // Focus left the field: composing again, from a fresh word.
  kb.pause = TypingPause::None;
  type("k");
  EXPECT_EQ(last(), (KeyDelta{true, 0, "କ", "କ"}));
  // The toggle still works there.
  kb.pause = TypingPause::PasswordField;
  kb.mods = {.ctrl = true};
  EXPECT_EQ(key(VKEY_SPACE), KeyVerdict::Swallow);
  EXPECT_FALSE(shared.session.config.enabled);
}

TEST_F(HandleKeyTest, DeadKeysComposeInThePhoneticLayoutOnly) {
  kb.special[VK_OEM_6_KEY] = Translation{-1, {u'^'}};
  // Phonetic, typing on: the dead key is swallowed and composed like any key.
  enable();
  type("k");
  EXPECT_EQ(key(VK_OEM_6_KEY), KeyVerdict::Swallow);
  EXPECT_EQ(word(), "k^");
  // Remington: the application keeps its accent, as before; the word stays.
  enable(InputLayout::Remington);
  type("f");
  const auto injected = kb.injected.size();
  EXPECT_EQ(key(VK_OEM_6_KEY), KeyVerdict::PassOn);
  EXPECT_EQ(word(), "f");
  EXPECT_EQ(kb.injected.size(), injected);
  // Typing off: not even translated.
  shared.session.set_config({false, InputLayout::Phonetic, FontEncoding::Unicode, true});
  const int translations = kb.translations;
  EXPECT_EQ(key(VK_OEM_6_KEY), KeyVerdict::PassOn);
  EXPECT_EQ(kb.translations, translations);
}

struct FakeClock {
  std::uint32_t now = 10000, last_input = 10000, last_seen = 10000;
  int reinstalls = 0, probes = 0;
  bool reinstall_works = true;
  bool reachable = true;
  bool hook_there = true;  // whether a probe comes back
  bool probe_back = true;
  WatchdogPort port;
  HookWatchdog dog;
  FakeClock() {
    port.now = [this] { return now; };
    port.last_input = [this] { return last_input; };
    port.last_seen = [this] { return last_seen; };
    port.mark_seen = [this](std::uint32_t t) { last_seen = t; };
    port.input_reachable = [this] { return reachable; };
    port.send_probe = [this] {
      ++probes;
      probe_back = hook_there;
      return true;
    };
    port.probe_seen = [this] { return probe_back; };
    port.reinstall = [this] {
      ++reinstalls;
      if (reinstall_works) hook_there = true;
      return reinstall_works;
    };
  }
  // The clock moves on by ms in watchdog periods.
  bool run(std::uint32_t ms, WordGuard& guard) {
    bool reinstalled = false;
    for (std::uint32_t t = 0; t < ms; t += WATCHDOG_PERIOD_MS) {
      now += WATCHDOG_PERIOD_MS;
      reinstalled = dog.tick(port, guard) || reinstalled;
    }
    return reinstalled;
  }
};

TEST(Watchdog, UnseenInputEndsTheWordOnce) {
  // A touch or pen tap, keys for a window the hook cannot follow: the caret may
  // have moved.
  FakeClock c;
  WordGuard guard;
  EXPECT_FALSE(c.run(1000, guard));
  EXPECT_FALSE(guard.must_end_before({}));
  c.last_input = c.last_seen = c.now;  // seen
  EXPECT_FALSE(c.run(1000, guard));
  EXPECT_FALSE(guard.must_end_before({}));
  c.last_input = c.now + 1;  // unseen, but maybe still on its way
  c.now += 1;
  EXPECT_FALSE(c.dog.tick(c.port, guard));
  EXPECT_FALSE(guard.must_end_before({}));
  c.run(WATCHDOG_GRACE_MS, guard);
  EXPECT_FALSE(guard.must_end_before({}));  // judged by the next event
  guard.event_seen(c.now);                  // a key typed after it, and it never came
  EXPECT_TRUE(guard.must_end_before({}));
  c.run(1000, guard);
  guard.event_seen(c.now);
  EXPECT_FALSE(guard.must_end_before({}));  // counted once
}

TEST(Watchdog, InputThatReachesTheHookLateKeepsTheWord) {
  // A loaded machine: the keys reach the hook, in order, a second after they were
  // typed; the watchdog saw the system take them first.
  struct Case {
    const char* name;
    std::vector<std::int32_t> events;  // each event's tick, from the unseen input's
    bool ends;
  };
  const Case cases[] = {
      {"the unseen key itself arrives", {0}, false},
      {"older keys first, then the unseen one", {-400, -200, -SAME_INPUT_TICKS_MS}, false},
      {"the clocks a tick apart", {SAME_INPUT_TICKS_MS}, false},
      {"older keys, then one typed after it: it never came", {-400, 300}, true},
      {"only a later key", {SAME_INPUT_TICKS_MS + 1}, true},
      {"a later mouse move", {5000}, true},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    WordGuard guard;
    const std::uint32_t typed = clock.now + 1;
    clock.last_input = typed;
    clock.run(WATCHDOG_GRACE_MS + 2 * WATCHDOG_PERIOD_MS, guard);
    for (std::int32_t at : c.events) guard.event_seen(typed + static_cast<std::uint32_t>(at));
    EXPECT_EQ(guard.must_end_before({}), c.ends) << c.name;
  }
}

TEST_F(HandleKeyTest, AKeyTheWatchdogFoundUnseenGoesOnWithTheWordWhenItArrivesLate) {
  enable();
  const std::uint32_t typed = kb.tick + 1000;
  type("sab");
  guard.unseen_input(typed);
  EXPECT_EQ(key_at('U', typed), KeyVerdict::Swallow);
  EXPECT_EQ(word(), "sabu");
  // Something the hook never saw came between: a key typed after it starts afresh.
  guard.unseen_input(typed + 10);
  EXPECT_EQ(key_at('K', typed + 600), KeyVerdict::Swallow);
  EXPECT_EQ(word(), "k");
}

TEST(Watchdog, ReinstallsOnlyWhenItsProbeGoesPastTheHook) {
  struct Case {
    const char* name;
    bool hook_there;
    bool reachable;
    int probes;
    int reinstalls;
  };
  const Case cases[] = {
      {"the hook is there: its probe comes back", true, true, 1, 0},
      {"the hook is gone", false, true, 1, 1},
      // An administrator window or the secure desktop: the hook cannot follow, no probe
      // can either, and a reinstall would only jump the queue of other programs' hooks.
      {"input went where the hook cannot follow", false, false, 0, 0},
  };
  for (const Case& c : cases) {
    FakeClock clock;
    WordGuard guard;
    clock.hook_there = c.hook_there;
    clock.reachable = c.reachable;
    clock.last_input = clock.now + 10;
    clock.run(3000, guard);
    EXPECT_EQ(clock.probes, c.probes) << c.name;
    EXPECT_EQ(clock.reinstalls, c.reinstalls) << c.name;
    guard.event_seen(clock.now);  // the next key, typed after the unseen input
    EXPECT_TRUE(guard.must_end_before({})) << c.name;
  }
}

TEST(Watchdog, AFailedReinstallIsTriedAgainAndASuccessEndsTheWord) {
  FakeClock c;
  WordGuard guard;
  c.hook_there = false;
  c.reinstall_works = false;
  c.last_input = c.now + 10;
  EXPECT_FALSE(c.run(WATCHDOG_GRACE_MS + PROBE_WAIT_MS + 5 * WATCHDOG_PERIOD_MS, guard));
  EXPECT_GE(c.reinstalls, 2);
  (void)guard.must_end_before({});
  c.reinstall_works = true;
  EXPECT_TRUE(c.run(WATCHDOG_PERIOD_MS, guard));
  // The keys typed while the hook was gone stand in the application as Latin letters.
  EXPECT_TRUE(guard.must_end_before({}));
  const int reinstalls = c.reinstalls;
  EXPECT_FALSE(c.run(3000, guard));
  EXPECT_EQ(c.reinstalls, reinstalls);
}

}  // namespace
}  // namespace quillmark
