// Key evaluation: EVALUA-TECLAS serves, after a field entry that did not end with the field
// terminator, the keys that mean the same everywhere (a mouse click in a field, escape with
// the exit question, help, calendar, calculator) and checks whether a diary reminder is due.
// Its verdict is KEY-ACTION: "V" enters the same field again, anything else goes on.
#include "input/key_eval.h"

#include <string>

#include "desk/desk.h"
#include "end/ending.h"
#include "help/help.h"

namespace vantm {

namespace {

constexpr std::uint8_t kBoxLine = 0xB3;      // the box line character
constexpr std::uint8_t kLeftTriangle = 0x11;  // the left-pointing triangle

// Two digits as a number (a non-digit counts as its low four bits, as a zoned digit does).
int twoDigits(const char* p) {
  return (static_cast<unsigned char>(p[0]) & 0x0F) % 10 * 10 + (static_cast<unsigned char>(p[1]) & 0x0F) % 10;
}

// A click during a field entry: the column moves to the first column of the field clicked
// (found by scanning left for its opening mark) and the row counts from 1; the click counts
// only when it hits an entry of FIELD-POSITIONS, which the shell never fills.
void mouseInField(Shell& sh) {
  readMouseEvent(sh);
  sh.in.scanColumn = static_cast<std::uint8_t>(sh.m.mouseEventCol & 0xFF);
  const int row = sh.m.mouseEventRow & 0xFF;
  for (;;) {
    sh.callStatus = static_cast<std::uint16_t>(sh.rt.screen.readChars(row, sh.in.scanColumn, &sh.in.clickChar, 1) == 1 ? 0 : 1);
    const std::uint8_t ch = sh.in.clickChar;
    if (ch == '[' || ch == kBoxLine || ch == kLeftTriangle) {
      sh.m.mouseEventCol = static_cast<std::uint16_t>(sh.in.scanColumn + 2);
      break;
    }
    if (sh.in.scanColumn == 0) break;
    --sh.in.scanColumn;
  }
  if (sh.m.answer == ' ') sh.in.keyAction = 'V';

  sh.m.mouseEventRow = static_cast<std::uint16_t>(sh.m.mouseEventRow + 1);
  sh.in.fieldHit = 0;
  for (int i = 1; i <= 36; ++i) {
    const char* e = sh.in.fieldPositions.data() + (i - 1) * 5;
    if (e[0] == 'r' && e[1] == '0' && e[2] == '0' && e[3] == '0' && e[4] == '0') break;
    if (twoDigits(e + 1) == sh.m.mouseEventRow && twoDigits(e + 3) == sh.m.mouseEventCol) {
      sh.in.fieldHit = static_cast<std::uint8_t>(i);
      break;
    }
  }
  if (sh.in.fieldHit == 0) sh.in.keyAction = 'V';
}

// The exit question on the message line; "s" or "S" ends the run.
void exitQuestion(Shell& sh) {
  ScreenMemory& s = sh.rt.screen;
  s.display(24, 1, std::string(79, ' '), Rendering::Plain);
  s.display(24, 1, "Abandona la aplicacion ?", Rendering::Plain);
  s.display(0, 0, "  <s/n> ... [ ]", Rendering::Plain);
  sh.m.answer = 'N';
  EntrySpec spec;
  spec.line = 24;
  spec.col = 38;
  {
    NoEntryTimeout noTimeout(sh.rt);  // the question waits for its answer
    sh.in.keyStatus = acceptField(sh.rt, &sh.m.answer, 1, spec);
  }
  if (sh.m.answer == 's' || sh.m.answer == 'S') finalFin(sh);
}

// The help viewer, the calendar and the calculator save the screen in slots of their own
// (3 and 4) and leave SCREEN-SLOT set: the routine whose entry they interrupt (a dialog,
// which holds the menu screen in slot 4) finds its slots and slot number as it left them.
class SlotsKept {
 public:
  explicit SlotsKept(Shell& sh) : sh_(sh), saved_(sh.slots) {}
  ~SlotsKept() { sh_.slots = saved_; }
  SlotsKept(const SlotsKept&) = delete;
  SlotsKept& operator=(const SlotsKept&) = delete;

 private:
  Shell& sh_;
  SlotState saved_;
};

}  // namespace

bool reminderDue(Shell& sh) {
  FieldRef reminder = sh.sur.reminderTime();
  if (reminder == "0000") return false;
  // A reminder time that is not four digits (a record whose caller never set the field)
  // names no time of day: nothing is due.
  for (std::size_t i = 0; i < 4; ++i)
    if (reminder[i] < '0' || reminder[i] > '9') return false;
  sh.in.timeNow = sh.rt.clock.timeHHMMSSCC();
  const int remH = twoDigits(reminder.data());
  const int remM = twoDigits(reminder.data() + 2);
  const int nowH = twoDigits(sh.in.timeNow.data());
  const int nowM = twoDigits(sh.in.timeNow.data() + 2);
  return remH < nowH || (remH == nowH && remM <= nowM);
}

void evaluaTeclas(Shell& sh) {
  sh.in.keyAction = 'B';
  if (sh.keyType() == kTypeSpecial) sh.m.moveCode = sh.keyCode();

  if (sh.keyType() == kTypeSpecial && sh.keyCode() == skey::MousePress) mouseInField(sh);

  // Each test below reads KEY-STATUS as it stands: the exit question's own entry replaces it.
  // Escape is told by its code whatever the key's type, but an entry that timed out is no key
  // at all (its code byte is 0 too): it never asks the exit question.
  const bool key = sh.keyType() == kTypeFunction || sh.keyType() == kTypeSpecial;
  if (key && sh.keyCode() == fkey::Esc) exitQuestion(sh);
  if (sh.keyCode() == fkey::F1) {
    SlotsKept kept(sh);
    dispHelp(sh);
    sh.in.keyAction = 'V';
  }
  if (sh.keyType() == kTypeFunction && sh.keyCode() == fkey::F6) {
    SlotsKept kept(sh);
    rCalendario(sh);
    sh.in.keyAction = 'V';
  }
  if (sh.keyType() == kTypeFunction && sh.keyCode() == fkey::F9) {
    SlotsKept kept(sh);
    rCalculadora(sh);
    sh.in.keyAction = 'V';
  }
  if (reminderDue(sh)) agenda(sh);
}

void enterBack(Shell& sh) { sh.rt.keys.mapKey(11, 2); }

void enterEnter(Shell& sh) { sh.rt.keys.mapKey(0, 2); }

void setTeclas(Shell& sh) {
  sh.rt.keys.apply(1, kTypeFunction, 0, 55);
  sh.rt.keys.apply(3, kTypeSpecial, 3, 12);
}

void dialogEntry(Shell& sh, const char* helpTopic, char* field, int len, const EntrySpec& spec) {
  // Entered again after a key the evaluation served, the field goes on where the user was.
  EntryPlace place;
  for (;;) {
    // Set on every pass: a help page opened from the field leaves its own topic behind.
    sh.m.helpTopic = std::string_view(helpTopic);
    sh.in.keyStatus = acceptField(sh.rt, field, len, spec, place);
    if (sh.keyType() == kTypeTerminator) return;
    evaluaTeclas(sh);
    if (sh.in.keyAction != 'V') return;
  }
}

void readMouseEvent(Shell& sh) {
  sh.m.mouseFunction = 67;
  sh.m.mouseEventCol = static_cast<std::uint16_t>(sh.rt.mouseCol);
  sh.m.mouseEventRow = static_cast<std::uint16_t>(sh.rt.mouseRow);
}

}  // namespace vantm
