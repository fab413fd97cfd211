// The menu bar titles, the pull-down, sub-menu and task-list boxes, and the item highlight,
// checked on screen memory: the text of a line and the attribute of each cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu_draw.h"
#include "tests/support/fixture.h"

namespace vantm {
namespace {

using test::ShellFixture;

constexpr std::uint8_t kE = kAttrEmphasised;
constexpr std::uint8_t kP = kAttrPlain;
constexpr std::uint8_t kS = kAttrShadow;
constexpr std::uint8_t kSel = 0x2F;

// The cells of line l, columns [from, to], whose attribute is not a: empty when all are.
std::string cellsNot(const ShellFixture& f, int l, int from, int to, std::uint8_t a) {
  std::string bad;
  for (int c = from; c <= to; ++c)
    if (f.attr(l, c) != a) bad += " " + std::to_string(l) + ":" + std::to_string(c);
  return bad;
}

std::string rep(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(MenuDraw, ApplicationsPullDownHasElevenLinesHotLettersAndShadow) {
  ShellFixture f;
  f.sh.m.barMenu = "01";
  f.sh.m.itemCount[0] = "05";
  muestraAplic(f.sh);

  EXPECT_EQ(f.line(2, 2, 19), "   APLICACIONES   ");
  EXPECT_EQ(cellsNot(f, 2, 2, 19, kE), "");
  EXPECT_EQ(f.attr(2, 1), kAttrNormal);   // the columns between the titles are not written
  EXPECT_EQ(f.attr(2, 20), kAttrNormal);

  EXPECT_EQ(f.line(3, 2, 19), "┌" + rep("─", 16) + "┐");
  EXPECT_EQ(cellsNot(f, 3, 2, 19, kE), "");
  EXPECT_EQ(f.attr(3, 20), kS);

  // Line, text, and the column of the emphasised hot letter (0: none).
  struct Row {
    int line;
    std::string text;
    int hotCol;
  };
  const std::vector<Row> rows = {
      {4, " Terceros       ", 4},  {5, " Stock          ", 4},  {6, " Otros          ", 4},
      {7, " Contabilidad   ", 4},  {8, " Personal       ", 4},  {9, rep("─", 16), 0},
      {10, " Ventas         ", 4}, {11, " coMpras        ", 6}, {12, " tEsoreria      ", 5},
      {13, rep("─", 16), 0},     {14, " camBio Empresa ", 7},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    EXPECT_EQ(f.line(r.line, 2, 19), "│" + r.text + "│");
    EXPECT_EQ(f.attr(r.line, 2), kE);
    for (int c = 3; c <= 19; ++c) EXPECT_EQ(f.attr(r.line, c), c == r.hotCol ? kE : kP) << "column " << c;
    EXPECT_EQ(f.attr(r.line, 20), kS);
  }

  // All eleven rows hold texts: the bottom edge comes after the last row.
  EXPECT_EQ(f.line(15, 2, 19), "└" + rep("─", 16) + "┘");
  EXPECT_EQ(cellsNot(f, 15, 2, 19, kP), "");
  EXPECT_EQ(f.attr(15, 20), kS);
  EXPECT_EQ(cellsNot(f, 16, 3, 20, kS), "");
  EXPECT_NE(f.attr(16, 2), kS);
  EXPECT_NE(f.attr(17, 3), kS);

  EXPECT_EQ(f.sh.m.itemCount[0], "11");
  EXPECT_EQ(f.sh.m.applicationsFlag, 'N');
  EXPECT_EQ(f.sh.m.drawPos, "1502");
}

TEST(MenuDraw, ConfiguredEntryWithOffsetBelow01ShowsNoHotLetter) {
  ShellFixture f;
  f.sh.m.barMenu = "01";
  f.sh.m.applicationTable[0] = "X  XX0";   // offset "  ": below "01" as characters
  f.sh.m.applicationTable[1] = "S00ST0";
  muestraAplic(f.sh);
  EXPECT_EQ(cellsNot(f, 4, 3, 19, kP), "");
  EXPECT_EQ(cellsNot(f, 5, 3, 19, kP), "");
}

TEST(MenuDraw, UtilitiesPullDownClosesAfterItsSeventhItem) {
  ShellFixture f;
  f.sh.m.barMenu = "01";
  muestraAplic(f.sh);  // leaves eleven texts in POPUP-ITEMS
  f.sh.m.barMenu = "02";
  muestraUtili(f.sh);

  EXPECT_EQ(f.line(2, 22, 39), "    UTILIDADES    ");
  EXPECT_EQ(cellsNot(f, 2, 22, 39, kE), "");
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(f.sh.m.popupItems[static_cast<std::size_t>(i)], kUtilityItems[static_cast<std::size_t>(i)]);
    EXPECT_EQ(f.line(4 + i, 22, 39), "│" + kUtilityItems[static_cast<std::size_t>(i)].str() + "│");
    EXPECT_EQ(cellsNot(f, 4 + i, 23, 39, kP), "") << "no hot letters outside the applications menu";
  }
  for (std::size_t i = 7; i < 11; ++i) EXPECT_TRUE(f.sh.m.popupItems[i].blank()) << i;
  EXPECT_EQ(f.line(11, 22, 39), "└" + rep("─", 16) + "┘");
  EXPECT_EQ(cellsNot(f, 12, 23, 40, kS), "");
  EXPECT_EQ(f.sh.m.itemCount[1], "07");
  EXPECT_EQ(f.sh.m.itemCount[0], "11");
  EXPECT_EQ(f.sh.m.applicationsFlag, 'N');
  EXPECT_EQ(f.sh.m.drawPos, "1422");  // the last line reached
}

TEST(MenuDraw, HelpAndExitPullDownsHoldOneItemAndBlankRows) {
  struct Case {
    void (*routine)(Shell&);
    const char* bar;
    std::string title;
    int col;
    Text<16> item;
  };
  const std::vector<Case> cases = {
      {muestraAyuda, "03", "      AYUDA       ", 42, kHelpItem},
      {muestraSalid, "04", "      SALIDA      ", 62, kExitItem},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bar);
    ShellFixture f;
    f.sh.m.barMenu = "01";
    muestraAplic(f.sh);
    f.sh.m.barMenu = c.bar;
    c.routine(f.sh);

    EXPECT_EQ(f.line(2, c.col, c.col + 17), c.title);
    EXPECT_EQ(cellsNot(f, 2, c.col, c.col + 17, kE), "");
    EXPECT_EQ(f.sh.m.popupItems[0], c.item);
    for (std::size_t i = 1; i < 11; ++i) EXPECT_TRUE(f.sh.m.popupItems[i].blank()) << "row " << i + 1;
    EXPECT_EQ(f.line(4, c.col, c.col + 17), "│" + c.item.str() + "│");
    EXPECT_EQ(f.line(5, c.col, c.col + 17), "└" + rep("─", 16) + "┘");
    EXPECT_EQ(f.sh.m.itemCount[static_cast<std::size_t>(c.bar[1] - '1')], "01");
    EXPECT_EQ(f.sh.m.applicationsFlag, 'N');
  }
}

TEST(MenuDraw, ExitPullDownShadowReachesTheLastColumn) {
  ShellFixture f;
  f.sh.m.barMenu = "04";
  muestraSalid(f.sh);
  for (int l = 3; l <= 5; ++l) EXPECT_EQ(f.attr(l, 80), kS) << "line " << l;
  EXPECT_EQ(cellsNot(f, 6, 63, 80, kS), "");
  EXPECT_NE(f.attr(6, 62), kS);
  EXPECT_NE(f.attr(7, 1), kS);  // nothing runs on past the end of line 6
  EXPECT_EQ(f.attr(2, 80), kAttrNormal);
}

TEST(MenuDraw, BarMenuRoutineFollowsBarMenu) {
  const std::vector<std::pair<const char*, int>> cases = {{"01", 2}, {"02", 22}, {"03", 42}, {"04", 62}};
  for (const auto& [bar, col] : cases) {
    SCOPED_TRACE(bar);
    ShellFixture f;
    f.sh.m.barMenu = bar;
    muestraBarMenu(f.sh);
    EXPECT_EQ(f.attr(2, col), kE);
    EXPECT_EQ(f.line(3, col, col), "┌");
    for (int other : {2, 22, 42, 62})
      if (other != col) EXPECT_EQ(f.attr(2, other), kAttrNormal) << other;
  }
}

TEST(MenuDraw, PullDownWithBlankFirstRowClosesUnderTheTopEdge) {
  ShellFixture f;
  f.sh.m.barMenu = "02";
  f.sh.m.itemCount[1] = "07";
  for (auto& r : f.sh.m.popupItems) r = "";
  f.sh.m.drawPos = "0322";
  sumaPopup(f.sh);
  EXPECT_EQ(f.sh.m.itemCount[1], "00");
  EXPECT_EQ(f.line(3, 22, 39), "┌" + rep("─", 16) + "┐");
  EXPECT_EQ(f.line(4, 22, 39), "└" + rep("─", 16) + "┘");
  EXPECT_EQ(cellsNot(f, 5, 23, 40, kS), "");
  EXPECT_EQ(f.line(6, 22, 40), std::string(19, ' '));
  EXPECT_EQ(f.sh.m.drawPos, "1422");
}

TEST(MenuDraw, EmptySubMenuIsTopAndBottomEdge) {
  ShellFixture f;
  f.sh.m.subCount = "05";
  muestraM00(f.sh);
  EXPECT_EQ(f.line(5, 23, 44), "┌" + rep("─", 20) + "┐");
  EXPECT_EQ(cellsNot(f, 5, 23, 44, kE), "");
  EXPECT_NE(f.attr(5, 45), kS);  // no shadow cell beside the top edge
  EXPECT_EQ(f.line(6, 23, 44), "└" + rep("─", 20) + "┘");
  EXPECT_EQ(f.attr(6, 23), kE);
  EXPECT_EQ(cellsNot(f, 6, 24, 44, kP), "");
  EXPECT_EQ(f.attr(6, 45), kS);
  EXPECT_EQ(cellsNot(f, 7, 25, 45, kS), "");
  EXPECT_NE(f.attr(7, 24), kS);
  EXPECT_EQ(f.sh.m.subCount, "00");
}

TEST(MenuDraw, SubMenuWithEightTexts) {
  ShellFixture f;
  for (int i = 0; i < 8; ++i) f.sh.m.subTexts[static_cast<std::size_t>(i)] = " Opcion " + std::to_string(i + 1);
  muestraM00(f.sh);
  for (int i = 0; i < 8; ++i) {
    const int l = 6 + i;
    SCOPED_TRACE(l);
    EXPECT_EQ(f.line(l, 23, 45), "│" + f.sh.m.subTexts[static_cast<std::size_t>(i)].str() + std::to_string(i + 1) + "│ ");
    EXPECT_EQ(f.attr(l, 23), kE);
    EXPECT_EQ(cellsNot(f, l, 24, 44, kP), "");
  }
  EXPECT_EQ(f.line(14, 23, 44), "└" + rep("─", 20) + "┘");
  for (int l = 6; l <= 14; ++l) EXPECT_EQ(f.attr(l, 45), kS) << "line " << l;
  EXPECT_EQ(cellsNot(f, 15, 25, 45, kS), "");
  EXPECT_NE(f.attr(15, 24), kS);
  EXPECT_NE(f.attr(16, 25), kS);
  EXPECT_EQ(f.sh.m.subCount, "08");
  EXPECT_EQ(f.sh.m.drawPos, "1523");
}

TEST(MenuDraw, TaskListWithEightRows) {
  ShellFixture f;
  for (int i = 0; i < 8; ++i) f.sh.m.taskRows[static_cast<std::size_t>(i)] = " Tarea " + std::to_string(i + 1);
  // Longer than the 25 shown characters: the rest is never shown.
  f.sh.m.taskRows[1] = " Facturas de clientes emitidas   PROG01";
  // Blank in the shown part but not after it: still a text line.
  f.sh.m.taskRows[2] = std::string(30, ' ') + "PROG03";
  f.sh.m.taskCount = "02";
  muestraM03(f.sh);

  EXPECT_EQ(f.line(6, 48, 75), "┌" + rep("─", 26) + "┐");
  EXPECT_NE(f.attr(6, 76), kS);
  for (int i = 0; i < 8; ++i) {
    const int l = 7 + i;
    SCOPED_TRACE(l);
    EXPECT_EQ(f.line(l, 48, 48), "│");
    EXPECT_EQ(f.line(l, 49, 73), f.sh.m.taskRows[static_cast<std::size_t>(i)].str().substr(0, 25));
    EXPECT_EQ(f.line(l, 74, 75), std::to_string(i + 1) + "│");
    EXPECT_EQ(f.attr(l, 48), kE);
    EXPECT_EQ(cellsNot(f, l, 49, 75, kP), "");
    EXPECT_EQ(cellsNot(f, l, 76, 77, kS), "");
  }
  EXPECT_EQ(f.line(8, 49, 73), " Facturas de clientes emi");
  EXPECT_EQ(f.line(9, 49, 73), std::string(25, ' '));
  EXPECT_EQ(f.line(15, 48, 75), "└" + rep("─", 26) + "┘");
  EXPECT_EQ(f.attr(15, 48), kE);
  EXPECT_EQ(cellsNot(f, 15, 76, 77, kS), "");
  EXPECT_EQ(cellsNot(f, 16, 50, 77, kS), "");
  EXPECT_NE(f.attr(16, 49), kS);
  EXPECT_NE(f.attr(16, 78), kS);
  EXPECT_EQ(f.sh.m.taskCount, "08");
  EXPECT_EQ(f.sh.m.drawPos, "1648");
}

TEST(MenuDraw, HighlightMovesFromComprasToTesoreria) {
  ShellFixture f;
  auto& m = f.sh.m;
  m.barMenu = "01";
  muestraAplic(f.sh);
  m.menuItem = "08";
  mayPopup1(f.sh);
  m.litItem = m.menuItem;
  EXPECT_EQ(f.line(11, 3, 18), " COMPRAS        ");
  EXPECT_EQ(cellsNot(f, 11, 3, 18, kSel), "");

  m.menuItem = "09";
  minPopup1(f.sh);
  mayPopup1(f.sh);
  m.litItem = m.menuItem;

  EXPECT_EQ(f.line(11, 3, 18), " coMpras        ");
  for (int c = 3; c <= 18; ++c) EXPECT_EQ(f.attr(11, c), c == 6 ? kE : kP) << "column " << c;
  EXPECT_EQ(f.line(12, 3, 18), " TESORERIA      ");
  EXPECT_EQ(cellsNot(f, 12, 3, 18, kSel), "");
  EXPECT_EQ(f.line(12, 2, 2), "│");  // the edges are left alone
  EXPECT_EQ(f.attr(12, 19), kP);
  EXPECT_EQ(m.popupItems[8], " tEsoreria      ");  // only the work text is upper-cased
  EXPECT_EQ(m.textWork, " TESORERIA               ");
  EXPECT_EQ(m.drawPos, "1203");

  // Back to normal shows the stored mixed case again, with its hot letter.
  minPopup1(f.sh);
  EXPECT_EQ(f.line(12, 3, 18), " tEsoreria      ");
  for (int c = 3; c <= 18; ++c) EXPECT_EQ(f.attr(12, c), c == 5 ? kE : kP) << "column " << c;
}

TEST(MenuDraw, ItemBackToNormalWithoutHotLetter) {
  // A separator of the applications menu, and items of the other menus.
  struct Case {
    const char* bar;
    const char* item;
    int line;
    int col;
  };
  const std::vector<Case> cases = {{"01", "06", 9, 3}, {"02", "01", 4, 23}, {"03", "01", 4, 43}, {"04", "01", 4, 63}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bar) + "/" + c.item);
    ShellFixture f;
    f.sh.m.barMenu = c.bar;
    muestraBarMenu(f.sh);
    const std::string stored = f.line(c.line, c.col, c.col + 15);
    f.sh.m.menuItem = c.item;
    mayPopup1(f.sh);
    EXPECT_EQ(cellsNot(f, c.line, c.col, c.col + 15, kSel), "");
    f.sh.m.litItem = c.item;
    minPopup1(f.sh);
    EXPECT_EQ(f.line(c.line, c.col, c.col + 15), stored);
    EXPECT_EQ(cellsNot(f, c.line, c.col, c.col + 15, kP), "");
  }
}

TEST(MenuDraw, ItemOutsideTheTableDrawsNothing) {
  ShellFixture f;
  f.sh.m.barMenu = "01";
  muestraAplic(f.sh);
  const ScreenMemory before = f.rt.screen;
  const Digits<4> pos = f.sh.m.drawPos;

  f.sh.m.litItem = "00";  // nothing highlighted since start-up
  minPopup1(f.sh);
  EXPECT_TRUE(f.rt.screen == before);
  EXPECT_EQ(f.sh.m.drawPos, pos);

  for (const char* n : {"00", "12", "99"}) {
    SCOPED_TRACE(n);
    f.sh.m.menuItem = n;
    mayPopup1(f.sh);
    f.sh.m.litItem = n;
    minPopup1(f.sh);
    f.sh.m.subLitItem = std::string_view(n) == "00" ? "11" : n;
    minPopup2(f.sh);
    EXPECT_TRUE(f.rt.screen == before);
  }
}

TEST(MenuDraw, SubMenuItemBackToNormalAtTheCallersColumn) {
  ShellFixture f;
  auto& m = f.sh.m;
  m.subTexts[0] = " Clientes";
  m.subTexts[1] = " Proveedores";
  m.subTexts[2] = " Informes";
  muestraM00(f.sh);
  f.rt.screen.display(8, 24, " INFORMES          ", kSel);  // as if item 3 were selected
  m.drawPos = "1524";
  m.subLitItem = "03";
  minPopup2(f.sh);
  EXPECT_EQ(f.line(8, 23, 44), "│ Informes          3│");
  EXPECT_EQ(cellsNot(f, 8, 24, 42, kP), "");
  EXPECT_EQ(m.drawPos, "0824");
  EXPECT_EQ(m.textWork, " Informes                ");
}

TEST(TextUpper, LettersBecomeCapitalsAndTheRestStays) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" tEsoreria ", " TESORERIA "},
      {"az{`@[AZ09", "AZ{`@[AZ09"},
      {"a\xA4\x81\xC4z", "A\xA5\x9A\xC4Z"},  // ñ -> Ñ, ü -> Ü; box characters stay
      {"Modificaci\xA2n", "MODIFICACION"},      // ó has no capital in the page: O
      {"\xA0\xA1\xA3\x82\x87", "AIU\x90\x80"},
  };
  for (const auto& [in, want] : cases) {
    std::string s = in;
    toUpper(s.data(), s.size());
    EXPECT_EQ(s, want);
  }
  std::string part = "abcd";
  toUpper(part.data(), 2);
  EXPECT_EQ(part, "ABcd");
}

}  // namespace
}  // namespace vantm
