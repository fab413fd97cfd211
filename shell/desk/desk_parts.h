// Pieces shared by the desk dialogs: the entry time-out of a dialog, the two framed boxes and
// the extension scan of the file copy.
#pragma once

#include <string>
#include <string_view>

#include "context.h"
#include "runtime/field.h"

namespace vantm {

// Clears the message line: columns 1-79 of line 24.
inline void clearMessageLine(Shell& sh) { sh.rt.screen.display(24, 1, std::string(79, ' '), Rendering::Plain); }

// An entry at (line, col), from 1, through `window` columns (0: the whole field).
inline EntrySpec entryAt(int line, int col, int window = 0) {
  EntrySpec e;
  e.line = line;
  e.col = col;
  e.window = window;
  return e;
}

// The entry of a name or command line that the dialog keeps from its last use: typing
// replaces it, so that what is used is exactly what the field shows.
inline EntrySpec keptTextAt(int line, int col, int window = 0) {
  EntrySpec e = entryAt(line, col, window);
  e.typeOver = true;
  return e;
}

// The colour of both boxes (frame and texts) and of the texts written into them.
inline constexpr std::uint8_t kDeskBoxAttr = 0x28;

// DIRECTORY-BOX: lines 6-13, columns 13-65, with the drive and directory of the data area
// that fillDirectoryLine filled, and its shadow.
void displayDirectoryBox(Shell& sh);
// COPY-BOX: lines 6-13, columns 13-65, and its shadow.
void displayCopyBox(Shell& sh);

// COPIA-PERF: one step of the extension scan over COPY-WORK at CHAR-INDEX.
void copiaPerf(Shell& sh);
// The extension scan: COPY-EXTENSION <- ext; the four characters are written over COPY-WORK
// from its first "." or space among positions 1-30, as far as position 30.
void extensionScan(Shell& sh, std::string_view ext);

}  // namespace vantm
