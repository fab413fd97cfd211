// Key evaluation for field entries: EVALUA-TECLAS serves the keys that mean the same
// everywhere and leaves its verdict in KEY-ACTION ("V": enter the same field again).
#pragma once

#include "context.h"
#include "runtime/field.h"

namespace vantm {

void evaluaTeclas(Shell& sh);
// The reminder check of the evaluation: REMINDER-TIME (HHMM) is not "0000" and is not later
// than the hours and minutes of the time of day (read into TIME-NOW).
bool reminderDue(Shell& sh);
void enterBack(Shell& sh);
void enterEnter(Shell& sh);
// SET-TECLAS: function keys 0-54 and special keys 3-14 end an entry.
void setTeclas(Shell& sh);

// The shared dialog field entry: sets HELP-TOPIC, accepts, and while the entry did not end
// with the field terminator evaluates the key and enters again on "V", going on where the
// entry stopped (the field as it was left).
void dialogEntry(Shell& sh, const char* helpTopic, char* field, int len, const EntrySpec& spec);

// Keyboard-and-mouse control function 67: the last mouse event into the menu state.
void readMouseEvent(Shell& sh);

}  // namespace vantm
