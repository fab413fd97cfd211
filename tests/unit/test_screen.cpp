// Screen memory at its edges, displays at four-digit positions, screen records, and the
// start-up record's field positions.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "runtime/screen.h"
#include "startup_record.h"

namespace vantm {
namespace {

TEST(ScreenMemory, CopiesRunAcrossLinesAndStopAtTheLastCell) {
  struct Case {
    int row, col, n;
    int copied;
  } cases[] = {
      {0, 0, 1920, 1920},  // 24 lines
      {0, 78, 4, 4},       // runs on into the next line
      {24, 70, 20, 10},    // stops at the last cell
      {24, 79, 5, 1},
      {25, 0, 3, 0},       // outside: nothing
      {-1, 0, 3, 0},
      {0, 80, 3, 0},
      {3, 3, 0, 0},
  };
  for (const auto& c : cases) {
    ScreenMemory s;
    std::array<std::uint8_t, 2100> buf;
    buf.fill('x');
    EXPECT_EQ(s.writeChars(c.row, c.col, buf.data(), c.n), c.copied) << c.row << "," << c.col;
    EXPECT_EQ(s.writeAttrs(c.row, c.col, buf.data(), c.n), c.copied);
    std::array<std::uint8_t, 2100> back{};
    EXPECT_EQ(s.readChars(c.row, c.col, back.data(), c.n), c.copied);
    for (int i = 0; i < c.copied; ++i) EXPECT_EQ(back[static_cast<std::size_t>(i)], 'x');
  }
  ScreenMemory s;
  std::array<std::uint8_t, 4> ab = {'a', 'b', 'c', 'd'};
  s.writeChars(0, 78, ab.data(), 4);
  EXPECT_EQ(s.lineText(1, 79, 80), "ab");
  EXPECT_EQ(s.lineText(2, 1, 2), "cd");
}

TEST(ScreenMemory, DisplayAtPositionsAndWhereTheLastOneEnded) {
  ScreenMemory s;
  s.display(2, 3, "abc", 0x1F);
  EXPECT_EQ(s.lineText(2, 3, 5), "abc");
  EXPECT_EQ(s.attrAt(1, 2), 0x1F);
  EXPECT_EQ(s.endLine(), 2);
  EXPECT_EQ(s.endCol(), 6);
  s.display(0, 0, "de", Rendering::Emphasised);  // "0000": where the last display ended
  EXPECT_EQ(s.lineText(2, 6, 7), "de");
  EXPECT_EQ(s.attrAt(1, 5), kAttrEmphasised);
  s.display(1, 79, "xyz", 0x07);  // runs on across the line end
  EXPECT_EQ(s.lineText(2, 1, 1), "z");
  s.display(25, 79, "12345", 0x07);  // never past the last cell
  EXPECT_EQ(s.lineText(25, 79, 80), "12");
  EXPECT_NE(attrOf(Rendering::Emphasised), attrOf(Rendering::Plain));
  EXPECT_NE(attrOf(Rendering::Plain), attrOf(Rendering::Shadow));
  EXPECT_EQ(attrOf(Rendering::Shadow), 0x00);
}

TEST(ScreenRecord, OwnRelativeAndFollowingItems) {
  ScreenMemory s;
  ScreenRecord r;
  r.next("[", 0x07).next("ab", 0x2F).next("]", 0x07).rel(1, 1, "rel", 0x07).own(10, 5, "own", 0x07).next("+", 0x07);
  displayRecord(s, r, 4, 20);
  EXPECT_EQ(s.lineText(4, 20, 23), "[ab]");
  EXPECT_EQ(s.attrAt(3, 21), 0x2F);
  EXPECT_EQ(s.lineText(5, 21, 23), "rel");
  EXPECT_EQ(s.lineText(10, 5, 8), "own+");  // the column after the item before
  EXPECT_EQ(parsePos("2401").line, 24);
  EXPECT_EQ(parsePos("2401").col, 1);
}

TEST(StartupRecord, FieldsLieAtTheirPositions) {
  StartupRecord r;
  struct Case {
    const char* name;
    FieldRef field;
    std::size_t pos, len;
  } cases[] = {
      {"LAST-ITEM", r.lastItem(), 45, 2},        {"LAST-SUB-ITEM", r.lastSubItem(), 47, 2},
      {"LAST-TASK-ITEM", r.lastTaskItem(), 49, 2}, {"LAST-APP-LETTER", r.lastAppLetter(), 51, 1},
      {"RESTART-REQUEST", r.restartRequest(), 60, 1}, {"REMINDER-TIME", r.reminderTime(), 61, 4},
      {"STATUS-TEXT", r.statusText(), 65, 35},   {"TASK-SWITCHES", r.taskSwitches(), 100, 10},
      {"TASK-CLASS", r.taskClass(), 110, 1},     {"STATUS-NUMBER", r.statusNumber(), 112, 4},
      {"TASK-MODE", r.taskMode(), 116, 1},       {"TASK-PROGRAM", r.taskProgram(), 117, 8},
      {"SHELL-MARK", r.shellMark(), 127, 1},     {"CALLED-BY-SHELL", r.calledByShell(), 129, 1},
      {"WINDOW-FILE-NUMBER", r.windowFileNumber(), 183, 3}, {"TASK-MARK", r.taskMark(), 186, 1},
      {"SIF-DRIVE", r.sifDrive(), 187, 1},       {"CODE-DIGITS", r.codeDigits(), 204, 2},
      {"STATUS-CODE", r.statusCode(), 206, 3},   {"DATA-PATH", r.dataPath(), 209, 30},
      {"file name 1", r.fileName(1), 252, 30},   {"PARAMET", r.paramFileName(), 702, 30},
      {"PRINTER-NAME", r.printerName(), 732, 30}, {"HELP-FILE-NAME", r.helpFileName(), 762, 30},
      {"DIARY-FILE-NAME", r.diaryFileName(), 1362, 30}, {"file name 40", r.fileName(40), 1422, 30},
      {"PROCEDURE-FILE", r.procedureFile(), 1452, 30},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.field.data() - r.data(), static_cast<std::ptrdiff_t>(c.pos - 1)) << c.name;
    EXPECT_EQ(c.field.size(), c.len) << c.name;
  }
  r.setDiaryDate(20261231);
  EXPECT_EQ(static_cast<unsigned char>(r.bytes[54]), 0x01);  // most significant byte first
  EXPECT_EQ(r.diaryDate(), 20261231u);
  r.bytes[174] = '\xFF';
  r.bytes[175] = '\xFB';  // -5
  EXPECT_EQ(r.statusPairFirst(), -5);
  r.printerCodeNew() = 3;
  EXPECT_EQ(r.bytes[200], 3);
}

}  // namespace
}  // namespace vantm
