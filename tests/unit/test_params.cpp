// Loading from the parameter file: the idle time-out and the applications menu at start-up,
// the sub-menu texts and the task rows each time a level opens.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "apps/params.h"
#include "runtime/decimal.h"
#include "start/file_errors.h"
#include "tests/support/fixture.h"
#include "tests/support/other_user.h"

namespace vantm::test {
namespace {

// A 173-character parameter record built field by field (positions from 1).
struct Rec {
  std::string bytes = std::string(173, ' ');
  explicit Rec(std::string_view key) { at(1, key); }
  Rec& at(std::size_t pos, std::string_view text) {
    bytes.replace(pos - 1, text.size(), text);
    return *this;
  }
  // A signed packed number of 17 digits, 5 of them decimals (fraction: the 5 decimal digits).
  Rec& packed(std::size_t pos, std::uint64_t integerPart, std::uint64_t fraction = 0) {
    char buf[9];
    EXPECT_TRUE(decimal::pack(buf, 17, 5, decimal::Value{false, integerPart, fraction}));
    bytes.replace(pos - 1, 9, std::string(buf, 9));
    return *this;
  }
  Rec& raw(std::size_t pos, const std::string& b) { return at(pos, b); }
};

std::array<char, 9> packedOf(std::uint64_t integerPart, std::uint64_t fraction, bool negative = false) {
  std::array<char, 9> out{};
  EXPECT_TRUE(decimal::pack(out.data(), 17, 5, decimal::Value{negative, integerPart, fraction}));
  return out;
}

struct ParamFixture : ShellFixture {
  ParamFixture() {
    sh.sur.paramFileName().set("PARAMET");
    sh.sur.helpFileName().set("VANTMHLP.DAT");
  }
  void writeParamet(const std::vector<Rec>& recs) {
    IndexedFile f(rt.names, 173, 0, 5);
    ASSERT_TRUE(f.open("PARAMET", OpenMode::Output).ok());
    for (const auto& r : recs) ASSERT_TRUE(f.write(r.bytes.data()).ok()) << r.bytes.substr(0, 5);
    ASSERT_TRUE(f.close().ok());
  }
  void openParamet() { ASSERT_TRUE(sh.paramet.open("PARAMET", OpenMode::Input).ok()); }
  std::string status(int entry) { return std::string(sh.fe.entry(entry).data(), 2); }
};

// ---- The idle time-out --------------------------------------------------------------------

TEST(IdleTimeoutFromPerco, SecondsBecomeTenthsRoundedDownAndCapped) {
  struct Case {
    std::uint64_t seconds, fraction;
    const char* tenths;
  } cases[] = {
      {60, 0, "000600"},       {90, 0, "000900"},         {1, 0, "000010"},
      {0, 15000, "000001"},    {12, 99999, "000129"},
      {99999, 90000, "999999"}, {100000, 0, "999999"},    {999999999999, 99999, "999999"},
      // Under a tenth of a second is zero tenths: the default, never a time-out of zero.
      {0, 9999, "000900"},     {0, 5000, "000900"},       {0, 0, "000900"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(idleTimeoutFromPerco(packedOf(c.seconds, c.fraction)).str(), c.tenths) << c.seconds << "." << c.fraction;
}

// A negative number counts by its size; when that is zero tenths it is the default too.
TEST(IdleTimeoutFromPerco, NegativeValuesCountByTheirSize) {
  struct Case {
    std::uint64_t seconds, fraction;
    const char* tenths;
  } cases[] = {{60, 0, "000600"}, {2, 50000, "000025"}, {0, 5000, "000900"}, {0, 0, "000900"}};
  for (const auto& c : cases)
    EXPECT_EQ(idleTimeoutFromPerco(packedOf(c.seconds, c.fraction, true)).str(), c.tenths)
        << "-" << c.seconds << "." << c.fraction;
}

TEST(IdleTimeoutFromPerco, BytesThatAreNoPackedNumberGiveTheDefault) {
  std::array<char, 9> spaces;
  spaces.fill(' ');
  EXPECT_EQ(idleTimeoutFromPerco(spaces).str(), "000900");
}

TEST(CargaParametros, IdleTimeoutFromThePercoRecord) {
  struct Case {
    const char* what;
    std::optional<std::array<char, 9>> perco;  // nothing: no PERCO record
    const char* timeout;
  } cases[] = {
      {"no PERCO record", std::nullopt, "000900"},
      {"PERCO +0", std::array<char, 9>{0, 0, 0, 0, 0, 0, 0, 0, 0x0C}, "000900"},
      {"60 seconds", packedOf(60, 0), "000600"},
      {"2.5 seconds", packedOf(2, 50000), "000025"},
      // Zero digits under any other sign are not +0 in its form; they convert to zero tenths,
      // which is the default as well, and so is a value under a tenth of a second.
      {"-0", std::array<char, 9>{0, 0, 0, 0, 0, 0, 0, 0, 0x0D}, "000900"},
      {"zero under sign B", std::array<char, 9>{0, 0, 0, 0, 0, 0, 0, 0, 0x0B}, "000900"},
      {"zero under sign F", std::array<char, 9>{0, 0, 0, 0, 0, 0, 0, 0, 0x0F}, "000900"},
      {"0.05 seconds", packedOf(0, 5000), "000900"},
      {"-60 seconds", packedOf(60, 0, true), "000600"},
  };
  for (const auto& c : cases) {
    ParamFixture f;
    std::vector<Rec> recs{Rec("ZZZZZ")};
    if (c.perco) recs.push_back(Rec("PERCO").raw(73, std::string(c.perco->data(), 9)));
    f.writeParamet(recs);
    cargaParametros(f.sh);
    EXPECT_EQ(f.sh.m.idleTimeout.str(), c.timeout) << c.what;
    EXPECT_TRUE(f.sh.paramet.isOpen()) << c.what;
  }
}

// ---- The applications menu ----------------------------------------------------------------

TEST(CargaParametros, OnlyEntriesWithARecordAreReplaced) {
  ParamFixture f;
  f.writeParamet({Rec("Z2A05").at(20, " Almacen        ").packed(55, 2).at(100, "LALM")});
  const MenuState builtin;
  cargaParametros(f.sh);
  for (int n = 1; n <= 11; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    if (n == 5) continue;
    EXPECT_EQ(f.sh.m.applicationTable[i], builtin.applicationTable[i]) << n;
    EXPECT_EQ(f.sh.m.applicationItems[i], builtin.applicationItems[i]) << n;
  }
  EXPECT_EQ(f.sh.m.applicationItems[4].str(), " Almacen        ");
  EXPECT_EQ(f.sh.m.applicationTable[4].str(), "L02ALM");
  EXPECT_EQ(f.sh.m.appHotLetter(5), 'L');
  EXPECT_EQ(f.sh.m.appHotOffset(5), 2);
  EXPECT_EQ(f.sh.m.appCode(5), "ALM");
}

TEST(CargaParametros, HotOffsetIsTheLastTwoDigitsOfTheIntegerPart) {
  struct Case {
    std::uint64_t integerPart, fraction;
    const char* offset;
  } cases[] = {{3, 0, "03"}, {123, 50000, "23"}, {0, 99999, "00"}, {99, 0, "99"}, {100, 0, "00"}};
  for (const auto& c : cases) {
    ParamFixture f;
    f.writeParamet({Rec("Z2A01").at(20, " Terceros       ").packed(55, c.integerPart, c.fraction).at(100, "TTE0")});
    cargaParametros(f.sh);
    EXPECT_EQ(f.sh.m.applicationTable[0].str().substr(1, 2), c.offset) << c.integerPart << "." << c.fraction;
  }
}

TEST(CargaParametros, HelpFileIsCreatedEmptyOnlyWhenMissing) {
  {
    ParamFixture f;
    f.writeParamet({Rec("ZZZZZ")});
    cargaParametros(f.sh);
    EXPECT_EQ(f.rt.files.checkFileExist("VANTMHLP.DAT", nullptr), kFileOk);
    EXPECT_TRUE(f.sh.helpFile.isOpen());
    EXPECT_EQ(f.status(kHelpEntry), "00");
    std::string rec(490, ' ');
    rec.replace(3, 4, "HME1");
    EXPECT_EQ(f.sh.helpFile.read(rec.data()).first(), '2');  // empty
  }
  {
    ParamFixture f;
    f.writeParamet({Rec("ZZZZZ")});
    std::string rec(490, ' ');
    rec.replace(3, 4, "HME1");
    rec.replace(100, 5, "texto");
    {
      IndexedFile h(f.rt.names, 490, 3, 52);
      ASSERT_TRUE(h.open("VANTMHLP.DAT", OpenMode::Output).ok());
      ASSERT_TRUE(h.write(rec.data()).ok());
      h.close();
    }
    cargaParametros(f.sh);
    std::string back(490, ' ');
    back.replace(3, 4, "HME1");
    ASSERT_TRUE(f.sh.helpFile.read(back.data()).ok());  // the existing file was kept
    EXPECT_EQ(back.substr(100, 5), "texto");
  }
}

// ---- Sub-menu texts -----------------------------------------------------------------------

TEST(CargaMenu2, ReadsRowsOneToEightOfTheFirstTwoCharactersOfTheCode) {
  for (const char* code : {"TE0", "TEX"}) {
    ParamFixture f;
    std::vector<Rec> recs;
    for (char d = '0'; d <= '9'; ++d) recs.push_back(Rec(std::string("Z4TE") + d).at(20, std::string("Sub texto ") + d + " y mas texto"));
    recs.push_back(Rec("Z4XX1").at(20, "otra aplicacion"));
    f.writeParamet(recs);
    f.openParamet();
    f.sh.m.chosenAppCode = code;
    f.sh.m.subTexts[8] = "fila nueve";
    f.sh.m.subTexts[9] = "fila diez";
    cargaMenu2(f.sh);
    for (int n = 1; n <= 8; ++n)
      EXPECT_EQ(f.sh.m.subTexts[static_cast<std::size_t>(n - 1)].str(), std::string("Sub texto ") + char('0' + n) + " y mas t") << code << n;
    EXPECT_EQ(f.sh.m.subTexts[8].str(), Text<19>("fila nueve").str());
    EXPECT_EQ(f.sh.m.subTexts[9].str(), Text<19>("fila diez").str());
    EXPECT_EQ(f.status(kParametEntry), "00");
  }
}

TEST(CargaMenu2, MissingRecordsGiveBlankRows) {
  ParamFixture f;
  f.writeParamet({Rec("Z4TE2").at(20, "Dos"), Rec("Z4TE5").at(20, "Cinco")});
  f.openParamet();
  f.sh.m.chosenAppCode = "TE0";
  cargaMenu2(f.sh);
  for (int n = 1; n <= 8; ++n) {
    const std::string want = n == 2 ? "Dos" : n == 5 ? "Cinco" : "";
    EXPECT_EQ(f.sh.m.subTexts[static_cast<std::size_t>(n - 1)].str(), Text<19>(want).str()) << n;
  }
  EXPECT_EQ(f.status(kParametEntry), "23");  // the last read found nothing
}

// ---- Task rows ----------------------------------------------------------------------------

TEST(Carga03, ReadsRowsOneToEightOfLetterAndSubDigit) {
  ParamFixture f;
  std::vector<Rec> recs;
  for (char d = '0'; d <= '9'; ++d) recs.push_back(Rec(std::string("Z3T3") + d).at(20, std::string("Tarea ") + d));
  recs.push_back(Rec("Z3T41").at(20, "otro sub-menu"));
  f.writeParamet(recs);
  f.openParamet();
  f.sh.sur.lastAppLetter().set("T");
  f.sh.sur.lastSubItem().set("03");
  f.sh.m.taskRows[8] = "resto";
  f.sh.m.taskRows[9] = "resto";
  carga03(f.sh);
  for (int n = 1; n <= 8; ++n)
    EXPECT_EQ(f.sh.m.taskRows[static_cast<std::size_t>(n - 1)].str().substr(0, 35), Text<35>(std::string("Tarea ") + char('0' + n)).str()) << n;
  EXPECT_TRUE(f.sh.m.taskRows[8].blank());  // rows 9 and 10: cleared, never loaded
  EXPECT_TRUE(f.sh.m.taskRows[9].blank());
}

TEST(Carga03, RowIsAssembledFromTheRecordFields) {
  ParamFixture f;
  f.writeParamet({Rec("Z3C12")
                      .at(6, "CONTAB01      ")
                      .at(20, "Asientos del diario        PROCASI")
                      .packed(55, 12)
                      .at(100, "X123456789SZ")
                      .at(112, "nada de esto")});
  f.openParamet();
  f.sh.sur.lastAppLetter().set("C");
  f.sh.sur.lastSubItem().set("01");
  carga03(f.sh);
  const std::string row = f.sh.m.taskRows[1].str();
  EXPECT_EQ(row.substr(0, 35), "Asientos del diario        PROCASI ");
  EXPECT_EQ(row.substr(35, 14), "CONTAB01      ");
  EXPECT_EQ(row.substr(49, 12), "X123456789SZ");
  EXPECT_EQ(row[61], '2');  // last digit of 12.00000
  EXPECT_TRUE(f.sh.m.taskRows[0].blank());
}

TEST(Carga03, OnlyPresentRecordsFillRows) {
  ParamFixture f;
  f.writeParamet({Rec("Z3T32").at(20, "Dos").packed(55, 7), Rec("Z3T35").at(20, "Cinco")});
  f.openParamet();
  f.sh.sur.lastAppLetter().set("T");
  f.sh.sur.lastSubItem().set("03");
  for (auto& r : f.sh.m.taskRows) r = "viejo";
  carga03(f.sh);
  for (int n = 1; n <= 10; ++n) {
    const auto& row = f.sh.m.taskRows[static_cast<std::size_t>(n - 1)];
    if (n == 2) {
      EXPECT_EQ(row.str().substr(0, 3), "Dos");
      EXPECT_EQ(row.at1(62), '7');
    } else if (n == 5) {
      EXPECT_EQ(row.str().substr(0, 5), "Cinco");
      EXPECT_EQ(row.at1(62), '0');
    } else {
      EXPECT_TRUE(row.blank()) << n;
    }
  }
}

// After a read error the sub-menu keeps the text of the last record read, the task list a
// blank row. The file is closed, so every read fails ("9", error 2) and is reported: one key
// for each report.
// Another user holds PARAMET past the lock wait: each load reports it once and leaves its
// rows blank (never the text of the record read before), and the next load after the lock
// reads them.
TEST(ParamReadErrors, ABusyFileIsReportedOncePerLoadAndItsRowsAreBlank) {
  ParamFixture f;
  f.writeParamet({Rec("Z4TE1").at(20, "Clientes"), Rec("Z4TE3").at(20, "Ultimo leido       resto"),
                  Rec("Z3T31").at(20, "Tarea")});
  f.openParamet();
  f.sh.paramet.setLockWait(100);
  std::memcpy(f.sh.par.paramWork.data(), "Z4TE3", 5);
  ASSERT_TRUE(readParamet(f.sh).ok());
  f.sh.m.chosenAppCode = "TE0";
  f.sh.sur.lastAppLetter().set("T");
  f.sh.sur.lastSubItem().set("03");

  std::vector<std::string> boxes;
  auto box = [&](const ScreenMemory& s) { boxes.push_back(s.lineText(15, 23, 29) + " " + s.lineText(17, 23, 29)); };
  f.console.then(box).type("x").then(box).type("x");
  {
    OtherWriter other(f.dir.path() / "PARAMET");
    cargaMenu2(f.sh);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(f.sh.m.subTexts[i].blank()) << i + 1;
    carga03(f.sh);
    for (const auto& r : f.sh.m.taskRows) EXPECT_TRUE(r.blank());
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"9   068 PARAMET", "9   068 PARAMET"}));
  EXPECT_EQ(f.console.remaining(), 0u);

  cargaMenu2(f.sh);
  EXPECT_EQ(f.sh.m.subTexts[0].str(), Text<19>("Clientes").str());
  EXPECT_TRUE(f.sh.m.subTexts[1].blank());
  carga03(f.sh);
  EXPECT_EQ(f.sh.m.taskRows[0].str().substr(0, 5), "Tarea");
}

// Another user holds PARAMET while a sub-menu loads: once the load has waited a while, line
// 24 says what it waits for, and when the wait ends the screen is as it was, with the rows
// read and no box.
TEST(ParamReadErrors, ALoadThatWaitsForALockSaysSoOnLine24) {
  ParamFixture f;
  f.writeParamet({Rec("Z4TE1").at(20, "Clientes")});
  f.openParamet();
  showLockWaits(f.sh);
  f.sh.m.chosenAppCode = "TE0";
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) f.rt.screen.setCell(r, c, static_cast<std::uint8_t>('a' + (r + c) % 26), static_cast<std::uint8_t>(r + c));
  f.rt.screen.setEnd(3, 7);
  const ScreenMemory before = f.rt.screen;
  std::optional<OtherWriter> other(std::in_place, f.dir.path() / "PARAMET");
  std::vector<std::string> lines24;
  f.console.watch([&](const ScreenMemory& s) {
    lines24.push_back(s.lineText(24));
    other.reset();  // the other user lets go once the wait shows
  });
  cargaMenu2(f.sh);
  EXPECT_EQ(f.sh.m.subTexts[0].str(), Text<19>("Clientes").str());
  ASSERT_EQ(lines24.size(), 2u);
  EXPECT_EQ(lines24[0], Text<80>("Registro ocupado____ PARAMET, esperando").str());
  EXPECT_EQ(lines24[1], before.lineText(24));
  EXPECT_TRUE(f.rt.screen == before);
  EXPECT_EQ(f.rt.screen.endLine(), 3);
  EXPECT_EQ(f.rt.screen.endCol(), 7);
}

// PARAMET closed (its open failed at start-up, or after a module) is opened again by the next
// load, the editor's record included; a file that still cannot be opened is reported once.
TEST(ParamReadErrors, AClosedFileIsOpenedAgainAtItsNextUse) {
  ParamFixture f;
  f.writeParamet({Rec("Z4TE1").at(20, "Clientes"), Rec("Z3T31").at(20, "Tarea")});
  f.sh.m.chosenAppCode = "TE0";
  f.sh.sur.lastAppLetter().set("T");
  f.sh.sur.lastSubItem().set("03");
  ASSERT_FALSE(f.sh.paramet.isOpen());
  cargaMenu2(f.sh);
  EXPECT_EQ(f.sh.m.subTexts[0].str(), Text<19>("Clientes").str());
  ASSERT_TRUE(f.sh.paramet.close().ok());
  carga03(f.sh);
  EXPECT_EQ(f.sh.m.taskRows[0].str().substr(0, 5), "Tarea");
  EXPECT_TRUE(f.sh.paramet.isOpen());

  ASSERT_TRUE(f.sh.paramet.close().ok());
  std::filesystem::remove(f.dir.path() / "PARAMET");
  f.console.then([&](const ScreenMemory& s) { EXPECT_EQ(s.lineText(15, 23, 23), "3"); }).type("x");
  cargaMenu2(f.sh);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_TRUE(f.sh.m.subTexts[i].blank()) << i + 1;
  EXPECT_EQ(f.console.remaining(), 0u);
}

}  // namespace
}  // namespace vantm::test
