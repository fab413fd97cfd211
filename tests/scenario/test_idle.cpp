// The idle display: after the idle time-out at a menu wait the logo moves over a cleared
// screen until a key comes; then the menu screen and the same wait come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "menu/menu_loop.h"
#include "start/fills.h"
#include "start/startup.h"
#include "support/fixture.h"
#include "support/paramet.h"

namespace vantm::test {
namespace {

class Idle : public ::testing::Test, public ShellFixture {
 protected:
  Idle() {
    writeParamet(rt.names, "PARAMET",
                 {ParamRecord::subMenu("Z4TE1", "Clientes"), ParamRecord::task("Z3T11", "Alta de clientes", "MODA")});
    rec = defaultStartupRecord();
    sh.menuTrace = [this](MenuStep s) { trace.push_back(s); };
  }

  void run() {
    try {
      vantmMain(sh, rec.data());
    } catch (const EndOfInput&) {
    }
  }
  // Remembers the menu screen and DRAW-POS as the wait shows them.
  void snapshot() {
    console.then([this] {
      before = rt.screen;
      drawPosBefore = sh.m.drawPos.str();
    });
  }
  // The logo's first cell is at (line, col) from 1; near the right edge it is cut at
  // column 80.
  bool logoAt(int line, int col) const {
    const auto& logo = logoRows();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 18 && col + c <= kCols; ++c)
        if (rt.screen.charAt(line - 1 + r, col - 1 + c) != logo[r][c].ch) return false;
    return true;
  }
  bool sameLines1To24(const ScreenMemory& a, const ScreenMemory& b) const {
    for (int row = 0; row < 24; ++row)
      for (int col = 0; col < kCols; ++col)
        if (a.charAt(row, col) != b.charAt(row, col) || a.attrAt(row, col) != b.attrAt(row, col)) return false;
    return true;
  }
  long count(MenuStep s) const { return std::count(trace.begin(), trace.end(), s); }

  StartupRecord rec;
  std::vector<MenuStep> trace;
  ScreenMemory before;
  std::string drawPosBefore;
};

TEST_F(Idle, AKeyAfterSomePositionsBringsBackTheMenuAndTheSameWait) {
  snapshot();
  console.timeout();  // the bar wait times out
  console.then([this] { EXPECT_TRUE(logoAt(1, 1)); });
  console.timeout().timeout().then([this] {
    EXPECT_TRUE(logoAt(1, 3));
    EXPECT_EQ(line(5, 1, 80), std::string(80, ' '));  // the menu is gone
    EXPECT_EQ(console.readTimeouts().back(), 1);       // one short entry per position
  });
  console.type("x");  // any key ends it and is consumed
  console.then([this] {
    EXPECT_TRUE(sameLines1To24(rt.screen, before));
    EXPECT_EQ(sh.m.drawPos.str(), drawPosBefore);
    EXPECT_EQ(console.readTimeouts().back(), static_cast<int>(sh.m.idleTimeout.value()));
  });
  run();
  EXPECT_EQ(count(MenuStep::RtimeOut), 1);
  EXPECT_EQ(count(MenuStep::AccPopup), 2);  // the same wait again, the "x" not acted on
  EXPECT_EQ(count(MenuStep::ATurbo), 0);
}

// Backspace and the keys without a code (Alt-x, Ctrl-x) are keys too: each ends the display
// and is consumed; at the wait itself they do nothing.
TEST_F(Idle, KeysThatEditOrHaveNoCodeEndTheDisplayAndAreOtherwiseIgnored) {
  snapshot();
  console.timeout().timeout().unmapped();
  console.then([this] { EXPECT_TRUE(sameLines1To24(rt.screen, before)); });
  console.timeout().timeout().backspace();
  console.then([this] { EXPECT_TRUE(sameLines1To24(rt.screen, before)); });
  console.unmapped().backspace();  // at the bar wait
  run();
  EXPECT_EQ(count(MenuStep::RtimeOut), 2);
  EXPECT_EQ(count(MenuStep::RtimeOut90), 2);
  EXPECT_EQ(count(MenuStep::AccPopup), 3);  // back at the wait twice; the last keys end nothing
  EXPECT_EQ(trace.back(), MenuStep::AccPopup);
  EXPECT_TRUE(sameLines1To24(rt.screen, before));
}

TEST_F(Idle, EnterEndsTheDisplayAtTheTaskListWait) {
  console.enter().enter().enter();  // down to the task list
  snapshot();
  console.timeout().timeout().enter();
  run();
  EXPECT_TRUE(sameLines1To24(rt.screen, before));
  EXPECT_EQ(trace.back(), MenuStep::AccAplic3Tm);
  EXPECT_EQ(count(MenuStep::Directo), 0);  // the Enter started nothing
}

TEST_F(Idle, AllPositionsShownThenTheWaitStartsAgain) {
  snapshot();
  console.timeout();
  for (int i = 0; i < 11 * 74; ++i) {
    if (i == 11 * 74 - 1) console.then([this] { EXPECT_TRUE(logoAt(11, 74)); });
    console.timeout();
  }
  console.then([this] { EXPECT_TRUE(sameLines1To24(rt.screen, before)); });
  console.fkey(fkey::F10);  // the wait is live again
  run();
  EXPECT_EQ(count(MenuStep::RtimeOut), 2);  // the idle display, then the F10
  EXPECT_EQ(count(MenuStep::RtimeOut90), 1);
  EXPECT_EQ(sh.m.barMenu, "04");
}

TEST_F(Idle, AFunctionKeyAtAWaitReachesItsEvaluation) {
  console.fkey(fkey::F10);
  run();
  EXPECT_EQ(count(MenuStep::RtimeOut), 1);
  EXPECT_EQ(count(MenuStep::AccPopupT), 1);
  EXPECT_EQ(sh.m.barMenu, "04");
}

TEST_F(Idle, ADueReminderFiresDuringTheDisplayAndTheMenuStillComesBack) {
  int diaryCalls = 0;
  rt.programs.registerBuiltin("CALENDB", [&](std::span<void*> args) {
    auto* record = static_cast<char*>(args[0]);
    ++diaryCalls;
    // At start-up it sets a reminder for 09:00 (now); when that fires it clears it and
    // writes on the screen, as a diary program shows its reminders.
    if (diaryCalls == 1) {
      std::copy_n("0900", 4, record);
    } else {
      std::copy_n("0000", 4, record);
      rt.screen.display(12, 30, "RECORDATORIO", 0x4F);
    }
    return 0;
  });
  snapshot();
  console.timeout().timeout().type("x");
  run();
  EXPECT_EQ(diaryCalls, 2);
  EXPECT_EQ(sh.sur.reminderTime(), "0000");
  EXPECT_TRUE(sameLines1To24(rt.screen, before));
}

}  // namespace
}  // namespace vantm::test
