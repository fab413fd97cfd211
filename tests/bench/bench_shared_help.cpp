// Several users on one installation: P processes (4 unless told) on one copy of the demo
// installation, each a whole shell on a scripted console, save help pages of their own
// through the shell's save and read the other processes' pages through the viewer, in a loop,
// for a while (60 s unless told). A run by hand, not a test:
//
//     build/bench/bench_shared_help [seconds] [processes]
//
// Each save is judged by what the file holds right after it (read back through a connection
// of its own; nobody else writes that page):
//   saves stored     the page holds the text of this save
//   saves lost       it does not (reported or not)
//   false successes  it does not, and the save was not reported (no box, no "No actualiza")
//   saves reported   the save showed a box or "No actualiza" (it waits for a key, which the
//                    scripted console does not have)
// and each read of another process's page by whether it was refused (a box) or showed a
// page that no save wrote (torn).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "apps/params.h"
#include "bench_support.h"
#include "context.h"
#include "help/help.h"
#include "help/help_draw.h"
#include "help/help_save.h"
#include "input/key_eval.h"
#include "runtime/clock.h"
#include "runtime/runtime.h"
#include "runtime/scripted_console.h"
#include "start/startup.h"

namespace {

using namespace vantm;
using Steady = std::chrono::steady_clock;

struct Counts {
  std::uint64_t tried = 0;
  std::uint64_t stored = 0;
  std::uint64_t lost = 0;
  std::uint64_t falseSuccesses = 0;
  std::uint64_t reported = 0;
  std::uint64_t reads = 0;
  std::uint64_t readsRefused = 0;
  std::uint64_t readsTorn = 0;
  std::uint64_t slowestSaveMs = 0;
  std::uint64_t slowestReadMs = 0;
  bool started = false;
};

constexpr int kPagesEach = 4;

std::string topicOf(int process) { return "STRESS" + std::to_string(process); }

Digits<4> pageOf(int n) { return Digits<4>(static_cast<std::uint64_t>(n % kPagesEach)); }

// The first text line a save writes: who saved it and which save it was.
std::string lineOf(int process, std::uint64_t save) {
  std::string line = "Guardada por el proceso " + std::to_string(process) + ", vez " + std::to_string(save);
  line.resize(72, ' ');
  return line;
}

// A page record with its key and first text line (the rest spaces).
Text<490> pageRecord(const std::string& topic, const Digits<4>& page, const std::string& line) {
  Text<490> r;
  putHelpKey(r.data(), Text<48>(topic), page);
  std::memcpy(r.data() + kHelpLinesAt, line.data(), std::min<std::size_t>(line.size(), 78));
  return r;
}

std::uint64_t msSince(Steady::time_point t) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - t).count());
}

// After a report that waited for a key the help file may be left closed or open for
// input-output: it is open for reading again, as the next save or read expects.
void settle(Shell& sh) {
  if (sh.helpFile.isOpen()) sh.helpFile.close();
  sh.helpFile.open(helpFileName(sh), OpenMode::Input);
  sh.rt.keys = KeyControl{};
  setTeclas(sh);
}

Counts runProcess(int me, int processes, Steady::time_point until) {
  Counts c;
  VirtualClock clock;
  ScriptedConsole console(&clock);
  Runtime rt(console, clock);
  Shell sh(rt);
  sh.sur = defaultStartupRecord();
  setTeclas(sh);
  try {
    cargaParametros(sh);
  } catch (const EndOfInput&) {
    return c;  // a box at start-up: nothing measured
  }
  c.started = sh.helpFile.isOpen();
  if (!c.started) return c;

  IndexedFile check(rt.names, 490, 3, 52);
  check.setLockWait(60000);
  if (!check.open("MAEHEL", OpenMode::Input).ok()) {
    c.started = false;
    return c;
  }

  std::uint64_t n = 0;
  while (Steady::now() < until) {
    // A save of one of this process's pages.
    const Digits<4> page = pageOf(static_cast<int>(n));
    const std::string line = lineOf(me, n);
    sh.help.helpWork = pageRecord(topicOf(me), page, line);
    sh.help.workPage = HelpState::WorkPage::Read;
    ++c.tried;
    bool reported = false;
    const auto t0 = Steady::now();
    try {
      rewriteHelp(sh);
    } catch (const EndOfInput&) {
      reported = true;
      ++c.reported;
      settle(sh);
    }
    c.slowestSaveMs = std::max(c.slowestSaveMs, msSince(t0));
    Text<490> back = pageRecord(topicOf(me), page, "");
    const bool found = check.read(back.data()).ok();
    if (found && back.view().substr(kHelpLinesAt, 72) == line) {
      ++c.stored;
    } else {
      ++c.lost;
      if (!reported) ++c.falseSuccesses;
    }

    // A read of another process's page through the viewer, left with Esc.
    const int other = (me + 1 + static_cast<int>(n % static_cast<std::uint64_t>(std::max(1, processes - 1)))) % processes;
    if (other != me) {
      ++c.reads;
      sh.help.helpWord = topicOf(other);
      sh.help.helpPage = pageOf(static_cast<int>(n / 2));
      sh.help.workPage = HelpState::WorkPage::None;
      console.fkey(fkey::Esc);
      const auto t1 = Steady::now();
      try {
        runHelp(sh, HelpStep::DispHelpRead);
        const std::string shown = rt.screen.lineText(15, 5, 76);
        const bool blank = shown == std::string(72, ' ');
        const std::string prefix = "Guardada por el proceso " + std::to_string(other) + ", vez ";
        if (!blank && shown.rfind(prefix, 0) != 0) ++c.readsTorn;
      } catch (const EndOfInput&) {
        ++c.readsRefused;
        settle(sh);
      }
      c.slowestReadMs = std::max(c.slowestReadMs, msSince(t1));
    }
    ++n;
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const int processes = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 64) : 4;
  vantm::bench::DemoCopy demo(true);
  if (!demo.error().empty()) {
    std::printf("skipped: %s\n", demo.error().c_str());
    return 0;
  }
  std::printf("%d processes, %d s, on a copy of the demo installation in %s\n", processes, seconds, demo.dir().c_str());
  std::fflush(stdout);

  const auto until = Steady::now() + std::chrono::seconds(seconds);
  std::vector<pid_t> children;
  std::vector<int> reports;
  for (int p = 0; p < processes; ++p) {
    int fds[2];
    if (::pipe(fds) != 0) return 1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      const Counts c = runProcess(p, processes, until);
      (void)!::write(fds[1], &c, sizeof c);
      ::_exit(0);
    }
    ::close(fds[1]);
    children.push_back(pid);
    reports.push_back(fds[0]);
  }

  Counts total;
  total.started = true;
  int failedToStart = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    Counts c;
    if (::read(reports[i], &c, sizeof c) != static_cast<ssize_t>(sizeof c)) c.started = false;
    ::close(reports[i]);
    int status = 0;
    ::waitpid(children[i], &status, 0);
    if (!c.started) ++failedToStart;
    std::printf("process %zu: tried %llu, stored %llu, lost %llu, false successes %llu, reads %llu\n", i,
                static_cast<unsigned long long>(c.tried), static_cast<unsigned long long>(c.stored),
                static_cast<unsigned long long>(c.lost), static_cast<unsigned long long>(c.falseSuccesses),
                static_cast<unsigned long long>(c.reads));
    total.tried += c.tried;
    total.stored += c.stored;
    total.lost += c.lost;
    total.falseSuccesses += c.falseSuccesses;
    total.reported += c.reported;
    total.reads += c.reads;
    total.readsRefused += c.readsRefused;
    total.readsTorn += c.readsTorn;
    total.slowestSaveMs = std::max(total.slowestSaveMs, c.slowestSaveMs);
    total.slowestReadMs = std::max(total.slowestReadMs, c.slowestReadMs);
  }
  auto u = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
  std::printf("saves tried      %llu\n", u(total.tried));
  std::printf("saves stored     %llu\n", u(total.stored));
  std::printf("saves lost       %llu\n", u(total.lost));
  std::printf("false successes  %llu\n", u(total.falseSuccesses));
  std::printf("saves reported   %llu\n", u(total.reported));
  std::printf("reads            %llu (refused %llu, torn %llu)\n", u(total.reads), u(total.readsRefused), u(total.readsTorn));
  std::printf("slowest save     %llu ms, slowest read %llu ms\n", u(total.slowestSaveMs), u(total.slowestReadMs));
  if (failedToStart) std::printf("processes that did not start: %d\n", failedToStart);
  return 0;
}
