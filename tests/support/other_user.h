// Test support: another user's writer. A child process opens an indexed file with SQLite,
// takes a lock (BEGIN EXCLUSIVE and a change it never commits, by default) and holds it
// until it is told to let go, at once or after a given time, then rolls back and ends.
#pragma once

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vantm::test {

class OtherWriter {
 public:
  // Returns once the child holds the lock; throws when it could not take it.
  explicit OtherWriter(const std::filesystem::path& path, const char* sql = "BEGIN EXCLUSIVE; DELETE FROM records;") {
    int ready[2];
    int go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      sqlite3* db = nullptr;
      int rc = sqlite3_open(path.string().c_str(), &db);
      if (rc == SQLITE_OK) sqlite3_busy_timeout(db, 10000);
      if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
      char c = rc == SQLITE_OK ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      std::int32_t ms = 0;
      if (::read(go[0], &ms, sizeof ms) == static_cast<ssize_t>(sizeof ms) && ms > 0)
        ::usleep(static_cast<useconds_t>(ms) * 1000);
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char c = 'n';
    const bool got = ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
    if (!got) {
      release();
      throw std::runtime_error("the other writer could not take its lock on " + path.string());
    }
  }
  ~OtherWriter() { release(); }
  OtherWriter(const OtherWriter&) = delete;
  OtherWriter& operator=(const OtherWriter&) = delete;

  // The child lets go `ms` milliseconds from now; this returns at once.
  void releaseAfter(std::int32_t ms) {
    if (go_ < 0) return;
    (void)!::write(go_, &ms, sizeof ms);
    ::close(go_);
    go_ = -1;
  }
  // The child lets go now; returns when it has ended.
  void release() {
    releaseAfter(0);
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
};

}  // namespace vantm::test
