// Small fill and test routines: they move working fields into the data areas of screen
// records, copy help texts, convert the help index number and answer two yes-or-no tests.
// None touches a file or the screen, except the display helpers named display*.
#pragma once

#include "context.h"

namespace vantm {

void fillStatusLines(Shell& sh);
// Displays STATUS-LINES (the date on line 1 in C0, line 23 cleared and its fields).
void displayStatusLines(Shell& sh);
void fillSelectionIndicator(Shell& sh);
// Fills and displays SELECTION-INDICATOR on line 24, columns 38-42.
void showSelectionIndicator(Shell& sh);
void fillErrorRecord(Shell& sh);
void fillPopupSide(Shell& sh, int rowIndex);
void fillSubSide(Shell& sh, int rowIndex);
void fillTaskSide(Shell& sh, int rowIndex);
void fillItemSelected(Shell& sh);
void fillItemNormal(Shell& sh);
void fillSubSelected(Shell& sh);
void fillSubNormal(Shell& sh);
void fillTaskSelected(Shell& sh);
void fillTaskNormal(Shell& sh);
void fillDirectoryLine(Shell& sh);
void fillLogoRow(Shell& sh, int row);  // row 1-3
void fillHelpHead(Shell& sh);
void fillHelpLines(Shell& sh);
void storeHelpLines(Shell& sh);
void numberToEntry(Shell& sh);
void entryToNumber(Shell& sh);
void lockTest(Shell& sh);
void fieldMarkTest(Shell& sh);

// The idle display's logo: three rows of 18 cells (characters and attributes).
struct LogoCell {
  std::uint8_t ch;
  std::uint8_t attr;
};
const std::array<std::array<LogoCell, 18>, 3>& logoRows();

}  // namespace vantm
