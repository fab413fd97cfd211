// The scripted console: playing a script, time passing, the record of what the run did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_console.h"

namespace vantm {
namespace {

TEST(ScriptedConsole, PlaysTheEventsInOrderThenEndsTheInput) {
  ScriptedConsole con;
  con.type("a\xA4").enter().backspace().fkey(fkey::AltF4).special(skey::Down).click(3, 7).release(4, 8).timeout();
  EXPECT_EQ(con.remaining(), 9u);

  struct Want {
    InputEvent::Kind kind;
    int ch, code, row, col;
  };
  using K = InputEvent::Kind;
  const std::vector<Want> want = {
      {K::Char, 'a', 0, 0, 0},       {K::Char, 0xA4, 0, 0, 0},     {K::Enter, 0, 0, 0, 0},
      {K::Backspace, 0, 0, 0, 0},    {K::Function, 0, 34, 0, 0},   {K::Special, 0, 6, 0, 0},
      {K::Special, 0, 27, 3, 7},     {K::Special, 0, 28, 4, 8},    {K::Timeout, 0, 0, 0, 0},
  };
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const InputEvent ev = con.read(-1);
    EXPECT_EQ(ev.kind, want[i].kind);
    EXPECT_EQ(ev.ch, want[i].ch);
    EXPECT_EQ(ev.code, want[i].code);
    EXPECT_EQ(ev.row, want[i].row);
    EXPECT_EQ(ev.col, want[i].col);
    EXPECT_EQ(con.remaining(), want.size() - i - 1);
  }
  EXPECT_THROW(con.read(-1), EndOfInput);
  EXPECT_THROW(con.read(10), EndOfInput);
}

TEST(ScriptedConsole, TimeoutAndWaitMoveTheClock) {
  VirtualClock clock(26, 12, 31, 9, 0);
  ScriptedConsole con(&clock);
  con.timeout().timeout().wait(6000).enter().wait(5);

  EXPECT_EQ(con.read(15).kind, InputEvent::Kind::Timeout);  // the read's own time-out: 1.5 s
  EXPECT_EQ(clock.timeHHMMSSCC(), "09000150");
  EXPECT_EQ(con.read(-1).kind, InputEvent::Kind::Timeout);  // no limit: no time passes
  EXPECT_EQ(clock.timeHHMMSSCC(), "09000150");
  EXPECT_EQ(con.read(15).kind, InputEvent::Kind::Enter);  // ten minutes pass before the key
  EXPECT_EQ(clock.timeHHMMSSCC(), "09100150");
  EXPECT_EQ(con.remaining(), 0u);
  EXPECT_THROW(con.read(15), EndOfInput);  // a trailing wait still passes
  EXPECT_EQ(clock.timeHHMMSSCC(), "09100200");
}

// A pause is what a terminal would see of it: each shorter time-out runs out in turn, a read
// without limit lets the rest of it pass.
TEST(ScriptedConsole, APauseTimesOutOnlyTheReadsThatWouldTimeOut) {
  VirtualClock clock(26, 12, 31, 9, 0);
  ScriptedConsole con(&clock);
  con.pause(250).type("a").pause(100).type("b").pause(100).type("c");

  EXPECT_EQ(con.read(100).kind, InputEvent::Kind::Timeout);
  EXPECT_EQ(con.read(100).kind, InputEvent::Kind::Timeout);
  EXPECT_EQ(clock.timeHHMMSSCC(), "09002000");
  EXPECT_EQ(con.read(100).ch, 'a');  // 5 seconds of the pause were left
  EXPECT_EQ(clock.timeHHMMSSCC(), "09002500");
  EXPECT_EQ(con.read(-1).ch, 'b');
  EXPECT_EQ(clock.timeHHMMSSCC(), "09003500");
  EXPECT_EQ(con.read(100).ch, 'c');  // as long as the time-out: the key comes in time
  EXPECT_EQ(clock.timeHHMMSSCC(), "09004500");
  EXPECT_EQ(con.remaining(), 0u);
}

TEST(ScriptedConsole, RunsWithoutAClock) {
  ScriptedConsole con;
  con.wait(100).timeout();
  EXPECT_EQ(con.read(10).kind, InputEvent::Kind::Timeout);
}

TEST(ScriptedConsole, ThenRunsBetweenEventsWithTheLastPresentedScreen) {
  ScriptedConsole con;
  std::vector<std::string> seen;
  con.then([&](const ScreenMemory& f) { seen.push_back(f.lineText(1, 1, 3)); })
      .type("x")
      .then([&] { seen.push_back("plain"); })
      .then([&](const ScreenMemory& f) { seen.push_back(f.lineText(1, 1, 3)); })
      .enter();
  ScreenMemory s;
  s.display(1, 1, "one", kAttrNormal);
  con.present(s);
  s.display(1, 1, "two", kAttrNormal);  // not presented yet
  EXPECT_EQ(con.read(-1).kind, InputEvent::Kind::Char);
  EXPECT_EQ(seen, (std::vector<std::string>{"one"}));
  con.present(s);
  EXPECT_EQ(con.read(-1).kind, InputEvent::Kind::Enter);
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "plain", "two"}));
  EXPECT_EQ(con.presents(), 2);
  EXPECT_EQ(con.lastFrame(), s);
}

TEST(ScriptedConsole, ThenMayAddToTheScript) {
  ScriptedConsole con;
  con.then([&] {
    for (int i = 0; i < 100; ++i) con.type("k");
  });
  for (int i = 0; i < 100; ++i) EXPECT_EQ(con.read(-1).ch, 'k');
  EXPECT_THROW(con.read(-1), EndOfInput);
}

TEST(ScriptedConsole, RecordsMouseTimeoutsAndTheTerminalHandOverInOrder) {
  ScriptedConsole con;
  con.setMouse(true);
  EXPECT_TRUE(con.mouseOn());
  con.setMouse(false);
  EXPECT_FALSE(con.mouseOn());

  con.suspend();
  con.note("child");
  con.resume();
  con.suspend();
  con.resume();
  EXPECT_EQ(con.suspends(), 2);
  EXPECT_EQ(con.resumes(), 2);
  EXPECT_EQ(con.log(), (std::vector<std::string>{"suspend", "child", "resume", "suspend", "resume"}));

  con.enter().enter();
  con.read(600);
  con.read(-1);
  EXPECT_EQ(con.readTimeouts(), (std::vector<int>{600, -1}));
}

}  // namespace
}  // namespace vantm
