// The menu loop: one dispatch over the states of the menu, applications, utilities and
// idle-time-out routines. See menu_loop.h for the transitions.
#include "menu/menu_loop.h"

#include <array>
#include <cstring>
#include <optional>

#include "apps/params.h"
#include "apps/tasks.h"
#include "desk/desk.h"
#include "end/ending.h"
#include "help/help.h"
#include "input/key_eval.h"
#include "input/mouse.h"
#include "menu/menu_draw.h"
#include "runtime/cp437.h"
#include "runtime/field.h"
#include "screen/sif_show.h"
#include "screen/slots.h"
#include "start/fills.h"

namespace vantm {

namespace {

constexpr std::uint8_t kSelectedAttr = 0x2F;
constexpr char kBoxHorizontal = cp437::kSingleBox.horizontal;  // a separator line

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Display of one character of a data field at the cursor: it carries no colour of its own,
// so the cell keeps its attribute.
void displayCharAtCursor(Shell& sh, int line, int col, char ch) {
  auto& s = sh.rt.screen;
  s.setCursor(line, col);
  int row = s.cursorLine() - 1;
  int c = s.cursorCol() - 1;
  s.setCell(row, c, static_cast<std::uint8_t>(ch), s.attrAt(row, c));
  s.setEnd(line, col + 1);
}

// The one-character wait of a menu level: starts blank, so a stale answer never acts.
void menuWait(Shell& sh, int col) {
  sh.rt.entryTimeoutTenths = static_cast<int>(sh.m.idleTimeout.value());
  sh.m.answer = ' ';
  EntrySpec spec;
  spec.line = 24;
  spec.col = col;
  spec.startBlank = true;
  spec.keepCells = true;
  sh.rt.screen.setCursor(24, col);
  sh.in.keyStatus = acceptField(sh.rt, &sh.m.answer, 1, spec);
}

bool escOrExit(const KeyStatus& k) {
  return k.code == fkey::Esc || (k.type == kTypeFunction && (k.code == fkey::AltF4 || k.code == fkey::F10));
}

// POPUP-ITEMS entry n followed by 9 spaces; an entry beyond the eleven is blank.
void popupTextWork(Shell& sh, std::uint64_t n) {
  if (n >= 1 && n <= 11)
    sh.m.textWork = sh.m.popupItems[n - 1].view();
  else
    sh.m.textWork = "";
}

std::uint64_t itemCountOfBar(const Shell& sh) {
  auto b = sh.m.barMenu.value();
  return (b >= 1 && b <= 4) ? sh.m.itemCount[b - 1].value() : 0;
}

void showIndicator(Shell& sh) { showSelectionIndicator(sh); }

// Accepts a digit typed at a sub-menu or task-list wait as a position. Position 0 lies
// outside both tables: a typed "0" is taken as no choice (the wait highlights the same item
// again), so nothing outside the tables is drawn or started.
bool isPositionDigit(char c) { return c >= '1' && c <= '9'; }

// One step of a position: up wraps to the last item only when it falls below "01", down
// wraps to "01" only when it passes the count (a position typed beyond the count steps back
// down line by line). With no items the position stays at "01", since there is nothing to
// move to.
void stepPosition(Digits<2>& pos, const Digits<2>& count, int delta) {
  auto n = static_cast<std::int64_t>(count.value());
  if (n == 0) {
    pos = "01";
    return;
  }
  auto v = static_cast<std::int64_t>(pos.value()) + delta;
  if (delta < 0 && v < 1) v = n;
  if (delta > 0 && v > n) v = 1;
  pos.set(v);
}

}  // namespace

std::string_view toString(MenuStep s) {
  switch (s) {
    case MenuStep::StartPopup: return "START-POPUP";
    case MenuStep::AccPopup: return "ACC-POPUP";
    case MenuStep::AccPopupT: return "ACC-POPUP-T";
    case MenuStep::AccPopup1: return "ACC-POPUP1";
    case MenuStep::AccPopup1Ac: return "ACC-POPUP1-AC";
    case MenuStep::AccPopup1AcT: return "ACC-POPUP1-AC-T";
    case MenuStep::VePopup: return "VE-POPUP";
    case MenuStep::EvaluaPopup: return "EVALUA-POPUP";
    case MenuStep::EvaluaPopup10: return "EVALUA-POPUP-10";
    case MenuStep::AccAplicaciones: return "ACC-APLICACIONES";
    case MenuStep::AccAplicaciones2: return "ACC-APLICACIONES-2";
    case MenuStep::AccAplic2: return "ACC-APLIC-2";
    case MenuStep::AccAplic2Ac: return "ACC-APLIC-2-AC";
    case MenuStep::AccAplic20Ac: return "ACC-APLIC-20-AC";
    case MenuStep::AccAplic20AcT: return "ACC-APLIC-20-AC-T";
    case MenuStep::AccAplicaciones3: return "ACC-APLICACIONES-3";
    case MenuStep::AccAplic3: return "ACC-APLIC-3";
    case MenuStep::AccAplic3Ac: return "ACC-APLIC-3-AC";
    case MenuStep::AccAplic3Tm: return "ACC-APLIC-3-TM";
    case MenuStep::AccAplic3TmT: return "ACC-APLIC-3-TM-T";
    case MenuStep::Directo: return "DIRECTO";
    case MenuStep::ChainProg: return "CHAIN-PROG";
    case MenuStep::RestauraPop2: return "RESTAURA-POP2";
    case MenuStep::RestauraPop3: return "RESTAURA-POP3";
    case MenuStep::AccUtilitarios: return "ACC-UTILITARIOS";
    case MenuStep::AccAyuda: return "ACC-AYUDA";
    case MenuStep::AccSalida: return "ACC-SALIDA";
    case MenuStep::ATurbo: return "A-TURBO";
    case MenuStep::RtimeOut: return "RTIME-OUT";
    case MenuStep::RtimeOut90: return "RTIME-OUT-90";
    case MenuStep::FinalFin: return "FINAL-FIN";
  }
  return "?";
}

void buscaOp(Shell& sh) {
  sh.m.foundItem = "00";
  for (int i = 1; i <= 11; ++i) {
    sh.m.searchIndex.set(i);
    if (sh.m.appHotLetter(i) == sh.m.answer) {
      sh.m.foundItem = sh.m.searchIndex;
      return;
    }
  }
}

// ACC-APLIC-2 steps 1-4: the current sub-menu item selected.
static void drawSubSelected(Shell& sh) {
  auto& m = sh.m;
  m.drawPos.at1(3) = '2';
  m.drawPos.at1(4) = '4';
  Digits<2> line;
  line.set(static_cast<std::int64_t>(m.subItem.value()) + 5);
  m.drawPos.at1(1) = line.at1(1);
  m.drawPos.at1(2) = line.at1(2);
  auto n = m.subItem.value();
  m.textWork = (n >= 1 && n <= 10) ? m.subTexts[n - 1].view() : std::string_view();
  toUpper(m.textWork.data(), 25);
  sh.opStatus = 0;
  fillSubSelected(sh);
  auto pos = parsePos(m.drawPos.view());
  sh.rt.screen.display(pos.line, pos.col, sh.sd.subSelected.view(), kSelectedAttr);
}

void accAplic2Draw(Shell& sh) {
  drawSubSelected(sh);
  sh.m.subLitItem = sh.m.subItem;
}

void accAplic3Draw(Shell& sh) {
  auto& m = sh.m;
  m.drawPos.at1(3) = '4';
  m.drawPos.at1(4) = '9';
  Digits<2> line;
  line.set(static_cast<std::int64_t>(m.taskItem.value()) + 6);
  m.drawPos.at1(1) = line.at1(1);
  m.drawPos.at1(2) = line.at1(2);
  auto n = m.taskItem.value();
  m.textWork = (n >= 1 && n <= 10) ? m.taskRows[n - 1].view().substr(0, 25) : std::string_view();
  toUpper(m.textWork.data(), 25);
  sh.opStatus = 0;
  fillTaskSelected(sh);
  auto pos = parsePos(m.drawPos.view());
  sh.rt.screen.display(pos.line, pos.col, sh.sd.taskSelected.view(), kSelectedAttr);
}

void minPopup3(Shell& sh) {
  auto& m = sh.m;
  Digits<2> line;
  line.set(static_cast<std::int64_t>(m.taskLitItem.value()) + 6);
  m.drawPos.at1(1) = line.at1(1);
  m.drawPos.at1(2) = line.at1(2);
  auto n = m.taskLitItem.value();
  m.textWork = (n >= 1 && n <= 10) ? m.taskRows[n - 1].view().substr(0, 25) : std::string_view();
  fillTaskNormal(sh);
  auto pos = parsePos(m.drawPos.view());
  sh.rt.screen.display(pos.line, pos.col, sh.sd.taskNormal.view(), Rendering::Plain);
}

namespace {

// One state: does its work and names the state that follows.
class Loop {
 public:
  explicit Loop(Shell& sh) : sh_(sh), m_(sh.m) {}

  MenuStep step(MenuStep s) {
    switch (s) {
      case MenuStep::StartPopup: return startPopup();
      case MenuStep::AccPopup: return accPopup();
      case MenuStep::AccPopupT: return accPopupT();
      case MenuStep::AccPopup1: return accPopup1();
      case MenuStep::AccPopup1Ac: return accPopup1Ac();
      case MenuStep::AccPopup1AcT: return accPopup1AcT();
      case MenuStep::VePopup: return vePopup();
      case MenuStep::EvaluaPopup: return evaluaPopup();
      case MenuStep::EvaluaPopup10: return evaluaPopup10();
      case MenuStep::AccAplicaciones: return accAplicaciones();
      case MenuStep::AccAplicaciones2: return accAplicaciones2();
      case MenuStep::AccAplic2: return accAplic2();
      case MenuStep::AccAplic2Ac: return MenuStep::AccAplic20Ac;
      case MenuStep::AccAplic20Ac: return accAplic20Ac();
      case MenuStep::AccAplic20AcT: return accAplic20AcT();
      case MenuStep::AccAplicaciones3: return accAplicaciones3();
      case MenuStep::AccAplic3: return accAplic3();
      case MenuStep::AccAplic3Ac: return accAplic3Ac();
      case MenuStep::AccAplic3Tm: return accAplic3Tm();
      case MenuStep::AccAplic3TmT: return accAplic3TmT();
      case MenuStep::Directo: return doDirecto();
      case MenuStep::ChainProg: return doChainProg();
      case MenuStep::RestauraPop2: return restauraPop2();
      case MenuStep::RestauraPop3: return restauraPop3();
      case MenuStep::AccUtilitarios: return accUtilitarios();
      case MenuStep::AccAyuda: return accAyuda();
      case MenuStep::AccSalida: return accSalida();
      case MenuStep::ATurbo: return aTurbo();
      case MenuStep::RtimeOut: return rtimeOut();
      case MenuStep::RtimeOut90: return rtimeOut90();
      case MenuStep::FinalFin: finalFin(sh_);
    }
    finalFin(sh_);
  }

 private:
  Shell& sh_;
  MenuState& m_;

  const KeyStatus& key() const { return sh_.in.keyStatus; }

  // A menu wait: the one-character entry at line 24, column `col`, with the wait's resume
  // point and help topic; a key that is not the field terminator goes through RTIME-OUT.
  MenuStep wait(std::uint8_t resumePoint, const char* topic, int col, MenuStep evaluation) {
    m_.resumePoint = resumePoint;
    m_.helpTopic = topic;
    menuWait(sh_, col);
    if (key().type != kTypeTerminator) return MenuStep::RtimeOut;
    return evaluation;
  }

  // A click at a menu wait: the mouse event read (function 67) and turned into the key it
  // stands for, if any.
  void clickToKey() {
    m_.mouseFunction = 67;
    readMouseEvent(sh_);
    m_.mouseKey = ' ';
    veMouse(sh_);
  }

  // The keys that mean the same at every menu wait: the exit keys open the exit menu; help,
  // calendar and calculator run and the wait begins again at `back`.
  std::optional<MenuStep> waitKeys(const KeyStatus& k, char helpLevel, MenuStep back) {
    if (escOrExit(k)) {
      m_.barMenu = "04";
      return MenuStep::EvaluaPopup10;
    }
    if (k.type != kTypeFunction) return std::nullopt;
    switch (k.code) {
      case fkey::F1:
        m_.helpLevel = helpLevel;
        dispHelp(sh_);
        return back;
      case fkey::F6: rCalendario(sh_); return back;
      case fkey::F9: rCalculadora(sh_); return back;
      default: return std::nullopt;
    }
  }

  void paintBackground() {
    showSif(sh_, "VANTM.SIF");
    fillStatusLines(sh_);
    displayStatusLines(sh_);
  }

  // ---- menu bar and pull-down ----

  MenuStep startPopup() {
    paintBackground();
    showIndicator(sh_);
    for (auto& t : m_.popupItems) t = "";
    muestraAplic(sh_);
    mouseSet(sh_);
    return MenuStep::AccPopup;
  }

  MenuStep accPopup() {
    showIndicator(sh_);
    if (m_.waitKeys != 'S') return MenuStep::AccPopup1;
    return wait(1, "0010", 39, MenuStep::AccPopupT);
  }

  MenuStep accPopupT() {
    const auto& k = key();
    if (auto next = waitKeys(k, '1', MenuStep::AccPopup)) return *next;
    if (k.type == kTypeSpecial && k.code == skey::MousePress) {
      clickToKey();
      if (isDigit(m_.mouseKey)) {
        m_.menuItem.set(m_.mouseKey - '0');
        mayPopup1(sh_);
        m_.litItem = m_.menuItem;
        return MenuStep::VePopup;
      }
    }
    if (key().type == kTypeSpecial) {
      m_.moveCode = key().code;
      return MenuStep::EvaluaPopup;
    }
    if (m_.answer == ' ') return MenuStep::AccPopup1;
    return MenuStep::ATurbo;
  }

  MenuStep accPopup1() {
    mayPopup1(sh_);
    m_.litItem = m_.menuItem;
    return MenuStep::AccPopup1Ac;
  }

  MenuStep accPopup1Ac() {
    showIndicator(sh_);
    if (m_.waitKeys != 'S') {
      m_.answer = sh_.sur.lastItem()[0];
      return MenuStep::VePopup;
    }
    return wait(2, "0015", 40, MenuStep::AccPopup1AcT);
  }

  MenuStep accPopup1AcT() {
    const auto& k = key();
    if (auto next = waitKeys(k, '2', MenuStep::AccPopup1Ac)) return *next;
    if (k.type == kTypeSpecial && k.code == skey::MousePress) {
      clickToKey();
      if (isDigit(m_.mouseKey) && m_.barMenu > "01") {
        minPopup1(sh_);
        m_.menuItem.set(m_.mouseKey - '0');
        mayPopup1(sh_);
        m_.litItem = m_.menuItem;
        return MenuStep::VePopup;
      }
    }
    if (key().type == kTypeSpecial) {
      m_.moveCode = key().code;
      if (m_.moveCode == skey::Left || m_.moveCode == skey::Right) return MenuStep::EvaluaPopup;
      moveItem(m_.moveCode);
      minPopup1(sh_);
      return MenuStep::AccPopup1;
    }
    if (m_.answer == ' ') return MenuStep::VePopup;
    return MenuStep::ATurbo;
  }

  // The item move of the pull-down: wrap-around and one step over a separator ("─" both
  // ways, "-" only upwards).
  void moveItem(std::uint8_t code) {
    auto count = static_cast<std::int64_t>(itemCountOfBar(sh_));
    auto item = static_cast<std::int64_t>(m_.menuItem.value());
    if (code == skey::Up) {
      --item;
      if (item < 1) item = count;
      popupTextWork(sh_, static_cast<std::uint64_t>(item < 0 ? 0 : item));
      if (m_.textWork.c[0] == kBoxHorizontal || m_.textWork.c[0] == '-') --item;
      // A separator on the first line would leave no item: wrap to the last one.
      if (item < 1) item = count < 1 ? 1 : count;
    } else if (code == skey::Down) {
      ++item;
      popupTextWork(sh_, static_cast<std::uint64_t>(item));
      if (m_.textWork.c[0] == kBoxHorizontal) ++item;
      if (item > count) item = 1;
    }
    m_.menuItem.set(item);
  }

  MenuStep vePopup() {
    mayPopup1(sh_);
    sh_.slots.screenSlot = 1;
    readS4(sh_);
    auto b = m_.barMenu.value();
    if (b == 2) return MenuStep::AccUtilitarios;
    if (b == 3) return MenuStep::AccAyuda;
    if (b == 4) return MenuStep::AccSalida;
    return MenuStep::AccAplicaciones;
  }

  MenuStep evaluaPopup() {
    auto code = m_.moveCode;
    auto b = static_cast<std::int64_t>(m_.barMenu.value());
    if (code == skey::Left) b -= 1;
    if (code == skey::Up || code == skey::Down) return MenuStep::AccPopup1;
    if (code == skey::Right) b += 1;
    if (b < 1) b = 4;
    if (b > 4) b = 1;
    m_.barMenu.set(b);
    return MenuStep::EvaluaPopup10;
  }

  MenuStep evaluaPopup10() {
    m_.menuItem = "01";
    paintBackground();
    auto home = parsePos(m_.mouseHome.view());
    m_.mousePositionRow = static_cast<std::uint16_t>(home.line);
    m_.mousePositionCol = static_cast<std::uint16_t>(home.col);
    sh_.callStatus = 0;
    muestraBarMenu(sh_);
    return MenuStep::AccPopup;
  }

  // ---- applications sub-menu ----

  MenuStep accAplicaciones() {
    for (auto& t : m_.subTexts) t = "";
    auto item = m_.menuItem.value();
    // An item outside the eleven entries loads nothing, like a separator line.
    if (item >= 1 && item <= 11 && m_.appHotLetter(static_cast<int>(item)) != ' ') {
      m_.chosenAppCode = m_.appCode(static_cast<int>(item));
      sh_.sur.lastAppLetter()[0] = m_.appHotLetter(static_cast<int>(item));
      cargaMenu2(sh_);
    }
    displayCharAtCursor(sh_, 24, 39, sh_.sur.lastAppLetter()[0]);
    muestraM00(sh_);
    return MenuStep::AccAplicaciones2;
  }

  MenuStep accAplicaciones2() {
    m_.taskItem = "01";
    return MenuStep::AccAplic2;
  }

  MenuStep accAplic2() {
    accAplic2Draw(sh_);
    return MenuStep::AccAplic2Ac;
  }

  MenuStep accAplic20Ac() {
    showIndicator(sh_);
    if (m_.waitKeys != 'S') {
      m_.answer = sh_.sur.lastSubItem()[0];
      return MenuStep::AccAplicaciones3;
    }
    return wait(3, "0020", 40, MenuStep::AccAplic20AcT);
  }

  MenuStep accAplic20AcT() {
    const auto& k = key();
    if (auto next = waitKeys(k, '3', MenuStep::AccAplic2Ac)) return *next;
    if (k.type == kTypeSpecial && k.code == skey::MousePress) {
      clickToKey();
    }
    if (key().type == kTypeSpecial) {
      m_.moveCode = key().code;
      switch (m_.moveCode) {
        case skey::Left:
          m_.subItem = "01";
          sh_.sur.lastSubItem().set("01");
          return MenuStep::RestauraPop2;
        case skey::Right:
          m_.answer = sh_.sur.lastSubItem()[0];
          return MenuStep::AccAplicaciones3;
        case skey::Up: stepPosition(m_.subItem, m_.subCount, -1); break;
        case skey::Down: stepPosition(m_.subItem, m_.subCount, +1); break;
        default: break;
      }
      minPopup2(sh_);
      return MenuStep::AccAplic2;
    }
    if (isPositionDigit(m_.answer)) {
      minPopup2(sh_);
      m_.subItem.set(m_.answer - '0');
      accAplic2Draw(sh_);
      return MenuStep::AccAplicaciones3;
    }
    if (m_.answer == '0') {
      minPopup2(sh_);
      return MenuStep::AccAplic2;
    }
    if (m_.answer != ' ') return MenuStep::ATurbo;
    return MenuStep::AccAplicaciones3;
  }

  // ---- task list ----

  MenuStep accAplicaciones3() {
    drawSubSelected(sh_);
    sh_.sur.lastSubItem().set(m_.subItem.view());
    carga03(sh_);
    displayCharAtCursor(sh_, 24, 40, sh_.sur.lastSubItem()[1]);
    sh_.slots.screenSlot = 2;
    readS4(sh_);
    muestraM03(sh_);
    return MenuStep::AccAplic3;
  }

  MenuStep accAplic3() {
    accAplic3Draw(sh_);
    return MenuStep::AccAplic3Ac;
  }

  MenuStep accAplic3Ac() {
    m_.taskLitItem = m_.taskItem;
    auto pending = sh_.sur.pendingLetter();
    if (pending[0] != ' ') {
      m_.answer = pending[0];
      pending[0] = ' ';
      return MenuStep::ATurbo;
    }
    return MenuStep::AccAplic3Tm;
  }

  MenuStep accAplic3Tm() {
    showIndicator(sh_);
    if (sh_.sur.restartRequest()[0] >= '1') {
      m_.taskItem = sh_.sur.lastTaskItem().view();
      return MenuStep::Directo;
    }
    if (m_.waitKeys != 'S') {
      m_.waitKeys = 'S';
      m_.answer = sh_.sur.lastTaskItem()[1];
      m_.taskItem = sh_.sur.lastTaskItem().view();
      minPopup3(sh_);
      return MenuStep::AccAplic3;
    }
    return wait(4, "0025", 41, MenuStep::AccAplic3TmT);
  }

  MenuStep accAplic3TmT() {
    const auto& k = key();
    if (auto next = waitKeys(k, '4', MenuStep::AccAplic3Ac)) return *next;
    if (k.type == kTypeSpecial && k.code == skey::MousePress) {
      clickToKey();
      // A sub-menu line: a digit from the rows of the sub-menu box (a bar title above the
      // same columns stands for its bar letter and is taken below as that letter).
      if (isDigit(m_.mouseKey) && m_.mouseEventCol >= 23 && m_.mouseEventCol <= 42) {
        sh_.slots.screenSlot = 2;
        writeS4(sh_);
        m_.drawPos.at1(3) = '2';
        m_.drawPos.at1(4) = '4';
        minPopup2(sh_);
        m_.subItem.set(static_cast<unsigned char>(m_.answer) & 0x0F);
        char last[2] = {'0', m_.answer};
        sh_.sur.lastSubItem().set(std::string_view(last, 2));
        accAplic2Draw(sh_);
        return MenuStep::AccAplic20AcT;
      }
    }
    if (key().type == kTypeSpecial) {
      m_.moveCode = key().code;
      switch (m_.moveCode) {
        case skey::Left:
          m_.taskItem = "01";
          sh_.sur.lastTaskItem().set("01");
          return MenuStep::RestauraPop3;
        case skey::Right: return MenuStep::RestauraPop3;
        case skey::Up: stepPosition(m_.taskItem, m_.taskCount, -1); break;
        case skey::Down: stepPosition(m_.taskItem, m_.taskCount, +1); break;
        default: break;
      }
      minPopup3(sh_);
      return MenuStep::AccAplic3;
    }
    if (isPositionDigit(m_.answer)) {
      minPopup3(sh_);
      m_.taskItem.set(m_.answer - '0');
      accAplic3Draw(sh_);
      m_.answer = ' ';
    } else if (m_.answer == '0') {
      minPopup3(sh_);
      return MenuStep::AccAplic3;
    } else if (m_.answer != ' ') {
      return MenuStep::ATurbo;
    }
    sh_.sur.lastTaskItem().set(m_.taskItem.view());
    sh_.sur.lastSubItem().set(m_.subItem.view());
    sh_.sur.lastItem().set(m_.menuItem.view());
    return MenuStep::Directo;
  }

  MenuStep doDirecto() {
    directo(sh_);
    return MenuStep::ChainProg;
  }

  MenuStep doChainProg() {
    // A restart request for a task that starts nothing (a blank or "No disponible" row, a
    // module that cannot be found or loaded) is dropped: "9", which is never cleared, would
    // otherwise start the same nothing again for ever without waiting for a key.
    if (!chainProg(sh_) && sh_.sur.restartRequest()[0] >= '1') sh_.sur.restartRequest()[0] = '0';
    // The mouse was released for the module; the task list that comes back takes clicks
    // again, as the menu screen does whenever it is painted.
    if (!sh_.rt.mouseOn) mouseSet(sh_);
    // The screen under the task list comes back first (slot 2, saved when the task list
    // opened): the task list that opens again saves it anew, so that Left shows the sub-menu
    // alone, without the old task list, the module's screen or a message.
    sh_.slots.screenSlot = 2;
    writeS4(sh_);
    return MenuStep::AccAplicaciones3;
  }

  MenuStep restauraPop2() {
    sh_.slots.screenSlot = 1;
    writeS4(sh_);
    return MenuStep::AccPopup1;
  }

  MenuStep restauraPop3() {
    sh_.slots.screenSlot = 2;
    writeS4(sh_);
    return MenuStep::AccAplic2;
  }

  // ---- utilities, help and exit ----

  MenuStep accUtilitarios() {
    const auto& item = m_.menuItem;
    if (item == "01") rCalculadora(sh_);
    if (item == "02") rCalendario(sh_);
    if (item == "03") rEditor(sh_);
    if (item == "04") rVersion(sh_);
    if (item == "05") rCopia(sh_);
    if (item == "06") rDirec(sh_);
    if (item == "07") rExec(sh_);
    return MenuStep::AccPopup1;
  }

  MenuStep accAyuda() {
    sh_.slots.screenSlot = 4;
    readS4(sh_);
    m_.helpTopic = "9998";
    sh_.help.helpWord = "INDICE";
    sh_.help.helpExtra = "";
    std::uint8_t afterSlot = 0;
    std::array<void*, 11> args = {
        sh_.sur.helpFileName().data(), sh_.sur.taskProgram().data(), sh_.sur.at(206, 3).data(),
        &sh_.slots.screenSlot,          &afterSlot,                   sh_.help.helpWord.data(),
        sh_.help.helpSpare8.data(),     sh_.sur.at(169, 1).data(),    sh_.help.helpExtra.data(),
        sh_.help.helpSpare48.data(),    sh_.sifPath.data()};
    sh_.rt.programs.clearLoadFailure();
    sh_.callStatus = static_cast<std::uint16_t>(sh_.rt.programs.call("DISPHELP", args));
    sh_.rt.programs.release("DISPHELP");
    sh_.slots.screenSlot = 4;
    writeS4(sh_);
    return MenuStep::AccPopup1;
  }

  MenuStep accSalida() {
    if (m_.menuItem == "01") return MenuStep::FinalFin;
    return MenuStep::AccPopup1;
  }

  // ---- hot letters ----

  MenuStep aTurbo() {
    switch (m_.answer) {
      case 'A': case 'a': m_.barMenu = "01"; return MenuStep::EvaluaPopup10;
      case 'U': case 'u': m_.barMenu = "02"; return MenuStep::EvaluaPopup10;
      case 'Y': case 'y': m_.barMenu = "03"; return MenuStep::EvaluaPopup10;
      case 'D': case 'd': m_.barMenu = "04"; return MenuStep::EvaluaPopup10;
      default: break;
    }
    m_.barMenu = "01";
    m_.subItem = "01";
    buscaOp(sh_);
    if (m_.foundItem >= "01") {
      m_.menuItem = m_.foundItem;
      if (sh_.sur.pendingLetter()[0] == ' ') minPopup1(sh_);
    }
    m_.waitKeys = 'N';
    runMenu(sh_, MenuStep::StartPopup, MenuStep::AccAplic2Ac);
    m_.waitKeys = 'S';
    sh_.sur.pendingLetter()[0] = ' ';
    return MenuStep::AccAplic2Ac;
  }

  // ---- idle time-out ----

  MenuStep evaluationOfWait() const {
    switch (m_.resumePoint) {
      case 1: return MenuStep::AccPopupT;
      case 2: return MenuStep::AccPopup1AcT;
      case 3: return MenuStep::AccAplic20AcT;
      default: return MenuStep::AccAplic3TmT;
    }
  }

  MenuStep rtimeOut() {
    if (key().type == kTypeFunction || key().type == kTypeSpecial) return evaluationOfWait();
    auto saved = parsePos(m_.drawPos.view());
    sh_.in.savedLine = static_cast<std::uint8_t>(saved.line);
    sh_.in.savedColumn = static_cast<std::uint8_t>(saved.col);
    sh_.slots.screenSlot = 4;
    readS4(sh_);
    auto& screen = sh_.rt.screen;
    // Line 25 (the keys of the menu) lies outside the slots: kept here for the way back.
    const LineCells line25 = saveLine(screen, kRows - 1);
    screen.clear(kAttrNormal);
    const auto& logo = logoRows();
    bool keyPressed = false;
    for (int line = 1; line <= 11 && !keyPressed; ++line) {
      for (int col = 1; col <= 74 && !keyPressed; ++col) {
        m_.drawPos.set(line * 100 + col);
        if (reminderDue(sh_)) {
          // The reminder's own save goes to a copy of its own: slot 4 keeps the menu screen.
          ScreenMemory idle = screen;
          agenda(sh_);
          screen = idle;
        }
        for (int r = 0; r < 3; ++r) {
          fillLogoRow(sh_, r + 1);
          for (int c = 0; c < 18; ++c) {
            const auto& cell = logo[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            screen.setCell(line - 1 + r, col - 1 + c, cell.ch, cell.attr);
          }
        }
        screen.setEnd(line + 2, col + 18);
        cursorOff(sh_);
        sh_.rt.entryTimeoutTenths = 1;
        EntrySpec spec;
        spec.line = 0;
        spec.col = 0;
        spec.startBlank = true;
        spec.anyKeyEnds = true;
        sh_.in.idleKey = ' ';
        sh_.in.keyStatus = acceptField(sh_.rt, &sh_.in.idleKey, 1, spec);
        // PTIME-OUT: a key ends the display.
        char t = sh_.in.keyStatus.type;
        if (t >= '0' && t <= '3') {
          m_.drawPos = "9090";
          keyPressed = true;
        }
        screen.clear(kAttrNormal);
      }
    }
    Digits<2> l, c;
    l.set(sh_.in.savedLine);
    c.set(sh_.in.savedColumn);
    m_.drawPos = l.str() + c.str();
    sh_.slots.screenSlot = 4;
    writeS4(sh_);
    restoreLine(screen, kRows - 1, line25);
    cursorOn(sh_);
    return MenuStep::RtimeOut90;
  }

  MenuStep rtimeOut90() {
    switch (m_.resumePoint) {
      case 1: return MenuStep::AccPopup;
      case 2: return MenuStep::AccPopup1Ac;
      case 3: return MenuStep::AccAplic20Ac;
      default: return MenuStep::AccAplic3Tm;
    }
  }
};

}  // namespace

void runMenu(Shell& sh, MenuStep from, MenuStep until) {
  Loop loop(sh);
  MenuStep s = from;
  for (;;) {
    if (sh.menuTrace) sh.menuTrace(s);
    MenuStep next = loop.step(s);
    if (s == until) return;
    s = next;
  }
}

}  // namespace vantm
