// Starting a chosen task: DIRECTO copies what the module needs out of the task row,
// CHAIN-PROG looks the module up and calls it with the start-up record. After both the menu
// loop goes on with the task list (ACC-APLICACIONES-3).
#pragma once

#include "context.h"

namespace vantm {

void directo(Shell& sh);
// Returns whether the module was called.
bool chainProg(Shell& sh);

}  // namespace vantm
