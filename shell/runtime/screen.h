// Screen memory: 25 lines of 80 cells, each a character byte (code page 437) and an
// attribute byte (background in the high four bits, foreground in the low four, DOS colour
// order), and a cursor.
//
// Invariant: every operation stays inside the 2000 cells; a copy that would run past the last
// cell stops there. Cell operations count rows and columns from 0; display positions count
// lines and columns from 1, with line 0 / column 0 ("0000") meaning where the last display
// ended.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantm {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;
inline constexpr int kCells = kRows * kCols;

// The three renderings of items that carry no colour of their own.
enum class Rendering : std::uint8_t { Emphasised, Plain, Shadow };

// Attribute bytes of the renderings. Emphasised and plain share the menu's cyan ground and
// differ in the foreground; the shadow is black on black.
inline constexpr std::uint8_t kAttrEmphasised = 0x3E;  // yellow on cyan
inline constexpr std::uint8_t kAttrPlain = 0x30;       // black on cyan
inline constexpr std::uint8_t kAttrShadow = 0x00;      // black on black
inline constexpr std::uint8_t kAttrNormal = 0x07;      // light grey on black

constexpr std::uint8_t attrOf(Rendering r) {
  switch (r) {
    case Rendering::Emphasised: return kAttrEmphasised;
    case Rendering::Plain: return kAttrPlain;
    case Rendering::Shadow: return kAttrShadow;
  }
  return kAttrNormal;
}

class ScreenMemory {
 public:
  ScreenMemory();

  // Cell access, row and column from 0. Out-of-range cells read as 0 and ignore writes.
  std::uint8_t charAt(int row, int col) const;
  std::uint8_t attrAt(int row, int col) const;
  void setCell(int row, int col, std::uint8_t ch, std::uint8_t attr);

  // Copies of n cells from (row, col) on, running across lines; they stop at the last cell
  // and return how many cells were copied.
  int readChars(int row, int col, std::uint8_t* out, int n) const;
  int readAttrs(int row, int col, std::uint8_t* out, int n) const;
  int writeChars(int row, int col, const std::uint8_t* in, int n);
  int writeAttrs(int row, int col, const std::uint8_t* in, int n);

  // Fills every cell with a space in attribute attr.
  void clear(std::uint8_t attr = kAttrNormal);

  // Displays bytes at (line, col) counted from 1 with one attribute; line 0 and col 0 mean
  // where the last display ended. The text runs on across lines and stops at the last cell.
  // Afterwards the "last display" position is the cell after the text.
  void display(int line, int col, std::string_view bytes, std::uint8_t attr);
  void display(int line, int col, std::string_view bytes, Rendering r) { display(line, col, bytes, attrOf(r)); }

  // Where the last display ended (line and column from 1).
  int endLine() const { return endCell_ / kCols + 1; }
  int endCol() const { return endCell_ % kCols + 1; }
  void setEnd(int line, int col);

  // The cursor, line and column from 1; "0000" places it where the last display ended.
  void setCursor(int line, int col);
  int cursorLine() const { return cursorCell_ / kCols + 1; }
  int cursorCol() const { return cursorCell_ % kCols + 1; }
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool v) { cursorVisible_ = v; }

  // Text of line (from 1) as UTF-8, for tests and traces; cols [from, to] from 1.
  std::string lineText(int line, int from = 1, int to = kCols) const;
  // The raw bytes of a line.
  std::string lineBytes(int line) const;

  const std::array<std::uint8_t, kCells>& chars() const { return chars_; }
  const std::array<std::uint8_t, kCells>& attrs() const { return attrs_; }

  bool operator==(const ScreenMemory& o) const { return chars_ == o.chars_ && attrs_ == o.attrs_; }

 private:
  int cellOf(int line, int col) const;
  std::array<std::uint8_t, kCells> chars_;
  std::array<std::uint8_t, kCells> attrs_;
  int endCell_ = 0;
  int cursorCell_ = 0;
  bool cursorVisible_ = true;
};

// A screen record: display items shown as one unit at a position the caller may set.
struct RecordItem {
  enum class At : std::uint8_t {
    Own,       // line and col are the item's own screen position (from 1)
    Relative,  // line and col are offsets from the record's display position
    Next,      // the column after the item before, on its line
  };
  At at = At::Next;
  int line = 0;
  int col = 0;
  std::string text;  // code page 437 bytes
  std::uint8_t attr = kAttrNormal;
};

struct ScreenRecord {
  std::vector<RecordItem> items;

  ScreenRecord& own(int line, int col, std::string text, std::uint8_t attr);
  ScreenRecord& rel(int line, int col, std::string text, std::uint8_t attr);
  ScreenRecord& next(std::string text, std::uint8_t attr);
  ScreenRecord& own(int line, int col, std::string text, Rendering r) { return own(line, col, std::move(text), attrOf(r)); }
  ScreenRecord& rel(int line, int col, std::string text, Rendering r) { return rel(line, col, std::move(text), attrOf(r)); }
  ScreenRecord& next(std::string text, Rendering r) { return next(std::move(text), attrOf(r)); }
};

// Shows a record with its display position at (line, col) from 1: Relative items are placed
// from there, the first Next item starts there.
void displayRecord(ScreenMemory& s, const ScreenRecord& r, int line, int col);

// A four-digit position text "LLCC" split into line and column.
struct Pos {
  int line = 0;
  int col = 0;
};
Pos parsePos(std::string_view fourDigits);

}  // namespace vantm
