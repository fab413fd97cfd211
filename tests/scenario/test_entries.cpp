// Entries read what was typed: the help index's choice is the number typed, and the names
// and command line the dialogs keep from their last use are replaced by what is typed over
// them (or cut with Ctrl-End).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "apps/params.h"
#include "desk/desk.h"
#include "help/help.h"
#include "input/key_eval.h"
#include "input/mouse.h"
#include "support/demo.h"

namespace vantm::test {
namespace {

namespace fs = std::filesystem;

using Script = std::function<void(ScriptedConsole&)>;

struct EntryRig : DemoFixture {
  // A routine on its own, as the utilities menu calls it; the script must not run out.
  void run(void (*routine)(Shell&)) {
    setTeclas(sh);
    try {
      routine(sh);
    } catch (const EndOfInput&) {
      ADD_FAILURE() << "the routine waited for more keys than the script has";
    }
  }
  bool exists(const std::string& rel) const { return fs::exists(dir.path() / rel); }
  // The installation's files open, as at start-up, so that a help page asked for shows.
  void openFiles() {
    sh.sur = defaultStartupRecord();
    cargaParametros(sh);
  }
};

// One dialog on its own: what it kept from its last use (or the files it needs), the keys
// typed, and what must then be on disk.
struct DialogCase {
  const char* name;
  void (*routine)(Shell&);
  std::function<void(EntryRig&)> before;
  Script keys;
  std::function<void(const EntryRig&)> check;
};

void runDialogCases(const std::vector<DialogCase>& cases) {
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    EntryRig r;
    tc.before(r);
    tc.keys(r.console);
    r.run(tc.routine);
    tc.check(r);
  }
}

TEST(Entries, TheHelpIndexChoiceIsTheNumberTyped) {
  struct Case {
    const char* name;
    Script choice;
    const char* topic;  // the help topic of the page the choice shows
    const char* shown;  // the choice as its field shows it
  };
  const std::vector<Case> cases = {
      {"one digit and Enter", [](ScriptedConsole& c) { c.type("1").enter(); }, "0060", " 1"},
      {"another digit and Enter", [](ScriptedConsole& c) { c.type("2").enter(); }, "0065", " 2"},
      {"both digits", [](ScriptedConsole& c) { c.type("01"); }, "0060", "01"},
      {"a digit, help asked for, then Enter",
       [](ScriptedConsole& c) { c.type("1").fkey(fkey::F1).fkey(fkey::Esc).enter(); }, "0060", " 1"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    EntryRig r;
    std::string topic, field;
    r.console.enter().fkey(fkey::F1).fkey(fkey::F1);  // the viewer at the first item, its index
    r.console.then([&] { EXPECT_EQ(r.line(24, 39, 40), " 0"); });
    tc.choice(r.console);
    r.console.then([&] {
      topic = r.sh.m.helpTopic.str();
      field = r.sh.numberEntry.str();
    });
    r.runShell();
    EXPECT_EQ(topic, tc.topic);
    EXPECT_EQ(field, tc.shown);
  }
}

// What is run, copied, changed to or deleted is exactly what the field shows.
TEST(Entries, TypingOverAKeptNameOrCommandLineLeavesNoTail) {
  const auto R = skey::Right;
  const std::vector<DialogCase> cases = {
      {"command line", rExec, [](EntryRig& r) { r.sh.task.commandLine = "echo uno > UNO.TXT; touch X"; },
       [](ScriptedConsole& c) { c.type("touch Y").enter().type("x"); },
       [](const EntryRig& r) {
         EXPECT_TRUE(r.exists("Y"));
         EXPECT_FALSE(r.exists("X"));
         EXPECT_FALSE(r.exists("UNO.TXT"));
       }},
      {"command line cut with Ctrl-End", rExec, [](EntryRig& r) { r.sh.task.commandLine = "touch A; touch B"; },
       [=](ScriptedConsole& c) {
         for (int i = 0; i < 7; ++i) c.special(R);
         c.special(skey::CtrlEnd).enter().type("x");
       },
       [](const EntryRig& r) {
         EXPECT_TRUE(r.exists("A"));
         EXPECT_FALSE(r.exists("B"));
       }},
      {"copy source and target", rCopia,
       [](EntryRig& r) {
         r.dir.write("SRC.TXT", "fuente");
         r.sh.pathName().set("VERSION.SIF");
         r.sh.desk.copyTarget = "DESTINO.LARGO";
       },
       [](ScriptedConsole& c) { c.type("SRC.TXT").enter().type("D.TXT").enter().type("N").type("S"); },
       [](const EntryRig& r) {
         EXPECT_EQ(r.dir.read("D.TXT"), "fuente");
         EXPECT_FALSE(r.exists("D.TXTINO.LARGO"));
       }},
      {"directory for Actual", rDirec,
       [](EntryRig& r) {
         fs::create_directories(r.dir.path() / "LARGO");
         fs::create_directories(r.dir.path() / "X");
         fs::current_path(r.dir.path() / "LARGO");
       },
       [](ScriptedConsole& c) { c.type("A").type("\\X").enter(); },
       [](const EntryRig& r) { EXPECT_EQ(fs::current_path(), r.dir.path() / "X"); }},
      {"directory for Borra", rDirec,
       [](EntryRig& r) {
         fs::create_directories(r.dir.path() / "X");
         fs::create_directories(r.dir.path() / "XLONGDIR");
         r.sh.desk.newDirectory = "XLONGDIR";
       },
       [](ScriptedConsole& c) { c.type("B").type("X").enter(); },
       [](const EntryRig& r) {
         EXPECT_FALSE(r.exists("X"));
         EXPECT_TRUE(r.exists("XLONGDIR"));
       }},
  };
  runDialogCases(cases);
}

// A key that the evaluation serves in the middle of a name (help asked for, the calculator, a
// click on the field) brings the same entry back where the user was: what is typed next
// follows what was typed before, as if nothing had come in between.
TEST(Entries, AnEntryInterruptedByAServedKeyGoesOnWhereItStopped) {
  const Script help = [](ScriptedConsole& c) { c.fkey(fkey::F1).fkey(fkey::Esc); };
  const Script calculator = [](ScriptedConsole& c) { c.fkey(fkey::F9).fkey(fkey::Esc); };
  const std::vector<DialogCase> cases = {
      {"copy source, help in between", rCopia,
       [](EntryRig& r) {
         r.openFiles();
         r.dir.write("VENTAS.TXT", "ventas");
         r.sh.pathName().set("VERSION.SIF");  // a kept name, replaced by what is typed
       },
       [=](ScriptedConsole& c) {
         c.type("VEN");
         help(c);
         c.type("TAS.TXT").enter().type("COPIA.TXT").enter().type("N").type("S");
       },
       [](const EntryRig& r) { EXPECT_EQ(r.dir.read("COPIA.TXT"), "ventas"); }},
      {"copy target, the calculator in between, in insert mode", rCopia,
       [](EntryRig& r) { r.dir.write("VENTAS.TXT", "ventas"); },
       [=](ScriptedConsole& c) {
         c.type("VENTAS.TXT").enter().type("CO.TXT").special(skey::Left).special(skey::Left)
             .special(skey::Left).special(skey::Left).special(skey::Insert).type("PIA");
         calculator(c);
         c.type("DA").enter().type("N").type("S");
       },
       [](const EntryRig& r) { EXPECT_EQ(r.dir.read("COPIADA.TXT"), "ventas"); }},
      {"command line, a click on it in between", rExec,
       [](EntryRig& r) {
         mouseSet(r.sh);  // a click ends an entry, as in the menus
         r.sh.task.commandLine = "echo viejo";
       },
       [](ScriptedConsole& c) { c.type("touch UN").click(7, 30).type("O.TXT").enter().type("x"); },
       [](const EntryRig& r) {
         EXPECT_TRUE(r.exists("UNO.TXT"));
         EXPECT_FALSE(r.exists("O.TXT"));
       }},
      {"directory to create, help in between", rDirec,
       [](EntryRig& r) {
         r.openFiles();
         r.sh.desk.newDirectory = "VIEJO";
       },
       [=](ScriptedConsole& c) {
         c.type("C").type("NUE");
         help(c);
         c.type("VO").enter();
       },
       [](const EntryRig& r) {
         EXPECT_TRUE(r.exists("NUEVO"));
         EXPECT_FALSE(r.exists("VO"));
       }},
      {"a kept name not yet typed over is still replaced", rDirec,
       [](EntryRig& r) {
         r.openFiles();
         r.sh.desk.newDirectory = "VIEJOS";
       },
       [=](ScriptedConsole& c) {
         c.type("C");
         help(c);
         c.type("NUE").enter();
       },
       [](const EntryRig& r) {
         EXPECT_TRUE(r.exists("NUE"));
         EXPECT_FALSE(r.exists("NUEJOS"));
       }},
  };
  runDialogCases(cases);
}

}  // namespace
}  // namespace vantm::test
