// Attribute bytes to terminal colours; see terminal_colour.h.
#include "terminal_colour.h"

#include <array>

namespace vantm {
namespace {

// DOS order (black, blue, green, cyan, red, magenta, brown, light grey) to the terminal's
// (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> kDosToTerminal = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA text palette, as 0.299 R + 0.587 G + 0.114 B.
constexpr std::array<int, 16> kLuminance = {
    0,    // black        0,   0,   0
    19,   // blue         0,   0, 170
    100,  // green        0, 170,   0
    119,  // cyan         0, 170, 170
    51,   // red        170,   0,   0
    70,   // magenta    170,   0, 170
    101,  // brown      170,  85,   0
    170,  // light grey 170, 170, 170
    85,   // dark grey   85,  85,  85
    104,  // light blue  85,  85, 255
    185,  // light green 85, 255,  85
    204,  // light cyan  85, 255, 255
    136,  // light red  255,  85,  85
    155,  // light mag. 255,  85, 255
    236,  // yellow     255, 255,  85
    255,  // white      255, 255, 255
};

}  // namespace

int terminalColourOf(int dos) {
  const int base = kDosToTerminal[static_cast<std::size_t>(dos & 7)];
  return (dos & 8) ? base + 8 : base;
}

int luminanceOf(int dos) { return kLuminance[static_cast<std::size_t>(dos & 15)]; }

CellStyle styleOf(std::uint8_t attr, ColourMode mode) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x0F;
  CellStyle s;
  switch (mode) {
    case ColourMode::Colour16:
      s.fg = terminalColourOf(fg);
      s.bg = terminalColourOf(bg);
      return s;
    case ColourMode::Colour8:
      s.fg = terminalColourOf(fg & 7);
      s.bg = terminalColourOf(bg & 7);
      s.bold = (fg & 8) != 0;
      return s;
    case ColourMode::Mono:
      s.reverse = luminanceOf(bg) > luminanceOf(fg);
      s.bold = !s.reverse && (fg & 8) != 0;
      return s;
  }
  return s;
}

}  // namespace vantm
