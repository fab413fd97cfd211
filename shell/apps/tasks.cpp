// Starting a chosen task. DIRECTO copies out of the chosen task row what the module needs
// (text, program name, procedure file, option digits, start mode) into the start-up record;
// CHAIN-PROG looks the module up by name and calls it, in this process, with the whole
// start-up record by reference. Both return to the menu loop, which shows the task list
// again.
#include "apps/tasks.h"

#include <array>
#include <cstring>
#include <string_view>

#include "apps/params.h"
#include "input/key_eval.h"
#include "input/mouse.h"
#include "screen/slots.h"
#include "screen/windows.h"
#include "start/file_errors.h"

namespace vantm {

namespace {

// The device name of a printer code; nothing for a code without one.
const char* printerDevice(std::uint8_t code) {
  switch (code) {
    case 1: return "PRN";
    case 2: return "LPT2";
    case 3: return "LPT3";
    case 4: return "COM";
    case 5: return "COM1";
    default: return nullptr;
  }
}

void reportParamStatus(Shell& sh, const FileStatus& st) {
  recordParamStatus(sh, st);
  if (st.first() >= '1') unosec(sh, kParametEntry);
}

// PARAMET is closed before the look-up, while the task list shown next reads it at once: it
// is reopened for reading after the module has run (or after "No existe"). That open neither
// waits for another user's lock nor reports a failure: the task list's load, which follows at
// once, opens a file still closed itself, waits the lock out and reports what it meets, so a
// lock costs one wait and one report.
void reopenParamet(Shell& sh) {
  const int wait = sh.paramet.lockWait();
  sh.paramet.setLockWait(0);
  const FileStatus st = sh.paramet.open(parametFileName(sh), OpenMode::Input);
  sh.paramet.setLockWait(wait);
  recordParamStatus(sh, st);
}

}  // namespace

void directo(Shell& sh) {
  TaskState& t = sh.task;
  // Rows 1-10; a position outside them reads as a blank row, which starts nothing.
  const auto r = sh.m.taskItem.value();
  static const Text<62> kBlankRow;
  const Text<62>& row = (r >= 1 && r <= 10) ? sh.m.taskRows[static_cast<std::size_t>(r - 1)] : kBlankRow;
  const std::string_view rv = row.view();

  t.taskOptions = rv.substr(49, 12);
  t.taskEntry = rv.substr(0, 35);
  t.procedureName = t.taskEntry.view().substr(27, 8);

  if (!t.procedureName.blank()) {
    std::memcpy(t.procedureFileWork.data(), t.procedureName.data(), 8);
    sh.sur.procedureFile().set(t.procedureFileWork.view());
  } else {
    sh.sur.procedureFile().set("");
  }

  FieldRef switches = sh.sur.taskSwitches();
  switches[0] = '0';
  sh.sur.taskClass()[0] = t.taskOptions.at1(11);
  if (t.taskOptions.at1(12) == '0') t.taskOptions.at1(12) = ' ';
  sh.sur.taskMark()[0] = t.taskOptions.at1(12);
  for (std::size_t i = 2; i <= 10; ++i) {
    char& ch = t.taskOptions.at1(i);
    if (ch < '0' || ch > '9') ch = '0';
    switches[i - 1] = ch;
  }

  t.taskProgramName = rv.substr(35, 14);
  sh.sur.taskProgram().set(rv.substr(35, 8));
  t.taskText = rv.substr(0, 30);

  const char mode = row.at1(62);
  sh.sur.taskMode()[0] = (mode >= '1' && mode <= '9') ? mode : '0';

  // A restart request overrides the row's start mode: "9" restarts with mode 1 every time
  // and is kept; any other request is used once.
  FieldRef restart = sh.sur.restartRequest();
  if (restart[0] >= '1') {
    if (restart[0] == '9') {
      sh.sur.taskMode()[0] = '1';
    } else {
      sh.sur.taskMode()[0] = restart[0];
      restart[0] = '0';
    }
  }
}

namespace {

// The message-line report of a module that cannot be started: the text, then COMMAND-LINE
// right after it, and a one-character wait where the display ended (help topic "0030";
// function keys are evaluated and a "V" verdict waits again). COMMAND-LINE is shown as far
// as column 79, so that the wait takes the line's last column: line 25 (the keys of the
// menu) lies outside the screen the task list puts back, and nothing may run on into it.
// The key is the user's answer: the wait has no time-out, whatever the menus left set.
void nameOnMessageLine(Shell& sh, std::string_view text) {
  NoEntryTimeout noTimeOut(sh.rt);
  ScreenMemory& s = sh.rt.screen;
  s.display(24, 1, std::string(79, ' '), Rendering::Plain);
  s.display(24, 1, text, Rendering::Plain);
  const auto room = static_cast<std::size_t>(kCols - s.endCol());
  s.display(0, 0, sh.task.commandLine.view().substr(0, room), Rendering::Plain);
  sh.m.helpTopic = "0030";
  const int line = sh.rt.screen.endLine();
  const int col = sh.rt.screen.endCol();
  for (;;) {
    EntrySpec spec;
    spec.line = line;
    spec.col = col;
    sh.in.keyStatus = acceptField(sh.rt, &sh.m.answer, 1, spec);
    if (sh.keyType() == kTypeTerminator) break;
    evaluaTeclas(sh);
    if (sh.in.keyAction != 'V') break;
  }
}

}  // namespace

bool chainProg(Shell& sh) {
  TaskState& t = sh.task;
  if (t.taskText.blank()) return false;
  if (t.taskText == std::string_view("No disponible                 ")) return false;

  // A file whose open failed is not open: there is nothing to close (and nothing to report).
  if (sh.paramet.isOpen()) reportParamStatus(sh, sh.paramet.close());

  StartupRecord& sur = sh.sur;
  sur.printerAux() = sur.printerAuxNew();
  sur.printerCode() = sur.printerCodeNew();
  if (const char* device = printerDevice(sur.printerCode())) sur.printerName().set(device);

  sur.calledByShell()[0] = 'S';
  sur.codeDigits().setNumber(sur.numberCode() % 100);

  mouseUnset(sh);

  t.commandLine = t.taskProgramName.view();
  t.execFunction = CommandService::kLookUp;
  t.execParameter = 0;
  t.execResult = 0;
  sh.rt.commands.setCommandLine(t.commandLine.view());
  t.execResult = sh.rt.commands.call(t.execFunction, t.execParameter);

  if (t.execResult != 0) {
    // The module cannot be found: its name on the message line, and a wait for a key.
    nameOnMessageLine(sh, "No existe  ");
    reopenParamet(sh);
    return false;
  }

  sur.shellMark()[0] = ' ';
  sh.callStatus = static_cast<std::uint16_t>(sh.rt.files.closeFile(sh.win.windowFileHandle));
  sh.rt.present();
  // Line 25 (the keys of the menu) lies outside the screen that the task list puts back: a
  // module that uses the whole screen must not leave it blank or its own.
  const LineCells line25 = saveLine(sh.rt.screen, kRows - 1);
  std::array<void*, 1> args{sur.data()};
  sh.rt.programs.clearLoadFailure();
  sh.callStatus = static_cast<std::uint16_t>(sh.rt.programs.call(t.taskProgramName.view(), args));
  restoreLine(sh.rt.screen, kRows - 1, line25);
  // Found but not loadable (not a module of ours, no entry point, another interface): said
  // as the programs that cannot be loaded are, with the name and a wait for a key.
  const bool called = !sh.rt.programs.loadFailed();
  if (!called) nameOnMessageLine(sh, "No carga   ");
  // The module may have left the terminal in any state: the whole screen is written again
  // from screen memory at the next present.
  sh.rt.console.invalidate();
  reopenParamet(sh);
  // The window file was closed for the module: opened again so that a later file-error box
  // can still save the screen.
  openWindows(sh);
  return called;
}

}  // namespace vantm
