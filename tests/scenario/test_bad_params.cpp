// A parameter file that is missing or not one of ours: its open is reported in the file-error
// box, nothing on disk is overwritten, and the menu goes on with its built-in applications.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "menu/menu_loop.h"
#include "start/startup.h"
#include "support/fixture.h"

namespace vantm::test {
namespace {

class BadParams : public ::testing::Test, public ShellFixture {
 protected:
  BadParams() : rec(defaultStartupRecord()) {
    sh.menuTrace = [this](MenuStep s) { reachedMenu |= s == MenuStep::AccPopup; };
  }
  void run() {
    try {
      vantmMain(sh, rec.data());
    } catch (const EndOfInput&) {
    }
  }
  // Answers every file-error box with a key until the menu waits.
  void answerBoxes(int n) {
    for (int i = 0; i < n; ++i) console.type("x");
  }
  StartupRecord rec;
  bool reachedMenu = false;
};

// The open's report stands for the file: its records are not read one by one into a box
// each ("Archivo no abierto" twelve times).
TEST_F(BadParams, AMissingFileIsReportedOnceAndTheMenuGoesOn) {
  console.then([this] {
    EXPECT_EQ(line(15, 23, 23), "3");
    EXPECT_EQ(line(16, 23, 42), "Arch. no encontrado_");
    EXPECT_EQ(line(17, 23, 52), "PARAMET" + std::string(23, ' '));
    EXPECT_EQ(attr(16, 23), 0x07);
  });
  answerBoxes(1);
  run();
  EXPECT_TRUE(reachedMenu);
  EXPECT_EQ(console.remaining(), 0u);
  EXPECT_EQ(sh.m.idleTimeout, "000900");
  EXPECT_EQ(line(4, 3, 18), " Terceros       ");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "MAEHEL"));  // the help file made empty
}

TEST_F(BadParams, AFileThatIsNotOursIsReportedAndLeftAsItWas) {
  const std::string text = "esto no es un archivo indexado\n";
  dir.write("PARAMET", text);
  console.then([this] {
    EXPECT_EQ(line(15, 23, 29), "9   180");
    EXPECT_EQ(line(16, 23, 42), "Archivo mal formado_");
  });
  answerBoxes(1);
  run();
  EXPECT_TRUE(reachedMenu);
  EXPECT_EQ(dir.read("PARAMET"), text);
}

}  // namespace
}  // namespace vantm::test
