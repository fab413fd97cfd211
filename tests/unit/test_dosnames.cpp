// DOS names: drive letters mapped to host directories, any case, "\" and "/", "." and "..",
// names relative to the current directory or to a drive's root, and unmapped drives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files.h"

namespace vantm {
namespace {

namespace fs = std::filesystem;

// Two drive trees in a fresh directory:
//   c/VANT/SIF/VANTM.SIF   c/Data/x.dat   c/both/abc c/both/ABC   d/F.TXT
class DosNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vantm-dos-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    base_ = fs::canonical(tmpl);
    old_ = fs::current_path();
    for (const char* d : {"c/VANT/SIF", "c/Data", "c/both/abc", "c/both/ABC", "d/sub"}) fs::create_directories(base_ / d);
    for (const char* f : {"c/VANT/SIF/VANTM.SIF", "c/Data/x.dat", "d/F.TXT"}) std::ofstream(base_ / f) << "x";
    c_ = (base_ / "c").string();
    d_ = (base_ / "d").string();
    names_.mapDrive('C', c_);
    names_.mapDrive('d', d_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(base_, ec);
  }
  void cd(const std::string& host) { fs::current_path(host); }

  fs::path base_;
  fs::path old_;
  std::string c_, d_;
  DosNames names_;
};

TEST_F(DosNamesTest, ResolvesNamesAgainstWhatExists) {
  cd(c_ + "/VANT");
  struct Case {
    const char* dos;
    std::string host;  // relative to base_
  } cases[] = {
      {"C:\\VANT\\SIF\\VANTM.SIF", "c/VANT/SIF/VANTM.SIF"},
      {"c:\\vant\\sif\\vantm.sif", "c/VANT/SIF/VANTM.SIF"},   // any case
      {"C:/vant/Sif/VantM.sif", "c/VANT/SIF/VANTM.SIF"},      // "/" separates too
      {"SIF\\vantm.sif", "c/VANT/SIF/VANTM.SIF"},             // relative to the current directory
      {"C:sif\\vantm.sif", "c/VANT/SIF/VANTM.SIF"},           // current drive, relative
      {".\\SIF\\.\\VANTM.SIF", "c/VANT/SIF/VANTM.SIF"},
      {"..\\DATA\\X.DAT", "c/Data/x.dat"},
      {"\\data\\X.dat      trailing words", "c/Data/x.dat"},  // leading "\": the drive's root; up to a space
      {"..\\..\\..\\..\\data\\x.dat", "c/Data/x.dat"},        // ".." stops at the drive's root
      {"new\\FILE.TXT", "c/VANT/new/FILE.TXT"},               // missing: the name as given
      {"SIF\\NoDir\\Deeper.txt", "c/VANT/SIF/NoDir/Deeper.txt"},
      {"D:\\f.txt", "d/F.TXT"},
      {"d:SUB", "d/sub"},                                     // another drive: from its root
      {"C:\\", "c"},
      {"\\both\\abc", "c/both/abc"},                          // an exact match wins
      {"\\both\\ABC", "c/both/ABC"},
      {"\\both\\Abc", "c/both/ABC"},                          // else the first in byte order
  };
  for (const auto& c : cases) EXPECT_EQ(names_.resolve(c.dos), (base_ / c.host).string()) << c.dos;
  EXPECT_EQ(names_.resolve(std::string_view("SIF\\VANTM.SIF\0rest", 18)), c_ + "/VANT/SIF/VANTM.SIF");
}

TEST_F(DosNamesTest, AnUnmappedDriveNamesNothingThatCanBeMade) {
  std::string p = names_.resolve("Q:\\DATA\\FILE.DAT");
  EXPECT_EQ(p.rfind("/dev/null/", 0), 0u) << p;
  EXPECT_NE(::access(p.c_str(), F_OK), 0);
  std::string dir = names_.resolve("Q:\\NEWDIR");
  EXPECT_NE(::mkdir(dir.c_str(), 0777), 0);
  std::ofstream(p) << "x";
  EXPECT_NE(::access(p.c_str(), F_OK), 0);
}

TEST_F(DosNamesTest, CurrentDriveAndDirectory) {
  names_.mapDrive('E', c_ + "/VANT");  // a drive inside another: the longest root wins
  struct Case {
    std::string cwd;
    char drive;
    const char* dir;
  } cases[] = {
      {c_, 'C', ""},
      {c_ + "/Data", 'C', "Data"},
      {c_ + "/both/ABC", 'C', "both\\ABC"},
      {c_ + "/VANT", 'E', ""},
      {c_ + "/VANT/SIF", 'E', "SIF"},
      {d_ + "/sub", 'D', "sub"},
  };
  for (const auto& c : cases) {
    cd(c.cwd);
    EXPECT_EQ(names_.currentDrive(), c.drive) << c.cwd;
    EXPECT_EQ(names_.currentDirectory(), c.dir) << c.cwd;
  }
  // Under no drive: drive C, and the host root stands for the drive's root.
  cd(base_.string());
  EXPECT_EQ(names_.currentDrive(), 'C');
  std::string expect = base_.string().substr(1);
  for (auto& ch : expect)
    if (ch == '/') ch = '\\';
  EXPECT_EQ(names_.currentDirectory(), expect);
  EXPECT_EQ(names_.resolve("\\x"), "/x");
}

TEST_F(DosNamesTest, SettingsComeFromTheEnvironment) {
  struct Case {
    const char* home;   // VANTM_HOME, nullptr: unset
    const char* driveC; // VANTM_DRIVE_C
    std::string wantC;  // where "C:\" resolves
  } cases[] = {
      {nullptr, nullptr, d_},            // the current directory at start
      {"HOME", nullptr, c_},             // VANTM_HOME
      {"HOME", "DRIVE", d_ + "/sub"},    // VANTM_DRIVE_C wins
  };
  cd(d_);
  // The settings as they were, put back at the end.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* v : {"VANTM_HOME", "VANTM_DRIVE_C", "VANTM_DRIVE_Z", "VANTM_DRIVE_Y"}) {
    const char* x = std::getenv(v);
    saved.emplace_back(v, x ? std::optional<std::string>(x) : std::nullopt);
  }
  ::unsetenv("VANTM_DRIVE_Y");
  for (const auto& c : cases) {
    if (c.home)
      ::setenv("VANTM_HOME", c_.c_str(), 1);
    else
      ::unsetenv("VANTM_HOME");
    if (c.driveC)
      ::setenv("VANTM_DRIVE_C", (d_ + "/sub").c_str(), 1);
    else
      ::unsetenv("VANTM_DRIVE_C");
    ::setenv("VANTM_DRIVE_Z", c_.c_str(), 1);
    DosNames n;
    EXPECT_EQ(n.resolve("C:\\"), c.wantC) << (c.home ? "home " : "") << (c.driveC ? "drive" : "");
    EXPECT_EQ(n.resolve("z:\\data"), c_ + "/Data");
    EXPECT_EQ(n.resolve("Y:\\data").rfind("/dev/null/", 0), 0u);
  }
  for (const auto& [v, x] : saved) {
    if (x)
      ::setenv(v.c_str(), x->c_str(), 1);
    else
      ::unsetenv(v.c_str());
  }
}

TEST_F(DosNamesTest, NamesOutsideAsciiAreSpelledInUtf8AndReadBackInCodePage437) {
  // Host entries: one in UTF-8, one written as a raw code page 437 byte by an older program.
  fs::create_directories(base_ / "c/AÑO/Señal");
  std::ofstream(base_ / "c/caf\x82.txt") << "x";
  cd(c_);
  struct Case {
    const char* dos;   // code page 437 bytes
    std::string host;  // relative to base_
  } cases[] = {
      {"A\xA5O", "c/AÑO"},                        // the host's spelling exists
      {"a\xA4o\\SE\xA5" "AL", "c/AÑO/Señal"},        // any case, ñ and Ñ included
      {"NI\xA4O.TXT", "c/NIñO.TXT"},               // a new name: in UTF-8
      {"\\CAF\x90.TXT", "c/caf\x82.txt"},          // a raw-byte name is still found
      {"D:\\\xA0RBOL\\\x80", "d/áRBOL/Ç"},  // no such directory: as given
  };
  for (const auto& c : cases) EXPECT_EQ(names_.resolve(c.dos), (base_ / c.host).string()) << c.dos;

  cd((base_ / "c/AÑO/Señal").string());
  EXPECT_EQ(names_.currentDirectory(), "A\xA5O\\Se\xA4" "al");
}

}  // namespace
}  // namespace vantm
