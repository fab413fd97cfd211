// Frames to terminal bytes; see terminal_writer.h.
#include "terminal_writer.h"

#include <algorithm>
#include <utility>

#include "cp437.h"

// Last: the terminfo header defines a macro for every capability name.
#include <term.h>

namespace vantm {
namespace {

// UTF-8 of every code page byte, made once.
struct Glyphs {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> len{};
  Glyphs() {
    for (int b = 0; b < 256; ++b) {
      std::string s;
      cp437::appendUtf8(s, cp437::toUnicode(static_cast<std::uint8_t>(b)));
      const auto k = static_cast<std::size_t>(b);
      len[k] = static_cast<std::uint8_t>(s.size());
      std::copy(s.begin(), s.end(), bytes[k].begin());
    }
  }
};
const Glyphs& glyphs() {
  static const Glyphs g;
  return g;
}

void appendGlyph(std::uint8_t ch, std::string& out) {
  const Glyphs& g = glyphs();
  out.append(g.bytes[ch].data(), g.len[ch]);
}

// A cell that shows only its background.
bool isBlank(std::uint8_t ch) { return ch == 0x20 || ch == 0x00; }

std::string eval(const std::string& cap, int a) {
  if (cap.empty()) return {};
  const char* s = ::tiparm(cap.c_str(), a);
  return s ? std::string(s) : std::string();
}

std::string eval(const std::string& cap, int a, int b) {
  if (cap.empty()) return {};
  const char* s = ::tiparm(cap.c_str(), a, b);
  return s ? std::string(s) : std::string();
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

void appendNumber(std::string& out, int n) { out += std::to_string(n); }

// SGR parameter of terminal colour c as a foreground (base 30) or background (base 40).
void appendColour(std::string& params, int c, int base) {
  if (!params.empty()) params += ';';
  appendNumber(params, c < 8 ? base + c : base + 60 + c - 8);
}

void shortest(std::string& best, std::string candidate, bool& have) {
  if (!have || candidate.size() < best.size()) {
    best = std::move(candidate);
    have = true;
  }
}

}  // namespace

TerminalCaps TerminalCaps::xterm256() {
  TerminalCaps c;
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.home = "\x1b[H";
  c.clear = "\x1b[H\x1b[2J";
  c.hpa = "\x1b[%i%p1%dG";
  c.cuf = "\x1b[%p1%dC";
  c.cub = "\x1b[%p1%dD";
  c.cud = "\x1b[%p1%dB";
  c.cuu = "\x1b[%p1%dA";
  c.cuf1 = "\x1b[C";
  c.cub1 = "\b";
  c.cud1 = "\n";
  c.cuu1 = "\x1b[A";
  c.cr = "\r";
  c.rep = "%p1%c\x1b[%p2%{1}%-%db";
  c.ech = "\x1b[%p1%dX";
  c.backColourErase = true;
  c.sgr0 = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.rev = "\x1b[7m";
  c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.civis = "\x1b[?25l";
  c.cnorm = "\x1b[?12l\x1b[?25h";
  c.colours = 256;
  return c;
}

TerminalWriter::TerminalWriter(TerminalCaps caps) : caps_(std::move(caps)) {
  const bool colour = !caps_.setaf.empty() && !caps_.setab.empty();
  if (colour && caps_.colours >= 16) {
    mode_ = ColourMode::Colour16;
  } else if (colour && caps_.colours >= 8) {
    mode_ = ColourMode::Colour8;
  }
  // The attributes can be combined into one SGR sequence when every string the mode uses
  // is the plain SGR one.
  bool ansi = caps_.sgr0.find("\x1b[m") != std::string::npos || caps_.sgr0.find("\x1b[0m") != std::string::npos;
  if (!caps_.bold.empty() && caps_.bold != "\x1b[1m") ansi = false;
  if (!caps_.rev.empty() && caps_.rev != "\x1b[7m") ansi = false;
  if (mode_ != ColourMode::Mono) {
    const int n = mode_ == ColourMode::Colour16 ? 16 : 8;
    for (int c = 0; c < n && ansi; ++c) {
      std::string fg, bg;
      appendColour(fg, c, 30);
      appendColour(bg, c, 40);
      ansi = eval(caps_.setaf, c) == "\x1b[" + fg + "m" && eval(caps_.setab, c) == "\x1b[" + bg + "m";
    }
  }
  ansiSgr_ = ansi;
  repIsCsi_ = !caps_.rep.empty() && eval(caps_.rep, 'x', 7) == "x\x1b[6b";
  screenKnown_ = false;
  shown_.fill(kUnknownCell);
}

void TerminalWriter::setGeometry(int rows, int cols, int offRow, int offCol) {
  rows_ = rows;
  cols_ = cols;
  offRow_ = offRow;
  offCol_ = offCol;
  screenKnown_ = false;
}

void TerminalWriter::forget() {
  screenKnown_ = false;
  style_.known = false;
  cursor_.known = false;
  visibility_ = Visibility::Unknown;
}

void TerminalWriter::clearScreen(std::string& out) {
  out += caps_.sgr0;
  style_.look = CellStyle{};
  style_.known = true;
  out += caps_.clear;
  cursor_ = Cursor{0, 0, true, false};
  if (caps_.clear.empty()) cursor_.known = false;
  shown_.fill(kUnknownCell);
  screenKnown_ = true;
}

void TerminalWriter::hideCursor(std::string& out) {
  if (visibility_ == Visibility::Hidden) return;
  out += caps_.civis;
  visibility_ = Visibility::Hidden;
}

void TerminalWriter::text(int row, int col, std::string_view ascii, std::string& out) {
  moveTo(row, col, out);
  appendStyle(style_, CellStyle{}, out);
  out.append(ascii.data(), ascii.size());
  cursor_.known = false;  // may stand at the last column
}

std::string TerminalWriter::param1(const std::string& cap, std::vector<std::string>& memo, int n) const {
  if (cap.empty() || n < 0) return {};
  const auto k = static_cast<std::size_t>(n);
  if (k >= 512) return eval(cap, n);
  if (memo.size() <= k) memo.resize(k + 1);
  if (memo[k].empty()) memo[k] = eval(cap, n);
  return memo[k];
}

// The shortest string that takes the cursor from `from` to (row, col), terminal cells.
std::string TerminalWriter::moveString(const Cursor& from, int row, int col) const {
  std::string best;
  bool have = false;
  if (!caps_.cup.empty()) shortest(best, eval(caps_.cup, row, col), have);
  if (row == 0 && col == 0 && !caps_.home.empty()) shortest(best, caps_.home, have);
  if (!from.known) return best;

  std::string prefix;
  int fc = from.col;
  if (from.pendingWrap) {
    if (caps_.cr.empty()) return best;
    prefix = caps_.cr;
    fc = 0;
  }

  // Up or down, keeping the column.
  std::string vertical;
  bool haveV = false;
  const int dr = row - from.row;
  if (dr == 0) {
    shortest(vertical, std::string(), haveV);
  } else if (dr > 0) {
    if (!caps_.cud1.empty() && dr <= 8) shortest(vertical, repeat(caps_.cud1, dr), haveV);
    if (!caps_.cud.empty()) shortest(vertical, param1(caps_.cud, cudMemo_, dr), haveV);
  } else {
    if (!caps_.cuu1.empty() && -dr <= 8) shortest(vertical, repeat(caps_.cuu1, -dr), haveV);
    if (!caps_.cuu.empty()) shortest(vertical, param1(caps_.cuu, cuuMemo_, -dr), haveV);
  }
  if (!haveV) return best;

  // Along the line, keeping the row.
  std::string horizontal;
  bool haveH = false;
  const int dc = col - fc;
  if (dc == 0) shortest(horizontal, std::string(), haveH);
  if (!caps_.hpa.empty()) shortest(horizontal, param1(caps_.hpa, hpaMemo_, col), haveH);
  if (!caps_.cr.empty()) {
    if (col == 0) {
      shortest(horizontal, caps_.cr, haveH);
    } else if (col == 1 && !caps_.cuf1.empty()) {
      shortest(horizontal, caps_.cr + caps_.cuf1, haveH);
    } else if (!caps_.cuf.empty()) {
      shortest(horizontal, caps_.cr + param1(caps_.cuf, cufMemo_, col), haveH);
    }
  }
  if (dc > 0) {
    if (!caps_.cuf1.empty() && dc <= 4) shortest(horizontal, repeat(caps_.cuf1, dc), haveH);
    if (!caps_.cuf.empty()) shortest(horizontal, param1(caps_.cuf, cufMemo_, dc), haveH);
  } else if (dc < 0) {
    if (!caps_.cub1.empty() && -dc <= 4) shortest(horizontal, repeat(caps_.cub1, -dc), haveH);
    if (!caps_.cub.empty()) shortest(horizontal, param1(caps_.cub, cubMemo_, -dc), haveH);
  }
  if (!haveH) return best;
  shortest(best, prefix + vertical + horizontal, have);
  return best;
}

void TerminalWriter::moveTo(int row, int col, std::string& out) {
  if (cursor_.known && !cursor_.pendingWrap && cursor_.row == row && cursor_.col == col) return;
  out += moveString(cursor_, row, col);
  cursor_ = Cursor{row, col, true, false};
}

void TerminalWriter::appendStyle(Style& st, const CellStyle& wanted, std::string& out) const {
  CellStyle want = wanted;
  if (caps_.bold.empty()) want.bold = false;  // what the terminal cannot show is not asked for
  if (caps_.rev.empty()) want.reverse = false;
  if (st.known && st.look == want) return;
  const CellStyle was = st.known ? st.look : CellStyle{};
  const bool reset = !st.known || (was.bold && !want.bold) || (was.reverse && !want.reverse);
  const CellStyle base = reset ? CellStyle{} : was;
  if (ansiSgr_) {
    std::string params = reset ? "0" : "";
    auto add = [&params](const char* p) {
      if (!params.empty()) params += ';';
      params += p;
    };
    if (want.bold && !base.bold) add("1");
    if (want.reverse && !base.reverse) add("7");
    if (want.fg >= 0 && want.fg != base.fg) appendColour(params, want.fg, 30);
    if (want.bg >= 0 && want.bg != base.bg) appendColour(params, want.bg, 40);
    if (params == "0") params.clear();  // "\x1b[m"
    out += "\x1b[";
    out += params;
    out += 'm';
  } else {
    if (reset) out += caps_.sgr0;
    if (want.bold && !base.bold) out += caps_.bold;
    if (want.reverse && !base.reverse) out += caps_.rev;
    if (want.fg >= 0 && want.fg != base.fg) out += eval(caps_.setaf, want.fg);
    if (want.bg >= 0 && want.bg != base.bg) out += eval(caps_.setab, want.bg);
  }
  st.look = want;
  st.known = true;
}

void TerminalWriter::appendCell(Style& st, std::uint8_t ch, std::uint8_t attr, std::string& out, const CellStyle* next) const {
  CellStyle want = styleOf(attr, mode_);
  if (isBlank(ch) && st.known) {
    // A blank shows only its ground: it may keep the foreground and bold in force, when
    // that costs no more, counting the change the next cell needs.
    CellStyle relaxed = st.look;
    relaxed.bg = want.bg;
    relaxed.reverse = want.reverse;
    std::string viaRelaxed, viaFull;
    Style a = st, b = st;
    appendStyle(a, relaxed, viaRelaxed);
    appendStyle(b, want, viaFull);
    if (next != nullptr) {
      appendStyle(a, *next, viaRelaxed);
      appendStyle(b, *next, viaFull);
    }
    if (viaRelaxed.size() < viaFull.size()) want = relaxed;
  }
  appendStyle(st, want, out);
  appendGlyph(ch, out);
}

// The cursor after n characters were written at it.
void TerminalWriter::advance(int n) {
  cursor_.col += n;
  if (cursor_.col < cols_) return;
  if (caps_.autoMargins && caps_.newlineGlitch) {
    cursor_.col = cols_ - 1;
    cursor_.pendingWrap = true;
  } else {
    cursor_.known = false;
  }
}

void TerminalWriter::frame(const Frame& f, std::string& out) {
  const auto& chars = *f.chars;
  const auto& attrs = *f.attrs;
  if (!screenKnown_) clearScreen(out);

  auto target = [&](int i) {
    const auto k = static_cast<std::size_t>(i);
    return static_cast<std::uint32_t>(chars[k]) | static_cast<std::uint32_t>(attrs[k]) << 8;
  };
  auto changed = [&](int i) { return shown_[static_cast<std::size_t>(i)] != target(i); };

  // Hidden before drawing, so it does not run across the screen.
  if (!f.cursorOn) hideCursor(out);

  const bool skipCorner = caps_.autoMargins && !caps_.newlineGlitch && offRow_ + kRows == rows_ && offCol_ + kCols == cols_;
  for (int r = 0; r < kRows; ++r) {
    const int rowStart = r * kCols;
    int last = -1;
    for (int c = kCols - 1; c >= 0; --c) {
      if (changed(rowStart + c)) {
        last = c;
        break;
      }
    }
    if (skipCorner && r == kRows - 1 && last == kCols - 1) {
      shown_[static_cast<std::size_t>(rowStart + last)] = target(rowStart + last);
      last = -1;
      for (int c = kCols - 2; c >= 0; --c) {
        if (changed(rowStart + c)) {
          last = c;
          break;
        }
      }
    }
    const int termRow = offRow_ + r;
    int c = 0;
    while (c <= last) {
      if (!changed(rowStart + c)) {
        ++c;
        continue;
      }
      // Reach cell c: by a move, or by writing again the unchanged cells before it.
      const int termCol = offCol_ + c;
      const bool onRow = cursor_.known && !cursor_.pendingWrap && cursor_.row == termRow;
      const int from = onRow ? cursor_.col - offCol_ : -1;
      if (onRow && from >= 0 && from < c && c - from <= 8) {
        std::string viaMove = moveString(cursor_, termRow, termCol);
        Style st = style_;
        appendStyle(st, styleOf(attrs[static_cast<std::size_t>(rowStart + c)], mode_), viaMove);
        std::string viaCells;
        st = style_;
        for (int g = from; g < c; ++g) {
          const auto k = static_cast<std::size_t>(rowStart + g);
          appendCell(st, chars[k], attrs[k], viaCells);
        }
        appendStyle(st, styleOf(attrs[static_cast<std::size_t>(rowStart + c)], mode_), viaCells);
        if (viaCells.size() <= viaMove.size()) {
          for (int g = from; g < c; ++g) {
            const auto k = static_cast<std::size_t>(rowStart + g);
            appendCell(style_, chars[k], attrs[k], out);
          }
          advance(c - from);
        }
      }
      moveTo(termRow, termCol, out);

      // A run of equal cells from c (within the part of the row that changes).
      const std::uint32_t cell = target(rowStart + c);
      int n = 1;
      while (c + n <= last && target(rowStart + c + n) == cell) ++n;
      const auto ch = static_cast<std::uint8_t>(cell & 0xFF);
      const auto attr = static_cast<std::uint8_t>(cell >> 8);
      const std::size_t plain = static_cast<std::size_t>(n) * glyphs().len[ch];
      if (n > 1 && isBlank(ch) && caps_.rep.empty() && caps_.backColourErase && !caps_.ech.empty()) {
        // Blanks erased in the background colour; the cursor stays, and the next cell to
        // write is reached by a move (allowed for in the comparison).
        CellStyle st = styleOf(attr, mode_);
        const std::string erase = eval(caps_.ech, n);
        if (!st.reverse && !erase.empty() && erase.size() + 4u < plain) {
          // Only the ground shows: the foreground and bold in force may stay, when that costs
          // no more, counting the change the next cell needs.
          if (style_.known) {
            CellStyle relaxed = style_.look;
            relaxed.bg = st.bg;
            relaxed.reverse = st.reverse;
            std::string viaRelaxed, viaFull;
            Style a = style_, b = style_;
            appendStyle(a, relaxed, viaRelaxed);
            appendStyle(b, st, viaFull);
            if (c + n <= last) {
              const CellStyle next = styleOf(attrs[static_cast<std::size_t>(rowStart + c + n)], mode_);
              appendStyle(a, next, viaRelaxed);
              appendStyle(b, next, viaFull);
            }
            if (viaRelaxed.size() < viaFull.size()) st = relaxed;
          }
          appendStyle(style_, st, out);
          out += erase;
          for (int i = 0; i < n; ++i) shown_[static_cast<std::size_t>(rowStart + c + i)] = cell;
          c += n;
          continue;
        }
      }
      if (n > 1 && repIsCsi_ && ch >= 0x20 && ch < 0x7F && 1u + 3u + std::to_string(n - 1).size() < plain) {
        // The character once, then the terminal repeats it. Only plain ASCII: some terminals
        // that take the sequence repeat nothing after a character of several UTF-8 bytes.
        CellStyle following;
        const bool haveNext = c + n <= last;
        if (haveNext) following = styleOf(attrs[static_cast<std::size_t>(rowStart + c + n)], mode_);
        appendCell(style_, ch, attr, out, haveNext ? &following : nullptr);
        out += "\x1b[";
        appendNumber(out, n - 1);
        out += 'b';
      } else if (n > 1 && !repIsCsi_ && !caps_.rep.empty() && ch > 0x20 && ch < 0x7F &&
                 eval(caps_.rep, ch, n).size() < plain) {
        // A repeat that writes the character itself.
        appendStyle(style_, styleOf(attr, mode_), out);
        out += eval(caps_.rep, ch, n);
      } else {
        CellStyle following;
        const bool haveNext = c + 1 <= last;
        if (haveNext) following = styleOf(attrs[static_cast<std::size_t>(rowStart + c + 1)], mode_);
        appendCell(style_, ch, attr, out, haveNext ? &following : nullptr);
        n = 1;
      }
      for (int i = 0; i < n; ++i) shown_[static_cast<std::size_t>(rowStart + c + i)] = cell;
      advance(n);
      c += n;
    }
  }
  placeCursor(f, out);
}

void TerminalWriter::placeCursor(const Frame& f, std::string& out) {
  if (!f.cursorOn) {
    hideCursor(out);
    return;
  }
  moveTo(offRow_ + f.cursorRow, offCol_ + f.cursorCol, out);
  if (visibility_ != Visibility::Shown) {
    out += caps_.cnorm;
    visibility_ = Visibility::Shown;
  }
}

}  // namespace vantm
