// The parameter file PARAMET: start-up loading of the idle time-out and the applications
// menu, and the loading of sub-menu texts and task rows.
#pragma once

#include "context.h"

namespace vantm {

void cargaParametros(Shell& sh);
void cargaMenu2(Shell& sh);  // SUB-TEXTS rows 1-8 of CHOSEN-APP-CODE
void carga03(Shell& sh);     // TASK-ROWS of LAST-APP-LETTER and LAST-SUB-ITEM
// The parameter file's name as the start-up record holds it (up to its first space).
std::string_view parametFileName(Shell& sh);
// A PARAMET status to PARAM-STATUS and the file's entry of the table (no report).
void recordParamStatus(Shell& sh, const FileStatus& st);
// Reads PARAMET by the key in characters 1-5 of PARAM-WORK, status to the table.
FileStatus readParamet(Shell& sh);
// Opens PARAMET for input, status to the table; a failure is reported.
FileStatus openParamet(Shell& sh);
// PARAMET open for reading before a use: a file that is not open (its open failed at
// start-up or after a module) is opened again; false, after the report, when it cannot be.
bool parametOpen(Shell& sh);

// The idle time-out from the "PERCO" value: the packed number counts seconds; the time-out
// counts tenths of a second (seconds x 10 rounded down, at most 999999; a negative number by
// its size). A value that gives zero tenths, or bytes that are no packed number, give the
// default "000900".
Digits<6> idleTimeoutFromPerco(const std::array<char, 9>& packed);

}  // namespace vantm
