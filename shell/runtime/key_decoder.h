// The key decoder: turns the bytes a terminal sends into input events, with the codes of the
// key table (keys.h). It is a pure parser: bytes go in through feed(), events come out of
// next(); it knows nothing of terminals, clocks or ncurses.
//
// What it understands:
//   - printable UTF-8, as the code page 437 byte of the character (a character without one
//     is a key without a code, Kind::Unmapped); CR and LF as Enter; 0x7F and 0x08 as
//     Backspace; 0x09 as Tab; the other control bytes (Ctrl-<letter>) are keys without a
//     code;
//   - a lone ESC as Esc (function key 0), once the caller says no more bytes belong to it
//     (flush(), called when the escape delay has passed);
//   - function, cursor and editing keys as xterm, tmux/screen and the Linux console send
//     them: ESC O P..S, ESC O A..D/H/F, ESC [ A..D/H/F/Z, ESC [ <n> ~ (1-8, 11-15, 17-21,
//     23-26, 28-29, 31-34), ESC [ [ A..E, and the modified forms ESC [ 1;<mod> P..S /
//     A..D / H / F and ESC [ <n>;<mod> ~, where mod = 1 + shift(1) + alt(2) + ctrl(4);
//   - mouse reports, SGR (ESC [ < b ; x ; y M/m) and the legacy X10 form (ESC [ M b x y);
//   - the numeric keypad in application mode, ESC O p..y, n, l, k, m, j, o, X and M, as the
//     characters on its keys ("0".."9", ".", ",", "+", "-", "*", "/", "=") and Enter.
//
// Choices:
//   - A modifier on a function key picks one row of the table, Alt before Ctrl before Shift
//     (Ctrl-Shift-F1 is Ctrl-F1). Cursor keys take Ctrl-left / Ctrl-right, End takes
//     Ctrl-End (also rxvt's ESC [ 8 ^); any other modifier on a cursor or editing key leaves
//     the plain key.
//   - Alt-<key> (ESC followed by a key) is one key without a code (Kind::Unmapped), and so is
//     a key sequence that is not understood, swallowed whole up to its final byte so that no
//     stray characters reach the entry. A key without a code ends no entry; a wait that any
//     key ends (the idle display) sees it.
//   - What a terminal reports rather than a key (device attributes and other sequences with
//     private parameters, focus, the paste marks) gives no event at all; nor does a sequence
//     that is broken off by a byte that cannot belong to it, which is then decoded afresh.
//   - ESC ESC is an Esc; the second ESC starts a sequence of its own.
//   - Mouse: a press of button 1-3 (no motion, no wheel) is Special 27, a release Special
//     28, with row and col from 0 counted on the 80x25 screen whose top-left corner is at
//     the origin set with setOrigin(); reports outside that screen, motion and wheel give no
//     event.
//
// Invariant: the bytes held back between calls are only ever the start of one unfinished
// sequence or UTF-8 character, and their number is bounded (kMaxHeld); a longer sequence is
// still swallowed to its end without being kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console.h"

namespace vantm {

class KeyDecoder {
 public:
  static constexpr std::size_t kMaxHeld = 64;

  // The terminal cell (from 0) where the 80x25 screen's top-left corner is shown; mouse
  // positions are counted from there.
  void setOrigin(int row, int col) {
    originRow_ = row;
    originCol_ = col;
  }

  // Decodes bytes; complete events queue up for next().
  void feed(std::string_view bytes);

  // The oldest decoded event, if any.
  std::optional<InputEvent> next();

  // True when bytes are held that may be the start of a longer sequence (the caller waits
  // the escape delay for the rest, then calls flush()).
  bool pending() const { return state_ != State::Ground; }

  // The held bytes are all there will be: a lone ESC becomes Esc, anything else unfinished
  // is dropped.
  void flush();

 private:
  enum class State : std::uint8_t {
    Ground,  // between keys
    Utf8,    // inside a multi-byte UTF-8 character
    Esc,     // after ESC
    Csi,     // after ESC [
    CsiLinux,  // after ESC [ [
    Ss3,     // after ESC O
    X10,     // after ESC [ M, collecting three bytes
  };

  void byte(std::uint8_t b);
  void ground(std::uint8_t b);
  void finishCsi(std::uint8_t final);
  void finishSs3(std::uint8_t final);
  void finishX10();
  void mouse(int button, int x, int y, bool release);
  void emit(const InputEvent& e);
  void emitFunction(std::uint8_t code);
  void emitSpecial(std::uint8_t code);
  void emitChar(std::uint8_t ch);
  void emitUnmapped();
  void reset();

  State state_ = State::Ground;
  std::string params_;      // parameter bytes of the sequence being read (bounded)
  bool overflow_ = false;   // the sequence ran past kMaxHeld: swallow it to its end
  char32_t cp_ = 0;         // UTF-8 character being assembled
  int utf8Left_ = 0;        // continuation bytes still expected
  bool altHeld_ = false;    // the key being read follows an ESC (Alt-<key>): no code
  int originRow_ = 0;
  int originCol_ = 0;
  std::deque<InputEvent> out_;
};

}  // namespace vantm
