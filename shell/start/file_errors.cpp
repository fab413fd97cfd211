// File errors and index recovery: the message table, the report box over "STATUS.SIF" of the
// file whose operation has just failed, and the rebuild batch file "RECONS.BAT" written after
// a damaged index.
#include "start/file_errors.h"

#include <memory>
#include <optional>
#include <string>

#include "runtime/field.h"
#include "screen/sif_show.h"
#include "screen/windows.h"
#include "start/fills.h"

namespace vantm {

namespace {

// Texts of the run-time errors (class "9") the table knows; any other number leaves
// ERROR-TEXT as it was.
struct RuntimeErrorText {
  std::uint8_t number;
  const char* text;
};
constexpr RuntimeErrorText kRuntimeErrors[] = {
    {2, "Archivo no abierto__"},   {7, "Sin espacio en disco"},   {13, "Arch. no encontrado_"},
    {24, "Error en disco______"},  {41, "IDX error (Reconstr)"},  {43, "Error en DAT o IDX__"},
    {65, "Archivo ocupado_____"},  {68, "Registro ocupado____"},  {139, "Reg.inconsistente___"},
    {146, "Regis.no corriente__"}, {180, "Archivo mal formado_"}, {208, "Error en Red________"},
    {213, "Demasiados reg.ocup."},
};

// The text of a run-time error the table knows; null for any other number.
const char* runtimeErrorText(std::uint8_t number) {
  for (const auto& e : kRuntimeErrors)
    if (e.number == number) return e.text;
  return nullptr;
}

// Entries whose index is rebuilt by a batch file of their own, "menurbNN.bat".
bool hasOwnRebuildBatch(int entry) {
  switch (entry) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 16: case 26: return true;
    default: return false;
  }
}

// The print file's statuses: "00" done, "30" the text file could not be opened, written or
// closed. Nobody examines them; they are kept in the table like every other status.
constexpr StatusPair kPrintOk{'0', '0'};
constexpr StatusPair kPrintFailed{'3', '0'};

// Writes BATCH-LINE, followed by 56 spaces, as the one line of "RECONS.BAT" in the current
// directory, through the print file assigned to PRINTER-NAME. Failures are not reported: the
// run ends anyway.
void writeRebuildBatch(Shell& sh) {
  sh.sur.printerName().set("RECONS.BAT");
  // Through the byte-file routines, which open only a regular file: a pipe or a device under
  // that name cannot hold the run's end.
  FileHandle h = kNoHandle;
  const bool opened = sh.rt.files.createFile(sh.sur.printerName().view(), 2, 0, 0, h) == kFileOk;
  sh.fe.entry(kPrintEntry) = opened ? kPrintOk : kPrintFailed;
  if (!opened) return;
  std::string record(sh.fe.batchLine.view());
  record.append(56, ' ');
  record.push_back('\n');
  const bool written = sh.rt.files.writeFile(h, 0, static_cast<std::uint32_t>(record.size()), 0, record.data()) == kFileOk;
  const bool closed = sh.rt.files.closeFile(h) == kFileOk;
  sh.fe.entry(kPrintEntry) = written && closed ? kPrintOk : kPrintFailed;
}

// ERROR-RECORD on the box: class at 15/23, code at 15/27, text at 16/23, file at 17/23, all
// in attribute 07.
void displayErrorRecord(Shell& sh) {
  const std::string rec = sh.fe.errorRecord.str();
  ScreenRecord r;
  r.own(15, 23, rec.substr(0, 1), kAttrNormal)
      .own(15, 27, rec.substr(1, 3), kAttrNormal)
      .own(16, 23, rec.substr(4, 20), kAttrNormal)
      .own(17, 23, rec.substr(24, 30), kAttrNormal);
  displayRecord(sh.rt.screen, r, 1, 1);
}

}  // namespace

void recordStatus(Shell& sh, int entry, const FileStatus& st) { sh.fe.entry(entry) = StatusPair{st.c[0], st.c[1]}; }

void setErrorMessage(Shell& sh, const StatusPair& status) {
  FileErrorState& fe = sh.fe;
  switch (status[0]) {
    case '1':
      fe.errorCode = "999";
      fe.errorText = "Fin de archivo______";
      return;
    case '2':
      fe.errorCode = "998";
      fe.errorText = "Clave invalida______";
      return;
    case '3':
      fe.errorText = "Arch. no encontrado_";
      return;
    case '9': {
      const auto number = static_cast<std::uint8_t>(status[1]);
      fe.errorCode = Digits<3>(number);
      if (const char* text = runtimeErrorText(number)) fe.errorText = text;
      return;
    }
    default:
      return;  // any other class leaves code and text as they were
  }
}

namespace {

// The notice of one file: the screen as it was before the message, while the message shows.
void lockWaitNotice(Shell& sh, IndexedFile& file, int entry) {
  auto before = std::make_shared<std::optional<ScreenMemory>>();
  file.setLockWaitNotice([&sh, entry, before](bool waiting, const FileStatus& busy) {
    if (!waiting) {
      if (*before) {
        sh.rt.screen = **before;
        before->reset();
        sh.rt.present();
      }
      return;
    }
    if (sh.fe.quietLockWaits) return;
    *before = sh.rt.screen;
    const char* text = runtimeErrorText(static_cast<std::uint8_t>(busy.c[1]));
    std::string line = std::string(text != nullptr ? text : "") + " " +
                       std::string(upToFirstSpace(sh.sur.fileName(static_cast<std::size_t>(entry)).view())) + ", esperando";
    line.resize(80, ' ');
    sh.rt.screen.display(24, 1, line, Rendering::Plain);
    sh.rt.present();
  });
}

}  // namespace

void showLockWaits(Shell& sh) {
  lockWaitNotice(sh, sh.paramet, kParametEntry);
  lockWaitNotice(sh, sh.helpFile, kHelpEntry);
}

Text<80> rebuildLine(Shell& sh, int entry) {
  std::string line;
  if (hasOwnRebuildBatch(entry)) {
    char name[16];
    std::snprintf(name, sizeof name, "menurb%02d.bat", entry);
    line = "CALL" + std::string(9, ' ') + name;
  } else {
    line = "REBUILD" + std::string(6, ' ') + sh.sur.fileName(static_cast<std::size_t>(entry)).str() + "  /E/V";
  }
  return Text<80>(line);
}

void unosec(Shell& sh, int entry) { dec10(sh, entry); }

void dec10(Shell& sh, int entry) {
  FileErrorState& fe = sh.fe;
  if (entry < 1 || entry > 40) return;
  fe.statusWork = fe.entry(entry);
  if (fe.statusWork[0] == '0') return;
  fe.errorIndex = static_cast<std::uint8_t>(entry);

  fe.errorClass = fe.statusWork[0];
  setErrorMessage(sh, fe.statusWork);

  sh.slots.cellCount = 1920;
  sh.slots.screenOriginRow = 0;
  sh.slots.screenOriginCol = 0;
  openWin(sh);

  fe.errorFile = sh.sur.fileName(static_cast<std::size_t>(entry)).view();
  showSif(sh, "STATUS.SIF");
  fillErrorRecord(sh);
  displayErrorRecord(sh);

  sh.callStatus = static_cast<std::uint16_t>(readKeyboardChar(sh.rt, sh.m.answer));

  if (fe.errorCode == "041" || fe.errorCode == "043") {
    // A damaged index: offer to rebuild it.
    sh.m.answer = 'S';
    showSif(sh, "REBUILD.SIF");
    EntrySpec at;
    at.line = 14;
    at.col = 40;
    // Whatever key ends the entry takes the answer shown, "S", which ends the run: a Ctrl-C
    // (the user breaking off, not answering) leaves the question waiting.
    at.interruptIgnored = true;
    sh.rt.screen.setCursor(14, 40);
    {
      // The question waits for its answer: with the menus' idle time-out an unanswered
      // question would go on with the preset "S" and end the run.
      NoEntryTimeout noTimeout(sh.rt);
      sh.in.keyStatus = acceptField(sh.rt, &sh.m.answer, 1, at);
    }
    fe.batchLine = rebuildLine(sh, entry);
    if (sh.m.answer == 's' || sh.m.answer == 'S') {
      writeRebuildBatch(sh);
      throw ShellEnd(sh.callStatus);
    }
  }

  closeWin(sh);
}

}  // namespace vantm
