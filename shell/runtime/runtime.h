// The run-time library as one bundle: the only code that touches the terminal, the disk, the
// clock, dlopen or /bin/sh. The shell's routines receive it through the shell context.
#pragma once

#include "clock.h"
#include "command.h"
#include "console.h"
#include "files.h"
#include "keys.h"
#include "module_host.h"
#include "programs.h"
#include "screen.h"

namespace vantm {

struct Runtime {
  Runtime(Console& con, Clock& clk) : console(con), clock(clk), files(names), commands(con, programs) {}

  Console& console;
  Clock& clock;
  ScreenMemory screen;
  KeyControl keys;
  // Screen-service function "F": the time-out, in tenths of a second, of the entries that
  // follow (< 0: none).
  int entryTimeoutTenths = -1;
  bool mouseOn = false;
  // The last mouse event that ended an entry (keyboard-and-mouse control function 67 reads
  // it): row and column from 0.
  int mouseRow = 0;
  int mouseCol = 0;
  DosNames names;
  ByteFiles files;
  Programs programs;
  CommandService commands;
  // The screen and keyboard services that modules called by name receive.
  ModuleHost moduleHost{*this};

  // Shows screen memory on the console.
  void present() { console.present(screen); }
};

}  // namespace vantm
