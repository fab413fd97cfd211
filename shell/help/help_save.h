// The help file's operations outside the viewer's loop: the status of each operation, and the
// save of an edited page (REWRITE-HELP THRU FREWRITE-HELP) with its retry while the file or
// the record is busy.
#pragma once

#include <string>

#include "context.h"

namespace vantm {

// Every help-file status goes to HELP-STATUS and to the help file's entry of the table.
FileStatus recordHelpStatus(Shell& sh, const FileStatus& st);

// The help file's name as the start-up record holds it at this moment (up to its first space).
std::string helpFileName(Shell& sh);

// REWRITE-HELP THRU FREWRITE-HELP: HELP-WORK written as a new record or over the record of
// its key. The help file is open for input before and after.
void rewriteHelp(Shell& sh);

// How many times a save runs again while the help file or its record stays busy before it
// gives up ("No actualiza"), so that a file locked for good cannot hold the shell.
inline constexpr int kHelpSaveRounds = 50;

}  // namespace vantm
