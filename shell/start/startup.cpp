// Start-up and main driver: the entry points, the one-time set-up and COMIENZO.
#include "start/startup.h"

#include <cstring>

#include "apps/params.h"
#include "desk/desk.h"
#include "end/dates.h"
#include "help/help.h"
#include "input/key_eval.h"
#include "menu/menu_loop.h"
#include "screen/windows.h"
#include "start/file_errors.h"

namespace vantm {

StartupRecord defaultStartupRecord() {
  StartupRecord r;
  r.lastItem().set("01");
  r.lastSubItem().set("01");
  r.lastTaskItem().set("00");
  r.lastAppLetter().set(" ");
  r.pendingLetter().set(" ");
  r.restartRequest().set("0");
  r.reminderTime().set("0000");
  r.setDiaryDate(0);
  r.statusText().set("Empresa de demostracion");
  r.taskSwitches().set("0000000000");
  r.taskClass().set("0");
  r.statusNumber().set("0000");
  r.taskMode().set("0");
  r.taskProgram().set("VANTM");
  std::memset(r.data() + 174, 0, 4);  // STATUS-PAIR: two zero numbers
  r.windowFileNumber().set("000");
  r.sifDrive().set("C");
  for (std::size_t pos = 199; pos <= 203; ++pos) r.bytes[pos - 1] = '\0';
  r.codeDigits().set("00");
  r.statusCode().set("");
  r.dataPath().set("");
  r.paramFileName().set("PARAMET");
  r.printerName().set("PRN");
  r.helpFileName().set("MAEHEL");
  r.diaryFileName().set("AG000000.DAT");
  return r;
}

void firstTimeSetup(Shell& sh) {
  if (sh.firstTimeFlag == 0xFF) return;
  // NUMBER-VALUE: the number 0 in its form (13 spaces, the sign position, "00000").
  sh.numberValue = "              00000";
  // The shell's three files are attached to their name fields when they are opened: the
  // print file to PRINTER-NAME, PARAMET to entry 16, the help file to HELP-FILE-NAME.
  // A wait of theirs for another user's lock shows on line 24.
  showLockWaits(sh);
  sh.firstTimeFlag = 0xFF;
}

void comienzo(Shell& sh) {
  openWindows(sh);
  aF2000(sh);
  invI2000(sh);
  {
    const auto& d = sh.dateWork;
    std::string shown;
    shown += d.view().substr(6, 2);
    shown += '/';
    shown += d.view().substr(4, 2);
    shown += '/';
    shown += d.view().substr(0, 4);
    sh.dateDisplay = shown;
  }
  sh.dirLength = 40;
  {
    char letter = sh.driveLetter;
    sh.opStatus = static_cast<std::uint8_t>(sh.rt.files.readDrive(letter) == 0 ? 0 : 1);
    if (sh.opStatus == 0) sh.driveLetter = letter;
    Text<40> dir;
    sh.opStatus = static_cast<std::uint8_t>(sh.rt.files.readDir(dir.data(), sh.dirLength) == 0 ? 0 : 1);
    if (sh.opStatus == 0) sh.startDirectory = dir;
  }
  sh.sifPath[0] = sh.sur.sifDrive()[0];
  sh.fe.statusWork = {'0', '0'};
  sh.fe.fileStatusTable.fill(StatusPair{'0', '0'});
  setTeclas(sh);
  cargaParametros(sh);
  aF2000(sh);
  sh.sur.setDiaryDate(static_cast<std::uint32_t>(sh.dateWork.value()));
  if (sh.sur.taskProgram() == "VANTM   ") {
    sh.sur.diaryFileName().set("AG000000.DAT");
    if (!sh.sur.dataPath().blank()) {
      sh.fileIndex = 38;
      armaVfil(sh);
    }
    aF2000(sh);
    sh.sur.setDiaryDate(static_cast<std::uint32_t>(sh.dateWork.value()));
    sh.sur.reminderTime().set("0000");
    agenda(sh);
  }
  auto& m = sh.m;
  m.barMenu = "01";
  if (sh.sur.lastTaskItem() == "00") {
    m.menuItem = "01";
    m.subItem = "01";
    m.taskItem = "01";
    m.waitKeys = 'S';
  } else {
    m.waitKeys = 'N';
    m.menuItem.set(static_cast<std::int64_t>(sh.sur.lastItem().value()));
    m.subItem.set(static_cast<std::int64_t>(sh.sur.lastSubItem().value()));
    m.taskItem.set(static_cast<std::int64_t>(sh.sur.lastTaskItem().value()));
  }
}

std::uint16_t vantmMain(Shell& sh, const char* startupRecord) {
  std::memcpy(sh.sur.data(), startupRecord, StartupRecord::kSize);
  firstTimeSetup(sh);
  // The help program the help menu calls by name: ours stands in for the suite's.
  registerHelpProgram(sh);
  try {
    // PRINCIPAL falls through into COMIENZO, which hands over to the menu screen.
    comienzo(sh);
    runMenu(sh, MenuStep::StartPopup);
  } catch (const ShellEnd& end) {
    return end.exitCode;
  }
  return sh.callStatus;
}

std::uint16_t vantmClose(Shell& sh) {
  if (sh.paramet.isOpen()) sh.paramet.close();
  if (sh.helpFile.isOpen()) sh.helpFile.close();
  // The print file is opened and closed within the routine that writes it.
  return sh.callStatus;
}

}  // namespace vantm
