// Test support: the shell on a copy of the demo installation (PARAMET, MAEHEL and the screen
// images as the build lays them out) with the build's modules, so that the menus, dialogs and
// the calendar, calculator and diary programs are the real ones.
#pragma once

#include <filesystem>
#include <string>

#include "start/startup.h"
#include "support/fixture.h"

namespace vantm::test {

struct DemoFixture : ShellFixture {
  DemoFixture() {
    std::filesystem::copy(std::string(VANTM_TEST_BINARY_DIR) + "/demo-install", dir.path(),
                          std::filesystem::copy_options::recursive);
    rt.programs.setModuleDirectory(std::string(VANTM_TEST_BINARY_DIR) + "/modules");
  }

  // The shell afresh on the installation until the script runs out; true when the run ended
  // by itself (the exit code in exitCode).
  bool runShell() {
    StartupRecord rec = defaultStartupRecord();
    try {
      exitCode = vantmMain(sh, rec.data());
      return true;
    } catch (const EndOfInput&) {
      return false;
    }
  }

  int exitCode = -1;
};

}  // namespace vantm::test
