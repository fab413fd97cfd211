// Directory maintenance and file copy: the two framed dialogs of the utilities menu.
//
// R-DIREC THRU FR-DIREC shows the current drive and directory and makes at most one of three
// directory calls: change ("A"), delete ("B"), create ("C"). R-COPIA THRU FR-COPIA copies one
// file to another name, or, for a file of the system, its data part and then its index part
// (both names take ".DAT", then ".IDX", from their first "." or space on). No outcome of a
// directory call is shown to the user; a copy that fails says so on the message line and
// waits for a key (the target is as it was: the copy replaces it only when it is whole).
#include <array>
#include <string>

#include "desk/desk.h"
#include "desk/desk_parts.h"
#include "input/key_eval.h"
#include "runtime/screen.h"
#include "screen/slots.h"
#include "runtime/cp437.h"
#include "start/fills.h"

namespace vantm {

namespace {

constexpr const cp437::BoxChars& kBox = cp437::kDoubleBox;

// Both boxes: lines 6-13, columns 13-65 (51 columns inside the frame).
constexpr int kBoxTop = 6;
constexpr int kBoxBottom = 13;
constexpr int kBoxLeft = 13;
constexpr int kBoxRight = 65;
constexpr std::size_t kInside = kBoxRight - kBoxLeft - 1;

std::string edge(char left, char right) { return left + std::string(kInside, kBox.horizontal) + right; }

// A line of the box: the frame sides with `inside` (from column 14) between them.
std::string boxLine(std::string_view inside) {
  std::string s(kInside, ' ');
  s.replace(0, inside.size(), inside);
  return kBox.vertical + s + kBox.vertical;
}

// The frame with the inside lines given by line number (the others empty), and the shadow:
// one cell a line in column 66 on lines 7-13, and line 14 from column 14 to 66.
ScreenRecord framedBox(const std::array<std::string_view, kBoxBottom - kBoxTop - 1>& inside) {
  ScreenRecord r;
  r.own(kBoxTop, kBoxLeft, edge(kBox.topLeft, kBox.topRight), kDeskBoxAttr);
  for (int l = kBoxTop + 1; l < kBoxBottom; ++l)
    r.own(l, kBoxLeft, boxLine(inside[static_cast<std::size_t>(l - kBoxTop - 1)]), kDeskBoxAttr);
  r.own(kBoxBottom, kBoxLeft, edge(kBox.bottomLeft, kBox.bottomRight), kDeskBoxAttr);
  for (int l = kBoxTop + 1; l <= kBoxBottom; ++l) r.own(l, kBoxRight + 1, " ", kAttrShadow);
  r.own(kBoxBottom + 1, kBoxLeft + 1, std::string(kBoxRight + 1 - kBoxLeft, ' '), kAttrShadow);
  return r;
}

// What a failed copy met, in the words of the message line.
std::string_view copyFailure(int result) {
  switch (result) {
    case kFileNotFound: return "no existe";
    case kFileDenied: return "acceso denegado";
    case kFileBadArgument: return "nombre no valido";
    case kFileNoSpace: return "disco lleno";
    case kFileSameFile: return "es el mismo archivo";
    case kFileNotPlain: return "no es un archivo";
    default: return "error de lectura o escritura";
  }
}

// "<what>: <source> en <target>" on the message line, cut at `room` characters.
void showCopyLine(Shell& sh, std::string text, std::size_t room) {
  text += upToFirstSpace(sh.pathName().view());
  text += " en ";
  text += upToFirstSpace(sh.desk.copyTarget.view());
  if (text.size() > room) text.resize(room);
  clearMessageLine(sh);
  sh.rt.screen.display(24, 1, text, Rendering::Plain);
}

// The copy under way, shown at once: a large file takes a while.
void showCopying(Shell& sh) {
  showCopyLine(sh, "Copiando ", 79);
  sh.rt.present();
}

// A copy that failed: what it met and the two names on the message line, and a key to go on.
void reportCopyFailure(Shell& sh, int result) {
  // The wait takes column 79.
  showCopyLine(sh, "No se copio, " + std::string(copyFailure(result)) + ": ", 77);
  sh.m.answer = ' ';
  dialogEntry(sh, "0140", &sh.m.answer, 1, entryAt(24, 79));
}

}  // namespace

void displayDirectoryBox(Shell& sh) {
  std::string choices = "  Crea  Borra  Actual  No";
  choices.resize(53 - (kBoxLeft + 1), ' ');
  choices += "[ ]";  // columns 53-55, the choice at 54
  ScreenRecord r = framedBox({
      " Directorio actual",           // 7
      " Directorio      [        ]",  // 8: "[" at 31, the name at 32-39, "]" at 40
      "",                             // 9
      "",                             // 10
      choices,                        // 11
      "",                             // 12
  });
  r.own(7, 33, std::string(1, sh.sd.directoryDrive), kDeskBoxAttr)
      .own(7, 34, ":\\", kDeskBoxAttr)
      .own(7, 36, sh.sd.directoryPath.str(), kDeskBoxAttr);
  displayRecord(sh.rt.screen, r, 1, 1);
}

void displayCopyBox(Shell& sh) {
  const std::string window(30, ' ');
  const std::string origen = " Archivo Origen  [" + window + "]";
  const std::string destino = " Archivo Destino [" + window + "]";
  ScreenRecord r = framedBox({
      "",                                      // 7
      origen,                                  // 8: "[" at 31, window 32-61, "]" at 62
      destino,                                 // 9
      "",                                      // 10
      " Archivo del Sistema ? <s/n> ... [ ]",  // 11: "[" at 47, the answer at 48
      "",                                      // 12
  });
  displayRecord(sh.rt.screen, r, 1, 1);
}

void copiaPerf(Shell& sh) {
  DeskState& d = sh.desk;
  char& p = d.copyWork.at1(d.charIndex);
  // The tests run from state 4 down to state 1, so each step advances the state by one,
  // except that the "." or space is found and the first extension character written in the
  // same step.
  if (d.scanState == 0 && (p == '.' || p == ' ')) d.scanState = 1;
  if (d.scanState == 4) {
    p = d.copyExtension.at1(4);
    d.charIndex = 31;
  }
  if (d.scanState == 3) {
    p = d.copyExtension.at1(3);
    d.scanState = 4;
  }
  if (d.scanState == 2) {
    p = d.copyExtension.at1(2);
    d.scanState = 3;
  }
  if (d.scanState == 1) {
    p = d.copyExtension.at1(1);
    d.scanState = 2;
  }
}

void extensionScan(Shell& sh, std::string_view ext) {
  DeskState& d = sh.desk;
  d.copyExtension = ext;
  d.scanState = 0;
  for (d.charIndex = 1; d.charIndex < 31; ++d.charIndex) copiaPerf(sh);
}

void rDirec(Shell& sh) {
  NoEntryTimeout noTimeout(sh.rt);
  ScreenMemory& s = sh.rt.screen;
  sh.slots.screenSlot = 4;
  readS4(sh);
  clearMessageLine(sh);

  sh.opStatus = static_cast<std::uint8_t>(sh.rt.files.readDrive(sh.driveLetter));
  sh.dirLength = 70;
  sh.pathName().set("");
  sh.opStatus = static_cast<std::uint8_t>(sh.rt.files.readDir(sh.pathName().data(), sh.dirLength));
  fillDirectoryLine(sh);
  displayDirectoryBox(sh);

  // R-DIREC-10: the choice.
  sh.m.answer = '?';
  dialogEntry(sh, "0105", &sh.m.answer, 1, entryAt(11, 54));
  const char choice = sh.m.answer;
  if (choice == 'n' || choice == 'N' || choice == '?' || choice == ' ') {
    // leave without action
  } else if (choice == 'A') {
    s.display(9, 15, "Directorio [" + std::string(30, ' ') + "]", kDeskBoxAttr);
    dialogEntry(sh, "0110", sh.pathName().data(), 70, keptTextAt(9, 27, 30));
    sh.callStatus = static_cast<std::uint16_t>(sh.rt.files.changeDir(sh.pathName().view()));
  } else {
    dialogEntry(sh, "0115", sh.desk.newDirectory.data(), 8, keptTextAt(8, 32));
    if (choice == 'B') sh.opStatus = static_cast<std::uint8_t>(sh.rt.files.deleteDir(sh.desk.newDirectory.view()));
    if (choice == 'C') sh.opStatus = static_cast<std::uint8_t>(sh.rt.files.createDir(sh.desk.newDirectory.view()));
  }

  // R-DIREC-90.
  writeS4(sh);
}

void rCopia(Shell& sh) {
  NoEntryTimeout noTimeout(sh.rt);
  ScreenMemory& s = sh.rt.screen;
  DeskState& d = sh.desk;
  sh.slots.screenSlot = 4;
  readS4(sh);
  clearMessageLine(sh);
  displayCopyBox(sh);

  auto copy = [&sh, &d] {
    showCopying(sh);
    const int result = sh.rt.files.copyFile(sh.pathName().view(), d.copyTarget.view());
    sh.callStatus = static_cast<std::uint16_t>(result);
    if (result != kFileOk) reportCopyFailure(sh, result);
  };
  // One pass of the system-file copy: both names take the extension, then the copy is made.
  auto systemPass = [&](std::string_view ext) {
    d.copyWork = sh.pathName().view();
    extensionScan(sh, ext);
    sh.pathName().set(d.copyWork.view());
    d.copyWork = d.copyTarget.view();
    extensionScan(sh, ext);
    d.copyTarget = d.copyWork.view();
    copy();
  };

  for (;;) {
    // R-COPIA-10: the names, the system-file answer and the confirmation. "N" comes back
    // here with the three fields as they were typed.
    s.display(24, 1, "[ ] cancela", Rendering::Plain);
    dialogEntry(sh, "0125", sh.pathName().data(), 70, keptTextAt(8, 32, 30));
    if (sh.pathName().blank()) break;
    dialogEntry(sh, "0130", d.copyTarget.data(), 70, keptTextAt(9, 32, 30));
    if (d.copyTarget.blank()) break;
    sh.m.answer = 'S';
    dialogEntry(sh, "0135", &d.systemFile, 1, entryAt(11, 48));
    s.display(24, 1, "Confirma ? <Si  No  Cancela> ... [ ]", Rendering::Plain);
    dialogEntry(sh, "0140", &sh.m.answer, 1, entryAt(24, 35));
    if (sh.m.answer == 'n' || sh.m.answer == 'N') continue;
    if (sh.m.answer == 'C') break;
    if (d.systemFile != 'S') {
      copy();
      break;
    }
    // The ".IDX" copy is made whether or not the ".DAT" copy worked.
    systemPass(".DAT");
    systemPass(".IDX");
    break;
  }

  // R-COPIA-90.
  writeS4(sh);
}

}  // namespace vantm
