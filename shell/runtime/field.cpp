// Field entry; see field.h for how an entry runs.
#include "field.h"

#include <algorithm>

#include "runtime.h"

namespace vantm {

namespace {

// The edit function that the Enter re-mapping gives the Enter key: next line of the field.
constexpr std::uint8_t kEditNextLine = 11;

// One entry in progress: the field, its shape on the screen and the edit position.
//
// Invariant: 0 <= pos_ < editLen_ while the entry runs (editLen_ > 0); first_ is the field
// character shown in the window's first column, 0 <= first_ <= editLen_ - window_, and
// first_ <= pos_ < first_ + window_ on a one-line field.
class Entry {
 public:
  Entry(Runtime& rt, char* field, int len, const EntrySpec& spec, const EntryPlace* from = nullptr)
      : rt_(rt), field_(field) {
    lines_ = std::max(1, spec.lines);
    len = std::max(0, len);
    if (lines_ > 1) {
      lineLen_ = len / lines_;
      editLen_ = lineLen_ * lines_;
      window_ = lineLen_;
    } else {
      lineLen_ = len;
      editLen_ = len;
      window_ = spec.window > 0 && spec.window < len ? spec.window : len;
    }
    // The origin, resolved the way screen memory resolves a display position.
    if (spec.line <= 0 && spec.col <= 0) {
      row0_ = rt.screen.endLine() - 1;
      col0_ = rt.screen.endCol() - 1;
    } else {
      row0_ = (spec.line <= 0 ? rt.screen.endLine() : spec.line) - 1;
      col0_ = std::max(spec.col, 1) - 1;
    }
    attr_ = spec.attr;
    anyKeyEnds_ = spec.anyKeyEnds;
    interruptIgnored_ = spec.interruptIgnored;
    shown_ = !spec.keepCells;
    if (spec.runOn && lines_ == 1) {
      runOn_ = true;
      // As long as it fits between its origin and the last cell of the screen.
      editLen_ = std::min(len, kCells - (row0_ * kCols + col0_));
      lineLen_ = std::max(editLen_, 1);
      window_ = editLen_;
    }
    numberFill_ = spec.numberFill;
    replaceOnType_ = spec.typeOver || numberFill_ != 0;
    if (from != nullptr && from->held && editLen_ > 0 && from->field == std::string(field_, static_cast<std::size_t>(editLen_))) {
      // Going on where the last entry of this field stopped.
      if (lines_ == 1) first_ = std::clamp(from->first, 0, std::max(editLen_ - window_, 0));
      moveTo(from->pos);
      insert_ = from->insert;
      replaceOnType_ = replaceOnType_ && from->replacePending;
      return;
    }
    if (spec.startBlank) std::fill_n(field_, editLen_, ' ');
  }

  // Where the entry stopped.
  EntryPlace place() const {
    EntryPlace p;
    p.held = true;
    p.pos = pos_;
    p.first = first_;
    p.insert = insert_;
    p.replacePending = replaceOnType_;
    p.field.assign(field_, static_cast<std::size_t>(std::max(editLen_, 0)));
    return p;
  }

  KeyStatus run() {
    const KeyStatus k = wait();
    if (numberFill_ != 0 && alignNumber()) draw();
    return k;
  }

 private:
  KeyStatus wait() {
    const int timeout = rt_.entryTimeoutTenths;
    for (;;) {
      if (shown_) draw();
      placeCursor();
      rt_.present();
      const InputEvent ev = readKey(rt_, timeout);
      switch (ev.kind) {
        case InputEvent::Kind::Timeout:
          return {kTypeTimeout, 0, 0};
        case InputEvent::Kind::Enter:
          if (rt_.keys.enterFunction() == kEditNextLine && lines_ > 1 && editLen_ > 0 && pos_ / lineLen_ < lines_ - 1) {
            moveTo((pos_ / lineLen_ + 1) * lineLen_);
            break;
          }
          return {kTypeTerminator, kTermEnter, 0};
        case InputEvent::Kind::Char:
          if (ev.ch < 0x20 || editLen_ == 0) break;
          shown_ = true;
          // The first character typed over a kept text replaces all of it.
          if (replaceOnType_ && pos_ == 0) std::fill_n(field_, editLen_, ' ');
          replaceOnType_ = false;
          if (type(ev.ch)) {
            draw();
            return {kTypeTerminator, kTermFilled, 0};
          }
          break;
        case InputEvent::Kind::Backspace:
          if (anyKeyEnds_) return {kTypeOtherKey, 0, 0};
          shown_ = true;
          replaceOnType_ = false;
          backspace();
          break;
        case InputEvent::Kind::Unmapped:
          if (anyKeyEnds_) return {kTypeOtherKey, 0, 0};
          break;
        case InputEvent::Kind::Function:
          if (ev.interrupt && interruptIgnored_) break;
          if (rt_.keys.endsEntry(kTypeFunction, ev.code)) return {kTypeFunction, ev.code, 0};
          if (anyKeyEnds_) return {kTypeOtherKey, ev.code, 0};
          break;
        case InputEvent::Kind::Special: {
          // A key that ends entries still edits when it moves inside the field.
          const bool ends = rt_.keys.endsEntry(kTypeSpecial, ev.code);
          if (ends && !(rt_.keys.editsInsideField(ev.code) && staysInside(ev.code))) {
            if (ev.code == skey::MousePress) {
              rt_.mouseRow = ev.row;
              rt_.mouseCol = ev.col;
            }
            return {kTypeSpecial, ev.code, 0};
          }
          if (!ends && anyKeyEnds_) return {kTypeOtherKey, ev.code, 0};
          shown_ = true;
          replaceOnType_ = false;
          edit(ev.code);
          break;
        }
      }
    }
  }

  // A number's characters, without the spaces around them, moved to the end of the field
  // with the fill before them; true when the field changed.
  bool alignNumber() {
    int from = 0;
    int to = editLen_;
    while (from < to && field_[from] == ' ') ++from;
    while (to > from && field_[to - 1] == ' ') --to;
    if (from == to) return false;  // blank: nothing was typed
    const int shift = editLen_ - to;
    if (shift == 0 && std::all_of(field_, field_ + from, [this](char c) { return c == numberFill_; })) return false;
    std::copy_backward(field_ + from, field_ + to, field_ + editLen_);
    std::fill_n(field_, editLen_ - (to - from), numberFill_);
    return true;
  }

  // Writes the visible characters (and the attribute, when one is given) to screen memory.
  void draw() {
    ScreenMemory& s = rt_.screen;
    if (runOn_) {
      const int start = row0_ * kCols + col0_;
      for (int i = 0; i < editLen_; ++i) {
        const int row = (start + i) / kCols;
        const int col = (start + i) % kCols;
        const auto attr = attr_ >= 0 ? static_cast<std::uint8_t>(attr_ & 0xFF) : s.attrAt(row, col);
        s.setCell(row, col, static_cast<std::uint8_t>(field_[i]), attr);
      }
      return;
    }
    for (int li = 0; li < lines_; ++li) {
      const int row = row0_ + li;
      for (int c = 0; c < window_ && col0_ + c < kCols; ++c) {
        const int col = col0_ + c;
        const auto ch = static_cast<std::uint8_t>(field_[li * lineLen_ + first_ + c]);
        const auto attr = attr_ >= 0 ? static_cast<std::uint8_t>(attr_ & 0xFF) : s.attrAt(row, col);
        s.setCell(row, col, ch, attr);
      }
    }
  }

  void placeCursor() {
    if (editLen_ == 0) {
      rt_.screen.setCursor(row0_ + 1, col0_ + 1);
      return;
    }
    if (runOn_) {
      const int cell = row0_ * kCols + col0_ + pos_;
      rt_.screen.setCursor(cell / kCols + 1, cell % kCols + 1);
      return;
    }
    const int li = pos_ / lineLen_;
    const int c = pos_ % lineLen_ - first_;
    rt_.screen.setCursor(row0_ + li + 1, std::min(col0_ + c, kCols - 1) + 1);
  }

  // Moves the edit position, scrolling a one-line window so that it stays visible.
  void moveTo(int p) {
    if (editLen_ == 0) return;
    pos_ = std::clamp(p, 0, editLen_ - 1);
    if (lines_ > 1) return;
    if (pos_ < first_) first_ = pos_;
    if (pos_ >= first_ + window_) first_ = pos_ - window_ + 1;
    first_ = std::clamp(first_, 0, editLen_ - window_);
  }

  // Removes the character at p; the rest moves left and a space fills the end.
  void removeAt(int p) {
    std::copy(field_ + p + 1, field_ + editLen_, field_ + p);
    field_[editLen_ - 1] = ' ';
  }

  // Puts a typed character at the edit position; true when it filled the last character.
  bool type(std::uint8_t ch) {
    if (insert_) std::copy_backward(field_ + pos_, field_ + editLen_ - 1, field_ + editLen_);
    field_[pos_] = static_cast<char>(ch);
    if (pos_ == editLen_ - 1) return true;
    moveTo(pos_ + 1);
    return false;
  }

  void backspace() {
    if (editLen_ == 0 || pos_ == 0) return;
    moveTo(pos_ - 1);
    if (insert_)
      removeAt(pos_);
    else
      field_[pos_] = ' ';
  }

  // Whether a cursor or editing key keeps the cursor inside a field of more than one
  // character (the key-control setting 3 lets it edit there instead of ending the entry).
  bool staysInside(std::uint8_t code) const {
    if (editLen_ <= 1) return false;
    const int line = pos_ / lineLen_;
    switch (code) {
      case skey::Left: return pos_ > 0;
      case skey::Right: return pos_ < editLen_ - 1;
      case skey::Home:
      case skey::End:
      case skey::Insert:
      case skey::Delete: return true;
      case skey::Up: return lines_ > 1 && line > 0;
      case skey::Down: return lines_ > 1 && line < lines_ - 1;
      default: return false;
    }
  }

  // A special key that ends nothing: the editing keys act, any other is ignored.
  void edit(std::uint8_t code) {
    if (editLen_ == 0) return;
    switch (code) {
      case skey::Left: moveTo(pos_ - 1); break;
      case skey::Right: moveTo(pos_ + 1); break;
      case skey::Home: moveTo(0); break;
      case skey::End: {
        int end = editLen_;
        while (end > 0 && field_[end - 1] == ' ') --end;
        moveTo(end);
        break;
      }
      case skey::Up:
        if (lines_ > 1 && pos_ >= lineLen_) moveTo(pos_ - lineLen_);
        break;
      case skey::Down:
        if (lines_ > 1 && pos_ + lineLen_ < editLen_) moveTo(pos_ + lineLen_);
        break;
      case skey::Insert: insert_ = !insert_; break;
      case skey::Delete: removeAt(pos_); break;
      case skey::CtrlEnd: {
        const int end = lines_ > 1 ? (pos_ / lineLen_ + 1) * lineLen_ : editLen_;
        std::fill(field_ + pos_, field_ + end, ' ');
        break;
      }
      default: break;
    }
  }

  Runtime& rt_;
  char* field_;
  int lines_ = 1;
  int lineLen_ = 0;
  int editLen_ = 0;
  int window_ = 0;
  int row0_ = 0;
  int col0_ = 0;
  int attr_ = -1;
  bool shown_ = true;
  bool runOn_ = false;
  bool anyKeyEnds_ = false;
  bool interruptIgnored_ = false;
  int pos_ = 0;
  int first_ = 0;
  bool insert_ = false;
  char numberFill_ = 0;
  bool replaceOnType_ = false;  // the next character typed at the first position clears the field
};

}  // namespace

KeyStatus acceptField(Runtime& rt, char* field, int len, const EntrySpec& spec) {
  Entry entry(rt, field, len, spec);
  return entry.run();
}

KeyStatus acceptField(Runtime& rt, char* field, int len, const EntrySpec& spec, EntryPlace& place) {
  Entry entry(rt, field, len, spec, &place);
  // An entry whose input ends keeps no place: nothing goes on after it.
  place = EntryPlace{};
  const KeyStatus k = entry.run();
  place = entry.place();
  return k;
}

InputEvent readKey(Runtime& rt, int timeoutTenths) {
  for (;;) {
    InputEvent ev = rt.console.read(timeoutTenths);
    if (ev.kind == InputEvent::Kind::Special && ev.code == skey::MouseRelease) continue;
    return ev;
  }
}

InputEvent readCodedKey(Runtime& rt, int timeoutTenths) {
  for (;;) {
    InputEvent ev = readKey(rt, timeoutTenths);
    if (ev.kind != InputEvent::Kind::Unmapped) return ev;
  }
}

int readKeyboardChar(Runtime& rt, char& ch) {
  rt.present();
  const InputEvent ev = readCodedKey(rt, -1);
  switch (ev.kind) {
    case InputEvent::Kind::Char: ch = static_cast<char>(ev.ch); break;
    case InputEvent::Kind::Enter: ch = '\r'; break;
    case InputEvent::Kind::Backspace:
    case InputEvent::Kind::Function:
    case InputEvent::Kind::Special:
    case InputEvent::Kind::Timeout:
    case InputEvent::Kind::Unmapped: ch = 0; break;
  }
  return 0;
}

EntryTimeout::EntryTimeout(Runtime& rt, int tenths) : rt_(rt), saved_(rt.entryTimeoutTenths) {
  rt_.entryTimeoutTenths = tenths;
}
EntryTimeout::~EntryTimeout() { rt_.entryTimeoutTenths = saved_; }

}  // namespace vantm
