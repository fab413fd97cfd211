// Date conversions and the data-path file name.
#pragma once

#include "context.h"

namespace vantm {

void aF2000(Shell& sh);    // DATE-WORK <- today (YYMMDD) and its century
void c2000(Shell& sh);     // century of DATE-WORK from its year and month
void invC2000(Shell& sh);  // DATE-WORK's last six digits DDMMYY -> YYMMDD, then the century
void invI2000(Shell& sh);  // DATE-INVERTED <- DATE-WORK day-first
void armaVfil(Shell& sh);  // FILE-NAME-TABLE entry FILE-INDEX <- DATA-PATH + the name

}  // namespace vantm
