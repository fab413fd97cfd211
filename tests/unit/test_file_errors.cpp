// File errors: the message table, the report of the first file in error, the rebuild
// question and the batch file it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "shell/start/file_errors.h"
#include "tests/support/fixture.h"
#include "tests/support/processes.h"

namespace vantm {
namespace {

using test::ShellFixture;

// A screen-image file: a rectangle of one character in one attribute.
std::string sifImage(int top, int left, int width, int height, char ch, std::uint8_t attr) {
  std::string s{static_cast<char>(top), static_cast<char>(left), static_cast<char>(width), static_cast<char>(height)};
  for (int k = 0; k < width * height; ++k) {
    s += ch;
    s += static_cast<char>(attr);
  }
  return s;
}

// Every cell different, line 25 included, so any cell the report leaves changed shows.
void pattern(ScreenMemory& s) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      s.setCell(r, c, static_cast<std::uint8_t>('a' + (r * 3 + c) % 26), static_cast<std::uint8_t>(0x10 + (r + c) % 0x60));
}

StatusPair runtimeError(int n) { return StatusPair{'9', static_cast<char>(n)}; }

struct MessageCase {
  const char* name;
  StatusPair status;
  const char* codeBefore;
  const char* textBefore;
  const char* code;
  const char* text;
};

TEST(FileErrorMessages, TableOfStatuses) {
  const char* prior = "texto anterior______";
  const std::vector<MessageCase> cases = {
      {"end of file", {'1', '0'}, "000", "", "999", "Fin de archivo______"},
      {"duplicate key", {'2', '2'}, "000", "", "998", "Clave invalida______"},
      {"no such record", {'2', '3'}, "013", prior, "998", "Clave invalida______"},
      {"not found keeps code", {'3', '5'}, "041", prior, "041", "Arch. no encontrado_"},
      {"error 2", runtimeError(2), "000", "", "002", "Archivo no abierto__"},
      {"error 7", runtimeError(7), "000", "", "007", "Sin espacio en disco"},
      {"error 13", runtimeError(13), "000", "", "013", "Arch. no encontrado_"},
      {"error 24", runtimeError(24), "000", "", "024", "Error en disco______"},
      {"error 41", runtimeError(41), "000", "", "041", "IDX error (Reconstr)"},
      {"error 43", runtimeError(43), "000", "", "043", "Error en DAT o IDX__"},
      {"error 65", runtimeError(65), "000", "", "065", "Archivo ocupado_____"},
      {"error 68", runtimeError(68), "000", "", "068", "Registro ocupado____"},
      {"error 139", runtimeError(139), "000", "", "139", "Reg.inconsistente___"},
      {"error 146", runtimeError(146), "000", "", "146", "Regis.no corriente__"},
      {"error 180", runtimeError(180), "000", "", "180", "Archivo mal formado_"},
      {"error 208", runtimeError(208), "000", "", "208", "Error en Red________"},
      {"error 213", runtimeError(213), "000", "", "213", "Demasiados reg.ocup."},
      {"unlisted error keeps text", runtimeError(10), "041", prior, "010", prior},
      {"unlisted error, no text before", runtimeError(10), "000", "", "010", ""},
      {"error 0", runtimeError(0), "041", prior, "000", prior},
      {"error 255", runtimeError(255), "000", prior, "255", prior},
      {"class 4 keeps both", {'4', '1'}, "043", prior, "043", prior},
      {"class 8 keeps both", {'8', '0'}, "007", prior, "007", prior},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    f.sh.fe.errorCode = c.codeBefore;
    f.sh.fe.errorText = c.textBefore;
    setErrorMessage(f.sh, c.status);
    EXPECT_EQ(f.sh.fe.errorCode.str(), c.code);
    EXPECT_EQ(f.sh.fe.errorText.str(), Text<20>(c.text).str());
  }
}

TEST(FileErrorMessages, RecordStatusCopiesTheIndexedStatus) {
  ShellFixture f;
  recordStatus(f.sh, kParametEntry, FileStatus::error(41));
  recordStatus(f.sh, kHelpEntry, FileStatus::of('3', '5'));
  EXPECT_EQ(f.sh.fe.entry(kParametEntry), (StatusPair{'9', '\x29'}));
  EXPECT_EQ(f.sh.fe.entry(kHelpEntry), (StatusPair{'3', '5'}));
  EXPECT_EQ(f.sh.fe.entry(kPrintEntry), (StatusPair{'0', '0'}));
}

TEST(FileErrorReport, StatusesOfTheIndexedFilesReachTheBox) {
  // A parameter file that is missing, and a help file whose name is a directory.
  ShellFixture f;
  std::filesystem::create_directory(f.dir.path() / "AYUDA.DAT");
  f.sh.sur.paramFileName().set("PARAMET");
  f.sh.sur.helpFileName().set("AYUDA.DAT");
  recordStatus(f.sh, kParametEntry, f.sh.paramet.open("PARAMET", OpenMode::Input));
  recordStatus(f.sh, kHelpEntry, f.sh.helpFile.open("AYUDA.DAT", OpenMode::InputOutput));
  ASSERT_EQ(f.sh.fe.entry(kParametEntry)[0], '3');
  ASSERT_EQ(f.sh.fe.entry(kHelpEntry)[0], '9');

  std::vector<std::string> shown;
  auto look = [&](const ScreenMemory& s) { shown.push_back(s.lineText(15, 23, 23) + s.lineText(16, 23, 42) + s.lineText(17, 23, 31)); };
  f.console.then(look).type("x");
  dec10(f.sh, kParametEntry);
  f.console.then(look).type("x");
  dec10(f.sh, kHelpEntry);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "3Arch. no encontrado_PARAMET  ");
  EXPECT_EQ(shown[1], "9Archivo mal formado_AYUDA.DAT");
  EXPECT_EQ(f.sh.fe.errorCode.str(), "180");
}

TEST(FileErrorReport, NothingInErrorShowsNothing) {
  ShellFixture f;
  pattern(f.rt.screen);
  const ScreenMemory before = f.rt.screen;
  f.sh.fe.entry(41) = {'9', '\x29'};  // entries past 40 are not reported
  dec10(f.sh, 41);                    // no key is read: the empty script would throw
  dec10(f.sh, kHelpEntry);            // an entry that holds no error
  EXPECT_EQ(f.rt.screen, before);
  EXPECT_EQ(f.sh.slots.screenSlot, 0);
}

// The file whose operation has just failed is reported, with its status: an older entry of
// another file left in error (the parameter file's records not found at start-up) decides
// neither the box nor ERROR-CODE.
TEST(FileErrorReport, TheFileThatFailedIsShownOverTheBoxAndTheScreenComesBack) {
  ShellFixture f;
  f.dir.write("STATUS.SIF", sifImage(12, 18, 44, 7, '#', 0x4F));
  f.sh.sur.fileName(16).set("PARAMET");
  f.sh.sur.fileName(18).set("MAEHEL");
  f.sh.fe.entry(16) = {'2', '3'};
  f.sh.fe.entry(18) = runtimeError(65);
  pattern(f.rt.screen);
  const ScreenMemory before = f.rt.screen;
  f.sh.slots.screenSlot = 4;

  bool shown = false;
  f.console
      .then([&](const ScreenMemory& s) {
        shown = true;
        EXPECT_EQ(s.lineText(15, 23, 29), "9###065");
        EXPECT_EQ(s.lineText(16, 23, 42), "Archivo ocupado_____");
        EXPECT_EQ(s.lineText(17, 23, 52), Text<30>("MAEHEL").str());
        for (auto [line, col] : {std::pair{15, 23}, {15, 29}, {16, 23}, {16, 42}, {17, 23}, {17, 52}})
          EXPECT_EQ(s.attrAt(line - 1, col - 1), kAttrNormal) << line << "/" << col;
        EXPECT_EQ(s.charAt(14, 24), '#');  // the box frame from STATUS.SIF between the items
        EXPECT_EQ(s.attrAt(14, 24), 0x4F);
      })
      .type("x");
  unosec(f.sh, kHelpEntry);

  EXPECT_TRUE(shown);
  EXPECT_EQ(f.sh.fe.errorIndex, kHelpEntry);
  EXPECT_EQ(f.sh.fe.errorCode.str(), "065");
  EXPECT_EQ(f.rt.screen, before);
  EXPECT_EQ(f.sh.slots.screenSlot, 4);
  EXPECT_EQ(f.sh.fe.entry(18), runtimeError(65));  // the report never resets an entry
  EXPECT_EQ(f.console.remaining(), 0u);
}

TEST(FileErrorReport, MissingStatusImageStillShowsTheFieldsAndWaits) {
  ShellFixture f;
  f.sh.sur.fileName(18).set("AYUDA");
  f.sh.fe.entry(18) = {'1', '0'};
  f.rt.screen.clear(0x1F);
  bool shown = false;
  f.console.then([&](const ScreenMemory& s) {
    shown = true;
    EXPECT_EQ(s.lineText(15, 23, 29), "1   999");
    EXPECT_EQ(s.lineText(16, 23, 42), "Fin de archivo______");
    EXPECT_EQ(s.attrAt(14, 24), 0x1F);  // no frame: the screen shows through around the items
  }).enter();
  dec10(f.sh, 18);
  EXPECT_TRUE(shown);
  EXPECT_EQ(f.sh.callStatus, 0);
}

TEST(RebuildLine, CommandByEntry) {
  ShellFixture f;
  for (int n = 1; n <= 40; ++n) f.sh.sur.fileName(static_cast<std::size_t>(n)).set("FICH" + std::to_string(n) + ".DAT");
  const std::vector<int> ownBatch = {1, 2, 3, 4, 5, 6, 8, 16, 26};
  for (int n = 1; n <= 40; ++n) {
    SCOPED_TRACE(n);
    const std::string line = rebuildLine(f.sh, n).str();
    ASSERT_EQ(line.size(), 80u);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02d", n);
    if (std::find(ownBatch.begin(), ownBatch.end(), n) != ownBatch.end()) {
      EXPECT_EQ(line, Text<80>("CALL         menurb" + std::string(digits) + ".bat").str());
    } else {
      const std::string name = Text<30>("FICH" + std::to_string(n) + ".DAT").str();
      EXPECT_EQ(line, Text<80>("REBUILD      " + name + "  /E/V").str());
      EXPECT_EQ(line.substr(13, 30), name);   // columns 14-43
      EXPECT_EQ(line.substr(45, 4), "/E/V");  // columns 46-49
    }
  }
}

// The rebuild stop: the status, the entry, the key typed at the question, whether
// REBUILD.SIF is there, and what the batch file and the exit code must be.
struct RebuildCase {
  const char* name;
  int entry;
  int error;
  const char* fileName;
  bool questionImage;
  void (*answer)(ScriptedConsole&);
  std::string batch;  // the one line, without its end
  std::uint16_t exitCode;
};

TEST(RebuildStop, WritesTheBatchFileAndEnds) {
  const std::string pad56(56, ' ');
  const std::vector<RebuildCase> cases = {
      {"parameter file, answer kept", 16, 41, "PARAMET", true, [](ScriptedConsole& c) { c.enter(); },
       Text<80>("CALL         menurb16.bat").str() + pad56, 0},
      {"help file, lower-case s", 18, 43, "AYUDA.DAT", true, [](ScriptedConsole& c) { c.type("s"); },
       Text<80>("REBUILD      " + Text<30>("AYUDA.DAT").str() + "  /E/V").str() + pad56, 0},
      {"no question image: exit code 1", 26, 41, "X", false, [](ScriptedConsole& c) { c.type("S"); },
       Text<80>("CALL         menurb26.bat").str() + pad56, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    f.dir.write("STATUS.SIF", sifImage(12, 18, 44, 7, '#', 0x4F));
    if (c.questionImage) f.dir.write("REBUILD.SIF", sifImage(12, 18, 44, 4, '?', 0x2F));
    f.sh.sur.fileName(static_cast<std::size_t>(c.entry)).set(c.fileName);
    f.sh.fe.entry(c.entry) = runtimeError(c.error);
    f.console.type("x").then([&](const ScreenMemory& s) {
      EXPECT_EQ(s.charAt(13, 39), 'S');  // the answer shows "S" when its entry begins
      EXPECT_EQ(s.cursorLine(), 14);
      EXPECT_EQ(s.cursorCol(), 40);
    });
    c.answer(f.console);
    try {
      dec10(f.sh, c.entry);
      ADD_FAILURE() << "the run did not end";
    } catch (const ShellEnd& e) {
      EXPECT_EQ(e.exitCode, c.exitCode);
    }
    EXPECT_EQ(f.dir.read("RECONS.BAT"), c.batch + "\n");
    EXPECT_EQ(f.sh.sur.printerName().str(), Text<30>("RECONS.BAT").str());
    EXPECT_EQ(f.sh.fe.entry(kPrintEntry), (StatusPair{'0', '0'}));
  }
}

TEST(RebuildStop, AnswerNRestoresTheScreenAndTheCallerGoesOn) {
  ShellFixture f;
  f.dir.write("STATUS.SIF", sifImage(12, 18, 44, 7, '#', 0x4F));
  f.dir.write("REBUILD.SIF", sifImage(12, 18, 44, 4, '?', 0x2F));
  f.sh.sur.fileName(18).set("AYUDA.DAT");
  f.sh.fe.entry(18) = runtimeError(43);
  pattern(f.rt.screen);
  const ScreenMemory before = f.rt.screen;
  f.console.type("x").type("N");
  dec10(f.sh, 18);
  EXPECT_EQ(f.rt.screen, before);
  EXPECT_EQ(f.sh.slots.screenSlot, 0);
  EXPECT_EQ(f.sh.m.answer, 'N');
  EXPECT_FALSE(std::filesystem::exists(f.dir.path() / "RECONS.BAT"));
  EXPECT_EQ(f.sh.fe.batchLine.str(), Text<80>("REBUILD      " + Text<30>("AYUDA.DAT").str() + "  /E/V").str());
}

TEST(RebuildStop, NotFoundAfterADamagedIndexAsksAgain) {
  // Class "3" leaves ERROR-CODE alone, so after a report of error 41 the question comes back.
  ShellFixture f;
  f.dir.write("REBUILD.SIF", sifImage(12, 18, 44, 4, '?', 0x2F));
  f.sh.fe.entry(16) = runtimeError(41);
  f.console.type("x").type("N");
  dec10(f.sh, 16);
  f.sh.fe.entry(16) = {'3', '5'};
  bool asked = false;
  f.console.type("x").then([&](const ScreenMemory& s) { asked = s.charAt(12, 18) == '?'; }).type("N");
  dec10(f.sh, 16);
  EXPECT_TRUE(asked);
  EXPECT_EQ(f.sh.fe.errorCode.str(), "041");
  EXPECT_EQ(f.sh.fe.errorText.str(), "Arch. no encontrado_");
}

TEST(RebuildStop, BatchFileThatCannotBeWrittenStillEndsTheRun) {
  // A directory, or a pipe that nobody reads, where the batch file goes.
  for (bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "pipe" : "directory");
    ShellFixture f;
    const auto batch = f.dir.path() / "RECONS.BAT";
    if (pipe)
      ASSERT_EQ(::mkfifo(batch.c_str(), 0666), 0);
    else
      std::filesystem::create_directory(batch);
    f.sh.fe.entry(1) = runtimeError(41);
    f.console.type("x").enter();
    const int ended = test::withoutWaiting(
        [&] {
          try {
            dec10(f.sh, 1);
          } catch (const ShellEnd&) {
            return 1;
          }
          return 0;
        },
        {batch});
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(f.sh.fe.entry(kPrintEntry), (StatusPair{'3', '0'}));
  }
}

}  // namespace
}  // namespace vantm
