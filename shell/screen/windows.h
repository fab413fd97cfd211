// The screen window save file "SCREN000.VMM" (or the next free number): opened at start-up,
// OPEN-WIN saves the whole screen into it before a box covers it, CLOSE-WIN restores it.
#pragma once

#include "context.h"

namespace vantm {

// OPEN-WINDOWS THRU FOPEN-WINDOWS.
void openWindows(Shell& sh);
void openWin(Shell& sh);
void closeWin(Shell& sh);

}  // namespace vantm
