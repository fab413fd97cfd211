// The main road on the scripted console: the menu bar and pull-downs, the applications
// sub-menu and task list, hot letters, the replay of a resumed start, and a module called
// with the start-up record and returned from.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "menu/menu_loop.h"
#include "start/startup.h"
#include "support/fixture.h"
#include "support/paramet.h"

namespace vantm::test {
namespace {

constexpr std::uint8_t kSel = 0x2F;

class Road : public ::testing::Test, public ShellFixture {
 public:
  Road() {
    writeParamet(rt.names, "PARAMET",
                 {
                     ParamRecord("PERCO").packed(73, 60),
                     ParamRecord::subMenu("Z4TE1", "Clientes"),
                     ParamRecord::subMenu("Z4TE2", "Proveedores"),
                     ParamRecord::subMenu("Z4TE3", "Agentes"),
                     ParamRecord::subMenu("Z4TE4", "Listados"),
                     ParamRecord::task("Z3T11", "Alta de clientes", "MODA"),
                     ParamRecord::task("Z3T12", "Consulta de clientes", "MODA", "012345678912", 2),
                     ParamRecord::task("Z3T13", "No disponible", "MODA"),
                     ParamRecord::task("Z3T21", "Alta de proveedores", "NOEXISTE"),
                     ParamRecord::subMenu("Z4ST1", "Articulos"),
                     ParamRecord::task("Z3S11", "Alta de articulos", "MODA"),
                 });
    rec = defaultStartupRecord();
    rt.programs.registerBuiltin("MODA", [this](std::span<void*> args) {
      ++moduleCalls;
      auto* r = static_cast<char*>(args[0]);
      seenTask.assign(r + 116, 8);
      seenSwitches.assign(r + 99, 10);
      seenMode = r[115];
      r[64] = 'X';  // a change the shell must see
      return 7;
    });
    sh.menuTrace = [this](MenuStep s) { trace.push_back(s); };
  }

  // Runs the shell until the script runs out (or the run ends); returns the exit code or -1.
  int run() {
    try {
      return vantmMain(sh, rec.data());
    } catch (const EndOfInput&) {
      return -1;
    }
  }
  bool passed(MenuStep s) const { return std::find(trace.begin(), trace.end(), s) != trace.end(); }
  MenuStep last() const { return trace.back(); }

  StartupRecord rec;
  std::vector<MenuStep> trace;
  int moduleCalls = 0;
  std::string seenTask, seenSwitches;
  char seenMode = ' ';
};

TEST_F(Road, FreshStartWaitsAtTheBarWithTheApplicationsMenuOpen) {
  EXPECT_EQ(run(), -1);
  EXPECT_EQ(last(), MenuStep::AccPopup);
  EXPECT_EQ(line(4, 3, 18), " Terceros       ");
  EXPECT_NE(attr(4, 3), kSel);  // no highlight at the bar level
  EXPECT_EQ(sh.m.itemCount[0], "11");
  EXPECT_EQ(sh.m.idleTimeout, "000600");  // 60 seconds in tenths
  EXPECT_EQ(console.readTimeouts().back(), 600);
}

struct ItemMoveCase {
  const char* name;
  std::vector<std::uint8_t> keys;  // special keys after entering the pull-down
  int expectedItem;
  friend void PrintTo(const ItemMoveCase& c, std::ostream* os) { *os << c.name; }
};

class ItemMoves : public Road, public ::testing::WithParamInterface<ItemMoveCase> {};

TEST_P(ItemMoves, MoveOverSeparatorsAndWrap) {
  console.special(skey::Down);  // enter the pull-down at item 1
  for (auto k : GetParam().keys) console.special(k);
  run();
  EXPECT_EQ(sh.m.menuItem.value(), static_cast<std::uint64_t>(GetParam().expectedItem));
  int line = GetParam().expectedItem + 3;
  EXPECT_EQ(attr(line, 3), kSel);
  EXPECT_EQ(sh.m.litItem, sh.m.menuItem);
}

INSTANTIATE_TEST_SUITE_P(
    Applications, ItemMoves,
    ::testing::Values(ItemMoveCase{"UpFromFirstWrapsToLast", {skey::Up}, 11},
                      ItemMoveCase{"DownFromLastWrapsToFirst", {skey::Up, skey::Down}, 1},
                      ItemMoveCase{"DownOverSeparatorAfterFive", {skey::Down, skey::Down, skey::Down, skey::Down, skey::Down}, 7},
                      ItemMoveCase{"UpOverSeparatorFromSeven",
                                   {skey::Down, skey::Down, skey::Down, skey::Down, skey::Down, skey::Up}, 5},
                      ItemMoveCase{"UpFromElevenOverSecondSeparator", {skey::Up, skey::Up}, 9},
                      ItemMoveCase{"OtherSpecialKeepsItem", {skey::Down, skey::Home}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Road, ItemMoveRedrawsTheOldItemWithItsHotLetter) {
  // Items 8 (coMpras) then 9 (tEsoreria): line 11 back to normal with "M" in the title look.
  console.special(skey::Up).special(skey::Up).special(skey::Up).special(skey::Up).special(skey::Down);
  run();
  EXPECT_EQ(sh.m.menuItem, "09");
  EXPECT_EQ(line(11, 3, 18), " coMpras        ");
  EXPECT_EQ(attr(11, 6), kAttrEmphasised);
  EXPECT_EQ(line(12, 3, 18), " TESORERIA      ");
  EXPECT_EQ(attr(12, 3), kSel);
}

struct BarCase {
  const char* name;
  std::function<void(ScriptedConsole&)> keys;
  int bar;
  const char* title;  // the emphasised title on line 2 after the keys
  friend void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }
};

class BarKeys : public Road, public ::testing::WithParamInterface<BarCase> {};

TEST_P(BarKeys, ChangeTheMenu) {
  GetParam().keys(console);
  run();
  EXPECT_EQ(sh.m.barMenu.value(), static_cast<std::uint64_t>(GetParam().bar));
  int col = 20 * (GetParam().bar - 1) + 2;
  EXPECT_EQ(line(2, col, col + 17), GetParam().title);
  EXPECT_EQ(attr(2, col + 5), kAttrEmphasised);
  EXPECT_EQ(sh.m.menuItem, "01");
}

INSTANTIATE_TEST_SUITE_P(
    Bar, BarKeys,
    ::testing::Values(
        BarCase{"LeftFromFirstToExit", [](ScriptedConsole& c) { c.special(skey::Left); }, 4, "      SALIDA      "},
        BarCase{"RightToUtilities", [](ScriptedConsole& c) { c.special(skey::Right); }, 2, "    UTILIDADES    "},
        BarCase{"RightFromExitToFirst", [](ScriptedConsole& c) { c.special(skey::Left).special(skey::Right); }, 1,
                "   APLICACIONES   "},
        BarCase{"EscapeIsTheExitMenu", [](ScriptedConsole& c) { c.fkey(fkey::Esc); }, 4, "      SALIDA      "},
        BarCase{"F10IsTheExitMenu", [](ScriptedConsole& c) { c.fkey(fkey::F10); }, 4, "      SALIDA      "},
        BarCase{"AltF4AtItemLevel", [](ScriptedConsole& c) { c.special(skey::Down).fkey(fkey::AltF4); }, 4,
                "      SALIDA      "},
        BarCase{"LeftAtItemLevel", [](ScriptedConsole& c) { c.special(skey::Down).special(skey::Left); }, 4,
                "      SALIDA      "},
        BarCase{"LowerUOpensUtilities", [](ScriptedConsole& c) { c.type("u"); }, 2, "    UTILIDADES    "},
        BarCase{"CapitalYOpensHelp", [](ScriptedConsole& c) { c.special(skey::Down).type("Y"); }, 3,
                "      AYUDA       "},
        BarCase{"LowerAOpensApplications", [](ScriptedConsole& c) { c.type("u").type("a"); }, 1,
                "   APLICACIONES   "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Road, HelpKeyReturnsToTheSameWaitWithoutRepaint) {
  console.fkey(fkey::F1).fkey(fkey::Esc).special(skey::Down).fkey(fkey::F1).fkey(fkey::Esc);
  run();
  EXPECT_EQ(sh.m.helpLevel, '2');
  EXPECT_EQ(last(), MenuStep::AccPopup1Ac);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), MenuStep::EvaluaPopup10), 0);
}

TEST_F(Road, SingleItemMenusKeepTheirItem) {
  console.type("d").special(skey::Down).special(skey::Down).special(skey::Up);
  run();
  EXPECT_EQ(sh.m.menuItem, "01");
  EXPECT_EQ(attr(4, 63), kSel);
}

TEST_F(Road, ExitMenuConfirmEndsTheRun) {
  console.type("d").enter().enter();
  EXPECT_EQ(run(), sh.callStatus);
  EXPECT_EQ(line(1, 1, 21), "Fin ejecucion sistema");
}

TEST_F(Road, EnterOpensTheSubMenuAndDigitOpensItsTaskList) {
  console.enter().enter().then([this] {
    EXPECT_EQ(line(6, 24, 43), "CLIENTES           1");
    EXPECT_EQ(attr(6, 24), kSel);
    EXPECT_EQ(sh.m.subCount, "04");
    EXPECT_EQ(sh.sur.lastAppLetter()[0], 'T');
  });
  console.type("2");  // no Enter needed
  run();
  EXPECT_EQ(sh.m.subItem, "02");
  EXPECT_EQ(sh.sur.lastSubItem(), "02");
  EXPECT_EQ(last(), MenuStep::AccAplic3Tm);
  EXPECT_EQ(line(7, 49, 74), "ALTA DE PROVEEDORES      1");
  // The selection indicator: letter, sub-menu digit, task digit.
  EXPECT_EQ(line(24, 38, 42), "[T21]");
}

TEST_F(Road, SubMenuMovesWrapAndLeftGoesBackToThePullDown) {
  console.enter().enter().special(skey::Up).then([this] { EXPECT_EQ(sh.m.subItem, "04"); });
  console.special(skey::Down).then([this] {
    EXPECT_EQ(sh.m.subItem, "01");
    EXPECT_EQ(line(9, 24, 42), "Listados           ");  // back to normal
  });
  console.special(skey::Down).special(skey::Left);
  run();
  EXPECT_EQ(sh.m.subItem, "01");
  EXPECT_EQ(sh.sur.lastSubItem(), "01");
  EXPECT_EQ(last(), MenuStep::AccPopup1Ac);
  EXPECT_EQ(attr(4, 3), kSel);        // the pull-down with its item selected
  EXPECT_NE(line(6, 24, 31), "Clientes");  // the sub-menu box is gone
}

TEST_F(Road, TaskListLeftResetsRowRightKeepsIt) {
  console.enter().enter().enter().special(skey::Down).special(skey::Right).then([this] {
    EXPECT_EQ(sh.m.taskItem, "02");
    EXPECT_EQ(last(), MenuStep::AccAplic20Ac);
  });
  console.special(skey::Right).then([this] { EXPECT_EQ(attr(8, 49), kSel); });  // row 2 again
  console.special(skey::Left);
  run();
  EXPECT_EQ(sh.m.taskItem, "01");
  EXPECT_EQ(sh.sur.lastTaskItem(), "01");
}

TEST_F(Road, ATaskStartsItsModuleAndTheSameTaskListComesBack) {
  console.enter().enter().enter().type("2");
  run();
  EXPECT_EQ(moduleCalls, 1);
  EXPECT_EQ(seenTask, "MODA    ");
  EXPECT_EQ(seenSwitches, "0123456789");
  EXPECT_EQ(seenMode, '2');
  EXPECT_EQ(sh.sur.bytes[64], 'X');  // the module's change is seen
  EXPECT_EQ(sh.sur.lastTaskItem(), "02");
  EXPECT_EQ(sh.sur.lastSubItem(), "01");
  EXPECT_EQ(sh.sur.lastItem(), "01");
  EXPECT_EQ(last(), MenuStep::AccAplic3Tm);
  EXPECT_EQ(attr(8, 49), kSel);  // the same row lit
  EXPECT_EQ(line(8, 49, 60), "CONSULTA DE ");
}

TEST_F(Road, NotAvailableAndBlankTasksStartNothing) {
  console.enter().enter().enter().type("3").type("7");
  run();
  EXPECT_EQ(moduleCalls, 0);
  EXPECT_EQ(last(), MenuStep::AccAplic3Tm);
}

TEST_F(Road, AMissingModuleSaysSoOnTheMessageLine) {
  console.enter().enter().type("2").type("1").then([this] {
    EXPECT_EQ(line(24, 1, 19), "No existe  NOEXISTE");
  });
  console.enter();
  run();
  EXPECT_EQ(last(), MenuStep::AccAplic3Tm);
}

TEST_F(Road, HotLetterFromEachWaitOpensThatApplication) {
  const std::vector<std::function<void(ScriptedConsole&)>> reach = {
      [](ScriptedConsole&) {},
      [](ScriptedConsole& c) { c.special(skey::Down); },
      [](ScriptedConsole& c) { c.enter().enter(); },
      [](ScriptedConsole& c) { c.enter().enter().enter(); },
  };
  for (std::size_t wait = 0; wait < reach.size(); ++wait) {
    ShellFixture f;
    writeParamet(f.rt.names, "PARAMET",
                 {ParamRecord::subMenu("Z4TE1", "Clientes"), ParamRecord::subMenu("Z4ST1", "Articulos"),
                  ParamRecord::subMenu("Z4ST2", "Familias")});
    auto r = defaultStartupRecord();
    reach[wait](f.console);
    f.console.type("S");
    try {
      vantmMain(f.sh, r.data());
    } catch (const EndOfInput&) {
    }
    SCOPED_TRACE(wait);
    EXPECT_EQ(f.sh.m.menuItem, "02");
    EXPECT_EQ(f.sh.sur.lastAppLetter()[0], 'S');
    EXPECT_EQ(f.sh.m.subItem, "01");
    EXPECT_EQ(f.line(6, 24, 32), "ARTICULOS");
    EXPECT_EQ(f.line(7, 24, 31), "Familias");
    EXPECT_EQ(f.sh.m.waitKeys, 'S');
  }
}

TEST_F(Road, LowerCaseHotLetterOpensTheCurrentApplication) {
  console.special(skey::Down).special(skey::Down).type("s");  // item 2 current, "s" matches nothing
  run();
  EXPECT_EQ(sh.m.menuItem, "02");
  EXPECT_EQ(line(6, 24, 32), "ARTICULOS");
}

TEST_F(Road, DigitBeyondTheCountSelectsABlankLine) {
  console.enter().enter().type("7");
  run();
  EXPECT_EQ(sh.m.subItem, "07");
  EXPECT_EQ(last(), MenuStep::AccAplic3Tm);
  EXPECT_EQ(sh.m.taskCount, "00");
}

TEST_F(Road, ResumedStartReplaysDownToTheLastTask) {
  rec.lastItem().set("01");
  rec.lastSubItem().set("01");
  rec.lastTaskItem().set("02");
  rec.taskProgram().set("MODA");
  run();
  EXPECT_EQ(moduleCalls, 0);
  EXPECT_EQ(last(), MenuStep::AccAplic3Tm);
  EXPECT_EQ(sh.m.taskItem, "02");
  EXPECT_EQ(attr(8, 49), kSel);
  EXPECT_NE(attr(7, 49), kSel);
  EXPECT_EQ(sh.m.waitKeys, 'S');
  EXPECT_EQ(attr(6, 24), kSel);  // sub-menu item 1 stays selected beside the task list
}

TEST_F(Road, RestartRequestStartsTheLastTaskWithoutAKey) {
  rec.lastItem().set("01");
  rec.lastSubItem().set("01");
  rec.lastTaskItem().set("01");
  rec.restartRequest().set("3");
  run();
  EXPECT_EQ(moduleCalls, 1);
  EXPECT_EQ(seenMode, '3');
  EXPECT_EQ(sh.sur.restartRequest(), "0");
}

TEST_F(Road, PendingLetterIsActedOnWhenTheTaskListReturns) {
  rt.programs.registerBuiltin("MODA", [](std::span<void*> args) {
    static_cast<char*>(args[0])[StartupRecord::kPendingLetterPos - 1] = 'S';
    return 0;
  });
  console.enter().enter().enter().type("1");
  run();
  EXPECT_EQ(sh.sur.pendingLetter(), " ");
  EXPECT_EQ(sh.sur.lastAppLetter()[0], 'S');
  EXPECT_EQ(line(6, 24, 32), "ARTICULOS");
}

TEST_F(Road, AStandingRestartOfATaskThatStartsNothingIsDropped) {
  // "9" is never cleared by the shell; on a blank row it would start nothing for ever.
  rec.lastItem().set("01");
  rec.lastSubItem().set("01");
  rec.lastTaskItem().set("05");
  rec.restartRequest().set("9");
  run();
  EXPECT_EQ(moduleCalls, 0);
  EXPECT_EQ(sh.sur.restartRequest(), "0");
  EXPECT_EQ(trace.back(), MenuStep::AccAplic3Tm);  // waiting for a key
  EXPECT_LT(std::count(trace.begin(), trace.end(), MenuStep::Directo), 3);
}

TEST_F(Road, CursorUpFromBeyondTheCountStepsBackLineByLine) {
  console.enter().enter().type("7").special(skey::Left).special(skey::Up);
  run();
  EXPECT_EQ(sh.m.subCount, "04");
  EXPECT_EQ(sh.m.subItem, "06");
}

struct WaitKeyCase {
  const char* name;
  std::function<void(ScriptedConsole&)> keys;
  std::function<void(Road&)> check;
  friend void PrintTo(const WaitKeyCase& c, std::ostream* os) { *os << c.name; }
};

class WaitKeys : public Road, public ::testing::WithParamInterface<WaitKeyCase> {};

TEST_P(WaitKeys, ActAsTheWaitsKeyTableSays) {
  GetParam().keys(console);
  run();
  GetParam().check(*this);
}

// Clicks use screen rows and columns from 0: the applications pull-down's item n is row
// n + 2, the sub-menu's item n row n + 4, a task row n row n + 5.
INSTANTIATE_TEST_SUITE_P(
    Waits, WaitKeys,
    ::testing::Values(
        WaitKeyCase{"EscapeAndF10AtTheItemLevel",
                    [](ScriptedConsole& c) { c.special(skey::Down).fkey(fkey::Esc).special(skey::Right).special(skey::Down).fkey(fkey::F10); },
                    [](Road& r) { EXPECT_EQ(r.sh.m.barMenu, "04"); }},
        WaitKeyCase{"ExitKeysFromTheSubMenuAndTaskList",
                    [](ScriptedConsole& c) { c.enter().enter().fkey(fkey::AltF4).type("a").enter().enter().enter().fkey(fkey::Esc); },
                    [](Road& r) {
                      EXPECT_EQ(r.sh.m.barMenu, "04");
                      // Alt-F4 in the sub-menu, "a", and Esc in the task list each repaint.
                      EXPECT_EQ(std::count(r.trace.begin(), r.trace.end(), MenuStep::EvaluaPopup10), 3);
                    }},
        WaitKeyCase{"HelpAtTheBarIsLevelOne", [](ScriptedConsole& c) { c.fkey(fkey::F1).fkey(fkey::Esc); },
                    [](Road& r) {
                      EXPECT_EQ(r.sh.m.helpLevel, '1');
                      EXPECT_EQ(r.trace.back(), MenuStep::AccPopup);
                    }},
        WaitKeyCase{"HelpAtTheSubMenuAndTaskList",
                    [](ScriptedConsole& c) { c.enter().enter().fkey(fkey::F1).fkey(fkey::Esc).enter().fkey(fkey::F1).fkey(fkey::Esc); },
                    [](Road& r) {
                      EXPECT_EQ(r.sh.m.helpLevel, '4');
                      EXPECT_EQ(r.trace.back(), MenuStep::AccAplic3Tm);
                    }},
        WaitKeyCase{"UtilitiesWrapFromSevenToOne",
                    [](ScriptedConsole& c) {
                      c.type("u").special(skey::Up).special(skey::Up).special(skey::Down);  // in at 1, up to 7, down to 1
                    },
                    [](Road& r) {
                      EXPECT_EQ(r.sh.m.menuItem, "01");
                      EXPECT_EQ(r.attr(4, 23), kSel);
                    }},
        WaitKeyCase{"ABarLetterTypedInTheSubMenu", [](ScriptedConsole& c) { c.enter().enter().type("u"); },
                    [](Road& r) {
                      EXPECT_EQ(r.sh.m.barMenu, "02");
                      EXPECT_EQ(r.trace.back(), MenuStep::AccPopup);
                    }},
        WaitKeyCase{"ClickOnAUtilitiesDigitFromTheBarActsAtOnce",
                    [](ScriptedConsole& c) { c.type("u").click(5, 25); },
                    [](Road& r) {
                      EXPECT_EQ(r.sh.m.menuItem, "03");  // row 5: the third utilities item
                      EXPECT_EQ(r.trace.back(), MenuStep::AccPopup1Ac);
                      EXPECT_TRUE(std::find(r.trace.begin(), r.trace.end(), MenuStep::AccUtilitarios) != r.trace.end());
                    }},
        WaitKeyCase{"ClickOnAnApplicationLineOpensItsSubMenu",
                    [](ScriptedConsole& c) { c.special(skey::Down).click(4, 5); },
                    [](Road& r) {
                      EXPECT_EQ(r.sh.m.menuItem, "02");  // row 4: Stock, through its hot letter
                      EXPECT_EQ(r.sh.sur.lastAppLetter()[0], 'S');
                      EXPECT_EQ(r.trace.back(), MenuStep::AccAplic20Ac);
                    }},
        WaitKeyCase{"ClickOnASubMenuLineWithTheTaskListOpen",
                    [](ScriptedConsole& c) { c.enter().enter().enter().click(6, 30); },
                    [](Road& r) {
                      EXPECT_EQ(r.sh.m.subItem, "02");
                      EXPECT_EQ(r.sh.sur.lastSubItem(), "02");
                      EXPECT_EQ(r.line(7, 49, 67), "ALTA DE PROVEEDORES");
                    }},
        WaitKeyCase{"ClickOnATaskRowStartsIt",
                    [](ScriptedConsole& c) { c.enter().enter().enter().click(7, 55); },
                    [](Road& r) {
                      EXPECT_EQ(r.moduleCalls, 1);
                      EXPECT_EQ(r.sh.sur.lastTaskItem(), "02");
                    }},
        WaitKeyCase{"ClickOnNothingKeepsTheWait",
                    [](ScriptedConsole& c) { c.special(skey::Down).click(20, 70); },
                    [](Road& r) {
                      EXPECT_EQ(r.sh.m.menuItem, "01");
                      EXPECT_EQ(r.trace.back(), MenuStep::AccPopup1Ac);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Road, AConfiguredDashItemIsSkippedGoingUpButNotGoingDown) {
  writeParamet(rt.names, "PARAMET",
               {ParamRecord("Z2A02").at(20, "- - - - - - - - ").packed(55, 0).at(100, " ").at(101, "   ")});
  console.special(skey::Down).special(skey::Down).then([this] { EXPECT_EQ(sh.m.menuItem, "02"); });
  console.special(skey::Down).special(skey::Up);
  run();
  EXPECT_EQ(sh.m.menuItem, "01");
}

TEST_F(Road, TheHelpIndexItemCallsTheHelpProgramEachTime) {
  int calls = 0;
  // The start registers the shell's own help program; the test's takes its place after it.
  console.then([&] {
    rt.programs.registerBuiltin("DISPHELP", [&](std::span<void*> args) {
      ++calls;
      EXPECT_EQ(args.size(), 11u);
      EXPECT_EQ(std::string(static_cast<const char*>(args[5]), 6), "INDICE");
      return 0;
    });
  });
  console.type("y").enter().enter().enter();
  run();
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace vantm::test
