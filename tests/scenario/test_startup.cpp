// Start-up: the diary at a fresh entry, the screen-image drive, a second start in the same
// process, and the second entry point.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "start/startup.h"
#include "menu/menu_loop.h"
#include "support/fixture.h"
#include "support/other_user.h"
#include "support/paramet.h"

namespace vantm::test {
namespace {

class Startup : public ::testing::Test, public ShellFixture {
 protected:
  Startup() : rec(defaultStartupRecord()) {
    writeParamet(rt.names, "PARAMET", {ParamRecord("PERCO").packed(73, 30)});
    rt.programs.registerBuiltin("CALENDB", [this](std::span<void*> args) {
      ++diaryCalls;
      diaryFile.assign(static_cast<const char*>(args[1]), 30);
      return 0;
    });
  }
  void run() {
    try {
      vantmMain(sh, rec.data());
    } catch (const EndOfInput&) {
    }
  }
  StartupRecord rec;
  int diaryCalls = 0;
  std::string diaryFile;
};

TEST_F(Startup, TheDiaryShowsOnlyWhenTheShellIsEnteredAfresh) {
  struct Case {
    const char* program;
    const char* dataPath;
    int calls;
    const char* file;
  } cases[] = {
      {"VANTM   ", "", 1, "AG000000.DAT"},
      {"VANTM   ", "DATOS/", 1, "DATOS/AG000000.DAT"},
      {"VANTMX  ", "", 0, ""},
      {"DEMOAPP1", "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + std::string("|") + c.dataPath);
    ShellFixture f;
    writeParamet(f.rt.names, "PARAMET", {});
    int calls = 0;
    std::string file;
    f.rt.programs.registerBuiltin("CALENDB", [&](std::span<void*> args) {
      ++calls;
      file.assign(static_cast<const char*>(args[1]), 30);
      return 0;
    });
    auto r = defaultStartupRecord();
    r.taskProgram().set(c.program);
    r.dataPath().set(c.dataPath);
    try {
      vantmMain(f.sh, r.data());
    } catch (const EndOfInput&) {
    }
    EXPECT_EQ(calls, c.calls);
    if (c.calls) EXPECT_EQ(Text<30>(file).str(), Text<30>(c.file).str());
  }
}

TEST_F(Startup, TheScreenImageDriveComesFromTheRecord) {
  rec.sifDrive().set("D");
  run();
  EXPECT_EQ(std::string(sh.sifPath.data(), 12), "D:\\VANT\\SIF\\");
  EXPECT_EQ(sh.m.idleTimeout, "000300");
}

TEST_F(Startup, ASecondStartRepeatsTheStartButNotTheOneTimeSetUp) {
  run();
  EXPECT_EQ(sh.firstTimeFlag, 0xFF);
  EXPECT_EQ(diaryCalls, 1);
  sh.numberValue = "              00042";  // changed during the first run
  sh.paramet.close();
  sh.helpFile.close();
  run();
  EXPECT_EQ(sh.numberValue.str(), "              00042");  // FIRST-TIME-SETUP did not run again
  EXPECT_EQ(diaryCalls, 2);                             // COMIENZO did
  EXPECT_TRUE(sh.paramet.isOpen());
}

TEST_F(Startup, TheSecondEntryPointClosesTheFilesAndReturnsTheLastStatus) {
  sh.callStatus = 7;
  EXPECT_EQ(vantmClose(sh), 7);  // no file open: returns at once
  run();
  ASSERT_TRUE(sh.paramet.isOpen());
  sh.callStatus = 3;
  EXPECT_EQ(vantmClose(sh), 3);
  EXPECT_FALSE(sh.paramet.isOpen());
  EXPECT_FALSE(sh.helpFile.isOpen());
}

// Another user holds the parameter file for a second as the shell starts: the start waits it
// out, with no box (the menu's wait is the first key read), and the applications come from
// the file.
TEST_F(Startup, AParameterFileLockedForASecondIsWaitedOut) {
  writeParamet(rt.names, "PARAMET", {ParamRecord("PERCO").packed(73, 30), ParamRecord("Z2A01").at(20, "Mi aplicacion").at(100, "MMI0")});
  bool reachedMenu = false;
  sh.menuTrace = [&](MenuStep s) { reachedMenu |= s == MenuStep::AccPopup; };
  OtherWriter other(dir.path() / "PARAMET");
  other.releaseAfter(1000);
  run();
  EXPECT_TRUE(reachedMenu);
  EXPECT_EQ(sh.m.applicationItems[0].str(), Text<16>("Mi aplicacion").str());
  EXPECT_EQ(sh.m.idleTimeout, "000300");
  EXPECT_TRUE(sh.paramet.isOpen());
}

}  // namespace
}  // namespace vantm::test
