// The command service: function 15 looks a program up by name; function 35 runs the command
// line through /bin/sh while the child owns the terminal.
//
// Function 35 behaves as system(3) does: the console is handed over (suspend) before the
// child starts and taken back (resume) after it has ended; while the service waits, the shell
// ignores SIGINT and SIGQUIT and holds SIGCHLD back, and the child starts with SIGINT and
// SIGQUIT at their defaults and no signal blocked. The result is 0 when the command line was
// run, whatever its exit status (kept in lastExitStatus()), and non-zero when the line is
// blank or the shell could not be started.
//
// The child runs as a job of its own, as an interactive shell runs one: its own process
// group, made the terminal's foreground while it runs (so the keys that raise signals reach
// it and whatever it starts, not the shell), and registered with children.h so that the
// shell's end takes it along. A child stopped from the terminal stops the shell with it; both
// go on together. (A shell in the background of its terminal keeps the child in its own
// group, which alone may read the terminal then.)
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace vantm {

class Console;
class Programs;

class CommandService {
 public:
  inline static constexpr std::uint8_t kLookUp = 15;
  inline static constexpr std::uint8_t kRun = 35;
  inline static constexpr std::size_t kLineSize = 128;

  CommandService(Console& console, const Programs& programs) : console_(console), programs_(programs) {}
  // Set command line: the 128 characters are kept for the next call.
  void setCommandLine(std::string_view line128);
  const std::string& commandLine() const { return line_; }
  // Calls function `function` with `parameter`; returns EXEC-RESULT (0 = done).
  std::uint8_t call(std::uint8_t function, std::uint8_t parameter);
  // The exit status of the last command run by function 35 (for tests): the command's exit
  // code, 128 + the signal that ended it, or -1 when it could not be collected.
  int lastExitStatus() const { return lastExit_; }

  // Seams for tests: the process-creation call and the interpreter's path.
  using ForkFn = pid_t (*)();
  void setForkForTesting(ForkFn fn) { fork_ = fn; }
  void setShellForTesting(std::string path) { shell_ = std::move(path); }

 private:
  std::uint8_t run();
  // Waits for the child to end; its wait status, or kNoStatus when it cannot be collected.
  static constexpr int kNoStatus = -1;
  static int waitForChild(pid_t pid, bool ownGroup, int tty);

  Console& console_;
  const Programs& programs_;
  std::string line_;
  int lastExit_ = 0;
  ForkFn fork_ = nullptr;
  std::string shell_ = "/bin/sh";
};

}  // namespace vantm
