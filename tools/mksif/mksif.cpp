// mksif: builds a screen-image file (.SIF) from a text a person can read and review.
//
//   mksif <input.txt> <output.SIF>
//
// The input is UTF-8, one statement per line. Blank lines and lines whose first non-blank
// character is '#' are ignored, anywhere; a statement (not a grid line) may end with a
// comment from '#' on:
//
//   rect TOP LEFT WIDTH HEIGHT   the rectangle, decimal; TOP and LEFT count from 0. Optional;
//                                the default is the full screen, 0 0 80 25. It must lie on the
//                                80 x 25 screen, with WIDTH and HEIGHT at least 1.
//   palette                      starts the palette: then one entry per line,
//     b 17                         a letter and the attribute byte it stands for, in hex
//                                  (background in the high digit, foreground in the low one).
//                                  A letter is any one printable ASCII character other than
//                                  space, '|' and '#'.
//   picture                      starts the picture: then HEIGHT lines, each holding exactly
//     |....WIDTH characters....|   WIDTH characters between a first and a last '|' (a '|'
//                                  inside the picture is an ordinary character). Characters
//                                  are converted to code page 437, box-drawing and block
//                                  characters included.
//   colours                      starts the colour grid: HEIGHT lines of the same shape, one
//     |bbbbbbttttt.....bbbbbb|     palette letter per cell.
//
// The sections may come in any order, each once. Every fault is reported as
// "<input>:<line>[:<column>]: <what>" on standard error (the column counts characters from 1
// in the input line), all of them, and nothing is written then; the exit status is 1 for a
// fault in the input or the output, 2 for a wrong command line. A character that code page
// 437 cannot show is such a fault; nothing is ever replaced silently.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/runtime/cp437.h"

namespace {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

struct Fault {
  int line = 0;
  int col = 0;  // 0: the whole line
  std::string what;
};

// A grid line: the characters between the '|' marks, and the input column of the first one.
struct GridLine {
  int line = 0;
  int firstCol = 0;
  std::u32string cells;
};

enum class Section { None, Palette, Picture, Colours };

// Decodes one line of UTF-8; a malformed sequence is a fault at its column.
bool decodeUtf8(const std::string& s, int lineNo, std::u32string& out, std::vector<Fault>& faults) {
  out.clear();
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    char32_t u = 0;
    if (b < 0x80) {
      len = 1;
      u = b;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
      u = b & 0x1Fu;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      u = b & 0x0Fu;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      u = b & 0x07u;
    }
    bool ok = len > 0 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) ok = false;
      u = (u << 6) | (c & 0x3Fu);
    }
    if (ok && ((len == 2 && u < 0x80) || (len == 3 && u < 0x800) || (len == 4 && u < 0x10000) ||
               u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))) {
      ok = false;  // overlong form, surrogate or beyond Unicode
    }
    if (!ok) {
      faults.push_back({lineNo, static_cast<int>(out.size()) + 1, "invalid UTF-8"});
      return false;
    }
    out += u;
    i += len;
  }
  return true;
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

std::optional<int> decimal(const std::string& t) {
  if (t.empty() || t.size() > 3) return std::nullopt;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::optional<int> hexByte(const std::string& t) {
  if (t.empty() || t.size() > 2) return std::nullopt;
  int v = 0;
  for (char c : t) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    v = v * 16 + d;
  }
  return v;
}

std::string utf8Of(char32_t u) {
  std::string s;
  vantm::cp437::appendUtf8(s, u);
  return s;
}

class Compiler {
 public:
  // Reads the whole input; returns the image, or nothing with the faults listed.
  std::optional<std::vector<std::uint8_t>> compile(std::istream& in) {
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
      ++lineNo;
      statement(raw, lineNo);
    }
    return finish(lineNo);
  }

  const std::vector<Fault>& faults() const { return faults_; }

 private:
  void fault(int line, int col, std::string what) { faults_.push_back({line, col, std::move(what)}); }

  void startSection(Section s, const char* name, int lineNo) {
    auto& seenAt = s == Section::Palette ? paletteAt_ : s == Section::Picture ? pictureAt_ : coloursAt_;
    if (seenAt != 0) {
      fault(lineNo, 0, std::string("section '") + name + "' given twice (first on line " + std::to_string(seenAt) + ")");
    } else {
      seenAt = lineNo;
    }
    section_ = s;
  }

  void statement(const std::string& raw, int lineNo) {
    const std::string t = trim(raw);
    if (t.empty() || t[0] == '#') return;
    if (t[0] == '|') {
      gridLine(raw, lineNo);
      return;
    }
    // A statement may end with a comment.
    const auto w = words(t.substr(0, t.find('#')));
    if (w[0] == "rect") {
      rect(w, lineNo);
      section_ = Section::None;
    } else if (w[0] == "palette" || w[0] == "picture" || w[0] == "colours") {
      if (w.size() != 1) fault(lineNo, 0, "'" + w[0] + "' takes nothing after it");
      startSection(w[0] == "palette" ? Section::Palette : w[0] == "picture" ? Section::Picture : Section::Colours,
                   w[0].c_str(), lineNo);
    } else if (section_ == Section::Palette) {
      paletteEntry(w, lineNo);
    } else {
      fault(lineNo, 0, "unknown statement '" + w[0] + "' (expected rect, palette, picture or colours)");
    }
  }

  void rect(const std::vector<std::string>& w, int lineNo) {
    if (rectAt_ != 0) {
      fault(lineNo, 0, "'rect' given twice (first on line " + std::to_string(rectAt_) + ")");
      return;
    }
    rectAt_ = lineNo;
    if (w.size() != 5) {
      fault(lineNo, 0, "'rect' needs four numbers: top left width height");
      return;
    }
    int v[4];
    for (int i = 0; i < 4; ++i) {
      auto n = decimal(w[static_cast<std::size_t>(i) + 1]);
      if (!n) {
        fault(lineNo, 0, "'rect' value '" + w[static_cast<std::size_t>(i) + 1] + "' is not a decimal number");
        return;
      }
      v[i] = *n;
    }
    if (v[2] < 1 || v[3] < 1) {
      fault(lineNo, 0, "'rect' width and height must be at least 1");
      return;
    }
    if (v[0] + v[3] > kScreenRows || v[1] + v[2] > kScreenCols) {
      fault(lineNo, 0, "'rect' " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) +
                           " " + std::to_string(v[3]) + " does not fit the 80 x 25 screen");
      return;
    }
    top_ = v[0];
    left_ = v[1];
    width_ = v[2];
    height_ = v[3];
  }

  void paletteEntry(const std::vector<std::string>& w, int lineNo) {
    if (w.size() != 2 || w[0].size() != 1) {
      fault(lineNo, 0, "palette entry must be a letter and a hex attribute, e.g. 'b 1F'");
      return;
    }
    const char letter = w[0][0];
    if (letter < 0x21 || letter > 0x7E || letter == '|' || letter == '#') {
      fault(lineNo, 0, std::string("'") + letter + "' cannot be a palette letter");
      return;
    }
    auto attr = hexByte(w[1]);
    if (!attr) {
      fault(lineNo, 0, "palette attribute '" + w[1] + "' is not one or two hex digits");
      return;
    }
    if (palette_.count(letter) != 0) {
      fault(lineNo, 0, std::string("palette letter '") + letter + "' defined twice");
      return;
    }
    palette_[letter] = static_cast<std::uint8_t>(*attr);
  }

  void gridLine(const std::string& raw, int lineNo) {
    if (section_ != Section::Picture && section_ != Section::Colours) {
      fault(lineNo, 0, "a '|' line outside the picture and colours sections");
      return;
    }
    std::u32string text;
    if (!decodeUtf8(raw, lineNo, text, faults_)) return;
    const auto first = text.find(U'|');
    const auto last = text.rfind(U'|');
    if (last == first) {
      fault(lineNo, static_cast<int>(first) + 1, "line has no closing '|'");
      return;
    }
    for (std::size_t i = last + 1; i < text.size(); ++i) {
      if (text[i] != U' ' && text[i] != U'\t' && text[i] != U'\r') {
        fault(lineNo, static_cast<int>(i) + 1, "text after the closing '|'");
        return;
      }
    }
    GridLine g{lineNo, static_cast<int>(first) + 2, text.substr(first + 1, last - first - 1)};
    (section_ == Section::Picture ? picture_ : colours_).push_back(std::move(g));
  }

  void checkShape(const std::vector<GridLine>& grid, const char* name, int sectionAt, int lastLine) {
    for (const auto& g : grid) {
      if (static_cast<int>(g.cells.size()) != width_) {
        fault(g.line, 0, std::string(name) + " line is " + std::to_string(g.cells.size()) + " characters wide, not " +
                             std::to_string(width_));
      }
    }
    if (static_cast<int>(grid.size()) != height_) {
      fault(grid.empty() ? (sectionAt ? sectionAt : lastLine) : grid.back().line, 0,
            std::string(name) + " has " + std::to_string(grid.size()) + " lines, not " + std::to_string(height_));
    }
  }

  std::optional<std::vector<std::uint8_t>> finish(int lastLine) {
    if (paletteAt_ == 0) fault(lastLine, 0, "no 'palette' section");
    if (pictureAt_ == 0) fault(lastLine, 0, "no 'picture' section");
    if (coloursAt_ == 0) fault(lastLine, 0, "no 'colours' section");
    if (pictureAt_ != 0) checkShape(picture_, "picture", pictureAt_, lastLine);
    if (coloursAt_ != 0) checkShape(colours_, "colours", coloursAt_, lastLine);

    std::vector<std::uint8_t> out;
    out.push_back(static_cast<std::uint8_t>(top_));
    out.push_back(static_cast<std::uint8_t>(left_));
    out.push_back(static_cast<std::uint8_t>(width_));
    out.push_back(static_cast<std::uint8_t>(height_));
    out.resize(4 + static_cast<std::size_t>(width_ * height_) * 2, 0);

    for (std::size_t r = 0; r < picture_.size(); ++r) {
      const auto& g = picture_[r];
      for (std::size_t c = 0; c < g.cells.size(); ++c) {
        const int b = vantm::cp437::fromUnicode(g.cells[c]);
        if (b < 0) {
          fault(g.line, g.firstCol + static_cast<int>(c),
                "character '" + utf8Of(g.cells[c]) + "' has no code page 437 byte");
          continue;
        }
        if (r < static_cast<std::size_t>(height_) && c < static_cast<std::size_t>(width_)) {
          out[4 + (r * static_cast<std::size_t>(width_) + c) * 2] = static_cast<std::uint8_t>(b);
        }
      }
    }
    for (std::size_t r = 0; r < colours_.size(); ++r) {
      const auto& g = colours_[r];
      for (std::size_t c = 0; c < g.cells.size(); ++c) {
        const char32_t u = g.cells[c];
        auto it = u < 0x80 ? palette_.find(static_cast<char>(u)) : palette_.end();
        if (it == palette_.end()) {
          if (paletteAt_ != 0) {
            fault(g.line, g.firstCol + static_cast<int>(c), "'" + utf8Of(u) + "' is not a palette letter");
          }
          continue;
        }
        if (r < static_cast<std::size_t>(height_) && c < static_cast<std::size_t>(width_)) {
          out[4 + (r * static_cast<std::size_t>(width_) + c) * 2 + 1] = it->second;
        }
      }
    }
    if (!faults_.empty()) return std::nullopt;
    return out;
  }

  Section section_ = Section::None;
  int rectAt_ = 0, paletteAt_ = 0, pictureAt_ = 0, coloursAt_ = 0;
  int top_ = 0, left_ = 0, width_ = kScreenCols, height_ = kScreenRows;
  std::map<char, std::uint8_t> palette_;
  std::vector<GridLine> picture_;
  std::vector<GridLine> colours_;
  std::vector<Fault> faults_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mksif <input.txt> <output.SIF>\n";
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << input << ": cannot be read\n";
    return 1;
  }
  Compiler compiler;
  auto image = compiler.compile(in);
  if (!image) {
    for (const auto& f : compiler.faults()) {
      std::cerr << input << ":" << f.line;
      if (f.col > 0) std::cerr << ":" << f.col;
      std::cerr << ": " << f.what << "\n";
    }
    return 1;
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image->data()), static_cast<std::streamsize>(image->size()));
  out.close();
  if (!out) {
    std::cerr << output << ": cannot be written\n";
    std::remove(output.c_str());
    return 1;
  }
  return 0;
}
