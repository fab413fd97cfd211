// The terminal console: screen memory presented on a real terminal (described by its
// terminfo entry), keys and mouse read from the terminal's bytes.
//
// - The 80x25 screen is centred on a larger terminal. A smaller one shows "La ventana es
//   demasiado pequena: se necesitan 80x25" until it is made large enough; keys typed
//   meanwhile are read and thrown away (the user cannot see what they would act on), while
//   read()'s time-out still runs out as usual. A resize or a continue after a stop redraws
//   everything.
// - Code page 437 bytes are shown as their Unicode characters, sent in UTF-8 whatever the
//   locale says. Colours: see terminal_colour.h.
// - Only cells that changed since the last present are written, in one write() per present.
// - Keys: the terminal's bytes are read directly (poll() with the time-out, no polling
//   loop) and decoded by KeyDecoder; after an ESC the rest of a sequence is awaited at most
//   ESCDELAY milliseconds (environment, default 25), then it is the Esc key. End of file or
//   an error on the terminal (hang-up) throws EndOfInput.
// - The terminal is given back as it was (normal screen, cursor on, mouse off, attributes
//   off, the saved terminal modes) on destruction, on std::terminate and on the fatal
//   signals (SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGABRT, SIGBUS, SIGFPE, SIGILL,
//   SIGSEGV), which then take their default action. SIGTSTP gives the terminal back and
//   stops; on SIGCONT the console takes it again and redraws.
//
// Invariant: at most one TerminalConsole exists at a time (the signal handlers serve it);
// constructing a second throws std::logic_error.
#pragma once

#include <memory>
#include <string>

#include "console.h"

namespace vantm {

class TerminalConsole final : public Console {
 public:
  // Opens the terminal at ttyPath (the controlling terminal by default) as $TERM describes
  // it. Throws std::runtime_error with a message for the user when there is no terminal,
  // TERM is unset or unknown.
  explicit TerminalConsole(const std::string& ttyPath = "/dev/tty");
  // Uses the terminal open on ttyFd (a pseudo-terminal in tests); the fd stays the caller's.
  explicit TerminalConsole(int ttyFd);
  ~TerminalConsole() override;

  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void present(const ScreenMemory& screen) override;
  InputEvent read(int timeoutTenths) override;
  void setMouse(bool on) override;
  void suspend() override;
  void resume() override;
  void holdAfterResume(bool on) override;
  void invalidate() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantm
