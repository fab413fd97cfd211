// The fill and test routines: the status lines, the selection indicator, the help index
// number conversions, the help text copies, the two tests and the idle logo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/start/fills.h"
#include "tests/support/fixture.h"

namespace vantm {
namespace {

using test::ShellFixture;

void putPair(Shell& sh, std::size_t pos, std::int16_t v) { putBE(sh.sur.data() + pos - 1, 2, static_cast<std::uint16_t>(v)); }

TEST(StatusLines, PairAndNumberFields) {
  struct Case {
    std::int16_t at175, at177;
    const char* number;
    const char* cols1to11;
    const char* cols77to80;
  };
  const std::vector<Case> cases = {
      {300, 12, "0000", "00012-00300", "    "},
      {-5, 0, "0305", "00000-00005", " 305"},
      {0, -5, "1234", "00005-00000", "1234"},
      {-32768, 32767, "0007", "32767-32768", "   7"},
      {1, 1, "    ", "00001-00001", "    "},  // a blank number shows blank
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cols1to11);
    ShellFixture f;
    putPair(f.sh, 175, c.at175);
    putPair(f.sh, 177, c.at177);
    f.sh.sur.statusNumber().set(c.number);
    fillStatusLines(f.sh);
    displayStatusLines(f.sh);
    EXPECT_EQ(f.line(23, 1, 11), c.cols1to11);
    EXPECT_EQ(f.line(23, 77, 80), c.cols77to80);
  }
}

TEST(StatusLines, LayoutOfLineOneAndLine23) {
  ShellFixture f;
  f.rt.screen.clear(0x5A);
  for (int c = 0; c < kCols; ++c) f.rt.screen.setCell(22, c, 'z', static_cast<std::uint8_t>(0x20 + c));
  f.sh.dateDisplay = "31/12/2026";
  f.sh.sur.statusText().set("EMPRESA DE PRUEBA S.A.");
  f.sh.driveLetter = 'C';
  f.sh.startDirectory = "VANT\\DATOS\\EMPRESA01\\EJERCICIO2026\\X";
  f.sh.sur.statusCode().set("A7B");
  f.sh.sur.statusNumber().set("0042");
  putPair(f.sh, 175, 7);
  putPair(f.sh, 177, 3);
  fillStatusLines(f.sh);
  displayStatusLines(f.sh);

  EXPECT_EQ(f.line(1, 71, 80), "31/12/2026");
  for (int c = 71; c <= 80; ++c) EXPECT_EQ(f.attr(1, c), 0xC0) << c;
  EXPECT_EQ(f.attr(1, 70), 0x5A);
  // Columns 70-75 and 77-80 cover the end of the 28 characters of the directory; column 76
  // keeps the directory's 24th character.
  const std::string expected = "00003-00007  " + Text<35>("EMPRESA DE PRUEBA S.A.").str() + " C:\\" +
                               "VANT\\DATOS\\EMPRES" + "   A7B" + "E" + "  42";
  EXPECT_EQ(f.line(23), expected);
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(f.attr(23, c), 0x20 + c - 1) << c;  // characters only
  EXPECT_EQ(f.sh.sd.statusDirectory.str(), "VANT\\DATOS\\EMPRESA01\\EJERCIC");
}

TEST(SelectionIndicator, LetterSubDigitTaskDigitBetweenBrackets) {
  ShellFixture f;
  f.rt.screen.clear(0x4E);
  f.sh.sur.lastAppLetter().set("V");
  f.sh.sur.lastSubItem().set("04");
  f.sh.m.taskItem = "17";
  showSelectionIndicator(f.sh);
  EXPECT_EQ(f.line(24, 37, 43), " [V47] ");
  for (int c = 38; c <= 42; ++c) EXPECT_EQ(f.attr(24, c), 0x4E) << c;
  EXPECT_EQ(f.sh.sd.selectionIndicator.str(), "V47");
}

TEST(NumberConversions, ValueToEntryAndBack) {
  struct ToEntry {
    const char* digits;  // the five digits of NUMBER-VALUE
    char sign;
    const char* entry;
  };
  for (const auto& c : std::vector<ToEntry>{
           {"00123", ' ', "23"}, {"00005", ' ', " 5"}, {"00000", ' ', " 0"}, {"00010", ' ', "10"}, {"00107", '-', " 7"}}) {
    SCOPED_TRACE(c.digits);
    ShellFixture f;
    f.sh.numberValue = std::string(13, ' ') + c.sign + c.digits;
    numberToEntry(f.sh);
    EXPECT_EQ(f.sh.numberEntry.str(), c.entry);
  }
  struct ToValue {
    const char* entry;
    const char* digits;
  };
  for (const auto& c : std::vector<ToValue>{{" 7", "00007"}, {"  ", "00000"}, {"42", "00042"}, {"09", "00009"}}) {
    SCOPED_TRACE(c.entry);
    ShellFixture f;
    f.sh.numberValue = std::string(13, ' ') + "-99999";
    f.sh.numberEntry = c.entry;
    entryToNumber(f.sh);
    EXPECT_EQ(f.sh.numberValue.str(), std::string(14, ' ') + c.digits);
  }
}

TEST(Tests, LockAndFieldMark) {
  for (const auto& [code, flag] : std::vector<std::pair<const char*, int>>{{"068", 0}, {"065", 0}, {"041", 1}, {"000", 1}, {"688", 1}}) {
    ShellFixture f;
    f.sh.fe.errorCode = code;
    lockTest(f.sh);
    EXPECT_EQ(f.sh.conditionFlag, flag) << code;
  }
  for (const auto& [ch, flag] : std::vector<std::pair<int, int>>{{'[', 0}, {0xB3, 0}, {0x11, 0}, {']', 1}, {' ', 1}, {0xBA, 1}, {0x10, 1}}) {
    ShellFixture f;
    f.sh.in.clickChar = static_cast<std::uint8_t>(ch);
    fieldMarkTest(f.sh);
    EXPECT_EQ(f.sh.conditionFlag, flag) << ch;
  }
}

TEST(HelpTexts, HeadAndLinesRoundTrip) {
  ShellFixture f;
  std::string work(490, '.');
  work.replace(3, 38, Text<38>("CONTABILIDAD - ASIENTOS").str());
  work.replace(53, 2, "07");
  for (int k = 0; k < 5; ++k) work.replace(55 + 78 * static_cast<std::size_t>(k), 78, std::string(78, static_cast<char>('1' + k)));
  f.sh.help.helpWork = work;
  fillHelpHead(f.sh);
  EXPECT_EQ(f.sh.sd.helpHeadShown.str(), Text<38>("CONTABILIDAD - ASIENTOS").str() + "-07");
  fillHelpLines(f.sh);
  EXPECT_EQ(f.sh.sd.helpLinesShown[2].str(), std::string(72, '3'));
  storeHelpLines(f.sh);
  const std::string after = f.sh.help.helpWork.str();
  for (int k = 0; k < 5; ++k) {
    const std::size_t at = 55 + 78 * static_cast<std::size_t>(k);
    EXPECT_EQ(after.substr(at, 78), std::string(72, static_cast<char>('1' + k)) + "      ") << k;
  }
  EXPECT_EQ(after.substr(0, 55), work.substr(0, 55));
  EXPECT_EQ(after.substr(445), work.substr(445));
}

TEST(Logo, ThreeRowsOfColouredBoxCharacters) {
  ShellFixture f;
  const auto& rows = logoRows();
  int boxCells = 0;
  for (int r = 1; r <= 3; ++r) {
    fillLogoRow(f.sh, r);
    const auto& cells = rows[static_cast<std::size_t>(r - 1)];
    for (std::size_t c = 0; c < 18; ++c) {
      EXPECT_EQ(static_cast<std::uint8_t>(f.sh.sd.logoRowShown[static_cast<std::size_t>(r - 1)].c[c]), cells[c].ch);
      EXPECT_NE(cells[c].attr, kAttrNormal);
      EXPECT_NE(cells[c].attr & 0xF0, 0);  // a coloured ground
      if (cells[c].ch >= 0xB3 && cells[c].ch <= 0xDA) ++boxCells;
    }
  }
  EXPECT_GT(boxCells, 18);
}

}  // namespace
}  // namespace vantm
