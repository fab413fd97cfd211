// The four in-memory screen slots: READ-S4 saves lines 1-24 into slot SCREEN-SLOT, WRITE-S4
// puts them back. Line 25 is neither saved nor restored; a slot never saved holds zero bytes.
#pragma once

#include "context.h"

namespace vantm {

void readS4(Shell& sh);
void writeS4(Shell& sh);

// One screen line's characters, then its attributes: for a line that lies outside the slots
// (line 25) or that a message covers for a while.
using LineCells = std::array<std::uint8_t, 2 * kCols>;
LineCells saveLine(const ScreenMemory& screen, int row);  // row from 0
void restoreLine(ScreenMemory& screen, int row, const LineCells& cells);

// Screen copies of the run time, positions from 0, results to CALL-STATUS.
void readScrChars(Shell& sh, std::uint8_t* buf);
void readScrAttrs(Shell& sh, std::uint8_t* buf);
void writeScrChars(Shell& sh, const std::uint8_t* buf);
void writeScrAttrs(Shell& sh, const std::uint8_t* buf);

}  // namespace vantm
