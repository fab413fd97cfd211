// Field entry: accept a field at a screen position, one character or many, through a window
// that may be narrower than the field.
//
// The entry ends with type "0" on Enter or when the last character of the field is filled
// (auto-skip); with the key's type and code for a key that the key-control settings make end
// an entry; with type kTypeTimeout when the entry time-out runs out. Other keys are ignored,
// except the editing keys (left, right, Home, End, Delete, Insert, Backspace), which edit the
// field when they do not end the entry.
#pragma once

#include <cstdint>

#include "keys.h"

namespace vantm {

struct Runtime;

struct EntrySpec {
  int line = 24;          // from 1
  int col = 1;            // from 1
  int window = 0;         // columns shown; 0 = the whole field (one line)
  int attr = -1;          // attribute of the field's cells; -1 keeps what the screen has there
  bool startBlank = false;  // the field is cleared to spaces when the entry begins
  int lines = 1;          // a multi-line field: `lines` lines of len / lines characters, one
                          // under the other from (line, col)
};

// Accepts `len` characters of `field` (space-filled). Uses rt.entryTimeoutTenths as its
// time-out and rt.keys for the keys that end it; presents the screen before each wait.
KeyStatus acceptField(Runtime& rt, char* field, int len, const EntrySpec& spec);

// Waits for one key without echo (cbl_read_kbd_char): a typed character in ch; returns 0.
int readKeyboardChar(Runtime& rt, char& ch);

}  // namespace vantm
