// The help check (help_check.h): the shell's viewer runs over the installation's help file on
// a console that answers for the user, and what it reads and offers is compared with the
// menus and with the marks the pages carry.
#include "help_check.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/params.h"
#include "context.h"
#include "help/help.h"
#include "help/help_draw.h"
#include "input/key_eval.h"
#include "runtime/cp437.h"
#include "runtime/runtime.h"
#include "start/startup.h"

namespace vantm::helpcheck {
namespace {

namespace fs = std::filesystem;

// Of each text line of a page (help_draw.h) 72 characters are shown, and the word search
// reads the 2nd to the 71st (screen columns 6 to 75).
constexpr int kShown = 72;
constexpr int kFirstRead = 2;
constexpr int kLastRead = 71;
constexpr int kLastPage = 99;

// A console on which every wait is answered by `answer`.
class AnsweringConsole final : public Console {
 public:
  std::function<InputEvent()> answer;
  void present(const ScreenMemory&) override {}
  InputEvent read(int) override {
    if (!answer || ++reads_ > 100000) throw std::runtime_error("the viewer waits without end");
    return answer();
  }
  void setMouse(bool) override {}
  void suspend() override {}
  void resume() override {}
  void restart() { reads_ = 0; }

 private:
  long reads_ = 0;
};

InputEvent functionKey(std::uint8_t code) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Function;
  ev.code = code;
  return ev;
}

InputEvent enterKey() {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Enter;
  return ev;
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

// A text of the help file or the menus, for a message.
std::string shown(std::string_view cp437) { return cp437::toUtf8(trimmed(cp437)); }

std::string twoDigits(int n) { return Digits<2>(static_cast<std::uint64_t>(n)).str(); }
std::string fourDigits(int n) { return Digits<4>(static_cast<std::uint64_t>(n)).str(); }

// Text line k (1-5) of a page record.
std::string_view lineOf(const std::string& record, int k) {
  return std::string_view(record).substr(kHelpLinesAt + static_cast<std::size_t>(k - 1) * kHelpLineWidth, kHelpLineWidth);
}

// Where a mark stands on a page.
struct Mark {
  int line;  // 1-5
  int col;   // 1-78
};

class Checker {
 public:
  explicit Checker(const std::string& dir) {
    rt_.names.mapDrive('C', dir);
    sh_.sur = defaultStartupRecord();
    sh_.helpTrace = [this](HelpStep s) { step_ = s; };
    // Nothing below may wait for a person: a wait that is not the viewer's is left.
    console_.answer = [] { return functionKey(fkey::Esc); };
  }

  std::vector<std::string> run() {
    // Both files must be there before the start-up opens them (it would make an empty help
    // file).
    const FileStatus help = sh_.helpFile.open("MAEHEL", OpenMode::Input);
    if (!help.ok()) return {"the help file cannot be read (status " + help.text() + ")"};
    sh_.helpFile.close();
    const FileStatus par = sh_.paramet.open("PARAMET", OpenMode::Input);
    if (!par.ok()) return {"the parameter file PARAMET cannot be read (status " + par.text() + ")"};
    sh_.paramet.close();

    setTeclas(sh_);
    cargaParametros(sh_);
    menuPositions();
    topic("INDICE", "the help index (AYUDA, Indice)");
    while (!queue_.empty()) {
      const std::string t = queue_.front();
      queue_.pop_front();
      for (int page = 0; page <= kLastPage; ++page)
        if (std::string record; read(t, page, record)) scanPage(t, page, record);
    }
    return faults_;
  }

 private:
  // Reads a page by its key; true when it is there.
  bool read(const std::string& topic, int page, std::string& record) {
    record.assign(490, ' ');
    putHelpKey(record.data(), Text<48>(topic), Digits<4>(static_cast<std::uint64_t>(page)));
    return sh_.helpFile.read(record.data()).ok();
  }

  static bool hasText(const std::string& record) {
    for (int k = 1; k <= 5; ++k)
      if (!isBlank(lineOf(record, k).substr(0, kShown))) return true;
    return false;
  }

  // A topic that a user reaches: its page "0000" has text, and its pages are scanned.
  // Each topic is told once, at the first place that reaches it.
  void topic(const std::string& t, const std::string& where) {
    if (!seen_.insert(t).second) return;
    std::string record;
    if (!read(t, 0, record))
      faults_.push_back(where + " (topic " + shown(t) + "): no page 0000");
    else if (!hasText(record))
      faults_.push_back(where + " (topic " + shown(t) + "): page 0000 has no text");
    queue_.push_back(t);
  }

  // The topic the viewer reads at a menu position, through the shell's own help request.
  std::string topicAt(char level, const char* bar, int item, int sub, int task) {
    MenuState& m = sh_.m;
    m.helpLevel = level;
    m.barMenu = bar;
    m.menuItem = Digits<2>(static_cast<std::uint64_t>(item));
    m.subItem = Digits<2>(static_cast<std::uint64_t>(sub));
    m.taskItem = Digits<2>(static_cast<std::uint64_t>(task));
    sh_.sur.lastSubItem().set(twoDigits(sub));
    console_.restart();
    console_.answer = [] { return functionKey(fkey::Esc); };
    dispHelp(sh_);
    return trimmed(sh_.help.helpWord.view());
  }

  void menuPositions() {
    MenuState& m = sh_.m;
    const char* bars[] = {"01", "02", "03", "04"};
    const char* barNames[] = {"APLICACIONES", "UTILIDADES", "AYUDA", "SALIDA"};
    // The bar; the applications title before any application was chosen, and after each.
    sh_.sur.lastAppLetter().set(" ");
    for (int b = 0; b < 4; ++b) topic(topicAt('1', bars[b], 1, 1, 1), std::string("the bar at ") + barNames[b]);
    for (int n = 1; n <= 11; ++n) {
      const char letter = m.appHotLetter(n);
      if (letter == ' ') continue;
      sh_.sur.lastAppLetter()[0] = letter;
      topic(topicAt('1', "01", 1, 1, 1), "the bar at APLICACIONES after " + shown(m.applicationItems[static_cast<std::size_t>(n - 1)].view()));
    }
    // The pull-downs: an item's topic is the letter of the application entry of its number.
    for (int n = 1; n <= 11; ++n)
      topic(topicAt('2', "01", n, 1, 1), "pull-down item " + std::to_string(n));
    // The sub-menus and task lists of each application.
    for (int n = 1; n <= 11; ++n) {
      const char letter = m.appHotLetter(n);
      if (letter == ' ') continue;
      const std::string app = shown(m.applicationItems[static_cast<std::size_t>(n - 1)].view());
      m.chosenAppCode = m.appCode(n);
      sh_.sur.lastAppLetter()[0] = letter;
      cargaMenu2(sh_);
      std::vector<int> subs;
      for (int s = 1; s <= 8; ++s)
        if (!m.subTexts[static_cast<std::size_t>(s - 1)].blank()) subs.push_back(s);
      if (subs.empty()) subs.push_back(1);  // an empty sub-menu waits at its first row
      subRows_ = std::max(subRows_, subs.back());
      const auto subTexts = m.subTexts;
      for (int s : subs) {
        const std::string sub = app + " > " + (subTexts[static_cast<std::size_t>(s - 1)].blank() ? "(empty sub-menu)" : shown(subTexts[static_cast<std::size_t>(s - 1)].view()));
        topic(topicAt('3', "01", n, s, 1), sub);
        sh_.sur.lastSubItem().set(twoDigits(s));
        carga03(sh_);
        std::vector<int> tasks;
        for (int t = 1; t <= 8; ++t)
          if (!m.taskRows[static_cast<std::size_t>(t - 1)].blank()) tasks.push_back(t);
        if (tasks.empty()) tasks.push_back(1);
        const auto rows = m.taskRows;
        for (int t : tasks) {
          const auto& row = rows[static_cast<std::size_t>(t - 1)];
          topic(topicAt('4', "01", n, s, t),
                sub + " > " + (row.blank() ? "(empty task list)" : shown(row.view().substr(0, 27))));
        }
      }
    }
    // The fields of the desk dialogs (under UTILIDADES) and of the help index opened from
    // AYUDA take the level of the last help asked for at a menu wait: after help in a
    // sub-menu, the topic carries the digit of the sub-menu row, whichever application it
    // was. (The other levels give topics of the bar and the pull-downs, seen above.)
    const struct {
      const char* bar;
      const char* where;
    } dialogBars[] = {{"02", "a desk dialog"}, {"03", "the help index from AYUDA"}};
    for (const auto& b : dialogBars)
      for (int s = 1; s <= subRows_; ++s)
        topic(topicAt('3', b.bar, 1, s, 1), std::string(b.where) + " after help in a sub-menu at row " + std::to_string(s));
  }

  // Runs the viewer's word search over one page and compares what it offers with the marks.
  void scanPage(const std::string& t, int page, const std::string& record) {
    const std::string where = shown(t) + " page " + fourDigits(page);
    // Text past the 72 columns the viewer shows is never seen.
    for (int k = 1; k <= 5; ++k)
      if (!isBlank(lineOf(record, k).substr(kShown)))
        faults_.push_back(where + ", line " + std::to_string(k) + ": text beyond the 72 columns the viewer shows");
    // The marks as the page carries them.
    std::vector<Mark> marks;
    bool unread = false;
    for (int k = 1; k <= 5; ++k)
      for (int c = 1; c <= static_cast<int>(kHelpLineWidth); ++c) {
        if (lineOf(record, k)[static_cast<std::size_t>(c - 1)] != '|') continue;
        const std::string at = where + ", line " + std::to_string(k) + ", column " + std::to_string(c) + ": ";
        if (c > kShown) {
          unread = true;  // told with the text above
        } else if (c < kFirstRead || c > kLastRead) {
          faults_.push_back(at + "the word search does not read this column (it reads 2 to 71)");
          unread = true;
        } else {
          marks.push_back({k, c});
        }
      }
    if (unread) return;  // the words offered follow from the marks it does read: no use comparing
    if (marks.size() % 2 != 0) {
      const Mark& m = marks.back();
      faults_.push_back(where + ", line " + std::to_string(m.line) + ", column " + std::to_string(m.col) +
                        ": a mark that no other closes");
      return;
    }

    // The words the search offers, from the shell's viewer.
    std::vector<std::string> offered;
    bool scanned = false;
    sh_.help.helpWord = t;
    sh_.help.helpPage = Digits<4>(static_cast<std::uint64_t>(page));
    sh_.help.returnTopic = "";
    showHelpWindow(sh_);
    showHelpLegend(sh_);
    console_.restart();
    console_.answer = [&]() -> InputEvent {
      if (step_ == HelpStep::HyperAddx) {
        offered.push_back(trimmed(sh_.help.hyperWord.view()));
        return enterKey();  // on to the next word
      }
      if (step_ == HelpStep::DispHelp90 && !scanned) {
        scanned = true;
        return functionKey(fkey::F3);
      }
      return functionKey(fkey::Esc);
    };
    runHelp(sh_, HelpStep::DispHelpRead);

    for (std::size_t w = 0; w < marks.size() / 2; ++w) {
      const Mark& open = marks[2 * w];
      const std::string at = where + ", line " + std::to_string(open.line) + ", column " + std::to_string(open.col) + ": ";
      // The word as marked, in capitals as the search shows it.
      std::string marked;
      const Mark& close = marks[2 * w + 1];
      for (int k = open.line; k <= close.line; ++k) {
        const int from = k == open.line ? open.col + 1 : kFirstRead;
        const int to = k == close.line ? close.col - 1 : kLastRead;
        for (int c = from; c <= to; ++c) marked += lineOf(record, k)[static_cast<std::size_t>(c - 1)];
      }
      toUpper(marked.data(), marked.size());
      marked = trimmed(marked.substr(0, 38));
      if (w >= offered.size() || offered[w] != marked) {
        faults_.push_back(at + "the word search offers " + (w < offered.size() ? "|" + shown(offered[w]) + "|" : "nothing") +
                          " where the page marks |" + shown(marked) + "|");
        return;
      }
      topic(marked, at + "the marked word |" + shown(marked) + "|");
    }
  }

  AnsweringConsole console_;
  VirtualClock clock_;
  Runtime rt_{console_, clock_};
  Shell sh_{rt_};
  HelpStep step_ = HelpStep::DispHelp;
  int subRows_ = 1;  // the most rows a sub-menu of the installation has
  std::vector<std::string> faults_;
  std::set<std::string> seen_;
  std::deque<std::string> queue_;
};

// The current directory for as long as it lives.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~InDirectory() {
    std::error_code ec;
    fs::current_path(old_, ec);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path old_;
};

}  // namespace

std::vector<std::string> check(const std::string& dir) {
  InDirectory in(dir);
  Checker checker(fs::current_path().string());
  return checker.run();
}

}  // namespace vantm::helpcheck
