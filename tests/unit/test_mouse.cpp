// The mouse on the menu screen: a click turned into the key it stands for; the mouse and the
// cursor switched on and off.
#include <gtest/gtest.h>

#include "input/mouse.h"
#include "tests/support/fixture.h"

namespace vantm::test {
namespace {

TEST(VeMouse, ClickTable) {
  struct Case {
    const char* bar;
    int row, col;  // from 0
    char key;      // MOUSE-KEY; a space: the click stands for nothing
  } cases[] = {
      // Row 1, the menu bar, whatever menu is open.
      {"01", 1, 0, 'A'}, {"01", 1, 19, 'A'}, {"03", 1, 20, 'U'}, {"01", 1, 39, 'U'},
      {"02", 1, 40, 'Y'}, {"01", 1, 59, 'Y'}, {"04", 1, 60, 'D'}, {"01", 1, 79, 'D'},
      // Row 0 outside column 1, and row 2: nothing.
      {"01", 0, 0, ' '}, {"01", 0, 2, ' '}, {"01", 2, 5, ' '},
      // The applications menu: hot letters of the built-in table by row, separators none.
      {"01", 3, 0, 'T'}, {"01", 4, 19, 'S'}, {"01", 7, 10, 'P'}, {"01", 8, 10, ' '}, {"01", 9, 10, 'V'},
      {"01", 12, 10, ' '}, {"01", 13, 19, 'B'}, {"01", 14, 10, ' '}, {"01", 3, 20, ' '},
      // The sub-menu: columns 23-42, rows 5-13, digits 1-9.
      {"01", 5, 23, '1'}, {"01", 13, 42, '9'}, {"01", 4, 30, ' '}, {"01", 14, 30, ' '}, {"01", 9, 22, ' '},
      {"01", 9, 43, ' '},
      // The task list: columns 48-73, rows 6-14, digits 1-9.
      {"01", 6, 48, '1'}, {"01", 14, 73, '9'}, {"01", 5, 60, ' '}, {"01", 15, 60, ' '}, {"01", 10, 47, ' '},
      {"01", 10, 74, ' '},
      // The ranges of the applications menu need menu 1.
      {"02", 3, 0, ' '}, {"03", 6, 30, ' '}, {"04", 6, 50, ' '},
      // Utilities: columns 22-37, rows 3-9 (its seven items), digits 1-7.
      {"02", 3, 22, '1'}, {"02", 8, 37, '6'}, {"02", 9, 30, '7'}, {"02", 10, 30, ' '}, {"02", 2, 30, ' '},
      {"02", 5, 21, ' '},
      {"02", 5, 38, ' '}, {"01", 3, 22, ' '},
      // Help and exit: one item on row 3.
      {"03", 3, 42, '1'}, {"03", 3, 57, '1'}, {"03", 3, 41, ' '}, {"03", 3, 58, ' '}, {"03", 4, 50, ' '},
      {"04", 3, 62, '1'}, {"04", 3, 77, '1'}, {"04", 3, 61, ' '}, {"04", 3, 78, ' '}, {"04", 4, 70, ' '},
      {"03", 3, 62, ' '},
  };
  for (const auto& c : cases) {
    ShellFixture f;
    f.sh.m.barMenu = c.bar;
    f.sh.m.mouseEventRow = static_cast<std::uint16_t>(c.row);
    f.sh.m.mouseEventCol = static_cast<std::uint16_t>(c.col);
    f.sh.m.mouseKey = ' ';
    f.sh.m.answer = '?';
    f.sh.in.keyStatus = KeyStatus{kTypeSpecial, skey::MousePress, 0};
    veMouse(f.sh);
    const std::string where = std::string("bar ") + c.bar + " row " + std::to_string(c.row) + " col " + std::to_string(c.col);
    EXPECT_EQ(f.sh.m.mouseKey, c.key) << where;
    if (c.key != ' ') {
      EXPECT_EQ(f.sh.m.answer, c.key) << where;
      EXPECT_EQ(f.sh.in.keyStatus, (KeyStatus{kTypeFunction, skey::MousePress, 0})) << where;
    } else {
      EXPECT_EQ(f.sh.m.answer, '?') << where;
      EXPECT_EQ(f.sh.in.keyStatus, (KeyStatus{kTypeSpecial, skey::MousePress, 0})) << where;
    }
  }
}

TEST(VeMouse, HotLettersComeFromTheLoadedTable) {
  ShellFixture f;
  f.sh.m.applicationTable[2] = "L03ALM";
  f.sh.m.barMenu = "01";
  f.sh.m.mouseEventRow = 5;
  f.sh.m.mouseEventCol = 4;
  veMouse(f.sh);
  EXPECT_EQ(f.sh.m.mouseKey, 'L');
}

TEST(VeMouse, RowZeroColumnOneEndsTheRun) {
  ShellFixture f;
  f.sh.m.barMenu = "02";
  f.sh.m.mouseEventRow = 0;
  f.sh.m.mouseEventCol = 1;
  EXPECT_THROW(veMouse(f.sh), ShellEnd);
}

TEST(MouseSet, SwitchesTheMouseAndItsKeys) {
  ShellFixture f;
  mouseSet(f.sh);
  EXPECT_TRUE(f.console.mouseOn());
  EXPECT_TRUE(f.rt.mouseOn);
  EXPECT_TRUE(f.rt.keys.endsEntry(kTypeSpecial, skey::MousePress));
  EXPECT_TRUE(f.rt.keys.endsEntry(kTypeSpecial, skey::MouseRelease));
  EXPECT_FALSE(f.rt.keys.endsEntry(kTypeSpecial, 29));
  EXPECT_EQ(f.sh.m.mousePositionRow, 3);
  EXPECT_EQ(f.sh.m.mousePositionCol, 1);
  mouseUnset(f.sh);
  EXPECT_FALSE(f.console.mouseOn());
  EXPECT_FALSE(f.rt.mouseOn);
}

TEST(Cursor, OffAndOn) {
  ShellFixture f;
  cursorOff(f.sh);
  EXPECT_FALSE(f.rt.screen.cursorVisible());
  cursorOn(f.sh);
  EXPECT_TRUE(f.rt.screen.cursorVisible());
}

}  // namespace
}  // namespace vantm::test
