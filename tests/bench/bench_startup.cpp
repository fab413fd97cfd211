// The real vantm program started on a pseudo-terminal (80x25, TERM=xterm-256color) in a copy
// of the demo installation:
//
//   StartToFirstFrame  exec to the last byte of the first frame (the output has then been
//                      quiet for 100 ms and has shown "APLICACIONES"; the quiet time is not
//                      counted); exec to the first byte; the processor time the program
//                      has used by then; peak memory (VmHWM) at the first wait; bytes of
//                      the frame
//   IdleAtMenu         processor time the program uses over 2 s at the menu wait
//   IdleDisplay        with an idle time-out of 1 s: processor share over 3 s while the logo
//                      moves, and bytes per logo step
//
// Every run ends the program through the exit menu ("d", Enter, Enter) and reaps it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/files.h"
#include "runtime/indexed.h"
#include "tests/bench/bench_support.h"
#include "tests/support/paramet.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kBuild = VANTM_TEST_BINARY_DIR;

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

using vantm::bench::DemoCopy;

// The idle time-out of the copy's parameter file ("PERCO", characters 73-81) set to
// `seconds`. Returns an error text, empty when done.
std::string setIdleTimeout(const DemoCopy& demo, std::uint64_t seconds) {
  vantm::DosNames names;
  names.mapDrive('C', demo.dir().string());
  vantm::IndexedFile f(names, 173, 0, 5);
  if (!f.open("C:\\PARAMET", vantm::OpenMode::InputOutput).ok()) return "cannot open the copied PARAMET";
  vantm::test::ParamRecord rec("PERCO");
  const bool found = f.read(rec.bytes.data()).ok();
  rec.packed(73, seconds);
  const bool written = found ? f.rewrite(rec.bytes.data()).ok() : f.write(rec.bytes.data()).ok();
  f.close();
  return written ? std::string() : "cannot write the PERCO record";
}

// Processor time of a process: utime + stime from /proc/<pid>/stat (clock ticks) and the
// run time from /proc/<pid>/schedstat (nanoseconds, finer).
struct CpuSample {
  double statMs = 0;
  double schedMs = 0;
};

std::optional<CpuSample> cpuOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name (field 2) is in parentheses and may hold spaces: count from after it.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(text.substr(close + 2));
  std::vector<std::string> fields;
  for (std::string f; rest >> f;) fields.push_back(f);
  // Field 3 (state) is fields[0]; utime is field 14, stime field 15.
  if (fields.size() < 13) return std::nullopt;
  const double ticks = std::stod(fields[11]) + std::stod(fields[12]);
  CpuSample s;
  s.statMs = ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  if (sched >> ns) s.schedMs = ns / 1e6;
  return s;
}

// VmHWM of a process in kB (0 when it cannot be read).
double peakMemoryKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6));
  return 0;
}

// The output with escape sequences taken out, so that a text split by colour changes is
// still found.
std::string visibleText(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      out += bytes[i];
      continue;
    }
    if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7e)) ++i;
    } else if (i + 1 < bytes.size() && (bytes[i + 1] == '(' || bytes[i + 1] == ')')) {
      i += 2;
    } else {
      ++i;
    }
  }
  return out;
}

// The program on the master side of a pseudo-terminal.
class Program {
 public:
  // Starts vantm in `home` with the demo's modules.
  explicit Program(const fs::path& home) {
    const std::string exe = (kBuild / "vantm").string();
    if (::access(exe.c_str(), X_OK) != 0) {
      error_ = "no program at " + exe + " (build the project first)";
      return;
    }
    const std::string envHome = "VANTM_HOME=" + home.string();
    const std::string envModules = "VANTM_MODULES=" + (kBuild / "modules").string();
    const std::string envPath = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    const char* envp[] = {"TERM=xterm-256color", "LANG=C.UTF-8", envHome.c_str(), envModules.c_str(),
                          envPath.c_str(), nullptr};
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    start_ = Clock::now();
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) {
      error_ = "forkpty failed";
      return;
    }
    if (pid_ == 0) {
      if (::chdir(home.c_str()) != 0) ::_exit(126);
      ::execle(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr), envp);
      ::_exit(127);
    }
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~Program() { end(); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return start_; }
  const std::string& output() const { return out_; }
  Clock::time_point firstByte() const { return first_; }
  Clock::time_point lastByte() const { return last_; }

  // Reads what the program writes for `ms` milliseconds (once it has closed the terminal,
  // just waits). A read after at least `gapMs` of quiet counts as the start of a new burst.
  void readFor(double ms, double gapMs = 40) {
    const auto until = Clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000));
    for (;;) {
      const auto now = Clock::now();
      if (now >= until) return;
      if (!readOnce(static_cast<int>(msBetween(now, until)) + 1, gapMs)) {
        std::this_thread::sleep_until(until);
        return;
      }
    }
  }

  // The first frame: output that shows "APLICACIONES", then `settleMs` of quiet. False when
  // it does not come within `timeoutMs`.
  bool waitFirstFrame(double settleMs, double timeoutMs) {
    const auto deadline = start_ + std::chrono::microseconds(static_cast<long>(timeoutMs * 1000));
    for (;;) {
      const auto now = Clock::now();
      if (now >= deadline) return false;
      const bool seen = visibleText(out_).find("APLICACIONES") != std::string::npos;
      const double wait = seen ? settleMs - msBetween(last_, now) : msBetween(now, deadline);
      if (seen && wait <= 0) return true;
      // The program ended: the frame is what it wrote.
      if (!readOnce(static_cast<int>(wait) + 1, 1e9)) return seen;
    }
  }

  std::size_t bursts() const { return bursts_; }
  std::size_t bytes() const { return out_.size(); }

  void type(const char* keys) {
    for (const char* k = keys; *k; ++k) {
      [[maybe_unused]] auto n = ::write(master_, k, 1);
      readFor(60);
    }
  }

  // Ends the program through the exit menu and reaps it; signals it (by its pid) only when
  // it does not end by itself. True when it ended through the menu.
  bool end() {
    if (pid_ <= 0) return false;
    if (!reaped_) {
      type("d\r\r");
      for (int i = 0; i < 60 && !reap(false); ++i) readFor(50);
    }
    bool clean = reaped_ && exitedNormally_;
    if (!reaped_) {
      ::kill(pid_, SIGTERM);
      for (int i = 0; i < 20 && !reap(false); ++i) readFor(50);
      if (!reaped_) {
        ::kill(pid_, SIGKILL);
        reap(true);
      }
      clean = false;
    }
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    pid_ = -1;
    return clean;
  }

 private:
  bool readOnce(int waitMs, double gapMs) {
    if (master_ < 0) return false;
    struct pollfd p = {master_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) return true;
    char buf[65536];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) {
      exited_ = true;  // EIO once the program has closed the terminal
      return false;
    }
    const auto now = Clock::now();
    if (out_.empty()) first_ = now;
    if (out_.empty() || msBetween(last_, now) >= gapMs) ++bursts_;
    out_.append(buf, static_cast<std::size_t>(n));
    last_ = now;
    return true;
  }
  bool reap(bool block) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r == pid_) {
      reaped_ = true;
      exitedNormally_ = WIFEXITED(status);
    }
    return reaped_;
  }

  std::string error_;
  pid_t pid_ = -1;
  int master_ = -1;
  Clock::time_point start_;
  Clock::time_point first_;
  Clock::time_point last_;
  std::string out_;
  std::size_t bursts_ = 0;
  bool exited_ = false;
  bool reaped_ = false;
  bool exitedNormally_ = false;
};

constexpr double kSettleMs = 100;
constexpr double kFrameTimeoutMs = 5000;

void StartToFirstFrame(benchmark::State& state) {
  DemoCopy demo;
  if (!demo.error().empty()) {
    state.SkipWithError(demo.error().c_str());
    return;
  }
  double peakKb = 0;
  double frameBytes = 0;
  double firstByteMs = 0;
  double cpuMs = 0;
  std::size_t runs = 0;
  std::size_t cleanEnds = 0;
  for (auto _ : state) {
    Program prog(demo.dir());
    if (!prog.error().empty()) {
      state.SkipWithError(prog.error().c_str());
      break;
    }
    if (!prog.waitFirstFrame(kSettleMs, kFrameTimeoutMs)) {
      state.SkipWithError("no first frame showing \"APLICACIONES\" within 5 s");
      break;
    }
    state.SetIterationTime(msBetween(prog.started(), prog.lastByte()) / 1000.0);
    peakKb = std::max(peakKb, peakMemoryKb(prog.pid()));
    firstByteMs += msBetween(prog.started(), prog.firstByte());
    if (const auto cpu = cpuOf(prog.pid())) cpuMs += cpu->schedMs;
    frameBytes += static_cast<double>(prog.bytes());
    ++runs;
    if (prog.end()) ++cleanEnds;
  }
  if (runs == 0) return;
  state.counters["VmHWM_kB"] = peakKb;
  state.counters["first_frame_bytes"] = frameBytes / static_cast<double>(runs);
  state.counters["first_byte_ms"] = firstByteMs / static_cast<double>(runs);
  state.counters["cpu_ms_to_frame"] = cpuMs / static_cast<double>(runs);
  state.counters["ended_through_menu"] = static_cast<double>(cleanEnds) / static_cast<double>(runs);
}
BENCHMARK(StartToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void IdleAtMenu(benchmark::State& state) {
  DemoCopy demo;
  if (!demo.error().empty()) {
    state.SkipWithError(demo.error().c_str());
    return;
  }
  for (auto _ : state) {
    Program prog(demo.dir());
    if (!prog.error().empty()) {
      state.SkipWithError(prog.error().c_str());
      break;
    }
    if (!prog.waitFirstFrame(kSettleMs, kFrameTimeoutMs)) {
      state.SkipWithError("no first frame showing \"APLICACIONES\" within 5 s");
      break;
    }
    const auto before = cpuOf(prog.pid());
    const std::size_t bytesBefore = prog.bytes();
    prog.readFor(2000);
    const auto after = cpuOf(prog.pid());
    if (!before || !after) {
      state.SkipWithError("cannot read the program's processor time from /proc");
      break;
    }
    state.counters["idle_cpu_ms_stat"] = after->statMs - before->statMs;
    state.counters["idle_cpu_ms_sched"] = after->schedMs - before->schedMs;
    state.counters["idle_bytes"] = static_cast<double>(prog.bytes() - bytesBefore);
    state.counters["ended_through_menu"] = prog.end() ? 1 : 0;
  }
}
BENCHMARK(IdleAtMenu)->Iterations(1)->Unit(benchmark::kMillisecond);

void IdleDisplay(benchmark::State& state) {
  DemoCopy demo;
  if (!demo.error().empty()) {
    state.SkipWithError(demo.error().c_str());
    return;
  }
  if (const auto err = setIdleTimeout(demo, 1); !err.empty()) {
    state.SkipWithError(err.c_str());
    return;
  }
  for (auto _ : state) {
    Program prog(demo.dir());
    if (!prog.error().empty()) {
      state.SkipWithError(prog.error().c_str());
      break;
    }
    if (!prog.waitFirstFrame(kSettleMs, kFrameTimeoutMs)) {
      state.SkipWithError("no first frame showing \"APLICACIONES\" within 5 s");
      break;
    }
    // The time-out runs from the wait; the logo is moving well before 1.5 s.
    prog.readFor(1500 - kSettleMs);
    const auto before = cpuOf(prog.pid());
    const std::size_t bytesBefore = prog.bytes();
    const std::size_t burstsBefore = prog.bursts();
    const auto from = Clock::now();
    prog.readFor(3000);
    const double period = msBetween(from, Clock::now());
    const auto after = cpuOf(prog.pid());
    if (!before || !after) {
      state.SkipWithError("cannot read the program's processor time from /proc");
      break;
    }
    const double steps = static_cast<double>(prog.bursts() - burstsBefore);
    const double bytes = static_cast<double>(prog.bytes() - bytesBefore);
    state.counters["cpu_percent_stat"] = 100.0 * (after->statMs - before->statMs) / period;
    state.counters["cpu_percent_sched"] = 100.0 * (after->schedMs - before->schedMs) / period;
    state.counters["steps_per_s"] = steps * 1000.0 / period;
    state.counters["bytes_per_step"] = steps > 0 ? bytes / steps : 0;
    // A key ends the idle display and is consumed; then the exit menu ends the run.
    prog.type("x");
    state.counters["ended_through_menu"] = prog.end() ? 1 : 0;
  }
}
BENCHMARK(IdleDisplay)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
