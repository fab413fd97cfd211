// The help viewer, its index and its marked words, as the states of one loop; the stand-in
// for the help program "DISPHELP". The save of an edited page is in help_save.h, the window
// and its waits in help_draw.h.
//
// Transitions (a state names its successor; "wait" is a one-character entry):
//   DISP-HELP -> DISP-HELP-READ            (topic of the menu position, screen saved, window)
//   DISP-HELP-READ -> DISP-HELP-90         (page read and shown; a read refused keeps the
//              page the viewer had, key and text, or with none shows the asked-for page empty,
//              which the save never writes over a record)
//   DISP-HELP-90 -> FR-HELP [Esc, code 4, any key not below]
//              | DISP-HELP-READ [PageUp, PageDown]
//              | HELP-IND [F1] | HYPER [F3]
//              | DISP-HELP-90 [F2 after the edit, F6, F9, an entry that timed out]
//   FR-HELP -> DISP-HELP-READ [RETURN-TOPIC set] | FDISP-HELP
//   HELP-IND -> HELP-IND10
//   HELP-IND10 -> DISP-HELP-90 [00, Esc, F10] | HELP-IND10 [01, 02 after the page wait; any
//              other choice]
//   HYPER -> HYPER-ADD
//   HYPER-ADD -> DISP-HELP-90 [after line 5] | HYPER-ADDX
//   HYPER-ADDX -> HYPER-ADDX [next column] | HYPER-ADD [after column 75]
//              | DISP-HELP-90 [Esc at a word] | DISP-HELP-READ [F3 at a word]
//   FDISP-HELP: the range ends.
// Invariant: the loop never recurses; a help request made from an entry inside the viewer
// (F1 in the editor or the index) runs a second viewer over the first, which finds its own
// fields, its saved screens and its page as it left them.
#pragma once

#include <span>
#include <string_view>

#include "context.h"

namespace vantm {

enum class HelpStep : int {
  DispHelp,
  DispHelpRead,
  DispHelp90,
  FrHelp,
  FdispHelp,
  HelpInd,
  HelpInd10,
  Hyper,
  HyperAdd,
  HyperAddx,
};

std::string_view toString(HelpStep s);

// Runs the loop from `from`; returns once `until` has run.
void runHelp(Shell& sh, HelpStep from, HelpStep until = HelpStep::FdispHelp);

// DISP-HELP THRU FDISP-HELP: the help of the menu position (HELP-LEVEL and the menu fields).
// Leaves the screen as it found it.
void dispHelp(Shell& sh);

// DISP-HELP-VERI: HELP-PAGE one lower, never below "0000".
void dispHelpVeri(Shell& sh);

// The stand-in for the help program "DISPHELP": shows page "0000" of the topic in its sixth
// argument (HELP-WORD) in the viewer, with the viewer's keys, and returns with the screen and
// the shell's fields as it found them. Registered as a built-in program.
int helpProgram(Shell& sh, std::span<void*> args);
void registerHelpProgram(Shell& sh);

}  // namespace vantm
