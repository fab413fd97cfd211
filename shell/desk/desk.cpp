// The desk utilities that call or start another program, and the version screen.
//
// R-CALCULADORA and R-CALENDARIO call the calculator "CALC" and the calendar "CALEND" by name
// over a saved screen and release them again, so that each use loads them afresh; the
// calendar is followed by the diary. R-EDITOR starts the editor named by the parameter
// record "ZCEDI" (else "KTWEDIT") through the command service; R-EXEC runs a command line
// typed over the form "CESPCOM.SIF"; R-VERSION shows "VERSION.SIF" with the version number.
// Every one of them saves lines 1-24 in slot 4 first and puts them back at its end.
#include <array>
#include <cstring>
#include <string>

#include "desk/desk.h"

#include "apps/params.h"
#include "desk/desk_parts.h"
#include "input/key_eval.h"
#include "input/mouse.h"
#include "runtime/command.h"
#include "screen/sif_show.h"
#include "screen/slots.h"
#include "start/file_errors.h"

namespace vantm {

namespace {

// The message of a program that could not be loaded.
void noCarga(Shell& sh) {
  clearMessageLine(sh);
  sh.rt.screen.display(24, 1, "No carga", Rendering::Plain);
}

}  // namespace

void rCalculadora(Shell& sh) {
  sh.slots.screenSlot = 4;
  readS4(sh);
  sh.rt.programs.clearLoadFailure();
  sh.callStatus = static_cast<std::uint16_t>(sh.rt.programs.call("CALC", {}));
  if (sh.rt.programs.loadFailed()) noCarga(sh);
  sh.rt.programs.release("CALC");
  setTeclas(sh);
  sh.slots.screenSlot = 4;
  writeS4(sh);
}

void rCalendario(Shell& sh) {
  sh.slots.screenSlot = 4;
  readS4(sh);
  cursorOff(sh);
  std::array<void*, 1> args = {sh.sur.diaryFileName().data()};
  sh.rt.programs.clearLoadFailure();
  sh.callStatus = static_cast<std::uint16_t>(sh.rt.programs.call("CALEND", args));
  if (sh.rt.programs.loadFailed()) noCarga(sh);
  sh.rt.programs.release("CALEND");
  // Whatever reminder was pending, the diary starts from none.
  sh.sur.reminderTime().set("0000");
  agenda(sh);
  cursorOn(sh);
  // The slot as it stands after the diary.
  writeS4(sh);
  mouseSet(sh);
}

void rEditor(Shell& sh) {
  NoEntryTimeout noTimeout(sh.rt);  // a file-error report on the way waits for its key
  DeskState& d = sh.desk;
  sh.slots.screenSlot = 4;
  readS4(sh);

  d.editorCommand = "KTWEDIT";
  // The "ZCEDI" record names the editor in its program field (characters 20-54). Only the
  // key of the record area is set; the rest of it keeps the last record read.
  std::memcpy(sh.par.paramRecord.data(), "ZCEDI", 5);
  if (parametOpen(sh)) {
    const FileStatus st = sh.paramet.read(sh.par.paramRecord.data());
    recordParamStatus(sh, st);
    if (st.first() == '0') {
      std::memcpy(d.editorCommand.data(), sh.par.paramRecord.data() + 19, 35);
    } else if (st.isError()) {
      // The error is reported; the default editor is started all the same (the record area
      // holds no "ZCEDI" record now).
      unosec(sh, kParametEntry);
    }
  }
  std::memset(d.editorCommand.data() + 35, ' ', 30);  // the argument part

  sh.task.execFunction = CommandService::kRun;
  sh.task.execParameter = 0;
  sh.rt.commands.setCommandLine(d.editorCommand.view());
  sh.task.execResult = sh.rt.commands.call(sh.task.execFunction, sh.task.execParameter);

  writeS4(sh);
}

void rVersion(Shell& sh) {
  NoEntryTimeout noTimeout(sh.rt);
  sh.slots.screenSlot = 4;
  readS4(sh);
  showSif(sh, "VERSION.SIF");
  sh.rt.screen.display(10, 33, sh.desk.versionNumber.view(), 0x2F);
  dialogEntry(sh, "0145", &sh.m.answer, 1, entryAt(24, 79));
  writeS4(sh);
}

void rExec(Shell& sh) {
  NoEntryTimeout noTimeout(sh.rt);
  ScreenMemory& s = sh.rt.screen;
  TaskState& t = sh.task;
  sh.slots.screenSlot = 4;
  readS4(sh);
  showSif(sh, "CESPCOM.SIF");
  clearMessageLine(sh);
  // The command runs on from line 8, column 24 into line 9, as the form leaves room for.
  EntrySpec commandAt = keptTextAt(8, 24);
  commandAt.runOn = true;
  dialogEntry(sh, "0150", t.commandLine.data(), 128, commandAt);

  if (!t.commandLine.blank()) {
    // COMANDO-EXT: the typed line is run; running it is what the user asked for.
    t.execFunction = CommandService::kRun;
    t.execParameter = 0;
    sh.rt.commands.setCommandLine(t.commandLine.view());
    // What the command writes stays on the terminal until the pause's key.
    sh.rt.console.holdAfterResume(true);
    t.execResult = sh.rt.commands.call(t.execFunction, t.execParameter);
    if (t.execResult != 0) {
      sh.rt.console.holdAfterResume(false);
      clearMessageLine(sh);
      s.display(24, 1, "No se ejecuto  ", Rendering::Plain);
      // The command follows on the message line as far as its last column: line 25 (the
      // keys of the menu) is not put back by the restore, so nothing may run on into it.
      const auto room = static_cast<std::size_t>(kCols - s.endCol() + 1);
      s.display(0, 0, t.commandLine.view().substr(0, room), Rendering::Plain);
    }
    // The pause, so that what the command wrote stays readable.
    dialogEntry(sh, "0155", &sh.m.answer, 1, entryAt(24, 70));
  }

  // FCOMANDO-EXT, R-EXEC-90.
  writeS4(sh);
}

}  // namespace vantm
