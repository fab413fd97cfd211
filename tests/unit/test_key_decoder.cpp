// The key decoder: byte strings as xterm, tmux/screen and the Linux console send them, to
// the events of the key table.
#include "key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cp437.h"
#include "keys.h"

namespace vantm {
namespace {

using Kind = InputEvent::Kind;

// An event written compactly: "F34" function 34, "S3" special 3, "Ca" char a, "E" Enter,
// "B" Backspace, "M27@5,4" mouse press at row 5, col 4, "U" a key without a code.
std::string show(const InputEvent& e) {
  switch (e.kind) {
    case Kind::Char: return "C" + std::string(1, static_cast<char>(e.ch));
    case Kind::Enter: return "E";
    case Kind::Backspace: return "B";
    case Kind::Function: return "F" + std::to_string(e.code);
    case Kind::Special:
      if (e.code == skey::MousePress || e.code == skey::MouseRelease) {
        return "M" + std::to_string(e.code) + "@" + std::to_string(e.row) + "," + std::to_string(e.col);
      }
      return "S" + std::to_string(e.code);
    case Kind::Timeout: return "T";
    case Kind::Unmapped: return "U";
  }
  return "?";
}

std::vector<std::string> drain(KeyDecoder& d) {
  std::vector<std::string> out;
  while (auto e = d.next()) out.push_back(show(*e));
  return out;
}

// Decodes bytes fed at once, then says the input paused (flush).
std::vector<std::string> decode(const std::string& bytes, int originRow = 0, int originCol = 0) {
  KeyDecoder d;
  d.setOrigin(originRow, originCol);
  d.feed(bytes);
  d.flush();
  return drain(d);
}

// The same bytes fed one at a time, with no pause between them.
std::vector<std::string> decodeByteByByte(const std::string& bytes, int originRow = 0, int originCol = 0) {
  KeyDecoder d;
  d.setOrigin(originRow, originCol);
  std::vector<std::string> out;
  for (char c : bytes) {
    d.feed(std::string(1, c));
    for (auto& s : drain(d)) out.push_back(s);
  }
  d.flush();
  for (auto& s : drain(d)) out.push_back(s);
  return out;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<std::string> events;
};

void checkTable(const std::vector<Case>& table) {
  for (const Case& c : table) {
    EXPECT_EQ(decode(c.bytes), c.events) << c.name;
    EXPECT_EQ(decodeByteByByte(c.bytes), c.events) << c.name << " (byte by byte)";
  }
}

TEST(KeyDecoder, PlainBytes) {
  checkTable({
      {"letters", "aZ9 ", {"Ca", "CZ", "C9", "C "}},
      {"CR", "\r", {"E"}},
      {"LF", "\n", {"E"}},
      {"DEL", "\x7f", {"B"}},
      {"BS", "\x08", {"B"}},
      {"tab", "\t", {"S9"}},
      {"Ctrl-letters and the other control bytes have no code", std::string("\x01\x03\x1a\x1c", 4) + '\0' + "x",
       {"U", "U", "U", "U", "U", "Cx"}},
      {"UTF-8 n with tilde", "\xc3\xb1", {"C\xa4"}},
      {"UTF-8 box line", "\xe2\x95\x91", {"C\xba"}},
      {"UTF-8 without a code page byte (euro)", "\xe2\x82\xac" "a", {"U", "Ca"}},
      {"four-byte UTF-8 without a byte", "\xf0\x9f\x98\x80" "b", {"U", "Cb"}},
      {"stray continuation byte", "\x80" "c", {"Cc"}},
      {"overlong form", "\xc0\xaf" "d", {"Cd"}},
      {"UTF-8 broken off by ASCII", "\xe2\x95" "e", {"Ce"}},
  });
}

TEST(KeyDecoder, EveryCodePageCharacterTypedAsUtf8GivesItsByte) {
  for (int b = 1; b < 256; ++b) {
    const std::string utf8 = cp437::toUtf8(std::string(1, static_cast<char>(b)));
    const auto got = decode(utf8);
    ASSERT_EQ(got.size(), 1u) << "byte " << b;
    EXPECT_EQ(got[0], "C" + std::string(1, static_cast<char>(b))) << "byte " << b;
  }
}

TEST(KeyDecoder, XtermKeys) {
  checkTable({
      {"F1-F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {"F1", "F2", "F3", "F4"}},
      {"F5-F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {"F5", "F6", "F7", "F8", "F9", "F10"}},
      {"F11 F12", "\x1b[23~\x1b[24~", {"F41", "F42"}},
      {"F1-F4 vt220 style", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {"F1", "F2", "F3", "F4"}},
      {"arrows CSI", "\x1b[D\x1b[C\x1b[A\x1b[B", {"S3", "S4", "S5", "S6"}},
      {"arrows SS3 (application mode)", "\x1bOD\x1bOC\x1bOA\x1bOB", {"S3", "S4", "S5", "S6"}},
      {"Home End CSI", "\x1b[H\x1b[F", {"S7", "S8"}},
      {"Home End SS3", "\x1bOH\x1bOF", {"S7", "S8"}},
      {"Insert Delete", "\x1b[2~\x1b[3~", {"S11", "S12"}},
      {"PageUp PageDown", "\x1b[5~\x1b[6~", {"F53", "F54"}},
      {"back-tab", "\x1b[Z", {"S10"}},
      {"Ctrl-left Ctrl-right", "\x1b[1;5D\x1b[1;5C", {"S13", "S14"}},
      {"Shift-arrows are arrows", "\x1b[1;2D\x1b[1;2A", {"S3", "S5"}},
      {"Alt-left is left", "\x1b[1;3D", {"S3"}},
      {"Ctrl-Home is Home", "\x1b[1;5H", {"S7"}},
      {"Ctrl-End in every form, Shift-End is End",
       "\x1b[1;5F\x1bO5F\x1b[4;5~\x1b[8^\x1b[1;2F",
       {"S15", "S15", "S15", "S15", "S8"}},
      {"Ctrl-PageUp is PageUp", "\x1b[5;5~", {"F53"}},
      {"Shift-Delete is Delete", "\x1b[3;2~", {"S12"}},
      {"Alt-F4", "\x1b[1;3S", {"F34"}},
      {"Shift-F2", "\x1b[1;2Q", {"F12"}},
      {"Ctrl-F3", "\x1b[1;5R", {"F23"}},
      {"SS3 with a modifier", "\x1bO2P\x1bO5Q", {"F11", "F22"}},
  });
}

// Every modifier on function keys of both forms: Alt before Ctrl before Shift.
TEST(KeyDecoder, ModifiedFunctionKeys) {
  struct Row {
    const char* prefix;  // sequence up to the modifier
    const char* suffix;  // after it
    std::vector<int> codes;  // for mod = 2..8
  };
  const std::vector<Row> rows = {
      {"\x1b[1;", "P", {11, 31, 31, 21, 21, 31, 31}},   // F1
      {"\x1b[1;", "S", {14, 34, 34, 24, 24, 34, 34}},   // F4
      {"\x1b[15;", "~", {15, 35, 35, 25, 25, 35, 35}},  // F5
      {"\x1b[21;", "~", {20, 40, 40, 30, 30, 40, 40}},  // F10
      {"\x1b[23;", "~", {43, 47, 47, 45, 45, 47, 47}},  // F11
      {"\x1b[24;", "~", {44, 48, 48, 46, 46, 48, 48}},  // F12
  };
  for (const Row& r : rows) {
    for (int mod = 2; mod <= 8; ++mod) {
      const std::string bytes = std::string(r.prefix) + std::to_string(mod) + r.suffix;
      const std::vector<std::string> want = {"F" + std::to_string(r.codes[static_cast<std::size_t>(mod - 2)])};
      EXPECT_EQ(decode(bytes), want) << r.prefix + 1 << mod << r.suffix;
      EXPECT_EQ(decodeByteByByte(bytes), want) << r.prefix + 1 << mod << r.suffix;
    }
  }
}

TEST(KeyDecoder, TmuxAndScreenKeys) {
  checkTable({
      {"Home End", "\x1b[1~\x1b[4~", {"S7", "S8"}},
      {"rxvt-style Home End", "\x1b[7~\x1b[8~", {"S7", "S8"}},
      {"F1 F2 from tmux", "\x1bOP\x1bOQ", {"F1", "F2"}},
      {"Shift-F2 from tmux", "\x1b[1;2Q", {"F12"}},
      {"Ctrl-F3 from tmux", "\x1b[1;5R", {"F23"}},
      {"Alt-F4 from tmux", "\x1b[1;3S", {"F34"}},
      {"Ctrl-F10", "\x1b[21;5~", {"F30"}},
      {"PageUp", "\x1b[5~", {"F53"}},
  });
}

TEST(KeyDecoder, LinuxConsoleKeys) {
  checkTable({
      {"F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {"F1", "F2", "F3", "F4", "F5"}},
      {"F6-F12", "\x1b[17~\x1b[21~\x1b[23~\x1b[24~", {"F6", "F10", "F41", "F42"}},
      {"Shift-F3..F10 as F13-F20",
       "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
       {"F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20"}},
      {"Home Insert Delete End PageUp PageDown",
       "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
       {"S7", "S11", "S12", "S8", "F53", "F54"}},
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {"S5", "S6", "S4", "S3"}},
      {"unknown ESC [ [ final", "\x1b[[Zq", {"U", "Cq"}},
  });
}

// A key sequence that is not understood is one key without a code; what a terminal reports
// is no key at all. Either way it is swallowed whole.
TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  checkTable({
      {"unknown tilde number", "\x1b[99~x", {"U", "Cx"}},
      {"modifyOtherKeys", "\x1b[27;5;13~v", {"U", "Cv"}},
      {"keypad 5 (begin)", "\x1b[E\x1bOEu", {"U", "U", "Cu"}},
      {"rxvt shifted key", "\x1b[23$t", {"U", "Ct"}},
      {"key written with u", "\x1b[97;5uq", {"U", "Cq"}},
      {"arrow with an extra parameter", "\x1b[2;5A", {"U"}},
      {"device attributes reply", "\x1b[?1;2cy", {"Cy"}},
      {"bracketed paste marker", "\x1b[200~z\x1b[201~", {"Cz"}},
      {"focus in/out", "\x1b[I\x1b[Ow", {"Cw"}},
      {"urxvt mouse form", "\x1b[32;5;5Mr", {"Cr"}},
      {"sequence broken off by ESC", "\x1b[1\x1b[A", {"S5"}},
      {"sequence broken off by a control byte", "\x1b[1\rp", {"E", "Cp"}},
  });
}

// The numeric keypad in application mode (after "tput smkx") gives the characters on its
// keys, as it does in numeric mode.
TEST(KeyDecoder, ApplicationKeypad) {
  checkTable({
      {"digits", "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy",
       {"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"}},
      {"operators", "\x1bOk\x1bOm\x1bOj\x1bOo\x1bOX", {"C+", "C-", "C*", "C/", "C="}},
      {"point and comma", "\x1bOn\x1bOl", {"C.", "C,"}},
      {"keypad Enter", "\x1bOM", {"E"}},
  });
}

TEST(KeyDecoder, OverlongSequenceIsSwallowedWithoutBeingKept) {
  const std::string bytes = "\x1b[" + std::string(10000, '1') + "~a";
  EXPECT_EQ(decode(bytes), std::vector<std::string>{"Ca"});
  EXPECT_EQ(decodeByteByByte(bytes), std::vector<std::string>{"Ca"});
}

TEST(KeyDecoder, EscapeWaitsForTheRestOrTheFlush) {
  KeyDecoder d;
  d.feed("\x1b");
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(drain(d), std::vector<std::string>{});
  d.flush();
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(drain(d), std::vector<std::string>{"F0"});

  // The rest arriving before the flush makes it a key, not an Esc.
  d.feed("\x1b");
  d.feed("[");
  EXPECT_TRUE(d.pending());
  d.feed("A");
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(drain(d), std::vector<std::string>{"S5"});

  // A sequence cut off by the pause is dropped, and what follows decodes normally.
  d.feed("\x1b[1;");
  d.flush();
  d.feed("k");
  EXPECT_EQ(drain(d), std::vector<std::string>{"Ck"});

  // ESC ESC: the first is an Esc at once, the second waits.
  d.feed("\x1b\x1b");
  EXPECT_EQ(drain(d), std::vector<std::string>{"F0"});
  EXPECT_TRUE(d.pending());
  d.flush();
  EXPECT_EQ(drain(d), std::vector<std::string>{"F0"});

  // A partial UTF-8 character before a pause is dropped.
  d.feed("\xe2\x95");
  EXPECT_TRUE(d.pending());
  d.flush();
  d.feed("j");
  EXPECT_EQ(drain(d), std::vector<std::string>{"Cj"});
}

// Alt with a key is one key without a code, whatever the key.
TEST(KeyDecoder, AltKeysHaveNoCode) {
  checkTable({
      {"Alt-x", "\x1bx" "a", {"U", "Ca"}},
      {"Alt-n-tilde", "\x1b\xc3\xb1" "a", {"U", "Ca"}},
      {"Alt-Enter", "\x1b\r" "a", {"U", "Ca"}},
      {"Alt-Backspace", "\x1b\x7f" "a", {"U", "Ca"}},
      {"Alt-Ctrl-letter", "\x1b\x01" "a", {"U", "Ca"}},
      {"Alt-O alone", "\x1bO", {"U"}},
      {"Alt-[ alone", "\x1b[", {"U"}},
      {"ESC then a sequence", "\x1b\x1b[A", {"F0", "S5"}},
  });
}

TEST(KeyDecoder, MouseSgr) {
  // The 80x25 screen shown with its corner at terminal row 2, column 10 (from 0).
  struct MouseCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> events;
  };
  const std::vector<MouseCase> table = {
      {"left press and release", "\x1b[<0;15;8M\x1b[<0;15;8m", {"M27@5,4", "M28@5,4"}},
      {"middle and right press", "\x1b[<1;11;3M\x1b[<2;11;3M", {"M27@0,0", "M27@0,0"}},
      {"press with Ctrl held", "\x1b[<16;11;3M", {"M27@0,0"}},
      {"bottom-right cell", "\x1b[<0;90;27M", {"M27@24,79"}},
      {"motion with a button held", "\x1b[<32;15;8M", {}},
      {"wheel up and down", "\x1b[<64;15;8M\x1b[<65;15;8M", {}},
      {"left of the screen", "\x1b[<0;10;8M", {}},
      {"right of the screen", "\x1b[<0;91;8M", {}},
      {"above the screen", "\x1b[<0;15;2M", {}},
      {"below the screen", "\x1b[<0;15;28M", {}},
      {"malformed: two fields", "\x1b[<0;15Mq", {"Cq"}},
      {"malformed: four fields", "\x1b[<0;15;8;9Mq", {"Cq"}},
      {"huge coordinates", "\x1b[<0;99999999999;99999999999Mq", {"Cq"}},
  };
  for (const MouseCase& c : table) {
    EXPECT_EQ(decode(c.bytes, 2, 10), c.events) << c.name;
    EXPECT_EQ(decodeByteByByte(c.bytes, 2, 10), c.events) << c.name << " (byte by byte)";
  }
}

TEST(KeyDecoder, MouseX10) {
  auto x10 = [](int cb, int x, int y) {
    return std::string("\x1b[M") + static_cast<char>(32 + cb) + static_cast<char>(32 + x) + static_cast<char>(32 + y);
  };
  EXPECT_EQ(decode(x10(0, 15, 8) + x10(3, 15, 8), 2, 10), (std::vector<std::string>{"M27@5,4", "M28@5,4"}));
  EXPECT_EQ(decodeByteByByte(x10(2, 11, 3), 2, 10), std::vector<std::string>{"M27@0,0"});
  EXPECT_EQ(decode(x10(32, 15, 8) + x10(64, 15, 8), 2, 10), std::vector<std::string>{});
  EXPECT_EQ(decode(x10(0, 5, 8) + "a", 2, 10), std::vector<std::string>{"Ca"});
  // A report cut short by the pause leaves nothing behind.
  EXPECT_EQ(decode("\x1b[M\x20"), std::vector<std::string>{});
}

// Whatever arrives, the decoder never crashes, holds a bounded amount, and after a pause
// decodes the next key normally.
TEST(KeyDecoder, RecoversFromArbitraryBytes) {
  std::mt19937 rng(20261231);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(1, 300);
  const std::string alphabet = "\x1b[O<;0123456789~ABCDHFPQRSZMm\xc3\xb1\xe2";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int round = 0; round < 2000; ++round) {
    KeyDecoder d;
    std::string junk;
    const int n = length(rng);
    for (int i = 0; i < n; ++i) {
      junk += (round % 2) ? static_cast<char>(byte(rng)) : alphabet[pick(rng)];
    }
    d.feed(junk);
    drain(d);
    d.flush();
    drain(d);
    d.feed("a");
    ASSERT_EQ(drain(d), std::vector<std::string>{"Ca"}) << "round " << round;
  }
}

}  // namespace
}  // namespace vantm
