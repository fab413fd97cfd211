// Cursor and mouse: the text cursor off and on, the mouse on (pointer at its home) and off,
// and VE-MOUSE, which turns a click on the menu screen into the key it stands for.
#include "input/mouse.h"

#include "end/ending.h"

namespace vantm {

void cursorOff(Shell& sh) { sh.rt.screen.setCursorVisible(false); }

void cursorOn(Shell& sh) { sh.rt.screen.setCursorVisible(true); }

void mouseSet(Shell& sh) {
  sh.rt.console.setMouse(true);
  sh.rt.mouseOn = true;
  // Mouse presses and releases end an entry.
  sh.rt.keys.apply(3, kTypeSpecial, skey::MousePress, 2);
  const std::string_view home = sh.m.mouseHome.view();
  sh.m.mousePositionRow = static_cast<std::uint16_t>(Digits<2>(home.substr(0, 2)).value());
  sh.m.mousePositionCol = static_cast<std::uint16_t>(Digits<2>(home.substr(2, 2)).value());
}

void mouseUnset(Shell& sh) {
  sh.rt.console.setMouse(false);
  sh.rt.mouseOn = false;
}

void veMouse(Shell& sh) {
  MenuState& m = sh.m;
  const int row = m.mouseEventRow;
  const int col = m.mouseEventCol;
  if (row == 0 && col == 1) finalFin(sh);
  if (row == 1) {
    // The menu bar: its four titles, 20 columns each.
    m.mouseKey = col <= 19 ? 'A' : col <= 39 ? 'U' : col <= 59 ? 'Y' : 'D';
  } else {
    // In this order, a later match replacing an earlier one.
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    auto digit = [](int d) { return static_cast<char>('0' + d); };
    const bool apps = m.barMenu == "01";
    if (in(col, 0, 19) && apps && in(row, 3, 13)) m.mouseKey = m.appHotLetter(row - 2);
    if (in(col, 23, 42) && apps && in(row, 5, 13)) m.mouseKey = digit(row - 4);
    if (in(col, 48, 73) && apps && in(row, 6, 14)) m.mouseKey = digit(row - 5);
    // The utilities box has seven item lines (rows 3-9): its last item, "Comando externo",
    // is clicked as the others are.
    if (in(col, 22, 37) && m.barMenu == "02" && in(row, 3, 9)) m.mouseKey = digit(row - 2);
    if (in(col, 42, 57) && m.barMenu == "03" && row == 3) m.mouseKey = '1';
    if (in(col, 62, 77) && m.barMenu == "04" && row == 3) m.mouseKey = '1';
  }
  // VE-MOUSE-90: a click that stands for a key is taken as that key typed.
  if (m.mouseKey != ' ') {
    m.answer = m.mouseKey;
    sh.in.keyStatus.type = kTypeFunction;
  }
}

}  // namespace vantm
