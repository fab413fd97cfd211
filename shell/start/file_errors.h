// File errors and index recovery: the file-status table, the report of the first file in
// error, and the rebuild batch file for a damaged index.
#pragma once

#include "context.h"

namespace vantm {

// Copies a file status into entry n (1-42) of the file-status table.
void recordStatus(Shell& sh, int entry, const FileStatus& st);

// UNOSEC: reports the first file in error (entries 1-40 in table order) through DEC-10 and
// returns; after "S" to the rebuild question it writes RECONS.BAT and ends the run (throws
// ShellEnd with CALL-STATUS).
void unosec(Shell& sh);
void dec10(Shell& sh);

// The rebuild line for entry n of the file-name table (BATCH-LINE, 80 characters).
Text<80> rebuildLine(Shell& sh, int entry);

// Sets ERROR-CODE and ERROR-TEXT for a status as the message table says.
void setErrorMessage(Shell& sh, const StatusPair& status);

}  // namespace vantm
