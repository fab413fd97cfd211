// Dates and their century, the data-path file name, the screen-image look-up and the ending.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/end/dates.h"
#include "shell/runtime/clock.h"
#include "shell/end/ending.h"
#include "shell/screen/sif_show.h"
#include "tests/support/fixture.h"

namespace vantm {
namespace {

using test::ShellFixture;
namespace fs = std::filesystem;

TEST(Century, TableOfYearsAndMonths) {
  struct Case {
    const char* yymmdd;
    const char* dateWork;
  };
  const std::vector<Case> cases = {
      {"991231", "19991231"}, {"050101", "20050101"}, {"930615", "20930615"}, {"940615", "19940615"},
      {"850301", "20010301"}, {"810301", "20030301"}, {"800301", "20040301"}, {"840301", "20000301"},
      {"920301", "20080301"}, {"790301", "20790301"}, {"000101", "20000101"}, {"260229", "20260229"},
      {"990001", "00990001"}, {"991301", "99991301"}, {"859915", "99019915"}, {"050015", "00050015"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yymmdd);
    ShellFixture f;
    std::string w = std::string("??") + c.yymmdd;
    f.sh.dateWork = w;
    c2000(f.sh);
    EXPECT_EQ(f.sh.dateWork.str(), c.dateWork);
  }
}

TEST(Century, TodayAndTheDayFirstForms) {
  ShellFixture f;
  f.clock.setDate(85, 7, 4);
  aF2000(f.sh);
  EXPECT_EQ(f.sh.dateWork.str(), "20010704");
  invI2000(f.sh);
  EXPECT_EQ(f.sh.dateInverted.str(), "04072001");

  f.sh.dateWork = "00311299";  // DDMMYY in the last six digits
  invC2000(f.sh);
  EXPECT_EQ(f.sh.dateWork.str(), "19991231");
}

TEST(SystemClock, TheDiarySettingsGiveTheDateAndTheTimeOfDay) {
  struct Case {
    const char* today;  // VANTM_TODAY, nullptr: unset
    const char* now;    // VANTM_NOW
    const char* date;   // YYMMDD; nullptr: the system's, not the setting's
    const char* time;   // HHMMSSCC; nullptr: the system's, not the setting's
  } cases[] = {
      {"20270115", "0830", "270115", "08300000"},
      {"20240229", "2359", "240229", "23590000"},
      {"20260229", "2400", nullptr, nullptr},  // no such day, no such hour: the system clock
      {"2027011", "830", nullptr, nullptr},
      {"2027O115", "08:3", nullptr, nullptr},
      {nullptr, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.today ? c.today : "unset");
    if (c.today) ::setenv("VANTM_TODAY", c.today, 1); else ::unsetenv("VANTM_TODAY");
    if (c.now) ::setenv("VANTM_NOW", c.now, 1); else ::unsetenv("VANTM_NOW");
    SystemClock clock;
    const std::string date = clock.dateYYMMDD(), time = clock.timeHHMMSSCC();
    ::unsetenv("VANTM_TODAY");
    ::unsetenv("VANTM_NOW");
    if (c.date)
      EXPECT_EQ(date, c.date);
    else if (c.today)
      EXPECT_NE(date, std::string(c.today).substr(2));
    if (c.time)
      EXPECT_EQ(time, c.time);
    else if (c.now)
      EXPECT_NE(time, std::string(c.now) + "0000");
    EXPECT_EQ(date.size(), 6u);
    EXPECT_EQ(time.size(), 8u);
  }
}

TEST(DataPathName, PathInFrontOfTheNameCutAt30) {
  struct Case {
    const char* name;
    const char* dataPath;
    const char* file;
    const char* result;
  };
  const std::vector<Case> cases = {
      {"plain", "DATOS\\", "AG000000.DAT", "DATOS\\AG000000.DAT"},
      {"25 + 12 keeps 5 of the name", "C:\\VANT\\DATOS\\EMPRESA001\\", "AG000000.DAT", "C:\\VANT\\DATOS\\EMPRESA001\\AG000"},
      {"path of 30 without a space", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "AG000000.DAT", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"},
      {"each taken up to its first space", "D:\\X\\ OTRO", "AG.DAT RESTO", "D:\\X\\AG.DAT"},
      {"no separator is added", "DATOS", "AG.DAT", "DATOSAG.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    f.sh.sur.dataPath().set(c.dataPath);
    f.sh.sur.diaryFileName().set(c.file);
    f.sh.sur.fileName(37).set("VECINO37");
    f.sh.sur.fileName(39).set("VECINO39");
    f.sh.fileIndex = 38;
    armaVfil(f.sh);
    EXPECT_EQ(f.sh.sur.diaryFileName().str(), Text<30>(c.result).str());
    EXPECT_EQ(f.sh.sur.fileName(37).str(), Text<30>("VECINO37").str());
    EXPECT_EQ(f.sh.sur.fileName(39).str(), Text<30>("VECINO39").str());
  }
}

// A one-cell screen image at (row, col) from 0 holding ch in attribute attr.
std::string oneCell(int row, int col, char ch, std::uint8_t attr) {
  return std::string{static_cast<char>(row), static_cast<char>(col), 1, 1, ch, static_cast<char>(attr)};
}

// The screen-file directory lives on the drive that SIF-DRIVE names.
struct SifFixture : ShellFixture {
  fs::path driveD = dir.path() / "driveD";
  SifFixture() {
    fs::create_directories(driveD / "VANT" / "SIF");
    rt.names.mapDrive('D', driveD.string());
    sh.sifPath[0] = 'D';
  }
  void inSifDir(const std::string& name, const std::string& bytes) const {
    std::ofstream(driveD / "VANT" / "SIF" / name, std::ios::binary) << bytes;
  }
};

TEST(ScreenImageLookUp, CurrentDirectoryFirstThenTheScreenFileDirectory) {
  struct Case {
    const char* name;
    bool inCurrent;
    bool inSifDir;
    char shown;  // at row 5, col 10 (from 0); 0: nothing shown
    std::uint8_t opStatusZero;
    std::uint16_t callStatus;
  };
  const std::vector<Case> cases = {
      {"both: current directory wins", true, true, 'c', 1, 0},
      {"only in the screen-file directory", false, true, 's', 0, 0},
      {"only in the current directory", true, false, 'c', 1, 0},
      {"nowhere", false, false, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SifFixture f;
    if (c.inCurrent) f.dir.write("MENU.SIF", oneCell(5, 10, 'c', 0x1E));
    if (c.inSifDir) f.inSifDir("MENU.SIF", oneCell(5, 10, 's', 0x2E));
    f.rt.screen.clear(0x07);
    f.sh.callStatus = 77;
    showSif(f.sh, "MENU.SIF");
    EXPECT_EQ(f.rt.screen.charAt(5, 10), c.shown ? c.shown : ' ');
    EXPECT_EQ(f.sh.opStatus == 0, c.opStatusZero == 1);
    EXPECT_EQ(f.sh.callStatus, c.callStatus);
    EXPECT_EQ(f.sh.pathName().str(), Text<70>("MENU.SIF").str());
  }
}

TEST(ScreenImageLookUp, PresentButUnreadableInCurrentDirectoryIsNotLookedForElsewhere) {
  SifFixture f;
  fs::create_directory(f.dir.path() / "MENU.SIF");
  f.inSifDir("MENU.SIF", oneCell(5, 10, 's', 0x2E));
  showSif(f.sh, "MENU.SIF");
  EXPECT_EQ(f.sh.opStatus, 0);
  EXPECT_EQ(f.sh.callStatus, 1);
  EXPECT_EQ(f.rt.screen.charAt(5, 10), ' ');
}

TEST(ScreenImageLookUp, LongNameIsCutTo58FromTheScreenFileDirectory) {
  SifFixture f;
  const std::string name58 = std::string(54, 'N') + ".SIF";
  const std::string name60 = name58 + "XY";
  f.inSifDir(name58, oneCell(0, 0, 'L', 0x4F));
  showSif(f.sh, name60);
  EXPECT_EQ(f.sh.callStatus, 0);
  EXPECT_EQ(f.rt.screen.charAt(0, 0), 'L');
  EXPECT_EQ(f.rt.screen.attrAt(0, 0), 0x4F);
}

TEST(Ending, ClearsShowsTheLastLineAndEndsWithCallStatus) {
  for (std::uint16_t code : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{513}}) {
    ShellFixture f;
    f.rt.screen.clear(0x4F);
    f.rt.screen.display(10, 10, "menu", 0x2F);
    f.sh.callStatus = code;
    bool ended = false;
    try {
      finalFin(f.sh);
    } catch (const ShellEnd& e) {
      ended = true;
      EXPECT_EQ(e.exitCode, code);
    }
    EXPECT_TRUE(ended);
    const ScreenMemory& shown = f.console.lastFrame();
    EXPECT_EQ(shown.lineText(1), Text<80>("Fin ejecucion sistema").str());
    for (int l = 2; l <= 25; ++l) EXPECT_EQ(shown.lineText(l), std::string(80, ' ')) << l;
    EXPECT_EQ(shown.attrAt(10, 10), kAttrNormal);
  }
}

}  // namespace
}  // namespace vantm
