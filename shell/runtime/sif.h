// Screen-image files (".SIF"): a rectangle of character and colour cells ready to be copied
// into screen memory.
//
// Format (every number one unsigned byte):
//   byte 0   top line of the rectangle, from 0
//   byte 1   left column of the rectangle, from 0
//   byte 2   width in columns
//   byte 3   height in lines
//   byte 4.. width x height cells, line by line from the top, each line left to right; a cell
//            is a character byte (code page 437) followed by its attribute byte.
// A full-screen image has the header 0, 0, 80, 25 and is 4004 bytes long, the most that is
// ever read; bytes after the first 4004 are ignored.
//
// Images that do not keep to the format are shown as far as they can be, never outside the
// screen and never past the data:
// - A rectangle that runs past the screen (top + height > 25 or left + width > 80) is clipped:
//   cells that would fall right of column 80 or below line 25 are skipped (they do not wrap
//   onto the next line); the rest of the rectangle is written where it belongs. The data is
//   still read as width cells per line, so the visible cells are the image's own.
// - Width 0 or height 0: nothing is written.
// - Data shorter than the header announces: the cells that are present are written in order;
//   the cells missing from the data are not written, so the screen keeps what it showed
//   there. A cell whose attribute byte is missing (an odd length) is not written either.
// - Fewer than 4 bytes (no complete header): nothing is written.
// Cells outside the rectangle keep what the screen showed. The cursor and the "last display"
// position do not move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files.h"
#include "screen.h"

namespace vantm {

// The most bytes of a screen-image file that are read: a full-screen image.
inline constexpr std::size_t kSifMaxBytes = 4 + static_cast<std::size_t>(kCells) * 2;

// The length of the name argument of the display routine.
inline constexpr std::size_t kSifNameLength = 70;

// Applies the image held in data[0, size) to screen memory by the rules above; size may be
// anything (only the first kSifMaxBytes count). Returns the number of cells written.
// Pure: touches nothing but the screen's cells.
int applySifImage(ScreenMemory& screen, const std::uint8_t* data, std::size_t size);

// The parts of the display routine: the file name of the 70-character argument (its first 70
// characters without trailing spaces), and the open-read-apply of a resolved host path
// (0 shown, 1 not opened).
std::string_view sifFileName(std::string_view name70);
int displaySifHostFile(ScreenMemory& screen, const std::string& hostPath);

// The screen-image display routine. The name is the first 70 characters of name70 with its
// trailing spaces dropped, a DOS name resolved through names. Opens the file, reads at most
// kSifMaxBytes bytes and applies them. Returns 0 when the image was shown (however little it
// held) and 1 when the file could not be opened; nothing is shown then. A name that is empty,
// holds a NUL byte, or names something other than a regular file (a directory, a device)
// counts as a file that cannot be opened. Inline, so that the image code of sif.cpp needs
// nothing of the file layer.
inline int displaySifFile(ScreenMemory& screen, const DosNames& names, std::string_view name70) {
  const std::string_view name = sifFileName(name70);
  if (name.empty() || name.find('\0') != std::string_view::npos) return 1;
  return displaySifHostFile(screen, names.resolve(name));
}

}  // namespace vantm
