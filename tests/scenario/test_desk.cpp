// The desk utilities on the scripted console: the calculator and calendar calls, the
// directory and copy dialogs, the version screen, the external command and the editor. Each
// routine is run on its own over a known screen; the tests look at what the dialog showed
// while it waited, at the files and directories, and at the screen put back afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "desk/desk.h"
#include "desk/desk_parts.h"
#include "input/key_eval.h"
#include "start/startup.h"
#include "support/fixture.h"
#include "support/paramet.h"

namespace vantm::test {
namespace {

namespace fs = std::filesystem;

class Desk : public ::testing::Test, public ShellFixture {
 protected:
  Desk() {
    setTeclas(sh);
    sh.sur.reminderTime().set("0000");
    sh.sur.diaryFileName().set("AG000000.DAT");
    // A module directory with nothing in it: only what a test registers can be called.
    fs::create_directories(dir.path() / "mods");
    rt.programs.setModuleDirectory((dir.path() / "mods").string());
    rt.programs.registerBuiltin("CALENDB", [this](std::span<void*> args) {
      ++diaryCalls;
      diarySawReminder.assign(static_cast<char*>(args[0]), 4);
      diarySawLine24 = rt.screen.lineText(24);
      diarySawCallStatus = sh.callStatus;
      if (diaryReturns) std::copy_n(diaryReturns, 4, static_cast<char*>(args[0]));
      return 0;
    });
    // A screen to come back to: a marked line 24 and a coloured cell in the box's place.
    rt.screen.display(1, 1, "MENU", 0x1E);
    rt.screen.display(10, 40, "fondo", 0x17);
    rt.screen.display(24, 1, "linea de mensajes", 0x30);
    before = rt.screen;
  }

  // Runs a routine; the script must not run out while it runs.
  void run(void (*routine)(Shell&)) {
    try {
      routine(sh);
    } catch (const EndOfInput&) {
      FAIL() << "the script ran out: the routine waited for more keys than expected";
    }
  }
  // Keeps a copy of the screen as the routine shows it at this point of the script.
  ScriptedConsole& snap(ScreenMemory& into) {
    return console.then([&into](const ScreenMemory& frame) { into = frame; });
  }
  // Lines 1-24 (cells and attributes) are as they were before the routine ran.
  void expectRestored() const {
    for (int r = 0; r < 24; ++r)
      for (int c = 0; c < 80; ++c) {
        ASSERT_EQ(rt.screen.charAt(r, c), before.charAt(r, c)) << "row " << r << " col " << c;
        ASSERT_EQ(rt.screen.attrAt(r, c), before.attrAt(r, c)) << "row " << r << " col " << c;
      }
  }
  // The test module that counts its calls since it was loaded, installed under `name`.
  void installCountingModule(const std::string& name) {
    fs::copy_file(std::string(VANTM_TEST_BINARY_DIR) + "/modules/testmod.so", dir.path() / "mods" / (name + ".so"));
  }
  static std::string text(const ScreenMemory& s, int l, int from, int to) { return s.lineText(l, from, to); }
  // A line of a box as it reads from column 13 to 65: the frame sides around `inside`.
  static std::string row(std::string inside) {
    inside.resize(51, ' ');
    return "║" + inside + "║";
  }

  ScreenMemory before;
  int diaryCalls = 0;
  std::string diarySawReminder, diarySawLine24;
  std::uint16_t diarySawCallStatus = 0;
  const char* diaryReturns = nullptr;
};

// ---- calculator and calendar ----

TEST_F(Desk, CalculatorIsLoadedAfreshEachTimeAndTheFunctionKeysSetUpAgain) {
  installCountingModule("calc");
  rt.keys.apply(0, kTypeFunction, 0, 55);  // as if the calculator had changed them
  for (int i = 0; i < 2; ++i) {
    run(rCalculadora);
    EXPECT_FALSE(rt.programs.loadFailed());
    // Released after its call: the next call finds it loaded afresh, its count at 1.
    EXPECT_EQ(rt.programs.call("CALC", {}), 1) << "after use " << i + 1;
    rt.programs.release("CALC");
  }
  EXPECT_TRUE(rt.keys.endsEntry(kTypeFunction, fkey::F9));
  EXPECT_TRUE(rt.keys.endsEntry(kTypeFunction, 54));
  EXPECT_TRUE(rt.keys.endsEntry(kTypeSpecial, skey::Up));
  expectRestored();
}

TEST_F(Desk, CalculatorThatCannotBeLoadedLeavesTheScreenAsItWas) {
  run(rCalculadora);
  EXPECT_TRUE(rt.programs.loadFailed());
  expectRestored();  // the message shows only until the restore
  EXPECT_EQ(sh.slots.screenSlot, 4);
}

TEST_F(Desk, CalendarPassesTheDiaryNameThenRunsTheDiaryFromNoReminder) {
  std::string seenName;
  bool cursorShownDuringCall = true;
  rt.programs.registerBuiltin("CALEND", [&](std::span<void*> args) {
    seenName.assign(static_cast<char*>(args[0]), 30);
    cursorShownDuringCall = rt.screen.cursorVisible();
    return 0;
  });
  sh.sur.reminderTime().set("1230");  // pending before: forgotten
  diaryReturns = "1415";
  run(rCalendario);
  EXPECT_EQ(seenName, "AG000000.DAT" + std::string(18, ' '));
  EXPECT_FALSE(cursorShownDuringCall);
  EXPECT_EQ(diaryCalls, 1);
  EXPECT_EQ(diarySawReminder, "0000");
  EXPECT_EQ(sh.sur.reminderTime().str(), "1415");  // what the diary left
  EXPECT_TRUE(rt.screen.cursorVisible());
  EXPECT_TRUE(console.mouseOn());
  expectRestored();
}

TEST_F(Desk, CalendarThatCannotBeLoadedSaysNoCargaAndTheDiaryRunsAnyway) {
  run(rCalendario);
  EXPECT_EQ(diaryCalls, 1);
  EXPECT_EQ(diarySawLine24, "No carga" + std::string(72, ' '));
  expectRestored();
}

TEST_F(Desk, CalendarIsLoadedAfreshEachTime) {
  installCountingModule("calend");
  run(rCalendario);
  run(rCalendario);
  EXPECT_EQ(diaryCalls, 2);
  EXPECT_EQ(diarySawCallStatus, 1);  // the calendar's count when the diary followed it
}

// ---- every dialog: no time-out while it waits, the screen put back ----

struct DialogCase {
  const char* name;
  void (*routine)(Shell&);
  int keys;  // Enter presses that take the dialog to its end by its shortest way
  friend void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }
};

class Dialogs : public Desk, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(Dialogs, WaitWithoutTimeOutAndPutTheCallersTimeOutAndScreenBack) {
  rt.entryTimeoutTenths = 600;  // the menus' idle time-out
  for (int i = 0; i < GetParam().keys; ++i) console.enter();
  run(GetParam().routine);
  EXPECT_EQ(console.remaining(), 0U);
  ASSERT_FALSE(console.readTimeouts().empty());
  for (int t : console.readTimeouts()) EXPECT_EQ(t, -1);
  EXPECT_EQ(rt.entryTimeoutTenths, 600);
  expectRestored();
}

INSTANTIATE_TEST_SUITE_P(Desk, Dialogs,
                         ::testing::Values(DialogCase{"Directories", rDirec, 1}, DialogCase{"Copy", rCopia, 1},
                                           DialogCase{"Version", rVersion, 1}, DialogCase{"ExternalCommand", rExec, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- directory maintenance ----

TEST_F(Desk, DirectoryBoxCellsAndColours) {
  const std::string deep = "ABCDEFGHIJ/KLMNOPQRST/UVWXYZ0123/LAST";  // 37 characters
  fs::create_directories(dir.path() / deep);
  fs::current_path(dir.path() / deep);
  ScreenMemory s;
  snap(s).enter();
  run(rDirec);

  const std::string top = "╔" + [] { std::string e; for (int i = 0; i < 51; ++i) e += "═"; return e; }() + "╗";
  const std::string bottom = "╚" + top.substr(3, top.size() - 6) + "╝";
  EXPECT_EQ(text(s, 6, 13, 65), top);
  EXPECT_EQ(text(s, 7, 13, 65), row(" Directorio actual C:\\ABCDEFGHIJ\\KLMNOPQRST\\UVWXYZ"));
  EXPECT_EQ(text(s, 7, 33, 35), "C:\\");
  EXPECT_EQ(text(s, 8, 13, 65), row(" Directorio      [        ]"));
  EXPECT_EQ(text(s, 9, 13, 65), row(""));
  EXPECT_EQ(text(s, 10, 13, 65), row(""));
  EXPECT_EQ(text(s, 11, 13, 65), row("  Crea  Borra  Actual  No" + std::string(14, ' ') + "[?]"));
  EXPECT_EQ(text(s, 11, 53, 55), "[?]");
  EXPECT_EQ(text(s, 12, 13, 65), row(""));
  EXPECT_EQ(text(s, 13, 13, 65), bottom);
  for (int l = 6; l <= 13; ++l)
    for (int c = 13; c <= 65; ++c) ASSERT_EQ(s.attrAt(l - 1, c - 1), kDeskBoxAttr) << l << "/" << c;
  for (int l = 7; l <= 13; ++l) EXPECT_EQ(s.attrAt(l - 1, 65), 0x00) << "shadow line " << l;
  for (int c = 14; c <= 66; ++c) EXPECT_EQ(s.attrAt(13, c - 1), 0x00) << "shadow column " << c;
  EXPECT_EQ(s.attrAt(5, 65), before.attrAt(5, 65));   // no shadow beside the top edge
  EXPECT_EQ(s.attrAt(13, 12), before.attrAt(13, 12));  // nor under the first column
  EXPECT_EQ(s.cursorLine(), 11);
  EXPECT_EQ(s.cursorCol(), 54);
  EXPECT_EQ(text(s, 24, 1, 80), std::string(80, ' '));  // the message line cleared
  // All of the directory is kept, for "Actual" to work on.
  EXPECT_EQ(sh.pathName().str(), "ABCDEFGHIJ\\KLMNOPQRST\\UVWXYZ0123\\LAST" + std::string(33, ' '));
  expectRestored();
}

struct ChoiceCase {
  const char* name;
  const char* keys;       // the choice, then the name typed (Enter follows when not empty)
  bool nameEntered;       // the name entry took place
  bool nuevoExists;       // "NUEVO" exists afterwards
  bool viejoExists;       // "VIEJO" exists afterwards
  friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

class DirectoryChoices : public Desk, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DirectoryChoices, OnlyCapitalsActAndNoOrQuestionMarkLeave) {
  fs::create_directory(dir.path() / "VIEJO");
  const ChoiceCase& c = GetParam();
  const std::string keys = c.keys;
  console.type(keys.substr(0, 1));
  const std::string name = keys.substr(1);
  if (!name.empty()) console.type(name).enter();
  run(rDirec);
  EXPECT_EQ(console.remaining() == 0, c.nameEntered || name.empty());
  EXPECT_EQ(fs::exists(dir.path() / "NUEVO"), c.nuevoExists);
  EXPECT_EQ(fs::exists(dir.path() / "VIEJO"), c.viejoExists);
  EXPECT_EQ(fs::current_path(), dir.path());
  expectRestored();
}

INSTANTIATE_TEST_SUITE_P(
    Desk, DirectoryChoices,
    ::testing::Values(ChoiceCase{"CreateC", "CNUEVO", true, true, true},
                      ChoiceCase{"DeleteB", "BVIEJO", true, false, false},
                      ChoiceCase{"LowerCaseCEntersTheNameAndCreatesNothing", "cNUEVO", true, false, true},
                      ChoiceCase{"LowerCaseBEntersTheNameAndDeletesNothing", "bVIEJO", true, false, true},
                      ChoiceCase{"LowerCaseAIsNotActual", "aNUEVO", true, false, true},
                      ChoiceCase{"OtherLetterEntersTheNameOnly", "XNUEVO", true, false, true},
                      ChoiceCase{"CapitalNLeaves", "NNUEVO", false, false, true},
                      ChoiceCase{"SmallNLeaves", "nNUEVO", false, false, true},
                      ChoiceCase{"SpaceLeaves", " NUEVO", false, false, true},
                      ChoiceCase{"QuestionMarkLeaves", "?NUEVO", false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Desk, CreateFailureLooksLikeSuccess) {
  fs::create_directory(dir.path() / "NUEVO");
  console.type("C").type("NUEVO").enter();
  run(rDirec);
  EXPECT_TRUE(fs::is_directory(dir.path() / "NUEVO"));
  expectRestored();
}

TEST_F(Desk, ActualWithTheNameUnchangedPassesWhatWasReadAsItWas) {
  // The directory read is "SUB", without drive or leading "\": changed to as it stands, it
  // names SUB below the current directory.
  fs::create_directories(dir.path() / "SUB" / "SUB");
  fs::current_path(dir.path() / "SUB");
  ScreenMemory s;
  console.type("A");
  snap(s).enter();
  run(rDirec);
  EXPECT_EQ(text(s, 9, 15, 57), "Directorio [SUB                           ]");
  EXPECT_EQ(s.attrAt(8, 14), kDeskBoxAttr);
  EXPECT_EQ(s.cursorLine(), 9);
  EXPECT_EQ(s.cursorCol(), 27);
  EXPECT_EQ(fs::current_path(), dir.path() / "SUB" / "SUB");
  expectRestored();
}

TEST_F(Desk, ActualTypedFromTheRootChangesThere) {
  fs::create_directories(dir.path() / "OTRO");
  fs::create_directories(dir.path() / "SUB");
  fs::current_path(dir.path() / "SUB");
  console.type("A").type("\\OTRO").enter();
  run(rDirec);
  EXPECT_EQ(fs::current_path(), dir.path() / "OTRO");
}

TEST_F(Desk, DeleteOfTheCurrentDirectoryLeavesItAndTheBoxShowsItAgain) {
  fs::create_directories(dir.path() / "VACIO");
  fs::current_path(dir.path() / "VACIO");
  ScreenMemory s;
  console.type("B").type(".").enter();
  run(rDirec);
  EXPECT_TRUE(fs::is_directory(dir.path() / "VACIO"));
  snap(s).enter();
  run(rDirec);
  EXPECT_EQ(text(s, 7, 33, 41), "C:\\VACIO ");
}

TEST_F(Desk, DirectoryLongerThanTheFieldShowsItsEnd) {
  // 99 characters below the drive's root: PATH-NAME holds the last 70, the box 28 of them.
  std::string deep;
  for (int i = 0; i < 9; ++i) deep += (deep.empty() ? "" : "/") + std::string(10, static_cast<char>('A' + i));
  ASSERT_EQ(deep.size(), 98u);
  fs::create_directories(dir.path() / deep);
  fs::current_path(dir.path() / deep);
  std::string dos = deep;
  for (char& ch : dos)
    if (ch == '/') ch = '\\';
  ScreenMemory s;
  snap(s).enter();
  run(rDirec);
  EXPECT_EQ(sh.pathName().str(), dos.substr(dos.size() - 70));
  EXPECT_EQ(text(s, 7, 33, 63), "C:\\" + dos.substr(dos.size() - 70, 28));
}

TEST_F(Desk, KeyServedByTheEvaluationReturnsToTheSameEntry) {
  int calc = 0;
  rt.programs.registerBuiltin("CALC", [&](std::span<void*>) { return ++calc; });
  sh.desk.newDirectory = "";
  console.type("C").fkey(fkey::F9).type("NUEVO").enter();
  run(rDirec);
  EXPECT_EQ(calc, 1);
  EXPECT_TRUE(fs::is_directory(dir.path() / "NUEVO"));
  EXPECT_EQ(sh.desk.newDirectory.str(), "NUEVO   ");  // kept for the next use
}

// ---- file copy ----

TEST_F(Desk, CopyBoxCellsAndColours) {
  ScreenMemory s;
  snap(s).enter();
  run(rCopia);
  EXPECT_EQ(text(s, 7, 13, 65), row(""));
  EXPECT_EQ(text(s, 8, 13, 65), row(" Archivo Origen  [" + std::string(30, ' ') + "]"));
  EXPECT_EQ(text(s, 8, 31, 31), "[");
  EXPECT_EQ(text(s, 8, 62, 62), "]");
  EXPECT_EQ(text(s, 9, 13, 65), row(" Archivo Destino [" + std::string(30, ' ') + "]"));
  EXPECT_EQ(text(s, 10, 13, 65), row(""));
  EXPECT_EQ(text(s, 11, 13, 65), row(" Archivo del Sistema ? <s/n> ... [ ]"));
  EXPECT_EQ(text(s, 11, 47, 49), "[ ]");
  EXPECT_EQ(text(s, 12, 13, 65), row(""));
  EXPECT_EQ(text(s, 6, 13, 14), "╔═");
  EXPECT_EQ(text(s, 13, 64, 65), "═╝");
  for (int l = 6; l <= 13; ++l)
    for (int c = 13; c <= 65; ++c) ASSERT_EQ(s.attrAt(l - 1, c - 1), kDeskBoxAttr) << l << "/" << c;
  for (int l = 7; l <= 13; ++l) EXPECT_EQ(s.attrAt(l - 1, 65), 0x00);
  for (int c = 14; c <= 66; ++c) EXPECT_EQ(s.attrAt(13, c - 1), 0x00);
  EXPECT_EQ(text(s, 24, 1, 80), "[ ] cancela" + std::string(69, ' '));
  EXPECT_EQ(s.cursorLine(), 8);
  EXPECT_EQ(s.cursorCol(), 32);
  expectRestored();
}

class Copy : public Desk {
 protected:
  Copy() {
    dir.write("VENTAS.DAT", "datos de ventas");
    dir.write("VENTAS.IDX", "indice de ventas");
    dir.write("NOTAS.TXT", "notas");
  }
  // Source, Enter, target, Enter, system-file answer (Enter keeps it), confirmation.
  void names(const std::string& source, const std::string& target) {
    console.type(source).enter().type(target).enter();
  }
  bool exists(const std::string& rel) const { return fs::exists(dir.path() / rel); }
};

TEST_F(Copy, SystemFileCopiesTheDataThenTheIndexPart) {
  for (const char* source : {"VENTAS", "VENTAS.XYZ"}) {
    SCOPED_TRACE(source);
    sh.pathName().set("");
    sh.desk.copyTarget = "";
    fs::remove(dir.path() / "COPIA.DAT");
    fs::remove(dir.path() / "COPIA.IDX");
    names(source, "COPIA");
    console.enter().enter();  // system file "S" as it starts; confirmation "S"
    run(rCopia);
    EXPECT_EQ(dir.read("COPIA.DAT"), "datos de ventas");
    EXPECT_EQ(dir.read("COPIA.IDX"), "indice de ventas");
    EXPECT_FALSE(exists("COPIA"));
    // Both names are left as the index part's.
    EXPECT_EQ(sh.pathName().str().substr(0, 11), "VENTAS.IDX ");
    EXPECT_EQ(sh.desk.copyTarget.str().substr(0, 10), "COPIA.IDX ");
    expectRestored();
  }
}

struct ConfirmCase {
  const char* name;
  const char* systemFile;  // typed into the system-file answer
  const char* confirm;     // typed into the confirmation
  bool plainCopy;          // NOTAS.TXT copied to COPIA.TXT
  friend void PrintTo(const ConfirmCase& c, std::ostream* os) { *os << c.name; }
};

class CopyAnswers : public Copy, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(CopyAnswers, PlainCopyAndConfirmation) {
  names("NOTAS.TXT", "COPIA.TXT");
  console.type(GetParam().systemFile).type(GetParam().confirm);
  run(rCopia);
  EXPECT_EQ(exists("COPIA.TXT"), GetParam().plainCopy);
  if (GetParam().plainCopy) EXPECT_EQ(dir.read("COPIA.TXT"), "notas");
  EXPECT_FALSE(exists("COPIA.DAT"));
  EXPECT_EQ(sh.desk.systemFile, GetParam().systemFile[0]);  // kept for the next use
}

INSTANTIATE_TEST_SUITE_P(Copy, CopyAnswers,
                         ::testing::Values(ConfirmCase{"NotSystemFileCopiesTheNamesAsTyped", "N", "S", true},
                                           ConfirmCase{"LowerCaseSIsNotTheSystemFile", "s", "S", true},
                                           ConfirmCase{"LowerCaseCConfirms", "N", "c", true},
                                           ConfirmCase{"AnyOtherAnswerConfirms", "N", "x", true},
                                           ConfirmCase{"CapitalCCancels", "N", "C", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Copy, NoGoesBackToTheNamesKeepingThemAndRewritesElevenColumns) {
  ScreenMemory s;
  names("NOTAS.TXT", "COPIA.TXT");
  console.type("N").type("N");  // not a system file; "N" to the confirmation
  snap(s).enter().enter().enter().type("S");  // the same names, answer kept, confirmed
  run(rCopia);
  EXPECT_EQ(text(s, 24, 1, 36), "[ ] cancela<Si  No  Cancela> ... [N]");
  EXPECT_EQ(text(s, 8, 32, 61), "NOTAS.TXT" + std::string(21, ' '));
  EXPECT_EQ(text(s, 9, 32, 61), "COPIA.TXT" + std::string(21, ' '));
  EXPECT_EQ(text(s, 11, 48, 48), "N");
  EXPECT_EQ(dir.read("COPIA.TXT"), "notas");
  expectRestored();
}

TEST_F(Copy, ConfirmationPositionAndDefaultAnswer) {
  ScreenMemory s;
  names("NOTAS.TXT", "COPIA.TXT");
  console.type("N");
  snap(s).enter();
  run(rCopia);
  EXPECT_EQ(text(s, 24, 1, 36), "Confirma ? <Si  No  Cancela> ... [S]");
  EXPECT_EQ(s.cursorLine(), 24);
  EXPECT_EQ(s.cursorCol(), 35);
  EXPECT_EQ(dir.read("COPIA.TXT"), "notas");
}

TEST_F(Copy, EmptyTargetCancels) {
  console.type("NOTAS.TXT").enter().enter();
  run(rCopia);
  EXPECT_EQ(console.remaining(), 0U);
  EXPECT_FALSE(exists("COPIA.TXT"));
  expectRestored();
}

TEST_F(Copy, SourceShowsTheNameLeftByTheLastUser) {
  ScreenMemory s;
  sh.pathName().set("CESPCOM.SIF");
  snap(s).enter();  // the name as it was
  console.enter();  // a blank target cancels
  run(rCopia);
  EXPECT_EQ(text(s, 8, 32, 61), "CESPCOM.SIF" + std::string(19, ' '));
}

TEST_F(Copy, CopyThatFailsSaysWhatAndWhereWaitsForAKeyAndKeepsTheTarget) {
  ASSERT_EQ(::mkfifo((dir.path() / "TUBO").c_str(), 0666), 0);
  dir.write("COPIA.TXT", "lo que habia");
  struct Case {
    const char* source;
    const char* said;
  } cases[] = {
      {"TUBO", "No se copio, no es un archivo: TUBO en COPIA.TXT"},
      {"NADA.TXT", "No se copio, no existe: NADA.TXT en COPIA.TXT"},
      {"COPIA.TXT", "No se copio, es el mismo archivo: COPIA.TXT en COPIA.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    sh.pathName().set("");
    sh.desk.copyTarget = "";
    ScreenMemory s;
    names(c.source, "COPIA.TXT");
    console.type("N").enter();  // a plain copy, confirmed
    snap(s).type("x");          // the key that goes on
    run(rCopia);
    EXPECT_EQ(console.remaining(), 0U);
    EXPECT_EQ(text(s, 24, 1, 78), Text<78>(c.said).str());
    EXPECT_EQ(s.cursorLine(), 24);
    EXPECT_EQ(s.cursorCol(), 79);
    EXPECT_EQ(dir.read("COPIA.TXT"), "lo que habia");
    expectRestored();
  }
}

// A large file takes a while: while each copy runs, the message line says which.
TEST_F(Copy, EachCopyUnderWaySaysSoOnTheMessageLine) {
  std::vector<std::string> shown;
  console.watch([&](const ScreenMemory& f) {
    const std::string l = f.lineText(24, 1, 79);
    if (l.rfind("Copiando", 0) == 0 && (shown.empty() || shown.back() != l)) shown.push_back(l);
  });
  names("VENTAS", "COPIA");
  console.enter().enter();  // system file "S"; confirmed
  run(rCopia);
  EXPECT_EQ(shown, (std::vector<std::string>{Text<79>("Copiando VENTAS.DAT en COPIA.DAT").str(),
                                             Text<79>("Copiando VENTAS.IDX en COPIA.IDX").str()}));
  expectRestored();
}

TEST_F(Copy, SystemFileCopyReportsEachPartThatFailsAndStillCopiesTheOther) {
  dir.write("SOLO.IDX", "solo el indice");
  ScreenMemory dat;
  names("SOLO", "OTRO");
  console.enter().enter();  // system file "S"; confirmed
  snap(dat).type("x");
  run(rCopia);
  EXPECT_EQ(console.remaining(), 0U);
  EXPECT_EQ(text(dat, 24, 1, 40), "No se copio, no existe: SOLO.DAT en OTRO");
  EXPECT_EQ(dir.read("OTRO.IDX"), "solo el indice");
  EXPECT_FALSE(exists("OTRO.DAT"));
  expectRestored();
}

// ---- names outside ASCII: every service spells them for the host the same way ----

struct HostNameCase {
  const char* name;
  void (*routine)(Shell&);
  const char* keys;  // typed into the dialog, code page 437; "|" is Enter
  const char* host;  // the host entry made
  friend void PrintTo(const HostNameCase& c, std::ostream* os) { *os << c.name; }
};

class HostNames : public Desk, public ::testing::WithParamInterface<HostNameCase> {};

TEST_P(HostNames, CodePage437LettersReachTheHostInUtf8) {
  dir.write("NOTAS.TXT", "notas");
  const std::string keys = GetParam().keys;
  std::size_t from = 0;
  for (std::size_t bar; (bar = keys.find('|', from)) != std::string::npos; from = bar + 1)
    console.type(keys.substr(from, bar - from)).enter();
  console.type(keys.substr(from));
  run(GetParam().routine);
  EXPECT_TRUE(fs::exists(dir.path() / GetParam().host));
  // Nothing else was made under another spelling.
  int made = 0;
  for (const auto& e : fs::directory_iterator(dir.path()))
    made += e.path().filename() != "NOTAS.TXT" && e.path().filename() != "mods" ? 1 : 0;
  EXPECT_EQ(made, 1);
  EXPECT_EQ(console.remaining(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Desk, HostNames,
    ::testing::Values(HostNameCase{"CopyEnye", rCopia, "NOTAS.TXT|A\xA4O.TXT|NS", "AñO.TXT"},
                      HostNameCase{"CopyAccents", rCopia, "NOTAS.TXT|CAF\x82\x80.TXT|NS", "CAFéÇ.TXT"},
                      HostNameCase{"DirectoryEnye", rDirec, "CA\xA4O|", "AñO"},
                      HostNameCase{"DirectoryAccents", rDirec, "CCAF\x82\x80|", "CAFéÇ"},
                      HostNameCase{"CommandEnye", rExec, "touch A\xA4O.TXT|x", "AñO.TXT"},
                      HostNameCase{"CommandAccents", rExec, "mkdir CAF\x82\x80|x", "CAFéÇ"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the extension scan ----

struct ScanCase {
  const char* name;
  std::string before;
  const char* ext;
  std::string after;
  friend void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }
};

class ExtensionScan : public Desk, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ExtensionScan, WritesTheExtensionFromTheFirstDotOrSpace) {
  sh.desk.copyWork = GetParam().before;
  extensionScan(sh, GetParam().ext);
  EXPECT_EQ(sh.desk.copyWork.str(), Text<70>(GetParam().after).str());
  EXPECT_EQ(sh.desk.copyExtension.str(), GetParam().ext);
}

const std::string k27(27, 'A');
const std::string k30(30, 'B');

INSTANTIATE_TEST_SUITE_P(
    Copy, ExtensionScan,
    ::testing::Values(ScanCase{"NoExtension", "VENTAS", ".DAT", "VENTAS.DAT"},
                      ScanCase{"OtherExtension", "VENTAS.XYZ", ".DAT", "VENTAS.DAT"},
                      ScanCase{"DotOfAParentDirectory", "..\\VENTAS", ".DAT", ".DATENTAS"},
                      ScanCase{"DotInADirectoryName", "DIR.X\\VENTAS", ".IDX", "DIR.IDXENTAS"},
                      ScanCase{"LongerTrailingPartSurvivesDat", "VENTAS.DATOS", ".DAT", "VENTAS.DATOS"},
                      ScanCase{"LongerTrailingPartSurvivesIdx", "VENTAS.DATOS", ".IDX", "VENTAS.IDXOS"},
                      ScanCase{"DotAtPosition28", k27 + ".XYZW", ".DAT", k27 + ".DAZW"},
                      ScanCase{"DotAtPosition29", k27 + "A.XYZ", ".DAT", k27 + "A.DYZ"},
                      ScanCase{"DotAtPosition30", k27 + "AA.XY", ".DAT", k27 + "AA.XY"},
                      ScanCase{"SpaceAtPosition30", k27 + "AA XY", ".DAT", k27 + "AA.XY"},
                      ScanCase{"NeitherInThirtyPositions", k30 + ".XYZ", ".DAT", k30 + ".XYZ"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Copy, NameWithoutDotOrSpaceInThirtyPositionsIsCopiedTwiceUnderItsOwnName) {
  const std::string longName(30, 'L');
  dir.write(longName + ".X", "largo");
  names(longName + ".X", "DESTINO.X");
  console.enter().enter();
  run(rCopia);
  // The target's scan wrote ".DAT" then ".IDX" at its dot; the source kept its name.
  EXPECT_EQ(dir.read("DESTINO.DAT"), "largo");
  EXPECT_EQ(dir.read("DESTINO.IDX"), "largo");
  EXPECT_EQ(sh.pathName().str().substr(0, 33), longName + ".X ");
}

// ---- version screen ----

TEST_F(Desk, VersionNumberOverTheScreenAndTheWaitAtTheLastButOneCell) {
  ScreenMemory s;
  snap(s).type("x");
  run(rVersion);
  EXPECT_EQ(text(s, 10, 33, 35), "1.3");
  for (int c = 33; c <= 35; ++c) EXPECT_EQ(s.attrAt(9, c - 1), 0x2F);
  EXPECT_NE(s.attrAt(9, 35), 0x2F);
  EXPECT_EQ(s.cursorLine(), 24);
  EXPECT_EQ(s.cursorCol(), 79);
  EXPECT_EQ(sh.m.helpTopic, "0145");
  EXPECT_EQ(sh.pathName().str(), "VERSION.SIF" + std::string(59, ' '));
  expectRestored();
}

TEST_F(Desk, VersionScreenFromTheInstallationsScreenFile) {
  const std::string sif = std::string(VANTM_TEST_BINARY_DIR) + "/demo-install/VANT/SIF/VERSION.SIF";
  ASSERT_TRUE(fs::exists(sif)) << sif;
  fs::copy_file(sif, dir.path() / "VERSION.SIF");
  ScreenMemory s;
  snap(s).enter();
  run(rVersion);
  EXPECT_EQ(text(s, 10, 33, 35), "1.3");
  EXPECT_EQ(s.attrAt(9, 32), 0x2F);
  EXPECT_NE(text(s, 3, 13, 68), before.lineText(3, 13, 68));  // the picture was shown
  expectRestored();
}

TEST_F(Desk, KeyServedByTheEvaluationLeadsBackIntoTheVersionWait) {
  int calc = 0;
  rt.programs.registerBuiltin("CALC", [&](std::span<void*>) { return ++calc; });
  ScreenMemory s;
  console.fkey(fkey::F9);
  snap(s).enter();
  run(rVersion);
  EXPECT_EQ(calc, 1);
  EXPECT_EQ(text(s, 10, 33, 35), "1.3");  // the calculator put the version screen back
  EXPECT_EQ(console.remaining(), 0U);
  // The calculator's own save of slot 4 leaves the version's save alone: the menu screen
  // comes back whole when the version screen ends.
  expectRestored();
}

// ---- external command ----

TEST_F(Desk, BlankCommandRunsNothingAndDoesNotPause) {
  ScreenMemory s;
  snap(s).enter();
  run(rExec);
  EXPECT_EQ(console.suspends(), 0);
  EXPECT_EQ(console.remaining(), 0U);
  EXPECT_EQ(s.cursorLine(), 8);
  EXPECT_EQ(s.cursorCol(), 24);
  EXPECT_EQ(text(s, 24, 1, 79), std::string(79, ' '));
  EXPECT_EQ(sh.pathName().str(), "CESPCOM.SIF" + std::string(59, ' '));
  expectRestored();
}

TEST_F(Desk, TypedCommandRunsWithTheConsoleHandedOverThenPauses) {
  ScreenMemory s;
  console.type("echo hola > SALIDA.TXT").enter();
  snap(s).type("x");
  run(rExec);
  EXPECT_EQ(dir.read("SALIDA.TXT"), "hola\n");
  EXPECT_EQ(console.log(), (std::vector<std::string>{"suspend", "resume"}));
  EXPECT_EQ(sh.task.execResult, 0);
  EXPECT_EQ(s.cursorLine(), 24);
  EXPECT_EQ(s.cursorCol(), 70);
  EXPECT_EQ(text(s, 24, 1, 15), std::string(15, ' '));  // no failure text
  EXPECT_EQ(sh.task.commandLine.str().substr(0, 23), "echo hola > SALIDA.TXT ");  // kept
  expectRestored();
}

TEST_F(Desk, CommandLongerThanTheLineScrollsInItsWindow) {
  const std::string cmd = "echo " + std::string(70, 'x') + " > LARGO.TXT";  // 87 characters
  console.type(cmd).enter().enter();
  run(rExec);
  EXPECT_EQ(dir.read("LARGO.TXT"), std::string(70, 'x') + "\n");
}

TEST_F(Desk, CommandThatCannotBeRunIsReportedWithItsText) {
  rt.commands.setShellForTesting("/nonexistent/sh");
  ScreenMemory s;
  console.type("dir").enter();
  snap(s).type("x");
  run(rExec);
  EXPECT_NE(sh.task.execResult, 0);
  EXPECT_EQ(text(s, 24, 1, 20), "No se ejecuto  dir  ");
  EXPECT_EQ(s.cursorLine(), 24);
  EXPECT_EQ(s.cursorCol(), 70);
  expectRestored();
}

TEST_F(Desk, FailureTextOfALongCommandStopsAtTheEndOfTheMessageLine) {
  rt.screen.display(25, 1, "F1 Ayuda  F6 Escritorio  F9 Calculadora", 0x70);  // the keys line
  const ScreenMemory keysLine = rt.screen;
  rt.commands.setShellForTesting("/nonexistent/sh");
  const std::string cmd = "echo " + std::string(70, 'z');  // 75 characters
  ScreenMemory s;
  console.type(cmd).enter();
  snap(s).type("x");
  run(rExec);
  // Columns 16-80 hold the first 65 characters; the pause's cell at 70 shows its answer.
  EXPECT_EQ(text(s, 24, 16, 69), cmd.substr(0, 54));
  EXPECT_EQ(text(s, 24, 71, 80), cmd.substr(55, 10));
  EXPECT_EQ(rt.screen.lineBytes(25), keysLine.lineBytes(25));
  for (int c = 0; c < 80; ++c) ASSERT_EQ(rt.screen.attrAt(24, c), keysLine.attrAt(24, c)) << c;
}

// ---- editor ----

class Editor : public Desk {
 protected:
  void paramet(const std::vector<ParamRecord>& recs) {
    writeParamet(rt.names, "PARAMET", recs);
    ASSERT_TRUE(sh.paramet.open("PARAMET", OpenMode::Input).ok());
  }
  std::string commandSent() const { return rt.commands.commandLine(); }
};

TEST_F(Editor, ZcediProgramFieldWithArgumentsStartsAsTheCommandLine) {
  paramet({ParamRecord("ZCEDI").at(20, "echo editado > EDIT.TXT").at(55, "NOT PART OF IT")});
  run(rEditor);
  EXPECT_EQ(dir.read("EDIT.TXT"), "editado\n");
  EXPECT_EQ(commandSent(), "echo editado > EDIT.TXT" + std::string(105, ' '));
  EXPECT_EQ(sh.fe.entry(kParametEntry), (StatusPair{'0', '0'}));
  EXPECT_EQ(console.suspends(), 1);
  expectRestored();
}

TEST_F(Editor, WithoutZcediTheDefaultEditorIsStarted) {
  rt.commands.setShellForTesting("/bin/true");
  paramet({ParamRecord("PERCO")});
  run(rEditor);
  EXPECT_EQ(commandSent(), "KTWEDIT" + std::string(121, ' '));
  EXPECT_EQ(sh.fe.entry(kParametEntry)[0], '2');
  EXPECT_EQ(console.suspends(), 1);
  expectRestored();
}

TEST_F(Editor, BlankProgramFieldGivesABlankCommandLineAndNothingIsReported) {
  paramet({ParamRecord("ZCEDI")});
  run(rEditor);
  EXPECT_EQ(commandSent(), std::string(128, ' '));
  EXPECT_NE(sh.task.execResult, 0);  // the service was called and ran nothing
  expectRestored();
}

TEST_F(Editor, ReadErrorIsReportedThenTheDefaultEditorStarts) {
  rt.commands.setShellForTesting("/bin/true");
  // The parameter file is not open: the read fails with an error status.
  sh.par.paramRecord = "Z3T11   some task record read before";
  console.type("x");  // the key that closes the error report
  run(rEditor);
  EXPECT_GE(sh.fe.entry(kParametEntry)[0], '3');
  EXPECT_EQ(console.remaining(), 0U);
  EXPECT_EQ(commandSent(), "KTWEDIT" + std::string(121, ' '));
  expectRestored();
}

TEST(DemoParamet, ZcediStartsTheUsersEditorThroughTheCommandInterpreter) {
  const std::string path = std::string(VANTM_TEST_BINARY_DIR) + "/demo-install";
  ASSERT_TRUE(fs::exists(path + "/PARAMET")) << path;
  DosNames names;
  names.mapDrive('C', path);
  IndexedFile f(names, 173, 0, 5);
  ASSERT_TRUE(f.open(path + "/PARAMET", OpenMode::Input).ok());
  std::string rec = "ZCEDI" + std::string(168, ' ');
  ASSERT_TRUE(f.read(rec.data()).ok());
  EXPECT_EQ(rec.substr(19, 35), "${VISUAL:-${EDITOR:-vi}}" + std::string(11, ' '));
}

// ---- from the menu ----

class DeskFromTheMenu : public Desk {
 protected:
  DeskFromTheMenu() { writeParamet(rt.names, "PARAMET", {ParamRecord("PERCO").packed(73, 60)}); }
  int runShell() {
    StartupRecord rec = defaultStartupRecord();
    try {
      return vantmMain(sh, rec.data());
    } catch (const EndOfInput&) {
      return -1;
    }
  }
};

TEST_F(DeskFromTheMenu, DirectoryDialogWaitsWithoutTheMenusTimeOutAndTheMenuGetsItBack) {
  ScreenMemory s;
  int dialogTimeout = 0;
  console.type("u").special(skey::Down);  // the utilities pull-down at item 1
  for (int i = 0; i < 5; ++i) console.special(skey::Down);
  console.enter();  // " Directorios"
  console.then([&](const ScreenMemory& frame) {
    s = frame;
    dialogTimeout = console.readTimeouts().back();  // the read that waits for the choice
  });
  console.enter();  // the choice "?" leaves
  runShell();
  EXPECT_EQ(text(s, 11, 14, 38), "  Crea  Borra  Actual  No");
  EXPECT_EQ(dialogTimeout, -1);
  EXPECT_EQ(console.readTimeouts().back(), 600);  // the menu wait after the dialog
  EXPECT_EQ(rt.entryTimeoutTenths, 600);
}

}  // namespace
}  // namespace vantm::test
