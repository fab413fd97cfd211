// Field entry: accept a field at a screen position, one character or many, through a window
// that may be narrower than the field.
//
// The entry ends with type "0" on Enter or when the last character of the field is filled
// (auto-skip); with the key's type and code for a key that the key-control settings make end
// an entry; with type kTypeTimeout when the entry time-out runs out. Other keys are ignored,
// except the editing keys (left, right, Home, End, Delete, Insert, Backspace), which edit the
// field when they do not end the entry.
//
// How an entry runs:
// - Shape. A one-line field shows `window` columns of its characters (0, or more than the
//   field: all of them) and scrolls sideways so the edit position stays inside the window. A
//   multi-line field (`lines` > 1) shows `lines` lines of len / lines characters each, one
//   under the other; it never scrolls (the window width does not apply), and characters past
//   lines * (len / lines) are neither shown nor edited. A window that would run past column 80
//   is cut at the screen's edge; it never wraps onto the next line.
// - Position. (line, col) from 1; line 0 and column 0 together ("0000") mean where the last
//   display ended; line 0 alone means the line where it ended, column 0 alone column 1.
// - Editing. The edit position starts on the first character. A typed character (byte 0x20 or
//   above) overwrites the character at the edit position and moves on; after Insert (when
//   Insert ends nothing) it is inserted instead, the rest moving right and the last character
//   falling off. Every entry starts in overwrite mode. Typing into the last character of the
//   field ends the entry (auto-skip). Backspace moves left and clears that character (in
//   insert mode the rest moves left into its place); Delete removes the character at the edit
//   position, the rest moving left and a space filling the end; left and right move by one,
//   Home to the first character, End to the character after the last non-space one (the last
//   character when the field is full); Ctrl-End clears the field from the edit position to
//   its end (in a multi-line field, to the end of that line). Control characters below 0x20
//   are ignored.
// - A kept text (typeOver, or a number). The first character typed at the field's first
//   position clears the rest of the field first, so that what the field holds is exactly what
//   was typed; once a cursor or editing key has moved or edited in the field, typing
//   overwrites as usual.
// - A number (numberFill). When the entry ends, whatever ended it, the characters the field
//   holds (without the spaces around them) are right-aligned, numberFill filling the
//   positions before them, and shown so: "1" typed into a two-character field is " 1" (or
//   "01"). A field of spaces stays blank.
// - Enter ends the entry, except after the Enter re-mapping (KeyControl::enterFunction() 11)
//   in a multi-line field: then Enter moves to the first character of the next line, and on
//   the last line it ends the entry.
// - Time-out. rt.entryTimeoutTenths (< 0: none) is handed to every console read, so the
//   time-out counts from the start of the entry and starts again after every key, including
//   keys that are ignored.
// - Mouse. A click is its press: a mouse press that ends the entry leaves its row and column
//   (from 0) in rt.mouseRow and rt.mouseCol. A release is never a key: it neither ends nor
//   edits an entry, whatever the key-control settings say of code 28.
// - Afterwards. The field holds what the screen shows; the screen shows the window as it was
//   last drawn (with the character that filled the field, after an auto-skip) and the cursor
//   where the last wait had it. Screen memory is presented before every wait and not after
//   the last key.
#pragma once

#include <cstdint>
#include <string>

#include "console.h"
#include "keys.h"

namespace vantm {

struct Runtime;

struct EntrySpec {
  int line = 24;          // from 1
  int col = 1;            // from 1
  int window = 0;         // columns shown; 0 = the whole field (one line)
  int attr = -1;          // attribute of the field's cells; -1 keeps what the screen has there
  bool startBlank = false;  // the field is cleared to spaces when the entry begins
  bool keepCells = false;   // the field's cells keep what the screen shows there until a
                            // key changes the field (the menu waits, whose one-character
                            // entry lies inside the selection indicator)
  int lines = 1;          // a multi-line field: `lines` lines of len / lines characters, one
                          // under the other from (line, col)
  bool runOn = false;     // a one-line field that runs on across the line ends from
                          // (line, col), as a display does, up to the last cell
  bool typeOver = false;  // the field shows a text kept from before, which typing replaces
                          // (see "A kept text" above)
  char numberFill = 0;    // not 0: the field holds a number, right-aligned with this
                          // character ('0' or ' ') when the entry ends; typing replaces it
                          // as it replaces a kept text
  bool anyKeyEnds = false;  // every key ends the entry: one that would only edit, or that
                            // ends nothing (Backspace, a key without a code), ends it with
                            // type kTypeOtherKey (the idle display's short waits)
  bool interruptIgnored = false;  // Ctrl-C is no key here (the Esc it stands for would end
                                  // the entry with an answer the user never gave)
};

// The code byte of an entry that ends with the field terminator (type "0"). Never 0, which
// the shell's evaluations read as the escape key whatever the type.
inline constexpr std::uint8_t kTermEnter = 13;   // Enter
inline constexpr std::uint8_t kTermFilled = 48;  // the last character of the field was typed

// Accepts `len` characters of `field` (space-filled). Uses rt.entryTimeoutTenths as its
// time-out and rt.keys for the keys that end it; presents the screen before each wait.
// Pre: field holds at least len characters (len <= 0: nothing is shown or edited, and only
// Enter, an ending key or the time-out ends the entry).
KeyStatus acceptField(Runtime& rt, char* field, int len, const EntrySpec& spec);

// Where an entry stopped: the edit position, the first character the window showed, the
// insert mode, whether typing at the first position would still replace a kept text, and
// the field as the entry left it.
struct EntryPlace {
  bool held = false;  // false: no entry stopped here yet
  int pos = 0;
  int first = 0;
  bool insert = false;
  bool replacePending = false;
  std::string field;
};

// The same field entered again after a key that ended its entry without an answer (a help
// page, the calculator, a click, a time-out in between): when `place` holds where the last
// entry stopped and the field is still as that entry left it, the entry goes on from there,
// so that the next character typed follows what was typed before (a field that starts blank
// is not cleared again); otherwise it starts afresh as above. Either way `place` gets where
// this entry stopped.
KeyStatus acceptField(Runtime& rt, char* field, int len, const EntrySpec& spec, EntryPlace& place);

// The entry time-out (in tenths of a second, -1 none) set for as long as the guard lives; the
// time-out in force before is put back when it ends.
class EntryTimeout {
 public:
  EntryTimeout(Runtime& rt, int tenths);
  ~EntryTimeout();
  EntryTimeout(const EntryTimeout&) = delete;
  EntryTimeout& operator=(const EntryTimeout&) = delete;

 private:
  Runtime& rt_;
  int saved_;
};

// An answer that must be given by the user waits without a time-out: the menus leave their
// idle time-out set (screen-service function "F"), and an entry that timed out goes on as if
// a key had been typed.
class NoEntryTimeout : public EntryTimeout {
 public:
  explicit NoEntryTimeout(Runtime& rt) : EntryTimeout(rt, -1) {}
};

// The next console event that is a key (or the time-out): a mouse release is skipped, since
// a click is its press. Every read of a key goes through here.
InputEvent readKey(Runtime& rt, int timeoutTenths);
// The same, passing over keys without a code: the wait goes on, its time-out counted afresh.
InputEvent readCodedKey(Runtime& rt, int timeoutTenths);

// Waits for one key without echo (cbl_read_kbd_char): presents the screen, waits with no
// time-out; a typed character gives its byte, Enter gives '\r', any other key (a click
// included) 0; a key without a code is passed over. Returns 0.
int readKeyboardChar(Runtime& rt, char& ch);

}  // namespace vantm
