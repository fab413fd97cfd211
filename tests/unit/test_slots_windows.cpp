// The four in-memory screen slots and the window save file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/screen/slots.h"
#include "shell/screen/windows.h"
#include "tests/support/fixture.h"

namespace vantm {
namespace {

using test::ShellFixture;
namespace fs = std::filesystem;

// Every cell different; `seed` tells two patterns apart.
void pattern(ScreenMemory& s, int seed) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      s.setCell(r, c, static_cast<std::uint8_t>(0x21 + (r * 11 + c + seed * 7) % 200),
                static_cast<std::uint8_t>((r * 5 + c + seed * 13) % 256));
}

// Lines 1-24 of two screens are equal, cell for cell.
bool sameTop(const ScreenMemory& a, const ScreenMemory& b) {
  for (int r = 0; r < 24; ++r)
    for (int c = 0; c < kCols; ++c)
      if (a.charAt(r, c) != b.charAt(r, c) || a.attrAt(r, c) != b.attrAt(r, c)) return false;
  return true;
}

bool sameLine25(const ScreenMemory& a, const ScreenMemory& b) { return a.lineBytes(25) == b.lineBytes(25) && a.attrAt(24, 7) == b.attrAt(24, 7); }

TEST(ScreenSlots, SaveRestoreLayoutAndLine25) {
  for (std::uint8_t slot = 1; slot <= 4; ++slot) {
    SCOPED_TRACE(static_cast<int>(slot));
    ShellFixture f;
    pattern(f.rt.screen, 1);
    const ScreenMemory saved = f.rt.screen;
    f.sh.slots.screenSlot = slot;
    readS4(f.sh);

    // Slot k at (k - 1) * 3840: 1920 characters, then 1920 attributes; the others untouched.
    const auto& area = f.sh.slots.screenSaveArea;
    const std::size_t base = (slot - 1) * 3840u;
    EXPECT_EQ(area[base], saved.charAt(0, 0));
    EXPECT_EQ(area[base + 1919], saved.charAt(23, 79));
    EXPECT_EQ(area[base + 1920], saved.attrAt(0, 0));
    EXPECT_EQ(area[base + 3839], saved.attrAt(23, 79));
    for (std::size_t i = 0; i < area.size(); ++i)
      if (i < base || i >= base + 3840) ASSERT_EQ(area[i], 0) << i;
    EXPECT_EQ(f.sh.slots.cellCount, 1920);

    pattern(f.rt.screen, 2);
    const ScreenMemory covered = f.rt.screen;
    writeS4(f.sh);
    EXPECT_TRUE(sameTop(f.rt.screen, saved));
    EXPECT_TRUE(sameLine25(f.rt.screen, covered));  // line 25 keeps what was last written
    // Restoring does not empty the slot.
    pattern(f.rt.screen, 3);
    writeS4(f.sh);
    EXPECT_TRUE(sameTop(f.rt.screen, saved));
  }
}

TEST(ScreenSlots, NeverSavedSlotRestoresZeroBytes) {
  ShellFixture f;
  pattern(f.rt.screen, 1);
  const ScreenMemory before = f.rt.screen;
  f.sh.slots.screenSlot = 3;
  writeS4(f.sh);
  for (int r = 0; r < 24; ++r)
    for (int c = 0; c < kCols; ++c) {
      ASSERT_EQ(f.rt.screen.charAt(r, c), 0);
      ASSERT_EQ(f.rt.screen.attrAt(r, c), 0);
    }
  EXPECT_TRUE(sameLine25(f.rt.screen, before));
}

TEST(ScreenSlots, NumberOutsideTheFourSlotsCopiesNothing) {
  for (std::uint8_t slot : {std::uint8_t{0}, std::uint8_t{5}, std::uint8_t{6}, std::uint8_t{255}}) {
    ShellFixture f;
    pattern(f.rt.screen, 1);
    const ScreenMemory before = f.rt.screen;
    f.sh.slots.screenSlot = slot;
    readS4(f.sh);
    writeS4(f.sh);
    EXPECT_EQ(f.rt.screen, before) << static_cast<int>(slot);
    for (auto b : f.sh.slots.screenSaveArea) ASSERT_EQ(b, 0);
  }
}

// Makes the given names exist as directories: they exist but cannot be opened as files.
void takeNames(const ShellFixture& f, const std::vector<std::string>& names) {
  for (const auto& n : names) fs::create_directory(f.dir.path() / n);
}

TEST(WindowFile, FirstUsableNumberIsTakenAndWrittenBack) {
  struct Case {
    const char* name;
    const char* startNumber;
    std::vector<std::string> taken;
    const char* number;
  };
  const std::vector<Case> cases = {
      {"fresh directory", "000", {}, "000"},
      {"000 taken", "000", {"SCREN000.VMM"}, "001"},
      {"taken in lower case", "000", {"scren000.vmm", "scren001.vmm"}, "002"},
      {"decimal carry", "009", {"SCREN009.VMM"}, "010"},
      {"carry over two digits", "099", {"SCREN099.VMM"}, "100"},
      {"started from the record", "042", {"SCREN000.VMM"}, "042"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    takeNames(f, c.taken);
    f.sh.sur.windowFileNumber().set(c.startNumber);
    openWindows(f.sh);
    EXPECT_NE(f.sh.win.windowFileHandle, kNoHandle);
    EXPECT_EQ(f.sh.sur.windowFileNumber().str(), c.number);
    EXPECT_EQ(f.sh.win.windowFileName.str(), std::string("SCREN") + c.number + ".VMM");
    EXPECT_TRUE(fs::is_regular_file(f.dir.path() / (std::string("SCREN") + c.number + ".VMM")));
  }
}

TEST(WindowFile, ExistingFileIsOpenedAndKept) {
  ShellFixture f;
  f.dir.write("SCREN000.VMM", std::string(5000, 'k'));
  f.sh.sur.windowFileNumber().set("000");
  openWindows(f.sh);
  EXPECT_EQ(f.sh.sur.windowFileNumber().str(), "000");
  EXPECT_EQ(fs::file_size(f.dir.path() / "SCREN000.VMM"), 5000u);  // never truncated
}

// Nested windows use records (s - 2, s - 1) and (s, s + 1) and come back in reverse order.
TEST(WindowFile, NestedWindowsUseTheirOwnRecords) {
  ShellFixture f;
  f.sh.sur.windowFileNumber().set("000");
  openWindows(f.sh);
  f.sh.slots.screenSlot = 4;  // a dialog has saved slot 4: the windows go to records 4-7

  pattern(f.rt.screen, 1);
  const ScreenMemory outer = f.rt.screen;
  openWin(f.sh);
  EXPECT_EQ(f.sh.slots.screenSlot, 6);
  pattern(f.rt.screen, 2);
  const ScreenMemory inner = f.rt.screen;
  openWin(f.sh);
  EXPECT_EQ(f.sh.slots.screenSlot, 8);

  const std::string file = f.dir.read("SCREN000.VMM");
  ASSERT_EQ(file.size(), 8u * 1920);
  auto record = [&](int k) { return file.substr(static_cast<std::size_t>(k) * 1920, 1920); };
  auto chars = [](const ScreenMemory& s) { return std::string(reinterpret_cast<const char*>(s.chars().data()), 1920); };
  auto attrs = [](const ScreenMemory& s) { return std::string(reinterpret_cast<const char*>(s.attrs().data()), 1920); };
  EXPECT_EQ(record(4), chars(outer));
  EXPECT_EQ(record(5), attrs(outer));
  EXPECT_EQ(record(6), chars(inner));
  EXPECT_EQ(record(7), attrs(inner));
  EXPECT_EQ(record(0), std::string(1920, '\0'));

  pattern(f.rt.screen, 3);
  const ScreenMemory box = f.rt.screen;
  closeWin(f.sh);
  EXPECT_EQ(f.sh.slots.screenSlot, 6);
  EXPECT_TRUE(sameTop(f.rt.screen, inner));
  EXPECT_TRUE(sameLine25(f.rt.screen, box));
  closeWin(f.sh);
  EXPECT_EQ(f.sh.slots.screenSlot, 4);
  EXPECT_TRUE(sameTop(f.rt.screen, outer));
}

TEST(WindowFile, UnwritableDirectoryGivesUpAndWindowsStillRestore) {
  ShellFixture f;
  // A current directory where nothing can be created, not even by root.
  struct InProc {
    fs::path back;
    InProc() : back(fs::current_path()) { fs::current_path("/proc"); }
    ~InProc() { fs::current_path(back); }
  } inProc;
  f.sh.sur.windowFileNumber().set("000");
  openWindows(f.sh);  // returns instead of trying the same name for ever
  EXPECT_EQ(f.sh.win.windowFileHandle, kNoHandle);
  EXPECT_EQ(f.sh.sur.windowFileNumber().str(), "000");

  pattern(f.rt.screen, 1);
  const ScreenMemory before = f.rt.screen;
  openWin(f.sh);
  pattern(f.rt.screen, 2);
  closeWin(f.sh);
  EXPECT_TRUE(sameTop(f.rt.screen, before));
}

// Whether a process other than this one can take the lock of a file (a child tries, without
// waiting).
bool anotherProcessCanLock(const fs::path& file) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(file.c_str(), O_RDWR);
    ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another shell's process holds SCREN000.VMM: this shell takes the next number and holds its
// own file while it runs; once the other shell has ended, its file (left without a lock) is
// taken again.
TEST(WindowFile, AFileHeldByAnotherShellIsSkippedAndOneLeftByAnEndedShellReused) {
  ShellFixture f;
  f.dir.write("SCREN000.VMM", std::string(3840, 'o'));
  int ready[2];
  int go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    const int fd = ::open((f.dir.path() / "SCREN000.VMM").c_str(), O_RDWR);
    char c = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(go[0], &c, 1);
    ::_exit(0);
  }
  char c = 'n';
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  f.sh.sur.windowFileNumber().set("000");
  openWindows(f.sh);
  EXPECT_EQ(f.sh.sur.windowFileNumber().str(), "001");
  EXPECT_FALSE(anotherProcessCanLock(f.dir.path() / "SCREN001.VMM"));

  (void)!::write(go[1], &c, 1);  // the other shell ends
  int status = 0;
  ::waitpid(other, &status, 0);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);

  f.sh.sur.windowFileNumber().set("000");  // a start of this shell after the other one ended
  openWindows(f.sh);
  EXPECT_EQ(f.sh.sur.windowFileNumber().str(), "000");
  EXPECT_EQ(fs::file_size(f.dir.path() / "SCREN000.VMM"), 3840u);  // taken as it was
  EXPECT_FALSE(anotherProcessCanLock(f.dir.path() / "SCREN000.VMM"));
  EXPECT_TRUE(anotherProcessCanLock(f.dir.path() / "SCREN001.VMM"));
  f.rt.files.closeFile(f.sh.win.windowFileHandle);
  EXPECT_TRUE(anotherProcessCanLock(f.dir.path() / "SCREN000.VMM"));  // closing lets go
}

TEST(WindowFile, EveryNumberTakenGivesUp) {
  ShellFixture f;
  for (int n = 0; n < 1000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "SCREN%03d.VMM", n);
    fs::create_directory(f.dir.path() / name);
  }
  f.sh.sur.windowFileNumber().set("500");
  openWindows(f.sh);
  EXPECT_EQ(f.sh.win.windowFileHandle, kNoHandle);
  EXPECT_EQ(f.sh.sur.windowFileNumber().str(), "500");
}

TEST(WindowFile, RecordThatCannotBeReadBackComesFromMemory) {
  // After the file is closed (as before a module call) a window still restores the screen it
  // saved, never another record's bytes.
  ShellFixture f;
  f.sh.sur.windowFileNumber().set("000");
  openWindows(f.sh);
  pattern(f.rt.screen, 1);
  const ScreenMemory before = f.rt.screen;
  openWin(f.sh);
  f.rt.files.closeFile(f.sh.win.windowFileHandle);
  pattern(f.rt.screen, 2);
  closeWin(f.sh);
  EXPECT_TRUE(sameTop(f.rt.screen, before));
}

TEST(WindowFile, CloseWithNoWindowOpenChangesNothing) {
  ShellFixture f;
  openWindows(f.sh);
  pattern(f.rt.screen, 1);
  const ScreenMemory before = f.rt.screen;
  closeWin(f.sh);
  EXPECT_EQ(f.rt.screen, before);
  EXPECT_EQ(f.sh.slots.screenSlot, 0);
}

}  // namespace
}  // namespace vantm
