// The programs the shell has started; see children.h.
#include "children.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace vantm::children {
namespace {

// pid_t is an int on the systems the shell runs on, as sig_atomic_t is.
volatile sig_atomic_t gRunning = 0;
volatile sig_atomic_t gEnding = 0;

constexpr int kStepMs = 20;

// SIGXFSZ as the shell found it (set by ignoreFileSizeSignal).
struct sigaction gFileSizeAction;
volatile sig_atomic_t gFileSizeSaved = 0;

void pause(int ms) {
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// True when no process of the group is left (zombies that are the shell's own children are
// reaped on the way; those of another parent still count, so the whole moment is waited and
// the SIGKILL goes out, harmlessly).
bool groupGone(pid_t group) {
  while (::waitpid(-group, nullptr, WNOHANG) > 0) {
  }
  return ::kill(-group, 0) != 0 && errno == ESRCH;
}

// SIGTERM to the group, and SIGCONT so that a stopped program sees it.
void askToEnd(pid_t group) {
  ::kill(-group, SIGTERM);
  ::kill(-group, SIGCONT);
}

}  // namespace

void setRunning(pid_t group) {
  if (group <= 0 && gEnding) return;  // kept for the end, which takes what is left of it
  gRunning = static_cast<sig_atomic_t>(group > 0 && group != ::getpgrp() ? group : 0);
}

void beginEnd() {
  gEnding = 1;
  const pid_t group = static_cast<pid_t>(gRunning);
  if (group <= 0) return;
  const int saved = errno;
  askToEnd(group);
  errno = saved;
}

pid_t running() { return static_cast<pid_t>(gRunning); }

void endRunning(int graceMs) {
  const pid_t group = static_cast<pid_t>(gRunning);
  if (group <= 0) return;
  const int saved = errno;
  askToEnd(group);
  for (int waited = 0; waited < graceMs && !groupGone(group); waited += kStepMs) pause(kStepMs);
  if (!groupGone(group)) ::kill(-group, SIGKILL);
  gRunning = 0;  // ended: a second end (the fatal way's, then the process's) finds nothing
  errno = saved;
}

void endProcessBySignal(int sig) {
  endRunning(1000);
  struct sigaction dfl;
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  dfl.sa_flags = 0;
  ::sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  // Still here: process 1, or a signal whose default action is to go on.
  ::_exit(128 + sig);
}

void ignoreFileSizeSignal() {
  struct sigaction ign;
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  ign.sa_flags = 0;
  if (::sigaction(SIGXFSZ, &ign, gFileSizeSaved ? nullptr : &gFileSizeAction) == 0) gFileSizeSaved = 1;
}

void restoreFileSizeSignal() {
  if (gFileSizeSaved) ::sigaction(SIGXFSZ, &gFileSizeAction, nullptr);
}

}  // namespace vantm::children
