// The help file's operations outside the viewer's loop: the status of each operation, the
// keyed read of a page, and the save of an edited page (REWRITE-HELP THRU FREWRITE-HELP) with
// its retry while another user holds the file or the record.
//
// The save, round by round:
//   close the help file (when open) -> open it for input-output -> write HELP-WORK
//     -> [the key exists] rewrite it ("No actualiza" when the record is gone, or when the
//        page on the screen is one the viewer could not read: it never replaces a record
//        it did not read)
//   a round stops at the step that fails; LOCK-TEST looks at that step's status:
//     file or record busy (9/65, 9/68) -> line 24 says so, a pause, the next round, up to
//        kHelpSaveRounds rounds (line 24 as it was once they end); still busy after the
//        last one -> reported as below
//     any other error -> reported at once by UNOSEC with that status, naming the help file
//   then, saved or not: close, and open for input again (a lock met there is waited out
//   in rounds the same way; reported only when it outlasts them).
// Each call already waits out a lock of up to kLockWaitMilliseconds (runtime/indexed.h), so
// a round is only repeated for a lock that outlasts that wait.
#pragma once

#include <string>

#include "context.h"

namespace vantm {

// Every help-file status goes to HELP-STATUS and to the help file's entry of the table.
FileStatus recordHelpStatus(Shell& sh, const FileStatus& st);
// The same, and a status of class "1" or above reported.
void reportHelpStatus(Shell& sh, const FileStatus& st);

// The help file's name as the start-up record holds it at this moment (up to its first space).
std::string helpFileName(Shell& sh);

// Reads the help file by the key in its record area, status to the table. A help file that
// is not open (a save could not open it again for input) is opened for input first; when
// that fails, its status is the result.
FileStatus readHelpRecord(Shell& sh);

// REWRITE-HELP THRU FREWRITE-HELP: HELP-WORK written as a new record or over the record of
// its key. The help file is open for input before and after.
void rewriteHelp(Shell& sh);

// Rounds of a save while the help file or its record stays busy, and the pause between two.
inline constexpr int kHelpSaveRounds = 5;
inline constexpr int kHelpSavePauseMilliseconds = 500;

}  // namespace vantm
