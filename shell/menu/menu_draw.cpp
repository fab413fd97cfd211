// The menu bar titles, the three kinds of framed menu box and the item highlight.
//
// A title routine writes its bar title emphasised over line 2, loads the menu's texts into
// POPUP-ITEMS and draws the pull-down under the title. The boxes are drawn line by line from
// their text tables: the box closes at the first blank text (or after the last row), and the
// non-blank texts are counted into the count that the menu loops use as the number of
// selectable lines. DRAW-POS is the drawing position throughout and is left at the last line
// reached. Boxes are drawn over whatever the screen shows; nothing here erases them.
#include "menu/menu_draw.h"

#include <utility>

#include <string>
#include <string_view>

#include "runtime/cp437.h"
#include "start/fills.h"

namespace vantm {

const std::array<Text<16>, 7> kUtilityItems = {
    Text<16>{" Calculadora    "}, Text<16>{" Escritorio     "}, Text<16>{" Editor         "},
    Text<16>{" Version        "}, Text<16>{" Copia archivo  "}, Text<16>{" Directorios    "},
    Text<16>{" Comando externo"}};
const Text<16> kHelpItem{"  Indice        "};
const Text<16> kExitItem{"  Confirma      "};

namespace {

constexpr const cp437::BoxChars& kBox = cp437::kSingleBox;

// The selection colours: bright white on green.
constexpr std::uint8_t kAttrSelected = 0x2F;

// DRAW-POS: two digits of line, then two digits of column. Each part is a two-digit field of
// its own, so a part wraps within its two digits and never carries into the other.
int posLine(const Digits<4>& p) { return static_cast<int>(p.value() / 100); }
int posCol(const Digits<4>& p) { return static_cast<int>(p.value() % 100); }
void setPos(Digits<4>& p, int line, int col) {
  Digits<2> l;
  Digits<2> c;
  l.set(line);
  c.set(col);
  p.set(static_cast<std::int64_t>(l.value() * 100 + c.value()));
}
void setLine(Digits<4>& p, int line) { setPos(p, line, posCol(p)); }
void setCol(Digits<4>& p, int col) { setPos(p, posLine(p), col); }

std::string horizontals(std::size_t n) { return std::string(n, kBox.horizontal); }

// The top edge of a box `width` columns wide, corners included.
std::string topEdge(std::size_t width) { return kBox.topLeft + horizontals(width - 2) + kBox.topRight; }
// The bottom edge after its corner: the horizontals and the bottom-right corner.
std::string bottomRest(std::size_t width) { return horizontals(width - 2) + kBox.bottomRight; }

std::string one(char ch) { return std::string(1, ch); }

// Pull-down box, 18 columns wide, a shadow column on its right.
ScreenRecord popupTop() {
  ScreenRecord r;
  r.next(topEdge(18), Rendering::Emphasised).next(" ", Rendering::Shadow);
  return r;
}
ScreenRecord popupSide(std::string_view text) {
  ScreenRecord r;
  r.next(one(kBox.vertical), Rendering::Emphasised)
      .next(std::string(text), Rendering::Plain)
      .next(one(kBox.vertical), Rendering::Plain)
      .next(" ", Rendering::Shadow);
  return r;
}
ScreenRecord popupBottom() {
  ScreenRecord r;
  r.next(one(kBox.bottomLeft), Rendering::Plain).next(bottomRest(18), Rendering::Plain).next(" ", Rendering::Shadow);
  return r;
}
// One line below and one column right of the record's position.
ScreenRecord popupShadow() {
  ScreenRecord r;
  r.rel(1, 1, std::string(18, ' '), Rendering::Shadow);
  return r;
}

// The sub-menu and task-list boxes: rows numbered with their last digit, no shadow cell
// beside the top edge, the bottom-left corner emphasised, the shadow line one line below and
// two columns right of the record's position.
struct NumberedBox {
  int line, col;      // the top-left corner
  int width;          // 22 for the sub-menu, 28 for the task list
  int shadowCells;    // beside each side and the bottom edge: 1 and 2
  int shadowLine;     // the length of the shadow line: 21 and 28
};
constexpr NumberedBox kSubBox{5, 23, 22, 1, 21};
constexpr NumberedBox kTaskBox{6, 48, 28, 2, 28};

ScreenRecord numberedTop(const NumberedBox& b) {
  ScreenRecord r;
  r.next(topEdge(b.width), Rendering::Emphasised);
  return r;
}
ScreenRecord numberedSide(const NumberedBox& b, std::string_view text, char digit) {
  ScreenRecord r;
  r.next(one(kBox.vertical), Rendering::Emphasised)
      .next(std::string(text), Rendering::Plain)
      .next(one(digit), Rendering::Plain)
      .next(one(kBox.vertical), Rendering::Plain)
      .next(std::string(static_cast<std::size_t>(b.shadowCells), ' '), Rendering::Shadow);
  return r;
}
ScreenRecord numberedBottom(const NumberedBox& b) {
  ScreenRecord r;
  r.next(one(kBox.bottomLeft), Rendering::Emphasised)
      .next(bottomRest(b.width), Rendering::Plain)
      .next(std::string(static_cast<std::size_t>(b.shadowCells), ' '), Rendering::Shadow);
  return r;
}
ScreenRecord numberedShadow(const NumberedBox& b) {
  ScreenRecord r;
  r.rel(1, 2, std::string(static_cast<std::size_t>(b.shadowLine), ' '), Rendering::Shadow);
  return r;
}

void showAt(Shell& sh, const ScreenRecord& r) {
  displayRecord(sh.rt.screen, r, posLine(sh.m.drawPos), posCol(sh.m.drawPos));
}

// The bar title: 18 characters at line 2 from the title's first column, emphasised.
void showTitle(Shell& sh, std::string_view title, int col) {
  ScreenRecord r;
  r.own(2, col, std::string(title), Rendering::Emphasised);
  displayRecord(sh.rt.screen, r, 0, 0);
}

// POPUP-ITEMS <- the given texts from row 1 on, spaces in every row after them.
template <std::size_t N>
void loadPopupItems(Shell& sh, const std::array<Text<16>, N>& texts) {
  for (std::size_t i = 0; i < sh.m.popupItems.size(); ++i) sh.m.popupItems[i] = i < N ? texts[i].view() : std::string_view{};
}

// The ITEM-COUNT entry named by the last digit of BAR-MENU; none when that digit names no
// bar menu.
Digits<2>* itemCountEntry(MenuState& m) {
  int d = m.barMenu.at1(2) - '0';
  if (d < 1 || d > static_cast<int>(m.itemCount.size())) return nullptr;
  return &m.itemCount[static_cast<std::size_t>(d - 1)];
}

// APP-HOT-OFFSET of application entry n when it is "01" or more (compared as characters),
// else 0: no hot letter is drawn for that entry.
int hotOffset(const MenuState& m, int n) {
  std::string_view e = m.applicationTable[static_cast<std::size_t>(n - 1)].view();
  std::string_view off = e.substr(1, 2);
  if (off < std::string_view("01")) return 0;
  return static_cast<int>(Digits<2>(off).value());
}

// The hot letter of application entry n as one character at the cursor, in the title
// rendering; the cursor is put at DRAW-POS first.
void showHotLetter(Shell& sh, int n) {
  auto& scr = sh.rt.screen;
  scr.setCursor(posLine(sh.m.drawPos), posCol(sh.m.drawPos));
  scr.display(scr.cursorLine(), scr.cursorCol(), one(sh.m.appHotLetter(n)), Rendering::Emphasised);
}

// The pull-down column of the current bar menu: 3, 23, 43, 63.
int pullDownCol(const MenuState& m) { return 20 * (static_cast<int>(m.barMenu.value()) - 1) + 3; }

}  // namespace

void muestraAplic(Shell& sh) {
  showTitle(sh, "   APLICACIONES   ", 2);
  loadPopupItems(sh, sh.m.applicationItems);
  setPos(sh.m.drawPos, 3, 2);
  sh.m.applicationsFlag = 'S';
  sumaPopup(sh);
  sh.m.applicationsFlag = 'N';
}

void muestraUtili(Shell& sh) {
  showTitle(sh, "    UTILIDADES    ", 22);
  loadPopupItems(sh, kUtilityItems);
  setPos(sh.m.drawPos, 3, 22);
  sumaPopup(sh);
}

void muestraAyuda(Shell& sh) {
  showTitle(sh, "      AYUDA       ", 42);
  loadPopupItems(sh, std::array<Text<16>, 1>{kHelpItem});
  setPos(sh.m.drawPos, 3, 42);
  sumaPopup(sh);
}

void muestraSalid(Shell& sh) {
  showTitle(sh, "      SALIDA      ", 62);
  loadPopupItems(sh, std::array<Text<16>, 1>{kExitItem});
  setPos(sh.m.drawPos, 3, 62);
  sumaPopup(sh);
}

void muestraBarMenu(Shell& sh) {
  const auto& bar = sh.m.barMenu;
  if (bar == "01") {
    muestraAplic(sh);
  } else if (bar == "02") {
    muestraUtili(sh);
  } else if (bar == "03") {
    muestraAyuda(sh);
  } else if (bar == "04") {
    muestraSalid(sh);
  }
}

void sumaPopup(Shell& sh) {
  auto& m = sh.m;
  const int boxCol = posCol(m.drawPos);
  showAt(sh, popupTop());
  bool boxClosed = false;
  Digits<2>* count = itemCountEntry(m);
  for (int rowIndex = 1; rowIndex < 12; ++rowIndex) {
    setLine(m.drawPos, posLine(m.drawPos) + 1);
    if (rowIndex == 1 && count) *count = "00";
    if (!m.popupItems[static_cast<std::size_t>(rowIndex - 1)].blank()) {
      if (count) count->add(1);
      fillPopupSide(sh, rowIndex);
      showAt(sh, popupSide(sh.sd.popupSide.view()));
      int offset = m.applicationsFlag == 'S' ? hotOffset(m, rowIndex) : 0;
      if (offset > 0) {
        // The item text starts one column right of the left edge.
        setCol(m.drawPos, boxCol + offset + 1);
        showHotLetter(sh, rowIndex);
        setCol(m.drawPos, boxCol);
      }
    } else if (!boxClosed) {
      showAt(sh, popupBottom());
      showAt(sh, popupShadow());
      boxClosed = true;
    }
  }
  if (!boxClosed) {
    setLine(m.drawPos, posLine(m.drawPos) + 1);
    showAt(sh, popupBottom());
    showAt(sh, popupShadow());
  }
}

// The sub-menu and task-list tables are cleared before they are loaded and hold at most
// eight rows, so a blank row is always met and the bottom edge always drawn in the loop.
// `blank(row)` tells a blank row (the whole row counts), `side(row)` fills the side record's
// text and digit and returns them.
template <typename Blank, typename Side>
void drawNumberedBox(Shell& sh, const NumberedBox& box, Digits<2>& count, Blank blank, Side side) {
  auto& m = sh.m;
  displayRecord(sh.rt.screen, numberedTop(box), box.line, box.col);
  setPos(m.drawPos, box.line, box.col);
  count = "00";
  bool boxClosed = false;
  for (int rowIndex = 1; rowIndex < 11; ++rowIndex) {
    setLine(m.drawPos, posLine(m.drawPos) + 1);
    if (!blank(rowIndex)) {
      count.add(1);
      const auto [text, digit] = side(rowIndex);
      showAt(sh, numberedSide(box, text, digit));
    } else if (!boxClosed) {
      showAt(sh, numberedBottom(box));
      showAt(sh, numberedShadow(box));
      boxClosed = true;
    }
  }
}

void muestraM00(Shell& sh) {
  drawNumberedBox(
      sh, kSubBox, sh.m.subCount, [&](int row) { return sh.m.subTexts[static_cast<std::size_t>(row - 1)].blank(); },
      [&](int row) {
        fillSubSide(sh, row);
        return std::pair<std::string_view, char>(sh.sd.subSideText.view(), sh.sd.subSideDigit);
      });
}

void muestraM03(Shell& sh) {
  // The whole row counts, though only its first 25 characters are shown.
  drawNumberedBox(
      sh, kTaskBox, sh.m.taskCount, [&](int row) { return sh.m.taskRows[static_cast<std::size_t>(row - 1)].blank(); },
      [&](int row) {
        fillTaskSide(sh, row);
        return std::pair<std::string_view, char>(sh.sd.taskSideText.view(), sh.sd.taskSideDigit);
      });
}

// An item number outside the table draws nothing: there is no such item to show.
void mayPopup1(Shell& sh) {
  auto& m = sh.m;
  const int item = static_cast<int>(m.menuItem.value());
  if (item < 1 || item > static_cast<int>(m.popupItems.size())) return;
  setPos(m.drawPos, item + 3, pullDownCol(m));
  m.textWork = m.popupItems[static_cast<std::size_t>(item - 1)].view();
  // Only the work text is upper-cased; POPUP-ITEMS keeps the stored case.
  toUpper(m.textWork.data(), m.textWork.size());
  sh.opStatus = 0;
  fillItemSelected(sh);
  sh.rt.screen.display(posLine(m.drawPos), posCol(m.drawPos), sh.sd.itemSelected.view(), kAttrSelected);
}

void minPopup1(Shell& sh) {
  auto& m = sh.m;
  if (m.litItem == "00") return;  // nothing has been highlighted yet
  const int item = static_cast<int>(m.litItem.value());
  if (item < 1 || item > static_cast<int>(m.popupItems.size())) return;
  setPos(m.drawPos, item + 3, pullDownCol(m));
  m.textWork = m.popupItems[static_cast<std::size_t>(item - 1)].view();
  fillItemNormal(sh);
  // The attributes of the items inside the pull-down box.
  sh.rt.screen.display(posLine(m.drawPos), posCol(m.drawPos), sh.sd.itemNormal.view(), Rendering::Plain);
  if (m.barMenu == "01") {
    const int offset = hotOffset(m, item);
    if (offset > 0) {
      const int col = posCol(m.drawPos);
      setCol(m.drawPos, col + offset);
      showHotLetter(sh, item);
      setCol(m.drawPos, col);
    }
  }
}

void minPopup2(Shell& sh) {
  auto& m = sh.m;
  const int item = static_cast<int>(m.subLitItem.value());
  if (item < 1 || item > static_cast<int>(m.subTexts.size())) return;
  setLine(m.drawPos, item + 5);
  m.textWork = m.subTexts[static_cast<std::size_t>(item - 1)].view();
  fillSubNormal(sh);
  sh.rt.screen.display(posLine(m.drawPos), posCol(m.drawPos), sh.sd.subNormal.view(), Rendering::Plain);
}

}  // namespace vantm
