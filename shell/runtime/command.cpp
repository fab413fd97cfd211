// The command service: program look-up and the external command run through /bin/sh.
#include "command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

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

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(const char* shell, char* const argv[], int reportFd) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGINT, &dfl, nullptr);
  ::sigaction(SIGQUIT, &dfl, nullptr);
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
    // The child reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) == 0) {
      pid_t pid = fork_ != nullptr ? fork_() : ::fork();
      if (pid == 0) {
        ::close(report[0]);
        execChild(shell_.c_str(), argv, report[1]);
      }
      ::close(report[1]);
      if (pid > 0) {
        int execErr = 0;
        ssize_t n;
        do n = ::read(report[0], &execErr, sizeof execErr);
        while (n < 0 && errno == EINTR);
        int status = 0;
        pid_t w;
        do w = ::waitpid(pid, &status, 0);
        while (w < 0 && errno == EINTR);
        // End of file on the pipe: the exec went through, so the command line was run.
        ran = n == 0;
        if (ran) {
          if (w != pid)
            lastExit_ = -1;  // run, but its status could not be collected
          else if (WIFEXITED(status))
            lastExit_ = WEXITSTATUS(status);
          else if (WIFSIGNALED(status))
            lastExit_ = 128 + WTERMSIG(status);
        }
      }
      ::close(report[0]);
    }
  }
  console_.resume();
  return ran ? kDone : kNotDone;
}

}  // namespace vantm
