// Screens that come back whole, on a copy of the demo installation with the build's modules:
// after the idle display, after a task (or its "No existe", or a row that starts nothing)
// when Left closes the task list, after a click on the bar from the task list, and after
// the help, calendar or calculator opened from inside a desk dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "menu/menu_loop.h"
#include "support/demo.h"

namespace vantm::test {
namespace {

namespace fs = std::filesystem;

using Script = std::function<void(ScriptedConsole&)>;

struct DemoRig : DemoFixture {
  DemoRig() { sh.menuTrace = [this](MenuStep s) { steps.push_back(s); }; }
  // Keeps the screen as the shell shows it at this point of the script.
  void snap(ScreenMemory& into) {
    console.then([this, &into] { into = rt.screen; });
  }
  std::vector<MenuStep> steps;
};

// All 25 lines, cell by cell, with where they first differ.
::testing::AssertionResult sameScreen(const ScreenMemory& a, const ScreenMemory& b) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (a.charAt(r, c) != b.charAt(r, c) || a.attrAt(r, c) != b.attrAt(r, c))
        return ::testing::AssertionFailure() << "line " << r + 1 << " column " << c + 1 << ": \""
                                             << a.lineText(r + 1) << "\" against \"" << b.lineText(r + 1) << "\"";
  return ::testing::AssertionSuccess();
}

TEST(Screens, TheIdleDisplayGivesBackAllTwentyFiveLinesAtEveryWait) {
  const std::vector<std::pair<const char*, Script>> waits = {
      {"bar", [](ScriptedConsole&) {}},
      {"pull-down item", [](ScriptedConsole& c) { c.special(skey::Down); }},
      {"sub-menu", [](ScriptedConsole& c) { c.enter().enter(); }},
      {"task list", [](ScriptedConsole& c) { c.enter().enter().enter(); }},
  };
  for (const auto& [name, reach] : waits) {
    SCOPED_TRACE(name);
    DemoRig r;
    ScreenMemory before, after;
    reach(r.console);
    r.snap(before);
    r.console.timeout().timeout().type("x");  // the idle display, two positions, a key
    r.snap(after);
    r.runShell();
    EXPECT_NE(before.lineText(25), std::string(80, ' '));  // the demo's key line is there
    EXPECT_TRUE(sameScreen(after, before));
  }
}

// Left from the task list shows the sub-menu alone, the same after a task has run (or not)
// as before any task was started.
TEST(Screens, LeftAfterATaskShowsTheSubMenuAlone) {
  struct Case {
    const char* name;
    Script task;  // from the task list of Proveedores (sub-menu 2) or Acreedores (3)
    const char* subMenu;
    bool wholeScreen = false;  // the module (task 1 of Proveedores) clears all 25 lines
  };
  const std::vector<Case> cases = {
      {"a module that ran and returned", [](ScriptedConsole& c) { c.type("1").type("x"); }, "2"},
      {"a module that used the whole screen", [](ScriptedConsole& c) { c.type("1"); }, "2", true},
      {"No disponible", [](ScriptedConsole& c) { c.type("3"); }, "2"},
      {"No existe, answered", [](ScriptedConsole& c) { c.type("1").enter(); }, "3"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    ScreenMemory untouched, afterTask;
    {
      DemoRig r;
      r.console.enter().enter().type(tc.subMenu).special(skey::Left);
      r.snap(untouched);
      r.runShell();
    }
    DemoRig r;
    if (tc.wholeScreen)
      r.rt.programs.registerBuiltin("DEMOAPP1", [&r](std::span<void*>) {
        r.rt.screen.clear(0x07);
        return 0;
      });
    r.console.enter().enter().type(tc.subMenu);
    tc.task(r.console);
    r.console.special(skey::Left);
    r.snap(afterTask);
    r.runShell();
    EXPECT_EQ(r.steps.back(), MenuStep::AccAplic20Ac);
    EXPECT_TRUE(sameScreen(afterTask, untouched));
  }
}

TEST(Screens, AClickOnTheBarFromTheTaskListIsTheBarNotASubMenuLine) {
  // Columns 23-42 of the bar lie above the sub-menu box: "UTILIDADES" and the start of
  // "AYUDA".
  for (const auto& [col, bar] : std::vector<std::pair<int, const char*>>{{30, "02"}, {41, "03"}}) {
    SCOPED_TRACE(col);
    DemoRig r;
    r.console.enter().enter().enter().click(1, col);
    r.runShell();
    EXPECT_EQ(r.sh.m.barMenu, bar);
    EXPECT_EQ(r.sh.sur.lastSubItem(), "01");
    EXPECT_EQ(r.steps.back(), MenuStep::AccPopup);
    // From the task list's evaluation straight to the bar letter, not to the sub-menu's.
    const auto click = std::find(r.steps.rbegin(), r.steps.rend(), MenuStep::AccAplic3TmT);
    ASSERT_NE(click, r.steps.rend());
    EXPECT_EQ(*(click - 1), MenuStep::ATurbo);
  }
}

// The help viewer, the calendar and the calculator opened from a field of a desk dialog:
// when the dialog ends, the menu comes back whole.
TEST(Screens, AUtilityOpenedInsideADialogLeavesTheMenuWholeWhenTheDialogEnds) {
  struct Case {
    const char* name;
    int item;        // the utilities item of the dialog
    Script inside;   // keys inside the dialog, ending it
  };
  const std::vector<Case> cases = {
      {"F9 in the directory choice", 6, [](ScriptedConsole& c) { c.fkey(fkey::F9).fkey(fkey::Esc).enter(); }},
      {"F6 in the copy source", 5,
       [](ScriptedConsole& c) { c.fkey(fkey::F6).fkey(fkey::Esc).special(skey::CtrlEnd).enter(); }},
      {"F1 at the version screen", 4, [](ScriptedConsole& c) { c.fkey(fkey::F1).fkey(fkey::Esc).enter(); }},
      {"F1 and the help index at the version screen", 4,
       [](ScriptedConsole& c) { c.fkey(fkey::F1).fkey(fkey::F1).enter().fkey(fkey::Esc).enter(); }},
      {"F1 in the command line", 7, [](ScriptedConsole& c) { c.fkey(fkey::F1).fkey(fkey::Esc).special(skey::CtrlEnd).enter(); }},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    DemoRig r;
    ScreenMemory menu, after;
    r.console.type("u").special(skey::Down);
    for (int i = 1; i < tc.item; ++i) r.console.special(skey::Down);
    r.snap(menu);
    r.console.enter();
    tc.inside(r.console);
    r.snap(after);
    r.runShell();
    EXPECT_EQ(r.steps.back(), MenuStep::AccPopup1Ac);
    EXPECT_TRUE(sameScreen(after, menu));
  }
}

}  // namespace
}  // namespace vantm::test
