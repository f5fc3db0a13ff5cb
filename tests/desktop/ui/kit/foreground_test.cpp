#include "desktop/ui/kit/foreground.hpp"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

constexpr WindowHandle WORD_DOC = 0x1010;  // the program the user types in
constexpr WindowHandle NOTEPAD = 0x2020;   // another program
constexpr WindowHandle BAR = 0x3030;       // ours
constexpr WindowHandle SETTINGS = 0x4040;  // ours

TEST(Foreground, OnlyAnotherProgramsWindowIsRemembered) {
  EXPECT_EQ(remember_user_window(0, WORD_DOC, false), WORD_DOC);
  EXPECT_EQ(remember_user_window(WORD_DOC, NOTEPAD, false), NOTEPAD);
  EXPECT_EQ(remember_user_window(WORD_DOC, BAR, true), WORD_DOC);
  EXPECT_EQ(remember_user_window(WORD_DOC, 0, false), WORD_DOC);  // nothing in front (a desktop switch)
}

TEST(Foreground, AClosedWindowGivesTheKeyboardBackUnlessTheUserWentElsewhere) {
  struct Case {
    const char* name;
    WindowHandle remembered;
    bool alive;
    WindowHandle now;
    bool now_ours;
    WindowHandle want;
  };
  const Case cases[] = {
      {"our window was in front", WORD_DOC, true, SETTINGS, true, WORD_DOC},
      {"nothing is in front after the hide", WORD_DOC, true, 0, false, WORD_DOC},
      {"the bar came to the front meanwhile", WORD_DOC, true, BAR, true, WORD_DOC},
      {"the user clicked into another program", WORD_DOC, true, NOTEPAD, false, 0},
      {"the remembered window is in front already", WORD_DOC, true, WORD_DOC, false, 0},
      {"the remembered window has closed", WORD_DOC, false, SETTINGS, true, 0},
      {"nothing remembered", 0, false, SETTINGS, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(foreground_to_return(c.remembered, c.alive, c.now, c.now_ours), c.want) << c.name;
}

TEST(Foreground, AMenuGivesTheForegroundBackUnlessItsChoiceOpenedOneOfOurWindows) {
  // A menu of the bar, opened over Word: the bar was made foreground for the menu.
  EXPECT_TRUE(return_foreground_after_menu(WORD_DOC, BAR, BAR));        // dismissed, or a layout chosen
  EXPECT_FALSE(return_foreground_after_menu(WORD_DOC, BAR, SETTINGS));  // "open settings" chosen
  EXPECT_FALSE(return_foreground_after_menu(WORD_DOC, BAR, NOTEPAD));   // the user clicked elsewhere to close it
  // A menu of the settings window, which was in front already.
  EXPECT_FALSE(return_foreground_after_menu(SETTINGS, SETTINGS, SETTINGS));
  EXPECT_FALSE(return_foreground_after_menu(0, BAR, BAR));
}

}  // namespace
}  // namespace quillmark
