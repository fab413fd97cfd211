// FINAL-FIN: clears the screen, shows "Fin ejecucion sistema" at line 1, column 1 and ends
// the run with CALL-STATUS as the exit code (throws ShellEnd).
#pragma once

#include "context.h"

namespace vantm {

[[noreturn]] void finalFin(Shell& sh);

}  // namespace vantm
