// The key decoder: terminal bytes to input events; see key_decoder.h.
#include "key_decoder.h"

#include <vector>

#include "cp437.h"
#include "keys.h"

namespace vantm {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

// Modifier bits of an xterm key sequence (its parameter minus one).
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

// The parameters of a sequence, split at ';'. Empty fields are -1; values are capped so a
// long run of digits cannot overflow. Returns false when a byte other than a digit or ';'
// appears.
bool splitParams(std::string_view s, std::vector<int>& out) {
  out.clear();
  int v = -1;
  for (char c : s) {
    if (c == ';') {
      out.push_back(v);
      v = -1;
    } else if (c >= '0' && c <= '9') {
      if (v < 0) v = 0;
      if (v < 100000) v = v * 10 + (c - '0');
    } else {
      return false;
    }
  }
  out.push_back(v);
  return true;
}

int modifierOf(const std::vector<int>& p) {
  if (p.size() < 2 || p[1] < 1) return 0;
  return p[1] - 1;
}

// Function key n (1-12) under modifier bits m, as the key table numbers it.
std::uint8_t functionCode(int n, int m) {
  if (n <= 10) {
    if (m & kAlt) return static_cast<std::uint8_t>(30 + n);
    if (m & kCtrl) return static_cast<std::uint8_t>(20 + n);
    if (m & kShift) return static_cast<std::uint8_t>(10 + n);
    return static_cast<std::uint8_t>(n);
  }
  const int k = n - 11;  // 0 for F11, 1 for F12
  if (m & kAlt) return static_cast<std::uint8_t>(47 + k);
  if (m & kCtrl) return static_cast<std::uint8_t>(45 + k);
  if (m & kShift) return static_cast<std::uint8_t>(43 + k);
  return static_cast<std::uint8_t>(41 + k);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  for (char c : bytes) byte(static_cast<std::uint8_t>(c));
}

std::optional<InputEvent> KeyDecoder::next() {
  if (out_.empty()) return std::nullopt;
  InputEvent e = out_.front();
  out_.pop_front();
  return e;
}

void KeyDecoder::flush() {
  if (state_ == State::Esc) emitFunction(fkey::Esc);
  dropNext_ = false;
  reset();
}

void KeyDecoder::reset() {
  state_ = State::Ground;
  params_.clear();
  overflow_ = false;
  utf8Left_ = 0;
  cp_ = 0;
}

void KeyDecoder::emit(const InputEvent& e) {
  if (dropNext_) {
    dropNext_ = false;
    return;
  }
  out_.push_back(e);
}

void KeyDecoder::emitFunction(std::uint8_t code) {
  InputEvent e;
  e.kind = InputEvent::Kind::Function;
  e.code = code;
  emit(e);
}

void KeyDecoder::emitSpecial(std::uint8_t code) {
  InputEvent e;
  e.kind = InputEvent::Kind::Special;
  e.code = code;
  emit(e);
}

void KeyDecoder::ground(std::uint8_t b) {
  InputEvent e;
  if (b == kEsc) {
    state_ = State::Esc;
    return;
  }
  if (b == '\r' || b == '\n') {
    e.kind = InputEvent::Kind::Enter;
    emit(e);
  } else if (b == 0x7F || b == 0x08) {
    e.kind = InputEvent::Kind::Backspace;
    emit(e);
  } else if (b == '\t') {
    emitSpecial(skey::Tab);
  } else if (b >= 0x20 && b < 0x7F) {
    e.kind = InputEvent::Kind::Char;
    e.ch = b;
    emit(e);
  } else if (b >= 0xC2 && b <= 0xDF) {
    state_ = State::Utf8;
    cp_ = b & 0x1Fu;
    utf8Left_ = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    state_ = State::Utf8;
    cp_ = b & 0x0Fu;
    utf8Left_ = 2;
  } else if (b >= 0xF0 && b <= 0xF4) {
    state_ = State::Utf8;
    cp_ = b & 0x07u;
    utf8Left_ = 3;
  } else {
    dropNext_ = false;  // a control byte or a stray UTF-8 byte: nothing
  }
}

void KeyDecoder::byte(std::uint8_t b) {
  switch (state_) {
    case State::Ground:
      ground(b);
      return;

    case State::Utf8: {
      if ((b & 0xC0) != 0x80) {  // broken off: drop the partial character
        dropNext_ = false;
        reset();
        byte(b);
        return;
      }
      cp_ = (cp_ << 6) | (b & 0x3Fu);
      if (--utf8Left_ > 0) return;
      const char32_t u = cp_;
      reset();
      // Overlong forms, surrogates and values past Unicode are not characters.
      const bool valid = u >= 0x80 && !(u >= 0xD800 && u <= 0xDFFF) && u <= 0x10FFFF;
      const int cp437 = valid ? cp437::fromUnicode(u) : -1;
      if (cp437 < 0) {
        dropNext_ = false;
        return;
      }
      InputEvent e;
      e.kind = InputEvent::Kind::Char;
      e.ch = static_cast<std::uint8_t>(cp437);
      emit(e);
      return;
    }

    case State::Esc:
      if (b == '[') {
        state_ = State::Csi;
        params_.clear();
      } else if (b == 'O') {
        state_ = State::Ss3;
        params_.clear();
      } else if (b == kEsc) {
        emitFunction(fkey::Esc);  // the second ESC stays pending
      } else {
        // Alt-<key>: decode the key and drop it.
        reset();
        dropNext_ = true;
        ground(b);
        if (state_ == State::Ground) dropNext_ = false;
      }
      return;

    case State::Csi:
      if (params_.empty() && !overflow_ && b == '[') {
        state_ = State::CsiLinux;
      } else if (params_.empty() && !overflow_ && b == 'M') {
        state_ = State::X10;
      } else if (b == '$') {
        // rxvt ends its shifted keys with '$'; the key table has no use for them.
        reset();
      } else if (b >= 0x20 && b <= 0x3F) {
        if (params_.size() < kMaxHeld) {
          params_ += static_cast<char>(b);
        } else {
          overflow_ = true;
        }
      } else if (b >= 0x40 && b <= 0x7E) {
        if (!overflow_) finishCsi(b);
        reset();
      } else {
        reset();
        byte(b);
      }
      return;

    case State::CsiLinux:
      if (b >= 'A' && b <= 'E') {
        emitFunction(static_cast<std::uint8_t>(fkey::F1 + (b - 'A')));
        reset();
      } else if (b >= 0x40 && b <= 0x7E) {
        reset();
      } else {
        reset();
        byte(b);
      }
      return;

    case State::Ss3:
      if (b >= 0x30 && b <= 0x3F) {
        if (params_.size() < kMaxHeld) {
          params_ += static_cast<char>(b);
        } else {
          overflow_ = true;
        }
      } else if (b >= 0x40 && b <= 0x7E) {
        if (!overflow_) finishSs3(b);
        reset();
      } else {
        reset();
        byte(b);
      }
      return;

    case State::X10:
      params_ += static_cast<char>(b);
      if (params_.size() == 3) {
        finishX10();
        reset();
      }
      return;
  }
}

void KeyDecoder::finishSs3(std::uint8_t final) {
  std::vector<int> p;
  if (!splitParams(params_, p)) return;
  // ESC O <mod> P carries the modifier as its only parameter.
  const int m = (p.size() == 1 && p[0] >= 1) ? p[0] - 1 : 0;
  switch (final) {
    case 'P': case 'Q': case 'R': case 'S':
      emitFunction(functionCode(final - 'P' + 1, m));
      return;
    case 'A': emitSpecial(skey::Up); return;
    case 'B': emitSpecial(skey::Down); return;
    case 'C': emitSpecial((m & kCtrl) ? skey::CtrlRight : skey::Right); return;
    case 'D': emitSpecial((m & kCtrl) ? skey::CtrlLeft : skey::Left); return;
    case 'H': emitSpecial(skey::Home); return;
    case 'F': emitSpecial((m & kCtrl) ? skey::CtrlEnd : skey::End); return;
    default: return;  // keypad keys and the like: swallowed
  }
}

void KeyDecoder::finishCsi(std::uint8_t final) {
  if (!params_.empty() && params_[0] == '<') {
    if (final != 'M' && final != 'm') return;
    std::vector<int> p;
    if (!splitParams(std::string_view(params_).substr(1), p) || p.size() != 3) return;
    if (p[0] < 0 || p[1] < 1 || p[2] < 1) return;
    mouse(p[0], p[1], p[2], final == 'm');
    return;
  }
  std::vector<int> p;
  if (!splitParams(params_, p)) return;  // private or unknown parameters: swallowed
  const int first = p[0];
  const int m = modifierOf(p);
  const bool plain = first == -1 || first == 1;  // ESC [ A and ESC [ 1;5A alike

  switch (final) {
    case 'A': if (plain) emitSpecial(skey::Up); return;
    case 'B': if (plain) emitSpecial(skey::Down); return;
    case 'C': if (plain) emitSpecial((m & kCtrl) ? skey::CtrlRight : skey::Right); return;
    case 'D': if (plain) emitSpecial((m & kCtrl) ? skey::CtrlLeft : skey::Left); return;
    case 'H': if (plain) emitSpecial(skey::Home); return;
    case 'F': if (plain) emitSpecial((m & kCtrl) ? skey::CtrlEnd : skey::End); return;
    case 'Z': if (plain) emitSpecial(skey::BackTab); return;
    case 'P': case 'Q': case 'R': case 'S':
      if (plain) emitFunction(functionCode(final - 'P' + 1, m));
      return;
    case '~': break;
    case '^':  // rxvt: the Ctrl form of ESC [ <n> ~
      if (first == 4 || first == 8) emitSpecial(skey::CtrlEnd);
      return;
    default: return;
  }

  switch (first) {
    case 1: case 7: emitSpecial(skey::Home); return;
    case 4: case 8: emitSpecial((m & kCtrl) ? skey::CtrlEnd : skey::End); return;
    case 2: emitSpecial(skey::Insert); return;
    case 3: emitSpecial(skey::Delete); return;
    case 5: emitFunction(fkey::PageUp); return;
    case 6: emitFunction(fkey::PageDown); return;
    case 11: case 12: case 13: case 14: case 15:
      emitFunction(functionCode(first - 10, m));
      return;
    case 17: case 18: case 19: case 20: case 21:
      emitFunction(functionCode(first - 11, m));
      return;
    case 23: emitFunction(functionCode(11, m)); return;
    case 24: emitFunction(functionCode(12, m)); return;
    // The Linux console sends Shift-F3..F10 as the keys F13-F20.
    case 25: emitFunction(functionCode(3, kShift)); return;
    case 26: emitFunction(functionCode(4, kShift)); return;
    case 28: emitFunction(functionCode(5, kShift)); return;
    case 29: emitFunction(functionCode(6, kShift)); return;
    case 31: emitFunction(functionCode(7, kShift)); return;
    case 32: emitFunction(functionCode(8, kShift)); return;
    case 33: emitFunction(functionCode(9, kShift)); return;
    case 34: emitFunction(functionCode(10, kShift)); return;
    default: return;
  }
}

void KeyDecoder::finishX10() {
  const int cb = static_cast<std::uint8_t>(params_[0]) - 32;
  const int x = static_cast<std::uint8_t>(params_[1]) - 32;
  const int y = static_cast<std::uint8_t>(params_[2]) - 32;
  if (cb < 0 || x < 1 || y < 1) return;
  // X10 reports a release as button 3, without saying which button it was.
  const bool release = (cb & 3) == 3;
  mouse(release ? (cb & ~3) : cb, x, y, release);
}

void KeyDecoder::mouse(int button, int x, int y, bool release) {
  if (button & (32 | 64 | 128)) return;  // motion, wheel, extra buttons
  if (!release && (button & 3) == 3) return;
  const int row = y - 1 - originRow_;
  const int col = x - 1 - originCol_;
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
  InputEvent e;
  e.kind = InputEvent::Kind::Special;
  e.code = release ? skey::MouseRelease : skey::MousePress;
  e.row = row;
  e.col = col;
  emit(e);
}

}  // namespace vantm
