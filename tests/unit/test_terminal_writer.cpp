// The terminal writer: frame differences to exact bytes, and a small terminal that replays
// the bytes to check they paint exactly the frame.
#include "terminal_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cp437.h"
#include "screen.h"

namespace vantm {
namespace {

std::string visible(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == 0x1B) {
      out += "\\e";
    } else if (c < 0x20) {
      out += "^" + std::string(1, static_cast<char>(c + 0x40));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A writer that has shown `base` (cursor hidden) on an 80x25 terminal.
struct Shown {
  TerminalWriter writer;
  ScreenMemory screen;
  explicit Shown(TerminalCaps caps, const ScreenMemory& base = ScreenMemory()) : writer(std::move(caps)), screen(base) {
    writer.setGeometry(kRows, kCols, 0, 0);
    screen.setCursorVisible(false);
    std::string ignored;
    writer.frame(frameOf(screen), ignored);
  }
  static Frame frameOf(const ScreenMemory& s) {
    Frame f;
    f.chars = &s.chars();
    f.attrs = &s.attrs();
    f.cursorOn = s.cursorVisible();
    f.cursorRow = s.cursorLine() - 1;
    f.cursorCol = s.cursorCol() - 1;
    return f;
  }
  std::string present() {
    std::string out;
    writer.frame(frameOf(screen), out);
    return out;
  }
};

// An entry of eight colours with the plain SGR strings, as the Linux console has.
TerminalCaps eightColours() {
  TerminalCaps c = TerminalCaps::xterm256();
  c.setaf = "\x1b[3%p1%dm";
  c.setab = "\x1b[4%p1%dm";
  c.colours = 8;
  c.rep.clear();
  return c;
}

TerminalCaps monochrome() {
  TerminalCaps c = TerminalCaps::xterm256();
  c.setaf.clear();
  c.setab.clear();
  c.colours = 0;
  c.sgr0 = "\x1b[m\x0f";
  return c;
}

struct Case {
  const char* name;
  std::function<TerminalCaps()> caps;
  std::function<void(ScreenMemory&)> before;  // the screen already shown
  std::function<void(ScreenMemory&)> change;
  std::string bytes;
};

void put(ScreenMemory& s, int row, int col, const std::string& text, std::uint8_t attr) {
  s.display(row + 1, col + 1, text, attr);
}

TEST(TerminalWriter, FrameDifferencesBecomeTheseBytes) {
  auto none = [](ScreenMemory&) {};
  const std::vector<Case> table = {
      {"no change, nothing written", TerminalCaps::xterm256, none, none, ""},
      {"one cell", TerminalCaps::xterm256, none, [](ScreenMemory& s) { put(s, 9, 29, "Z", 0x07); }, "\x1b[10;30H\x1b[37mZ"},
      {"a colour change only: both colours in one sequence", TerminalCaps::xterm256,
       [](ScreenMemory& s) { put(s, 2, 3, "A", 0x07); }, [](ScreenMemory& s) { put(s, 2, 3, "A", 0x2F); },
       "\x1b[3;4H\x1b[97;42mA"},
      {"only the part of the colours that changed", TerminalCaps::xterm256, none,
       [](ScreenMemory& s) { put(s, 2, 3, "AB", 0x30); put(s, 2, 5, "C", 0x3E); },
       "\x1b[3;4H\x1b[30;46mAB\x1b[93mC"},
      {"a run sent with rep", TerminalCaps::xterm256, none,
       [](ScreenMemory& s) { put(s, 5, 10, std::string(10, '='), 0x07); }, "\x1b[6;11H\x1b[37m=\x1b[9b"},
      // Some terminals that take rep repeat nothing after a character of several bytes.
      {"a run of a character that is not ASCII is written out", TerminalCaps::xterm256, none,
       [](ScreenMemory& s) { put(s, 5, 10, std::string(10, '\xCD'), 0x07); },
       "\x1b[6;11H\x1b[37m" + cp437::toUtf8(std::string(10, '\xCD'))},
      {"a short run is cheaper written out", TerminalCaps::xterm256, none,
       [](ScreenMemory& s) { put(s, 5, 10, "xxxxx", 0x07); }, "\x1b[6;11H\x1b[37mxxxxx"},
      {"no rep in the entry: blanks erased in their ground", eightColours, none,
       [](ScreenMemory& s) { put(s, 5, 10, std::string(12, ' '), 0x17); }, "\x1b[6;11H\x1b[44m\x1b[12X"},
      {"no rep in the entry: written out", eightColours, none,
       [](ScreenMemory& s) { put(s, 5, 10, std::string(8, '\xCD'), 0x07); },
       "\x1b[6;11H\x1b[37m" + cp437::toUtf8(std::string(8, '\xCD'))},
      {"an unchanged cell in between is written again rather than moved over", TerminalCaps::xterm256, none,
       [](ScreenMemory& s) { put(s, 5, 10, "a", 0x07); put(s, 5, 12, "b", 0x07); }, "\x1b[6;11H\x1b[37ma b"},
      {"a long gap is moved over", TerminalCaps::xterm256, none,
       [](ScreenMemory& s) { put(s, 5, 10, "a", 0x07); put(s, 5, 31, "b", 0x07); }, "\x1b[6;11H\x1b[37ma\x1b[32Gb"},
      {"the cell below: line feed and backspace", TerminalCaps::xterm256, none,
       [](ScreenMemory& s) { put(s, 5, 10, "a", 0x07); put(s, 6, 10, "b", 0x07); }, "\x1b[6;11H\x1b[37ma\n\bb"},
      {"the next row, another column: line feed and hpa", TerminalCaps::xterm256, none,
       [](ScreenMemory& s) { put(s, 5, 40, "a", 0x07); put(s, 6, 2, "b", 0x07); }, "\x1b[6;41H\x1b[37ma\n\x1b[3Gb"},
      {"far away: cup", TerminalCaps::xterm256, none,
       [](ScreenMemory& s) { put(s, 20, 70, "a", 0x07); put(s, 2, 5, "b", 0x07); }, "\x1b[3;6H\x1b[37mb\x1b[21;71Ha"},
      {"after the last column only a carriage return moves", TerminalCaps::xterm256, none,
       [](ScreenMemory& s) { put(s, 3, 79, "X", 0x07); put(s, 4, 0, "Y", 0x07); }, "\x1b[4;80H\x1b[37mX\r\nY"},
      {"a blank keeps the foreground when that is shorter", TerminalCaps::xterm256,
       [](ScreenMemory& s) { put(s, 3, 2, " STOCK", 0x2F); },
       [](ScreenMemory& s) { put(s, 3, 2, " S", 0x30); put(s, 3, 3, "S", 0x3E); put(s, 3, 4, "TOCK", 0x30); },
       "\x1b[4;3H\x1b[46m \x1b[93mS\x1b[30mTOCK"},
      {"a blank takes the next cell's colours when that is shorter", TerminalCaps::xterm256,
       [](ScreenMemory& s) { put(s, 3, 2, " STOCK", 0x30); }, [](ScreenMemory& s) { put(s, 3, 2, " STOCK", 0x2F); },
       "\x1b[4;3H\x1b[97;42m STOCK"},
      {"eight colours: bright foreground in bold", eightColours, none, [](ScreenMemory& s) { put(s, 1, 1, "Y", 0x3E); },
       "\x1b[2;2H\x1b[1;33;46mY"},
      {"eight colours: bold goes off by a reset in the same sequence", eightColours, none,
       [](ScreenMemory& s) { put(s, 1, 1, "Y", 0x3E); put(s, 1, 2, "y", 0x30); },
       "\x1b[2;2H\x1b[1;33;46mY\x1b[0;30;46my"},
      {"mono: a lighter ground is reverse video", monochrome, none, [](ScreenMemory& s) { put(s, 1, 1, "N", 0x30); },
       "\x1b[2;2H\x1b[7mN"},
      {"mono: a bright foreground is bold; reverse off resets", monochrome, none,
       [](ScreenMemory& s) { put(s, 1, 1, "N", 0x30); put(s, 1, 2, "n", 0x3E); }, "\x1b[2;2H\x1b[7mN\x1b[0;1mn"},
      {"mono: back to plain", monochrome, none, [](ScreenMemory& s) { put(s, 1, 1, "N", 0x3E); put(s, 1, 2, "n", 0x07); },
       "\x1b[2;2H\x1b[1mN\x1b[mn"},
      {"strings that are not plain SGR go one by one",
       [] {
         TerminalCaps c = TerminalCaps::xterm256();
         c.setaf = "\x1b[38;5;%p1%dm";
         c.setab = "\x1b[48;5;%p1%dm";
         return c;
       },
       none, [](ScreenMemory& s) { put(s, 1, 1, "W", 0x2F); }, "\x1b[2;2H\x1b[38;5;15m\x1b[48;5;2mW"},
      {"the cursor shown at its cell", TerminalCaps::xterm256, none,
       [](ScreenMemory& s) {
         s.setCursor(13, 41);
         s.setCursorVisible(true);
       },
       "\x1b[13;41H\x1b[?12l\x1b[?25h"},
  };
  for (const Case& c : table) {
    ScreenMemory base;
    c.before(base);
    Shown shown(c.caps(), base);
    c.change(shown.screen);
    EXPECT_EQ(visible(shown.present()), visible(c.bytes)) << c.name;
    EXPECT_EQ(shown.present(), "") << c.name << ": a second present writes nothing";
  }
}

TEST(TerminalWriter, CursorFollowsAndHides) {
  Shown shown(TerminalCaps::xterm256());
  shown.screen.setCursorVisible(true);
  shown.screen.setCursor(13, 41);
  shown.present();
  shown.screen.setCursor(13, 42);
  EXPECT_EQ(visible(shown.present()), visible("\x1b[C"));
  shown.screen.setCursorVisible(false);
  EXPECT_EQ(visible(shown.present()), visible("\x1b[?25l"));
}

TEST(TerminalWriter, FirstFrameClearsAndCentresOnALargerTerminal) {
  TerminalWriter w(TerminalCaps::xterm256());
  w.setGeometry(30, 100, 2, 10);
  ScreenMemory s;
  s.clear(0x1F);
  s.setCursorVisible(false);
  std::string out;
  w.frame(Shown::frameOf(s), out);
  // Attributes off and clear (the margins in the terminal's own colours), then each line of
  // the screen as one blank (its ground only) and a repeat.
  const std::string start = "\x1b(B\x1b[m\x1b[H\x1b[2J\x1b[?25l\x1b[3;11H\x1b[44m \x1b[79b";
  EXPECT_EQ(visible(out.substr(0, start.size())), visible(start));
  EXPECT_LT(out.size(), 400u) << visible(out);

  // Forgotten (another program wrote to the terminal): everything again, from a clear.
  w.forget();
  std::string again;
  w.frame(Shown::frameOf(s), again);
  EXPECT_EQ(again.substr(0, 13), "\x1b(B\x1b[m\x1b[H\x1b[2J");
}

// Automatic margins without the newline glitch: writing the bottom-right cell would scroll.
TEST(TerminalWriter, NoBottomRightCellWhereItWouldScroll) {
  TerminalCaps caps = TerminalCaps::xterm256();
  caps.newlineGlitch = false;
  Shown shown(caps);
  put(shown.screen, 24, 78, "AB", 0x07);
  EXPECT_EQ(visible(shown.present()), visible("\b\x1b[37mA")) << "the cursor stands at the last cell, not written";
}

// ---- A small terminal that replays the bytes --------------------------------------------

// Understands what the writer sends to an xterm: printable UTF-8, CR, LF, BS, and CSI
// H G A B C D b m J, ?...h/l, ESC ( B. Keeps each cell's character and SGR look.
class ReplayTerminal {
 public:
  ReplayTerminal(int rows, int cols) : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)) {}

  void feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1B) {
        i = escape(bytes, i + 1);
      } else if (c == '\r') {
        col_ = 0;
        pending_ = false;
        ++i;
      } else if (c == '\n') {
        row_ = std::min(row_ + 1, rows_ - 1);
        ++i;
      } else if (c == '\b') {
        if (pending_) {
          pending_ = false;
        } else if (col_ > 0) {
          --col_;
        }
        ++i;
      } else if (c == 0x0E || c == 0x0F) {
        ++i;  // character set shifts: the writer never uses the other set
      } else if (c < 0x20) {
        ADD_FAILURE() << "unexpected control byte " << int(c);
        ++i;
      } else {
        std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        print(bytes.substr(i, n));
        i += n;
      }
    }
  }

  // The cell at terminal row, col: its UTF-8 text and look.
  std::string text(int row, int col) const { return at(row, col).text; }
  CellStyle look(int row, int col) const { return at(row, col).look; }

 private:
  struct Cell {
    std::string text = " ";
    CellStyle look;
  };
  Cell& at(int row, int col) { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }
  const Cell& at(int row, int col) const { return cells_[static_cast<std::size_t>(row * cols_ + col)]; }

  void print(const std::string& glyph) {
    if (pending_) {
      col_ = 0;
      row_ = std::min(row_ + 1, rows_ - 1);  // (the writer never makes the terminal scroll)
      pending_ = false;
    }
    at(row_, col_) = Cell{glyph, sgr_};
    last_ = glyph;
    if (col_ == cols_ - 1) {
      pending_ = true;
    } else {
      ++col_;
    }
  }

  std::size_t escape(const std::string& b, std::size_t i) {
    if (i < b.size() && b[i] == '(') return i + 2;
    if (i >= b.size() || b[i] != '[') {
      ADD_FAILURE() << "unexpected escape";
      return i + 1;
    }
    ++i;
    const bool priv = i < b.size() && b[i] == '?';
    if (priv) ++i;
    std::vector<int> p;
    std::string num;
    bool haveNum = false;
    while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) {
      if (b[i] == ';') {
        p.push_back(haveNum ? std::stoi(num) : 0);
        num.clear();
        haveNum = false;
      } else {
        num += b[i];
        haveNum = true;
      }
      ++i;
    }
    if (haveNum || !p.empty()) p.push_back(haveNum ? std::stoi(num) : 0);
    const char final = b[i];
    auto arg = [&p](std::size_t k, int def) { return k < p.size() && p[k] != 0 ? p[k] : def; };
    if (priv) return i + 1;  // modes: nothing to keep
    switch (final) {
      case 'H': row_ = arg(0, 1) - 1; col_ = arg(1, 1) - 1; pending_ = false; break;
      case 'G': col_ = arg(0, 1) - 1; pending_ = false; break;
      case 'A': row_ = std::max(0, row_ - arg(0, 1)); pending_ = false; break;
      case 'B': row_ = std::min(rows_ - 1, row_ + arg(0, 1)); pending_ = false; break;
      case 'C': col_ = std::min(cols_ - 1, col_ + arg(0, 1)); pending_ = false; break;
      case 'D': col_ = std::max(0, col_ - arg(0, 1)); pending_ = false; break;
      case 'b': for (int k = 0; k < arg(0, 1); ++k) print(last_); break;
      case 'X':  // erase characters in the current colours (bce); the cursor stays
        for (int k = 0; k < arg(0, 1) && col_ + k < cols_; ++k) at(row_, col_ + k) = Cell{" ", sgr_};
        pending_ = false;
        break;
      case 'J': for (Cell& c : cells_) c = Cell{" ", sgr_}; break;
      case 'm': sgr(p); break;
      default: ADD_FAILURE() << "unexpected CSI " << final;
    }
    return i + 1;
  }

  void sgr(std::vector<int> p) {
    if (p.empty()) p.push_back(0);
    for (int v : p) {
      if (v == 0) sgr_ = CellStyle{};
      else if (v == 1) sgr_.bold = true;
      else if (v == 7) sgr_.reverse = true;
      else if (v >= 30 && v <= 37) sgr_.fg = v - 30;
      else if (v >= 90 && v <= 97) sgr_.fg = v - 90 + 8;
      else if (v >= 40 && v <= 47) sgr_.bg = v - 40;
      else if (v >= 100 && v <= 107) sgr_.bg = v - 100 + 8;
      else ADD_FAILURE() << "unexpected SGR " << v;
    }
  }

  int rows_, cols_;
  std::vector<Cell> cells_;
  int row_ = 0, col_ = 0;
  bool pending_ = false;
  CellStyle sgr_;
  std::string last_ = " ";
};

// What the terminal shows must be the frame: every cell's character, its background, and
// for any cell but a blank its foreground and bold too.
void expectShows(const ReplayTerminal& t, const ScreenMemory& s, ColourMode mode, int offRow, int offCol, const std::string& what) {
  int bad = 0;
  for (int r = 0; r < kRows && bad < 5; ++r) {
    for (int c = 0; c < kCols && bad < 5; ++c) {
      const std::uint8_t ch = s.charAt(r, c);
      const CellStyle want = styleOf(s.attrAt(r, c), mode);
      const CellStyle got = t.look(offRow + r, offCol + c);
      std::string glyph;
      cp437::appendUtf8(glyph, cp437::toUnicode(ch));
      const bool blank = ch == 0x20 || ch == 0x00;
      const bool same = t.text(offRow + r, offCol + c) == glyph && got.bg == want.bg && got.reverse == want.reverse &&
                        (blank || (got.fg == want.fg && got.bold == want.bold));
      if (!same) {
        ++bad;
        ADD_FAILURE() << what << ": cell " << r << "," << c << " shows '" << t.text(offRow + r, offCol + c) << "' fg "
                      << got.fg << " bg " << got.bg << ", wanted '" << glyph << "' fg " << want.fg << " bg " << want.bg;
      }
    }
  }
}

// Random screens, changed a little at a time, in every colour mode and placement: whatever
// the writer chose (moves, rewrites, repeats, colours), the terminal ends up showing the frame.
TEST(TerminalWriter, ReplayedBytesShowExactlyTheFrame) {
  struct Setup {
    const char* name;
    std::function<TerminalCaps()> caps;
    int rows, cols;
  };
  const std::vector<Setup> setups = {
      {"xterm 80x25", TerminalCaps::xterm256, 25, 80},
      {"xterm centred", TerminalCaps::xterm256, 31, 101},
      {"eight colours", eightColours, 25, 80},
      {"mono", monochrome, 25, 80},
  };
  for (const Setup& setup : setups) {
    std::mt19937 rng(7);
    TerminalWriter w(setup.caps());
    const int offRow = (setup.rows - kRows) / 2;
    const int offCol = (setup.cols - kCols) / 2;
    w.setGeometry(setup.rows, setup.cols, offRow, offCol);
    ReplayTerminal term(setup.rows, setup.cols);
    ScreenMemory s;
    const std::uint8_t palette[] = {0x07, 0x1F, 0x30, 0x3E, 0x2F, 0x00, 0x70, 0x17};
    const std::uint8_t glyphs[] = {' ', ' ', 'a', 'Z', 0xCD, 0xB3, 0xB0, 0x00, 0xA4, 0xDB};
    for (int step = 0; step < 60; ++step) {
      const int changes = step == 0 ? 400 : static_cast<int>(rng() % 12);
      for (int k = 0; k < changes; ++k) {
        const int row = static_cast<int>(rng() % kRows);
        const int col = static_cast<int>(rng() % kCols);
        const int len = 1 + static_cast<int>(rng() % 20);
        const std::uint8_t ch = glyphs[rng() % sizeof glyphs];
        const std::uint8_t attr = palette[rng() % sizeof palette];
        s.display(row + 1, col + 1, std::string(static_cast<std::size_t>(len), static_cast<char>(ch)), attr);
      }
      s.setCursorVisible(rng() % 2 == 0);
      s.setCursor(static_cast<int>(rng() % kRows) + 1, static_cast<int>(rng() % kCols) + 1);
      std::string out;
      w.frame(Shown::frameOf(s), out);
      term.feed(out);
      expectShows(term, s, w.colourMode(), offRow, offCol, std::string(setup.name) + " step " + std::to_string(step));
    }
  }
}

}  // namespace
}  // namespace vantm
