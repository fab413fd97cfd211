// File errors and index recovery: the file-status table, the report of the first file in
// error, and the rebuild batch file for a damaged index.
#pragma once

#include "context.h"

namespace vantm {

// Copies a file status into entry n (1-42) of the file-status table.
void recordStatus(Shell& sh, int entry, const FileStatus& st);

// UNOSEC: reports, through DEC-10, the file of entry n (1-40) of the table, whose operation
// has just failed and left its status there, and returns; after "S" to the rebuild question
// it writes RECONS.BAT and ends the run (throws ShellEnd with CALL-STATUS). The report is
// the status of that operation: an older entry of another file still in error (a record
// that was not found, say) decides nothing. An entry that holds no error shows nothing.
void unosec(Shell& sh, int entry);
void dec10(Shell& sh, int entry);

// The rebuild line for entry n of the file-name table (BATCH-LINE, 80 characters).
Text<80> rebuildLine(Shell& sh, int entry);

// Sets ERROR-CODE and ERROR-TEXT for a status as the message table says.
void setErrorMessage(Shell& sh, const StatusPair& status);

// Gives PARAMET and the help file a lock-wait notice: while one of their calls waits for
// another user's lock (runtime/indexed.h, kLockNoticeMilliseconds), line 24 says so, with
// the message of the status the wait would end in and the file's name ("Archivo
// ocupado_____ PARAMET, esperando"), and the screen comes back as it was when the call
// ends. Nothing is shown while FileErrorState::quietLockWaits is set.
void showLockWaits(Shell& sh);

}  // namespace vantm
