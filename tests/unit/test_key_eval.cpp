// Key evaluation after a field entry, the function-key set-up, the Enter re-mapping and the
// shared dialog entry.
#include <gtest/gtest.h>

#include <string>

#include "input/key_eval.h"
#include "tests/support/fixture.h"

namespace vantm::test {
namespace {

struct EvalFixture : ShellFixture {
  EvalFixture() { setTeclas(sh); }
  void key(char type, std::uint8_t code) { sh.in.keyStatus = KeyStatus{type, code, 0}; }
};

TEST(EvaluaTeclas, VerdictAndMoveCodeByKey) {
  struct Case {
    char type;
    std::uint8_t code;
    char action;
    std::uint8_t moveCode;  // 99: left as it was
  } cases[] = {
      {kTypeFunction, fkey::F1, 'V', 99},      {kTypeSpecial, fkey::F1, 'V', 1},  // help on the code alone
      {kTypeFunction, fkey::F6, 'V', 99},      {kTypeSpecial, 6, 'B', 6},         // cursor down is no calendar
      {kTypeFunction, fkey::F9, 'V', 99},      {kTypeSpecial, 9, 'B', 9},
      {kTypeFunction, fkey::F2, 'B', 99},      {kTypeSpecial, skey::Left, 'B', 3},
      {kTypeFunction, fkey::PageDown, 'B', 99}, {kTypeSpecial, skey::CtrlRight, 'B', 14},
  };
  for (const auto& c : cases) {
    EvalFixture f;
    f.sh.m.moveCode = 99;
    f.key(c.type, c.code);
    // Help opens the viewer: its read of the (unopened) help file is reported, then the
    // viewer waits; a key for each.
    if (c.code == fkey::F1) f.console.enter().enter();
    evaluaTeclas(f.sh);
    EXPECT_EQ(f.sh.in.keyAction, c.action) << c.type << " " << int(c.code);
    EXPECT_EQ(f.sh.m.moveCode, c.moveCode) << c.type << " " << int(c.code);
  }
}

TEST(EvaluaTeclas, EscapeAnsweredNoGoesOn) {
  struct Case {
    const char* what;
    std::function<void(ScriptedConsole&)> answer;
    char shown;
  } cases[] = {
      {"n", [](ScriptedConsole& c) { c.type("n"); }, 'n'},
      {"N", [](ScriptedConsole& c) { c.type("N"); }, 'N'},
      {"Enter keeps the default", [](ScriptedConsole& c) { c.enter(); }, 'N'},
  };
  for (const auto& c : cases) {
    EvalFixture f;
    f.key(kTypeFunction, fkey::Esc);
    c.answer(f.console);
    evaluaTeclas(f.sh);
    EXPECT_EQ(f.sh.in.keyAction, 'B') << c.what;
    EXPECT_EQ(f.line(24), std::string("Abandona la aplicacion ?  <s/n> ... [") + c.shown + "]" + std::string(41, ' '))
        << c.what;
    EXPECT_EQ(f.console.remaining(), 0u);
  }
}

TEST(EvaluaTeclas, EscapeReportedAsASpecialKeyAsksToo) {
  EvalFixture f;
  f.key(kTypeSpecial, fkey::Esc);
  f.console.type("n");
  evaluaTeclas(f.sh);
  EXPECT_EQ(f.line(24, 1, 24), "Abandona la aplicacion ?");
  EXPECT_EQ(f.console.remaining(), 0u);
}

// A timed-out entry carries code 0 as escape does; it is no key and asks nothing.
TEST(EvaluaTeclas, ATimedOutEntryIsNoEscape) {
  EvalFixture f;
  f.key(kTypeTimeout, 0);
  f.console.type("s");
  evaluaTeclas(f.sh);
  EXPECT_EQ(f.sh.in.keyAction, 'B');
  EXPECT_EQ(f.console.remaining(), 1u);
  EXPECT_EQ(f.line(24), std::string(80, ' '));
}

TEST(EvaluaTeclas, EscapeAnsweredYesEndsTheRun) {
  for (const char* yes : {"s", "S"}) {
    EvalFixture f;
    f.key(kTypeFunction, fkey::Esc);
    f.console.type(yes);
    EXPECT_THROW(evaluaTeclas(f.sh), ShellEnd) << yes;
  }
}

TEST(ReminderDue, ComparesHoursThenMinutesWithTheClock) {
  struct Case {
    const char* reminder;
    int hh, mi;
    bool due;
  } cases[] = {
      {"0000", 9, 0, false}, {"0900", 9, 0, true},  {"0859", 9, 0, true},   {"0901", 9, 0, false},
      {"0830", 9, 15, true}, {"1000", 9, 59, false}, {"0959", 10, 0, true}, {"2359", 23, 59, true},
      {"0001", 0, 0, false}, {"0001", 0, 1, true},  {"    ", 9, 0, false},  {"08 0", 9, 0, false},
  };
  for (const auto& c : cases) {
    EvalFixture f;
    f.clock.setTime(c.hh, c.mi, 42, 7);
    f.sh.sur.reminderTime().set(c.reminder);
    EXPECT_EQ(reminderDue(f.sh), c.due) << c.reminder << " at " << c.hh << ":" << c.mi;
    if (c.due || std::string_view(c.reminder) == "0901" || std::string_view(c.reminder) == "1000") {
      const std::string hhmm = std::string(1, char('0' + c.hh / 10)) + char('0' + c.hh % 10) + char('0' + c.mi / 10) + char('0' + c.mi % 10);
      EXPECT_EQ(f.sh.in.timeNow.str(), hhmm + "4207");
    }
  }
}

// A click during a field entry: the column becomes the first column of the clicked field,
// found by the scan left for its opening mark; the field is entered again.
TEST(EvaluaTeclas, MouseClickInAFieldScansForItsOpeningMark) {
  struct Case {
    const char* what;
    std::string line5;  // screen line 5 from column 1
    int clickCol;       // from 0
    std::uint16_t col;  // MOUSE-EVENT column afterwards
    char answer;
  } cases[] = {
      {"bracket", "Nombre [Juan      ]", 12, 9, ' '},
      {"box line", std::string("Nombre \xB3Juan"), 10, 9, ' '},
      {"left triangle", std::string("\x11") + "abc", 3, 2, ' '},
      {"on the mark itself", "Nombre [Juan      ]", 7, 9, ' '},
      {"no mark: the column stays", "Nombre  Juan", 10, 10, ' '},
      {"answer not a space still enters again", "Nombre [Juan      ]", 12, 9, 'x'},
  };
  for (const auto& c : cases) {
    EvalFixture f;
    f.rt.screen.display(5, 1, c.line5, kAttrNormal);
    f.rt.mouseRow = 4;
    f.rt.mouseCol = c.clickCol;
    f.sh.m.answer = c.answer;
    f.key(kTypeSpecial, skey::MousePress);
    evaluaTeclas(f.sh);
    EXPECT_EQ(f.sh.in.keyAction, 'V') << c.what;
    EXPECT_EQ(f.sh.m.mouseEventCol, c.col) << c.what;
    EXPECT_EQ(f.sh.m.mouseEventRow, 5) << c.what;  // counted from 1 afterwards
    EXPECT_EQ(f.sh.in.fieldHit, 0) << c.what;
  }
}

TEST(SetTeclas, KeysThatEndAnEntry) {
  ShellFixture f;
  setTeclas(f.sh);
  const KeyControl& k = f.rt.keys;
  EXPECT_TRUE(k.endsEntry(kTypeFunction, 0));
  EXPECT_TRUE(k.endsEntry(kTypeFunction, fkey::PageDown));
  EXPECT_FALSE(k.endsEntry(kTypeFunction, 55));
  EXPECT_FALSE(k.endsEntry(kTypeSpecial, 2));
  EXPECT_TRUE(k.endsEntry(kTypeSpecial, skey::Left));
  EXPECT_TRUE(k.endsEntry(kTypeSpecial, skey::CtrlRight));
  EXPECT_FALSE(k.endsEntry(kTypeSpecial, 15));
  EXPECT_FALSE(k.endsEntry(kTypeSpecial, skey::MousePress));

  // Through an entry: PageDown and cursor left end it with their type and code.
  char field[4] = {' ', ' ', ' ', ' '};
  f.console.fkey(fkey::PageDown).special(skey::Left);
  EXPECT_EQ(acceptField(f.rt, field, 4, EntrySpec{}), (KeyStatus{kTypeFunction, fkey::PageDown, 0}));
  EXPECT_EQ(acceptField(f.rt, field, 4, EntrySpec{}), (KeyStatus{kTypeSpecial, skey::Left, 0}));
}

TEST(EnterMapping, BackAndEnter) {
  ShellFixture f;
  enterBack(f.sh);
  EXPECT_EQ(f.rt.keys.enterFunction(), 11);
  enterEnter(f.sh);
  EXPECT_EQ(f.rt.keys.enterFunction(), 0);
}

TEST(DialogEntry, EvaluatesKeysAndEntersAgainOnV) {
  EvalFixture f;
  char field[3] = {' ', ' ', ' '};
  EntrySpec spec;
  spec.line = 10;
  spec.col = 20;
  // F1 (help, with a key for its file report and one to leave it: again), F9 (calculator:
  // again), then the field typed full.
  f.console.fkey(fkey::F1).enter().enter().fkey(fkey::F9).type("abc");
  dialogEntry(f.sh, "0123", field, 3, spec);
  EXPECT_EQ(std::string(field, 3), "abc");
  EXPECT_EQ(f.sh.m.helpTopic.str(), "0123");
  EXPECT_EQ(f.sh.in.keyStatus.type, kTypeTerminator);
  EXPECT_EQ(f.console.remaining(), 0u);
}

TEST(DialogEntry, AKeyWithVerdictBEndsTheEntry) {
  EvalFixture f;
  char field[3] = {'x', 'y', 'z'};
  f.console.fkey(fkey::F2).type("no");
  dialogEntry(f.sh, "0040", field, 3, EntrySpec{});
  EXPECT_EQ(f.sh.in.keyStatus, (KeyStatus{kTypeFunction, fkey::F2, 0}));
  EXPECT_EQ(std::string(field, 3), "xyz");
  EXPECT_EQ(f.console.remaining(), 2u);
}

TEST(ReadMouseEvent, TakesTheLastEventOfTheEntry) {
  ShellFixture f;
  f.rt.mouseRow = 7;
  f.rt.mouseCol = 63;
  readMouseEvent(f.sh);
  EXPECT_EQ(f.sh.m.mouseEventRow, 7);
  EXPECT_EQ(f.sh.m.mouseEventCol, 63);
  EXPECT_EQ(f.sh.m.mouseFunction, 67);
}

}  // namespace
}  // namespace vantm::test
