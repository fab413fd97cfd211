// The terminal console on a pseudo-terminal: what reaches the terminal, what is read from
// it, and the terminal given back on exit, on hand-over to a child and on a fatal signal.
#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "children.h"
#include "cp437.h"
#include "keys.h"
#include "screen.h"

namespace vantm {
namespace {

// A pseudo-terminal; the console runs on the slave side, the test plays the terminal on the
// master side.
class Pty {
 public:
  Pty(int rows, int cols) {
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) std::abort();
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
    ::tcgetattr(slave_, &original_);
  }
  ~Pty() {
    if (master_ >= 0) ::close(master_);
    ::close(slave_);
  }
  int slave() const { return slave_; }
  const struct termios& original() const { return original_; }

  void resize(int rows, int cols) {
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }
  void type(const std::string& bytes) { [[maybe_unused]] auto n = ::write(master_, bytes.data(), bytes.size()); }
  void hangUp() {
    ::close(master_);
    master_ = -1;
  }

  // Everything the terminal received since the last call (waits until it has been quiet
  // for a moment).
  std::string take() {
    std::string out;
    char buf[65536];
    for (;;) {
      struct pollfd p = {master_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) break;
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  struct termios original_ {};
};

std::string visibleBytes(const std::string& s) {
  std::string v;
  for (char ch : s) v += ch == '\x1b' ? std::string("\\e") : std::string(1, ch);
  return v;
}

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// The text of a terminal's output without its escape sequences.
std::string printable(const std::string& out) {
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == 0x1B) {
      ++i;
      if (i < out.size() && (out[i] == '[' || out[i] == '(' || out[i] == ')')) {
        const bool csi = out[i] == '[';
        ++i;
        if (csi) {
          while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
        }
      }
      continue;
    }
    if (c >= 0x20) text += static_cast<char>(c);
  }
  return text;
}

class TerminalPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("ESCDELAY", "25", 1);
  }
};

// Raises sig (0: none, it came before) and reads, as the shell's wait would: the read ends
// the run through the closing steps; the caller's are to give the terminal back and end by
// the signal.
// Where endAtTheNextRead says that its closing steps ran ("C"), when it is open.
int gClosingReport = -1;

void endAtTheNextRead(std::optional<TerminalConsole>& con, int sig) {
  if (sig != 0) ::raise(sig);
  try {
    con->read(-1);
  } catch (const EndSignal& e) {
    con.reset();
    if (gClosingReport >= 0) [[maybe_unused]] auto w = ::write(gClosingReport, "C", 1);
    children::endProcessBySignal(e.signal);
  }
  ::_exit(1);  // the read did not say so
}

// The terminal of the process under test, for a way of ending that plays a child on it.
int gTty = -1;

// What an editor killed on the way leaves behind: mouse reporting on, the modes raw.
void leaveChildModes() {
  [[maybe_unused]] auto w = ::write(gTty, "\x1b[?1000h\x1b[?1006h", 16);
  struct termios t {};
  ::tcgetattr(gTty, &t);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  ::tcsetattr(gTty, TCSANOW, &t);
}

ScreenMemory boxScreen() {
  ScreenMemory s;
  s.clear(0x1F);
  s.display(1, 1, "\xC9\xCD\xCD\xBB", 0x1F);
  s.display(2, 1, "\xB3\xC4\xC4\xB3 \x11", 0x1F);
  s.setCursorVisible(false);
  return s;
}

TEST_F(TerminalPty, PresentsCodePageAsUtf8InTheAlternateScreenAndGivesTheTerminalBack) {
  Pty pty(30, 100);
  {
    TerminalConsole con(pty.slave());
    con.setMouse(true);
    con.present(boxScreen());
    const std::string out = pty.take();
    EXPECT_TRUE(contains(out, "\x1b[?1049h")) << "alternate screen";
    EXPECT_TRUE(contains(out, "\x1b[?1000h\x1b[?1002h\x1b[?1006h")) << "mouse on";
    EXPECT_TRUE(contains(out, "\x1b[?25l")) << "cursor hidden";
    const std::string text = printable(out);
    EXPECT_TRUE(contains(text, "╔══╗")) << text;
    EXPECT_TRUE(contains(text, "│──│ ◄")) << text;
    EXPECT_TRUE(contains(out, "\x1b[97;44m")) << "bright white on blue, in one sequence";

    struct termios now {};
    ::tcgetattr(pty.slave(), &now);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u) << "raw while the console runs";
    EXPECT_NE(now.c_lflag & ISIG, 0u) << "Ctrl-C and Ctrl-Z still raise their signals";
    EXPECT_EQ(now.c_iflag & (IXON | ICRNL), 0u) << "Ctrl-S and Ctrl-Q are keys; CR arrives as CR";
    EXPECT_EQ(now.c_oflag & OPOST, 0u) << "a line feed is sent as it is";
  }
  const std::string out = pty.take();
  EXPECT_TRUE(contains(out, "\x1b[?1049l")) << "normal screen";
  EXPECT_TRUE(contains(out, "\x1b[?1000l")) << "mouse off";
  EXPECT_TRUE(contains(out, "\x1b[?25h")) << "cursor on";
  struct termios after {};
  ::tcgetattr(pty.slave(), &after);
  EXPECT_EQ(after.c_lflag, pty.original().c_lflag);
  EXPECT_EQ(after.c_iflag, pty.original().c_iflag);
  EXPECT_EQ(after.c_oflag, pty.original().c_oflag);
}

// All 256 bytes of the code page reach the terminal as their Unicode characters.
TEST_F(TerminalPty, EveryCodePageByteReachesTheTerminalAsItsCharacter) {
  Pty pty(25, 80);
  TerminalConsole con(pty.slave());
  ScreenMemory s;
  s.setCursorVisible(false);
  con.present(s);
  pty.take();
  for (int row = 0; row < 8; ++row) {
    std::string bytes;
    for (int i = 0; i < 32; ++i) bytes += static_cast<char>(row * 32 + i);
    s.writeChars(row * 2, 4, reinterpret_cast<const std::uint8_t*>(bytes.data()), 32);
  }
  con.present(s);
  const std::string text = printable(pty.take());
  for (int row = 0; row < 8; ++row) {
    // The first byte of rows 0 and 1 (0x00, 0x20) shows as a blank, which is there already.
    std::string bytes;
    for (int i = 1; i < 32; ++i) bytes += static_cast<char>(row * 32 + i);
    EXPECT_TRUE(contains(text, cp437::toUtf8(bytes))) << "row " << row << ": " << cp437::toUtf8(bytes) << "\n" << text;
  }
}

TEST_F(TerminalPty, OnlyChangedCellsAreWritten) {
  Pty pty(25, 80);
  TerminalConsole con(pty.slave());
  ScreenMemory s = boxScreen();
  con.present(s);
  pty.take();

  con.present(s);
  EXPECT_EQ(printable(pty.take()), "") << "nothing changed, nothing drawn";

  s.display(10, 30, "Z", 0x2F);
  con.present(s);
  const std::string out = pty.take();
  EXPECT_EQ(printable(out), "Z");
  EXPECT_LT(out.size(), 40u) << out;
}

// After invalidate() (something else wrote to the terminal) the next present clears and
// draws every cell again; nothing else changes.
TEST_F(TerminalPty, InvalidateRepaintsEverything) {
  Pty pty(25, 80);
  TerminalConsole con(pty.slave());
  const ScreenMemory s = boxScreen();
  con.present(s);
  pty.take();
  con.invalidate();
  con.present(s);
  const std::string out = pty.take();
  EXPECT_TRUE(contains(out, "\x1b[2J")) << "cleared";
  EXPECT_TRUE(contains(printable(out), "╔══╗")) << "drawn again";
  con.present(s);
  EXPECT_EQ(pty.take(), "");
}

// The colour mode follows what the terminal can do: 16 colours exactly, 8 with bold for the
// bright foregrounds, none with reverse video and bold. Foreground and background go in one
// sequence.
TEST_F(TerminalPty, ColoursFollowTheTerminalsAbilities) {
  struct Case {
    const char* term;
    std::uint8_t attr;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::vector<Case> table = {
      {"xterm-256color", 0x3E, {"\x1b[93;46m"}, {}},
      {"xterm-256color", 0x8F, {"\x1b[97;100m"}, {"5m", "5;"}},
      {"linux", 0x3E, {"\x1b[1;33;46m"}, {"93"}},
      // The screen around is erased on black already: no background goes out, and no blink.
      {"linux", 0x8F, {"\x1b[1;37m"}, {"100", "5m", "5;", "40"}},
      {"vt100", 0x30, {"7m"}, {"\x1b[30m", "\x1b[46m"}},
      {"vt100", 0x3E, {"1m"}, {"7m"}},
  };
  for (const Case& c : table) {
    ::setenv("TERM", c.term, 1);
    Pty pty(25, 80);
    TerminalConsole con(pty.slave());
    ScreenMemory s;
    s.setCursorVisible(false);
    con.present(s);
    pty.take();
    s.display(3, 2, "AB", c.attr);
    con.present(s);
    const std::string out = pty.take();
    for (const std::string& want : c.present) EXPECT_TRUE(contains(out, want)) << c.term << " " << int(c.attr) << ": " << want;
    for (const std::string& not_ : c.absent)
      EXPECT_FALSE(contains(out, not_)) << c.term << " " << int(c.attr) << ": " << not_ << " in " << visibleBytes(out);
  }
}

TEST_F(TerminalPty, CursorShownOnlyWhenVisibleAtItsCell) {
  Pty pty(25, 80);
  TerminalConsole con(pty.slave());
  ScreenMemory s = boxScreen();
  con.present(s);
  pty.take();
  s.setCursorVisible(true);
  s.setCursor(5, 12);
  con.present(s);
  const std::string out = pty.take();
  EXPECT_TRUE(contains(out, "\x1b[?25h") || contains(out, "\x1b[?12;25h")) << out;
  EXPECT_TRUE(contains(out, "\x1b[5;12H")) << out;
}

TEST_F(TerminalPty, ReadsKeysWithTimeOutAndLoneEscape) {
  Pty pty(25, 80);
  TerminalConsole con(pty.slave());
  pty.take();

  pty.type("\x1b[1;3S");
  InputEvent e = con.read(-1);
  EXPECT_EQ(e.kind, InputEvent::Kind::Function);
  EXPECT_EQ(e.code, fkey::AltF4);

  e = con.read(1);
  EXPECT_EQ(e.kind, InputEvent::Kind::Timeout);

  pty.type("\x1b");
  e = con.read(20);
  EXPECT_EQ(e.kind, InputEvent::Kind::Function);
  EXPECT_EQ(e.code, fkey::Esc);

  pty.type("\xc3\xb1\r");
  e = con.read(-1);
  EXPECT_EQ(e.kind, InputEvent::Kind::Char);
  EXPECT_EQ(e.ch, 0xA4);
  EXPECT_EQ(con.read(-1).kind, InputEvent::Kind::Enter);
}

TEST_F(TerminalPty, MouseCountsFromTheCentredScreen) {
  Pty pty(31, 100);  // the screen starts at terminal row 3, column 10 (from 0)
  TerminalConsole con(pty.slave());
  con.setMouse(true);
  pty.take();
  pty.type("\x1b[<0;5;5M");   // left of the screen: nothing
  pty.type("\x1b[<0;11;4M");  // its top-left cell
  InputEvent e = con.read(-1);
  EXPECT_EQ(e.kind, InputEvent::Kind::Special);
  EXPECT_EQ(e.code, skey::MousePress);
  EXPECT_EQ(e.row, 0);
  EXPECT_EQ(e.col, 0);
}

TEST_F(TerminalPty, HangUpEndsTheInput) {
  Pty pty(25, 80);
  TerminalConsole con(pty.slave());
  pty.take();
  pty.hangUp();
  EXPECT_THROW(con.read(-1), EndOfInput);
}

TEST_F(TerminalPty, SmallWindowShowsTheMessageUntilResized) {
  Pty pty(20, 70);
  TerminalConsole con(pty.slave());
  con.present(boxScreen());
  EXPECT_TRUE(contains(printable(pty.take()), "La ventana es demasiado pequena: se necesitan 80x25"));

  pty.type("a");
  EXPECT_EQ(con.read(2).kind, InputEvent::Kind::Timeout) << "keys are not delivered meanwhile";

  pty.resize(25, 80);
  ::raise(SIGWINCH);
  pty.type("b");
  InputEvent e = con.read(-1);
  EXPECT_EQ(e.kind, InputEvent::Kind::Char);
  EXPECT_EQ(e.ch, 'b');
  EXPECT_TRUE(contains(printable(pty.take()), "╔══╗")) << "redrawn after the resize";
}

TEST_F(TerminalPty, SuspendHandsTheTerminalOverAndResumeRepaints) {
  Pty pty(25, 80);
  TerminalConsole con(pty.slave());
  con.setMouse(true);
  con.present(boxScreen());
  pty.take();

  con.suspend();
  std::string out = pty.take();
  EXPECT_TRUE(contains(out, "\x1b[?1049l"));
  EXPECT_TRUE(contains(out, "\x1b[?1000l"));
  struct termios t {};
  ::tcgetattr(pty.slave(), &t);
  EXPECT_NE(t.c_lflag & ICANON, 0u) << "cooked mode for the child";
  EXPECT_NE(t.c_lflag & ECHO, 0u);

  con.resume();
  out = pty.take();
  EXPECT_TRUE(contains(out, "\x1b[?1049h"));
  EXPECT_TRUE(contains(out, "\x1b[?1000h"));
  EXPECT_TRUE(contains(printable(out), "╔══╗")) << "everything repainted";
  ::tcgetattr(pty.slave(), &t);
  EXPECT_EQ(t.c_lflag & ICANON, 0u);
}

TEST_F(TerminalPty, NoMouseEventIsDeliveredWhileTheMouseIsOff) {
  Pty pty(25, 80);
  TerminalConsole con(pty.slave());
  con.setMouse(true);
  con.present(boxScreen());
  pty.take();
  // A click whose release is still unread when the mouse goes off (a module starts).
  pty.type("\x1b[<0;5;5M\x1b[<0;5;5m");
  const InputEvent press = con.read(10);
  EXPECT_EQ(press.kind, InputEvent::Kind::Special);
  EXPECT_EQ(press.code, skey::MousePress);
  con.setMouse(false);
  pty.type("k");
  const InputEvent next = con.read(10);
  EXPECT_EQ(next.kind, InputEvent::Kind::Char) << "the release is not delivered";
  EXPECT_EQ(next.ch, 'k');
}

TEST_F(TerminalPty, AHeldResumeLeavesTheChildsOutputUntilAKey) {
  Pty pty(25, 80);
  TerminalConsole con(pty.slave());
  con.present(boxScreen());
  pty.take();

  con.holdAfterResume(true);
  con.suspend();
  pty.take();
  con.resume();
  con.present(boxScreen());
  std::string out = pty.take();
  EXPECT_FALSE(contains(out, "\x1b[?1049h")) << "still the normal screen";
  EXPECT_TRUE(contains(out, "Pulse una tecla")) << out;
  struct termios t {};
  ::tcgetattr(pty.slave(), &t);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "the key is read raw";

  pty.type("x");
  const InputEvent e = con.read(10);
  EXPECT_EQ(e.kind, InputEvent::Kind::Char);
  EXPECT_EQ(e.ch, 'x');
  out = pty.take();
  EXPECT_TRUE(contains(out, "\x1b[?1049h")) << "the screen comes back with the key";
  EXPECT_EQ(out.find("\r\n"), 0u) << "the normal screen's cursor on a fresh line, for the next child: "
                                  << visibleBytes(out);
  EXPECT_TRUE(contains(printable(out), "╔══╗"));

  // Turned off before the child ran (the command could not start): an ordinary resume.
  con.holdAfterResume(true);
  con.holdAfterResume(false);
  con.suspend();
  pty.take();
  con.resume();
  EXPECT_TRUE(contains(pty.take(), "\x1b[?1049h"));
}

// A fatal signal, or std::terminate, gives the terminal back and the process ends the default
// way. SIGTERM and SIGHUP end it through its closing steps: the next read says so, the caller
// gives the terminal back and ends by the signal; a caller that never reads again is ended
// all the same after a moment.
TEST_F(TerminalPty, EndingSignalsRestoreTheTerminal) {
  struct Way {
    const char* name;
    void (*end)(std::optional<TerminalConsole>& con);
    int signal;
    bool closes;  // the caller's closing steps run before the end
    // When the terminal is on its normal screen at the end: the last thing written there
    // before the end (by the child, or the hint), which the modes' reset must follow without
    // leaving the alternate screen again (that would put the cursor back over the output).
    const char* normalScreenMark = nullptr;
    bool freshLine = false;  // and what comes after the end starts a line of its own
  };
  const Way ways[] = {
      {"SIGSEGV", [](std::optional<TerminalConsole>&) { ::raise(SIGSEGV); }, SIGSEGV, false},
      {"std::terminate", [](std::optional<TerminalConsole>&) { std::terminate(); }, SIGABRT, false},
      {"SIGTERM at a wait", [](std::optional<TerminalConsole>& con) { endAtTheNextRead(con, SIGTERM); }, SIGTERM,
       true},
      {"SIGHUP at a wait", [](std::optional<TerminalConsole>& con) { endAtTheNextRead(con, SIGHUP); }, SIGHUP, true},
      {"SIGTERM while busy elsewhere",
       [](std::optional<TerminalConsole>&) {
         ::raise(SIGTERM);
         for (;;) ::pause();
       },
       SIGTERM, false},
      // A child had the terminal when the signal came, and ended with it.
      {"SIGTERM while a child runs",
       [](std::optional<TerminalConsole>& con) {
         con->suspend();
         leaveChildModes();
         ::raise(SIGTERM);
         con->resume();
         endAtTheNextRead(con, 0);
       },
       SIGTERM, true, "\x1b[?1000h"},
      {"SIGTERM while a child runs, no read after it",
       [](std::optional<TerminalConsole>& con) {
         con->suspend();
         leaveChildModes();
         ::raise(SIGTERM);
         for (;;) ::pause();
       },
       SIGTERM, false, "\x1b[?1000h"},
      // A command's output held on the normal screen under the hint.
      {"SIGHUP at a command's held output",
       [](std::optional<TerminalConsole>& con) {
         con->holdAfterResume(true);
         con->suspend();
         [[maybe_unused]] auto w = ::write(gTty, "salida\r\n", 8);
         con->resume();
         endAtTheNextRead(con, SIGHUP);
       },
       SIGHUP, true, "volver al menu ]", true},
  };
  for (const Way& way : ways) {
    Pty pty(25, 80);
    int closing[2];
    ASSERT_EQ(::pipe(closing), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(closing[0]);
      gClosingReport = closing[1];
      ::close(2);  // the terminate handler's message is not for the test's output
      gTty = pty.slave();
      std::optional<TerminalConsole> con;
      con.emplace(pty.slave());
      con->setMouse(true);
      con->present(boxScreen());
      way.end(con);
      ::_exit(0);
    }
    ::close(closing[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << way.name;
    if (WIFSIGNALED(status)) EXPECT_EQ(WTERMSIG(status), way.signal) << way.name;
    char mark = 0;
    EXPECT_EQ(::read(closing[0], &mark, 1) == 1, way.closes) << way.name << ": closing steps";
    ::close(closing[0]);
    const std::string out = pty.take();
    const std::size_t entered = out.find("\x1b[?1049h");
    const std::size_t left = out.rfind("\x1b[?1049l");
    ASSERT_NE(entered, std::string::npos) << way.name;
    ASSERT_NE(left, std::string::npos) << way.name;
    EXPECT_GT(left, entered) << way.name;
    EXPECT_TRUE(contains(out.substr(entered), "\x1b[?1000l")) << way.name;
    EXPECT_TRUE(contains(out.substr(entered), "\x1b[?25h")) << way.name;
    if (way.normalScreenMark != nullptr) {
      const std::size_t mark = out.rfind(way.normalScreenMark);
      ASSERT_NE(mark, std::string::npos) << way.name;
      const std::string after = out.substr(mark);
      EXPECT_TRUE(contains(after, "\x1b[?1000l")) << way.name << ": " << visibleBytes(after);
      EXPECT_FALSE(contains(after, "\x1b[?1049l")) << way.name << ": " << visibleBytes(after);
      if (way.freshLine) EXPECT_TRUE(contains(after, "\r\n")) << way.name << ": " << visibleBytes(after);
    }
    struct termios t {};
    ::tcgetattr(pty.slave(), &t);
    EXPECT_EQ(t.c_lflag, pty.original().c_lflag) << way.name;
  }
}

// Process 1 of a PID namespace (the first program of a container) is not ended by a signal
// it raises itself: it ends with 128 + the signal. Skipped where no PID namespace can be made.
TEST_F(TerminalPty, AsProcessOneTheEndIsTheSignalsExitCode) {
  struct Way {
    const char* name;
    void (*end)(std::optional<TerminalConsole>& con);
    int code;
  };
  const Way ways[] = {
      {"SIGTERM", [](std::optional<TerminalConsole>& con) { endAtTheNextRead(con, SIGTERM); }, 128 + SIGTERM},
      {"SIGHUP", [](std::optional<TerminalConsole>& con) { endAtTheNextRead(con, SIGHUP); }, 128 + SIGHUP},
      {"SIGSEGV", [](std::optional<TerminalConsole>&) { ::raise(SIGSEGV); }, 128 + SIGSEGV},
  };
  for (const Way& way : ways) {
    Pty pty(25, 80);
    const pid_t outer = ::fork();
    ASSERT_GE(outer, 0);
    if (outer == 0) {
      if (::unshare(CLONE_NEWPID) != 0) ::_exit(77);
      const pid_t first = ::fork();
      if (first == 0) {
        if (::getpid() != 1) ::_exit(78);
        std::optional<TerminalConsole> con;
        con.emplace(pty.slave());
        con->present(boxScreen());
        way.end(con);
        ::_exit(0);
      }
      // The process that runs on without its terminal would never end: a limit.
      ::alarm(30);
      int st = 0;
      if (first < 0 || ::waitpid(first, &st, 0) != first) ::_exit(79);
      ::_exit(WIFEXITED(st) ? WEXITSTATUS(st) : 80);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(outer, &status, 0), outer);
    ASSERT_TRUE(WIFEXITED(status)) << way.name << ": the process did not end";
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no PID namespace here";
    EXPECT_EQ(WEXITSTATUS(status), way.code) << way.name;
    EXPECT_TRUE(contains(pty.take(), "\x1b[?1049l")) << way.name;
  }
}

// Ctrl-C is the Esc key for the read that comes next, after the keys typed before it, and
// SIGINT sent by another process is too; neither ends the process. (Keys typed after it
// that arrive before it is taken up may come first: the terminal says only that it came.)
TEST_F(TerminalPty, CtrlCIsAnEscAndNeverEndsTheRun) {
  Pty pty(25, 80);
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The pseudo-terminal as the controlling terminal, so that its Ctrl-C raises SIGINT here.
    ::close(report[0]);
    ::setsid();
    ::ioctl(pty.slave(), TIOCSCTTY, 0);
    std::string seen;
    {
      TerminalConsole con(pty.slave());
      con.present(boxScreen());
      [[maybe_unused]] auto w = ::write(report[1], "R", 1);
      auto note = [&](const InputEvent& e) {
        if (e.kind == InputEvent::Kind::Char) seen += static_cast<char>(e.ch);
        else if (e.kind == InputEvent::Kind::Function && e.code == fkey::Esc) seen += e.interrupt ? "<Esc^C>" : "<Esc>";
        else seen += "<?>";
      };
      note(con.read(100));
      note(con.read(100));
      w = ::write(report[1], "R", 1);
      note(con.read(100));
      ::kill(::getpid(), SIGINT);
      note(con.read(100));
    }
    [[maybe_unused]] auto w = ::write(report[1], seen.data(), seen.size());
    ::_exit(0);
  }
  ::close(report[1]);
  char ready = 0;
  ASSERT_EQ(::read(report[0], &ready, 1), 1);
  pty.type("a\x03");
  ASSERT_EQ(::read(report[0], &ready, 1), 1);
  pty.type("b");
  std::string seen;
  char buf[64];
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) seen.append(buf, static_cast<std::size_t>(n));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the process lived on";
  EXPECT_EQ(seen, "a<Esc^C>b<Esc^C>");  // the Esc key, told apart as Ctrl-C's
}

TEST_F(TerminalPty, NoTerminalIsAClearError) {
  try {
    TerminalConsole con(std::string("/nonexistent/tty"));
    FAIL() << "constructed without a terminal";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(contains(e.what(), "/nonexistent/tty")) << e.what();
  }
  Pty pty(25, 80);
  ::setenv("TERM", "no-such-terminal-type", 1);
  EXPECT_THROW(TerminalConsole con(pty.slave()), std::runtime_error);
  ::setenv("TERM", "xterm-256color", 1);
  // The failed attempt left nothing behind: a console can be made again.
  TerminalConsole again(pty.slave());
}

}  // namespace
}  // namespace vantm
