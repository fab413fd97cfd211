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
  if (state_ == State::Esc) {
    emitFunction(fkey::Esc);
  } else if ((state_ == State::Csi || state_ == State::Ss3) && params_.empty() && !overflow_) {
    emitUnmapped();  // ESC [ or ESC O and nothing more: Alt-[ or Alt-O
  }
  altHeld_ = false;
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
  if (altHeld_) {
    // Alt-<key>: the key table has no code for it.
    altHeld_ = false;
    InputEvent u;
    u.kind = InputEvent::Kind::Unmapped;
    out_.push_back(u);
    return;
  }
  out_.push_back(e);
}

void KeyDecoder::emitUnmapped() {
  InputEvent e;
  e.kind = InputEvent::Kind::Unmapped;
  emit(e);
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
  } else if (b < 0x20 || altHeld_) {
    emitUnmapped();  // Ctrl-<letter> and the other control keys; Alt with a stray byte
  } else {
    // A stray UTF-8 byte: nothing.
  }
}

void KeyDecoder::byte(std::uint8_t b) {
  switch (state_) {
    case State::Ground:
      ground(b);
      return;

    case State::Utf8: {
      if ((b & 0xC0) != 0x80) {  // broken off: drop the partial character
        altHeld_ = false;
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
      if (!valid) {
        altHeld_ = false;
        return;
      }
      const int cp437 = cp437::fromUnicode(u);
      if (cp437 < 0) {
        emitUnmapped();  // a character that code page 437 does not have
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
        // Alt-<key>: the key is decoded and given as a key without a code.
        reset();
        altHeld_ = true;
        ground(b);
      }
      return;

    case State::Csi:
      if (params_.empty() && !overflow_ && b == '[') {
        state_ = State::CsiLinux;
      } else if (params_.empty() && !overflow_ && b == 'M') {
        state_ = State::X10;
      } else if (b == '$') {
        // rxvt ends its shifted keys with '$'; the key table has no code for them.
        emitUnmapped();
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
        emitUnmapped();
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
    // The numeric keypad in application mode: the characters on its keys.
    case 'p': case 'q': case 'r': case 's': case 't': case 'u': case 'v': case 'w': case 'x': case 'y':
      emitChar(static_cast<std::uint8_t>('0' + (final - 'p')));
      return;
    case 'n': emitChar('.'); return;
    case 'l': emitChar(','); return;
    case 'k': emitChar('+'); return;
    case 'm': emitChar('-'); return;
    case 'j': emitChar('*'); return;
    case 'o': emitChar('/'); return;
    case 'X': emitChar('='); return;
    case 'M': {
      InputEvent e;
      e.kind = InputEvent::Kind::Enter;
      emit(e);
      return;
    }
    default: emitUnmapped(); return;  // keypad 5 without Num Lock and the like
  }
}

void KeyDecoder::emitChar(std::uint8_t ch) {
  InputEvent e;
  e.kind = InputEvent::Kind::Char;
  e.ch = ch;
  emit(e);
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
  // Private or unknown parameters: a terminal's report (device attributes and the like), not
  // a key; swallowed.
  if (!splitParams(params_, p)) return;
  const int first = p[0];
  const int m = modifierOf(p);
  const bool plain = first == -1 || first == 1;  // ESC [ A and ESC [ 1;5A alike

  switch (final) {
    case 'A': plain ? emitSpecial(skey::Up) : emitUnmapped(); return;
    case 'B': plain ? emitSpecial(skey::Down) : emitUnmapped(); return;
    case 'C': plain ? emitSpecial((m & kCtrl) ? skey::CtrlRight : skey::Right) : emitUnmapped(); return;
    case 'D': plain ? emitSpecial((m & kCtrl) ? skey::CtrlLeft : skey::Left) : emitUnmapped(); return;
    case 'H': plain ? emitSpecial(skey::Home) : emitUnmapped(); return;
    case 'F': plain ? emitSpecial((m & kCtrl) ? skey::CtrlEnd : skey::End) : emitUnmapped(); return;
    case 'Z': plain ? emitSpecial(skey::BackTab) : emitUnmapped(); return;
    case 'P': case 'Q': case 'R': case 'S':
      plain ? emitFunction(functionCode(final - 'P' + 1, m)) : emitUnmapped();
      return;
    // Keypad 5 without Num Lock; keys written as ESC [ <char> ; <mod> u.
    case 'E': case 'G': case 'u': emitUnmapped(); return;
    case '~': break;
    case '^':  // rxvt: the Ctrl form of ESC [ <n> ~
      (first == 4 || first == 8) ? emitSpecial(skey::CtrlEnd) : emitUnmapped();
      return;
    default: return;  // focus and mouse reports and the like: not keys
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
    case 200: case 201: return;  // the marks around pasted text: not keys
    default: emitUnmapped(); return;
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
