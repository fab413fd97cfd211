// Indexed files on SQLite: one database file per indexed file.
//
// On disk (docs/files.md tells an administrator how to look inside):
//   PRAGMA application_id = 0x56414E54 ("VANT"), PRAGMA user_version = 1
//   CREATE TABLE vantm_file (format TEXT NOT NULL, record_length INTEGER NOT NULL,
//                            key_offset INTEGER NOT NULL, key_length INTEGER NOT NULL)
//       -- one row: format "vantm-indexed-1" and the layout of the records
//   CREATE TABLE records (key BLOB NOT NULL PRIMARY KEY CHECK (length(key) = <key length>),
//                         record BLOB NOT NULL CHECK (length(record) = <record length>))
//       WITHOUT ROWID
//       -- key: the record's bytes keyOffset .. keyOffset + keyLength; record: all of it
//
// Durability and locking: the rollback journal with synchronous=FULL; every write and
// rewrite is one committed transaction when it returns "00", so a process killed at any
// moment loses nothing that was reported written. Between calls the file holds no lock. A
// read batch is one read transaction around several keyed reads (a write inside it first ends
// the batch's transaction and starts a new one afterwards, so the write is committed when it
// returns). A lock held by another process is waited for: each call tries again with growing
// pauses until kLockWaitMilliseconds (indexed.h) have passed since it began, and only then
// reports the file or the record busy. A call that has waited kLockNoticeMilliseconds tells the
// file's lock-wait notice, and tells it again when it ends.
// A file that an open for output makes appears whole (made beside it, then linked under its
// name), so another process never opens it with no tables yet.
// An input open uses a connection that may roll back a journal left by a killed writer but
// refuses every change (query_only).
//
// File status of each call:
//   "00"  done
//   "22"  write: a record with that key exists
//   "23"  read or rewrite: no record with that key
//   "35"  open for input or input-output: the file does not exist
//   "30"  open for output: the file cannot be created (no such directory, ...)
//   "37"  open: the file may not be opened in that mode (read-only for input-output or
//         output; not readable); a change refused by the system as read-only
//   "41"  open of a file that is already open (the file stays as it was)
//   "47"  read of a file opened for output
//   "48"  write of a file opened for input
//   "49"  rewrite of a file opened for input or output
//   9/2   any call but open on a file that is not open
//   9/7   the disk is full (SQLITE_FULL)
//   9/24  an input/output error (SQLITE_IOERR ...), or any other failure of SQLite
//   9/41  the index is damaged: SQLITE_CORRUPT anywhere; SQLITE_NOTADB after the file was
//         recognised at its open
//   9/43  a record is damaged: the stored record is not record-length bytes long, or its key
//         part differs from the key it is filed under
//   9/65  the file is locked by another process while it is opened (SQLITE_BUSY / LOCKED)
//   9/68  a record is locked: SQLITE_BUSY / LOCKED during a read, write or rewrite
//   9/180 the file is not an indexed file of ours: not an SQLite database (SQLITE_NOTADB at
//         open), a database without our format row, or one whose record length, key offset or
//         key length differ from the caller's; also a name that is a directory. An open for
//         output never overwrites such a file. An empty file (0 bytes) or an SQLite database
//         with no tables counts as new and an output open makes it ours.
// "10" (end of file) is not produced: there are no sequential reads.
#include "indexed.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "files.h"
#include "text.h"

namespace vantm {
namespace {

constexpr int kApplicationId = 0x56414E54;
constexpr const char* kFormat = "vantm-indexed-1";

enum class Phase { Open, Record };

FileStatus st(const char* two) { return FileStatus::of(two[0], two[1]); }

// Another process's lock outlasted the wait: the file busy at an open, the record at a call.
FileStatus busyStatus(Phase phase) { return FileStatus::error(phase == Phase::Open ? 65 : 68); }

FileStatus statusOf(int rc, Phase phase) {
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return busyStatus(phase);
    case SQLITE_FULL:
      return FileStatus::error(7);
    case SQLITE_CORRUPT:
      return FileStatus::error(41);
    case SQLITE_NOTADB:
      return FileStatus::error(phase == Phase::Open ? 180 : 41);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return st("37");
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
      // A table or column of ours is missing or of another kind: not our layout.
      return FileStatus::error(180);
    default:
      return FileStatus::error(24);
  }
}

// One statement, finalized on leaving scope.
struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
};

}  // namespace

struct IndexedFile::Impl {
  const DosNames& names;
  std::size_t recordLength;
  std::size_t keyOffset;
  std::size_t keyLength;
  sqlite3* db = nullptr;
  sqlite3_stmt* readStmt = nullptr;
  sqlite3_stmt* insertStmt = nullptr;
  sqlite3_stmt* updateStmt = nullptr;
  sqlite3_stmt* beginStmt = nullptr;
  sqlite3_stmt* commitStmt = nullptr;
  OpenMode mode = OpenMode::Input;
  bool batch = false;
  int lockWaitMs = kLockWaitMilliseconds;
  // When the call under way began, and when it gives up waiting for another process's lock.
  std::chrono::steady_clock::time_point lockStart;
  std::chrono::steady_clock::time_point lockDeadline;
  // Which status the call under way reports for a lock (9/65 at an open, 9/68 at a record),
  // and whether it has told the notice that it waits.
  Phase lockPhase = Phase::Record;
  LockWaitNotice notice;
  bool noticeGiven = false;

  Impl(const DosNames& n, std::size_t len, std::size_t off, std::size_t klen)
      : names(n), recordLength(len), keyOffset(off), keyLength(klen) {}

  bool layoutValid() const { return recordLength > 0 && keyLength > 0 && keyOffset + keyLength <= recordLength; }

  int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  // Every call that may meet another process's lock starts its own wait (a Call in scope).
  void startLockWait(Phase phase) {
    lockPhase = phase;
    lockStart = std::chrono::steady_clock::now();
    lockDeadline = lockStart + std::chrono::milliseconds(lockWaitMs);
  }
  // The end of a call: a notice that it waited is told that the wait is over.
  void endLockWait() {
    if (!noticeGiven) return;
    noticeGiven = false;
    if (notice) notice(false, busyStatus(lockPhase));
  }
  class Call {
   public:
    Call(Impl& impl, Phase phase) : impl_(impl) { impl_.startLockWait(phase); }
    ~Call() { impl_.endLockWait(); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    Impl& impl_;
  };

  // SQLite's busy handler: the lock is tried again after a pause of 2^count ms (at most
  // kLockRetryMaxMilliseconds, never past the deadline) until the call's deadline. Once the
  // call has waited kLockNoticeMilliseconds, the notice is told.
  static int waitForLock(void* self, int count) {
    auto* impl = static_cast<Impl*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (now >= impl->lockDeadline) return 0;
    if (!impl->noticeGiven && impl->notice && now - impl->lockStart >= std::chrono::milliseconds(kLockNoticeMilliseconds)) {
      impl->noticeGiven = true;
      impl->notice(true, busyStatus(impl->lockPhase));
    }
    const int pauseMs = count >= 7 ? kLockRetryMaxMilliseconds : std::min(1 << count, kLockRetryMaxMilliseconds);
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(pauseMs), impl->lockDeadline - now));
    return 1;
  }

  void shut() {
    sqlite3_finalize(readStmt);
    sqlite3_finalize(insertStmt);
    sqlite3_finalize(updateStmt);
    sqlite3_finalize(beginStmt);
    sqlite3_finalize(commitStmt);
    readStmt = insertStmt = updateStmt = beginStmt = commitStmt = nullptr;
    if (db != nullptr) {
      if (!sqlite3_get_autocommit(db)) exec("ROLLBACK");
      sqlite3_close_v2(db);
    }
    db = nullptr;
    batch = false;
  }

  // Whether the open file is one of ours with our layout. `empty` is set for a database with
  // no tables at all.
  FileStatus recognise(bool& empty, bool& sameLayout) {
    empty = false;
    sameLayout = false;
    Stmt count;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &count.s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(count.s);
    if (rc != SQLITE_ROW) return statusOf(rc, Phase::Open);
    if (sqlite3_column_int64(count.s, 0) == 0) {
      empty = true;
      return st("00");
    }
    Stmt meta;
    rc = sqlite3_prepare_v2(db, "SELECT format, record_length, key_offset, key_length FROM vantm_file", -1,
                            &meta.s, nullptr);
    if (rc != SQLITE_OK) return statusOf(rc, Phase::Open);
    rc = sqlite3_step(meta.s);
    if (rc == SQLITE_DONE) return FileStatus::error(180);
    if (rc != SQLITE_ROW) return statusOf(rc, Phase::Open);
    const auto* fmt = sqlite3_column_text(meta.s, 0);
    if (fmt == nullptr || std::strcmp(reinterpret_cast<const char*>(fmt), kFormat) != 0)
      return FileStatus::error(180);
    sameLayout = sqlite3_column_int64(meta.s, 1) == static_cast<sqlite3_int64>(recordLength) &&
                 sqlite3_column_int64(meta.s, 2) == static_cast<sqlite3_int64>(keyOffset) &&
                 sqlite3_column_int64(meta.s, 3) == static_cast<sqlite3_int64>(keyLength);
    return st("00");
  }

  // Makes the (empty or ours) database hold our tables with no records. Inside the open's
  // write transaction.
  int createTables(bool dropOld) {
    std::string sql;
    if (dropOld) sql += "DROP TABLE IF EXISTS records; DROP TABLE IF EXISTS vantm_file;";
    sql += "PRAGMA application_id = " + std::to_string(kApplicationId) + "; PRAGMA user_version = 1;";
    sql += "CREATE TABLE vantm_file (format TEXT NOT NULL, record_length INTEGER NOT NULL, "
           "key_offset INTEGER NOT NULL, key_length INTEGER NOT NULL);";
    sql += "INSERT INTO vantm_file VALUES ('" + std::string(kFormat) + "', " + std::to_string(recordLength) +
           ", " + std::to_string(keyOffset) + ", " + std::to_string(keyLength) + ");";
    sql += "CREATE TABLE records (key BLOB NOT NULL PRIMARY KEY CHECK (length(key) = " +
           std::to_string(keyLength) + "), record BLOB NOT NULL CHECK (length(record) = " +
           std::to_string(recordLength) + ")) WITHOUT ROWID;";
    return exec(sql.c_str());
  }

  FileStatus prepareRecordStatements() {
    int rc = sqlite3_prepare_v3(db, "SELECT record FROM records WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                &readStmt, nullptr);
    if (rc == SQLITE_OK)
      rc = sqlite3_prepare_v3(db, "INSERT INTO records (key, record) VALUES (?1, ?2)", -1,
                              SQLITE_PREPARE_PERSISTENT, &insertStmt, nullptr);
    if (rc == SQLITE_OK)
      rc = sqlite3_prepare_v3(db, "UPDATE records SET record = ?2 WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                              &updateStmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db, "BEGIN", -1, SQLITE_PREPARE_PERSISTENT, &beginStmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commitStmt, nullptr);
    return rc == SQLITE_OK ? st("00") : statusOf(rc, Phase::Open);
  }

  // A new file appears whole: it is made, tables and all, under a name of its own beside the
  // file (".vantm-new-<pid>-<n>") and then linked under the file's name, so that another
  // process never opens it half made (a file with no tables yet, not ours). When another
  // process made a file under the name meanwhile, the open goes on with that one as with any
  // existing file. Nothing when the file system has no links: the file is then made in place.
  std::optional<FileStatus> makeWhole(const std::string& path) {
    static std::atomic<unsigned> made{0};
    const auto slash = path.rfind('/');
    const std::string tmp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".vantm-new-" +
                            std::to_string(::getpid()) + "-" + std::to_string(made++);
    int rc = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    FileStatus result = st("00");
    if (rc != SQLITE_OK) {
      result = st("30");
    } else {
      sqlite3_extended_result_codes(db, 1);
      rc = exec("PRAGMA synchronous = FULL; BEGIN IMMEDIATE");
      if (rc == SQLITE_OK) rc = createTables(false);
      if (rc == SQLITE_OK) rc = exec("COMMIT");
      if (rc != SQLITE_OK) result = statusOf(rc, Phase::Open);
    }
    shut();
    std::optional<FileStatus> outcome = result;
    if (result.ok() && ::link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) outcome.reset();
    ::unlink(tmp.c_str());
    ::unlink((tmp + "-journal").c_str());
    return outcome;
  }

  FileStatus open(std::string_view name, OpenMode m) {
    if (db != nullptr) return st("41");
    Call call(*this, Phase::Open);
    if (!layoutValid()) return FileStatus::error(180);
    std::string path = names.resolve(name);
    if (upToFirstSpace(name).empty()) return m == OpenMode::Output ? st("30") : st("35");
    struct stat sb{};
    bool exists = ::stat(path.c_str(), &sb) == 0;
    // Only a regular file can be ours; a pipe or a device would hold the open.
    if (exists && !S_ISREG(sb.st_mode)) return FileStatus::error(180);
    if (!exists && m != OpenMode::Output) return st("35");
    if (!exists) {
      if (const auto made = makeWhole(path)) {
        if (!made->ok()) return *made;
        exists = true;
      }
    }

    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (m == OpenMode::Output) flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
      shut();
      if (!exists) return st("30");
      return rc == SQLITE_CANTOPEN ? st("37") : statusOf(rc, Phase::Open);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, &Impl::waitForLock, this);
    if (m != OpenMode::Input && sqlite3_db_readonly(db, "main") == 1) {
      shut();
      return st("37");
    }
    exec("PRAGMA synchronous = FULL; PRAGMA cell_size_check = ON;");
    if (m == OpenMode::Input) exec("PRAGMA query_only = ON;");

    FileStatus result = st("00");
    bool empty = false;
    bool sameLayout = false;
    if (m == OpenMode::Output) {
      // Look and rebuild under one write lock, so nobody changes the file in between.
      rc = exec("BEGIN IMMEDIATE");
      if (rc != SQLITE_OK) {
        result = statusOf(rc, Phase::Open);
      } else {
        result = recognise(empty, sameLayout);
        if (result.ok()) {
          rc = createTables(!empty);
          if (rc == SQLITE_OK) rc = exec("COMMIT");
          if (rc != SQLITE_OK) result = statusOf(rc, Phase::Open);
        }
      }
    } else {
      result = recognise(empty, sameLayout);
      if (result.ok() && (empty || !sameLayout)) result = FileStatus::error(180);
    }
    if (result.ok()) result = prepareRecordStatements();
    if (!result.ok()) {
      shut();
      return result;
    }
    mode = m;
    return result;
  }

  const char* keyOf(const char* record) const { return record + keyOffset; }

  // Runs a prepared statement without results once.
  int run(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // A write ends the batch's read transaction, so that it commits on its own.
  void suspendBatch() {
    if (batch && !sqlite3_get_autocommit(db)) run(commitStmt);
  }
  void resumeBatch() {
    if (batch && sqlite3_get_autocommit(db)) run(beginStmt);
  }
  // After a failed change nothing may stay half done (the batch was ended before it).
  void settle() {
    if (!sqlite3_get_autocommit(db)) exec("ROLLBACK");
  }

  FileStatus read(char* record) {
    if (db == nullptr) return FileStatus::error(2);
    if (mode == OpenMode::Output) return st("47");
    Call call(*this, Phase::Record);
    sqlite3_bind_blob(readStmt, 1, keyOf(record), static_cast<int>(keyLength), SQLITE_STATIC);
    int rc = sqlite3_step(readStmt);
    FileStatus result;
    if (rc == SQLITE_ROW) {
      const void* blob = sqlite3_column_blob(readStmt, 0);
      auto n = static_cast<std::size_t>(sqlite3_column_bytes(readStmt, 0));
      if (blob == nullptr || n != recordLength ||
          std::memcmp(static_cast<const char*>(blob) + keyOffset, keyOf(record), keyLength) != 0) {
        result = FileStatus::error(43);
      } else {
        std::memcpy(record, blob, recordLength);
        result = st("00");
      }
    } else if (rc == SQLITE_DONE) {
      result = st("23");
    } else {
      result = statusOf(rc, Phase::Record);
    }
    sqlite3_reset(readStmt);
    sqlite3_clear_bindings(readStmt);
    return result;
  }

  FileStatus change(sqlite3_stmt* stmt, const char* record, bool insert) {
    Call call(*this, Phase::Record);
    suspendBatch();
    sqlite3_bind_blob(stmt, 1, keyOf(record), static_cast<int>(keyLength), SQLITE_STATIC);
    sqlite3_bind_blob(stmt, 2, record, static_cast<int>(recordLength), SQLITE_STATIC);
    int rc = sqlite3_step(stmt);
    FileStatus result;
    if (rc == SQLITE_DONE) {
      result = (!insert && sqlite3_changes(db) == 0) ? st("23") : st("00");
    } else if (rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
      result = st("22");
    } else if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
      result = FileStatus::error(43);
    } else {
      result = statusOf(rc, Phase::Record);
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    settle();
    resumeBatch();
    return result;
  }
};

IndexedFile::IndexedFile(const DosNames& names, std::size_t recordLength, std::size_t keyOffset,
                         std::size_t keyLength)
    : impl_(std::make_unique<Impl>(names, recordLength, keyOffset, keyLength)) {}

IndexedFile::~IndexedFile() { impl_->shut(); }

FileStatus IndexedFile::open(std::string_view name, OpenMode mode) { return impl_->open(name, mode); }

FileStatus IndexedFile::close() {
  if (impl_->db == nullptr) return FileStatus::error(2);
  endReadBatch();
  impl_->shut();
  return FileStatus::of('0', '0');
}

FileStatus IndexedFile::read(char* record) { return impl_->read(record); }

FileStatus IndexedFile::write(const char* record) {
  if (impl_->db == nullptr) return FileStatus::error(2);
  if (impl_->mode == OpenMode::Input) return FileStatus::of('4', '8');
  return impl_->change(impl_->insertStmt, record, true);
}

FileStatus IndexedFile::rewrite(const char* record) {
  if (impl_->db == nullptr) return FileStatus::error(2);
  if (impl_->mode != OpenMode::InputOutput) return FileStatus::of('4', '9');
  return impl_->change(impl_->updateStmt, record, false);
}

bool IndexedFile::isOpen() const { return impl_->db != nullptr; }

void IndexedFile::setLockWait(int milliseconds) { impl_->lockWaitMs = std::max(0, milliseconds); }

int IndexedFile::lockWait() const { return impl_->lockWaitMs; }

void IndexedFile::setLockWaitNotice(LockWaitNotice notice) { impl_->notice = std::move(notice); }

void IndexedFile::beginReadBatch() {
  if (impl_->db == nullptr || impl_->batch) return;
  Impl::Call call(*impl_, Phase::Record);
  if (impl_->run(impl_->beginStmt) == SQLITE_OK) impl_->batch = true;
}

void IndexedFile::endReadBatch() {
  if (impl_->db == nullptr || !impl_->batch) return;
  impl_->batch = false;
  Impl::Call call(*impl_, Phase::Record);
  if (!sqlite3_get_autocommit(impl_->db) && impl_->run(impl_->commitStmt) != SQLITE_OK) impl_->exec("ROLLBACK");
}

}  // namespace vantm
