// The command service: function 15 looks a program up by name; function 35 runs the command
// line through /bin/sh while the child owns the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantm {

class Console;
class Programs;

class CommandService {
 public:
  CommandService(Console& console, const Programs& programs) : console_(console), programs_(programs) {}
  // Set command line: the 128 characters are kept for the next call.
  void setCommandLine(std::string_view line128);
  // Calls function `function` with `parameter`; returns EXEC-RESULT (0 = done).
  std::uint8_t call(std::uint8_t function, std::uint8_t parameter);
  // The exit status of the last command run by function 35 (for tests).
  int lastExitStatus() const { return lastExit_; }

 private:
  Console& console_;
  const Programs& programs_;
  std::string line_;
  int lastExit_ = 0;
};

}  // namespace vantm
