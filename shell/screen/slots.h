// The four in-memory screen slots: READ-S4 saves lines 1-24 into slot SCREEN-SLOT, WRITE-S4
// puts them back. Line 25 is neither saved nor restored; a slot never saved holds zero bytes.
#pragma once

#include "context.h"

namespace vantm {

void readS4(Shell& sh);
void writeS4(Shell& sh);

// Screen copies of the run time, positions from 0, results to CALL-STATUS.
void readScrChars(Shell& sh, std::uint8_t* buf);
void readScrAttrs(Shell& sh, std::uint8_t* buf);
void writeScrChars(Shell& sh, const std::uint8_t* buf);
void writeScrAttrs(Shell& sh, const std::uint8_t* buf);

}  // namespace vantm
