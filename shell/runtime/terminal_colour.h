// How an attribute byte looks on a terminal: the 16 DOS colours (background in the high
// four bits, foreground in the low four; bit 7 is a bright background, never blink) mapped
// to what the terminal can show.
//
//   Colour16  the terminal has 16 colours or more: bright colours are the terminal's colours
//             8-15 (SGR 90-97 / 100-107), so every attribute shows exactly.
//   Colour8   eight colours: a bright foreground is the normal colour in bold, a bright
//             background is the normal colour.
//   Mono      no colours: a cell whose background is lighter than its foreground is shown in
//             reverse video, so dark-on-light items (a menu's normal items) and light-on-dark
//             ones (its highlight, the desktop) stay apart; a bright foreground on a darker
//             ground is bold. "Lighter" compares the colours' luminance on a VGA screen.
#pragma once

#include <cstdint>

namespace vantm {

enum class ColourMode : std::uint8_t { Colour16, Colour8, Mono };

// A cell's look in terminal terms. fg and bg are terminal colour numbers (0 black, 1 red,
// 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, +8 for the bright ones), -1 in Mono.
struct CellStyle {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

// The terminal colour number of DOS colour dos (0-15).
int terminalColourOf(int dos);

// Luminance of DOS colour dos (0-15) on a VGA screen, 0 (black) to 255 (white).
int luminanceOf(int dos);

CellStyle styleOf(std::uint8_t attr, ColourMode mode);

}  // namespace vantm
