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
// - The keypad is set to its numeric mode each time the console takes the terminal (at
//   start, after a child, after a stop), so that a command that left it in application mode
//   ("tput smkx") does not change what its keys give; the keypad's application codes are
//   decoded as its characters all the same (key_decoder.h).
// - Ctrl-C (SIGINT, from the terminal or sent to the process) is the Esc key for the read
//   that comes next, after the keys typed before it; it never ends the run. A child that owns
//   the terminal meanwhile (the command service) gets it instead.
// - SIGTERM and SIGHUP end the run through its closing steps: the running child is asked to
//   end (children.h) and read() throws EndSignal, which reaches the top as the end of input
//   does; the caller closes its files, destroys the console (the terminal is given back) and
//   calls children::endProcessBySignal. When no read comes within a few seconds (the shell is
//   busy elsewhere), the run is ended the fatal way.
// - The terminal is given back as it was (normal screen, cursor on, mouse off, attributes
//   off, keypad numeric, the saved terminal modes) on destruction, on std::terminate and on
//   the fatal signals (SIGQUIT, SIGPIPE, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV), which then
//   end the running child and take their default action (process 1 ends with 128 + the
//   signal). SIGTSTP gives the terminal back and stops; on SIGCONT the console takes it again
//   and redraws.
//
// Invariant: at most one TerminalConsole exists at a time (the signal handlers serve it);
// constructing a second throws std::logic_error.
#pragma once

#include <memory>
#include <string>

#include "console.h"

namespace vantm {

// Thrown by TerminalConsole::read() once SIGTERM or SIGHUP has arrived: the run ends through
// its closing steps, then by that signal (children::endProcessBySignal).
struct EndSignal : EndOfInput {
  explicit EndSignal(int sig) : signal(sig) {}
  const char* what() const noexcept override { return "ended by a signal"; }
  int signal;
};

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
