// Cursor and mouse: the cursor off and on, the mouse on and off, and the mouse click turned
// into the key it stands for on the menu screen.
#pragma once

#include "context.h"

namespace vantm {

void cursorOff(Shell& sh);
void cursorOn(Shell& sh);
void mouseSet(Shell& sh);
void mouseUnset(Shell& sh);
// VE-MOUSE THRU FVE-MOUSE: MOUSE-KEY, ANSWER and the type byte of KEY-STATUS from the click.
void veMouse(Shell& sh);

}  // namespace vantm
