// Indexed files: fixed-length records with a primary key at an offset, on SQLite (one
// database file per indexed file). Every call leaves a two-character file status.
//
// Status classes: "00" done; "10" end of file; "22" a write whose key exists; "23" a read or
// rewrite with no such record; "35" an input open of a missing file; "9" followed by the error
// number as one binary byte (the table in indexed.cpp and the README).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vantm {

class DosNames;

struct FileStatus {
  char c[2] = {'0', '0'};
  static FileStatus of(char a, char b) { return FileStatus{{a, b}}; }
  static FileStatus error(std::uint8_t n) { return FileStatus{{'9', static_cast<char>(n)}}; }
  char first() const { return c[0]; }
  bool ok() const { return c[0] == '0'; }
  // Class "3" and above: an error that is reported (class "2" is a key condition).
  bool isError() const { return static_cast<unsigned char>(c[0]) >= '3'; }
  bool operator==(const FileStatus& o) const { return c[0] == o.c[0] && c[1] == o.c[1]; }
  // As a message gives it: the two characters, or "9/n" for a run-time error.
  std::string text() const {
    return c[0] == '9' ? "9/" + std::to_string(static_cast<unsigned char>(c[1])) : std::string(c, 2);
  }
};

enum class OpenMode : std::uint8_t { Input, Output, InputOutput };

// How long one call waits for a lock that another process holds on the file before it reports
// the file (9/65, at an open) or the record (9/68) busy. It tries again after pauses that grow
// from 1 ms to kLockRetryMaxMilliseconds, so a lock let go is taken within that pause.
inline constexpr int kLockWaitMilliseconds = 5000;
inline constexpr int kLockRetryMaxMilliseconds = 100;
// How long a call waits for such a lock before it tells its lock-wait notice (below), so that
// the user is told that work goes on rather than seeing a screen that does not move.
inline constexpr int kLockNoticeMilliseconds = 500;

// Told when a call has waited kLockNoticeMilliseconds for another process's lock (waiting
// true, with the status the call would report if the lock outlasted the wait: 9/65 at an
// open, 9/68 at a record), and once more when that call ends (waiting false), whatever its
// status. A call that meets no lock, or one let go sooner, tells nothing. The notice must
// not use the file.
using LockWaitNotice = std::function<void(bool waiting, const FileStatus& busy)>;

class IndexedFile {
 public:
  // recordLength characters; the key is keyLength characters from keyOffset (from 0).
  IndexedFile(const DosNames& names, std::size_t recordLength, std::size_t keyOffset, std::size_t keyLength);
  ~IndexedFile();
  IndexedFile(const IndexedFile&) = delete;
  IndexedFile& operator=(const IndexedFile&) = delete;

  // The name is a DOS name, taken up to its first space, resolved at each open.
  FileStatus open(std::string_view name, OpenMode mode);
  FileStatus close();
  // Reads the record whose key is the key part of `record` into `record`.
  FileStatus read(char* record);
  FileStatus write(const char* record);
  FileStatus rewrite(const char* record);
  bool isOpen() const;

  // The longest wait of each call for another process's lock (kLockWaitMilliseconds unless
  // set; tests and benchmarks shorten it). Takes effect from the next call.
  void setLockWait(int milliseconds);
  int lockWait() const;
  // The notice of a long wait for another process's lock (none unless set).
  void setLockWaitNotice(LockWaitNotice notice);

  // Keyed reads of one menu level inside one read transaction.
  void beginReadBatch();
  void endReadBatch();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vantm
