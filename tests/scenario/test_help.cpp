// The help viewer on the scripted console, with a help file written record by record: the
// topic of each menu position, the window, paging, missing pages, the page editor and its
// save, the index pictures, the marked words, and the help program's stand-in.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "apps/params.h"
#include "help/help.h"
#include "help/help_save.h"
#include "input/key_eval.h"
#include "menu/menu_loop.h"
#include "start/file_errors.h"
#include "start/startup.h"
#include "support/fixture.h"
#include "support/other_user.h"
#include "support/paramet.h"

namespace vantm::test {
namespace {

// ---- the help file ---------------------------------------------------------------------------

struct HelpPage {
  std::string topic;
  std::string page = "0000";
  std::vector<std::string> lines;  // up to five, of up to 78 characters
  std::string tail;                // characters 449-490

  std::string record() const {
    std::string r(490, ' ');
    r.replace(3, std::min<std::size_t>(topic.size(), 48), topic.substr(0, 48));
    r.replace(51, 4, page);
    for (std::size_t k = 0; k < lines.size() && k < 5; ++k)
      r.replace(55 + k * 78, std::min<std::size_t>(lines[k].size(), 78), lines[k].substr(0, 78));
    r.replace(448, std::min<std::size_t>(tail.size(), 42), tail.substr(0, 42));
    return r;
  }
};

// Text line k (1-5) of a record, all 78 characters.
std::string textLine(const std::string& record, int k) { return record.substr(55 + static_cast<std::size_t>(k - 1) * 78, 78); }

// A full-screen image in grey on blue with a first and a last line of its own.
std::string sifImage(const std::string& line1, const std::string& line25) {
  std::string img = {0, 0, 80, 25};
  for (int row = 0; row < 25; ++row) {
    std::string text = row == 0 ? line1 : row == 24 ? line25 : std::string();
    text.resize(80, ' ');
    for (char ch : text) {
      img += ch;
      img += '\x17';
    }
  }
  return img;
}

class Help : public ::testing::Test, public ShellFixture {
 protected:
  Help() {
    setTeclas(sh);
    sh.helpTrace = [this](HelpStep s) { trace.push_back(s); };
    // A screen to come back to: every cell its own character and colour.
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col)
        rt.screen.setCell(row, col, static_cast<std::uint8_t>('a' + (row + col) % 26), static_cast<std::uint8_t>((row * 7 + col) % 256));
    before = rt.screen;
  }

  void install(const std::vector<HelpPage>& pages) {
    IndexedFile f(rt.names, 490, 3, 52);
    ASSERT_TRUE(f.open("MAEHEL", OpenMode::Output).ok());
    for (const auto& p : pages) ASSERT_TRUE(f.write(p.record().data()).ok()) << p.topic;
    f.close();
    sh.sur.helpFileName().set("MAEHEL");
    ASSERT_TRUE(sh.helpFile.open("MAEHEL", OpenMode::Input).ok());
  }

  // The record of topic and page as the file holds it, or "" when there is none.
  std::string stored(const std::string& topic, const std::string& page = "0000") {
    IndexedFile f(rt.names, 490, 3, 52);
    if (!f.open("MAEHEL", OpenMode::Input).ok()) return "";
    std::string r = HelpPage{topic, page, {}, {}}.record();
    const bool found = f.read(r.data()).ok();
    f.close();
    return found ? r : "";
  }

  // DISP-HELP THRU FDISP-HELP; true when the viewer ended before the script ran out.
  bool view() {
    try {
      dispHelp(sh);
      return true;
    } catch (const EndOfInput&) {
      return false;
    }
  }
  // The viewer from DISP-HELP-READ on a topic and page of the test's choice.
  bool viewPage(const std::string& topic, const std::string& page) {
    sh.help.helpWord = topic;
    sh.help.helpPage = page;
    try {
      runHelp(sh, HelpStep::DispHelpRead);
      return true;
    } catch (const EndOfInput&) {
      return false;
    }
  }

  std::string heading() const { return line(14, 26, 66); }
  std::string text(int k) const { return line(14 + k, 5, 76); }
  static std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  }
  static std::string head(const std::string& topic, const std::string& digits) { return padded(topic, 38) + "-" + digits; }
  int count(HelpStep s) const { return static_cast<int>(std::count(trace.begin(), trace.end(), s)); }
  // Enter on each of the five lines of the page editor ends its entry.
  Help& endEdit() {
    for (int i = 0; i < 5; ++i) console.enter();
    return *this;
  }

  ScreenMemory before;
  std::vector<HelpStep> trace;
};

// ---- the topic of the menu position ----------------------------------------------------------

struct TopicCase {
  const char* name;
  const char* barMenu;
  char level;
  const char* menuItem;
  const char* subItem;
  const char* taskItem;
  char lastAppLetter;
  const char* lastSubItem;
  const char* topic;
  friend void PrintTo(const TopicCase& c, std::ostream* os) { *os << c.name; }
};

class MenuTopics : public Help, public ::testing::WithParamInterface<TopicCase> {};

TEST_P(MenuTopics, ReadsTheTopicOfTheMenuPosition) {
  const TopicCase& c = GetParam();
  install({HelpPage{c.topic, "0000", {std::string("Ayuda de ") + c.topic}}});
  sh.m.barMenu = c.barMenu;
  sh.m.helpLevel = c.level;
  sh.m.menuItem = c.menuItem;
  sh.m.subItem = c.subItem;
  sh.m.taskItem = c.taskItem;
  sh.m.applicationTable[2] = "X02STK";  // applications entry 3: hot letter "X"
  sh.sur.lastAppLetter().set(std::string(1, c.lastAppLetter));
  sh.sur.lastSubItem().set(c.lastSubItem);
  console.fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_EQ(sh.help.helpWord.str(), padded(c.topic, 48));
  EXPECT_EQ(sh.help.helpPage, "0000");
  EXPECT_EQ(console.lastFrame().lineText(14, 26, 66), head(c.topic, "00"));
  EXPECT_EQ(console.lastFrame().lineText(15, 5, 76), padded(std::string("Ayuda de ") + c.topic, 72));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, MenuTopics,
    ::testing::Values(TopicCase{"ApplicationsBarTakesTheLastApplication", "01", '1', "01", "01", "03", 'T', "02", "HMET"},
                      TopicCase{"UtilitiesBar", "02", '1', "01", "01", "03", 'T', "02", "HMEU"},
                      TopicCase{"HelpBar", "03", '1', "01", "01", "03", 'T', "02", "HMEY"},
                      TopicCase{"ExitBar", "04", '1', "01", "01", "03", 'T', "02", "HMED"},
                      TopicCase{"PullDownTakesTheHotLetterOfItsItemWhateverTheMenu", "02", '2', "03", "01", "03", 'T', "02", "HMEX"},
                      TopicCase{"SubMenuTakesItsItemDigit", "01", '3', "02", "04", "03", 'C', "02", "HMEC4"},
                      TopicCase{"TaskList", "01", '4', "02", "04", "05", 'C', "02", "HMEC25"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the window and leaving -------------------------------------------------------------------

TEST_F(Help, WindowLegendAndHeadingThenTheScreenComesBack) {
  install({HelpPage{"HMEU", "0000", {"Utilidades del sistema.", "Segunda linea."}}});
  sh.m.barMenu = "02";
  console.then([&] {
    const ScreenMemory& s = rt.screen;
    EXPECT_EQ(line(14, 4, 25), "┌── Pantalla de Ayuda ");
    EXPECT_EQ(line(14, 67, 77), std::string("──────────┐"));  // the heading covers the rest
    EXPECT_EQ(line(15, 4, 4), "│");
    EXPECT_EQ(line(19, 77, 77), "│");
    EXPECT_EQ(line(20, 4, 77), "└" + [] { std::string r; for (int i = 0; i < 72; ++i) r += "─"; return r; }() + "┘");
    EXPECT_EQ(s.attrAt(13, 3), 0x07);
    EXPECT_EQ(s.attrAt(19, 76), 0x07);
    // The shadow: column 78 of lines 15-20 and columns 6-78 of line 21.
    for (int l = 15; l <= 20; ++l) EXPECT_EQ(attr(l, 78), 0x00) << l;
    EXPECT_EQ(attr(14, 78), before.attrAt(13, 77));
    EXPECT_EQ(attr(21, 5), before.attrAt(20, 4));
    EXPECT_EQ(attr(21, 6), 0x00);
    EXPECT_EQ(attr(21, 78), 0x00);
    EXPECT_EQ(attr(21, 79), before.attrAt(20, 78));
    EXPECT_EQ(line(24), "PageUp retroc  PageDown avanza  F1 indice  F2 alta/modif  F3 palabra  Esc salida");
    EXPECT_EQ(attr(24, 1), kAttrEmphasised);
    EXPECT_EQ(attr(24, 7), kAttrPlain);
    EXPECT_EQ(attr(24, 16), kAttrEmphasised);
    EXPECT_EQ(attr(24, 72), kAttrEmphasised);
    EXPECT_EQ(attr(24, 80), kAttrPlain);
    EXPECT_EQ(heading(), head("HMEU", "00"));
    EXPECT_EQ(attr(14, 26), 0xC7);
    EXPECT_EQ(attr(14, 66), 0xC7);
    EXPECT_EQ(text(1), padded("Utilidades del sistema.", 72));
    EXPECT_EQ(text(2), padded("Segunda linea.", 72));
    EXPECT_EQ(attr(15, 5), 0x07);
    // The key wait: cursor off at line 24, column 79.
    EXPECT_FALSE(s.cursorVisible());
    EXPECT_EQ(s.cursorLine(), 24);
    EXPECT_EQ(s.cursorCol(), 79);
  });
  console.fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_TRUE(rt.screen == before);
  EXPECT_TRUE(rt.screen.cursorVisible());
}

struct LeaveCase {
  const char* name;
  std::function<void(ScriptedConsole&)> key;
  friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
};

class LeavingKeys : public Help, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingKeys, LeaveTheViewer) {
  install({HelpPage{"HMEU", "0000", {"Texto."}}});
  sh.m.barMenu = "02";
  GetParam().key(console);
  ASSERT_TRUE(view());
  EXPECT_TRUE(rt.screen == before);
  EXPECT_EQ(count(HelpStep::DispHelp90), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LeavingKeys,
    ::testing::Values(LeaveCase{"Escape", [](ScriptedConsole& c) { c.fkey(fkey::Esc); }},
                      LeaveCase{"RightArrowCodeFour", [](ScriptedConsole& c) { c.special(skey::Right); }},
                      LeaveCase{"FunctionKeyFour", [](ScriptedConsole& c) { c.fkey(4); }},
                      LeaveCase{"FunctionKeyFive", [](ScriptedConsole& c) { c.fkey(5); }},
                      LeaveCase{"DownArrow", [](ScriptedConsole& c) { c.special(skey::Down); }},
                      LeaveCase{"EnterKey", [](ScriptedConsole& c) { c.enter(); }},
                      LeaveCase{"TypedLetter", [](ScriptedConsole& c) { c.type("q"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Help, MouseClickEndsTheViewer) {
  install({HelpPage{"HMEU", "0000", {"Texto."}}});
  sh.m.barMenu = "02";
  rt.keys.apply(3, kTypeSpecial, skey::MousePress, 2);
  console.click(16, 10);
  ASSERT_TRUE(view());
  EXPECT_TRUE(rt.screen == before);
}

TEST_F(Help, TimeOutIsNoKeyAndTheCallersTimeOutComesBack) {
  install({HelpPage{"HMEU", "0000", {"Texto."}}});
  sh.m.barMenu = "02";
  rt.entryTimeoutTenths = 600;
  console.timeout().fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_EQ(count(HelpStep::DispHelp90), 2);
  EXPECT_EQ(console.readTimeouts(), (std::vector<int>{-1, -1}));
  EXPECT_EQ(rt.entryTimeoutTenths, 600);
}

// ---- paging -----------------------------------------------------------------------------------

struct PageCase {
  const char* name;
  const char* startPage;
  std::vector<std::uint8_t> keys;  // function keys before Esc
  const char* page;                // HELP-PAGE at the end
  const char* shown;               // digits after the "-" of the heading
  const char* firstLine;           // text line 1 on the screen
  friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
};

class Paging : public Help, public ::testing::WithParamInterface<PageCase> {};

TEST_P(Paging, ShowsTheRightPage) {
  install({HelpPage{"HMET", "0000", {"Pagina cero"}}, HelpPage{"HMET", "0001", {"Pagina uno"}},
           HelpPage{"HMET", "0101", {"Pagina ciento uno"}}, HelpPage{"HMET", "9999", {"Ultima pagina"}}});
  const PageCase& c = GetParam();
  for (auto k : c.keys) console.fkey(k);
  console.then([&] {
    EXPECT_EQ(heading(), head("HMET", c.shown));
    EXPECT_EQ(text(1), padded(c.firstLine, 72));
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(text(k), std::string(72, ' '));
  });
  console.fkey(fkey::Esc);
  ASSERT_TRUE(viewPage("HMET", c.startPage));
  EXPECT_EQ(sh.help.helpPage, c.page);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, Paging,
    ::testing::Values(PageCase{"PageUpOnTheFirstPageStays", "0000", {fkey::PageUp}, "0000", "00", "Pagina cero"},
                      PageCase{"PageUpGoesBack", "0001", {fkey::PageUp}, "0000", "00", "Pagina cero"},
                      PageCase{"PageDownGoesOn", "0000", {fkey::PageDown}, "0001", "01", "Pagina uno"},
                      PageCase{"PageDownOnTheLastPageWrapsToTheFirst", "9999", {fkey::PageDown}, "0000", "00", "Pagina cero"},
                      PageCase{"HeadingShowsTheLastTwoDigits", "0101", {}, "0101", "01", "Pagina ciento uno"},
                      PageCase{"MissingPageIsBlankAndPagingGoesOn", "0000", {fkey::PageDown, fkey::PageDown, fkey::PageDown}, "0003", "03", ""},
                      PageCase{"BackFromAMissingPage", "0001", {fkey::PageDown, fkey::PageUp, fkey::PageUp}, "0000", "00", "Pagina cero"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Help, MissingPageKeepsTheReadStatusInTheTable) {
  install({HelpPage{"HMET", "0000", {"Pagina cero"}}});
  console.fkey(fkey::PageDown).then([&] {
    EXPECT_EQ(sh.fe.entry(kHelpEntry)[0], '2');
    EXPECT_EQ(sh.help.helpWork.view().substr(55, 393), std::string(393, ' '));
  });
  console.fkey(fkey::PageUp).then([&] { EXPECT_EQ(sh.fe.entry(kHelpEntry), (StatusPair{'0', '0'})); });
  console.fkey(fkey::Esc);
  ASSERT_TRUE(viewPage("HMET", "0000"));
}

// ---- editing ----------------------------------------------------------------------------------

TEST_F(Help, EditingWritesANewPageThenReplacesIt) {
  install({HelpPage{"HMET", "0000", {"Otra pagina"}}});
  sh.sur.helpPrefix().set("P7Z");
  console.fkey(fkey::PageDown);  // page 0001 is not in the file
  console.fkey(fkey::F2).type("Uno");
  endEdit();
  console.then([&] {
    const std::string r = stored("HMET", "0001");
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.substr(0, 3), "P7Z");
    EXPECT_EQ(textLine(r, 1), padded("Uno", 78));
    EXPECT_EQ(sh.fe.entry(kHelpEntry), (StatusPair{'0', '0'}));
  });
  console.fkey(fkey::F2).type("Dos");
  endEdit();
  console.fkey(fkey::Esc);
  ASSERT_TRUE(viewPage("HMET", "0000"));
  const std::string r = stored("HMET", "0001");
  EXPECT_EQ(textLine(r, 1), padded("Dos", 78));
  EXPECT_EQ(textLine(stored("HMET", "0000"), 1), padded("Otra pagina", 78));
  EXPECT_TRUE(sh.helpFile.isOpen());
}

TEST_F(Help, SavedLinesEndInSixSpacesAndTheRestOfTheRecordIsKept) {
  const std::string full(78, 'x');
  install({HelpPage{"HMET", "0000", {full, full, full, full, full}, "carried characters"}});
  sh.sur.helpPrefix().set("ABC");
  console.fkey(fkey::F2);
  endEdit();
  console.fkey(fkey::Esc);
  ASSERT_TRUE(viewPage("HMET", "0000"));
  const std::string r = stored("HMET");
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.substr(0, 3), "ABC");
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(textLine(r, k), std::string(72, 'x') + std::string(6, ' ')) << k;
  EXPECT_EQ(r.substr(448, 42), padded("carried characters", 42));
}

TEST_F(Help, TheEditorsLinesAreTypedAcrossTheFiveLines) {
  install({HelpPage{"HMET", "0000", {}}});
  console.fkey(fkey::F2).type("primera").enter().type("segunda").enter().enter().enter().type("quinta").enter();
  console.then([&] {
    EXPECT_EQ(text(1), padded("primera", 72));
    EXPECT_EQ(text(5), padded("quinta", 72));
  });
  console.fkey(fkey::Esc);
  ASSERT_TRUE(viewPage("HMET", "0000"));
  const std::string r = stored("HMET");
  EXPECT_EQ(textLine(r, 2), padded("segunda", 78));
  EXPECT_EQ(textLine(r, 5), padded("quinta", 78));
  EXPECT_EQ(rt.keys.enterFunction(), 0);  // Enter ends entries again
}

// Help asked for inside the editor opens a second viewer over the first; the first one's
// page, its edited text and the screen it saved are still its own afterwards.
TEST_F(Help, HelpFromTheEditorLeavesTheEditedPageItsOwn) {
  install({HelpPage{"HMEU", "0000", {"Pagina de la barra"}}, HelpPage{"HMEU", "0001", {"Segunda pagina"}}});
  sh.m.barMenu = "02";
  console.fkey(fkey::PageDown).fkey(fkey::F2).type("Nuevo").fkey(fkey::F1);
  console.then([&] { EXPECT_EQ(heading(), head("HMEU", "00")); });
  console.fkey(fkey::Esc);  // leaves the second viewer; the editor takes the text again
  console.then([&] {
    EXPECT_EQ(heading(), head("HMEU", "01"));
    EXPECT_EQ(text(1), padded("Nuevoda pagina", 72));
  });
  endEdit();
  console.fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_EQ(textLine(stored("HMEU", "0001"), 1), padded("Nuevoda pagina", 78));
  EXPECT_EQ(textLine(stored("HMEU", "0000"), 1), padded("Pagina de la barra", 78));
  EXPECT_TRUE(rt.screen == before);
  EXPECT_EQ(sh.help.viewerDepth, 0);
}

// ---- another user on the same help file -------------------------------------------------------

// Every record of the help file, key and bytes, as another program sees it.
std::vector<std::string> allRecords(const std::filesystem::path& file) {
  std::vector<std::string> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT record FROM records ORDER BY key", -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(static_cast<const char*>(sqlite3_column_blob(st, 0)), static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// Another process holds the whole help file for a second while the page is saved: the save
// waits it out, and the page is stored with no box (a box would take the Esc and leave the
// viewer waiting).
TEST_F(Help, ASaveDuringAnotherUsersLockOfASecondIsStoredWithNoBox) {
  install({HelpPage{"HMET", "0000", {"Texto"}}});
  std::optional<OtherWriter> other;
  console.fkey(fkey::F2).type("Nuevo").then([&] {
    other.emplace(dir.path() / "MAEHEL");
    other->releaseAfter(1000);
  });
  endEdit();
  console.fkey(fkey::Esc);
  ASSERT_TRUE(viewPage("HMET", "0000"));
  EXPECT_EQ(textLine(stored("HMET"), 1), padded("Nuevo", 78));
  EXPECT_EQ(sh.fe.entry(kHelpEntry), (StatusPair{'0', '0'}));
  EXPECT_TRUE(sh.helpFile.isOpen());
}

// A lock held past every round: the save retries by itself, saying so on line 24, then
// reports the status of the step that failed for the help file; so does the open for
// reading after it. The page stays as it was, and the help file is read again once the
// other user lets go.
TEST_F(Help, ASaveThatStaysBusyRetriesByItselfThenReportsItsStatus) {
  install({HelpPage{"HMET", "0000", {"Texto"}}, HelpPage{"HMET", "0001", {"Pagina uno"}}});
  sh.helpFile.setLockWait(100);
  std::vector<std::string> waits;
  console.watch([&](const ScreenMemory& f) {
    const std::string l24 = f.lineText(24, 1, 80);
    if (l24.find("reintento") != std::string::npos && (waits.empty() || waits.back() != l24)) waits.push_back(l24);
  });
  std::vector<std::string> boxes;
  auto box = [&](const ScreenMemory& f) { boxes.push_back(f.lineText(15, 23, 29) + " " + f.lineText(16, 23, 42) + " " + f.lineText(17, 23, 29)); };
  std::optional<OtherWriter> other;
  console.fkey(fkey::F2).type("Cambiado").then([&] { other.emplace(dir.path() / "MAEHEL"); });
  endEdit();
  // The save's report, then the report of the open for reading that follows it.
  console.then(box).type("x").then(box).type("x").then([&] {
    EXPECT_EQ(text(1), padded("Cambiado", 72));  // the edited text stays on the screen
    other.reset();
  });
  console.fkey(fkey::PageDown).then([&] { EXPECT_EQ(text(1), padded("Pagina uno", 72)); }).fkey(fkey::Esc);
  ASSERT_TRUE(viewPage("HMET", "0000"));

  // The save's rounds, then those of the open for reading that follows it.
  ASSERT_EQ(waits.size(), static_cast<std::size_t>(2 * (kHelpSaveRounds - 1)));
  EXPECT_EQ(waits.front(), padded("Archivo ocupado_____ MAEHEL, reintento 2 de " + std::to_string(kHelpSaveRounds), 80));
  EXPECT_EQ(boxes, (std::vector<std::string>{"9   065 Archivo ocupado_____ MAEHEL ", "9   065 Archivo ocupado_____ MAEHEL "}));
  EXPECT_EQ(textLine(stored("HMET"), 1), padded("Texto", 78));
  EXPECT_TRUE(sh.helpFile.isOpen());
  EXPECT_EQ(console.remaining(), 0u);
}

// A save that waits for another user: line 24 says the file is busy while the first round
// waits, then which round comes next, and that stands while the round waits; once the page
// is stored the viewer's legend is back on line 24.
TEST_F(Help, ASaveThatWaitsSaysSoThenGivesLine24Back) {
  install({HelpPage{"HMEU", "0000", {"Texto"}}});
  sh.m.barMenu = "02";
  showLockWaits(sh);
  sh.helpFile.setLockWait(1500);  // longer than the wait before line 24 says so
  std::optional<OtherWriter> other;
  std::vector<std::string> lines24;
  bool saving = false;
  console.watch([&](const ScreenMemory& f) {
    if (!saving) return;
    const std::string l24 = f.lineText(24);
    if (lines24.empty() || lines24.back() != l24) lines24.push_back(l24);
    if (l24.find("reintento 3") != std::string::npos) other.reset();
  });
  std::string legend;
  console.then([&] { legend = line(24); }).fkey(fkey::F2).type("Nuevo").then([&] {
    saving = true;
    other.emplace(dir.path() / "MAEHEL");
  });
  endEdit();
  console.then([&] { saving = false; }).fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_EQ(textLine(stored("HMEU"), 1), padded("Nuevo", 78));
  EXPECT_EQ(legend, "PageUp retroc  PageDown avanza  F1 indice  F2 alta/modif  F3 palabra  Esc salida");
  const std::string rounds = " de " + std::to_string(kHelpSaveRounds);
  EXPECT_EQ(lines24, (std::vector<std::string>{legend, padded("Archivo ocupado_____ MAEHEL, esperando", 80), legend,
                                               padded("Archivo ocupado_____ MAEHEL, reintento 2" + rounds, 80),
                                               padded("Archivo ocupado_____ MAEHEL, reintento 3" + rounds, 80), legend}));
}

// On the demo installation the start-up leaves the parameter file's entry at "23" (records of
// the applications menu that are not there). A help save that meets another user's lock is
// still about the help file: line 24 names it while the save waits, and the page is stored
// once the lock goes, with no box.
TEST_F(Help, OnTheDemoABusySaveNamesTheHelpFileAndRetries) {
  const std::filesystem::path demo = std::filesystem::path(VANTM_TEST_BINARY_DIR) / "demo-install";
  ASSERT_TRUE(std::filesystem::exists(demo / "PARAMET")) << "build the demo installation first";
  std::filesystem::copy(demo, dir.path(), std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  sh.sur = defaultStartupRecord();
  setTeclas(sh);
  cargaParametros(sh);
  ASSERT_EQ(sh.fe.entry(kParametEntry), (StatusPair{'2', '3'}));
  ASSERT_TRUE(sh.helpFile.isOpen());
  sh.helpFile.setLockWait(200);

  std::optional<OtherWriter> other;
  std::string wait;
  console.watch([&](const ScreenMemory& s) {
    if (other && s.lineText(24, 1, 79).find("reintento") != std::string::npos) {
      wait = s.lineText(24, 1, 79);
      other.reset();  // the other user lets go while the save waits
    }
  });
  sh.help.helpWork = HelpPage{"HMEU", "0000", {"Guardada por otro usuario"}}.record();
  sh.help.workPage = HelpState::WorkPage::Read;
  other.emplace(dir.path() / "MAEHEL");
  rewriteHelp(sh);
  EXPECT_EQ(wait.substr(0, 27), "Archivo ocupado_____ MAEHEL");
  EXPECT_EQ(console.remaining(), 0u);
  IndexedFile check(rt.names, 490, 3, 52);
  ASSERT_TRUE(check.open("MAEHEL", OpenMode::Input).ok());
  std::string r = HelpPage{"HMEU", "0000", {}}.record();
  ASSERT_TRUE(check.read(r.data()).ok());
  EXPECT_EQ(textLine(r, 1), padded("Guardada por otro usuario", 78));
  EXPECT_EQ(sh.fe.entry(kHelpEntry), (StatusPair{'0', '0'}));
}

// A page read refused by a lock longer than the wait: the viewer keeps the page it showed,
// heading and text, and F2 and the save of it leave every record of the file as it was.
TEST_F(Help, AReadRefusedByALockKeepsThePageAndTheSaveChangesNothing) {
  // Records as a save of this run writes them: its prefix (spaces), lines of 72 characters.
  install({HelpPage{"HMET", "0000", {"Pagina cero"}}, HelpPage{"HMET", "0001", {"Pagina uno"}}});
  const auto before = allRecords(dir.path() / "MAEHEL");
  ASSERT_EQ(before.size(), 2u);
  sh.helpFile.setLockWait(100);
  std::optional<OtherWriter> other;
  console.then([&] { other.emplace(dir.path() / "MAEHEL"); }).fkey(fkey::PageDown);
  console.then([&] {
    EXPECT_EQ(line(15, 23, 29), "9   068");
    other.reset();
  }).type("x");
  console.then([&] {
    EXPECT_EQ(heading(), head("HMET", "00"));
    EXPECT_EQ(text(1), padded("Pagina cero", 72));
  });
  console.fkey(fkey::F2);
  endEdit();
  console.fkey(fkey::Esc);
  ASSERT_TRUE(viewPage("HMET", "0000"));
  EXPECT_EQ(allRecords(dir.path() / "MAEHEL"), before);
  EXPECT_EQ(console.remaining(), 0u);
}

// The first read of a viewer refused: an empty page under the asked-for heading, which the
// save may add as a new page but never writes over the record it could not read.
TEST_F(Help, AFirstReadRefusedShowsAnEmptyPageThatIsNeverWrittenOverTheRecord) {
  install({HelpPage{"HMET", "0000", {"Pagina cero"}}});
  const auto before = allRecords(dir.path() / "MAEHEL");
  sh.helpFile.setLockWait(100);
  sh.help.helpWork = HelpPage{"HMEU", "0003", {"Pagina de otro tema"}}.record();  // an earlier viewer's page
  std::optional<OtherWriter> other(std::in_place, dir.path() / "MAEHEL");
  console.then([&] { other.reset(); }).type("x");
  console.then([&] {
    EXPECT_EQ(heading(), head("HMET", "00"));
    EXPECT_EQ(text(1), std::string(72, ' '));
  });
  console.fkey(fkey::F2).type("Escrito encima");
  endEdit();
  console.then([&] { EXPECT_EQ(line(24, 1, 12), "No actualiza"); }).type("x");
  console.fkey(fkey::Esc);
  sh.m.barMenu = "01";
  sh.sur.lastAppLetter().set("T");
  ASSERT_TRUE(view());
  EXPECT_EQ(allRecords(dir.path() / "MAEHEL"), before);
  EXPECT_EQ(console.remaining(), 0u);
}

// ---- the index --------------------------------------------------------------------------------

class Index : public Help {
 protected:
  Index() {
    dir.write("TOTAL000.SIF", sifImage("PAGINA 0", "PIE 0"));
    dir.write("TOTAL001.SIF", sifImage("PAGINA 1", "PIE 1"));
    install({HelpPage{"HMEU", "0000", {"Texto de utilidades"}}});
    sh.m.barMenu = "02";
  }
};

TEST_F(Index, EnterOnZeroGoesBackWithTheScreenAsBefore) {
  ScreenMemory inViewer;
  console.then([&] { inViewer = rt.screen; }).fkey(fkey::F1);
  console.then([&] {
    EXPECT_EQ(line(1, 1, 8), "PAGINA 0");
    EXPECT_EQ(line(24, 39, 40), " 0");
  });
  console.enter();
  console.then([&] {
    EXPECT_TRUE(rt.screen == inViewer);
    EXPECT_EQ(line(25, 1, 5), before.lineText(25, 1, 5));
  });
  console.fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_TRUE(rt.screen == before);
  EXPECT_EQ(sh.help.helpWord.str(), padded("HMEU", 48));
}

TEST_F(Index, ChoiceOneShowsTheSecondPageUntilAKey) {
  console.fkey(fkey::F1).type("01");
  console.then([&] {
    EXPECT_EQ(line(1, 1, 8), "PAGINA 1");
    EXPECT_EQ(sh.m.helpTopic, "0060");
  });
  console.type("x");
  console.then([&] {
    EXPECT_EQ(line(1, 1, 8), "PAGINA 0");
    EXPECT_EQ(line(24, 39, 40), " 0");
  });
  console.fkey(fkey::F10).fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_TRUE(rt.screen == before);
}

TEST_F(Index, ChoiceTwoShowsTheFirstPageWithAWait) {
  console.fkey(fkey::F1).type("02");
  console.then([&] {
    EXPECT_EQ(line(1, 1, 8), "PAGINA 0");
    EXPECT_EQ(sh.m.helpTopic, "0065");
  });
  console.enter().then([&] { EXPECT_EQ(sh.m.helpTopic, "0055"); });
  console.type("00").fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_TRUE(rt.screen == before);
}

TEST_F(Index, AnyOtherChoiceShowsTheFirstPageAgainWithTheFieldReset) {
  console.fkey(fkey::F1).type("07");
  console.then([&] {
    EXPECT_EQ(line(1, 1, 8), "PAGINA 0");
    EXPECT_EQ(line(24, 39, 40), " 0");
  });
  console.enter().fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_EQ(count(HelpStep::HelpInd10), 2);
  EXPECT_TRUE(rt.screen == before);
}

// Escape at the choice is evaluated like escape in any entry: the exit question first; "n"
// goes on, and the choice left at " 0" goes back to the viewer.
TEST_F(Index, EscapeAsksTheExitQuestionThenGoesBack) {
  ScreenMemory inViewer;
  console.then([&] { inViewer = rt.screen; }).fkey(fkey::F1).fkey(fkey::Esc);
  console.then([&] { EXPECT_EQ(line(24, 1, 24), "Abandona la aplicacion ?"); });
  console.type("n").then([&] { EXPECT_TRUE(rt.screen == inViewer); });
  console.fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_TRUE(rt.screen == before);
}

TEST_F(Index, HelpAskedForAtTheChoiceComesBackToTheIndex) {
  console.fkey(fkey::F1).fkey(fkey::F1);
  console.then([&] { EXPECT_EQ(heading(), head("HMEU", "00")); });
  console.fkey(fkey::Esc);
  console.then([&] {
    EXPECT_EQ(line(1, 1, 8), "PAGINA 0");
    EXPECT_EQ(sh.m.helpTopic, "0055");
  });
  console.enter().fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_TRUE(rt.screen == before);
}

// ---- marked words -----------------------------------------------------------------------------

// The viewer opened at the applications bar with "T" as the last application: topic "HMET".
class Words : public Help {
 protected:
  Words() {
    sh.m.barMenu = "01";
    sh.sur.lastAppLetter().set("T");
  }
};

TEST_F(Words, AWordIsShownInCapitalsAndFollowed) {
  install({HelpPage{"HMET", "0000", {"Vea |abc| y |otra|."}}, HelpPage{"ABC", "0000", {"La ayuda de abc"}}});
  console.fkey(fkey::F3);
  console.then([&] {
    EXPECT_EQ(text(1), padded("Vea |ABC| y |otra|.", 72));
    EXPECT_EQ(line(24), padded("F3 ve_palabra   F2 alta/modifica   Enter continua   Esc cancela", 80));
    EXPECT_EQ(attr(24, 1), kAttrEmphasised);
    EXPECT_EQ(attr(24, 3), kAttrPlain);
    EXPECT_EQ(rt.screen.cursorLine(), 15);
    EXPECT_EQ(rt.screen.cursorCol(), 9);  // at the opening "|"
  });
  console.fkey(fkey::F3);
  console.then([&] {
    EXPECT_EQ(sh.help.helpWord.str(), padded("ABC", 48));
    EXPECT_EQ(sh.help.helpPage, "0000");
    EXPECT_EQ(sh.help.returnTopic.str(), padded("HMET", 38));
    EXPECT_EQ(heading(), head("ABC", "00"));
    EXPECT_EQ(text(1), padded("La ayuda de abc", 72));
  });
  console.fkey(fkey::Esc);  // back to the topic the word was followed from
  console.then([&] {
    EXPECT_EQ(heading(), head("HMET", "00"));
    EXPECT_TRUE(sh.help.returnTopic.blank());
  });
  console.fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_TRUE(rt.screen == before);
}

TEST_F(Words, EnterGoesOnToTheNextWordAndEscapeStops) {
  install({HelpPage{"HMET", "0000", {"Vea |abc| y |otra|.", "Y |tercera|"}}});
  console.fkey(fkey::F3).enter();
  console.then([&] {
    EXPECT_EQ(text(1), padded("Vea |ABC| y |OTRA|.", 72));
    EXPECT_EQ(rt.screen.cursorCol(), 17);
  });
  console.fkey(fkey::Esc);
  console.then([&] {
    EXPECT_EQ(text(2), padded("Y |tercera|", 72));  // the scan stopped before it
    EXPECT_EQ(line(24, 1, 13), "F3 ve_palabra");      // the legend stays
  });
  console.fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_EQ(count(HelpStep::DispHelpRead), 1);
}

TEST_F(Words, APageWithoutMarksGoesBackToTheKeyWaitAtOnce) {
  install({HelpPage{"HMET", "0000", {"Sin marcas en esta pagina."}}});
  ScreenMemory shown;
  console.then([&] { shown = rt.screen; }).fkey(fkey::F3);
  console.then([&] { EXPECT_TRUE(rt.screen == shown); });
  console.fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_EQ(count(HelpStep::DispHelp90), 2);
}

TEST_F(Words, ALongWordIsCutAtThirtyEightCharacters) {
  const std::string word = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopq";  // 43 characters
  install({HelpPage{"HMET", "0000", {" |" + word + "|"}}});
  console.fkey(fkey::F3).fkey(fkey::F3);
  console.then([&] {
    std::string cut = word.substr(0, 38);
    toUpper(cut.data(), cut.size());
    EXPECT_EQ(sh.help.helpWord.str(), padded(cut, 48));
  });
  console.fkey(fkey::Esc).fkey(fkey::Esc);
  ASSERT_TRUE(view());
}

TEST_F(Words, AWordOverTwoLinesIsGatheredWholeAndOfferedAtTheClosingLine) {
  // "|ab" ends line 1 at column 75; line 2 goes on at column 6 (columns 76 and 5 are not read).
  install({HelpPage{"HMET", "0000", {std::string(68, '-') + "|ab", "#cd| sigue"}}});
  console.fkey(fkey::F3);
  console.then([&] {
    EXPECT_EQ(rt.screen.cursorLine(), 16);
    EXPECT_EQ(rt.screen.cursorCol(), 73);
    EXPECT_EQ(line(15, 73, 75), "|AB");
    EXPECT_EQ(line(16, 5, 8), "#CD|");
  });
  console.fkey(fkey::F3).then([&] { EXPECT_EQ(sh.help.helpWord.str(), padded("ABCD", 48)); });
  console.fkey(fkey::Esc).fkey(fkey::Esc);
  ASSERT_TRUE(view());
}

TEST_F(Words, MarksInColumnsFiveAndSeventySixMarkNothing) {
  install({HelpPage{"HMET", "0000", {"|x  |yz|"}}});
  console.fkey(fkey::F3).then([&] { EXPECT_EQ(line(15, 5, 12), "|x  |YZ|"); });
  console.fkey(fkey::F3).then([&] { EXPECT_EQ(sh.help.helpWord.str(), padded("YZ", 48)); });
  console.fkey(fkey::Esc).fkey(fkey::Esc);
  ASSERT_TRUE(view());
}

TEST_F(Words, AMarkLeftOpenIsGatheredToTheEndAndNeverOffered) {
  // The "|" of column 76 opens nothing; the one after "abc" opens a word no mark closes.
  install({HelpPage{"HMET", "0000", {std::string(71, ' ') + "|", "#abc|def", "ghi"}}});
  console.fkey(fkey::F3);
  console.then([&] {
    EXPECT_EQ(line(16, 5, 12), "#abc|DEF");
    EXPECT_EQ(line(17, 5, 7), "gHI");  // column 5 is not read
  });
  console.fkey(fkey::Esc);  // at the key wait: leaves
  ASSERT_TRUE(view());
  EXPECT_EQ(count(HelpStep::DispHelp90), 2);
}

TEST_F(Words, FollowingASecondWordKeepsTheFirstReturnTopic) {
  install({HelpPage{"HMET", "0000", {"Vea |abc|"}}, HelpPage{"ABC", "0000", {"Vea |def|"}},
           HelpPage{"DEF", "0000", {"Final"}}});
  console.fkey(fkey::F3).fkey(fkey::F3).fkey(fkey::F3).fkey(fkey::F3);
  console.then([&] {
    EXPECT_EQ(heading(), head("DEF", "00"));
    EXPECT_EQ(sh.help.returnTopic.str(), padded("HMET", 38));
  });
  console.fkey(fkey::Esc).then([&] { EXPECT_EQ(heading(), head("HMET", "00")); });
  console.fkey(fkey::Esc);
  ASSERT_TRUE(view());
  EXPECT_TRUE(rt.screen == before);
}

// ---- the help program's stand-in -----------------------------------------------------------

class HelpProgram : public Help {
 protected:
  HelpProgram() {
    dir.write("TOTAL000.SIF", sifImage("PAGINA 0", "PIE 0"));
    install({HelpPage{"INDICE", "0000", {"INDICE DE LA AYUDA", "  |CLIENTES|"}}, HelpPage{"INDICE", "0001", {"Segunda"}},
             HelpPage{"CLIENTES", "0000", {"Clientes"}}});
    registerHelpProgram(sh);
    sh.help.helpWord = "INDICE";
    sh.help.helpPage = "0123";
    sh.m.helpTopic = "9998";
    for (std::size_t i = 0; i < sh.slots.screenSaveArea.size(); ++i) sh.slots.screenSaveArea[i] = static_cast<std::uint8_t>(i * 31);
    slotsBefore = sh.slots.screenSaveArea;
    rt.screen.setCursor(7, 9);
  }
  int call() {
    before = rt.screen;
    std::uint8_t slot = 4, after = 0;
    std::array<void*, 11> args = {sh.sur.helpFileName().data(), sh.sur.taskProgram().data(), sh.sur.at(206, 3).data(),
                                  &slot, &after, sh.help.helpWord.data(), sh.help.helpSpare8.data(),
                                  sh.sur.at(169, 1).data(), sh.help.helpExtra.data(), sh.help.helpSpare48.data(),
                                  sh.sifPath.data()};
    return rt.programs.call("DISPHELP", args);
  }
  std::array<std::uint8_t, 4 * 3840> slotsBefore{};
};

TEST_F(HelpProgram, ShowsTheTopicAndPutsEverythingBack) {
  console.then([&] {
    EXPECT_EQ(line(14, 4, 25), "┌── Pantalla de Ayuda ");
    EXPECT_EQ(heading(), head("INDICE", "00"));
    EXPECT_EQ(text(1), padded("INDICE DE LA AYUDA", 72));
  });
  console.fkey(fkey::PageDown).then([&] { EXPECT_EQ(text(1), padded("Segunda", 72)); });
  console.fkey(fkey::Esc);
  EXPECT_EQ(call(), 0);
  EXPECT_TRUE(rt.screen == before);
  EXPECT_EQ(rt.screen.cursorLine(), 7);
  EXPECT_EQ(rt.screen.cursorCol(), 9);
  EXPECT_EQ(sh.help.helpWord.str(), padded("INDICE", 48));
  EXPECT_EQ(sh.help.helpPage, "0123");
  EXPECT_EQ(sh.m.helpTopic, "9998");
  EXPECT_TRUE(sh.slots.screenSaveArea == slotsBefore);
  EXPECT_EQ(sh.help.viewerDepth, 0);
}

TEST_F(HelpProgram, TheIndexAndAWordInsideLeaveTheCallersSlotsAlone) {
  console.fkey(fkey::F1).enter();                         // the index and back
  console.fkey(fkey::F3).fkey(fkey::F3);                  // follow CLIENTES
  console.then([&] { EXPECT_EQ(heading(), head("CLIENTES", "00")); });
  console.fkey(fkey::Esc).then([&] { EXPECT_EQ(heading(), head("INDICE", "00")); });
  console.fkey(fkey::Esc);
  EXPECT_EQ(call(), 0);
  EXPECT_EQ(console.remaining(), 0u);
  EXPECT_TRUE(rt.screen == before);
  EXPECT_TRUE(sh.slots.screenSaveArea == slotsBefore);
  EXPECT_TRUE(sh.help.returnTopic.blank());
}

// ---- from the menus -----------------------------------------------------------------------

// The whole shell: the menus call the viewer and, from the help menu, the help program.
class HelpFromTheMenus : public Help {
 protected:
  HelpFromTheMenus() {
    writeParamet(rt.names, "PARAMET", {ParamRecord("PERCO").packed(73, 60)});
    HelpPage u{"HMEU", "0000", {"Utilidades del sistema."}};
    HelpPage index{"INDICE", "0000", {"INDICE DE LA AYUDA"}};
    IndexedFile f(rt.names, 490, 3, 52);
    EXPECT_TRUE(f.open("MAEHEL", OpenMode::Output).ok());
    EXPECT_TRUE(f.write(u.record().data()).ok());
    EXPECT_TRUE(f.write(index.record().data()).ok());
    f.close();
    rec = defaultStartupRecord();
    registerHelpProgram(sh);
    sh.menuTrace = [this](MenuStep s) { menuSteps.push_back(s); };
  }
  void run() {
    try {
      vantmMain(sh, rec.data());
    } catch (const EndOfInput&) {
    }
  }
  StartupRecord rec;
  std::vector<MenuStep> menuSteps;
};

TEST_F(HelpFromTheMenus, HelpAtTheUtilitiesBar) {
  ScreenMemory menu;
  console.special(skey::Right).then([&] { menu = rt.screen; }).fkey(fkey::F1);
  console.then([&] {
    EXPECT_EQ(heading(), head("HMEU", "00"));
    EXPECT_EQ(text(1), padded("Utilidades del sistema.", 72));
    EXPECT_EQ(console.readTimeouts().back(), -1);
  });
  console.fkey(fkey::Esc).then([&] {
    EXPECT_TRUE(rt.screen == menu);
    EXPECT_EQ(console.readTimeouts().back(), 600);  // the menu's wait has its time-out again
  });
  run();
  EXPECT_EQ(menuSteps.back(), MenuStep::AccPopup);
}

TEST_F(HelpFromTheMenus, TheHelpMenusIndexCallsTheHelpProgram) {
  console.special(skey::Right).special(skey::Right).special(skey::Down).enter();
  console.then([&] {
    EXPECT_EQ(line(14, 4, 25), "┌── Pantalla de Ayuda ");
    EXPECT_EQ(heading(), head("INDICE", "00"));
    EXPECT_EQ(text(1), padded("INDICE DE LA AYUDA", 72));
  });
  console.fkey(fkey::Esc).then([&] { EXPECT_NE(line(14, 4, 25), "┌── Pantalla de Ayuda "); });
  run();
  EXPECT_NE(std::find(menuSteps.begin(), menuSteps.end(), MenuStep::AccAyuda), menuSteps.end());
  EXPECT_EQ(menuSteps.back(), MenuStep::AccPopup1Ac);
  EXPECT_EQ(sh.help.helpWord.str(), padded("INDICE", 48));
}

}  // namespace
}  // namespace vantm::test
