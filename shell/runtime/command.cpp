// The command service: program look-up and the external command run through /bin/sh.
#include "command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "children.h"
#include "console.h"
#include "cp437.h"
#include "programs.h"

extern char** environ;

namespace vantm {

namespace {

constexpr std::uint8_t kDone = 0;
constexpr std::uint8_t kNotDone = 1;

// The command line as the host's shell reads it: trailing spaces (and NULs) gone, the code
// page 437 letters of the entry field in the host's spelling, as every name the shell hands
// to the host (so that names such as "año" reach the host as the host spells them).
std::string hostCommand(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.remove_suffix(1);
  return cp437::toHost(line);
}

// SIGINT and SIGQUIT ignored and SIGCHLD held back while the child runs; put back as they
// were when this goes out of scope.
class SignalsForWait {
 public:
  SignalsForWait() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGINT, &ign, &oldInt_);
    ::sigaction(SIGQUIT, &ign, &oldQuit_);
    sigset_t chld;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    ::pthread_sigmask(SIG_BLOCK, &chld, &oldMask_);
  }
  ~SignalsForWait() {
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGQUIT, &oldQuit_, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
  }
  SignalsForWait(const SignalsForWait&) = delete;
  SignalsForWait& operator=(const SignalsForWait&) = delete;

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldQuit_ {};
  sigset_t oldMask_{};
};

// Gives the terminal's foreground to process group `group`. The caller may be in the
// background while it does so: SIGTTOU is held back meanwhile. Async-signal-safe.
void giveTerminal(int ttyFd, pid_t group) {
  if (ttyFd < 0) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::pthread_sigmask(SIG_BLOCK, &ttou, &old);
  ::tcsetpgrp(ttyFd, group);
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Where the child runs: a process group of its own unless the shell is in the background of
// its controlling terminal (a group of its own could not read the terminal then); with the
// terminal's foreground when the shell has it.
struct JobPlace {
  bool ownGroup = false;
  int ttyFd = -1;  // the controlling terminal, owned; -1: none to hand over
};

JobPlace jobPlace() {
  JobPlace p;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    p.ownGroup = true;  // no controlling terminal: no key can signal anyone
    return p;
  }
  if (::tcgetpgrp(fd) != ::getpgrp()) {
    ::close(fd);
    return p;
  }
  p.ownGroup = true;
  p.ttyFd = fd;
  return p;
}

// In the child, between fork and exec: only async-signal-safe calls. The child becomes a
// process group of its own and the terminal's foreground, so Ctrl-C and Ctrl-Z reach it (and
// everything it starts) and not the shell.
[[noreturn]] void execChild(const char* shell, char* const argv[], int reportFd, const JobPlace& place) {
  if (place.ownGroup) {
    ::setpgid(0, 0);
    giveTerminal(place.ttyFd, ::getpid());
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGINT, &dfl, nullptr);
  ::sigaction(SIGQUIT, &dfl, nullptr);
  ::sigaction(SIGTSTP, &dfl, nullptr);
  ::sigaction(SIGTTOU, &dfl, nullptr);
  ::sigaction(SIGTTIN, &dfl, nullptr);
  children::restoreFileSizeSignal();
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(shell, argv, environ);
  int err = errno;
  ssize_t ignored = ::write(reportFd, &err, sizeof err);
  (void)ignored;
  ::_exit(127);
}

}  // namespace

void CommandService::setCommandLine(std::string_view l) {
  line_ = std::string(l.substr(0, kLineSize));
}

std::uint8_t CommandService::call(std::uint8_t function, std::uint8_t /*parameter*/) {
  switch (function) {
    case kLookUp: return programs_.exists(line_) ? kDone : kNotDone;
    case kRun: return run();
    default: return kNotDone;
  }
}

std::uint8_t CommandService::run() {
  std::string command = hostCommand(line_);
  if (command.find_first_not_of(' ') == std::string::npos) return kNotDone;

  std::string arg0 = "sh";
  std::string arg1 = "-c";
  char* argv[] = {arg0.data(), arg1.data(), command.data(), nullptr};

  console_.suspend();
  bool ran = false;
  {
    SignalsForWait signals;
    const JobPlace place = jobPlace();
    // The child reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) == 0) {
      pid_t pid = fork_ != nullptr ? fork_() : ::fork();
      if (pid == 0) {
        ::close(report[0]);
        execChild(shell_.c_str(), argv, report[1], place);
      }
      ::close(report[1]);
      if (pid > 0) {
        if (place.ownGroup) {
          // Done on both sides, so that neither has to wait for the other.
          ::setpgid(pid, pid);
          giveTerminal(place.ttyFd, pid);
          children::setRunning(pid);
        }
        int execErr = 0;
        ssize_t n;
        do n = ::read(report[0], &execErr, sizeof execErr);
        while (n < 0 && errno == EINTR);
        const int status = waitForChild(pid, place.ownGroup, place.ttyFd);
        // End of file on the pipe: the exec went through, so the command line was run.
        ran = n == 0;
        if (ran) {
          if (status == kNoStatus)
            lastExit_ = -1;  // run, but its status could not be collected
          else if (WIFEXITED(status))
            lastExit_ = WEXITSTATUS(status);
          else if (WIFSIGNALED(status))
            lastExit_ = 128 + WTERMSIG(status);
        }
        children::setRunning(0);
        giveTerminal(place.ttyFd, ::getpgrp());
      }
      ::close(report[0]);
    }
    if (place.ttyFd >= 0) ::close(place.ttyFd);
  }
  console_.resume();
  return ran ? kDone : kNotDone;
}

int CommandService::waitForChild(pid_t pid, bool ownGroup, int tty) {
  for (;;) {
    int status = 0;
    const pid_t w = ::waitpid(pid, &status, WUNTRACED);
    if (w < 0 && errno == EINTR) continue;
    if (w != pid) return kNoStatus;
    if (!WIFSTOPPED(status)) return status;
    // Stopped from the terminal (Ctrl-Z): the shell stops with it, as the two would in one
    // process group, and when the shell is continued the child is too, in the foreground
    // again. (A shell whose process group has nobody to continue it is not stopped by the
    // system: then the child simply goes on.)
    giveTerminal(tty, ::getpgrp());
    ::raise(SIGTSTP);
    giveTerminal(tty, pid);
    ::kill(ownGroup ? -pid : pid, SIGCONT);
  }
}

}  // namespace vantm
