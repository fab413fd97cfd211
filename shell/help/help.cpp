// The help viewer: one dispatch over the states of the viewer (read and show a page, the key
// wait, leaving), the help index and the marked-word scan; the page editor; and the stand-in
// for the help program "DISPHELP". See help.h for the transitions, help_draw.h for the window
// and the page record's layout, help_save.h for the save.
#include "help/help.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "desk/desk.h"
#include "help/help_draw.h"
#include "help/help_save.h"
#include "input/key_eval.h"
#include "input/mouse.h"
#include "runtime/field.h"
#include "screen/sif_show.h"
#include "screen/slots.h"
#include "start/file_errors.h"
#include "start/fills.h"

namespace vantm {

namespace {

constexpr std::size_t kSlotBytes = 3840;

static_assert(sizeof(ScreenData::helpLinesShown) == 5 * 72, "the five text lines are entered as one field");

// Steps 8-9 of DISP-HELP: the screen saved in slot 3, the window and the legend drawn.
void openViewer(Shell& sh) {
  sh.help.workPage = HelpState::WorkPage::None;
  sh.slots.screenSlot = 3;
  readS4(sh);
  showHelpWindow(sh);
  showHelpLegend(sh);
}

// The edit of the page on the screen (function key 2 at the key wait).
void editPage(Shell& sh) {
  enterBack(sh);
  for (;;) {
    sh.m.helpTopic = "0045";
    fillHelpLines(sh);
    EntrySpec spec;
    spec.line = 15;
    spec.col = 5;
    spec.attr = kHelpWindowAttr;
    spec.lines = 5;
    sh.rt.entryTimeoutTenths = -1;
    sh.in.keyStatus = acceptField(sh.rt, sh.sd.helpLinesShown[0].data(), 5 * 72, spec);
    storeHelpLines(sh);
    if (sh.keyType() == kTypeTerminator) break;
    evaluaTeclas(sh);
    if (sh.in.keyAction != 'V') break;
  }
  enterEnter(sh);
  rewriteHelp(sh);
}

class Loop {
 public:
  explicit Loop(Shell& sh) : sh_(sh), h_(sh.help) {}

  HelpStep step(HelpStep s) {
    switch (s) {
      case HelpStep::DispHelp: return dispHelpStart();
      case HelpStep::DispHelpRead: return dispHelpRead();
      case HelpStep::DispHelp90: return dispHelp90();
      case HelpStep::FrHelp: return frHelp();
      case HelpStep::FdispHelp: return HelpStep::FdispHelp;
      case HelpStep::HelpInd: return helpInd();
      case HelpStep::HelpInd10: return helpInd10();
      case HelpStep::Hyper: return hyper();
      case HelpStep::HyperAdd: return hyperAdd();
      case HelpStep::HyperAddx: return hyperAddx();
    }
    return HelpStep::FdispHelp;
  }

 private:
  Shell& sh_;
  HelpState& h_;

  // ---- the viewer ----

  HelpStep dispHelpStart() {
    MenuState& m = sh_.m;
    Text<38>& k = h_.helpMenuKey;
    k.at1(4) = k.at1(5) = k.at1(6) = ' ';
    if (m.barMenu == "01") {
      k.at1(4) = sh_.sur.lastAppLetter()[0];
      k.at1(6) = m.taskItem.at1(2);
      k.at1(5) = sh_.sur.lastSubItem()[1];
    }
    if (m.barMenu == "02") k.at1(4) = 'U';
    if (m.barMenu == "03") k.at1(4) = 'Y';
    if (m.barMenu == "04") k.at1(4) = 'D';
    if (m.helpLevel == '1' || m.helpLevel == '2') k.at1(5) = k.at1(6) = ' ';
    if (m.helpLevel == '2') {
      const auto n = m.menuItem.value();
      k.at1(4) = (n >= 1 && n <= 11) ? m.appHotLetter(static_cast<int>(n)) : ' ';
    }
    if (m.helpLevel == '3') {
      k.at1(6) = ' ';
      k.at1(5) = m.subItem.at1(2);
    }
    h_.helpWord = k.view();
    h_.helpPage = "0000";
    openViewer(sh_);
    return HelpStep::DispHelpRead;
  }

  HelpStep dispHelpRead() {
    const Text<490> had = h_.helpWork;
    putHelpKey(h_.helpRecord.data(), h_.helpWord, h_.helpPage);
    putHelpKey(h_.helpWork.data(), h_.helpWord, h_.helpPage);
    const FileStatus st = readHelpRecord(sh_);
    if (st.first() == '0') {
      h_.helpWork = h_.helpRecord;
      h_.workPage = HelpState::WorkPage::Read;
    }
    if (st.isError()) {
      unosec(sh_, kHelpEntry);
      keepPage(had);
    }
    if (st.first() == '2') {
      std::memset(h_.helpWork.data() + kHelpLinesAt, ' ', kHelpLinesAndExtra);
      h_.workPage = HelpState::WorkPage::Read;
    }
    showHelpPage(sh_);
    return HelpStep::DispHelp90;
  }

  // After a read that failed no other page's text is shown under the asked-for heading: the
  // viewer keeps the page it had, key and text, and pages on from it; with no page yet it
  // shows the asked-for page empty, which a save may add but never write over a record.
  void keepPage(const Text<490>& had) {
    if (h_.workPage != HelpState::WorkPage::None) {
      h_.helpWork = had;
      h_.helpWord = had.view().substr(kHelpTopicAt, kHelpTopicLength);
      h_.helpPage = had.view().substr(kHelpPageAt, 4);
      return;
    }
    std::memset(h_.helpWork.data() + kHelpLinesAt, ' ', kHelpLinesAndExtra);
    h_.workPage = HelpState::WorkPage::Unread;
  }

  HelpStep dispHelp90() {
    cursorOff(sh_);
    answerWait(sh_, 24, 79);
    cursorOn(sh_);
    const KeyStatus k = sh_.in.keyStatus;
    // An entry that timed out is no key: wait again.
    if (k.type != kTypeTerminator && k.type != kTypeFunction && k.type != kTypeSpecial) return HelpStep::DispHelp90;
    if (k.code == fkey::Esc || k.code == 4) return HelpStep::FrHelp;
    if (k.code == fkey::PageUp) {
      dispHelpVeri(sh_);
      return HelpStep::DispHelpRead;
    }
    if (k.code == fkey::PageDown) {
      h_.helpPage.add(1);
      return HelpStep::DispHelpRead;
    }
    if (k.type == kTypeFunction) {
      switch (k.code) {
        case fkey::F1: return HelpStep::HelpInd;
        case fkey::F2: editPage(sh_); return HelpStep::DispHelp90;
        case fkey::F3: return HelpStep::Hyper;
        case fkey::F6: rCalendario(sh_); return HelpStep::DispHelp90;
        case fkey::F9: rCalculadora(sh_); return HelpStep::DispHelp90;
        default: break;
      }
    }
    return HelpStep::FrHelp;
  }

  HelpStep frHelp() {
    if (!h_.returnTopic.blank()) {
      h_.helpWord = h_.returnTopic.view();
      h_.helpPage = "0000";
      putHelpKey(h_.helpRecord.data(), h_.helpWord, h_.helpPage);
      h_.returnTopic = "";
      return HelpStep::DispHelpRead;
    }
    sh_.slots.screenSlot = 3;
    writeS4(sh_);
    return HelpStep::FdispHelp;
  }

  // ---- the index ----

  HelpStep helpInd() {
    sh_.slots.screenSlot = 4;
    readS4(sh_);
    // Line 25 lies outside the slots and the index pictures may cover it.
    h_.indexLine25 = saveLine(sh_.rt.screen, 24);
    return HelpStep::HelpInd10;
  }

  HelpStep helpInd10() {
    showSif(sh_, "TOTAL000.SIF");
    sh_.numberValue = "              00000";  // the number 0 in its form
    for (;;) {
      sh_.m.helpTopic = "0055";
      numberToEntry(sh_);
      EntrySpec spec;
      spec.line = 24;
      spec.col = 39;
      spec.numberFill = ' ';  // the choice is a number: "1" is choice 1
      sh_.rt.entryTimeoutTenths = -1;
      sh_.in.keyStatus = acceptField(sh_.rt, sh_.numberEntry.data(), 2, spec);
      entryToNumber(sh_);
      if (sh_.keyType() == kTypeTerminator) break;
      evaluaTeclas(sh_);
      if (sh_.in.keyAction != 'V') break;
    }
    h_.indexChoice = sh_.numberValue.view().substr(17, 2);
    const std::uint8_t code = sh_.keyCode();
    if (h_.indexChoice == "00" || code == fkey::Esc || code == fkey::F10) {
      sh_.slots.screenSlot = 4;
      writeS4(sh_);
      restoreLine(sh_.rt.screen, 24, h_.indexLine25);
      return HelpStep::DispHelp90;
    }
    if (h_.indexChoice == "01") {
      showSif(sh_, "TOTAL001.SIF");
      evaluatedWait(sh_, "0060", 24, 40);
    } else if (h_.indexChoice == "02") {
      showSif(sh_, "TOTAL000.SIF");
      evaluatedWait(sh_, "0065", 24, 40);
    }
    return HelpStep::HelpInd10;
  }

  // ---- marked words ----

  HelpStep hyper() {
    sh_.slots.cellCount = 1;
    h_.charLength = 1;
    h_.wordColumn = 0;
    h_.wordLength = 0;
    h_.hyperWord = "";
    h_.hyperLine = 0;
    h_.hyperBaseLine = 14;
    return HelpStep::HyperAdd;
  }

  HelpStep hyperAdd() {
    ++h_.hyperLine;
    if (h_.hyperLine >= 6) return HelpStep::DispHelp90;
    sh_.slots.screenOriginRow = static_cast<std::uint8_t>(h_.hyperLine + 13);
    const Digits<2> line(static_cast<std::uint64_t>(h_.hyperLine + h_.hyperBaseLine));
    sh_.m.drawPos.at1(1) = line.at1(1);
    sh_.m.drawPos.at1(2) = line.at1(2);
    h_.hyperColumn = 5;
    return HelpStep::HyperAddx;
  }

  HelpStep hyperAddx() {
    ++h_.hyperColumn;
    if (h_.hyperColumn >= 76) {
      h_.hyperColumn = 0;
      return HelpStep::HyperAdd;
    }
    setDrawColumn(h_.hyperColumn);
    sh_.slots.screenOriginCol = static_cast<std::uint8_t>(h_.hyperColumn - 1);
    sh_.slots.cellCount = 1;
    std::uint8_t ch = 0;
    readScrChars(sh_, &ch);
    h_.screenChar = static_cast<char>(ch);

    if (h_.screenChar == '|' && h_.wordColumn == 0) {
      h_.wordColumn = h_.hyperColumn;
      h_.wordLength = 0;
    } else if (h_.screenChar == '|') {
      clearLine24(sh_, 80);
      showWordLegend(sh_);
      setDrawColumn(h_.wordColumn);
      sh_.m.answer = '|';
      cursorOff(sh_);
      const Pos at = parsePos(sh_.m.drawPos.view());
      EntrySpec spec;
      spec.line = at.line;
      spec.col = at.col;
      sh_.rt.entryTimeoutTenths = -1;
      sh_.in.keyStatus = acceptField(sh_.rt, &sh_.m.answer, 1, spec);
      cursorOn(sh_);
      if (sh_.keyCode() == fkey::Esc) return HelpStep::DispHelp90;
      if (sh_.keyCode() == fkey::F3) return followWord();
      h_.wordColumn = 0;
      h_.hyperWord = "";
    }

    if (h_.wordColumn == 0) return HelpStep::HyperAddx;
    toUpper(&h_.screenChar, h_.charLength);
    sh_.callStatus = 0;
    displayAtDrawPos(h_.screenChar);
    if (h_.screenChar == '|') return HelpStep::HyperAddx;
    ++h_.wordLength;
    if (h_.wordLength <= 38) h_.hyperWord.at1(h_.wordLength) = h_.screenChar;
    return HelpStep::HyperAddx;
  }

  HelpStep followWord() {
    if (h_.returnTopic.blank()) h_.returnTopic = h_.helpWork.view().substr(kHelpTopicAt, 38);
    h_.helpWord = h_.hyperWord.view();
    h_.helpPage = "0000";
    putHelpKey(h_.helpRecord.data(), h_.helpWord, h_.helpPage);
    return HelpStep::DispHelpRead;
  }

  void setDrawColumn(std::uint16_t col) {
    const Digits<2> c(static_cast<std::uint64_t>(col));
    sh_.m.drawPos.at1(3) = c.at1(1);
    sh_.m.drawPos.at1(4) = c.at1(2);
  }

  // A character shown at DRAW-POS: it carries no colour of its own, so the cell keeps its
  // attribute.
  void displayAtDrawPos(char ch) {
    ScreenMemory& s = sh_.rt.screen;
    const Pos at = parsePos(sh_.m.drawPos.view());
    s.setCell(at.line - 1, at.col - 1, static_cast<std::uint8_t>(ch), s.attrAt(at.line - 1, at.col - 1));
    s.setEnd(at.line, at.col + 1);
  }
};

// What a viewer opened over another one would otherwise change of the viewer beneath: its
// fields, the screens it saved, the data areas of its page, the index number, the help topic
// and the key settings (the editor's Enter mapping).
struct ViewerFields {
  HelpState help;
  std::array<std::uint8_t, 2 * kSlotBytes> slots34{};
  Text<41> helpHeadShown;
  std::array<Text<72>, 5> helpLinesShown;
  Text<19> numberValue;
  Text<2> numberEntry;
  Digits<4> helpTopic;
  KeyControl keys;
  Digits<4> drawPos;

  void take(const Shell& sh) {
    help = sh.help;
    std::memcpy(slots34.data(), sh.slots.screenSaveArea.data() + 2 * kSlotBytes, slots34.size());
    helpHeadShown = sh.sd.helpHeadShown;
    helpLinesShown = sh.sd.helpLinesShown;
    numberValue = sh.numberValue;
    numberEntry = sh.numberEntry;
    helpTopic = sh.m.helpTopic;
    keys = sh.rt.keys;
    drawPos = sh.m.drawPos;
  }
  void put(Shell& sh) const {
    const int depth = sh.help.viewerDepth;
    sh.help = help;
    sh.help.viewerDepth = depth;
    std::memcpy(sh.slots.screenSaveArea.data() + 2 * kSlotBytes, slots34.data(), slots34.size());
    sh.sd.helpHeadShown = helpHeadShown;
    sh.sd.helpLinesShown = helpLinesShown;
    sh.numberValue = numberValue;
    sh.numberEntry = numberEntry;
    sh.m.helpTopic = helpTopic;
    sh.rt.keys = keys;
    sh.m.drawPos = drawPos;
  }
};

// One viewer's run: the viewer's entries have no time-out, and the caller's time-out comes
// back when it ends; a viewer over another one leaves the one beneath as it found it.
class ViewerRun {
 public:
  ViewerRun(Shell& sh, bool keepEverything) : sh_(sh), timeout_(sh.rt.entryTimeoutTenths) {
    if (keepEverything || sh.help.viewerDepth > 0) {
      saved_ = std::make_unique<ViewerFields>();
      saved_->take(sh);
    }
    ++sh.help.viewerDepth;
  }
  ~ViewerRun() {
    --sh_.help.viewerDepth;
    if (saved_) saved_->put(sh_);
    sh_.rt.entryTimeoutTenths = timeout_;
  }
  ViewerRun(const ViewerRun&) = delete;
  ViewerRun& operator=(const ViewerRun&) = delete;

 private:
  Shell& sh_;
  int timeout_;
  std::unique_ptr<ViewerFields> saved_;
};

}  // namespace

std::string_view toString(HelpStep s) {
  switch (s) {
    case HelpStep::DispHelp: return "DISP-HELP";
    case HelpStep::DispHelpRead: return "DISP-HELP-READ";
    case HelpStep::DispHelp90: return "DISP-HELP-90";
    case HelpStep::FrHelp: return "FR-HELP";
    case HelpStep::FdispHelp: return "FDISP-HELP";
    case HelpStep::HelpInd: return "HELP-IND";
    case HelpStep::HelpInd10: return "HELP-IND10";
    case HelpStep::Hyper: return "HYPER";
    case HelpStep::HyperAdd: return "HYPER-ADD";
    case HelpStep::HyperAddx: return "HYPER-ADDX";
  }
  return "?";
}

void runHelp(Shell& sh, HelpStep from, HelpStep until) {
  Loop loop(sh);
  HelpStep s = from;
  for (;;) {
    if (sh.helpTrace) sh.helpTrace(s);
    const HelpStep next = loop.step(s);
    if (s == until) return;
    s = next;
  }
}

void dispHelp(Shell& sh) {
  ViewerRun run(sh, false);
  runHelp(sh, HelpStep::DispHelp);
}

void dispHelpVeri(Shell& sh) {
  if (sh.help.helpPage != "0000") sh.help.helpPage.add(-1);
}

int helpProgram(Shell& sh, std::span<void*> args) {
  const ScreenMemory screen = sh.rt.screen;
  const KeyStatus keyStatus = sh.in.keyStatus;
  const char keyAction = sh.in.keyAction;
  const char answer = sh.m.answer;
  {
    ViewerRun run(sh, true);
    const char* word = args.size() > 5 ? static_cast<const char*>(args[5]) : nullptr;
    sh.help.helpWord = word ? std::string_view(word, kHelpTopicLength) : std::string_view("INDICE");
    sh.help.helpPage = "0000";
    sh.help.returnTopic = "";
    openViewer(sh);
    runHelp(sh, HelpStep::DispHelpRead);
  }
  sh.rt.screen = screen;
  sh.in.keyStatus = keyStatus;
  sh.in.keyAction = keyAction;
  sh.m.answer = answer;
  return 0;
}

void registerHelpProgram(Shell& sh) {
  sh.rt.programs.registerBuiltin("DISPHELP", [&sh](std::span<void*> args) { return helpProgram(sh, args); });
}

}  // namespace vantm
