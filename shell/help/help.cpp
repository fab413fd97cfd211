// The help viewer: one dispatch over the states of the viewer (read and show a page, the key
// wait, leaving), the help index and the marked-word scan; the page editor's save; and the
// stand-in for the help program "DISPHELP". See help.h for the transitions.
//
// The help file's records are 490 characters: the prefix (1-3), the topic (4-51), the page
// (52-55), five text lines of 78 characters from 56 (the viewer shows and edits the first
// 72), three characters cleared with the lines (446-448) and 42 carried unchanged.
#include "help/help.h"

#include <initializer_list>
#include <utility>

#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "desk/desk.h"
#include "input/key_eval.h"
#include "input/mouse.h"
#include "runtime/field.h"
#include "screen/sif_show.h"
#include "screen/slots.h"
#include "start/file_errors.h"
#include "start/fills.h"

namespace vantm {

namespace {

constexpr std::size_t kTopicAt = 3;
constexpr std::size_t kTopicLength = 48;
constexpr std::size_t kPageAt = 51;
constexpr std::size_t kLinesAt = 55;
constexpr std::size_t kLinesAndExtra = 5 * 78 + 3;  // characters 56-448

constexpr std::uint8_t kWindowAttr = 0x07;
constexpr std::uint8_t kHeadAttr = 0xC7;

constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';

constexpr std::size_t kSlotBytes = 3840;

static_assert(sizeof(ScreenData::helpLinesShown) == 5 * 72, "the five text lines are entered as one field");

bool isErrorClass(const FileStatus& st) { return static_cast<unsigned char>(st.first()) >= '3'; }
bool isConditionOrError(const FileStatus& st) { return static_cast<unsigned char>(st.first()) >= '1'; }

// Every help-file status goes to HELP-STATUS and to the help file's entry of the table.
FileStatus recordHelpStatus(Shell& sh, const FileStatus& st) {
  sh.par.helpStatus = StatusPair{st.c[0], st.c[1]};
  recordStatus(sh, kHelpEntry, st);
  return st;
}

// An open or close whose status of class "1" or above is reported.
void checked(Shell& sh, const FileStatus& st) {
  recordHelpStatus(sh, st);
  if (isConditionOrError(st)) unosec(sh);
}

std::string helpFileName(Shell& sh) { return std::string(upToFirstSpace(sh.sur.helpFileName().view())); }

// Topic and page into an area of the record's layout.
void putKey(char* area, const Text<48>& topic, const Digits<4>& page) {
  moveText(area + kTopicAt, kTopicLength, topic.view());
  std::memcpy(area + kPageAt, page.data(), 4);
}

void clearLine24(Shell& sh, std::size_t n) { sh.rt.screen.display(24, 1, std::string(n, ' '), Rendering::Plain); }

// HELP-WINDOW: the frame over lines 14-20 with its title and its shadow; line 24 cleared.
void showHelpWindow(Shell& sh) {
  ScreenMemory& s = sh.rt.screen;
  std::string top(1, kTopLeft);
  top.append(2, kHorizontal);
  top += " Pantalla de Ayuda ";
  top.append(33, ' ');
  top.append(18, kHorizontal);
  top += kTopRight;
  s.display(14, 4, top, kWindowAttr);
  std::string middle(1, kVertical);
  middle.append(72, ' ');
  middle += kVertical;
  for (int line = 15; line <= 19; ++line) s.display(line, 4, middle, kWindowAttr);
  std::string bottom(1, kBottomLeft);
  bottom.append(72, kHorizontal);
  bottom += kBottomRight;
  s.display(20, 4, bottom, kWindowAttr);
  for (int line = 15; line <= 20; ++line) s.display(line, 78, " ", kAttrShadow);
  s.display(21, 6, std::string(73, ' '), kAttrShadow);
  clearLine24(sh, 80);
}

// A legend on line 24 from column 1: key names emphasised, each followed by its words plain.
void showLegend(Shell& sh, std::initializer_list<std::pair<const char*, const char*>> keys) {
  ScreenRecord r;
  bool first = true;
  for (const auto& [key, words] : keys) {
    if (first)
      r.own(24, 1, key, Rendering::Emphasised);
    else
      r.next(key, Rendering::Emphasised);
    r.next(words, Rendering::Plain);
    first = false;
  }
  displayRecord(sh.rt.screen, r, 24, 1);
}

// HELP-LEGEND.
void showHelpLegend(Shell& sh) {
  showLegend(sh, {{"PageUp", " retroc  "},
                  {"PageDown", " avanza  "},
                  {"F1", " indice  "},
                  {"F2", " alta/modif  "},
                  {"F3", " palabra  "},
                  {"Esc", " salida"}});
}

// The legend of a marked word.
void showWordLegend(Shell& sh) {
  showLegend(sh, {{"F3", " ve_palabra   "}, {"F2", " alta/modifica   "}, {"Enter", " continua   "}, {"Esc", " cancela"}});
}

// A one-character entry of ANSWER that starts blank; the cell keeps what the screen shows
// there until a key is typed, so the text under it stays. The viewer's entries have no
// time-out.
void answerWait(Shell& sh, int line, int col) {
  sh.rt.entryTimeoutTenths = -1;
  sh.m.answer = ' ';
  EntrySpec spec;
  spec.line = line;
  spec.col = col;
  spec.startBlank = true;
  spec.keepCells = true;
  sh.rt.screen.setCursor(line, col);
  sh.in.keyStatus = acceptField(sh.rt, &sh.m.answer, 1, spec);
}

// A key wait with HELP-TOPIC set: keys other than the terminator are evaluated, and the
// wait runs again while the verdict is "V".
void evaluatedWait(Shell& sh, const char* topic, int line, int col) {
  for (;;) {
    sh.m.helpTopic = std::string_view(topic);
    answerWait(sh, line, col);
    if (sh.keyType() == kTypeTerminator) return;
    evaluaTeclas(sh);
    if (sh.in.keyAction != 'V') return;
  }
}

// "No actualiza" on line 24 until a key is pressed.
void notUpdated(Shell& sh) {
  clearLine24(sh, 79);
  sh.rt.screen.display(24, 1, "No actualiza", Rendering::Plain);
  evaluatedWait(sh, "0050", 24, 40);
  clearLine24(sh, 79);
}

// Steps 8-9 of DISP-HELP: the screen saved in slot 3, the window and the legend drawn.
void openViewer(Shell& sh) {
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
    spec.attr = kWindowAttr;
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
    putKey(h_.helpRecord.data(), h_.helpWord, h_.helpPage);
    putKey(h_.helpWork.data(), h_.helpWord, h_.helpPage);
    const FileStatus st = recordHelpStatus(sh_, sh_.helpFile.read(h_.helpRecord.data()));
    if (st.first() == '0') h_.helpWork = h_.helpRecord;
    if (isErrorClass(st)) unosec(sh_);
    if (st.first() == '2') std::memset(h_.helpWork.data() + kLinesAt, ' ', kLinesAndExtra);
    fillHelpHead(sh_);
    sh_.rt.screen.display(14, 26, sh_.sd.helpHeadShown.view(), kHeadAttr);
    fillHelpLines(sh_);
    for (int k = 0; k < 5; ++k)
      sh_.rt.screen.display(15 + k, 5, sh_.sd.helpLinesShown[static_cast<std::size_t>(k)].view(), kWindowAttr);
    return HelpStep::DispHelp90;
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
      putKey(h_.helpRecord.data(), h_.helpWord, h_.helpPage);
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
    sh_.rt.screen.readChars(24, 0, h_.indexLine25.data(), 80);
    sh_.rt.screen.readAttrs(24, 0, h_.indexLine25.data() + 80, 80);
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
      sh_.rt.screen.writeChars(24, 0, h_.indexLine25.data(), 80);
      sh_.rt.screen.writeAttrs(24, 0, h_.indexLine25.data() + 80, 80);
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
    if (h_.returnTopic.blank()) h_.returnTopic = h_.helpWork.view().substr(kTopicAt, 38);
    h_.helpWord = h_.hyperWord.view();
    h_.helpPage = "0000";
    putKey(h_.helpRecord.data(), h_.helpWord, h_.helpPage);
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

void rewriteHelp(Shell& sh) {
  HelpState& h = sh.help;
  for (int round = 1;; ++round) {
    checked(sh, sh.helpFile.close());
    checked(sh, sh.helpFile.open(helpFileName(sh), OpenMode::InputOutput));
    std::memcpy(h.helpWork.data(), sh.sur.helpPrefix().data(), 3);
    h.helpRecord = h.helpWork;
    FileStatus st = recordHelpStatus(sh, sh.helpFile.write(h.helpRecord.data()));
    if (isErrorClass(st)) {
      unosec(sh);
    } else if (st.first() == '2') {
      h.helpRecord = h.helpWork;
      st = recordHelpStatus(sh, sh.helpFile.rewrite(h.helpRecord.data()));
      if (isErrorClass(st))
        unosec(sh);
      else if (st.first() == '2')
        notUpdated(sh);
    }
    lockTest(sh);
    if (sh.conditionFlag != 0) break;
    sh.fe.errorCode = "000";
    if (round >= kHelpSaveRounds) {
      // Still busy after every round: the page stays unsaved, and the user is told so.
      notUpdated(sh);
      break;
    }
  }
  checked(sh, sh.helpFile.close());
  checked(sh, sh.helpFile.open(helpFileName(sh), OpenMode::Input));
}

int helpProgram(Shell& sh, std::span<void*> args) {
  const ScreenMemory screen = sh.rt.screen;
  const KeyStatus keyStatus = sh.in.keyStatus;
  const char keyAction = sh.in.keyAction;
  const char answer = sh.m.answer;
  {
    ViewerRun run(sh, true);
    const char* word = args.size() > 5 ? static_cast<const char*>(args[5]) : nullptr;
    sh.help.helpWord = word ? std::string_view(word, kTopicLength) : std::string_view("INDICE");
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
