// The help check of an installation: a help file whole for the menus of a small parameter
// file, then one fault at a time, each told with its place; and the demo installation whole.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "help_check.h"
#include "runtime/indexed.h"
#include "support/fixture.h"
#include "support/paramet.h"

namespace vantm::test {
namespace {

// A page: its five text lines, of up to 78 characters each.
using Pages = std::map<std::string, std::vector<std::string>>;  // topic -> lines of page 0000

class HelpCheck : public ::testing::Test {
 protected:
  HelpCheck() {
    // Only the idle time-out: the built-in applications, each with an empty sub-menu.
    writeParamet(names, "PARAMET", {ParamRecord("PERCO").packed(73, 60)});
    for (const char* t : {"HME", "HMEU", "HMEY", "HMED", "INDICE", "HMEU1", "HMEY1"})
      pages[t] = {"Texto de " + std::string(t)};
    for (char l : std::string("TSOCPVMEB"))
      for (const std::string suffix : {"", "1", "11"}) pages["HME" + std::string(1, l) + suffix] = {"Ayuda"};
  }
  std::vector<std::string> check() {
    IndexedFile f(names, 490, 3, 52);
    EXPECT_TRUE(f.open("MAEHEL", OpenMode::Output).ok());
    for (const auto& [topic, lines] : pages) {
      std::string r(490, ' ');
      r.replace(3, topic.size(), topic);
      r.replace(51, 4, "0000");
      for (std::size_t k = 0; k < lines.size(); ++k) r.replace(55 + k * 78, lines[k].size(), lines[k]);
      EXPECT_TRUE(f.write(r.data()).ok()) << topic;
    }
    f.close();
    return helpcheck::check(dir.path().string());
  }

  TempDir dir;
  DosNames names = [this] {
    DosNames n;
    n.mapDrive('C', dir.path().string());
    return n;
  }();
  Pages pages;
};

TEST_F(HelpCheck, AWholeHelpFileHasNoFault) { EXPECT_EQ(check(), std::vector<std::string>{}); }

TEST_F(HelpCheck, EachFaultIsToldWithItsPlace) {
  const std::string col72 = std::string(66, 'x') + " |UNO|";  // the closing mark at column 72
  struct Case {
    const char* name;
    std::string topic;
    std::vector<std::string> lines;  // nullopt-like: empty removes the topic
    std::string fault;
  } cases[] = {
      {"a topic of the bar without its page", "HME", {},
       "the bar at APLICACIONES (topic HME): no page 0000"},
      {"a task list's page without text", "HMEV11", {"", "   "},
       "Ventas > (empty sub-menu) > (empty task list) (topic HMEV11): page 0000 has no text"},
      {"a mark in the first column", "HMET", {"Primera", "|CLIENTES| y mas"},
       "HMET page 0000, line 2, column 1: the word search does not read this column (it reads 2 to 71)"},
      {"a mark in the last column shown", "HMET", {col72},
       "HMET page 0000, line 1, column 72: the word search does not read this column (it reads 2 to 71)"},
      {"text the viewer does not show", "HMES", {std::string(72, 'a') + "oculto"},
       "HMES page 0000, line 1: text beyond the 72 columns the viewer shows"},
      {"a mark left open", "HMEU", {"Vea |NADA"},
       "HMEU page 0000, line 1, column 5: a mark that no other closes"},
      {"a desk dialog's topic after help in a sub-menu", "HMEU1", {},
       "a desk dialog after help in a sub-menu at row 1 (topic HMEU1): no page 0000"},
      {"the help index's topic after help in a sub-menu", "HMEY1", {},
       "the help index from AYUDA after help in a sub-menu at row 1 (topic HMEY1): no page 0000"},
      {"a marked word without its page", "HMEY", {"Vea |Marcadas|."},
       "HMEY page 0000, line 1, column 5: the marked word |MARCADAS| (topic MARCADAS): no page 0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pages whole = pages;
    if (c.lines.empty())
      pages.erase(c.topic);
    else
      pages[c.topic] = c.lines;
    EXPECT_EQ(check(), std::vector<std::string>{c.fault});
    pages = whole;
  }
}

TEST_F(HelpCheck, MarkedWordsAreFollowedAndAWordOverTwoLinesIsReadWhole) {
  // "|DATOS" ends line 1 at column 71; the word goes on from column 2 of line 2.
  pages["HMET"] = {"Vea |CLIENTES| y " + std::string(48, '.') + "|DATOS", " DEL| cliente."};
  pages["CLIENTES"] = {"Clientes: vea |CUIT|."};
  pages["DATOSDEL"] = {"Datos"};
  EXPECT_EQ(check(), (std::vector<std::string>{"CLIENTES page 0000, line 1, column 15: the marked word |CUIT| (topic CUIT): no page 0000"}));
}

TEST(HelpCheckDemo, TheDemoInstallationsHelpIsWhole) {
  const std::string demo = std::string(VANTM_TEST_BINARY_DIR) + "/demo-install";
  EXPECT_EQ(helpcheck::check(demo), std::vector<std::string>{});
}

}  // namespace
}  // namespace vantm::test
