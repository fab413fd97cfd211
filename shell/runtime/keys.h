// The key table: what the shell sees of a key in KEY-STATUS, and which keys end an entry.
//
// KEY-STATUS is three bytes: the type ("0" field terminator, "1" function key, "2" special
// key, anything else: the entry timed out), the code byte, and a third byte the shell does not
// examine.
//
// Function keys (type "1"):
//   0 Esc; 1-10 F1-F10; 11-20 Shift-F1..F10; 21-30 Ctrl-F1..F10; 31-40 Alt-F1..F10
//   (34 = Alt-F4); 41-42 F11-F12; 43-44 Shift-F11/F12; 45-46 Ctrl-F11/F12; 47-48 Alt-F11/F12;
//   53 PageUp; 54 PageDown.
// Special keys (type "2"):
//   3 left, 4 right, 5 up, 6 down, 7 Home, 8 End, 9 Tab, 10 Back-tab, 11 Insert, 12 Delete,
//   13 Ctrl-left, 14 Ctrl-right, 15 Ctrl-End; 27 a mouse button press (row and column with
//   it), 28 a mouse button release (never a key: the field entry skips it, see field.h).
// Any other key: type kTypeOtherKey ("3"), only from an entry that every key ends (the idle
// display's short waits); elsewhere such a key ends nothing.
// Time-out: type kTypeTimeout ("9").
// On a terminal (key_decoder.h): a key held with several modifiers takes one row, Alt before
// Ctrl before Shift (Ctrl-Shift-F1 is 21); modifiers on PageUp/PageDown and on the cursor and
// editing keys give the plain key, except Ctrl-left/right and Ctrl-End; Alt with a key, Ctrl
// with a letter and key sequences not understood have no code (InputEvent::Kind::Unmapped).
#pragma once

#include <array>
#include <cstdint>

namespace vantm {

inline constexpr char kTypeTerminator = '0';
inline constexpr char kTypeFunction = '1';
inline constexpr char kTypeSpecial = '2';
inline constexpr char kTypeOtherKey = '3';
inline constexpr char kTypeTimeout = '9';

struct KeyStatus {
  char type = kTypeTerminator;
  std::uint8_t code = 0;
  std::uint8_t third = 0;
  bool operator==(const KeyStatus&) const = default;
};

namespace fkey {
inline constexpr std::uint8_t Esc = 0;
inline constexpr std::uint8_t F1 = 1;
inline constexpr std::uint8_t F2 = 2;
inline constexpr std::uint8_t F3 = 3;
inline constexpr std::uint8_t F6 = 6;
inline constexpr std::uint8_t F9 = 9;
inline constexpr std::uint8_t F10 = 10;
inline constexpr std::uint8_t ShiftF1 = 11;
inline constexpr std::uint8_t CtrlF1 = 21;
inline constexpr std::uint8_t AltF1 = 31;
inline constexpr std::uint8_t AltF4 = 34;
inline constexpr std::uint8_t F11 = 41;
inline constexpr std::uint8_t F12 = 42;
inline constexpr std::uint8_t PageUp = 53;
inline constexpr std::uint8_t PageDown = 54;
}  // namespace fkey

namespace skey {
inline constexpr std::uint8_t Left = 3;
inline constexpr std::uint8_t Right = 4;
inline constexpr std::uint8_t Up = 5;
inline constexpr std::uint8_t Down = 6;
inline constexpr std::uint8_t Home = 7;
inline constexpr std::uint8_t End = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t BackTab = 10;
inline constexpr std::uint8_t Insert = 11;
inline constexpr std::uint8_t Delete = 12;
inline constexpr std::uint8_t CtrlLeft = 13;
inline constexpr std::uint8_t CtrlRight = 14;
inline constexpr std::uint8_t CtrlEnd = 15;
inline constexpr std::uint8_t MousePress = 27;
inline constexpr std::uint8_t MouseRelease = 28;
}  // namespace skey

// The key-control settings: which function and special keys end an entry, and what the
// Enter key does. A key that ends nothing is ignored by the entry (or, for the editing keys
// left, right, Home, End, Delete, Backspace and Insert, edits the field).
class KeyControl {
 public:
  // Keyboard-and-mouse control function 1 or 3 with a 4-byte block (setting, class "1" or
  // "2", first key, number of keys): setting 0 makes the keys end nothing, any other setting
  // makes them end an entry.
  //
  // Setting 3 for special keys: the cursor and editing keys still work inside a field of
  // more than one character (left, right, Home, End, Insert, Delete; up and down between the
  // lines of a multi-line field) and end the entry only when they would take the cursor out
  // of it; in a one-character field, and for the other keys, they end the entry at once.
  void apply(std::uint8_t setting, char keyClass, std::uint8_t first, std::uint8_t count);
  bool endsEntry(char type, std::uint8_t code) const;
  // Whether the special key was set up with setting 3 (see apply).
  bool editsInsideField(std::uint8_t code) const { return specialSetting_[code] == 3; }

  // Key mapping (control function 3 with the block (edit function, key number)): key 2 is
  // Enter; edit function 0 ends the entry, 11 moves to the start of the next line of a
  // multi-line field.
  void mapKey(std::uint8_t editFunction, std::uint8_t keyNumber);
  std::uint8_t enterFunction() const { return enterFunction_; }

 private:
  std::array<bool, 256> function_{};
  std::array<bool, 256> special_{};
  std::array<std::uint8_t, 256> specialSetting_{};
  std::uint8_t enterFunction_ = 0;
};

}  // namespace vantm
