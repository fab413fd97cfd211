// Test support for what must never wait on another process, and for work done by another
// process at the same time (shared files).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <vector>

namespace vantm::test {

// Runs call on a thread of its own and gives its result. When it has not returned after a
// generous while it is waiting on a pipe: the pipes are opened from here to let it go, and
// the test fails instead of hanging.
inline int withoutWaiting(const std::function<int()>& call, const std::vector<std::filesystem::path>& pipes) {
  auto result = std::async(std::launch::async, call);
  if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << "the call waited for another process";
    for (const auto& p : pipes) ::close(::open(p.c_str(), O_RDWR | O_NONBLOCK));
  }
  return result.get();
}

// Runs body in a child process; its return value is the child's exit code. The child never
// returns into the test.
inline pid_t inChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 100;
    try {
      code = body();
    } catch (...) {
      code = 101;
    }
    ::_exit(code);
  }
  return pid;
}

// Waits for a child started by inChild; its exit code, or -1 when it did not exit.
inline int exitCodeOf(pid_t pid) {
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace vantm::test
