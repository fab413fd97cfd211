// Fuzz target: any bytes as a screen-image file applied to screen memory.
//
// Checks, besides what the address sanitizer sees (no access outside screen memory or the
// input): every cell outside the rectangle clipped to the screen keeps what it held; every
// cell inside holds its image cell when the input has that cell and is unchanged when not;
// the count returned is the number of cells written; the cursor does not move.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shell/runtime/screen.h"
#include "shell/runtime/sif.h"

namespace {

using vantm::kCols;
using vantm::kRows;

std::uint8_t before(int r, int c, bool attr) {
  return static_cast<std::uint8_t>(attr ? (r * 31 + c * 7 + 3) : (r * 13 + c * 5 + 1));
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vantm::ScreenMemory s;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) s.setCell(r, c, before(r, c, false), before(r, c, true));
  s.setCursor(7, 9);
  s.setEnd(11, 13);

  const int written = vantm::applySifImage(s, data, size);

  const std::size_t used = size < vantm::kSifMaxBytes ? size : vantm::kSifMaxBytes;
  const int top = used >= 4 ? data[0] : 0;
  const int left = used >= 4 ? data[1] : 0;
  const int width = used >= 4 ? data[2] : 0;
  const int height = used >= 4 ? data[3] : 0;
  const std::size_t present = used >= 4 ? (used - 4) / 2 : 0;

  int count = 0;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const bool inside = r >= top && r < top + height && c >= left && c < left + width;
      std::size_t k = 0;
      if (inside) k = static_cast<std::size_t>(r - top) * static_cast<std::size_t>(width) + static_cast<std::size_t>(c - left);
      if (inside && k < present) {
        check(s.charAt(r, c) == data[4 + 2 * k]);
        check(s.attrAt(r, c) == data[4 + 2 * k + 1]);
        ++count;
      } else {
        check(s.charAt(r, c) == before(r, c, false));
        check(s.attrAt(r, c) == before(r, c, true));
      }
    }
  }
  check(count == written);
  check(s.cursorLine() == 7 && s.cursorCol() == 9);
  check(s.endLine() == 11 && s.endCol() == 13);
  return 0;
}
