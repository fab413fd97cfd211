// Programs called by name: shared objects of the module directory and built-ins, the
// load-failure indication, release, look-up, and the host table modules work through.
#include "programs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "clock.h"
#include "module_host.h"
#include "runtime.h"
#include "scripted_console.h"

namespace vantm {
namespace {

namespace fs = std::filesystem;

const std::string kModules = std::string(VANTM_TEST_BINARY_DIR) + "/modules";

// A start-up record: 5352 characters, spaces unless a test sets a field.
struct Record {
  std::array<char, 5352> c{};
  Record() { c.fill(' '); }
  void set(int pos, std::string_view v) { std::copy(v.begin(), v.end(), c.begin() + (pos - 1)); }
  std::string at(int pos, int n) const { return std::string(c.data() + pos - 1, static_cast<std::size_t>(n)); }
  void* ptr() { return c.data(); }
};

// A scratch directory, removed at the end of the test.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "vantm-programs-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

class ProgramsTest : public ::testing::Test {
 protected:
  ProgramsTest() { programs.setModuleDirectory(kModules); }
  int call(std::string_view name, Record& r) {
    void* args[] = {r.ptr()};
    return programs.call(name, args);
  }
  Programs programs;
};

TEST_F(ProgramsTest, ModuleChangesTheCallersRecordAndKeepsItsStateUntilReleased) {
  Record r;
  EXPECT_EQ(call("TESTMOD", r), 1);
  EXPECT_FALSE(programs.loadFailed());
  EXPECT_EQ(r.at(1, 3), "OK ");  // the module wrote into the caller's record

  Record again;
  EXPECT_EQ(call("TESTMOD", again), 2);  // same loaded copy: its static counter went on
  EXPECT_EQ(call("TESTMOD", again), 3);

  programs.release("TESTMOD");
  EXPECT_EQ(call("TESTMOD", again), 1);  // loaded afresh: static data back to its start
  EXPECT_FALSE(programs.loadFailed());

  programs.release("NOT-LOADED");  // releasing what was never loaded is harmless
  programs.release("../x");
}

TEST_F(ProgramsTest, NameIsMatchedWithoutRegardToCaseAndEndsAtItsFirstSpace) {
  Record r;
  for (std::string_view name : {"testmod", "TestMod", "TESTMOD                       ", "TESTMOD PARAM", "  testmod"}) {
    SCOPED_TRACE(std::string(name));
    programs.clearLoadFailure();
    EXPECT_GT(call(name, r), 0);
    EXPECT_FALSE(programs.loadFailed()) << programs.lastLoadError();
    EXPECT_TRUE(programs.exists(name));
  }
  // All of them are one program: one counter.
  EXPECT_EQ(call("testmod", r), 6);
}

TEST_F(ProgramsTest, MissingProgramSetsTheLoadFailureAndCallsNothing) {
  Record r;
  EXPECT_EQ(call("NOSUCHMOD", r), 0);
  EXPECT_TRUE(programs.loadFailed());
  EXPECT_NE(programs.lastLoadError().find("NOSUCHMOD"), std::string::npos);
  EXPECT_EQ(r.at(1, 2), "  ");
  EXPECT_FALSE(programs.exists("NOSUCHMOD"));

  // The indication stays until the caller clears it, even across a good call.
  EXPECT_EQ(call("TESTMOD", r), 1);
  EXPECT_TRUE(programs.loadFailed());
  programs.clearLoadFailure();
  EXPECT_FALSE(programs.loadFailed());

  programs.setModuleDirectory("/nonexistent/vantm/modules");
  EXPECT_EQ(call("CALC", r), 0);
  EXPECT_TRUE(programs.loadFailed());
}

// A name is only a name. The fixture puts testmod.so one level above the module directory and
// under a sub-directory, where a name used as a path would reach it.
TEST_F(ProgramsTest, NameThatIsNotAPlainNameLoadsNothing) {
  TempDir tmp;
  fs::create_directories(tmp.path / "mods" / "sub");
  fs::copy_file(kModules + "/testmod.so", tmp.path / "testmod.so");
  fs::copy_file(kModules + "/testmod.so", tmp.path / "mods" / "sub" / "testmod.so");
  fs::copy_file(kModules + "/testmod.so", tmp.path / "mods" / "test.mod.so");
  programs.setModuleDirectory((tmp.path / "mods").string());
  const std::string absolute = (tmp.path / "testmod").string();

  const std::vector<std::string> names = {"",         "        ",   "../testmod", "..",        "sub/testmod",
                                          "SUB/TESTMOD", absolute,   "test.mod",   "test\\mod", "t\xA4stmod",
                                          "testmod\t", std::string("test\0mod", 8)};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Record r;
    programs.clearLoadFailure();
    EXPECT_EQ(call(name, r), 0);
    EXPECT_TRUE(programs.loadFailed());
    EXPECT_EQ(r.at(1, 2), "  ");
    EXPECT_FALSE(programs.exists(name));
  }
  EXPECT_FALSE(Programs::canonicalName("..").has_value());
  EXPECT_EQ(Programs::canonicalName("De$mo_1-x rest"), "DE$MO_1-X");
}

TEST_F(ProgramsTest, ModuleThatCannotRunIsNotLoaded) {
  struct Case {
    const char* name;
    const char* why;
  };
  for (const Case& c : {Case{"NOSYM", "vantm_program"}, Case{"BADABI", "version 42"},
                        Case{"UNRESOLVED", "vantm_function_nobody_provides"}}) {
    SCOPED_TRACE(c.name);
    Record r;
    programs.clearLoadFailure();
    EXPECT_EQ(call(c.name, r), 0);
    EXPECT_TRUE(programs.loadFailed());
    EXPECT_NE(programs.lastLoadError().find(c.why), std::string::npos) << programs.lastLoadError();
    EXPECT_EQ(r.at(1, 1), " ");  // badabi's entry, which writes "X", never ran
    // Found by name all the same: the look-up only says a program of that name is there.
    EXPECT_TRUE(programs.exists(c.name));
  }
}

TEST_F(ProgramsTest, BuiltinsComeBeforeSharedObjects) {
  std::vector<std::size_t> seen;
  programs.registerBuiltin("testmod", [&](std::span<void*> args) {
    seen.push_back(args.size());
    return 42;
  });
  programs.registerBuiltin("CALC", [](std::span<void*>) { return 5; });

  Record r;
  EXPECT_EQ(call("TESTMOD", r), 42);
  EXPECT_EQ(r.at(1, 2), "  ");  // the shared object was not called
  EXPECT_EQ(programs.call("calc    ", {}), 5);
  EXPECT_EQ(seen, std::vector<std::size_t>{1});
  EXPECT_FALSE(programs.loadFailed());
  EXPECT_TRUE(programs.exists("Calc"));

  programs.setModuleDirectory("/nonexistent");
  EXPECT_TRUE(programs.exists("CALC"));
  programs.release("CALC");  // releasing a built-in keeps it
  EXPECT_EQ(programs.call("CALC", {}), 5);
}

TEST(ProgramsDirectory, DefaultIsTheModulesFolderBesideTheExecutable) {
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(Programs::defaultModuleDirectory(), fs::path(exe).parent_path().string() + "/modules");
  Programs p;
  EXPECT_EQ(p.moduleDirectory(), Programs::defaultModuleDirectory());
}

// The host table: a module works on the shell's screen memory and console.
class ModuleHostTest : public ::testing::Test {
 protected:
  ModuleHostTest() : console(&clock), rt(console, clock), host(rt) { rt.programs.setModuleDirectory(kModules); }
  VirtualClock clock;
  ScriptedConsole console;
  Runtime rt;
  ModuleHost host;
};

TEST_F(ModuleHostTest, ModuleDisplaysReadsCellsAndTakesKeysThroughTheShell) {
  rt.screen.setCell(0, 0, 'Q', 0x07);
  std::string frameLine2;
  console.then([&](const ScreenMemory& f) { frameLine2 = f.lineText(2, 3, 6); }).type("Z").enter();
  std::array<char, 16> out{};
  out.fill('.');
  std::copy_n("ABCDE", 5, out.begin() + 3);
  void* args[] = {out.data()};

  EXPECT_EQ(rt.programs.call("SCREENMOD", args), 7);
  EXPECT_FALSE(rt.programs.loadFailed()) << rt.programs.lastLoadError();
  EXPECT_EQ(rt.screen.lineText(2, 3, 6), "HOLA");
  EXPECT_EQ(rt.screen.attrAt(1, 2), 0x1F);
  EXPECT_EQ(frameLine2, "HOLA");  // presented before the module waited
  EXPECT_EQ(out[0], 'Q');                                          // read_chars
  EXPECT_EQ(out[1], static_cast<char>('0' + VANTM_KEY_CHAR));     // read_key
  EXPECT_EQ(out[2], 'Z');
  EXPECT_EQ(std::string(out.data() + 3, 5), "ABCDE");              // Enter leaves the field
  EXPECT_EQ(out[8], kTypeTerminator);
}

TEST_F(ModuleHostTest, InputEndingInsideAModuleReachesTheCallerAfterTheModuleReturns) {
  std::array<char, 16> out{};
  out.fill('.');
  void* args[] = {out.data()};
  EXPECT_THROW(rt.programs.call("SCREENMOD", args), EndOfInput);
  EXPECT_EQ(out[1], static_cast<char>('0' + VANTM_KEY_END));  // the module saw "no more input"
  // Nothing is left over for the next call.
  console.type("A").enter();
  EXPECT_EQ(rt.programs.call("SCREENMOD", args), 7);
}

// A module's entry waits without a time-out, whatever the menus left set; accept_timed
// waits as long as the module asks, and the menus' time-out is theirs again afterwards.
TEST_F(ModuleHostTest, AModulesEntryHasATimeOutOnlyWhenItAsksForOne) {
  vantm_entry spec{5, 10, 0, -1, 0, 1};
  struct Case {
    const char* what;
    int asked;  // -2: accept, else accept_timed with this time-out
    int read;   // the time-out of the console's read
  } cases[] = {{"accept", -2, -1}, {"accept_timed 30", 30, 30}, {"accept_timed -1", -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedConsole con;
    Runtime r(con, clock);
    r.entryTimeoutTenths = 900;
    const vantm_host* t = r.moduleHost.table();
    char field[5] = {'a', 'b', ' ', ' ', ' '};
    vantm_key_status ks{};
    con.type("x").pause(600).type("y").enter();
    if (c.asked == -2)
      t->accept(t->ctx, field, 5, &spec, &ks);
    else
      t->accept_timed(t->ctx, field, 5, &spec, c.asked, &ks);
    EXPECT_EQ(con.readTimeouts().front(), c.read);
    EXPECT_EQ(r.entryTimeoutTenths, 900);
    if (c.read == 30) {
      EXPECT_EQ(ks.type, kTypeTimeout);
      EXPECT_EQ(std::string(field, 5), "xb   ");  // what was typed before the time-out
    } else {
      EXPECT_EQ(ks.type, kTypeTerminator);
      EXPECT_EQ(std::string(field, 5), "xy   ");
    }
  }
}

// Services are only ever added at the end of the table, so a module built for an earlier
// interface version still runs, handed a table that says its own version.
TEST_F(ModuleHostTest, ModuleBuiltForAnEarlierVersionRunsWithTheTableItKnows) {
  std::array<char, 4> out{};
  void* args[] = {out.data()};
  EXPECT_EQ(rt.programs.call("OLDABI", args), 1);
  EXPECT_FALSE(rt.programs.loadFailed()) << rt.programs.lastLoadError();
  EXPECT_EQ(out[0], '1');
  EXPECT_EQ(rt.screen.lineText(1, 1, 2), "V1");
  // The modules built for this version get the whole table.
  EXPECT_EQ(host.table()->abi_version, VANTM_ABI_VERSION);
  EXPECT_NE(host.table()->accept_timed, nullptr);
}

TEST_F(ModuleHostTest, ModuleWithoutAHostTableIsToldSo) {
  rt.programs.setHost(nullptr);
  std::array<char, 16> out{};
  void* args[] = {out.data()};
  EXPECT_EQ(rt.programs.call("SCREENMOD", args), -1);
}

// The demo installation's application modules.
class DemoAppTest : public ModuleHostTest {
 protected:
  DemoAppTest() {
    rec.set(45, "020403");
    rec.set(60, "0");
    rec.set(100, "0123456789");
    rec.set(110, "C");
    rec.set(116, "3");
    rec.set(117, "DEMOAPP2");
    rec.set(129, "S");
    rec.set(186, "M");
    rec.set(204, "07");
    rec.set(732, "LPT2");
    rec.set(1452, "AB      .PRG");
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) rt.screen.setCell(r, c, static_cast<std::uint8_t>('a' + (r + c) % 26), 0x30);
    before = rt.screen;
  }
  // Runs the module with the keys given; returns the screen it showed while it waited.
  ScreenMemory run(std::string_view name, std::string_view keys) {
    ScreenMemory shown;
    console.then([&](const ScreenMemory& f) { shown = f; }).type(keys);
    void* args[] = {rec.ptr()};
    EXPECT_EQ(rt.programs.call(name, args), 0);
    EXPECT_FALSE(rt.programs.loadFailed()) << rt.programs.lastLoadError();
    return shown;
  }
  static bool shows(const ScreenMemory& s, std::string_view text) {
    for (int l = 1; l <= kRows; ++l)
      if (s.lineText(l).find(text) != std::string::npos) return true;
    return false;
  }
  Record rec;
  ScreenMemory before;
};

TEST_F(DemoAppTest, ShowsWhatItReceivedAndPutsTheScreenBack) {
  for (std::string_view name : {"DEMOAPP1", "DEMOAPP2", "DEMOAPP3"}) {
    SCOPED_TRACE(std::string(name));
    Record sent = rec;
    ScreenMemory shown = run(name, "x");
    EXPECT_TRUE(shows(shown, " " + std::string(name) + " "));
    for (std::string_view value : {"DEMOAPP2", "0123456789", "LPT2", "AB      .PRG", "02 / 04 / 03",
                                   "Pulse una tecla para volver al menu"})
      EXPECT_TRUE(shows(shown, value)) << value;
    EXPECT_TRUE(shows(shown, "Código numérico ........... 07"));
    EXPECT_TRUE(shows(shown, "Modo de arranque .......... 3"));
    EXPECT_TRUE(rt.screen == before);    // the cells under the window are back
    EXPECT_TRUE(rec.c == sent.c);       // a plain key changes nothing in the record
  }
  EXPECT_FALSE(shows(run("DEMOAPP1", "x"), "dejar una letra pendiente"));
}

TEST_F(DemoAppTest, Demoapp2LeavesARestartRequestOrAPendingLetter) {
  struct Case {
    const char* keys;
    char restart;  // character 60 afterwards
    char pending;  // character 59 afterwards
  };
  for (const Case& c : {Case{"R", '1', ' '}, Case{"r", '1', ' '}, Case{"Pq", '0', 'Q'}, Case{"pK", '0', 'K'},
                        Case{"P7", '0', ' '}, Case{"x", '0', ' '}, Case{"1", '0', ' '}}) {
    SCOPED_TRACE(c.keys);
    rec.set(59, " ");
    rec.set(60, "0");
    run("DEMOAPP2", c.keys);
    EXPECT_EQ(rec.at(60, 1)[0], c.restart);
    EXPECT_EQ(rec.at(59, 1)[0], c.pending);
    EXPECT_TRUE(rt.screen == before);
    EXPECT_EQ(console.remaining(), 0u);
  }
  // DEMOAPP1 takes no requests: "R" is just a key.
  run("DEMOAPP1", "R");
  EXPECT_EQ(rec.at(60, 1), "0");
}

}  // namespace
}  // namespace vantm
