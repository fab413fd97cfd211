// The screen window save file: a flat file of 1920-byte records, two per open window (the
// screen's characters, then its attributes), found or created at start-up under the first
// usable number "SCREN000.VMM", "SCREN001.VMM", ... Each shell holds its file with an
// exclusive lock while the file is open, so shells started in one folder never share one.
#include "screen/windows.h"

#include <cstring>

#include "screen/slots.h"

namespace vantm {

namespace {

constexpr std::uint32_t kRecordBytes = 1920;

// Bounds on the search for a usable name: every number once, and a few tries more for names
// that are created and then cannot be opened. With no usable name the shell runs without a
// window file; the windows are then kept in memory only.
constexpr int kNumbers = 1000;
constexpr int kMaxTries = 3 * kNumbers;

FieldRef nameDigits(Shell& sh) { return {sh.win.windowFileName.data() + 5, 3}; }

bool haveFile(const Shell& sh) { return sh.win.windowFileHandle != kNoHandle; }

void wholeScreen(Shell& sh) {
  sh.slots.cellCount = kRecordBytes;
  sh.slots.screenOriginRow = 0;
  sh.slots.screenOriginCol = 0;
}

std::uint8_t* buffer(Shell& sh) { return reinterpret_cast<std::uint8_t*>(sh.win.windowBuffer.data()); }

// Writes WINDOW-BUFFER as record k: into the file when there is one, and into the copy in
// memory.
void writeRecord(Shell& sh, unsigned k) {
  WindowState& w = sh.win;
  w.windowOffset = static_cast<std::uint64_t>(k) * kRecordBytes;
  const std::size_t end = (k + 1) * std::size_t{kRecordBytes};
  if (w.windowMemory.size() < end) w.windowMemory.resize(end, '\0');
  std::memcpy(w.windowMemory.data() + w.windowOffset, w.windowBuffer.data(), kRecordBytes);
  if (haveFile(sh))
    sh.rt.files.writeFile(w.windowFileHandle, w.windowOffset, w.windowRecordSize, w.windowFlags, w.windowBuffer.data());
}

// Reads record k into WINDOW-BUFFER: from the file when there is one and the read works,
// else from the copy in memory (so a failed read never puts another record on the screen).
void readRecord(Shell& sh, unsigned k) {
  WindowState& w = sh.win;
  w.windowOffset = static_cast<std::uint64_t>(k) * kRecordBytes;
  if (haveFile(sh) &&
      sh.rt.files.readFile(w.windowFileHandle, w.windowOffset, w.windowRecordSize, w.windowFlags, w.windowBuffer.data()) == kFileOk)
    return;
  if (w.windowMemory.size() >= w.windowOffset + kRecordBytes)
    std::memcpy(w.windowBuffer.data(), w.windowMemory.data() + w.windowOffset, kRecordBytes);
}

}  // namespace

void openWindows(Shell& sh) {
  WindowState& w = sh.win;
  // A start within the same process finds the file of the last one still open.
  if (w.windowFileHandle != kNoHandle) sh.rt.files.closeFile(w.windowFileHandle);
  w.windowAccessMode = 3;
  nameDigits(sh).set(sh.sur.windowFileNumber().view());
  int numbersSkipped = 0;
  for (int tries = 0; tries < kMaxTries; ++tries) {
    // OPEN-OU: success is the handle being set by this open.
    w.windowFileHandle = kNoHandle;
    sh.rt.files.openFile(w.windowFileName.view(), w.windowAccessMode, w.windowDenyMode, w.windowDevice, w.windowFileHandle);
    // The file is this shell's alone while it runs: a name whose lock another shell holds
    // counts as one that cannot be opened. A file left by a shell that has ended holds no
    // lock and is taken again.
    if (haveFile(sh) && sh.rt.files.lockFile(w.windowFileHandle) != kFileOk) {
      sh.rt.files.closeFile(w.windowFileHandle);
      w.windowFileHandle = kNoHandle;
    }
    if (haveFile(sh)) {
      sh.sur.windowFileNumber().set(nameDigits(sh).view());
      return;
    }
    // CREA-OU: a name that exists but cannot be opened is skipped for the next number.
    const int exists = sh.rt.files.checkFileExist(w.windowFileName.view(), w.fileDetails.data());
    sh.opStatus = static_cast<std::uint8_t>(exists == 0 ? 0 : 1);
    if (exists == 0) {
      if (++numbersSkipped >= kNumbers) break;
      Digits<3> n(nameDigits(sh).view());
      n.add(1);
      nameDigits(sh).set(n.view());
      continue;
    }
    // CBL_CREATE_FILE, except that it never empties a file: another shell may have made and
    // taken this name since it was looked for, and its windows are in it.
    sh.rt.files.openOrCreateFile(w.windowFileName.view(), w.windowFileHandle);
    // A name that can be neither opened nor created stays so: trying it again would never end.
    if (!haveFile(sh)) break;
    // Created: the creation's handle is closed and the file opened again.
    sh.rt.files.closeFile(w.windowFileHandle);
  }
  w.windowFileHandle = kNoHandle;
}

void openWin(Shell& sh) {
  sh.slots.screenSlot = static_cast<std::uint8_t>(sh.slots.screenSlot + 2);
  const unsigned s = sh.slots.screenSlot;
  wholeScreen(sh);
  readScrChars(sh, buffer(sh));
  writeRecord(sh, s - 2);
  readScrAttrs(sh, buffer(sh));
  writeRecord(sh, s - 1);
}

void closeWin(Shell& sh) {
  const unsigned s = sh.slots.screenSlot;
  if (s < 2) return;  // no window is open
  wholeScreen(sh);
  readRecord(sh, s - 1);
  writeScrAttrs(sh, buffer(sh));
  readRecord(sh, s - 2);
  writeScrChars(sh, buffer(sh));
  sh.slots.screenSlot = static_cast<std::uint8_t>(s - 2);
}

}  // namespace vantm
