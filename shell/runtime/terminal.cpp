// The terminal console; see terminal.h.
//
// Layout of the work:
//   - The terminal's description comes from its terminfo entry (setupterm on the tty, the
//     strings copied out, the entry freed again). The terminal writer (terminal_writer.h)
//     keeps what the terminal shows and turns each frame into the bytes that change it; a
//     present appends them to one buffer and hands it to a single write().
//   - Terminal modes are set here with termios: no echo, no canonical input, no flow
//     control, no output processing (a line feed moves straight down); the signal keys
//     still raise their signals, without flushing what is on its way in or out. The modes
//     found at start are put back on exit. The keypad is put in its numeric mode (rmkx)
//     whenever the console takes the terminal, whatever a child left it in.
//   - Input: the tty is opened a second time, non-blocking, and read after poll() says
//     there is something; a self-pipe wakes the same poll() when SIGWINCH, SIGCONT, SIGINT,
//     SIGTERM or SIGHUP arrives, so each is handled in the reading thread, outside the
//     signal handler.
//   - The signal handlers do only async-signal-safe work. The fatal ones end the running
//     child (children.h), write() a byte string prepared at start from the entry's strings
//     (mouse off, attributes off, cursor on, keypad numeric, and the normal screen when the
//     alternate one is shown) to the tty, tcsetattr() the modes saved at start, then take the
//     default action. The terminal is given back so whoever had it last, the console or a
//     child. SIGTERM and SIGHUP
//     only note the signal, ask the running child to end and wake the reader, so the run ends
//     through its closing steps; an alarm ends it the fatal way if no read comes to see it.
#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "children.h"
#include "key_decoder.h"
#include "keys.h"
#include "terminal_colour.h"
#include "terminal_writer.h"

#include <term.h>

namespace vantm {
namespace {

constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr char kTooSmall[] = "La ventana es demasiado pequena: se necesitan 80x25";
constexpr int kDefaultEscDelayMs = 25;

constexpr std::array<int, 7> kFatalSignals = {SIGQUIT, SIGPIPE, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV};
// The signals that end the run through its closing steps.
constexpr std::array<int, 2> kEndSignals = {SIGTERM, SIGHUP};
// How long an end signal waits for a read to take it up before it ends the run the fatal way.
constexpr unsigned kEndGraceSeconds = 3;

// ---- State shared with the signal handlers (one console at a time) ----------------------

// 1 while the terminal is in the console's mode and must be given back on a fatal signal.
volatile sig_atomic_t gActive = 0;
// Which screen the terminal shows, for the way it is given back.
enum : sig_atomic_t {
  kOwnScreen = 0,   // the console's alternate screen
  kHeldOutput = 1,  // the normal screen with a child's output and the hint under it
  kChildScreen = 2  // the normal screen as a child uses or left it
};
volatile sig_atomic_t gScreen = kOwnScreen;
int gTtyFd = -1;
struct termios gSavedModes;
// What gives the terminal back: gReset puts the modes a program may have set back to the
// normal ones (mouse off, attributes off, cursor on, keypad numeric), gRestore does that and
// leaves the alternate screen. Leaving it is only for when it is shown: on the normal screen
// it would put the cursor back where it stood when the console started, over what came since.
char gRestore[512];
std::size_t gRestoreLen = 0;
char gReset[512];
std::size_t gResetLen = 0;
int gWakeRead = -1;
volatile sig_atomic_t gWakePending = 0;  // set before a byte goes into the pipe
int gWakeWrite = -1;
std::terminate_handler gPreviousTerminate = nullptr;
bool gInstance = false;
bool gHandlersInstalled = false;
// The end signal that arrived (0: none).
volatile sig_atomic_t gEndSignal = 0;

struct SavedAction {
  int sig;
  struct sigaction old;
};
std::array<SavedAction, kFatalSignals.size() + kEndSignals.size() + 4> gOldActions{};
std::size_t gOldCount = 0;

void writeAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Gives the terminal back. Async-signal-safe.
void restoreTerminal() {
  if (!gActive) return;
  gActive = 0;
  switch (gScreen) {
    case kOwnScreen: writeAll(gTtyFd, gRestore, gRestoreLen); break;
    case kHeldOutput:
      // After the hint: what comes next starts on a line of its own.
      writeAll(gTtyFd, gReset, gResetLen);
      writeAll(gTtyFd, "\r\n", 2);
      break;
    default: writeAll(gTtyFd, gReset, gResetLen); break;
  }
  ::tcsetattr(gTtyFd, TCSANOW, &gSavedModes);
}

// The run ends the fatal way: the running child first (it may still set the terminal's modes
// as it goes), then the terminal, whoever had it. Async-signal-safe.
void endTheFatalWay(int sig) {
  children::endRunning(1000);
  if (gScreen == kChildScreen) gActive = 1;
  restoreTerminal();
  children::endProcessBySignal(sig);
}

void wake(char what) {
  gWakePending = 1;
  if (gWakeWrite >= 0) {
    const int saved = errno;
    [[maybe_unused]] const ssize_t w = ::write(gWakeWrite, &what, 1);
    errno = saved;
  }
}

void unblockAndRaise(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
}

void setAction(int sig, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(sig, &sa, nullptr);
}

void onFatalSignal(int sig) { endTheFatalWay(sig); }

// No read took up the end signal in time: the end the fatal way.
void onEndAlarm(int) { endTheFatalWay(gEndSignal); }

void onEndSignal(int sig) {
  if (gEndSignal != 0) return;  // already ending
  gEndSignal = sig;
  children::beginEnd();
  setAction(SIGALRM, onEndAlarm);
  ::alarm(kEndGraceSeconds);
  wake('T');
}

// Ctrl-C: an Esc for the wait that reads next.
void onInterrupt(int) { wake('I'); }

void onStop(int) {
  const int saved = errno;
  const bool wasActive = gActive != 0;
  restoreTerminal();
  setAction(SIGTSTP, SIG_DFL);
  unblockAndRaise(SIGTSTP);
  // Continued.
  setAction(SIGTSTP, onStop);
  if (wasActive) wake('C');
  errno = saved;
}

void onContinue(int) { wake('C'); }
void onResize(int) { wake('W'); }

void onTerminate() {
  restoreTerminal();
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
}

void installHandlers() {
  gOldCount = 0;
  auto install = [](int sig, void (*handler)(int)) {
    SavedAction& s = gOldActions[gOldCount++];
    s.sig = sig;
    ::sigaction(sig, nullptr, &s.old);
    setAction(sig, handler);
  };
  for (int sig : kFatalSignals) install(sig, onFatalSignal);
  for (int sig : kEndSignals) install(sig, onEndSignal);
  install(SIGINT, onInterrupt);
  install(SIGTSTP, onStop);
  install(SIGCONT, onContinue);
  install(SIGWINCH, onResize);
  gPreviousTerminate = std::set_terminate(onTerminate);
  gHandlersInstalled = true;
}

void removeHandlers() {
  if (!gHandlersInstalled) return;
  gHandlersInstalled = false;
  for (std::size_t i = 0; i < gOldCount; ++i) ::sigaction(gOldActions[i].sig, &gOldActions[i].old, nullptr);
  gOldCount = 0;
  std::set_terminate(gPreviousTerminate);
  gPreviousTerminate = nullptr;
}

// A terminfo string capability without its padding ("$<5>"), or "" when the terminal has
// none.
std::string capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

int escDelayFromEnvironment() {
  const char* s = std::getenv("ESCDELAY");
  if (s == nullptr || *s == '\0') return kDefaultEscDelayMs;
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  if (*end != '\0' || v < 0 || v > 10000) return kDefaultEscDelayMs;
  return static_cast<int>(v);
}

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// The writer's view of the terminal, from its terminfo entry (setupterm() must have
// succeeded).
TerminalCaps capsFromEntry() {
  TerminalCaps c;
  c.cup = capability("cup");
  c.home = capability("home");
  c.clear = capability("clear");
  c.hpa = capability("hpa");
  c.cuf = capability("cuf");
  c.cub = capability("cub");
  c.cud = capability("cud");
  c.cuu = capability("cuu");
  c.cuf1 = capability("cuf1");
  c.cub1 = capability("cub1");
  c.cud1 = capability("cud1");
  c.cuu1 = capability("cuu1");
  c.cr = capability("cr");
  c.rep = capability("rep");
  c.ech = capability("ech");
  c.backColourErase = tigetflag("bce") > 0;
  c.sgr0 = capability("sgr0");
  c.bold = capability("bold");
  c.rev = capability("rev");
  c.setaf = capability("setaf");
  c.setab = capability("setab");
  c.civis = capability("civis");
  c.cnorm = capability("cnorm");
  const int colours = tigetnum("colors");
  c.colours = colours > 0 ? colours : 0;
  c.autoMargins = tigetflag("am") > 0;
  c.newlineGlitch = tigetflag("xenl") > 0;
  return c;
}

// The console's terminal modes: raw input (the signal keys still raise their signals, and
// flush nothing: keys typed before Ctrl-C are still read, a frame on its way out is not cut;
// Ctrl-S and Ctrl-Q are keys, not flow control), 8-bit characters, no output processing.
struct termios consoleModes(const struct termios& saved) {
  struct termios t = saved;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  t.c_lflag |= NOFLSH;
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

struct TerminalConsole::Impl {
  using Clock = std::chrono::steady_clock;

  int ttyFd = -1;  // output and modes; owned
  int inFd = -1;   // input, non-blocking
  std::unique_ptr<TerminalWriter> writer;
  std::string enterString;  // the alternate screen, the keypad's numeric mode
  std::string out;          // bytes of the present being made, written at once

  // The last frame the shell presented.
  std::array<std::uint8_t, kCells> chars{};
  std::array<std::uint8_t, kCells> attrs{};
  bool haveFrame = false;
  bool cursorOn = false;
  int cursorRow = 0;
  int cursorCol = 0;

  int rows = 0;
  int cols = 0;
  int offRow = 0;
  int offCol = 0;
  bool tooSmall = false;
  bool mouseOn = false;
  bool suspended = false;

  KeyDecoder decoder;
  int interrupts = 0;  // Ctrl-Cs not yet taken up, each an Esc after the keys typed before it
  int escDelayMs = kDefaultEscDelayMs;
  Clock::time_point lastByte{};

  void open(int fd, const char* path);  // path: the terminal's name, or nullptr
  void close();
  void enter();
  void flush();
  // The screen held after a resume (see Console::holdAfterResume).
  bool holdRequested = false;
  bool holding = false;
  Frame frame() const;
  void checkSize();
  void drainWakes();
  void readAvailable();
  void endHold();
};

// Takes the screen back after a hold. The normal screen is left with its cursor on a fresh
// line under the hint, where the next child's output begins.
void TerminalConsole::Impl::endHold() {
  holding = false;
  writeAll(ttyFd, "\r\n", 2);
  enter();
  flush();
}

void TerminalConsole::Impl::open(int fd, const char* path) {
  ttyFd = fd;
  if (!::isatty(ttyFd)) fail("la salida no es un terminal");
  // A second open file description for reading, so the non-blocking flag does not reach
  // the output. When the name cannot be reopened, reads stay blocking; poll() comes first,
  // so they still never wait.
  // The name is looked up only when the caller gave none (ttyname() costs more than the
  // rest of the opening).
  const char* name = path != nullptr ? path : ::ttyname(ttyFd);
  if (name != nullptr) inFd = ::open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (inFd < 0) inFd = ::fcntl(ttyFd, F_DUPFD_CLOEXEC, 0);
  if (inFd < 0) fail(std::string("no se puede leer el terminal: ") + std::strerror(errno));

  if (::tcgetattr(ttyFd, &gSavedModes) != 0) fail(std::string("terminal: ") + std::strerror(errno));
  gTtyFd = ttyFd;

  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') fail("la variable TERM no esta definida");

  // The entry is read once; its strings are kept and the entry itself freed.
  int err = 0;
  if (::setupterm(term, ttyFd, &err) != 0) fail(std::string("terminal desconocido: TERM=") + term);
  const TerminalCaps caps = capsFromEntry();
  std::string reset = "\x18";  // cancels an escape sequence cut off by the signal
  reset += kMouseOff;
  reset += capability("sgr0");
  reset += capability("cnorm");
  reset += capability("rmkx");
  std::string restore = reset + capability("rmcup");
  enterString = capability("smcup") + capability("rmkx");
  ::del_curterm(cur_term);
  if (caps.cup.empty()) fail(std::string("el terminal no puede situar el cursor: TERM=") + term);
  writer = std::make_unique<TerminalWriter>(caps);
  if (restore.size() > sizeof gRestore) restore.resize(sizeof gRestore);
  std::memcpy(gRestore, restore.data(), restore.size());
  gRestoreLen = restore.size();
  if (reset.size() > sizeof gReset) reset.resize(sizeof gReset);
  std::memcpy(gReset, reset.data(), reset.size());
  gResetLen = reset.size();

  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) fail(std::string("pipe: ") + std::strerror(errno));
  gWakeRead = pipeFds[0];
  gWakeWrite = pipeFds[1];
  installHandlers();

  escDelayMs = escDelayFromEnvironment();
  enter();
}

// Takes the terminal: the console's modes, the alternate screen, the mouse as it was asked
// for, and everything laid out and drawn afresh.
void TerminalConsole::Impl::enter() {
  const struct termios modes = consoleModes(gSavedModes);
  ::tcsetattr(ttyFd, TCSANOW, &modes);
  gScreen = kOwnScreen;
  gActive = 1;
  out += enterString;
  if (mouseOn) out += kMouseOn;
  writer->forget();
  writer->hideCursor(out);
  checkSize();
}

void TerminalConsole::Impl::flush() {
  if (out.empty()) return;
  writeAll(ttyFd, out.data(), out.size());
  out.clear();
}

Frame TerminalConsole::Impl::frame() const {
  Frame f;
  f.chars = &chars;
  f.attrs = &attrs;
  f.cursorOn = cursorOn;
  f.cursorRow = cursorRow;
  f.cursorCol = cursorCol;
  return f;
}

void TerminalConsole::Impl::close() {
  if (!suspended) restoreTerminal();
  gActive = 0;
  if (gTtyFd >= 0) ::tcsetattr(gTtyFd, TCSANOW, &gSavedModes);
  removeHandlers();
  if (ttyFd >= 0) ::close(ttyFd);
  if (inFd >= 0) ::close(inFd);
  if (gWakeRead >= 0) ::close(gWakeRead);
  if (gWakeWrite >= 0) ::close(gWakeWrite);
  gWakeRead = gWakeWrite = -1;
  gTtyFd = -1;
  ttyFd = -1;
  inFd = -1;
}

// Takes the terminal's size, lays the screen out on it and repaints everything.
void TerminalConsole::Impl::checkSize() {
  struct winsize ws;
  if (::ioctl(ttyFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  } else if (rows == 0) {
    rows = kRows;
    cols = kCols;
  }
  tooSmall = rows < kRows || cols < kCols;
  offRow = tooSmall ? 0 : (rows - kRows) / 2;
  offCol = tooSmall ? 0 : (cols - kCols) / 2;
  decoder.setOrigin(offRow, offCol);

  writer->setGeometry(rows, cols, offRow, offCol);
  writer->clearScreen(out);
  if (tooSmall) {
    // The message, broken into lines as wide as the terminal.
    writer->hideCursor(out);
    const int len = static_cast<int>(sizeof kTooSmall - 1);
    for (int at = 0, line = 0; at < len && line < rows; at += cols, ++line) {
      const int n = std::min(cols, len - at);
      writer->text(line, 0, std::string_view(kTooSmall + at, static_cast<std::size_t>(n)), out);
    }
  } else if (haveFrame) {
    writer->frame(frame(), out);
  }
  flush();
}

void TerminalConsole::Impl::drainWakes() {
  if (!gWakePending) return;  // nothing in the pipe: no read() for it
  gWakePending = 0;
  char buf[64];
  bool resize = false;
  bool cont = false;
  int interrupted = 0;
  for (;;) {
    const ssize_t n = ::read(gWakeRead, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == 'W') resize = true;
      if (buf[i] == 'C') cont = true;
      if (buf[i] == 'I') ++interrupted;
    }
  }
  if (suspended) return;  // resume() lays the screen out afresh
  if (interrupted > 0) {
    // The keys typed before Ctrl-C are in the terminal's input already: they come first.
    readAvailable();
    interrupts += interrupted;
  }
  if (cont) {
    enter();  // after a stop the terminal is in its normal mode again
  } else if (resize) {
    checkSize();
  }
}

// Feeds the decoder what the terminal holds now, without waiting.
void TerminalConsole::Impl::readAvailable() {
  char buf[4096];
  for (;;) {
    struct pollfd p = {inFd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    const ssize_t n = ::read(inFd, buf, sizeof buf);
    if (n <= 0) return;
    decoder.feed(std::string_view(buf, static_cast<std::size_t>(n)));
    lastByte = Clock::now();
  }
}

TerminalConsole::TerminalConsole(const std::string& ttyPath) : impl_(std::make_unique<Impl>()) {
  if (gInstance) throw std::logic_error("TerminalConsole: only one may exist at a time");
  const int fd = ::open(ttyPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error("no hay terminal (" + ttyPath + ": " + std::strerror(errno) + ")");
  }
  gInstance = true;
  try {
    impl_->open(fd, ttyPath.c_str());
  } catch (...) {
    impl_->close();
    gInstance = false;
    throw;
  }
}

TerminalConsole::TerminalConsole(int ttyFd) : impl_(std::make_unique<Impl>()) {
  if (gInstance) throw std::logic_error("TerminalConsole: only one may exist at a time");
  const int fd = ::fcntl(ttyFd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string("no hay terminal: ") + std::strerror(errno));
  gInstance = true;
  try {
    impl_->open(fd, nullptr);
  } catch (...) {
    impl_->close();
    gInstance = false;
    throw;
  }
}

TerminalConsole::~TerminalConsole() {
  impl_->close();
  gInstance = false;
}

void TerminalConsole::present(const ScreenMemory& screen) {
  Impl& m = *impl_;
  m.chars = screen.chars();
  m.attrs = screen.attrs();
  m.cursorOn = screen.cursorVisible();
  m.cursorRow = screen.cursorLine() - 1;
  m.cursorCol = screen.cursorCol() - 1;
  m.haveFrame = true;
  if (m.suspended || m.holding) return;
  m.drainWakes();
  if (m.tooSmall) return;
  m.writer->frame(m.frame(), m.out);
  m.flush();
}

InputEvent TerminalConsole::read(int timeoutTenths) {
  using Clock = Impl::Clock;
  using std::chrono::milliseconds;
  Impl& m = *impl_;
  const bool forever = timeoutTenths < 0;
  const Clock::time_point deadline = forever ? Clock::time_point::max() : Clock::now() + milliseconds(100LL * timeoutTenths);

  m.flush();
  for (;;) {
    if (gEndSignal != 0) throw EndSignal(gEndSignal);
    for (;;) {
      std::optional<InputEvent> e = m.decoder.next();
      if (!e && m.interrupts > 0) {
        --m.interrupts;
        e.emplace();
        e->kind = InputEvent::Kind::Function;
        e->code = fkey::Esc;
        e->interrupt = true;
      }
      if (!e) break;
      // With the mouse off no mouse event is delivered, also none that arrived before it was
      // turned off (the release of the click that started a module, say).
      if (!m.mouseOn && e->kind == InputEvent::Kind::Special &&
          (e->code == skey::MousePress || e->code == skey::MouseRelease))
        continue;
      if (m.holding) {
        // The key that ends the hold: the screen comes back, the key goes on as usual.
        m.endHold();
        return *e;
      }
      if (!m.tooSmall) return *e;
    }
    const Clock::time_point now = Clock::now();
    Clock::time_point until = deadline;
    const Clock::time_point escAt = m.lastByte + milliseconds(m.escDelayMs);
    if (m.decoder.pending() && escAt < until) until = escAt;

    int waitMs = -1;
    if (until != Clock::time_point::max()) {
      const auto left = std::chrono::ceil<milliseconds>(until - now).count();
      waitMs = left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
    }

    struct pollfd fds[2] = {{m.inFd, POLLIN, 0}, {gWakeRead, POLLIN, 0}};
    const int r = ::poll(fds, 2, waitMs);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    }
    if (r == 0) {
      const Clock::time_point after = Clock::now();
      if (m.decoder.pending() && after >= escAt) {
        m.decoder.flush();
        continue;
      }
      if (after >= deadline) {
        InputEvent timeout;
        timeout.kind = InputEvent::Kind::Timeout;
        return timeout;
      }
      continue;
    }
    if (fds[1].revents & POLLIN) m.drainWakes();
    if (fds[0].revents & POLLNVAL) throw EndOfInput();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[4096];
      const ssize_t n = ::read(m.inFd, buf, sizeof buf);
      if (n > 0) {
        m.decoder.feed(std::string_view(buf, static_cast<std::size_t>(n)));
        m.lastByte = Clock::now();
      } else if (n == 0) {
        throw EndOfInput();
      } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        throw EndOfInput();  // EIO: the terminal hung up
      }
    }
  }
}

void TerminalConsole::setMouse(bool on) {
  Impl& m = *impl_;
  if (on == m.mouseOn) return;
  m.mouseOn = on;
  if (m.suspended) return;
  // Goes out with the next present, or before the next wait for input.
  m.out += on ? kMouseOn : kMouseOff;
}

void TerminalConsole::suspend() {
  Impl& m = *impl_;
  if (m.suspended) return;
  m.flush();
  restoreTerminal();  // mouse off, attributes off, cursor on, normal screen, saved modes
  gScreen = kChildScreen;
  m.suspended = true;
}

void TerminalConsole::resume() {
  Impl& m = *impl_;
  if (!m.suspended) return;
  m.suspended = false;
  // The run is ending: the next read says so. The terminal stays on the normal screen, with
  // what the child wrote, and is given back from whatever modes the child left it in (a
  // program ended by the signal may not have put them back).
  if (gEndSignal != 0) {
    gActive = 1;
    return;
  }
  // Wake-ups that came while the child ran are covered by laying the screen out afresh.
  char buf[64];
  gWakePending = 0;
  while (::read(gWakeRead, buf, sizeof buf) > 0) {
  }
  if (m.holdRequested) {
    // The keyboard comes back now; the screen only with the next key.
    m.holdRequested = false;
    m.holding = true;
    const struct termios modes = consoleModes(gSavedModes);
    ::tcsetattr(m.ttyFd, TCSANOW, &modes);
    gScreen = kHeldOutput;
    gActive = 1;
    static constexpr char kHint[] = "\r\n[ Pulse una tecla para volver al menu ]";
    writeAll(m.ttyFd, kHint, sizeof kHint - 1);
    return;
  }
  m.enter();
}

void TerminalConsole::holdAfterResume(bool on) {
  Impl& m = *impl_;
  m.holdRequested = on;
  if (!on && m.holding) m.endHold();
}

void TerminalConsole::invalidate() {
  Impl& m = *impl_;
  m.writer->forget();
}

}  // namespace vantm
