// The console: presents screen memory on a terminal and reads keys and mouse events.
//
// Two backends stand behind this interface: the terminal console (terminfo, terminal.h) and
// the scripted console for tests (scripted_console.h). The shell never talks to a terminal
// in any other way.
#pragma once

#include <cstdint>
#include <exception>

#include "screen.h"

namespace vantm {

// One input event, already decoded from the terminal's bytes.
struct InputEvent {
  enum class Kind : std::uint8_t {
    Char,       // a typed character (code page 437 byte in ch)
    Enter,      // the Enter key
    Backspace,  // the Backspace key (edits the field; never ends an entry)
    Function,   // function key, code as in keys.h
    Special,    // special key, code as in keys.h; mouse press/release carry row and col (from 0)
    Timeout,    // the wait's time-out ran out with no key
    Unmapped,   // a key the key table has no code for (Alt or Ctrl with a letter, a key
                // sequence not understood): it ends no entry and edits nothing; only a wait
                // that any key at all ends (the idle display) takes it
  };
  Kind kind = Kind::Timeout;
  std::uint8_t ch = 0;
  std::uint8_t code = 0;
  int row = 0;  // mouse events: screen row, from 0
  int col = 0;  // mouse events: screen column, from 0
  bool interrupt = false;  // the Esc that a Ctrl-C (SIGINT) stands for, not the Esc key
};

// Thrown by read() when there will never be more input: the terminal hung up, or a test
// script ran out. The program ends cleanly when it reaches the top.
struct EndOfInput : std::exception {
  const char* what() const noexcept override { return "end of input"; }
};

class Console {
 public:
  virtual ~Console() = default;

  // Makes the terminal show screen memory (cells and cursor). Only what changed since the
  // last present needs to be written.
  virtual void present(const ScreenMemory& screen) = 0;

  // Waits for the next event, at most timeoutTenths tenths of a second (< 0: no limit).
  // Does not poll. Throws EndOfInput when the input is gone.
  virtual InputEvent read(int timeoutTenths) = 0;

  // Mouse reporting on or off.
  virtual void setMouse(bool on) = 0;

  // Hands the terminal to a child program in its normal mode, and takes it back; after
  // resume the next present repaints everything.
  virtual void suspend() = 0;
  virtual void resume() = 0;

  // When on, the next resume() takes the keyboard back but leaves what the child wrote on
  // the terminal's normal screen, and takes the screen back only when the next key has been
  // read (that key is then returned as usual), so that a command's output stays readable
  // until the user has seen it. Turning it off while the screen is still held takes it back
  // at once.
  virtual void holdAfterResume(bool on) { (void)on; }

  // Forgets what the terminal is believed to show, so that the next present writes every
  // cell (after a program called in this process, which may have written to it directly).
  virtual void invalidate() {}
};

}  // namespace vantm
