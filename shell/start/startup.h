// The shell's two entry points and its start-up routines.
#pragma once

#include "context.h"

namespace vantm {

// Main entry: copies the 5352-character record, runs FIRST-TIME-SETUP and PRINCIPAL /
// COMIENZO, then the menu loop. Returns only when the run ends, with CALL-STATUS.
std::uint16_t vantmMain(Shell& sh, const char* startupRecord);

// Second entry point: closes those of the shell's files that are open and returns
// CALL-STATUS. No other routine runs.
std::uint16_t vantmClose(Shell& sh);

void firstTimeSetup(Shell& sh);
// COMIENZO up to the hand-over to the menu screen.
void comienzo(Shell& sh);

// A fresh start-up record for a standalone start: TASK-PROGRAM "VANTM" and three spaces,
// LAST-TASK-ITEM "00", the parameter, help and diary files of the installation in the
// current directory, SIF-DRIVE "C", numeric byte fields zero.
StartupRecord defaultStartupRecord();

}  // namespace vantm
