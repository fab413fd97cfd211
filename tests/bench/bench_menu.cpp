// The menu screens drawn by the shell's own routines on a copy of the demo installation and
// presented by the terminal console on a pseudo-terminal: CPU time per operation (the time
// columns) and the bytes that reach the terminal (counters, counted on the master side).
//
//   MenuFirstFrame     the first frame on a fresh console: background image, status lines,
//                      selection indicator, the applications title and pull-down
//   MenuRepaint        the same screen painted again over a blank one (every cell changes)
//   PulldownCursorDown one step down in the applications pull-down
//   SubMenuOpen        a sub-menu and its task list: 16 keyed reads of the parameter file,
//                      both boxes, the two highlights
//   IdleStep           one step of the idle display: cleared screen, logo one column on
//
// Bytes are read after the timed part of each iteration, so the time columns hold only the
// drawing and the present.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/params.h"
#include "context.h"
#include "end/dates.h"
#include "input/mouse.h"
#include "menu/menu_draw.h"
#include "menu/menu_loop.h"
#include "runtime/clock.h"
#include "runtime/runtime.h"
#include "runtime/terminal.h"
#include "screen/sif_show.h"
#include "screen/slots.h"
#include "start/fills.h"
#include "start/startup.h"
#include "tests/bench/bench_support.h"

namespace {

namespace fs = std::filesystem;
using namespace vantm;
using bench::DemoCopy;
using bench::Pty;

// The shell on the terminal console, set up as the start-up leaves it before the menu: the
// start-up record, today's date, the parameter file open and the applications menu loaded.
struct Rig {
  DemoCopy demo{true};
  Pty pty;
  std::unique_ptr<TerminalConsole> con;
  SystemClock clock;
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<Shell> sh;
  std::string error;

  Rig() {
    ::setenv("TERM", "xterm-256color", 1);
    if (!demo.error().empty()) {
      error = demo.error();
      return;
    }
    if (!pty.ok()) {
      error = "no pseudo-terminal";
      return;
    }
    try {
      con = std::make_unique<TerminalConsole>(pty.slave());
    } catch (const std::exception& e) {
      error = std::string("terminal console: ") + e.what();
      return;
    }
    rt = std::make_unique<Runtime>(*con, clock);
    rt->names.mapDrive('C', demo.dir().string());
    sh = std::make_unique<Shell>(*rt);
    sh->sur = defaultStartupRecord();
    firstTimeSetup(*sh);
    aF2000(*sh);
    invI2000(*sh);
    const auto d = sh->dateWork.str();
    sh->dateDisplay = d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
    sh->sifPath[0] = sh->sur.sifDrive()[0];
    try {
      cargaParametros(*sh);
    } catch (const std::exception& e) {
      error = std::string("loading the parameter file: ") + e.what();
      return;
    }
    if (!sh->paramet.isOpen()) {
      error = "the parameter file of the demo installation did not open";
      return;
    }
    sh->m.barMenu = "01";
    sh->m.menuItem = "01";
  }
  ~Rig() {
    if (sh) vantmClose(*sh);
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  bool ready(benchmark::State& state) const {
    if (error.empty()) return true;
    state.SkipWithError(error.c_str());
    return false;
  }
  ScreenMemory& screen() { return rt->screen; }
};

// The menu screen as the first wait shows it: background image, status lines, selection
// indicator, the applications title and its pull-down; the cursor at the bar wait.
void paintMenu(Shell& sh) {
  showSif(sh, "VANTM.SIF");
  fillStatusLines(sh);
  displayStatusLines(sh);
  showSelectionIndicator(sh);
  for (auto& t : sh.m.popupItems) t = "";
  muestraAplic(sh);
  sh.rt.screen.setCursor(24, 39);
}

// The item after `item` in the pull-down: one step over a separator line, wrapping round.
std::int64_t nextItem(const Shell& sh, std::int64_t item) {
  const auto count = static_cast<std::int64_t>(sh.m.itemCount[0].value());
  ++item;
  if (item >= 1 && item <= 11 && sh.m.popupItems[static_cast<std::size_t>(item - 1)].c[0] == '\xC4') ++item;
  if (item > count) item = 1;
  return item;
}

void MenuFirstFrame(benchmark::State& state) {
  std::size_t bytes = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<Rig>();
    if (!rig->ready(state)) break;
    const std::size_t setup = rig->pty.drain(100, 3);  // anything the console wrote when it opened
    state.ResumeTiming();
    paintMenu(*rig->sh);
    rig->rt->present();
    state.PauseTiming();
    bytes += setup + rig->pty.drain(100, 3);
    ++frames;
    rig.reset();
    state.ResumeTiming();
  }
  if (frames > 0) state.counters["first_frame_bytes"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(MenuFirstFrame)->Iterations(5)->Unit(benchmark::kMicrosecond);

void MenuRepaint(benchmark::State& state) {
  Rig rig;
  if (!rig.ready(state)) return;
  std::size_t bytes = 0;
  std::size_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.screen().clear();
    rig.rt->present();
    rig.pty.drain(100, 3);
    state.ResumeTiming();
    paintMenu(*rig.sh);
    rig.rt->present();
    state.PauseTiming();
    bytes += rig.pty.drain(100, 3);
    ++frames;
    state.ResumeTiming();
  }
  state.counters["bytes_per_repaint"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(MenuRepaint)->Iterations(50)->Unit(benchmark::kMicrosecond);

void PulldownCursorDown(benchmark::State& state) {
  Rig rig;
  if (!rig.ready(state)) return;
  Shell& sh = *rig.sh;
  paintMenu(sh);
  mayPopup1(sh);
  sh.m.litItem = sh.m.menuItem;
  rig.rt->present();
  rig.pty.drain(100, 3);
  std::size_t bytes = 0;
  std::size_t moves = 0;
  for (auto _ : state) {
    minPopup1(sh);
    sh.m.menuItem.set(nextItem(sh, static_cast<std::int64_t>(sh.m.menuItem.value())));
    mayPopup1(sh);
    sh.m.litItem = sh.m.menuItem;
    showSelectionIndicator(sh);
    sh.rt.screen.setCursor(24, 40);
    rig.rt->present();
    state.PauseTiming();
    bytes += rig.pty.drain(100, 3);
    ++moves;
    state.ResumeTiming();
  }
  state.counters["bytes_per_move"] = static_cast<double>(bytes) / static_cast<double>(moves);
}
BENCHMARK(PulldownCursorDown)->Iterations(90)->Unit(benchmark::kMicrosecond);

void SubMenuOpen(benchmark::State& state) {
  Rig rig;
  if (!rig.ready(state)) return;
  Shell& sh = *rig.sh;
  paintMenu(sh);
  mayPopup1(sh);
  sh.m.litItem = sh.m.menuItem;
  const ScreenMemory menuScreen = sh.rt.screen;
  // The applications of the menu (the separator lines have no hot letter).
  std::array<int, 11> apps{};
  std::size_t appCount = 0;
  for (int n = 1; n <= 11; ++n)
    if (sh.m.appHotLetter(n) != ' ') apps[appCount++] = n;
  if (appCount == 0) {
    state.SkipWithError("the applications menu is empty");
    return;
  }
  std::size_t bytes = 0;
  std::size_t openings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sh.rt.screen = menuScreen;
    rig.rt->present();
    rig.pty.drain(100, 3);
    const int app = apps[openings % appCount];
    state.ResumeTiming();
    // The sub-menu: its eight texts, its box, its first line selected.
    for (auto& t : sh.m.subTexts) t = "";
    sh.m.chosenAppCode = sh.m.appCode(app);
    sh.sur.lastAppLetter()[0] = sh.m.appHotLetter(app);
    cargaMenu2(sh);
    muestraM00(sh);
    sh.m.taskItem = "01";
    sh.m.subItem = "01";
    accAplic2Draw(sh);
    // Its task list: the eight rows, the box, the first row selected.
    sh.sur.lastSubItem().set(sh.m.subItem.view());
    carga03(sh);
    sh.slots.screenSlot = 2;
    readS4(sh);
    muestraM03(sh);
    accAplic3Draw(sh);
    sh.rt.screen.setCursor(24, 40);
    rig.rt->present();
    state.PauseTiming();
    bytes += rig.pty.drain(100, 3);
    ++openings;
    state.ResumeTiming();
  }
  state.counters["bytes_per_opening"] = static_cast<double>(bytes) / static_cast<double>(openings);
}
BENCHMARK(SubMenuOpen)->Iterations(50)->Unit(benchmark::kMicrosecond);

void IdleStep(benchmark::State& state) {
  Rig rig;
  if (!rig.ready(state)) return;
  Shell& sh = *rig.sh;
  auto& screen = sh.rt.screen;
  const auto& logo = logoRows();
  screen.clear(kAttrNormal);
  cursorOff(sh);
  rig.rt->present();
  rig.pty.drain(100, 3);
  int line = 1;
  int col = 1;
  std::size_t bytes = 0;
  std::size_t steps = 0;
  for (auto _ : state) {
    screen.clear(kAttrNormal);
    for (int r = 0; r < 3; ++r) {
      fillLogoRow(sh, r + 1);
      for (int c = 0; c < 18; ++c) {
        const auto& cell = logo[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        screen.setCell(line - 1 + r, col - 1 + c, cell.ch, cell.attr);
      }
    }
    screen.setEnd(line + 2, col + 18);
    cursorOff(sh);
    rig.rt->present();
    state.PauseTiming();
    bytes += rig.pty.drain(100, 3);
    ++steps;
    if (++col > 74) {
      col = 1;
      if (++line > 11) line = 1;
    }
    state.ResumeTiming();
  }
  state.counters["bytes_per_step"] = static_cast<double>(bytes) / static_cast<double>(steps);
}
BENCHMARK(IdleStep)->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
