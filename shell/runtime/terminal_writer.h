// The terminal writer: turns frames of screen memory into the bytes that make a terminal
// show them, keeping what the terminal is believed to show (every cell, the cursor position,
// the current attributes, the cursor's visibility) so that each frame sends only what
// changed, in a short stream.
//
// It knows the terminal only through its capabilities (terminfo strings, taken from the
// terminal's entry by the console, or written out in tests); it never touches a terminal
// itself, so frame diff -> bytes is testable as plain strings.
//
// How a frame is written:
//   - Cells that differ from what is shown are written, row by row, left to right. A cell
//     needs no attribute change when it is a blank whose background already shows (its
//     foreground and bold cannot be seen).
//   - Attributes: with the usual ANSI strings (setaf/setab giving SGR 30-37/90-97 and
//     40-47/100-107, bold SGR 1, rev SGR 7, sgr0 resetting) only the parts that change are
//     sent, combined in one sequence ("\x1b[30;46m", "\x1b[97m"); switching bold or reverse
//     off resets in the same sequence ("\x1b[0;30;46m"). Otherwise the capabilities are sent
//     one by one, after sgr0 when something has to go off.
//   - A run of a plain ASCII character is sent once and repeated with `rep` when the entry
//     has it (some terminals that take rep repeat nothing after a character of several UTF-8
//     bytes); without rep, a run of blanks is erased with `ech` when the entry has it and
//     erases in the background colour (`bce`). Either only when that is shorter.
//   - Between two cells to write, the cursor takes the cheapest of cup, home, hpa, cr, the
//     relative moves (cuf/cub/cud/cuu and their one-step forms; cud1 is a line feed, which
//     moves straight down because output processing is off) and rewriting the few unchanged
//     cells in between when that is shorter than any move.
//   - Characters are code page 437 bytes shown as their Unicode characters in UTF-8.
//   - Writing the terminal's last column leaves the cursor in the "pending wrap" state of
//     terminals with the newline glitch (xenl): only a carriage return or an absolute move
//     follows. On a terminal with automatic margins and no glitch, the bottom-right cell is
//     never written (the terminal would scroll).
//
// Invariant: the bytes appended by frame() take the terminal from the state the writer
// records to exactly the frame; forget() is called whenever anything else may have written
// to the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen.h"
#include "terminal_colour.h"

namespace vantm {

// What the writer uses of a terminal's description. Parameterised strings are in terminfo
// form ("\x1b[%i%p1%d;%p2%dH"), without padding; "" when the terminal has none.
struct TerminalCaps {
  std::string cup, home, clear;
  std::string hpa, cuf, cub, cud, cuu;
  std::string cuf1, cub1, cud1, cuu1, cr;
  std::string rep;
  std::string ech;              // erase characters: with bce, blanks a run in the background colour
  bool backColourErase = false;  // bce
  std::string sgr0, bold, rev, setaf, setab;
  std::string civis, cnorm;
  int colours = 0;
  bool autoMargins = true;    // am
  bool newlineGlitch = true;  // xenl

  // The strings of an xterm with 256 colours, for tests and benchmarks.
  static TerminalCaps xterm256();
};

// A frame to show: the 80x25 cells and the cursor (row and column from 0).
struct Frame {
  const std::array<std::uint8_t, kCells>* chars = nullptr;
  const std::array<std::uint8_t, kCells>* attrs = nullptr;
  bool cursorOn = false;
  int cursorRow = 0;
  int cursorCol = 0;
};

class TerminalWriter {
 public:
  explicit TerminalWriter(TerminalCaps caps);

  ColourMode colourMode() const { return mode_; }
  const TerminalCaps& caps() const { return caps_; }

  // The terminal's size and where the screen's top-left cell is on it. Forgets the screen.
  void setGeometry(int rows, int cols, int offRow, int offCol);

  // Nothing is known of what the terminal shows: the next frame() clears it first.
  void forget();

  // Appends attributes off and a clear screen: the margins round the screen are then blank,
  // and every screen cell will be written by the next frame().
  void clearScreen(std::string& out);

  // Appends the cursor's hiding, unless it is known to be hidden.
  void hideCursor(std::string& out);

  // Appends text (plain ASCII) at terminal row, col (from 0) in the terminal's default
  // attributes. The text must not reach past the terminal's last column.
  void text(int row, int col, std::string_view ascii, std::string& out);

  // Appends the bytes that make the terminal show f; nothing when it shows f already.
  void frame(const Frame& f, std::string& out);

 private:
  struct Style {
    CellStyle look;
    bool known = false;
  };
  // Where the cursor is, in terminal cells. pendingWrap: just wrote the last column.
  struct Cursor {
    int row = 0;
    int col = 0;
    bool known = false;
    bool pendingWrap = false;
  };
  enum class Visibility : std::uint8_t { Unknown, Hidden, Shown };

  static constexpr std::uint32_t kUnknownCell = 0xFFFFFFFFu;

  // Evaluated capabilities, with the results of the one-parameter ones kept.
  std::string param1(const std::string& cap, std::vector<std::string>& memo, int n) const;
  std::string moveString(const Cursor& from, int row, int col) const;
  void moveTo(int row, int col, std::string& out);
  void appendStyle(Style& st, const CellStyle& want, std::string& out) const;
  // Appends one cell of character ch in attribute attr at the cursor, through style st;
  // next, when given, is the style of the cell written after it.
  void appendCell(Style& st, std::uint8_t ch, std::uint8_t attr, std::string& out, const CellStyle* next = nullptr) const;
  void advance(int n);
  void placeCursor(const Frame& f, std::string& out);

  TerminalCaps caps_;
  ColourMode mode_ = ColourMode::Mono;
  bool ansiSgr_ = false;
  bool repIsCsi_ = false;  // rep is "<char>\x1b[<n-1>b": any character repeats
  mutable std::vector<std::string> hpaMemo_, cufMemo_, cubMemo_, cudMemo_, cuuMemo_;

  int rows_ = kRows;
  int cols_ = kCols;
  int offRow_ = 0;
  int offCol_ = 0;
  bool screenKnown_ = false;
  std::array<std::uint32_t, kCells> shown_{};
  Style style_;
  Cursor cursor_;
  Visibility visibility_ = Visibility::Unknown;
};

}  // namespace vantm
