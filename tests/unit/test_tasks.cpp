// Starting a task: what DIRECTO copies out of the chosen row, and how CHAIN-PROG looks the
// module up, prepares the start-up record and calls it.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "apps/params.h"
#include "apps/tasks.h"
#include "input/key_eval.h"
#include "screen/windows.h"
#include "tests/support/fixture.h"
#include "tests/support/other_user.h"
#include "tests/support/paramet.h"

namespace vantm::test {
namespace {

// A task row: text (35), program name (14), options (12), start-mode digit (1).
Text<62> taskRow(std::string_view text, std::string_view program, std::string_view options, char mode) {
  Text<62> row;
  moveText(row.data(), 35, text);
  moveText(row.data() + 35, 14, program);
  moveText(row.data() + 49, 12, options);
  row.c[61] = mode;
  return row;
}

// ---- DIRECTO ------------------------------------------------------------------------------

TEST(Directo, FieldsOfTheStartUpRecordFromTheRow) {
  struct Case {
    const char* what;
    std::string text;  // 35 characters: 28-35 are the procedure name
    const char* options;
    char mode;
    char restart;
    const char* switches;
    char cls, mark, taskMode, restartAfter;
    const char* procedureFile;  // 30 characters
  } cases[] = {
      {"letter, digits 1-9, 0, letter", "Facturas", "X1234567890Z", '5', '0', "0123456789", '0', 'Z', '5', '0',
       ""},
      {"non-digits become 0, mark 0 becomes a space", "Facturas", " A.b-/:9  80", '0', '0', "0000000900", '8', ' ',
       '0', '0', ""},
      {"space as start mode", "Facturas", "000000000000", ' ', '0', "0000000000", '0', ' ', '0', '0', ""},
      {"restart 3 overrides and is cleared", "Facturas", "000000000001", '5', '3', "0000000000", '0', '1', '3', '0',
       ""},
      {"restart 9 starts with mode 1 and is kept", "Facturas", "000000000000", '5', '9', "0000000000", '0', ' ', '1',
       '9', ""},
      {"procedure name of two letters", "Ventas del dia             AB", "000000000000", '1', '0', "0000000000", '0',
       ' ', '1', '0', "AB      .PRG"},
      {"a full procedure name", "Ventas del dia             PROCVENT", "000000000000", '1', '0', "0000000000", '0',
       ' ', '1', '0', "PROCVENT.PRG"},
  };
  for (const auto& c : cases) {
    ShellFixture f;
    f.sh.m.taskItem = "04";
    f.sh.m.taskRows[3] = taskRow(c.text, "VENTAS01      ", c.options, c.mode);
    f.sh.sur.restartRequest().set(std::string(1, c.restart));
    f.sh.sur.procedureFile().set("antes");
    directo(f.sh);
    EXPECT_EQ(f.sh.sur.taskSwitches().str(), c.switches) << c.what;
    EXPECT_EQ(f.sh.sur.taskClass()[0], c.cls) << c.what;
    EXPECT_EQ(f.sh.sur.taskMark()[0], c.mark) << c.what;
    EXPECT_EQ(f.sh.sur.taskMode()[0], c.taskMode) << c.what;
    EXPECT_EQ(f.sh.sur.restartRequest()[0], c.restartAfter) << c.what;
    EXPECT_EQ(f.sh.sur.procedureFile().str(), Text<30>(c.procedureFile).str()) << c.what;
    EXPECT_EQ(f.sh.sur.taskProgram().str(), "VENTAS01") << c.what;
    EXPECT_EQ(f.sh.task.taskProgramName.str(), Text<30>("VENTAS01").str()) << c.what;
    EXPECT_EQ(f.sh.task.taskText.str(), Text<30>(std::string_view(c.text).substr(0, std::min<std::size_t>(30, c.text.size()))).str())
        << c.what;
  }
}

TEST(Directo, ProcedureFileWorkKeepsTheLastName) {
  ShellFixture f;
  f.sh.m.taskItem = "01";
  f.sh.m.taskRows[0] = taskRow("Uno                        PROCUNO", "P1", "", '0');
  directo(f.sh);
  EXPECT_EQ(f.sh.sur.procedureFile().str(), Text<30>("PROCUNO .PRG").str());
  f.sh.m.taskRows[0] = taskRow("Dos", "P2", "", '0');
  directo(f.sh);
  EXPECT_TRUE(f.sh.sur.procedureFile().blank());
  EXPECT_EQ(f.sh.task.procedureFileWork.str(), "PROCUNO .PRG");
  f.sh.m.taskRows[0] = taskRow("Tres                       XY", "P3", "", '0');
  directo(f.sh);
  EXPECT_EQ(f.sh.sur.procedureFile().str(), Text<30>("XY      .PRG").str());
}

TEST(Directo, APositionPastTheRowsReadsABlankRow) {
  for (const char* item : {"00", "11", "99"}) {
    ShellFixture f;
    for (auto& r : f.sh.m.taskRows) r = taskRow("Tarea", "PROG", "", '3');
    f.sh.m.taskItem = item;
    directo(f.sh);
    EXPECT_TRUE(f.sh.task.taskText.blank()) << item;
    EXPECT_EQ(f.sh.sur.taskMode()[0], '0') << item;
  }
}

// ---- CHAIN-PROG ---------------------------------------------------------------------------

struct ChainFixture : ShellFixture {
  std::vector<std::string> calls;  // what each call of the test module saw at 117-129
  ChainFixture() {
    sh.sur.paramFileName().set("PARAMET");
    {
      IndexedFile p(rt.names, 173, 0, 5);
      EXPECT_TRUE(p.open("PARAMET", OpenMode::Output).ok());
      p.close();
    }
    EXPECT_TRUE(sh.paramet.open("PARAMET", OpenMode::Input).ok());
    setTeclas(sh);
    rt.programs.registerBuiltin("MODPRUEB", [this](std::span<void*> args) {
      EXPECT_EQ(args.size(), 1u);
      char* rec = static_cast<char*>(args[0]);
      calls.emplace_back(rec + 116, 13);
      // What a module leaves in the record is seen by the shell.
      std::memcpy(rec + 48, "04", 2);  // LAST-TASK-ITEM
      rec[59] = '3';                   // RESTART-REQUEST
      rec[5351] = '#';                 // the record's last character
      return 7;
    });
  }
  void choose(std::string_view text, std::string_view program) {
    sh.task.taskText = text;
    sh.task.taskProgramName = program;
  }
};

TEST(ChainProg, TasksWithNothingToStart) {
  struct Case {
    const char* text;
    bool starts;
  } cases[] = {
      {"", false},
      {"No disponible", false},
      {"No disponible todavia", true},
      {" No disponible", true},
      {"no disponible", true},
  };
  for (const auto& c : cases) {
    ChainFixture f;
    f.choose(c.text, "MODPRUEB");
    chainProg(f.sh);
    EXPECT_EQ(f.calls.size(), c.starts ? 1u : 0u) << '"' << c.text << '"';
    EXPECT_TRUE(f.sh.paramet.isOpen()) << c.text;
  }
}

TEST(ChainProg, PrinterCodeAndName) {
  struct Case {
    std::uint8_t code;
    const char* name;
  } cases[] = {{0, "ANTES"}, {1, "PRN"}, {2, "LPT2"}, {3, "LPT3"}, {4, "COM"}, {5, "COM1"}, {6, "ANTES"}, {255, "ANTES"}};
  for (const auto& c : cases) {
    ChainFixture f;
    f.sh.sur.printerName().set("ANTES");
    f.sh.sur.printerCodeNew() = c.code;
    f.sh.sur.printerAuxNew() = 'x';
    f.choose("Tarea", "MODPRUEB");
    chainProg(f.sh);
    EXPECT_EQ(f.sh.sur.printerName().str(), Text<30>(c.name).str()) << int(c.code);
    EXPECT_EQ(f.sh.sur.printerCode(), c.code);
    EXPECT_EQ(f.sh.sur.printerAux(), 'x');
  }
}

TEST(ChainProg, CodeDigitsAreTheLastTwoDigits) {
  struct Case {
    std::uint8_t number;
    const char* digits;
  } cases[] = {{0, "00"}, {7, "07"}, {99, "99"}, {100, "00"}, {123, "23"}, {255, "55"}};
  for (const auto& c : cases) {
    ChainFixture f;
    f.sh.sur.numberCode() = c.number;
    f.choose("Tarea", "MODPRUEB");
    chainProg(f.sh);
    EXPECT_EQ(f.sh.sur.codeDigits().str(), c.digits) << int(c.number);
  }
}

TEST(ChainProg, ModuleIsCalledWithTheWholeRecordAndItsChangesAreSeen) {
  ChainFixture f;
  f.sh.sur.shellMark().set("X");
  f.sh.sur.taskProgram().set("MODPRUEB");
  f.rt.console.setMouse(true);
  f.choose("Tarea", "MODPRUEB      ");
  chainProg(f.sh);
  ASSERT_EQ(f.calls.size(), 1u);
  // 117-124 the program, 127 SHELL-MARK a space, 129 CALLED-BY-SHELL "S".
  EXPECT_EQ(f.calls[0], "MODPRUEB    S");
  EXPECT_EQ(f.sh.callStatus, 7);
  EXPECT_EQ(f.sh.sur.lastTaskItem().str(), "04");
  EXPECT_EQ(f.sh.sur.restartRequest()[0], '3');
  EXPECT_EQ(f.sh.sur.bytes[5351], '#');
  EXPECT_FALSE(f.console.mouseOn());  // released before the module ran
  EXPECT_TRUE(f.sh.paramet.isOpen());  // reopened so the task list can be read
  EXPECT_EQ(std::string(f.sh.fe.entry(kParametEntry).data(), 2), "00");
}

TEST(ChainProg, TheWindowFileIsClosedForTheModuleAndOpenedAgain) {
  ChainFixture f;
  openWindows(f.sh);
  const FileHandle before = f.sh.win.windowFileHandle;
  ASSERT_NE(before, kNoHandle);
  f.rt.screen.display(5, 5, "menu", kAttrNormal);
  bool presented = false;
  f.rt.programs.registerBuiltin("MODVISTA", [&](std::span<void*>) {
    presented = f.console.lastFrame() == f.rt.screen;
    return 0;
  });
  f.choose("Tarea", "MODVISTA");
  chainProg(f.sh);
  EXPECT_TRUE(presented);  // the module starts on the screen the user saw
  EXPECT_NE(f.rt.files.closeFile(before), kFileOk);  // closed by the start
  EXPECT_NE(f.sh.win.windowFileHandle, kNoHandle);
  EXPECT_NE(f.sh.win.windowFileHandle, before);
}

// A parameter file whose open failed (reported then) is not closed again into a second
// report ("Archivo no abierto"); the start goes on and the file is opened after the module.
TEST(ChainProg, AParameterFileThatIsNotOpenIsNotClosedAndTheStartGoesOn) {
  ChainFixture f;
  ASSERT_TRUE(f.sh.paramet.close().ok());
  f.choose("Tarea", "MODPRUEB");
  chainProg(f.sh);
  EXPECT_EQ(f.calls.size(), 1u);
  EXPECT_EQ(f.console.remaining(), 0u);
  EXPECT_TRUE(f.sh.paramet.isOpen());
  EXPECT_EQ(std::string(f.sh.fe.entry(kParametEntry).data(), 2), "00");
}

// Another user holds PARAMET past the lock wait when the module ends: the task list that
// follows meets it and reports it, once; opening the file again after the module neither
// waits nor reports. The next load after the lock reads the rows.
TEST(ChainProg, ALockOnTheParameterFileAfterTheModuleIsReportedOnceByTheTaskList) {
  ChainFixture f;
  writeParamet(f.rt.names, "PARAMET", {ParamRecord("Z3T11").at(20, "Tarea uno")});
  f.sh.paramet.setLockWait(200);
  f.sh.sur.lastAppLetter().set("T");
  f.sh.sur.lastSubItem().set("01");
  std::optional<OtherWriter> other;
  f.rt.programs.registerBuiltin("MODLOCK", [&](std::span<void*>) {
    other.emplace(f.dir.path() / "PARAMET");
    return 0;
  });
  f.choose("Tarea", "MODLOCK");
  chainProg(f.sh);  // a box here would want a key the script does not have
  EXPECT_FALSE(f.sh.paramet.isOpen());
  EXPECT_EQ(f.sh.paramet.lockWait(), 200);
  std::vector<std::string> boxes;
  f.console.then([&](const ScreenMemory& s) { boxes.push_back(s.lineText(15, 23, 29) + " " + s.lineText(17, 23, 29)); }).type("x");
  carga03(f.sh);
  EXPECT_EQ(boxes, (std::vector<std::string>{"9   065 PARAMET"}));
  other.reset();
  carga03(f.sh);
  EXPECT_EQ(f.sh.m.taskRows[0].str().substr(0, 9), "Tarea uno");
}

TEST(ChainProg, UnknownModuleIsNamedOnTheMessageLineAndAKeyIsAwaited) {
  ChainFixture f;
  f.choose("Tarea", "NOEXISTE");
  // F1 is evaluated (help: a key for its file report, one to leave it; then the same wait
  // again); Enter ends the wait.
  f.rt.screen.display(25, 1, "F1 Ayuda  F10 Salir", 0x70);  // the keys of the menu
  const std::string keysLine = f.rt.screen.lineBytes(25);
  f.console.then([&](const ScreenMemory& s) {
    EXPECT_EQ(s.cursorLine(), 24);  // the wait takes the last column of the message line
    EXPECT_EQ(s.cursorCol(), 80);
  });
  f.console.fkey(fkey::F1).enter().enter().enter();
  chainProg(f.sh);
  EXPECT_TRUE(f.calls.empty());
  EXPECT_EQ(f.line(24), "No existe  NOEXISTE" + std::string(61, ' '));
  EXPECT_EQ(f.rt.screen.lineBytes(25), keysLine);  // nothing ran on into line 25
  EXPECT_EQ(f.sh.m.helpTopic.str(), "0030");
  EXPECT_EQ(f.console.remaining(), 0u);
  EXPECT_EQ(f.sh.in.keyStatus.type, kTypeTerminator);
  EXPECT_TRUE(f.sh.paramet.isOpen());
  EXPECT_EQ(f.sh.task.execResult, 1);
  EXPECT_EQ(f.sh.task.commandLine.str(), Text<128>("NOEXISTE").str());
}

TEST(ChainProg, AnInvalidProgramNameIsNotFound) {
  for (const char* name : {"../ETC", "A/B", "$(ls)x"}) {
    ChainFixture f;
    f.choose("Tarea", name);
    f.console.enter();
    chainProg(f.sh);
    EXPECT_NE(f.sh.task.execResult, 0) << name;
    EXPECT_EQ(f.line(24, 1, 11), "No existe  ") << name;
  }
}

TEST(ChainProg, AModuleFoundButNotLoadableIsNamedOnTheMessageLine) {
  ChainFixture f;
  f.rt.programs.setModuleDirectory(std::string(VANTM_TEST_BINARY_DIR) + "/modules");
  f.choose("Tarea", "NOSYM");  // nosym.so exists but has no entry point
  f.console.enter();
  chainProg(f.sh);
  EXPECT_EQ(f.line(24, 1, 16), "No carga   NOSYM");
  EXPECT_EQ(f.console.remaining(), 0u);  // the key was waited for
  EXPECT_TRUE(f.sh.paramet.isOpen());
}

// The report of a module that cannot be started waits for its key however long it takes:
// none of its reads has the menus' time-out, which is in force again afterwards.
TEST(ChainProg, TheReportOfAModuleThatCannotStartWaitsWithoutATimeOut) {
  for (const char* name : {"NOEXISTE", "NOSYM"}) {
    ChainFixture f;
    f.rt.programs.setModuleDirectory(std::string(VANTM_TEST_BINARY_DIR) + "/modules");
    f.rt.entryTimeoutTenths = 900;
    f.choose("Tarea", name);
    f.console.enter();
    chainProg(f.sh);
    EXPECT_EQ(f.console.remaining(), 0u) << name;
    EXPECT_EQ(f.console.readTimeouts(), std::vector<int>({-1})) << name;
    EXPECT_EQ(f.rt.entryTimeoutTenths, 900) << name;
  }
}

}  // namespace
}  // namespace vantm::test
