#include "hook/program_list.hpp"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

TEST(ProgramList, EntriesNameProgramsByTheirExecutableFileName) {
  struct Case {
    const char* entry;
    const char* path;
    bool names;
  };
  const Case cases[] = {
      {"Photoshop.exe", "C:\\Program Files\\Adobe\\Photoshop 2024\\Photoshop.exe", true},
      {"photoshop.EXE", "C:\\Program Files\\Adobe\\Photoshop 2024\\Photoshop.exe", true},
      {"photoshop", "C:\\Program Files\\Adobe\\Photoshop 2024\\Photoshop.exe", true},
      {"D:\\Old\\Photoshop.exe", "C:\\Program Files\\Adobe\\Photoshop 2024\\Photoshop.exe", true},
      {"Code.exe", "C:\\Users\\a\\AppData\\Local\\Programs\\Microsoft VS Code\\Code.exe", true},
      {"Code", "C:\\Tools\\Code.com", false},
      {"Photo", "C:\\Program Files\\Adobe\\Photoshop.exe", false},
      {"shop.exe", "C:\\Program Files\\Adobe\\Photoshop.exe", false},
      // A folder named like the program is not the program.
      {"Photoshop.exe", "C:\\Photoshop.exe\\other.exe", false},
      {"ଖେଳ.exe", "C:\\Games\\ଖେଳ.exe", true},
      {"", "C:\\Games\\game.exe", false},
      {"game.exe", "", false},
      {"wine.exe", "/usr/lib/wine/wine.exe", true},
  };
  for (const Case& c : cases) EXPECT_EQ(names_program(c.entry, c.path), c.names) << c.entry << " / " << c.path;
}

TEST(ProgramList, TheProcessListAnswersAndMovesItsRevisionOn) {
  const unsigned before = off_programs_revision();
  set_off_programs({"WindowsTerminal.exe", "steam"});
  EXPECT_NE(off_programs_revision(), before);
  EXPECT_TRUE(program_is_off("C:\\Program Files\\WindowsApps\\Terminal\\windowsterminal.exe"));
  EXPECT_TRUE(program_is_off("C:\\Steam\\Steam.exe"));
  EXPECT_FALSE(program_is_off("C:\\Windows\\notepad.exe"));
  set_off_programs({});
  EXPECT_FALSE(program_is_off("C:\\Steam\\Steam.exe"));
}

}  // namespace
}  // namespace quillmark
