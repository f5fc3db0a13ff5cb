/*
 * Checks the decisions behind the tray icon as plain function calls, with no icon, window or
 * message loop: shell messages and packed coordinates are passed in as numbers. A message maps to
 * an action, a chosen menu id to another, and a state to the tip's lines. The tip then goes
 * through a second step that fits it into a fixed UTF-16 field, and the tests chain both steps to
 * show that nothing is cut. The tests share no state, so each can run alone.
 */
#include "desktop/ui/tray/tray.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.hpp"

namespace quillmark {
namespace {

// Flattens the menu to strings so that one comparison covers ids, texts and order. A separator's
// id is left out.
std::vector<std::string> describe(const std::vector<MenuItem>& items) {
  std::vector<std::string> out;
  for (const MenuItem& item : items) {
    out.push_back(item.kind == MenuItemKind::Separator ? "---" : std::to_string(item.id) + " " + item.text);
  }
  return out;
}

TEST(TrayIcon, Notifications) {
  struct Case {
    std::uint32_t message;
    TrayAction action;
  };
  const Case cases[] = {{0x0202, TrayAction::OpenBar},  {0x0203, TrayAction::OpenBar}, {0x0205, TrayAction::ShowMenu},
                        {0x0201, TrayAction::None},     {0x0204, TrayAction::None},    {0x0200, TrayAction::None},
                        {0x0206, TrayAction::None},     {0x0400, TrayAction::OpenBar}, {0x0401, TrayAction::OpenBar},
                        {0x007B, TrayAction::ShowMenu}};
  // A failure prints the message in decimal, so 0x0202 shows up as 514.
  for (const Case& c : cases) EXPECT_EQ(tray_action(c.message, false), c.action) << c.message;
  // Version 4: its notifications only, so a right click opens one menu, not two.
  const Case v4[] = {{0x0202, TrayAction::None},    {0x0203, TrayAction::None},    {0x0205, TrayAction::None},
                     {0x0400, TrayAction::OpenBar}, {0x0401, TrayAction::OpenBar}, {0x007B, TrayAction::ShowMenu}};
  // The flag silences 0x0202, 0x0203 and 0x0205, while the other three keep the action they had
  // without it.
  for (const Case& c : v4) EXPECT_EQ(tray_action(c.message, true), c.action) << c.message;
}

TEST(TrayMenu, ItemsAndChoices) {
  EXPECT_EQ(describe(tray_menu_items()), (std::vector<std::string>{"1 Open", "2 Settings", "---", "3 Exit"}));
  // The ids are those the menu above hands out. 0 and 4 lie just outside that range and must do
  // nothing.
  const struct {
    unsigned id;
    TrayMenuAction expected;
  } cases[] = {{0, TrayMenuAction::Nothing},      {1, TrayMenuAction::OpenBar}, {2, TrayMenuAction::OpenSettings},
               {3, TrayMenuAction::ConfirmExit}, {4, TrayMenuAction::Nothing}};
  for (const auto& c : cases) EXPECT_EQ(tray_menu_choice(c.id), c.expected) << c.id;
}

TEST(TrayIcon, TipField) {
  const auto tip = tray_tip_field(TRAY_TIP_TEXT);
  const std::u16string expected = u"Quillmark Odia \u2014 Desktop IME";
  EXPECT_EQ(std::u16string(tip.data()), expected);
  // The string comparison stops at the first zero, so this loop checks that the rest of the field
  // is zero as well, terminator included.
  for (std::size_t i = expected.size(); i < tip.size(); ++i) EXPECT_EQ(tip[i], 0) << i;

  // A longer text keeps 127 units and the final zero.
  const auto long_tip = tray_tip_field(std::string(300, 'x'));
  EXPECT_EQ(std::u16string(long_tip.data()), std::u16string(127, u'x'));
  EXPECT_EQ(long_tip[127], 0);
  EXPECT_EQ(TRAY_ICON_UID, 1u);
}

TEST(TrayIcon, TheTipSaysTheStateOnASecondLineAndWhatDoesNotWorkBelow) {
  using L = InputLayout;
  using E = FontEncoding;
  struct Case {
    TrayTipState state;
    std::string_view tip;
  };
  // The lines follow a precedence. A blocked hook replaces the second line even when a pause is
  // set; otherwise a pause replaces the state, but an unreachable window does not while Odia is
  // off. The settings line is independent and goes last. Rows that leave out the pause expect
  // none.
  const Case cases[] = {
      {{true, L::Phonetic, E::Unicode, false, true}, "Quillmark Odia — Desktop IME\nOdia on · Phonetic · Odia Unicode"},
      {{false, L::Remington, E::Srilipi, false, true},
       "Quillmark Odia — Desktop IME\nOdia off · Remington · ShreeLipi (Ori)"},
      {{true, L::Phonetic, E::Unicode, false, false},
       "Quillmark Odia — Desktop IME\nOdia on · Phonetic · Odia Unicode\nSettings page unavailable"},
      // Nothing is typed: the state would mislead.
      {{true, L::Phonetic, E::Unicode, true, true},
       "Quillmark Odia — Desktop IME\nTyping stopped: the keyboard hook is blocked"},
      {{true, L::Phonetic, E::Unicode, true, false},
       "Quillmark Odia — Desktop IME\nTyping stopped: the keyboard hook is blocked\nSettings page unavailable"},
      // While keys are not composed where they go, the second line says why.
      {{true, L::Phonetic, E::Unicode, false, true, TypingPause::PasswordField},
       "Quillmark Odia — Desktop IME\nOdia paused in password fields"},
      {{true, L::Remington, E::Akruti99, false, true, TypingPause::Unreachable},
       "Quillmark Odia — Desktop IME\nOdia not available in this window (administrator)"},
      {{false, L::Phonetic, E::Unicode, false, true, TypingPause::Unreachable},
       "Quillmark Odia — Desktop IME\nOdia off · Phonetic · Odia Unicode"},
      {{true, L::Phonetic, E::Unicode, true, true, TypingPause::PasswordField},
       "Quillmark Odia — Desktop IME\nTyping stopped: the keyboard hook is blocked"},
  };
  for (const Case& c : cases) EXPECT_EQ(tray_tip_text(c.state), c.tip);
  // The longest tips still fit the shell's field whole.
  for (FontEncoding e : {E::Unicode, E::Akruti99, E::Akruti98, E::Akruti06, E::Srilipi}) {
    for (bool failed : {false, true}) {
      // "off" and "Remington" are each one letter longer than "on" and "Phonetic", and the false
      // at the end adds the settings line.
      const std::string tip = tray_tip_text({false, L::Remington, e, failed, false});
      // The field keeps at most 127 units, so it equals the full conversion only if the tip was
      // not cut.
      EXPECT_EQ(std::u16string(tray_tip_field(tip).data()), to_utf16(tip));
      // The pause text shows only when failed is false; otherwise the hook line wins.
      const std::string paused = tray_tip_text({true, L::Phonetic, e, failed, false, TypingPause::Unreachable});
      EXPECT_EQ(std::u16string(tray_tip_field(paused).data()), to_utf16(paused));
    }
  }
}

TEST(TrayIcon, TheMenuOpensWhereTheShellSaysElseAtThePointer) {
  // This point differs from the packed ones below in both coordinates, so a result taken from the
  // wrong source is noticed.
  const TrayPoint cursor{500, 600};
  EXPECT_EQ(tray_menu_anchor(false, 0x02D00438, cursor), cursor);
  // Version 4: x in the low word, y in the high word (Win+B and Shift+F10 give the icon's place).
  EXPECT_EQ(tray_menu_anchor(true, 0x02D00438, cursor), (TrayPoint{1080, 720}));
  // A taskbar on a monitor left of the primary one: negative x.
  EXPECT_EQ(tray_menu_anchor(true, 0x0320FF38, cursor), (TrayPoint{-200, 800}));
}

}  // namespace
}  // namespace quillmark
