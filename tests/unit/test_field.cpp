// Field entry on the scripted console: how entries end, editing, the scrolling window, the
// multi-line field with Enter re-mapped, attributes, time-outs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "field.h"
#include "runtime.h"
#include "scripted_console.h"

namespace vantm {
namespace {

// A runtime on a scripted console and a virtual clock (09:00:00.00).
struct Rig {
  VirtualClock clock;
  ScriptedConsole con{&clock};
  Runtime rt{con, clock};

  // The key-control settings the shell makes at start: function keys 0-54, special keys
  // 3-14, the mouse press and release end an entry.
  void shellKeys() {
    rt.keys.apply(1, kTypeFunction, 0, 55);
    rt.keys.apply(3, kTypeSpecial, 3, 12);
    rt.keys.apply(1, kTypeSpecial, skey::MousePress, 2);
  }
  KeyStatus accept(std::string& field, const EntrySpec& spec) {
    return acceptField(rt, field.data(), static_cast<int>(field.size()), spec);
  }
};

using Script = std::function<void(ScriptedConsole&)>;

EntrySpec at(int line, int col) {
  EntrySpec s;
  s.line = line;
  s.col = col;
  return s;
}

// ---------------------------------------------------------------------------------------------
// Every way an entry ends, on the one-character menu wait at line 24, column 39.

struct EndCase {
  const char* name;
  bool shellKeys;
  Script script;
  KeyStatus want;
  const char* answer;    // the field afterwards
  std::size_t leftOver;  // events the entry did not read
};

TEST(FieldEntry, EndsOnlyOnTerminatorEndingKeyOrTimeout) {
  const std::vector<EndCase> cases = {
      {"enter", true, [](ScriptedConsole& c) { c.enter(); }, {kTypeTerminator, kTermEnter, 0}, " ", 0},
      {"typed character fills the field at once", true, [](ScriptedConsole& c) { c.type("23"); },
       {kTypeTerminator, kTermFilled, 0}, "2", 1},
      {"escape", true, [](ScriptedConsole& c) { c.fkey(fkey::Esc); }, {kTypeFunction, fkey::Esc, 0}, " ", 0},
      {"function key 1", true, [](ScriptedConsole& c) { c.fkey(fkey::F1); }, {kTypeFunction, 1, 0}, " ", 0},
      {"alt-F4", true, [](ScriptedConsole& c) { c.fkey(fkey::AltF4); }, {kTypeFunction, 34, 0}, " ", 0},
      {"page down", true, [](ScriptedConsole& c) { c.fkey(fkey::PageDown); }, {kTypeFunction, 54, 0}, " ", 0},
      {"cursor left", true, [](ScriptedConsole& c) { c.special(skey::Left); }, {kTypeSpecial, 3, 0}, " ", 0},
      {"ctrl-right", true, [](ScriptedConsole& c) { c.special(skey::CtrlRight); }, {kTypeSpecial, 14, 0}, " ", 0},
      {"mouse press", true, [](ScriptedConsole& c) { c.click(4, 12); }, {kTypeSpecial, 27, 0}, " ", 0},
      // A click is its press: the release that follows it is no key, whatever the settings.
      {"mouse release", true, [](ScriptedConsole& c) { c.release(4, 12).enter(); }, {kTypeTerminator, kTermEnter, 0}, " ", 0},
      {"time-out", true, [](ScriptedConsole& c) { c.timeout(); }, {kTypeTimeout, 0, 0}, " ", 0},
      // Keys that end nothing are passed over; the entry waits for the next one.
      {"function key not set to end", false, [](ScriptedConsole& c) { c.fkey(fkey::F1).fkey(fkey::Esc).enter(); },
       {kTypeTerminator, kTermEnter, 0}, " ", 0},
      {"special key not set to end", false, [](ScriptedConsole& c) { c.special(skey::Down).special(skey::Tab).enter(); },
       {kTypeTerminator, kTermEnter, 0}, " ", 0},
      {"mouse press not set to end", false, [](ScriptedConsole& c) { c.click(4, 12).enter(); },
       {kTypeTerminator, kTermEnter, 0}, " ", 0},
      {"special key 15 beyond the set range", true, [](ScriptedConsole& c) { c.special(15).enter(); },
       {kTypeTerminator, kTermEnter, 0}, " ", 0},
      {"control characters", true, [](ScriptedConsole& c) { c.type("\x07\x1b").enter(); },
       {kTypeTerminator, kTermEnter, 0}, " ", 0},
      {"backspace never ends", true, [](ScriptedConsole& c) { c.backspace().type("x"); },
       {kTypeTerminator, kTermFilled, 0}, "x", 0},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Rig r;
    if (tc.shellKeys) r.shellKeys();
    r.rt.mouseRow = r.rt.mouseCol = -1;
    tc.script(r.con);
    std::string answer = "?";
    EntrySpec spec = at(24, 39);
    spec.startBlank = true;
    EXPECT_EQ(r.accept(answer, spec), tc.want);
    EXPECT_EQ(answer, tc.answer);
    EXPECT_EQ(r.con.remaining(), tc.leftOver);
    EXPECT_EQ(r.rt.screen.lineText(24, 39, 39), tc.answer);
    const bool mouseEnded = tc.want.type == kTypeSpecial && tc.want.code == 27;
    EXPECT_EQ(r.rt.mouseRow, mouseEnded ? 4 : -1);
    EXPECT_EQ(r.rt.mouseCol, mouseEnded ? 12 : -1);
  }
}

TEST(FieldEntry, TerminatorCodeIsNeverTheEscapeCode) {
  // The shell's evaluations read code 0 as escape whatever the type.
  EXPECT_NE(kTermEnter, fkey::Esc);
  EXPECT_NE(kTermFilled, fkey::Esc);
}

// ---------------------------------------------------------------------------------------------
// The time-out.

TEST(FieldEntry, TimeoutIsHandedToEveryReadAndLeavesWhatWasTyped) {
  Rig r;
  r.rt.entryTimeoutTenths = 50;
  r.con.type("ab").special(skey::Down).timeout();
  std::string field(8, '.');
  EntrySpec spec = at(10, 1);
  spec.startBlank = true;
  EXPECT_EQ(r.accept(field, spec), (KeyStatus{kTypeTimeout, 0, 0}));
  EXPECT_EQ(field, "ab      ");
  // Four reads, each with the whole time-out: it starts again after every key.
  EXPECT_EQ(r.con.readTimeouts(), (std::vector<int>{50, 50, 50, 50}));
  EXPECT_EQ(r.clock.timeHHMMSSCC(), "09000500");
}

TEST(FieldEntry, NoTimeoutMeansReadsWithoutLimit) {
  Rig r;
  r.con.type("a").enter();
  std::string field(4, ' ');
  r.accept(field, at(1, 1));
  EXPECT_EQ(r.con.readTimeouts(), (std::vector<int>{-1, -1}));
}

// ---------------------------------------------------------------------------------------------
// startBlank, current content, presenting, the position "0000".

TEST(FieldEntry, StartBlankClearsAStaleAnswerBeforeTheWait) {
  Rig r;
  char shown = 0;
  r.con.then([&](const ScreenMemory& f) { shown = static_cast<char>(f.charAt(23, 38)); }).enter();
  std::string answer = "S";
  EntrySpec spec = at(24, 39);
  spec.startBlank = true;
  r.accept(answer, spec);
  EXPECT_EQ(shown, ' ');
  EXPECT_EQ(answer, " ");
}

TEST(FieldEntry, WithoutStartBlankTheCurrentContentIsShownAndEdited) {
  Rig r;
  std::string shown;
  r.con.then([&](const ScreenMemory& f) { shown = f.lineText(5, 10, 17); }).type("J").enter();
  std::string field = "hello   ";
  r.accept(field, at(5, 10));
  EXPECT_EQ(shown, "hello   ");
  EXPECT_EQ(field, "Jello   ");
  EXPECT_EQ(r.rt.screen.lineText(5, 10, 17), "Jello   ");
}

TEST(FieldEntry, PresentsBeforeEveryWaitWithTheCursorAtTheEditPosition) {
  Rig r;
  std::vector<int> cursorCols;
  auto look = [&](const ScreenMemory& f) { cursorCols.push_back(f.cursorCol()); };
  r.con.then(look).type("a").then(look).type("b").then(look).enter();
  std::string field(6, ' ');
  r.accept(field, at(3, 20));
  EXPECT_EQ(r.con.presents(), 3);
  EXPECT_EQ(cursorCols, (std::vector<int>{20, 21, 22}));
  EXPECT_EQ(r.con.lastFrame().cursorLine(), 3);
  EXPECT_EQ(r.con.lastFrame().lineText(3, 20, 21), "ab");
}

TEST(FieldEntry, PositionZeroMeansWhereTheLastDisplayEnded) {
  Rig r;
  r.rt.screen.display(3, 10, "abc", kAttrNormal);
  r.con.type("K");
  std::string key = " ";
  EntrySpec spec = at(0, 0);
  EXPECT_EQ(r.accept(key, spec).code, kTermFilled);
  EXPECT_EQ(r.rt.screen.lineText(3, 10, 13), "abcK");
}

TEST(FieldEntry, ScriptRunningOutEndsTheRunWithWhatWasTypedOnTheScreen) {
  Rig r;
  r.con.type("abc");
  std::string field(10, ' ');
  EXPECT_THROW(r.accept(field, at(2, 1)), EndOfInput);
  EXPECT_EQ(field, "abc       ");
  EXPECT_EQ(r.rt.screen.lineText(2, 1, 10), "abc       ");
}

// ---------------------------------------------------------------------------------------------
// Editing a 10-character field at line 5, column 10, with no key set to end the entry, so the
// editing keys edit.

struct EditCase {
  const char* name;
  const char* before;
  Script script;
  const char* after;
  std::uint8_t endCode;  // terminator code: Enter, or the field filled
};

TEST(FieldEntry, EditingKeys) {
  const auto R = skey::Right;
  const std::vector<EditCase> cases = {
      {"overwrite", "hello     ", [](ScriptedConsole& c) { c.type("J").enter(); }, "Jello     ", kTermEnter},
      {"insert", "hello     ", [](ScriptedConsole& c) { c.special(skey::Insert).type("J").enter(); }, "Jhello    ",
       kTermEnter},
      {"insert pushes the last character off", "0123456789",
       [](ScriptedConsole& c) { c.special(skey::Insert).type("x").enter(); }, "x012345678", kTermEnter},
      {"insert twice is overwrite again", "hello     ",
       [](ScriptedConsole& c) { c.special(skey::Insert).special(skey::Insert).type("J").enter(); }, "Jello     ",
       kTermEnter},
      {"backspace clears the character to the left", "abcdef    ",
       [=](ScriptedConsole& c) { c.special(R).special(R).special(R).backspace().enter(); }, "ab def    ", kTermEnter},
      {"backspace in insert mode closes the gap", "abcdef    ",
       [=](ScriptedConsole& c) { c.special(R).special(R).special(R).special(skey::Insert).backspace().enter(); },
       "abdef     ", kTermEnter},
      {"backspace then type replaces", "abcdef    ", [=](ScriptedConsole& c) { c.type("xy").backspace().type("z").enter(); },
       "xzcdef    ", kTermEnter},
      {"backspace at the first character does nothing", "abc       ",
       [](ScriptedConsole& c) { c.backspace().enter(); }, "abc       ", kTermEnter},
      {"delete shifts the rest left", "abcdef    ", [=](ScriptedConsole& c) { c.special(R).special(skey::Delete).enter(); },
       "acdef     ", kTermEnter},
      {"delete on the last character of a full field", "0123456789",
       [](ScriptedConsole& c) { c.special(skey::End).special(skey::Delete).enter(); }, "012345678 ", kTermEnter},
      {"left stops at the first character", "abcdef    ",
       [](ScriptedConsole& c) { c.special(skey::Left).type("z").enter(); }, "zbcdef    ", kTermEnter},
      {"right stops at the last character; typing there fills the field", "abcdef    ",
       [=](ScriptedConsole& c) {
         for (int i = 0; i < 12; ++i) c.special(R);
         c.type("Q");
       },
       "abcdef   Q", kTermFilled},
      {"end goes after the last non-space character", "abc de    ",
       [](ScriptedConsole& c) { c.special(skey::End).type("!").enter(); }, "abc de!   ", kTermEnter},
      {"home goes back to the first", "abcdef    ",
       [](ScriptedConsole& c) { c.special(skey::End).special(skey::Home).type("Z").enter(); }, "Zbcdef    ", kTermEnter},
      {"typing to the end fills the field", "          ", [](ScriptedConsole& c) { c.type("0123456789xyz"); },
       "0123456789", kTermFilled},
      {"ctrl-end clears from the edit position on", "abcdef  gh",
       [=](ScriptedConsole& c) { c.special(R).special(R).special(skey::CtrlEnd).enter(); }, "ab        ", kTermEnter},
      {"ctrl-end then typing goes on at the same place", "abcdef    ",
       [=](ScriptedConsole& c) { c.special(R).special(skey::CtrlEnd).type("xy").enter(); }, "axy       ", kTermEnter},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Rig r;
    tc.script(r.con);
    std::string field = tc.before;
    const KeyStatus ks = r.accept(field, at(5, 10));
    EXPECT_EQ(ks, (KeyStatus{kTypeTerminator, tc.endCode, 0}));
    EXPECT_EQ(field, tc.after);
    EXPECT_EQ(r.rt.screen.lineText(5, 10, 19), tc.after);
  }
}

// A kept text and a number: what typing at the first position leaves in the field. The
// field is `before` long, entered at line 5, column 10 through a 10-column window; the
// shell's key settings, so that F1 ends the entry.

struct KeptCase {
  const char* name;
  bool typeOver;
  char numberFill;
  std::string before;
  Script script;
  std::string after;
  KeyStatus end;
};

TEST(FieldEntry, TypingReplacesAKeptTextAndANumberReadsAsTyped) {
  const KeyStatus enter{kTypeTerminator, kTermEnter, 0};
  const KeyStatus filled{kTypeTerminator, kTermFilled, 0};
  const auto R = skey::Right;
  const std::vector<KeptCase> cases = {
      {"a shorter text typed over a longer one leaves no tail", true, 0, "echo uno; ",
       [](ScriptedConsole& c) { c.type("date").enter(); }, "date      ", enter},
      {"only the first character clears: the next ones go on", true, 0, "VERSION.SI",
       [](ScriptedConsole& c) { c.type("SRC").backspace().type("C.TXT").enter(); }, "SRC.TXT   ", enter},
      {"the hidden part of a windowed field goes too", true, 0, "abcdefghij" + std::string(20, 'k'),
       [](ScriptedConsole& c) { c.type("x").enter(); }, "x" + std::string(29, ' '), enter},
      {"Enter alone keeps the text", true, 0, "hello     ", [](ScriptedConsole& c) { c.enter(); }, "hello     ",
       enter},
      {"a cursor key first edits the text in place", true, 0, "hello     ",
       [=](ScriptedConsole& c) { c.special(R).special(skey::Left).type("J").enter(); }, "Jello     ", enter},
      {"End first appends", true, 0, "ls        ", [](ScriptedConsole& c) { c.special(skey::End).type(" -l").enter(); },
       "ls -l     ", enter},
      {"a key that ends the entry changes nothing", true, 0, "hello     ", [](ScriptedConsole& c) { c.fkey(fkey::F1); },
       "hello     ", (KeyStatus{kTypeFunction, fkey::F1, 0})},
      {"without the flag typing overwrites as before", false, 0, "echo uno; ",
       [](ScriptedConsole& c) { c.type("date").enter(); }, "date uno; ", enter},
      {"a number typed short of the width counts as typed", false, ' ', " 0",
       [](ScriptedConsole& c) { c.type("1").enter(); }, " 1", enter},
      {"a number typed over a longer one", false, ' ', "12", [](ScriptedConsole& c) { c.type("5").enter(); }, " 5",
       enter},
      {"a number that fills the field", false, ' ', " 0", [](ScriptedConsole& c) { c.type("07"); }, "07", filled},
      {"a number is aligned whatever ends the entry", false, ' ', " 0",
       [](ScriptedConsole& c) { c.type("1").fkey(fkey::F1); }, " 1", (KeyStatus{kTypeFunction, fkey::F1, 0})},
      {"zeros fill a number when asked", false, '0', "    ", [](ScriptedConsole& c) { c.type("93").enter(); },
       "0093", enter},
      {"a blank number stays blank", false, '0', "    ", [](ScriptedConsole& c) { c.enter(); }, "    ", enter},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Rig r;
    r.shellKeys();
    tc.script(r.con);
    std::string field = tc.before;
    EntrySpec spec = at(5, 10);
    spec.window = 10;
    spec.typeOver = tc.typeOver;
    spec.numberFill = tc.numberFill;
    EXPECT_EQ(r.accept(field, spec), tc.end);
    EXPECT_EQ(field, tc.after);
    // The screen shows what the field holds.
    const std::string shown = tc.after.substr(0, std::min<std::size_t>(10, tc.after.size()));
    EXPECT_EQ(r.rt.screen.lineText(5, 10, 9 + static_cast<int>(shown.size())), shown);
  }
}

TEST(FieldEntry, EditingKeysThatEndTheEntryDoNotEdit) {
  // Set up as plain terminators (setting 1), the editing keys end the entry and edit nothing.
  for (std::uint8_t code : {skey::Left, skey::Right, skey::Home, skey::End, skey::Insert, skey::Delete}) {
    SCOPED_TRACE(static_cast<int>(code));
    Rig r;
    r.rt.keys.apply(1, kTypeSpecial, 3, 12);
    r.con.special(code);
    std::string field = "abcdef    ";
    EXPECT_EQ(r.accept(field, at(5, 10)), (KeyStatus{kTypeSpecial, code, 0}));
    EXPECT_EQ(field, "abcdef    ");
  }
}

// The shell's setting 3: inside a field of more than one character the cursor and editing
// keys edit, and end the entry only when they would take the cursor out of the field; in a
// one-character field (the menu waits) they end it at once.
TEST(FieldEntry, ShellKeysEditInsideAFieldAndEndAtItsEdges) {
  struct Case {
    const char* name;
    std::function<void(ScriptedConsole&)> keys;
    int len;
    int lines;
    KeyStatus ends;
    const char* field;  // after the entry
  } cases[] = {
      {"left at the first character leaves", [](ScriptedConsole& c) { c.special(skey::Left); }, 6, 1,
       {kTypeSpecial, skey::Left, 0}, "abcdef"},
      {"right moves, left comes back, then leaves",
       [](ScriptedConsole& c) { c.special(skey::Right).type("X").special(skey::Left).special(skey::Left).special(skey::Left); },
       6, 1, {kTypeSpecial, skey::Left, 0}, "aXcdef"},
      {"right at the last character leaves",
       [](ScriptedConsole& c) { c.special(skey::End).special(skey::Right).special(skey::Right); }, 8, 1,
       {kTypeSpecial, skey::Right, 0},
       "abcdef  "},
      {"delete and insert edit", [](ScriptedConsole& c) { c.special(skey::Delete).special(skey::Insert).type("Z").enter(); },
       6, 1, {kTypeTerminator, kTermEnter, 0}, "Zbcdef"},
      {"up and down move between lines", [](ScriptedConsole& c) { c.special(skey::Down).type("Q").special(skey::Up).type("P").enter(); },
       6, 2, {kTypeTerminator, kTermEnter, 0}, "aPcQef"},
      {"down on the last line leaves", [](ScriptedConsole& c) { c.special(skey::Down).special(skey::Down); }, 6, 2,
       {kTypeSpecial, skey::Down, 0}, "abcdef"},
      {"tab always ends", [](ScriptedConsole& c) { c.special(skey::Tab); }, 6, 1, {kTypeSpecial, skey::Tab, 0}, "abcdef"},
      {"a one-character field ends on home", [](ScriptedConsole& c) { c.special(skey::Home); }, 1, 1,
       {kTypeSpecial, skey::Home, 0}, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.shellKeys();
    c.keys(r.con);
    std::string field = std::string("abcdef  ").substr(0, static_cast<std::size_t>(c.len));
    EntrySpec spec = at(5, 10);
    spec.lines = c.lines;
    EXPECT_EQ(r.accept(field, spec), c.ends);
    EXPECT_EQ(field, c.field);
  }
}

// ---------------------------------------------------------------------------------------------
// A 70-character field through a 30-column window at line 9, column 27, between brackets at
// columns 26 and 57.

std::string seventy(std::string_view head) {
  std::string s(head);
  s.resize(70, ' ');
  return s;
}

std::string digits70() {
  std::string s;
  for (int i = 0; i < 70; ++i) s += static_cast<char>('A' + i % 26);
  return s;
}

struct WindowCase {
  const char* name;
  std::string before;
  Script script;
  std::size_t first;  // the field character the window shows in its first column
  int cursorCol;      // screen column of the cursor at the last wait
};

TEST(FieldEntry, WindowScrollsToKeepTheEditPositionVisible) {
  const std::string full = digits70();
  const std::vector<WindowCase> cases = {
      {"starts at the first character", seventy("USR\\LOCAL"), [](ScriptedConsole& c) { c.enter(); }, 0, 27},
      {"typing up to the window's last column does not scroll", seventy(""),
       [](ScriptedConsole& c) { c.type(std::string(29, 'x')).enter(); }, 0, 56},
      {"typing past the window scrolls by one a character", seventy(""),
       [](ScriptedConsole& c) { c.type(std::string(35, 'x')).enter(); }, 6, 56},
      {"home scrolls back", seventy(""), [](ScriptedConsole& c) { c.type(std::string(35, 'x')).special(skey::Home).enter(); },
       0, 27},
      {"end past the window", seventy(std::string(40, 'p')), [](ScriptedConsole& c) { c.special(skey::End).enter(); }, 11,
       56},
      {"end inside the window does not scroll", seventy("USR\\LOCAL"),
       [](ScriptedConsole& c) { c.special(skey::End).enter(); }, 0, 36},
      {"end of a full field", full, [](ScriptedConsole& c) { c.special(skey::End).enter(); }, 40, 56},
      {"left from the window's first column scrolls back by one", full,
       [](ScriptedConsole& c) {
         c.special(skey::End);  // character 70 in the window's last column
         for (int i = 0; i < 30; ++i) c.special(skey::Left);
         c.enter();
       },
       39, 27},
      {"right past the window's last column", full,
       [](ScriptedConsole& c) { for (int i = 0; i < 31; ++i) c.special(skey::Right); c.enter(); }, 2, 56},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Rig r;
    r.rt.screen.display(9, 15, "Directorio [                              ]", kAttrNormal);
    tc.script(r.con);
    std::string field = tc.before;
    EntrySpec spec = at(9, 27);
    spec.window = 30;
    EXPECT_EQ(r.accept(field, spec).code, kTermEnter);
    EXPECT_EQ(r.rt.screen.lineText(9, 27, 56), field.substr(tc.first, 30));
    EXPECT_EQ(r.rt.screen.lineText(9, 26, 26), "[");
    EXPECT_EQ(r.rt.screen.lineText(9, 57, 57), "]");
    EXPECT_EQ(r.rt.screen.cursorLine(), 9);
    EXPECT_EQ(r.rt.screen.cursorCol(), tc.cursorCol);
  }
}

TEST(FieldEntry, WindowedFieldKeepsAllSeventyCharactersTyped) {
  Rig r;
  const std::string typed = digits70();
  r.con.type(typed);
  std::string field = seventy("old");
  EntrySpec spec = at(9, 27);
  spec.window = 30;
  EXPECT_EQ(r.accept(field, spec), (KeyStatus{kTypeTerminator, kTermFilled, 0}));
  EXPECT_EQ(field, typed);
  // The window shows the last 30 characters, the one that filled the field included.
  EXPECT_EQ(r.rt.screen.lineText(9, 27, 56), typed.substr(40));
  EXPECT_EQ(r.rt.screen.lineText(9, 57, 80), std::string(24, ' '));
}

// ---------------------------------------------------------------------------------------------
// The help text: five lines of 72 characters at lines 15-19, column 5.

struct HelpRig : Rig {
  std::string text = std::string(360, ' ');
  EntrySpec spec;
  HelpRig() {
    spec = at(15, 5);
    spec.lines = 5;
  }
  KeyStatus accept() { return Rig::accept(text, spec); }
};

TEST(FieldEntry, RemappedEnterMovesToTheNextLineAndEndsOnTheLast) {
  HelpRig r;
  r.shellKeys();
  r.rt.keys.mapKey(11, 2);
  r.con.type("ab").enter().type("cd").enter().enter().enter().then([&](const ScreenMemory& f) {
    EXPECT_EQ(f.cursorLine(), 19);
    EXPECT_EQ(f.cursorCol(), 5);
  });
  r.con.type("z").enter().type("never");
  EXPECT_EQ(r.accept(), (KeyStatus{kTypeTerminator, kTermEnter, 0}));
  EXPECT_EQ(r.text.substr(0, 2), "ab");
  EXPECT_EQ(r.text.substr(72, 2), "cd");
  EXPECT_EQ(r.text.substr(288, 2), "z ");
  EXPECT_EQ(r.rt.screen.lineText(15, 5, 6), "ab");
  EXPECT_EQ(r.rt.screen.lineText(16, 5, 6), "cd");
  EXPECT_EQ(r.rt.screen.lineText(19, 5, 5), "z");
  EXPECT_EQ(r.con.remaining(), 5u);
}

TEST(FieldEntry, CtrlEndInAMultiLineFieldClearsToTheEndOfItsLine) {
  HelpRig r;
  r.text = std::string(360, '.');
  r.con.special(skey::Right).special(skey::CtrlEnd).enter();
  r.accept();
  EXPECT_EQ(r.text.substr(0, 72), "." + std::string(71, ' '));
  EXPECT_EQ(r.text.substr(72), std::string(288, '.'));
}

TEST(FieldEntry, EnterEndsTheMultiLineEntryWithoutTheRemapping) {
  HelpRig r;
  r.rt.keys.mapKey(11, 2);
  r.rt.keys.mapKey(0, 2);
  r.con.type("ab").enter().type("cd");
  EXPECT_EQ(r.accept(), (KeyStatus{kTypeTerminator, kTermEnter, 0}));
  EXPECT_EQ(r.con.remaining(), 2u);
}

TEST(FieldEntry, RemappedEnterEndsAOneLineEntry) {
  Rig r;
  r.rt.keys.mapKey(11, 2);
  r.con.enter().type("x");
  std::string field(20, ' ');
  EXPECT_EQ(r.accept(field, at(3, 1)).code, kTermEnter);
  EXPECT_EQ(r.con.remaining(), 1u);
}

TEST(FieldEntry, MultiLineTypingRunsOnToTheNextLineAndFillsAtTheEnd) {
  HelpRig r;
  r.text = std::string(360, '.');
  r.con.type(std::string(73, 'a'));
  r.con.then([&](const ScreenMemory& f) {
    EXPECT_EQ(f.cursorLine(), 16);
    EXPECT_EQ(f.cursorCol(), 6);
  });
  r.con.special(skey::End).type("Z");  // End: after the last non-space, the field's last character
  EXPECT_EQ(r.accept(), (KeyStatus{kTypeTerminator, kTermFilled, 0}));
  EXPECT_EQ(r.text.substr(0, 73), std::string(73, 'a'));
  EXPECT_EQ(r.text[359], 'Z');
  EXPECT_EQ(r.rt.screen.lineText(15, 5, 76), std::string(72, 'a'));
  EXPECT_EQ(r.rt.screen.lineText(16, 5, 7), "a..");
  EXPECT_EQ(r.rt.screen.lineText(19, 76, 76), "Z");
  // The lines stay inside columns 5-76.
  EXPECT_EQ(r.rt.screen.lineText(16, 77, 77), " ");
  EXPECT_EQ(r.rt.screen.lineText(20, 5, 5), " ");
}

// ---------------------------------------------------------------------------------------------
// Attributes.

TEST(FieldEntry, GivenAttributeColoursOnlyTheWindowCells) {
  Rig r;
  r.con.type("x").enter();
  std::string field = seventy("");
  EntrySpec spec = at(9, 27);
  spec.window = 30;
  spec.attr = 0x2F;
  r.accept(field, spec);
  for (int col = 1; col <= 80; ++col) {
    const bool inWindow = col >= 27 && col <= 56;
    EXPECT_EQ(r.rt.screen.attrAt(8, col - 1), inWindow ? 0x2F : kAttrNormal) << "column " << col;
  }
}

TEST(FieldEntry, NoAttributeKeepsWhatTheScreenHas) {
  Rig r;
  for (int c = 0; c < kCols; ++c) r.rt.screen.setCell(4, c, '#', static_cast<std::uint8_t>(c));
  r.con.type("ab").enter();
  std::string field(5, '-');
  r.accept(field, at(5, 10));
  EXPECT_EQ(r.rt.screen.lineText(5, 9, 15), "#ab---#");
  for (int c = 0; c < kCols; ++c) EXPECT_EQ(r.rt.screen.attrAt(4, c), c) << "column " << c + 1;
}

TEST(FieldEntry, FieldRunningPastTheRightEdgeIsCutThere) {
  Rig r;
  r.con.type("abcdef").enter();
  std::string field(10, ' ');
  r.accept(field, at(3, 76));
  EXPECT_EQ(field, "abcdef    ");
  EXPECT_EQ(r.rt.screen.lineText(3, 76, 80), "abcde");
  EXPECT_EQ(r.rt.screen.lineText(4, 1, 5), "     ");
}

// ---------------------------------------------------------------------------------------------
// cbl_read_kbd_char.

TEST(ReadKeyboardChar, GivesTheTypedByteOrEnterOrZero) {
  struct Case {
    const char* name;
    Script script;
    char want;
  };
  const std::vector<Case> cases = {
      {"character", [](ScriptedConsole& c) { c.type("x"); }, 'x'},
      {"code page byte", [](ScriptedConsole& c) { c.type("\xA4"); }, '\xA4'},
      {"enter", [](ScriptedConsole& c) { c.enter(); }, '\r'},
      {"function key", [](ScriptedConsole& c) { c.fkey(fkey::F1); }, 0},
      {"special key", [](ScriptedConsole& c) { c.special(skey::Up); }, 0},
      {"a click", [](ScriptedConsole& c) { c.click(3, 4).type("y"); }, 0},
      {"a release is no key: the next key is read", [](ScriptedConsole& c) { c.release(3, 4).type("y"); }, 'y'},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    Rig r;
    r.rt.entryTimeoutTenths = 10;  // not used: the wait has no time-out
    tc.script(r.con);
    char ch = '?';
    EXPECT_EQ(readKeyboardChar(r.rt, ch), 0);
    EXPECT_EQ(ch, tc.want);
    for (int t : r.con.readTimeouts()) EXPECT_EQ(t, -1);
    EXPECT_EQ(r.con.presents(), 1);
  }
}

}  // namespace
}  // namespace vantm
