// Bytes the terminal console writes to the terminal: a menu highlight moving one item, and a
// whole new screen; the shell's first frame and its highlight move in the applications
// menu; the time from nothing to the first frame on the terminal. The console runs on a
// pseudo-terminal; the bytes are counted on the master side and reported as counters (bytes
// per operation).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <chrono>

#include "screen.h"
#include "sif.h"
#include "terminal.h"
#include "terminal_writer.h"
#include "tests/bench/bench_support.h"

namespace {

using vantm::ScreenMemory;
using vantm::bench::Pty;

constexpr std::uint8_t kMenu = 0x30;       // items of a pull-down: black on cyan
constexpr std::uint8_t kHighlight = 0x2F;  // the chosen item: bright white on green
constexpr int kItems = 8;
constexpr int kItemLine = 5;
constexpr int kItemCol = 23;

void drawItem(ScreenMemory& s, int item, std::uint8_t attr) {
  std::string text = " " + std::to_string(item + 1) + " Opcion del menu";
  text.resize(16, ' ');
  s.display(kItemLine + item, kItemCol, text, attr);
}

ScreenMemory menuScreen() {
  ScreenMemory s;
  s.clear(0x17);
  s.display(1, 1, std::string(80, ' '), 0x70);
  for (int i = 0; i < kItems; ++i) drawItem(s, i, i == 0 ? kHighlight : kMenu);
  s.setCursorVisible(false);
  return s;
}

// A whole screen: a double-line box, and inside it lines of ten coloured runs. Dense runs
// are all characters (a box line and text); form runs are a short word and blanks, as a data
// entry screen looks.
ScreenMemory fullScreen(int variant, bool dense) {
  ScreenMemory s;
  s.clear(0x1F);
  const std::string top = "\xC9" + std::string(78, '\xCD') + "\xBB";
  const std::string bottom = "\xC8" + std::string(78, '\xCD') + "\xBC";
  s.display(1, 1, top, 0x1F);
  for (int line = 2; line <= 24; ++line) {
    s.display(line, 1, "\xBA", 0x1F);
    for (int run = 0; run < 10; ++run) {
      const auto attr = static_cast<std::uint8_t>(((run + variant) % 7 + 1) << 4 | ((run + line) % 15 + 1));
      const char letter = static_cast<char>('A' + (line + run + variant) % 26);
      std::string text(run == 9 ? 6 : 8, dense ? letter : ' ');
      if (dense) {
        text[0] = '\xB3';
      } else {
        text.replace(0, 3, std::string(3, letter));
      }
      s.display(line, 2 + run * 8, text, attr);
    }
    s.display(line, 80, "\xBA", 0x1F);
  }
  s.display(25, 1, bottom, 0x1F);
  s.setCursorVisible(false);
  return s;
}

void BM_HighlightMove(benchmark::State& state) {
  ::setenv("TERM", "xterm-256color", 1);
  Pty pty(30, 100);
  vantm::TerminalConsole con(pty.slave());
  ScreenMemory s = menuScreen();
  con.present(s);
  pty.drain();
  int at = 0;
  std::size_t bytes = 0;
  std::size_t moves = 0;
  for (auto _ : state) {
    const int next = (at + 1) % kItems;
    drawItem(s, at, kMenu);
    drawItem(s, next, kHighlight);
    con.present(s);
    bytes += pty.drain();
    ++moves;
    at = next;
  }
  state.counters["bytes_per_move"] = static_cast<double>(bytes) / static_cast<double>(moves);
}
BENCHMARK(BM_HighlightMove)->Iterations(40);

// Every cell of the screen changes: arg 0 a form screen, arg 1 a dense one.
void BM_FullScreen(benchmark::State& state) {
  ::setenv("TERM", "xterm-256color", 1);
  const bool dense = state.range(0) != 0;
  Pty pty(30, 100);
  vantm::TerminalConsole con(pty.slave());
  con.present(fullScreen(0, dense));
  pty.drain();
  int variant = 0;
  std::size_t bytes = 0;
  std::size_t screens = 0;
  for (auto _ : state) {
    variant = (variant + 1) % 5;
    con.present(fullScreen(variant, dense));
    bytes += pty.drain();
    ++screens;
  }
  state.counters["bytes_per_screen"] = static_cast<double>(bytes) / static_cast<double>(screens);
}
BENCHMARK(BM_FullScreen)->Arg(0)->Arg(1)->Iterations(20);

// The first frame on a fresh console: alternate screen, clear, every cell.
void BM_FirstFrame(benchmark::State& state) {
  ::setenv("TERM", "xterm-256color", 1);
  std::size_t bytes = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    Pty pty(30, 100);
    vantm::TerminalConsole con(pty.slave());
    con.present(fullScreen(0, false));
    bytes += pty.drain();
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_FirstFrame)->Iterations(5);

// A lone Esc: the time from its byte to the event (the escape delay, 25 ms by default).
void BM_LoneEscape(benchmark::State& state) {
  ::setenv("TERM", "xterm-256color", 1);
  Pty pty(30, 100);
  vantm::TerminalConsole con(pty.slave());
  pty.drain();
  for (auto _ : state) {
    pty.type("\x1b", 1);
    benchmark::DoNotOptimize(con.read(10));
  }
}
BENCHMARK(BM_LoneEscape)->Iterations(20)->Unit(benchmark::kMillisecond);

// Waiting with nothing typed: a read that times out after 0.3 s. The CPU column is the
// processor time such a wait costs.
void BM_IdleRead(benchmark::State& state) {
  ::setenv("TERM", "xterm-256color", 1);
  Pty pty(30, 100);
  vantm::TerminalConsole con(pty.slave());
  pty.drain();
  for (auto _ : state) benchmark::DoNotOptimize(con.read(3));
}
BENCHMARK(BM_IdleRead)->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- The shell's screens ------------------------------------------------------------------

// The main menu as the shell shows it first, from the demo installation's VANTM.SIF, with
// the applications pull-down open on its first item (a close copy of what the menu routines
// draw: the box in 0x30, items in 0x30 with their hot letter in 0x3E, the chosen one in 0x2F,
// the shadow in 0x00).
constexpr int kPullLine = 3;  // the box's top line
constexpr int kPullCol = 2;
const char* const kApps[] = {" Terceros       ", " Stock          ", " aLmacen        ", " Contabilidad   ",
                             " N\xA2minas        "};
constexpr int kHot[] = {1, 1, 2, 1, 1};

void drawAppItem(ScreenMemory& s, int item, bool chosen) {
  const int line = kPullLine + 1 + item;
  std::string text = kApps[item];
  if (chosen) {
    for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (static_cast<unsigned char>(text[2]) == 0xA2) text[2] = 'O';
    s.display(line, kPullCol + 1, text, 0x2F);
    return;
  }
  s.display(line, kPullCol + 1, text, 0x30);
  s.display(line, kPullCol + 1 + kHot[item], text.substr(static_cast<std::size_t>(kHot[item]), 1), 0x3E);
}

// False when the demo installation has not been built.
bool shellScreen(ScreenMemory& s) {
  s.clear(0x07);
  const std::string sif = std::string(VANTM_TEST_BINARY_DIR) + "/demo-install/VANT/SIF/VANTM.SIF";
  if (vantm::displaySifHostFile(s, sif) != 0) return false;
  const int items = 5;
  s.display(kPullLine, kPullCol, "\xDA" + std::string(16, '\xC4') + "\xBF", 0x30);
  for (int i = 0; i < items; ++i) {
    s.display(kPullLine + 1 + i, kPullCol, "\xB3", 0x30);
    drawAppItem(s, i, i == 0);
    s.display(kPullLine + 1 + i, kPullCol + 17, "\xB3", 0x30);
    s.display(kPullLine + 1 + i, kPullCol + 18, " ", 0x00);
  }
  s.display(kPullLine + 1 + items, kPullCol, "\xC0" + std::string(16, '\xC4') + "\xD9", 0x30);
  s.display(kPullLine + 1 + items, kPullCol + 18, " ", 0x00);
  s.display(kPullLine + 2 + items, kPullCol + 1, std::string(18, ' '), 0x00);
  s.setCursor(24, 40);
  s.setCursorVisible(true);
  return true;
}

constexpr char kNoDemo[] = "the demo installation is not built (build/demo-install)";

// The first frame of the shell on a fresh 80x25 console.
void BM_ShellFirstFrame(benchmark::State& state) {
  ::setenv("TERM", "xterm-256color", 1);
  ScreenMemory screen;
  if (!shellScreen(screen)) {
    state.SkipWithError(kNoDemo);
    return;
  }
  std::size_t bytes = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    Pty pty(25, 80);
    vantm::TerminalConsole con(pty.slave());
    con.present(screen);
    bytes += pty.drain();
    ++frames;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(BM_ShellFirstFrame)->Iterations(5);

// The highlight moving down the applications menu and back up, as the shell redraws it:
// the item left in 0x30 with its hot letter in 0x3E, the next one in 0x2F.
void BM_ShellHighlightMove(benchmark::State& state) {
  ::setenv("TERM", "xterm-256color", 1);
  Pty pty(25, 80);
  vantm::TerminalConsole con(pty.slave());
  ScreenMemory s;
  if (!shellScreen(s)) {
    state.SkipWithError(kNoDemo);
    return;
  }
  con.present(s);
  pty.drain();
  int at = 0;
  int step = 1;
  std::size_t bytes = 0;
  std::size_t moves = 0;
  for (auto _ : state) {
    if (at + step < 0 || at + step > 4) step = -step;
    drawAppItem(s, at, false);
    drawAppItem(s, at + step, true);
    at += step;
    con.present(s);
    bytes += pty.drain();
    ++moves;
  }
  state.counters["bytes_per_move"] = static_cast<double>(bytes) / static_cast<double>(moves);
}
BENCHMARK(BM_ShellHighlightMove)->Iterations(40);

// From nothing to the shell's first frame on the terminal: the console opened on the
// terminal (its entry read, modes set, alternate screen) and the frame written. Only that
// is timed.
void BM_ConsoleStartToFirstFrame(benchmark::State& state) {
  ::setenv("TERM", "xterm-256color", 1);
  ScreenMemory screen;
  if (!shellScreen(screen)) {
    state.SkipWithError(kNoDemo);
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    {
      Pty pty(25, 80);
      state.ResumeTiming();
      {
        vantm::TerminalConsole con(pty.slave());
        con.present(screen);
        state.PauseTiming();
        pty.drain();
      }
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ConsoleStartToFirstFrame)->Iterations(20)->Unit(benchmark::kMicrosecond);

// The writer alone: the bytes of the shell's first frame made from screen memory (no
// terminal), and of one highlight move.
void BM_WriterShellFrame(benchmark::State& state) {
  ScreenMemory screen;
  if (!shellScreen(screen)) {
    state.SkipWithError(kNoDemo);
    return;
  }
  vantm::Frame f;
  f.chars = &screen.chars();
  f.attrs = &screen.attrs();
  f.cursorOn = true;
  f.cursorRow = 23;
  f.cursorCol = 39;
  std::size_t bytes = 0;
  for (auto _ : state) {
    vantm::TerminalWriter w(vantm::TerminalCaps::xterm256());
    std::string out;
    w.frame(f, out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriterShellFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
