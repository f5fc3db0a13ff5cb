/*
 * Pins down the pure decisions behind a low-level keyboard hook, with plain values in place of
 * real windows, clocks and input. A key press is first routed by key code and modifiers, then by
 * the characters it translates to, and the resulting delta becomes a list of key events to inject.
 * The other tests cover the time budget of a hook call, missed input, and the windows in which
 * typing must pause. Most tests are tables whose row name is printed on failure. Expected values
 * are literal, so changing a rule means changing its rows too.
 */
#include "hook/key_decision.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {
namespace {

// Sets just the key code and leaves the rest to KeyEvent's defaults. Those must describe an
// ordinary, uninjected key-down: press('A') without modifiers is expected to route to Translate,
// so a changed default would upset the tests built on this helper.
KeyEvent press(std::uint32_t vk) {
  KeyEvent e;
  e.vk_code = vk;
  return e;
}

TEST(NavigationKeys, EndTheWordOnlyForEnterEscapeAndTheMovementBlock) {
  // 0x21 to 0x28 is one unbroken range, so its neighbours 0x20 and 0x29 in the list below catch a
  // bound that is off by one.
  for (std::uint16_t vk : {0x0D, 0x1B, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28})
    EXPECT_TRUE(is_navigation_or_commit_vk(vk)) << vk;
  // Backspace (0x08) and Tab (0x09) have routes of their own, and Insert and Delete (0x2D, 0x2E)
  // are judged later. Answering true for any of them here would end the word too early.
  for (std::uint16_t vk : {0x08, 0x09, 0x20, 0x29, 0x2D, 0x2E, 0x41, 0x70})
    EXPECT_FALSE(is_navigation_or_commit_vk(vk)) << vk;
}

TEST(RouteKey, OnlyActionPressesThatNobodyInjectedAreExamined) {
  KeyEvent up = press('A');
  up.message = 0x0101;  // WM_KEYUP, also for a key whose press was swallowed
  EXPECT_EQ(route_key(up, {}), KeyRoute::PassOn);
  KeyEvent sysup = press('A');
  sysup.message = 0x0105;
  EXPECT_EQ(route_key(sysup, {}), KeyRoute::PassOn);
  // The message still says key-down; the hook code alone must be enough to pass the event on.
  KeyEvent other_code = press('A');
  other_code.code = 3;
  EXPECT_EQ(route_key(other_code, {}), KeyRoute::PassOn);

  // The marker and the injected flag are tested one at a time, because either by itself must keep
  // the event out of the session.
  KeyEvent ours = press('A');
  ours.extra_info = INJECTION_MARKER;
  EXPECT_EQ(route_key(ours, {}), KeyRoute::PassOn);
  KeyEvent foreign = press('A');
  foreign.flags = FLAG_LLKHF_INJECTED;
  EXPECT_EQ(route_key(foreign, {}), KeyRoute::PassOn);
  // Even Ctrl+Space and Backspace, when injected, never reach the session.
  KeyEvent injected_toggle = press(VKEY_SPACE);
  // The additional bit makes an equality test on flags fail, so the injected flag has to be tested
  // with a mask.
  injected_toggle.flags = FLAG_LLKHF_INJECTED | 0x01;
  // The same press without the flag is Toggle, so the injection check has to come before the
  // toggle check.
  EXPECT_EQ(route_key(injected_toggle, {.ctrl = true}), KeyRoute::PassOn);
  KeyEvent injected_back = press(VKEY_BACK);
  injected_back.extra_info = INJECTION_MARKER;
  EXPECT_EQ(route_key(injected_back, {}), KeyRoute::PassOn);

  // A marker-like value in the upper half is not ours.
  KeyEvent wide = press('A');
  // Shifted in two steps because a shift by 32 is undefined where uintptr_t has 32 bits. There the
  // upper part becomes 0 and wide equals the marker itself, which is why the expectation below is
  // limited to wider pointers. Translate as the answer means the whole value is compared, not its
  // low half.
  wide.extra_info = (static_cast<std::uintptr_t>(1) << 31) << 1 | INJECTION_MARKER;
  if (sizeof(std::uintptr_t) > 4) {
    EXPECT_EQ(route_key(wide, {}), KeyRoute::Translate);
  }

  // With Alt held, presses arrive under this other message. If it were passed on unexamined like a
  // release, an Alt combination would leave the old word open.
  KeyEvent sysdown = press('A');
  sysdown.message = MSG_SYSKEYDOWN;
  EXPECT_EQ(route_key(sysdown, {.alt = true}), KeyRoute::ResetAndPassOn);
}

// Checks which rule wins when several fit one key. Backspace alone edits, yet Ctrl+Backspace ends
// the word, so Ctrl, Alt and Win are weighed before the key's own meaning. Shift is not weighed
// with them: Shift+Backspace is still Backspace, and Shift+Tab has a route of its own.
TEST(RouteKey, StepsInOrder) {
  struct Case {
    const char* name;
    std::uint32_t vk;
    ModifierState mods;
    KeyRoute expected;
  };
  const Case cases[] = {
      {"Ctrl+Space toggles", VKEY_SPACE, {.ctrl = true}, KeyRoute::Toggle},
      // Word's non-breaking space: the application's, and the word ends.
      {"Ctrl+Shift+Space is no toggle", VKEY_SPACE, {.ctrl = true, .shift = true}, KeyRoute::ResetAndPassOn},
      {"Ctrl+Alt+Space ends the word", VKEY_SPACE, {.ctrl = true, .alt = true}, KeyRoute::ResetAndPassOn},
      {"Ctrl+Win+Space ends the word", VKEY_SPACE, {.ctrl = true, .win = true}, KeyRoute::ResetAndPassOn},
      {"Ctrl+C ends the word", 'C', {.ctrl = true}, KeyRoute::ResetAndPassOn},
      {"Alt+Tab ends the word", VKEY_TAB, {.alt = true}, KeyRoute::ResetAndPassOn},
      {"Win+E ends the word", 'E', {.win = true}, KeyRoute::ResetAndPassOn},
      {"Ctrl+Backspace ends the word", VKEY_BACK, {.ctrl = true}, KeyRoute::ResetAndPassOn},
      {"Enter", VKEY_RETURN, {}, KeyRoute::ResetAndPassOn},
      {"Escape", VKEY_ESCAPE, {}, KeyRoute::ResetAndPassOn},
      {"Page Up", 0x21, {}, KeyRoute::ResetAndPassOn},
      {"Home", 0x24, {}, KeyRoute::ResetAndPassOn},
      {"Left", 0x25, {}, KeyRoute::ResetAndPassOn},
      {"Down", 0x28, {}, KeyRoute::ResetAndPassOn},
      {"Tab", VKEY_TAB, {}, KeyRoute::TabCycle},
      {"Shift+Tab", VKEY_TAB, {.shift = true}, KeyRoute::TabBack},
      {"Ctrl+Shift+Tab ends the word", VKEY_TAB, {.ctrl = true, .shift = true}, KeyRoute::ResetAndPassOn},
      {"Shift+a letter", 'A', {.shift = true}, KeyRoute::Translate},
      {"Shift+Backspace", VKEY_BACK, {.shift = true}, KeyRoute::Backspace},
      {"Backspace", VKEY_BACK, {}, KeyRoute::Backspace},
      {"Shift", VKEY_SHIFT, {}, KeyRoute::PassOn},
      {"Left Shift", VKEY_LSHIFT, {}, KeyRoute::PassOn},
      {"Right Shift", VKEY_RSHIFT, {}, KeyRoute::PassOn},
      {"Caps Lock", VKEY_CAPITAL, {}, KeyRoute::PassOn},
      // The press of a modifier itself does not see it down yet.
      {"Ctrl's own press", VKEY_CONTROL, {}, KeyRoute::PassOn},
      {"Left Ctrl", VKEY_LCONTROL, {}, KeyRoute::PassOn},
      {"Right Ctrl", VKEY_RCONTROL, {}, KeyRoute::PassOn},
      {"Alt's own press", VKEY_MENU, {}, KeyRoute::PassOn},
      {"AltGr", VKEY_RMENU, {}, KeyRoute::PassOn},
      {"Windows key", VKEY_LWIN, {}, KeyRoute::PassOn},
      {"Num Lock", VKEY_NUMLOCK, {}, KeyRoute::PassOn},
      {"Scroll Lock", VKEY_SCROLL, {}, KeyRoute::PassOn},
      {"Insert, the screen readers' modifier", VKEY_INSERT, {}, KeyRoute::PassOn},
      {"Shift with Caps Lock held", VKEY_CAPITAL, {.shift = true}, KeyRoute::PassOn},
      // Shift+Insert pastes: the key needs its translation, which has no character.
      {"Shift+Insert", VKEY_INSERT, {.shift = true}, KeyRoute::Translate},
      {"a letter", 'A', {}, KeyRoute::Translate},
      {"a shifted letter", 'A', {.shift = true}, KeyRoute::Translate},
      {"space", VKEY_SPACE, {}, KeyRoute::Translate},
      {"Shift+Space", VKEY_SPACE, {.shift = true}, KeyRoute::Translate},
      {"Delete", 0x2E, {}, KeyRoute::Translate},
      {"F5", 0x74, {}, KeyRoute::Translate},
      {"Menu", 0x5D, {}, KeyRoute::Translate},
      // Only the low 16 bits of vkCode are compared.
      {"high bits ignored", 0x10000 | VKEY_TAB, {}, KeyRoute::TabCycle},
  };
  // The toggle choice is left to route_key's default, which the first row shows to be Ctrl+Space.
  for (const Case& c : cases) EXPECT_EQ(route_key(press(c.vk), c.mods), c.expected) << c.name;
}

TEST(RouteKey, OnlyTheChosenToggleKeyToggles) {
  struct Press {
    const char* name;
    std::uint32_t vk;
    ModifierState mods;
  };
  // The order matters: entry i here is judged against routes[i] of each choice below.
  const Press presses[] = {
      {"Ctrl+Space", VKEY_SPACE, {.ctrl = true}},
      {"Ctrl+Shift+Space", VKEY_SPACE, {.ctrl = true, .shift = true}},
      {"Alt+Shift+O", VKEY_O, {.alt = true, .shift = true}},
      {"Scroll Lock", VKEY_SCROLL, {}},
      {"Right Ctrl", VKEY_RCONTROL, {}},
  };
  // What each press becomes under each choice: the one chosen toggles, the others are
  // what they were without it (a combination ends the word, Scroll Lock and Right
  // Ctrl are lone modifiers, and Right Ctrl toggles only on its release).
  struct Case {
    ToggleKey choice;
    // The size must match the number of presses. The loop runs over presses, so a sixth press
    // without a wider array would read past its end.
    std::array<KeyRoute, 5> routes;
  };
  // One-letter names keep each row of the table readable as a line of five answers.
  constexpr KeyRoute T = KeyRoute::Toggle, R = KeyRoute::ResetAndPassOn, P = KeyRoute::PassOn;
  // RightCtrl and None have equal rows because a press of Right Ctrl passes on under both; the two
  // choices differ at its release, which route_key does not decide here.
  const Case cases[] = {
      {ToggleKey::CtrlSpace, {T, R, R, P, P}},      {ToggleKey::CtrlShiftSpace, {R, T, R, P, P}},
      {ToggleKey::AltShiftO, {R, R, T, P, P}},      {ToggleKey::ScrollLock, {R, R, R, T, P}},
      {ToggleKey::RightCtrl, {R, R, R, P, P}},      {ToggleKey::None, {R, R, R, P, P}},
  };
  for (const Case& c : cases)
    for (std::size_t i = 0; i < std::size(presses); ++i)
      EXPECT_EQ(route_key(press(presses[i].vk), presses[i].mods, c.choice), c.routes[i])
          << toggle_key_json_name(c.choice) << ": " << presses[i].name;
  // A further modifier makes it another combination.
  EXPECT_EQ(route_key(press(VKEY_O), {.ctrl = true, .alt = true, .shift = true}, ToggleKey::AltShiftO), R);
  // Without Ctrl this press toggles under this choice and passes on under the others. With Ctrl
  // held it is a combination, which outranks both the toggle and the lone-modifier rule.
  EXPECT_EQ(route_key(press(VKEY_SCROLL), {.ctrl = true}, ToggleKey::ScrollLock), R);
}

// The array follows the Windows keyboard state: the high bit (0x80) means held down, the low bit
// (0x01) means switched on. Shift therefore gets 0x80 and Caps Lock 0x01.
TEST(TranslationState, OnlyShiftAndCapsLockAreSet) {
  const auto plain = translation_keyboard_state(false, false);
  for (auto b : plain) EXPECT_EQ(b, 0);

  const auto both = translation_keyboard_state(true, true);
  // Every entry is compared, not just the four that are set, so that a Ctrl or Alt leaking into
  // the state is caught. It would change the character a key translates to.
  for (std::size_t i = 0; i < both.size(); ++i) {
    std::uint8_t expected = 0;
    // The general Shift code and both sided ones are set together, so the state is consistent
    // whichever of them is read.
    if (i == VKEY_SHIFT || i == VKEY_LSHIFT || i == VKEY_RSHIFT) expected = 0x80;
    if (i == VKEY_CAPITAL) expected = 0x01;
    EXPECT_EQ(both[i], expected) << i;
  }
}

TEST(RouteTranslation, WhatReachesTheSessionAndWhatEndsTheWord) {
  struct Case {
    const char* name;
    // The first value counts as in ToUnicode: negative for a dead key, 0 for no character,
    // otherwise the number of UTF-16 units that follow.
    Translation t;
    CharDecision expected;
  };
  // One unit of printable ASCII is composed. Space (0x20) and tilde (0x7E) are the two ends of
  // that range, and 0x1B and 0x7F lie just outside it. Two units end the word even when both are
  // ASCII, because the count decides before the content does. The character in the decision is 0
  // unless the route is Compose.
  const Case cases[] = {
      // Delete, F2, F6, Menu, the media keys, Shift+Insert, Shift+Delete.
      {"no character", {0, {}}, {CharRoute::ResetAndPassOn, 0}},
      {"dead key, left to the application", {-1, {u'^'}}, {CharRoute::PassOn, 0}},
      {"letter", {1, {u'a'}}, {CharRoute::Compose, U'a'}},
      {"shifted letter", {1, {u'A'}}, {CharRoute::Compose, U'A'}},
      {"question mark", {1, {u'?'}}, {CharRoute::Compose, U'?'}},
      {"tilde", {1, {u'~'}}, {CharRoute::Compose, U'~'}},
      {"space reaches the session, which ends the word", {1, {u' '}}, {CharRoute::Compose, U' '}},
      {"control character", {1, {u'\x7f'}}, {CharRoute::ResetAndPassOn, 0}},
      {"escape character", {1, {u'\x1b'}}, {CharRoute::ResetAndPassOn, 0}},
      {"letter with a diacritic", {1, {u'\u00E9'}}, {CharRoute::ResetAndPassOn, 0}},
      {"Odia from an Odia layout", {1, {u'\u0B15'}}, {CharRoute::ResetAndPassOn, 0}},
      {"lone surrogate", {1, {u'\xD83D'}}, {CharRoute::ResetAndPassOn, 0}},
      {"two units", {2, {u'\xD83D', u'\xDE00'}}, {CharRoute::ResetAndPassOn, 0}},
      {"two ASCII units", {2, {u'a', u'b'}}, {CharRoute::ResetAndPassOn, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(route_translation(c.t, false), c.expected) << c.name;
}

TEST(RouteTranslation, DeadKeysComposeTheirSpacingCharacterWhenAsked) {
  struct Case {
    const char* name;
    Translation t;
    // Just the answer with the flag set is stored; without it every row must give the same result,
    // PassOn with character 0.
    CharDecision composed;  // with compose_dead_keys
  };
  const Case cases[] = {
      {"circumflex", {-1, {u'^'}}, {CharRoute::Compose, U'^'}},
      {"grave accent", {-1, {u'`'}}, {CharRoute::Compose, U'`'}},
      {"tilde", {-1, {u'~'}}, {CharRoute::Compose, U'~'}},
      {"apostrophe (US-International)", {-1, {u'\''}}, {CharRoute::Compose, U'\''}},
      // An accent beyond ASCII has no Roman key in the scheme: it stays the application's.
      {"acute accent", {-1, {u'\u00B4'}}, {CharRoute::PassOn, 0}},
      {"diaeresis", {-1, {u'\u00A8'}}, {CharRoute::PassOn, 0}},
  };
  for (const Case& c : cases) {
    // Compare é as a finished letter, which ends the word, with the acute accent here, which
    // merely passes on: a dead key has put nothing into the text yet.
    EXPECT_EQ(route_translation(c.t, true), c.composed) << c.name;
    EXPECT_EQ(route_translation(c.t, false), (CharDecision{CharRoute::PassOn, 0})) << c.name;
  }
  // Keys that are no dead keys are routed alike either way.
  for (const Translation& t : {Translation{1, {u'k'}}, Translation{0, {}}, Translation{2, {u'a', u'b'}}})
    EXPECT_EQ(route_translation(t, true), route_translation(t, false));
}

TEST(LoneModifiers, LeaveTheWordOnlyAlone) {
  for (std::uint16_t vk : {VKEY_SHIFT, VKEY_CONTROL, VKEY_MENU, VKEY_CAPITAL, VKEY_LWIN, VKEY_RWIN, VKEY_NUMLOCK,
                           VKEY_SCROLL, VKEY_LSHIFT, VKEY_RSHIFT, VKEY_LCONTROL, VKEY_RCONTROL, VKEY_LMENU,
                           VKEY_RMENU}) {
    // The second argument says whether Shift is held. For these keys it must make no difference,
    // unlike Insert below.
    EXPECT_TRUE(is_lone_modifier_key(vk, false)) << vk;
    EXPECT_TRUE(is_lone_modifier_key(vk, true)) << vk;
  }
  EXPECT_TRUE(is_lone_modifier_key(VKEY_INSERT, false));
  EXPECT_FALSE(is_lone_modifier_key(VKEY_INSERT, true));  // Shift+Insert pastes
  // The casts give the list a single element type, which a braced list in a range-for needs; the
  // bare literals would be int beside the 16-bit key constants.
  for (std::uint16_t vk : {std::uint16_t{0x2E}, std::uint16_t{0x71}, std::uint16_t{0x5D}, std::uint16_t{0xB3},
                           std::uint16_t{'A'}, VKEY_SPACE})
    EXPECT_FALSE(is_lone_modifier_key(vk, false)) << vk;
}

// The rows imply a margin of 50 ms: 200 gives 150 and 1000 gives 950. A setting of 5000 is first
// cut to 1000 and so gives 950 as well. For 30 the margin is larger than the value, and an
// unsigned subtraction would wrap to a huge budget, so the floor has to take over.
TEST(HookBudget, TheSystemsTimeoutLessAMarginAtMostASecond) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> configured;
    std::uint64_t budget;
  };
  const Case cases[] = {
      {"unset: the system's default", std::nullopt, 250},
      {"zero counts as unset", 0u, 250},
      {"set lower", 200u, 150},
      {"set to the maximum", 1000u, 950},
      {"set higher: the system stops at a second", 5000u, 950},
      {"set tiny: a floor remains", 30u, MIN_HOOK_BUDGET_MS},
  };
  for (const Case& c : cases) EXPECT_EQ(hook_call_budget_ms(c.configured), c.budget) << c.name;
}

TEST(HookBudget, OnlyTheTimeSpentInTheCallCounts) {
  EXPECT_FALSE(call_overran(1000, 1000, 250));
  // Exactly the budget is still in time: 1250 - 1000 = 250 is allowed, 251 is not.
  EXPECT_FALSE(call_overran(1000, 1250, 250));
  EXPECT_TRUE(call_overran(1000, 1251, 250));
  // 900 - 1000 would wrap in unsigned arithmetic and look like an enormous overrun, so the order
  // of the two times has to be checked first.
  EXPECT_FALSE(call_overran(1000, 900, 250));  // a clock that went back is no overrun
}

TEST(SpaceRelease, OnlyARealReleaseOfSpace) {
  struct Case {
    const char* name;
    // Filled by position: code, message and key come first, flags is fifth and extra_info sixth.
    // Reordering KeyEvent's fields would silently change what these rows test.
    KeyEvent event;
    bool release;
  };
  const Case cases[] = {
      {"Space up", {HC_ACTION_CODE, MSG_KEYUP, VKEY_SPACE, 0, 0, 0, 0}, true},
      {"Space up with Alt", {HC_ACTION_CODE, MSG_SYSKEYUP, VKEY_SPACE, 0, 0, 0, 0}, true},
      {"Space down", {HC_ACTION_CODE, MSG_KEYDOWN, VKEY_SPACE, 0, 0, 0, 0}, false},
      {"another key up", {HC_ACTION_CODE, MSG_KEYUP, 'A', 0, 0, 0, 0}, false},
      {"injected", {HC_ACTION_CODE, MSG_KEYUP, VKEY_SPACE, 0, FLAG_LLKHF_INJECTED, 0, 0}, false},
      {"ours", {HC_ACTION_CODE, MSG_KEYUP, VKEY_SPACE, 0, 0, INJECTION_MARKER, 0}, false},
      {"not an action", {1, MSG_KEYUP, VKEY_SPACE, 0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_key_release(c.event, VKEY_SPACE), c.release) << c.name;
  // This event and the next differ just in the marker. Both are injected, so the marker is what
  // tells a probe from text the program sends itself.
  EXPECT_TRUE(is_watchdog_probe({HC_ACTION_CODE, MSG_KEYUP, PROBE_VK, 0, FLAG_LLKHF_INJECTED, PROBE_MARKER, 0}));
  EXPECT_FALSE(is_watchdog_probe({HC_ACTION_CODE, MSG_KEYUP, PROBE_VK, 0, FLAG_LLKHF_INJECTED, INJECTION_MARKER, 0}));
}

TEST(PasswordField, AnEditControlWithThePasswordStyle) {
  struct Case {
    const char* name;
    std::u16string_view class_name;
    // Other style bits may be set as well, as in the rows with 0x50010000, so the password bit
    // must be masked out rather than compared whole.
    std::uint32_t style;
    bool password;
  };
  // A plain search for "edit" inside the name would not do: "MyEdit" contains it and must be
  // refused, while the framework's name carries EDIT as a part between dots and must be accepted.
  const Case cases[] = {
      {"Edit with ES_PASSWORD", u"Edit", EDIT_STYLE_PASSWORD, true},
      {"EDIT, any case", u"EDIT", 0x50010000u | EDIT_STYLE_PASSWORD, true},
      {"rich edit", u"RichEdit20W", EDIT_STYLE_PASSWORD, true},
      {"rich edit 5", u"RICHEDIT50W", EDIT_STYLE_PASSWORD, true},
      {"a framework's edit", u"WindowsForms10.EDIT.app.0.141b42a_r9_ad1", EDIT_STYLE_PASSWORD, true},
      {"Edit without it", u"Edit", 0x50010000u, false},
      // The same bit means something else to other classes (BS_LEFTTEXT for a button).
      {"a button", u"Button", EDIT_STYLE_PASSWORD, false},
      {"a class merely ending in Edit", u"MyEdit", EDIT_STYLE_PASSWORD, false},
      {"no class", u"", EDIT_STYLE_PASSWORD, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_password_control(c.class_name, c.style), c.password) << c.name;
}

TEST(TypingPauseFor, ForeignDesktopsAndHigherWindowsBeforePasswords) {
  struct Case {
    const char* name;
    // Filled by position: the first two values must both be true for the window to be reachable,
    // then come password field, listed program and full screen. Values left out keep their
    // defaults, and {} must mean an ordinary window.
    ForegroundFacts facts;
    TypingPause pause;
  };
  // The order of precedence is Unreachable, FullScreen, ProgramOff, PasswordField. With all five
  // values true the answer is FullScreen; turning the second to false makes it Unreachable,
  // whatever the rest say.
  const Case cases[] = {
      {"an ordinary window", {}, TypingPause::None},
      {"a password field", {true, true, true}, TypingPause::PasswordField},
      {"an administrator window", {true, false, false}, TypingPause::Unreachable},
      {"the secure desktop", {false, true, false}, TypingPause::Unreachable},
      {"an administrator's password field", {true, false, true}, TypingPause::Unreachable},
      {"a program on the list", {true, true, false, true}, TypingPause::ProgramOff},
      {"a password field in a program on the list", {true, true, true, true}, TypingPause::ProgramOff},
      {"an administrator's program on the list", {true, false, false, true}, TypingPause::Unreachable},
      {"a full screen", {true, true, false, false, true}, TypingPause::FullScreen},
      {"a full-screen program on the list", {true, true, true, true, true}, TypingPause::FullScreen},
      {"an administrator's full screen", {true, false, false, false, true}, TypingPause::Unreachable},
  };
  for (const Case& c : cases) EXPECT_EQ(typing_pause_for(c.facts), c.pause) << c.name;
}

TEST(FullScreen, OnlyAFullScreenOrAPresentationCounts) {
  // QUNS_NOT_PRESENT, BUSY, RUNNING_D3D_FULL_SCREEN, PRESENTATION_MODE, ACCEPTS_NOTIFICATIONS,
  // QUIET_TIME, APP.
  const std::pair<int, bool> cases[] = {{1, false}, {2, true},  {3, true}, {4, true},
                                        {5, false}, {6, false}, {7, false}, {0, false}};
  // The value 0 is none of the states listed above and must read as no full screen, so an unknown
  // answer does not pause typing.
  for (auto [state, full] : cases) EXPECT_EQ(is_full_screen_notification_state(state), full) << state;
}

TEST(BuildInjection, TwoBackspacesAndKaaAreEightEventsErasingFirst) {
  // Two backspaces and two characters, each a press and a release, give (2 + 2) * 2 = 8 events.
  // The text is counted in UTF-16 units, not in its six UTF-8 bytes.
  KeyDelta delta{true, 2, "କା", "କା"};
  // The backspaces must come first, or they would erase the text just inserted. A text event has
  // key code 0 and carries its character in the scan field.
  const std::vector<KeyInputRecord> expected = {
      {VKEY_BACK, 0x0E, 0},          {VKEY_BACK, 0x0E, KEYEVENT_KEYUP}, {VKEY_BACK, 0x0E, 0},
      {VKEY_BACK, 0x0E, KEYEVENT_KEYUP}, {0, 0x0B15, KEYEVENT_UNICODE}, {0, 0x0B15, KEYEVENT_UNICODE | KEYEVENT_KEYUP},
      {0, 0x0B3E, KEYEVENT_UNICODE}, {0, 0x0B3E, KEYEVENT_UNICODE | KEYEVENT_KEYUP},
  };
  EXPECT_EQ(build_injection(delta), expected);
}

TEST(BuildInjection, CharactersBeyondTheBasicPlaneGoAsTwoUnitsEach) {
  // U+1F600 less 0x10000 is 0xF600. Its upper bits (0x3D) give 0xD83D and its lower ten (0x200)
  // give 0xDE00. With the letter that makes three units, so six events, the high surrogate going
  // first.
  KeyDelta delta{true, 0, "a\U0001F600", ""};
  const std::vector<KeyInputRecord> expected = {
      {0, 'a', KEYEVENT_UNICODE},    {0, 'a', KEYEVENT_UNICODE | KEYEVENT_KEYUP},
      {0, 0xD83D, KEYEVENT_UNICODE}, {0, 0xD83D, KEYEVENT_UNICODE | KEYEVENT_KEYUP},
      {0, 0xDE00, KEYEVENT_UNICODE}, {0, 0xDE00, KEYEVENT_UNICODE | KEYEVENT_KEYUP},
  };
  EXPECT_EQ(build_injection(delta), expected);
}

TEST(BuildInjection, EmptyDeltaSendsNothingAndEraseOnlySendsBackspaces) {
  EXPECT_TRUE(build_injection(KeyDelta{true, 0, "", ""}).empty());
  const auto erase = build_injection(KeyDelta{true, 3, "", ""});
  ASSERT_EQ(erase.size(), 6u);
  for (std::size_t i = 0; i < erase.size(); ++i) {
    EXPECT_EQ(erase[i].vk, VKEY_BACK);
    EXPECT_EQ(erase[i].scan, 0x0E);  // remote-desktop clients forward the scan code
    // Even positions are presses and odd ones releases, so no Backspace is left held down.
    EXPECT_EQ(erase[i].flags, i % 2 ? KEYEVENT_KEYUP : 0u);
  }
  // Legacy output is code page 1252 characters: still one unit each.
  const auto legacy = build_injection(KeyDelta{true, 1, "\u00F9K", ""});
  // Must stop the test on failure, since fixed positions are read next. Events 0 and 1 are the
  // Backspace pair, 2 and 3 the first character, 4 and 5 the K.
  ASSERT_EQ(legacy.size(), 6u);
  EXPECT_EQ(legacy[2].scan, 0x00F9);
  EXPECT_EQ(legacy[4].scan, 'K');
}

TEST(Injection, CountsAndWhatSendInputsAnswerMeans) {
  const KeyDelta deltas[] = {
      {true, 0, "", ""}, {true, 3, "", ""}, {true, 2, "କା", ""}, {true, 0, "a\U0001F600", ""}, {true, 1, "\u00F9K", ""},
  };
  // The count is worked out apart from the list, yet the two have to agree: it is the total
  // against which the number of events sent is judged. A count that is too high would make a
  // complete injection look partial. The third delta, for example, has 4 erasing and 4 text
  // events, 8 in both.
  for (const KeyDelta& d : deltas) EXPECT_EQ(injection_event_count(d), build_injection(d).size()) << d.insert_text;

  struct Case {
    std::size_t sent, total;
    InjectionOutcome outcome;
  };
  // 0 of 0 counts as Written, so an empty injection must not be taken for a refused one. The
  // difference between nothing and part matters to the caller: after nothing the key may still go
  // to the application, after part it would add to half-finished text.
  const Case cases[] = {
      {0, 0, InjectionOutcome::Written},        {8, 8, InjectionOutcome::Written},
      {0, 8, InjectionOutcome::NothingWritten}, {1, 8, InjectionOutcome::PartlyWritten},
      {7, 8, InjectionOutcome::PartlyWritten},
  };
  for (const Case& c : cases) EXPECT_EQ(injection_outcome(c.sent, c.total), c.outcome) << c.sent << "/" << c.total;
}

TEST(Watchdog, MissedInputIsInputAfterTheLastSeenEventOldEnoughToHaveArrived) {
  struct Case {
    const char* name;
    // Millisecond ticks in 32 bits, which start again at 0 after about 49.7 days. They have to be
    // compared by their difference, not by size.
    std::uint32_t last_input, last_seen, now;
    bool missed;
  };
  // In the wrap row the input at 0x10 is 0x110 (272) ticks after 0xFFFFFF00 although its number is
  // smaller, and 0x1000 - 0x10 = 4080 is well past the grace of 250, so it was missed. At 4750 the
  // age is exactly 250 and already counts; at 4900 it is 100 and does not.
  const Case cases[] = {
      {"hook saw the last input", 1000, 1000, 5000, false},
      {"hook saw something later", 1000, 1200, 5000, false},
      {"input the hook never saw", 2000, 1000, 5000, true},
      {"unseen input still on its way", 4900, 1000, 5000, false},
      {"unseen input exactly at the grace limit", 4750, 1000, 5000, true},
      {"across the clock's wrap", 0x00000010u, 0xFFFFFF00u, 0x00001000u, true},
      {"seen across the wrap", 0xFFFFFF00u, 0x00000010u, 0x00001000u, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hook_missed_input(c.last_input, c.last_seen, c.now, 250), c.missed) << c.name;
  // 0x10 lies 32 ticks after 0xFFFFFFF0 across the wrap, so a plain maximum would pick the wrong
  // one.
  EXPECT_EQ(later_tick(0xFFFFFFF0u, 0x10u), 0x10u);
  EXPECT_EQ(later_tick(5, 7), 7u);
}

TEST(Integrity, InjectionReachesOnlyEqualOrLowerLevels) {
  // Windows integrity levels grow with privilege, so reaching a window is a simple "not higher
  // than ours" comparison.
  constexpr std::uint32_t low = 0x1000, medium = 0x2000, high = 0x3000, system = 0x4000;
  EXPECT_TRUE(injection_reaches(medium, medium));
  EXPECT_TRUE(injection_reaches(medium, low));
  EXPECT_FALSE(injection_reaches(medium, high));
  EXPECT_FALSE(injection_reaches(high, system));
  EXPECT_TRUE(injection_reaches(high, high));
  // A token that cannot be opened counts as higher.
  EXPECT_FALSE(injection_reaches(medium, std::nullopt));
  // Without our own level the system is left to decide.
  EXPECT_TRUE(injection_reaches(std::nullopt, high));
}

TEST(Integrity, AnswerIsRememberedPerForegroundProcessAndItsCreationTime) {
  ForegroundAccessCache cache;
  int lookups = 0;
  // Process 10 is an ordinary program; after it ended its id went to an
  // elevated one (same id, later creation time).
  std::optional<std::uint32_t> level_of_10 = 0x2000;
  // Counts its calls, so the steps can tell a remembered answer from a fresh one that happens to
  // be equal. It reads level_of_10 by reference, which lets the test change the process behind the
  // same id.
  auto level_of = [&](std::uint32_t pid) -> std::optional<std::uint32_t> {
    ++lookups;
    if (pid == 10) return level_of_10;
    if (pid == 20) return 0x3000;  // elevated
    return std::nullopt;
  };
  constexpr std::uint32_t self = 7;
  const std::optional<std::uint32_t> own = 0x2000;
  auto accepts = [&](std::uint32_t pid, std::optional<std::uint64_t> created) {
    return foreground_accepts_injection(cache, ProcessIdentity{pid, created}, self, own, level_of);
  };

  struct Step {
    const char* name;
    std::uint32_t pid;
    std::optional<std::uint64_t> created;
    bool accepts;
    // A running total over the steps, not the lookups of one step.
    int lookups_after;
  };
  // The cache holds one process: 20 displaces 10, so going back to 10 costs the third lookup.
  // Refusals are remembered like approvals. Our own process and id 0 are answered before the cache
  // is touched, which is why 10 is still known after them.
  const Step steps[] = {
      {"first look", 10, 100, true, 1},
      {"remembered", 10, 100, true, 1},
      {"elevated", 20, 200, false, 2},
      {"elevated, remembered", 20, 200, false, 2},
      {"back to the first", 10, 100, true, 3},
      {"our own windows need no lookup", self, std::nullopt, true, 3},
      {"no foreground window needs no lookup", 0, std::nullopt, true, 3},
      {"and keep the cache", 10, 100, true, 3},
      {"unreadable token", 30, 300, false, 4},
  };
  // The steps share one cache and depend on their order; a step inserted in the middle shifts the
  // totals of those after it.
  for (const Step& s : steps) {
    EXPECT_EQ(accepts(s.pid, s.created), s.accepts) << s.name;
    EXPECT_EQ(lookups, s.lookups_after) << s.name;
  }
  // The id comes back on an elevated process: a new creation time, a new answer.
  cache = {};
  lookups = 0;
  EXPECT_TRUE(accepts(10, 100));
  level_of_10 = 0x3000;
  // Same id, but created at 150 instead of 100, so the stored approval does not apply and 0x3000
  // is found to be above our 0x2000. Matching by id alone would return the old answer.
  EXPECT_FALSE(accepts(10, 150));
  EXPECT_FALSE(accepts(10, 150));
  // One lookup for the process created at 100 and one for that created at 150; the repeated
  // question was answered from the cache.
  EXPECT_EQ(lookups, 2);
  // A process whose creation time cannot be read is asked every time.
  level_of_10 = 0x2000;
  EXPECT_TRUE(accepts(10, std::nullopt));
  level_of_10 = 0x3000;
  // Two missing creation times must not count as equal, or the approval given just before would be
  // returned here. Both calls ask again, which brings the total from 2 to 4.
  EXPECT_FALSE(accepts(10, std::nullopt));
  EXPECT_EQ(lookups, 4);
}

}  // namespace
}  // namespace quillmark
