// One click is one key: at every wait that takes the mouse, a click (a press and then its
// release, as a terminal reports it) gives exactly one action, and the wait that follows the
// action is still waiting after the release. The whole shell runs on a copy of the demo
// installation with the real calendar and diary programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "end/ending.h"
#include "help/help.h"
#include "input/key_eval.h"
#include "input/mouse.h"
#include "menu/menu_loop.h"
#include "runtime/indexed.h"
#include "start/file_errors.h"
#include "support/demo.h"

namespace vantm::test {
namespace {

namespace fs = std::filesystem;

using Script = std::function<void(ScriptedConsole&)>;

// The demo installation, with a trace of the menu and help states passed.
struct ClickRig : DemoFixture {
  ClickRig() {
    sh.menuTrace = [this](MenuStep s) { steps.emplace_back(toString(s)); };
    sh.helpTrace = [this](HelpStep s) { steps.emplace_back(toString(s)); };
    // The page of topic HMET with one marked word, for the word prompt.
    IndexedFile help(rt.names, 490, 3, 52);
    std::string page(490, ' ');
    page.replace(3, 4, "HMET");
    page.replace(51, 4, "0000");
    page.replace(55, 21, "Vea |CLIENTES| aqui.");
    EXPECT_TRUE(help.open("MAEHEL", OpenMode::InputOutput).ok());
    EXPECT_TRUE(help.rewrite(page.data()).ok());
    help.close();
  }

  void run() { ended = runShell(); }
  // The file-error report of a damaged help index, as a menu wait would call it.
  void runErrorReport() {
    setTeclas(sh);
    mouseSet(sh);
    sh.sur.fileName(18).set("MAEHEL");
    sh.fe.entry(18) = StatusPair{'9', 43};
    try {
      dec10(sh, kHelpEntry);
    } catch (const ShellEnd& e) {
      exitCode = e.exitCode;
      ended = true;
    } catch (const EndOfInput&) {
    }
  }

  std::vector<std::string> steps;
  bool ended = false;
};

enum class From { Shell, ErrorReport };

struct ClickCase {
  const char* name;
  From from;
  Script reach;  // the keys that lead to the wait
  int row, col;  // the click, from 0
  // The one action, checked at the wait that follows it (after the press, before the
  // release is read).
  std::function<void(const ClickRig&)> acted;
  bool endsRun = false;  // the action ends the run: there is no next wait
};

// Screen positions from 0 of the demo's menus and dialogs.
constexpr int kBarRow = 1;
constexpr int kUtilCol = 25;       // inside the utilities pull-down
constexpr int kComandoRow = 9;      // utilities item 7
constexpr int kDirectoriosRow = 8;  // item 6
constexpr int kCopiaRow = 7;        // item 5
constexpr int kVersionRow = 6;      // item 4
constexpr int kEscritorioRow = 4;   // item 2

TEST(Clicks, OneClickIsOneActionAndTheNextWaitStillWaits) {
  const auto utilities = [](ScriptedConsole& c, int itemRow) { c.type("u").click(itemRow, kUtilCol); };
  const std::vector<ClickCase> cases = {
      {"bar: a title opens its menu", From::Shell, [](ScriptedConsole&) {}, kBarRow, 25,
       [](const ClickRig& r) {
         EXPECT_EQ(r.sh.m.barMenu, "02");
         EXPECT_EQ(r.steps.back(), "ACC-POPUP");
       }},
      {"item: Directorios opens its dialog", From::Shell, [](ScriptedConsole& c) { c.type("u").special(skey::Down); },
       kDirectoriosRow, kUtilCol,
       [](const ClickRig& r) {
         EXPECT_EQ(r.line(11, 14, 38), "  Crea  Borra  Actual  No");
         EXPECT_EQ(r.sh.m.helpTopic, "0105");
       }},
      {"sub-menu: a line opens its task list", From::Shell, [](ScriptedConsole& c) { c.enter().enter(); }, 6, 30,
       [](const ClickRig& r) {
         EXPECT_EQ(r.sh.m.subItem, "02");
         EXPECT_EQ(r.line(7, 49, 67), "ALTA DE PROVEEDORES");
         EXPECT_EQ(r.steps.back(), "ACC-APLIC-3-TM");
       }},
      {"task list: a task whose module is missing", From::Shell, [](ScriptedConsole& c) { c.enter().enter().type("3"); },
       6, 55,
       [](const ClickRig& r) {
         EXPECT_EQ(r.line(24, 1, 19), "No existe  NOEXISTE");
         EXPECT_EQ(r.sh.m.helpTopic, "0030");
       }},
      {"No existe: a click waits on", From::Shell,
       [](ScriptedConsole& c) { c.enter().enter().type("3").enter(); }, 23, 5,
       [](const ClickRig& r) { EXPECT_EQ(r.line(24, 1, 19), "No existe  NOEXISTE"); }},
      {"error box: the click closes it, the question waits", From::ErrorReport, [](ScriptedConsole&) {}, 15, 30,
       [](const ClickRig& r) {
         EXPECT_EQ(r.rt.screen.charAt(13, 39), 'S');
         EXPECT_EQ(r.rt.screen.cursorLine(), 14);
         EXPECT_EQ(r.rt.screen.cursorCol(), 40);
       }},
      {"rebuild question: the click takes the answer shown", From::ErrorReport,
       [](ScriptedConsole& c) { c.type("x"); }, 13, 39, nullptr, true},
      {"exit question: the click goes on without ending", From::Shell,
       [&](ScriptedConsole& c) {
         utilities(c, kVersionRow);
         c.fkey(fkey::Esc);
       },
       23, 37,
       [](const ClickRig& r) {
         EXPECT_EQ(r.steps.back(), "ACC-POPUP1-AC");  // the version screen ended, the menu waits
         EXPECT_NE(r.line(10, 33, 35), "1.3");
       }},
      {"item from the bar: Version opens and stays", From::Shell, [](ScriptedConsole& c) { c.type("u"); }, kVersionRow,
       kUtilCol, [](const ClickRig& r) { EXPECT_EQ(r.sh.m.helpTopic, "0145"); }},
      {"version screen: a click on it", From::Shell, [&](ScriptedConsole& c) { utilities(c, kVersionRow); }, 9, 35,
       [](const ClickRig& r) { EXPECT_EQ(r.sh.m.helpTopic, "0145"); }},
      {"Directorios: the choice", From::Shell, [&](ScriptedConsole& c) { utilities(c, kDirectoriosRow); }, 10, 53,
       [](const ClickRig& r) { EXPECT_EQ(r.sh.m.helpTopic, "0105"); }},
      {"Directorios: the name for Actual", From::Shell,
       [&](ScriptedConsole& c) {
         utilities(c, kDirectoriosRow);
         c.type("A");
       },
       8, 30, [](const ClickRig& r) { EXPECT_EQ(r.sh.m.helpTopic, "0110"); }},
      {"Directorios: the name for Crea", From::Shell,
       [&](ScriptedConsole& c) {
         utilities(c, kDirectoriosRow);
         c.type("C");
       },
       7, 33, [](const ClickRig& r) { EXPECT_EQ(r.sh.m.helpTopic, "0115"); }},
      {"Copia: the source", From::Shell, [&](ScriptedConsole& c) { utilities(c, kCopiaRow); }, 7, 40,
       [](const ClickRig& r) { EXPECT_EQ(r.sh.m.helpTopic, "0125"); }},
      {"Copia: the target", From::Shell,
       [&](ScriptedConsole& c) {
         utilities(c, kCopiaRow);
         c.type("ORIGEN").enter();
       },
       8, 40, [](const ClickRig& r) { EXPECT_EQ(r.sh.m.helpTopic, "0130"); }},
      {"Copia: the system-file answer", From::Shell,
       [&](ScriptedConsole& c) {
         utilities(c, kCopiaRow);
         c.type("ORIGEN").enter().type("DESTINO").enter();
       },
       10, 47, [](const ClickRig& r) { EXPECT_EQ(r.sh.m.helpTopic, "0135"); }},
      {"Copia: the confirmation", From::Shell,
       [&](ScriptedConsole& c) {
         utilities(c, kCopiaRow);
         c.type("ORIGEN").enter().type("DESTINO").enter().type("N");
       },
       23, 34, [](const ClickRig& r) { EXPECT_EQ(r.sh.m.helpTopic, "0140"); }},
      {"Comando externo: the command line", From::Shell,
       [](ScriptedConsole& c) { c.type("u").special(skey::Up).special(skey::Up).enter(); }, 7, 30,
       [](const ClickRig& r) { EXPECT_EQ(r.sh.m.helpTopic, "0150"); }},
      {"item: Comando externo, the last utility, opens its form", From::Shell, [](ScriptedConsole& c) { c.type("u"); },
       kComandoRow, kUtilCol, [](const ClickRig& r) { EXPECT_EQ(r.sh.m.helpTopic, "0150"); }},
      {"Escritorio: the day of a new diary entry", From::Shell,
       [&](ScriptedConsole& c) {
         utilities(c, kEscritorioRow);
         c.type("a");
       },
       16, 20, [](const ClickRig& r) { EXPECT_EQ(r.rt.screen.cursorLine(), 18); }},
      {"help viewer: the click leaves it", From::Shell, [](ScriptedConsole& c) { c.enter().fkey(fkey::F1); }, 16, 10,
       [](const ClickRig& r) {
         EXPECT_EQ(r.steps.back(), "ACC-POPUP1-AC");
         EXPECT_NE(r.line(14, 4, 25), "┌── Pantalla de Ayuda ");
       }},
      {"help editor: the click saves nothing", From::Shell,
       [](ScriptedConsole& c) { c.enter().fkey(fkey::F1).fkey(fkey::F2); }, 16, 10,
       [](const ClickRig& r) { EXPECT_EQ(r.sh.m.helpTopic, "0045"); }},
      {"help index: the choice", From::Shell, [](ScriptedConsole& c) { c.enter().fkey(fkey::F1).fkey(fkey::F1); }, 23, 39,
       [](const ClickRig& r) { EXPECT_EQ(r.sh.m.helpTopic, "0055"); }},
      {"word prompt: the click passes the word", From::Shell,
       [](ScriptedConsole& c) { c.enter().fkey(fkey::F1).fkey(fkey::F3); }, 16, 10,
       [](const ClickRig& r) {
         EXPECT_EQ(r.steps.back(), "DISP-HELP-90");  // back at the viewer's key wait
         EXPECT_EQ(r.line(14, 4, 25), "┌── Pantalla de Ayuda ");
       }},
  };

  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    ClickRig r;
    ScriptedConsole& con = r.console;
    bool atNextWait = false, afterRelease = false;
    ScreenMemory screen;
    int presents = 0;
    std::size_t steps = 0;
    tc.reach(con);
    con.click(tc.row, tc.col);
    con.then([&] {
      atNextWait = true;
      screen = r.rt.screen;
      presents = con.presents();
      steps = r.steps.size();
      if (tc.acted) tc.acted(r);
    });
    con.release(tc.row, tc.col);
    con.then([&] {
      afterRelease = true;
      // The release did nothing: the same wait reads on, nothing drawn, no state passed.
      EXPECT_TRUE(r.rt.screen == screen);
      EXPECT_EQ(con.presents(), presents);
      EXPECT_EQ(r.steps.size(), steps);
    });
    if (tc.from == From::Shell)
      r.run();
    else
      r.runErrorReport();

    if (tc.endsRun) {
      EXPECT_TRUE(r.ended);
      EXPECT_FALSE(atNextWait);
      EXPECT_EQ(con.remaining(), 1u);  // the release is never read
      EXPECT_TRUE(fs::exists(r.dir.path() / "RECONS.BAT"));
      continue;
    }
    EXPECT_FALSE(r.ended) << "the run ended";
    EXPECT_TRUE(atNextWait);
    EXPECT_TRUE(afterRelease) << "the release ended the wait that followed the click";
    EXPECT_FALSE(fs::exists(r.dir.path() / "RECONS.BAT"));
  }
}

// Ctrl-C is the Esc key, and Esc closes the error box; at the rebuild question, whose answer
// shown ("S") any ending key would take, Ctrl-C answers nothing: the question waits for the
// user's own answer and the run goes on.
TEST(Clicks, CtrlCAtTheRebuildQuestionAnswersNothing) {
  ClickRig r;
  bool asked = false;
  r.console.interrupt().interrupt().then([&] {
    asked = true;
    EXPECT_EQ(r.rt.screen.charAt(13, 39), 'S');
    EXPECT_EQ(r.rt.screen.cursorLine(), 14);
    EXPECT_EQ(r.rt.screen.cursorCol(), 40);
  });
  r.console.type("n");
  r.runErrorReport();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(r.ended) << "the run ended";
  EXPECT_EQ(r.console.remaining(), 0u);
  EXPECT_FALSE(fs::exists(r.dir.path() / "RECONS.BAT"));
}

}  // namespace
}  // namespace vantm::test
