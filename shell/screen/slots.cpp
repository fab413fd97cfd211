// The four in-memory screen slots and the screen-copy operations they are built on.
#include "screen/slots.h"

namespace vantm {

namespace {

constexpr std::uint16_t kScreenCells = 1920;  // 24 lines of 80 cells
constexpr std::size_t kSlotBytes = 3840;

// The start of slot SCREEN-SLOT in the save area, or null for a number outside 1-4 (the save
// area has four slots; nothing is copied for any other number).
std::uint8_t* slotBase(Shell& sh) {
  const unsigned k = sh.slots.screenSlot;
  if (k < 1 || k > 4) return nullptr;
  return sh.slots.screenSaveArea.data() + (k - 1) * kSlotBytes;
}

void setWholeScreen(Shell& sh) {
  sh.slots.cellCount = kScreenCells;
  sh.slots.screenOriginRow = 0;
  sh.slots.screenOriginCol = 0;
}

}  // namespace

void readScrChars(Shell& sh, std::uint8_t* buf) {
  sh.rt.screen.readChars(sh.slots.screenOriginRow, sh.slots.screenOriginCol, buf, sh.slots.cellCount);
  sh.callStatus = 0;
}

void readScrAttrs(Shell& sh, std::uint8_t* buf) {
  sh.rt.screen.readAttrs(sh.slots.screenOriginRow, sh.slots.screenOriginCol, buf, sh.slots.cellCount);
  sh.callStatus = 0;
}

void writeScrChars(Shell& sh, const std::uint8_t* buf) {
  sh.rt.screen.writeChars(sh.slots.screenOriginRow, sh.slots.screenOriginCol, buf, sh.slots.cellCount);
  sh.callStatus = 0;
}

void writeScrAttrs(Shell& sh, const std::uint8_t* buf) {
  sh.rt.screen.writeAttrs(sh.slots.screenOriginRow, sh.slots.screenOriginCol, buf, sh.slots.cellCount);
  sh.callStatus = 0;
}

void readS4(Shell& sh) {
  setWholeScreen(sh);
  std::uint8_t* slot = slotBase(sh);
  if (!slot) return;
  readScrChars(sh, slot);
  readScrAttrs(sh, slot + kScreenCells);
}

void writeS4(Shell& sh) {
  setWholeScreen(sh);
  const std::uint8_t* slot = slotBase(sh);
  if (!slot) return;
  writeScrChars(sh, slot);
  writeScrAttrs(sh, slot + kScreenCells);
}

LineCells saveLine(const ScreenMemory& screen, int row) {
  LineCells cells{};
  screen.readChars(row, 0, cells.data(), kCols);
  screen.readAttrs(row, 0, cells.data() + kCols, kCols);
  return cells;
}

void restoreLine(ScreenMemory& screen, int row, const LineCells& cells) {
  screen.writeChars(row, 0, cells.data(), kCols);
  screen.writeAttrs(row, 0, cells.data() + kCols, kCols);
}

}  // namespace vantm
