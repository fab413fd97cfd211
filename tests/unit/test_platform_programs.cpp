// The desk programs outside the shell, called by name on the scripted console: the
// calculator CALC, the calendar CALEND and the diary reminder CALENDB. Today's date and the
// time of day come from VANTM_TODAY and VANTM_NOW.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "clock.h"
#include "console.h"
#include "module_host.h"
#include "programs.h"
#include "runtime.h"
#include "scripted_console.h"
#include "support/fixture.h"
#include "support/processes.h"

namespace vantm {
namespace {

namespace fs = std::filesystem;

const std::string kModules = std::string(VANTM_TEST_BINARY_DIR) + "/modules";

// Sets an environment variable for the life of the object.
struct EnvVar {
  const char* name;
  EnvVar(const char* n, const std::string& value) : name(n) { ::setenv(n, value.c_str(), 1); }
  ~EnvVar() { ::unsetenv(name); }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;
};

std::string trim(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A field of n characters, space-filled.
template <std::size_t N>
std::array<char, N> field(std::string_view v) {
  std::array<char, N> f{};
  f.fill(' ');
  std::copy(v.begin(), v.end(), f.begin());
  return f;
}

// The runtime with the module host, on a screen full of a pattern that every program has to
// put back, in a scratch directory that is the current directory.
class PlatformProgramTest : public ::testing::Test {
 protected:
  PlatformProgramTest() : console(&clock), rt(console, clock), host(rt) {
    rt.programs.setModuleDirectory(kModules);
    // The keys that end an entry, as the shell sets them at start.
    rt.keys.apply(1, kTypeFunction, 0, 55);
    rt.keys.apply(3, kTypeSpecial, 3, 12);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        rt.screen.setCell(r, c, static_cast<std::uint8_t>('a' + (r * 7 + c) % 26), static_cast<std::uint8_t>(0x30 + r % 4));
    before = rt.screen;
  }

  int call(std::string_view name, std::vector<void*> args) {
    int rc = rt.programs.call(name, args);
    EXPECT_FALSE(rt.programs.loadFailed()) << rt.programs.lastLoadError();
    return rc;
  }
  static bool shows(const ScreenMemory& s, std::string_view text) {
    for (int l = 1; l <= kRows; ++l)
      if (s.lineText(l).find(text) != std::string::npos) return true;
    return false;
  }

  test::TempDir dir;
  VirtualClock clock;
  ScriptedConsole console;
  Runtime rt;
  ModuleHost host;
  ScreenMemory before;
};

// ---------------------------------------------------------------------------------------
// CALC

// The calculator's display: line 8, the pending operation in column 29, the number
// right-aligned in columns 30 to 50.
struct CalcShown {
  std::string op;
  std::string number;
};

class CalcTest : public PlatformProgramTest {
 protected:
  // Types keys ('\r' Enter, '\b' Backspace, any other byte as typed), then Esc; returns the
  // display as it was before the Esc.
  CalcShown run(std::string_view keys) {
    for (char k : keys) {
      if (k == '\r') console.enter();
      else if (k == '\b') console.backspace();
      else console.type(std::string(1, k));
    }
    CalcShown shown;
    console.then([&](const ScreenMemory& f) {
      shown.op = f.lineText(8, 29, 29);
      shown.number = trim(f.lineText(8, 30, 50));
    });
    console.fkey(fkey::Esc);
    EXPECT_EQ(call("CALC", {}), 0);
    EXPECT_EQ(console.remaining(), 0u);
    EXPECT_TRUE(rt.screen == before);
    return shown;
  }
};

TEST_F(CalcTest, TypedKeysGiveTheDisplay) {
  struct Case {
    const char* keys;
    const char* number;
    const char* op = " ";
  };
  const Case cases[] = {
      {"", "0"},
      {"12+7=", "19"},
      {"12+7\r", "19"},  // Enter is "="
      {"2*3.5=", "7"},
      {"10/4=", "2.5"},
      {"9-12=", "-3"},
      {"-5=", "-5"},
      {"2+3*4=", "20"},  // in the order typed
      {"0.1+0.2=", "0.3"},
      {"1/3=", "0.33333333333333"},
      {"2/3=", "0.66666666666667"},
      {"0.000001*0.000001=", "0.000000000001"},
      {"0.00000001*0.00000001=", "0"},
      {"123456789*1000000=", "123456789000000"},
      {"123456789012345.4+0=", "123456789012345"},
      {"999999999999999+1=", "Error"},
      {"99999999*99999999=", "Error"},
      {"5/0=", "Error"},
      {"5/0+=", "Error"},  // nothing but a new number or C leaves the error
      {"5/0+3=", "3"},
      {"5/0=C", "0"},
      {"5/0=2+2=", "4"},
      {"1234567890123456789", "123456789012345"},  // 15 digits at most
      {"0.1234567890123456", "0.12345678901234"},
      {"007", "7"},
      {"..5", "0.5"},
      {"1.2.3", "1.23"},
      {".", "0."},
      {"12\b3", "13"},
      {"5\b", "0"},
      {"0.\b\b7", "7"},
      {"5+C", "0"},
      {"5+3c", "0"},
      {"3++4=", "7"},
      {"3+-4=", "-1"},  // an operator after an operator replaces it
      {"3+=", "3"},
      {"2=3+1=", "4"},  // a digit after a result starts again
      {"2+3=*4=", "20"},  // an operator after a result goes on with it
      {"7==", "7"},
      {"12+", "12", "+"},
      {"12+5", "5", "+"},
      {"12*3-", "36", "-"},
      {"1x?a", "1"},  // other keys do nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    CalcShown shown = run(c.keys);
    EXPECT_EQ(shown.number, c.number);
    EXPECT_EQ(shown.op, c.op);
  }
}

TEST_F(CalcTest, WindowCoversTheScreenUntilEscAndEndOfInputPutsItBackToo) {
  ScreenMemory shown;
  console.type("42").then([&](const ScreenMemory& f) { shown = f; }).fkey(fkey::Esc);
  EXPECT_EQ(call("CALC", {}), 0);
  EXPECT_TRUE(shows(shown, "Calculadora"));
  EXPECT_EQ(shown.lineText(6, 27, 29), "╔══");
  EXPECT_EQ(shown.attrAt(7, 28), 0x30);  // the display
  EXPECT_EQ(shown.attrAt(8, 54), 0x00);  // the shadow
  EXPECT_TRUE(rt.screen == before);

  console.type("12+");  // and then the input is gone
  EXPECT_THROW(call("CALC", {}), EndOfInput);
  EXPECT_TRUE(rt.screen == before);
}

// ---------------------------------------------------------------------------------------
// CALEND

// The calendar's window: the month on line 6, the grid of weeks on lines 9 to 14 in columns
// 29 to 49, the form on lines 18 and 19, messages on line 20.
class CalendTest : public PlatformProgramTest {
 protected:
  std::array<char, 30> name = field<30>("AG000000.DAT");

  struct Shown {
    std::string month;
    std::vector<std::string> weeks;
    std::string message;
    ScreenMemory screen;
  };
  void capture(Shown& s) {
    console.then([&s](const ScreenMemory& f) {
      s.month = trim(f.lineText(6, 15, 64));
      s.weeks.clear();
      for (int l = 9; l <= 14; ++l) s.weeks.push_back(f.lineText(l, 29, 49));
      s.message = trim(f.lineText(20, 15, 64));
      s.screen = f;
    });
  }
  // Runs CALEND with the keys the script holds so far, then Esc.
  void run() {
    console.fkey(fkey::Esc);
    EXPECT_EQ(call("CALEND", {name.data()}), 0);
    EXPECT_EQ(console.remaining(), 0u);
    EXPECT_TRUE(rt.screen == before);
  }
};

TEST_F(CalendTest, ShowsTodaysMonthWithTodayAndTheDaysThatHaveEntries) {
  EnvVar today("VANTM_TODAY", "20261231");
  dir.write("AG000000.DAT",
            "20261224 2100 Cena\n20261224 2300 Misa\n20261205 0900 Dentista\n20251224 1000 otro a\xA4o\n"
            "20261107 1000 otro mes\nbasura\n20261209 99 hora mala\n");
  Shown s;
  capture(s);
  run();
  EXPECT_EQ(s.month, "Diciembre 2026");
  EXPECT_TRUE(shows(s.screen, "Lu Ma Mi Ju Vi Sa Do"));
  EXPECT_TRUE(shows(s.screen, "Calendario"));
  const std::vector<std::string> weeks = {
      "    1  2  3  4  5* 6 ",  //
      " 7  8  9 10 11 12 13 ",  //
      "14 15 16 17 18 19 20 ",  //
      "21 22 23 24*25 26 27 ",  //
      "28 29 30 31          ",  //
      "                     ",
  };
  EXPECT_EQ(s.weeks, weeks);
  EXPECT_EQ(s.screen.attrAt(12, 37), 0x70);  // today, the 31st
  EXPECT_EQ(s.screen.attrAt(11, 37), 0x3E);  // the 24th has entries
  EXPECT_EQ(s.screen.attrAt(11, 34), 0x1F);  // the 23rd has none
}

TEST_F(CalendTest, KeysChangeTheMonthAndTheYear) {
  struct Case {
    const char* name;
    const char* today;
    std::function<void(ScriptedConsole&)> keys;
    const char* month;
    const char* firstWeek;
    const char* lastWeek;  // the fifth line of the grid
  };
  const Case cases[] = {
      {"PageDown", "20261231", [](ScriptedConsole& c) { c.fkey(fkey::PageDown); }, "Enero 2027",
       "             1  2  3 ", "25 26 27 28 29 30 31 "},
      {"Right", "20261231", [](ScriptedConsole& c) { c.special(skey::Right); }, "Enero 2027",
       "             1  2  3 ", "25 26 27 28 29 30 31 "},
      {"PageUp", "20261231", [](ScriptedConsole& c) { c.fkey(fkey::PageUp); }, "Noviembre 2026",
       "                   1 ", "23 24 25 26 27 28 29 "},
      {"Left", "20261231", [](ScriptedConsole& c) { c.special(skey::Left); }, "Noviembre 2026",
       "                   1 ", "23 24 25 26 27 28 29 "},
      {"Up", "20261231", [](ScriptedConsole& c) { c.special(skey::Up); }, "Diciembre 2025",
       " 1  2  3  4  5  6  7 ", "29 30 31             "},
      {"Down then Up", "20261231", [](ScriptedConsole& c) { c.special(skey::Down).special(skey::Up); },
       "Diciembre 2026", "    1  2  3  4  5  6 ", "28 29 30 31          "},
      {"leap February", "20240215", [](ScriptedConsole&) {}, "Febrero 2024", "          1  2  3  4 ",
       "26 27 28 29          "},
      {"February of 2100", "21000210", [](ScriptedConsole&) {}, "Febrero 2100", " 1  2  3  4  5  6  7 ",
       "                     "},
      {"March to February", "20240331", [](ScriptedConsole& c) { c.fkey(fkey::PageUp); }, "Febrero 2024",
       "          1  2  3  4 ", "26 27 28 29          "},
      {"no month after 9999", "99991215",
       [](ScriptedConsole& c) { c.fkey(fkey::PageDown).special(skey::Down); }, "Diciembre 9999",
       "       1  2  3  4  5 ", "27 28 29 30 31       "},
      {"no year before 1583", "15830110", [](ScriptedConsole& c) { c.special(skey::Up).special(skey::Left); },
       "Enero 1583", "                1  2 ", "24 25 26 27 28 29 30 "},
      {"other keys", "20261231", [](ScriptedConsole& c) { c.type("x7").enter().fkey(fkey::F1); },
       "Diciembre 2026", "    1  2  3  4  5  6 ", "28 29 30 31          "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvVar today("VANTM_TODAY", c.today);
    c.keys(console);
    Shown s;
    capture(s);
    run();
    EXPECT_EQ(s.month, c.month);
    ASSERT_EQ(s.weeks.size(), 6u);
    EXPECT_EQ(s.weeks[0], c.firstWeek);
    EXPECT_EQ(s.weeks[4], c.lastWeek);
  }
}

TEST_F(CalendTest, AddsAnEntryToTheMonthShownAndMarksItsDay) {
  EnvVar today("VANTM_TODAY", "20261231");
  dir.write("AG000000.DAT", "20261201 0900 Uno");  // no line end after the last line
  Shown s;
  console.fkey(fkey::PageDown).type("a").type("05").type("1830").type("Cena de a\xA4o nuevo").enter();
  capture(s);
  run();
  EXPECT_EQ(dir.read("AG000000.DAT"), "20261201 0900 Uno\n20270105 1830 Cena de a\xA4o nuevo\n");
  EXPECT_EQ(s.month, "Enero 2027");
  EXPECT_EQ(s.weeks[1], " 4  5* 6  7  8  9 10 ");
  EXPECT_EQ(s.message, "Anotación grabada");
  EXPECT_EQ(trim(s.screen.lineText(19, 15, 64)), "");  // the form is gone
}

TEST_F(CalendTest, FormRefusesBadValuesAndEscDropsTheEntry) {
  EnvVar today("VANTM_TODAY", "20261231");
  Shown badDay, badTime, noText;
  console.type("A").type("32");
  capture(badDay);
  console.type("3").enter().type("2460");
  capture(badTime);
  console.type("0700").enter();  // an empty text
  capture(noText);
  console.fkey(fkey::Esc);
  run();
  EXPECT_EQ(badDay.message, "Día no válido");
  EXPECT_EQ(badTime.message, "Hora no válida: HHMM, de 0000 a 2359");
  EXPECT_EQ(noText.message, "Falta el texto de la anotación");
  EXPECT_FALSE(fs::exists(dir.path() / "AG000000.DAT"));

  // A day that February does not have; then a whole entry with the time typed short.
  EnvVar feb("VANTM_TODAY", "20260210");
  console.type("A").type("29");
  capture(badDay);
  console.type("28").type("7").enter().type("8:15").type("0815").type("x").enter();
  run();
  EXPECT_EQ(badDay.message, "Día no válido");
  EXPECT_EQ(dir.read("AG000000.DAT"), "20260228 0815 x\n");
}

TEST_F(CalendTest, DiaryNameIsTakenToItsFirstSpaceWithBackslashesAsSlashes) {
  EnvVar today("VANTM_TODAY", "20261231");
  fs::create_directories(dir.path() / "DATOS");
  name = field<30>("DATOS\\AG000001.DAT ignored");
  console.type("A").type("01").type("0000").type("Fin").enter();
  run();
  EXPECT_EQ(dir.read("DATOS/AG000001.DAT"), "20261201 0000 Fin\n");

  // A blank name: nothing to add to.
  name = field<30>("");
  Shown s;
  console.type("A");
  capture(s);
  run();
  EXPECT_EQ(s.message, "No hay fichero de agenda");

  // A file that cannot be written: said so, not reported as saved.
  name = field<30>("NODIR/AG.DAT");
  console.type("A").type("01").type("1000").type("x").enter();
  capture(s);
  run();
  EXPECT_EQ(s.message, "No se pudo grabar la anotación");
}

TEST_F(CalendTest, DiaryOfAnotherDriveIsFoundInAnyCaseAndNamesAreSpelledForTheHost) {
  EnvVar today("VANTM_TODAY", "20261231");
  fs::create_directories(dir.path() / "datos");
  rt.names.mapDrive('D', (dir.path() / "datos").string());
  dir.write("datos/agenda.dat", "20261203 1000 Del disco D\n");
  dir.write("Año.dat", "20261207 1000 Con e\xA4" "e\n");
  struct Case {
    const char* name;  // as the start-up record holds it
    const char* file;  // the host file it names
    const char* mark;  // the day the file's entry marks
  } cases[] = {
      {"D:\\AGENDA.DAT", "datos/agenda.dat", " 3*"},
      {"d:agenda.dat", "datos/agenda.dat", " 3*"},
      {"A\xA4O.DAT", "Año.dat", " 7*"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    name = field<30>(c.name);
    const std::string before = dir.read(c.file);
    Shown s;
    capture(s);
    console.type("A").type("20").type("0800").type("x").enter();
    run();
    EXPECT_TRUE(std::any_of(s.weeks.begin(), s.weeks.end(),
                            [&](const std::string& w) { return w.find(c.mark) != std::string::npos; }));
    EXPECT_EQ(dir.read(c.file), before + "20261220 0800 x\n");
  }
  // No file of its own was made under another spelling.
  std::vector<std::string> made;
  for (const auto& e : fs::directory_iterator(dir.path())) made.push_back(e.path().filename().string());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"Año.dat", "datos"}));
}

// The calendar is called from a menu wait, whose idle time-out stays set: a pause inside a
// field of the form, however long, loses nothing of what was typed.
TEST_F(CalendTest, APauseInsideAFieldKeepsWhatWasTyped) {
  EnvVar today("VANTM_TODAY", "20261231");
  struct Case {
    const char* field;
    const char* before;  // typed up to the pause
    const char* after;   // the rest of the form
    const char* saved;
  } cases[] = {
      {"day", "1", "5" "0930" "Reunion", "20261215 0930 Reunion\n"},
      {"time", "15" "09", "30" "Reunion", "20261215 0930 Reunion\n"},
      {"text", "15" "0930" "Reun", "ion", "20261215 0930 Reunion\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::filesystem::remove(dir.path() / "AG000000.DAT");
    rt.entryTimeoutTenths = 900;
    Shown s;
    console.type("A").type(c.before).pause(1200).type(c.after).enter();
    capture(s);
    run();
    EXPECT_EQ(dir.read("AG000000.DAT"), c.saved);
    EXPECT_EQ(s.message, "Anotación grabada");
    EXPECT_EQ(rt.entryTimeoutTenths, 900);  // the menus' time-out is theirs again
  }
}

// A key that ends a field of the form without an answer (a function key, a click) enters the
// same field again where the user was: the rest typed follows what came before.
TEST_F(CalendTest, AKeyInsideAFieldKeepsWhatWasTypedAndTheRestFollowsIt) {
  EnvVar today("VANTM_TODAY", "20261231");
  rt.keys.apply(3, kTypeSpecial, skey::MousePress, 2);  // clicks end an entry, as in the shell
  using Key = std::function<void(ScriptedConsole&)>;
  const struct {
    const char* key;
    Key press;
  } keys[] = {
      {"F1", [](ScriptedConsole& c) { c.fkey(fkey::F1); }},
      {"F9", [](ScriptedConsole& c) { c.fkey(fkey::F9); }},
      {"PageDown", [](ScriptedConsole& c) { c.fkey(fkey::PageDown); }},
      {"a click on the field", [](ScriptedConsole& c) { c.click(18, 25); }},
  };
  const struct {
    const char* field;
    const char* before;
    const char* after;
  } fields[] = {
      {"day", "1", "5" "0930" "Reunion"},
      {"time", "15" "09", "30" "Reunion"},
      {"text", "15" "0930" "Reun", "ion"},
  };
  for (const auto& k : keys)
    for (const auto& f : fields) {
      SCOPED_TRACE(std::string(k.key) + " in the " + f.field);
      std::filesystem::remove(dir.path() / "AG000000.DAT");
      console.type("A").type(f.before);
      k.press(console);
      console.type(f.after).enter();
      run();
      EXPECT_EQ(dir.read("AG000000.DAT"), "20261215 0930 Reunion\n");
    }
}

TEST_F(CalendTest, InputEndingInTheFormWritesNothingAndPutsTheScreenBack) {
  EnvVar today("VANTM_TODAY", "20261231");
  console.type("A").type("05").type("0930").type("a medias");
  EXPECT_THROW(call("CALEND", {name.data()}), EndOfInput);
  EXPECT_TRUE(rt.screen == before);
  EXPECT_FALSE(fs::exists(dir.path() / "AG000000.DAT"));
}

// ---------------------------------------------------------------------------------------
// CALENDB

class CalendbTest : public PlatformProgramTest {
 protected:
  CalendbTest() {
    dir.write("AG000000.DAT",
              "20261230 0900 Ayer\n"
              "20261231 1700 Llamar a Luis\r\n"
              "20261231 0800 Reuni\xA2n\n"
              "basura\n"
              "20261231 2500 hora mala\n"
              "20261231 1200 Comida con un texto que pasa de los cuarenta caracteres\n"
              "20270101 0000 A\xA4o nuevo\n");
  }
  std::array<char, 30> name = field<30>("AG000000.DAT");

  // Calls CALENDB with the record given and one key in the script; returns the record and
  // the screen shown at the first wait (the screen before the call when nothing waited).
  std::string run(const std::string& record, ScreenMemory* shown = nullptr) {
    std::array<char, 12> rec = field<12>(record);
    ScreenMemory frame = rt.screen;
    console.then([&](const ScreenMemory& f) { frame = f; }).type("x");
    EXPECT_EQ(call("CALENDB", {rec.data(), name.data()}), 0);
    EXPECT_TRUE(rt.screen == before);
    if (shown != nullptr) *shown = frame;
    return std::string(rec.data(), rec.size());
  }
};

TEST_F(CalendbTest, ShowsTheEntriesDueAndReturnsTheNextReminder) {
  const std::vector<std::string> day = {"08:00  Reunión", "12:00  Comida con un texto que pasa de los cuar",
                                        "17:00  Llamar a Luis"};
  struct Case {
    const char* now;
    const char* record;
    std::vector<int> shown;  // indexes into day
    const char* back;
  };
  const Case cases[] = {
      {"1000", "000020261231", {0, 1, 2}, "120020261231"},  // no reminder: the whole day
      {"1000", "090020261231", {0}, "120020261231"},
      {"1200", "120020261231", {0, 1}, "170020261231"},
      {"1230", "120020261231", {0, 1}, "170020261231"},
      {"1800", "120020261231", {0, 1, 2}, "000020261231"},  // the 17:00 one fell due meanwhile
      {"0700", "080020261231", {0}, "120020261231"},        // called before the reminder's time
      {"1000", "ab1220261231", {0, 1, 2}, "120020261231"},  // not a time: no reminder
      {"1000", "250020261231", {0, 1, 2}, "120020261231"},
      {"2359", "000020261231", {0, 1, 2}, "000020261231"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.now) + " " + c.record);
    EnvVar now("VANTM_NOW", c.now);
    ScreenMemory shown;
    EXPECT_EQ(run(c.record, &shown), c.back);
    EXPECT_EQ(console.remaining(), 0u);  // it waited for the key
    EXPECT_TRUE(shows(shown, "Anotaciones del 31/12/2026"));
    for (std::size_t i = 0; i < day.size(); ++i)
      EXPECT_EQ(shows(shown, day[i]), std::find(c.shown.begin(), c.shown.end(), i) != c.shown.end()) << day[i];
    EXPECT_FALSE(shows(shown, "Ayer"));
    EXPECT_FALSE(shows(shown, "hora mala"));
    EXPECT_FALSE(shows(shown, "cuare"));  // 40 characters of text at most
  }
  // The entries appear in the order of their times.
  EnvVar now("VANTM_NOW", "1000");
  ScreenMemory shown;
  run("000020261231", &shown);
  int lines[3] = {0, 0, 0};
  for (int l = 1; l <= kRows; ++l)
    for (int i = 0; i < 3; ++i)
      if (shown.lineText(l).find(day[static_cast<std::size_t>(i)]) != std::string::npos) lines[i] = l;
  EXPECT_LT(lines[0], lines[1]);
  EXPECT_LT(lines[1], lines[2]);
}

TEST_F(CalendbTest, NothingDueShowsNothingAndReadsNoKey) {
  struct Case {
    const char* now;
    const char* record;
    const char* back;
  };
  const Case cases[] = {
      {"0600", "050020261231", "080020261231"},
      {"0000", "000020270102", "000020270102"},  // a date with no entries
      {"0800", "070020261230", "090020261230"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    EnvVar now("VANTM_NOW", c.now);
    std::array<char, 12> rec = field<12>(c.record);
    // The script is empty: a wait would end the call with EndOfInput.
    EXPECT_EQ(call("CALENDB", {rec.data(), name.data()}), 0);
    EXPECT_EQ(std::string(rec.data(), 12), c.back);
    EXPECT_TRUE(rt.screen == before);
  }
}

TEST_F(CalendbTest, DateOfZerosMeansTodayAndComesBackAsItCame) {
  EnvVar today("VANTM_TODAY", "20261231");
  EnvVar now("VANTM_NOW", "0900");
  ScreenMemory shown;
  EXPECT_EQ(run("000000000000", &shown), "120000000000");
  EXPECT_TRUE(shows(shown, "08:00  Reunión"));
  EXPECT_TRUE(shows(shown, "17:00  Llamar a Luis"));
}

TEST_F(CalendbTest, MissingFileMeansNoEntriesAndReturnsAtOnce) {
  EnvVar now("VANTM_NOW", "1000");
  for (const char* file : {"NOFILE.DAT", "", "NODIR\\AG000000.DAT"}) {
    SCOPED_TRACE(file);
    name = field<30>(file);
    for (const char* record : {"000020261231", "120020261231"}) {
      std::array<char, 12> rec = field<12>(record);
      EXPECT_EQ(call("CALENDB", {rec.data(), name.data()}), 0);
      EXPECT_EQ(std::string(rec.data(), 12), "0000" + std::string(record + 4));
      EXPECT_TRUE(rt.screen == before);
      EXPECT_EQ(console.presents(), 0);  // no key read, nothing shown
    }
  }
}

TEST_F(CalendbTest, ManyEntriesArePagedAndEscStopsAtOnce) {
  std::string file;
  for (int i = 0; i < 15; ++i) file += "20261231 " + std::to_string(1000 + i) + " Nota " + std::to_string(i) + "\n";
  dir.write("AG000000.DAT", file);
  EnvVar now("VANTM_NOW", "0900");
  ScreenMemory first, second;
  std::array<char, 12> rec = field<12>("000020261231");
  console.then([&](const ScreenMemory& f) { first = f; }).type("x");
  console.then([&](const ScreenMemory& f) { second = f; }).type("x");
  EXPECT_EQ(call("CALENDB", {rec.data(), name.data()}), 0);
  EXPECT_EQ(std::string(rec.data(), 12), "100020261231");
  EXPECT_TRUE(rt.screen == before);
  EXPECT_TRUE(shows(first, "10:00  Nota 0"));
  EXPECT_TRUE(shows(first, "10:11  Nota 11"));
  EXPECT_FALSE(shows(first, "10:12  Nota 12"));
  EXPECT_TRUE(shows(first, "Pulse una tecla para ver más"));
  EXPECT_TRUE(shows(second, "10:14  Nota 14"));
  EXPECT_FALSE(shows(second, "10:00  Nota 0"));
  EXPECT_TRUE(shows(second, "Pulse una tecla para continuar"));

  console.fkey(fkey::Esc).type("x");
  EXPECT_EQ(call("CALENDB", {rec.data(), name.data()}), 0);
  EXPECT_EQ(console.remaining(), 1u);
  EXPECT_TRUE(rt.screen == before);
}

TEST_F(CalendbTest, LineWithAZeroByteHidesNoOtherEntry) {
  static const char kBytes[] = "20261231 0800 Con\0cero\n20261231 0900 Siguiente\n\0\n20261231 1000 Otra\n";
  dir.write("AG000000.DAT", std::string(kBytes, sizeof kBytes - 1));
  EnvVar now("VANTM_NOW", "1200");
  ScreenMemory shown;
  EXPECT_EQ(run("000020261231", &shown), "000020261231");
  EXPECT_TRUE(shows(shown, "08:00  Con cero"));
  EXPECT_TRUE(shows(shown, "09:00  Siguiente"));
  EXPECT_TRUE(shows(shown, "10:00  Otra"));
}

// The diary is shared by every shell of an installation: another process's lock is waited
// out, and two processes that add entries at once lose none of them.
class SharedDiary : public CalendTest {
 protected:
  SharedDiary() { ::setenv("VANTM_TODAY", "20261231", 1); }
  ~SharedDiary() override { ::unsetenv("VANTM_TODAY"); }
  // Types one entry of the calendar's form for day `day` of December.
  void entry(int day, const std::string& text) {
    char d[3];
    std::snprintf(d, sizeof d, "%02d", day);
    console.type("A").type(d).type("1000").type(text).enter();
  }
  std::string path() const { return (dir.path() / "AG000000.DAT").string(); }
};

TEST_F(SharedDiary, ALockHeldByAnotherIsWaitedOutAndNoLineIsBroken) {
  dir.write("AG000000.DAT", "20261201 0900 Antes\n");
  // Another process holds the file's lock while it writes its line in two halves.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t other = test::inChild([&] {
    const int fd = ::open(path().c_str(), O_RDWR | O_APPEND);
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (fd < 0 || ::fcntl(fd, F_SETLKW, &fl) != 0) return 1;
    if (::write(fd, "20261202 0900 Mit", 17) != 17) return 2;
    if (::write(ready[1], "x", 1) != 1) return 3;
    ::usleep(300 * 1000);  // the other shell takes its time
    if (::write(fd, "ad\n", 3) != 3) return 4;
    ::close(fd);
    return 0;
  });
  char x;
  ASSERT_EQ(::read(ready[0], &x, 1), 1);  // the lock is held now
  entry(3, "Nueva");
  run();
  EXPECT_EQ(test::exitCodeOf(other), 0);
  EXPECT_EQ(dir.read("AG000000.DAT"), "20261201 0900 Antes\n20261202 0900 Mitad\n20261203 1000 Nueva\n");
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST_F(SharedDiary, TwoProcessesAddingAtOnceLoseNothing) {
  constexpr int kEach = 40;
  std::vector<pid_t> shells;
  for (int p = 0; p < 2; ++p) {
    shells.push_back(test::inChild([&, p] {
      for (int i = 0; i < kEach; ++i) entry(1 + i % 28, "proceso " + std::to_string(p) + " nota " + std::to_string(i));
      console.fkey(fkey::Esc);
      return call("CALEND", {name.data()}) == 0 && console.remaining() == 0 ? 0 : 1;
    }));
  }
  for (pid_t pid : shells) EXPECT_EQ(test::exitCodeOf(pid), 0);
  std::set<std::string> lines;
  std::istringstream in(dir.read("AG000000.DAT"));
  for (std::string l; std::getline(in, l);) lines.insert(l);
  EXPECT_EQ(lines.size(), 2u * kEach);
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < kEach; ++i) {
      char want[64];
      std::snprintf(want, sizeof want, "202612%02d 1000 proceso %d nota %d", 1 + i % 28, p, i);
      EXPECT_EQ(lines.count(want), 1u) << want;
    }
}

TEST_F(SharedDiary, AnEntryThatCannotBeWrittenWholeLeavesNothingOfItBehind) {
  const std::string before = "20261201 0900 Antes\n";
  dir.write("AG000000.DAT", before);
  // In a child process whose files may grow by 20 bytes only, the write failing past that
  // as on a full disk: the entry's line is longer.
  const pid_t pid = test::inChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = before.size() + 20;
    struct rlimit lim{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 2;
    Shown s;
    entry(3, "Una nota que no cabe en lo que queda");
    capture(s);
    run();
    return s.message == "No se pudo grabar la anotación" ? 0 : 1;
  });
  EXPECT_EQ(test::exitCodeOf(pid), 0);
  EXPECT_EQ(dir.read("AG000000.DAT"), before);
}

TEST_F(SharedDiary, ADiaryThatIsNoRegularFileIsNeitherReadNorWrittenAndNothingWaits) {
  ASSERT_EQ(::mkfifo(path().c_str(), 0666), 0);
  Shown s;
  entry(3, "Nueva");
  capture(s);
  test::withoutWaiting([&] { run(); return 0; }, {path()});
  EXPECT_EQ(s.message, "No se pudo grabar la anotación");
  std::array<char, 12> rec = field<12>("000020261231");
  EXPECT_EQ(test::withoutWaiting([&] { return call("CALENDB", {rec.data(), name.data()}); }, {path()}), 0);
  EXPECT_EQ(std::string(rec.data(), 12), "000020261231");
  EXPECT_TRUE(fs::is_fifo(path()));
}

}  // namespace
}  // namespace vantm
