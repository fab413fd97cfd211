// Screen memory and screen records; see screen.h.
#include "screen.h"

#include <algorithm>

#include "cp437.h"

namespace vantm {

ScreenMemory::ScreenMemory() { clear(kAttrNormal); }

std::uint8_t ScreenMemory::charAt(int row, int col) const {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return 0;
  return chars_[static_cast<std::size_t>(row * kCols + col)];
}

std::uint8_t ScreenMemory::attrAt(int row, int col) const {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return 0;
  return attrs_[static_cast<std::size_t>(row * kCols + col)];
}

void ScreenMemory::setCell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
  auto i = static_cast<std::size_t>(row * kCols + col);
  chars_[i] = ch;
  attrs_[i] = attr;
}

namespace {
int span(int row, int col, int n) {
  if (row < 0 || col < 0 || col >= kCols || row >= kRows || n <= 0) return 0;
  int start = row * kCols + col;
  return std::min(n, kCells - start);
}
}  // namespace

int ScreenMemory::readChars(int row, int col, std::uint8_t* out, int n) const {
  int k = span(row, col, n);
  if (k) std::copy_n(chars_.begin() + row * kCols + col, k, out);
  return k;
}
int ScreenMemory::readAttrs(int row, int col, std::uint8_t* out, int n) const {
  int k = span(row, col, n);
  if (k) std::copy_n(attrs_.begin() + row * kCols + col, k, out);
  return k;
}
int ScreenMemory::writeChars(int row, int col, const std::uint8_t* in, int n) {
  int k = span(row, col, n);
  if (k) std::copy_n(in, k, chars_.begin() + row * kCols + col);
  return k;
}
int ScreenMemory::writeAttrs(int row, int col, const std::uint8_t* in, int n) {
  int k = span(row, col, n);
  if (k) std::copy_n(in, k, attrs_.begin() + row * kCols + col);
  return k;
}

void ScreenMemory::clear(std::uint8_t attr) {
  chars_.fill(' ');
  attrs_.fill(attr);
  endCell_ = 0;
}

int ScreenMemory::cellOf(int line, int col) const {
  if (line <= 0 && col <= 0) return endCell_;
  if (line <= 0) line = endCell_ / kCols + 1;
  if (col <= 0) col = 1;
  line = std::min(line, kRows);
  col = std::min(col, kCols);
  return (line - 1) * kCols + (col - 1);
}

void ScreenMemory::display(int line, int col, std::string_view bytes, std::uint8_t attr) {
  int cell = cellOf(line, col);
  for (char ch : bytes) {
    if (cell >= kCells) break;
    chars_[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(ch);
    attrs_[static_cast<std::size_t>(cell)] = attr;
    ++cell;
  }
  endCell_ = std::min(cell, kCells - 1);
}

void ScreenMemory::setEnd(int line, int col) { endCell_ = cellOf(line, col); }

void ScreenMemory::setCursor(int line, int col) { cursorCell_ = cellOf(line, col); }

std::string ScreenMemory::lineBytes(int line) const {
  if (line < 1 || line > kRows) return {};
  auto b = chars_.begin() + (line - 1) * kCols;
  return std::string(b, b + kCols);
}

std::string ScreenMemory::lineText(int line, int from, int to) const {
  std::string raw = lineBytes(line);
  if (raw.empty()) return {};
  from = std::clamp(from, 1, kCols);
  to = std::clamp(to, from, kCols);
  return cp437::toUtf8(std::string_view(raw).substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1)));
}

ScreenRecord& ScreenRecord::own(int line, int col, std::string text, std::uint8_t attr) {
  items.push_back({RecordItem::At::Own, line, col, std::move(text), attr});
  return *this;
}
ScreenRecord& ScreenRecord::rel(int line, int col, std::string text, std::uint8_t attr) {
  items.push_back({RecordItem::At::Relative, line, col, std::move(text), attr});
  return *this;
}
ScreenRecord& ScreenRecord::next(std::string text, std::uint8_t attr) {
  items.push_back({RecordItem::At::Next, 0, 0, std::move(text), attr});
  return *this;
}

void displayRecord(ScreenMemory& s, const ScreenRecord& r, int line, int col) {
  bool first = true;
  for (const auto& it : r.items) {
    switch (it.at) {
      case RecordItem::At::Own: s.display(it.line, it.col, it.text, it.attr); break;
      case RecordItem::At::Relative: s.display(line + it.line, col + it.col, it.text, it.attr); break;
      case RecordItem::At::Next:
        if (first) {
          s.display(line, col, it.text, it.attr);
        } else {
          s.display(0, 0, it.text, it.attr);
        }
        break;
    }
    first = false;
  }
}

Pos parsePos(std::string_view d) {
  auto two = [](std::string_view t) {
    int v = 0;
    for (char ch : t) v = v * 10 + ((ch >= '0' && ch <= '9') ? ch - '0' : 0);
    return v;
  };
  if (d.size() < 4) return {};
  return {two(d.substr(0, 2)), two(d.substr(2, 2))};
}

}  // namespace vantm
