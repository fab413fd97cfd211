// Indexed files: the file status of every call, files that are not ours, damaged files, locks
// held by another connection or process, a writer killed in the middle of its writes, and a
// full disk.
#include "indexed.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files.h"
#include "support/processes.h"
#include "support/other_user.h"

namespace vantm {
namespace {

namespace fs = std::filesystem;

// A fresh directory that is drive C and the current directory while it lives.
class IndexedDir : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vantm-idx-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    old_ = fs::current_path();
    fs::current_path(dir_);
    names_.mapDrive('C', dir_.string());
  }
  void TearDown() override {
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& rel) const { return (dir_ / rel).string(); }
  std::string slurp(const std::string& rel) const {
    std::ifstream f(path(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void put(const std::string& rel, const std::string& bytes) const { std::ofstream(path(rel), std::ios::binary) << bytes; }

  fs::path dir_;
  fs::path old_;
  DosNames names_;
};

constexpr std::size_t kLen = 20;  // records of 20 characters, key 5 characters at offset 2

std::string rec(const std::string& key, const std::string& body = "") {
  std::string r(kLen, ' ');
  r.replace(0, 2, "..");
  r.replace(2, key.size(), key);
  r.replace(7, body.size(), body);
  return r.substr(0, kLen);
}

std::string show(FileStatus s) {
  if (s.first() == '9') return "9/" + std::to_string(static_cast<unsigned char>(s.c[1]));
  return std::string(s.c, 2);
}

FileStatus nine(int n) { return FileStatus::error(static_cast<std::uint8_t>(n)); }

// A file of ours with n records KEYnn.
void build(const DosNames& names, const std::string& name, int n, std::size_t len = kLen) {
  IndexedFile f(names, len, 2, 5);
  ASSERT_EQ(show(f.open(name, OpenMode::Output)), "00");
  for (int i = 0; i < n; ++i) {
    char key[8];
    std::snprintf(key, sizeof key, "K%04d", i);
    std::string r = rec(key, "body");
    r.resize(len, ' ');
    ASSERT_EQ(show(f.write(r.data())), "00");
  }
  ASSERT_EQ(show(f.close()), "00");
}

// Runs SQL on the file through a connection of its own.
void sql(const std::string& file, const std::string& text) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// ---- The status of each call, in one run of opens, reads, writes and rewrites -------------

TEST_F(IndexedDir, EveryCallLeavesItsStatus) {
  IndexedFile f(names_, kLen, 2, 5);
  enum Op { Open, Close, Read, Write, Rewrite };
  struct Step {
    Op op;
    OpenMode mode;
    std::string record;
    const char* want;
    std::string wantRecord;  // after a read, when not empty
  };
  const OpenMode I = OpenMode::Input, O = OpenMode::Output, IO = OpenMode::InputOutput;
  std::vector<Step> steps = {
      {Read, I, rec("AAAAA"), "9/2", ""},
      {Write, I, rec("AAAAA"), "9/2", ""},
      {Rewrite, I, rec("AAAAA"), "9/2", ""},
      {Close, I, "", "9/2", ""},
      {Open, I, "", "35", ""},   // no such file
      {Open, IO, "", "35", ""},
      {Open, O, "", "00", ""},   // creates it
      {Open, I, "", "41", ""},   // already open
      {Write, O, rec("AAAAA", "one"), "00", ""},
      {Write, O, rec("AAAAA", "again"), "22", ""},
      {Write, O, rec("BBBBB", "two"), "00", ""},
      {Read, O, rec("AAAAA"), "47", ""},
      {Rewrite, O, rec("AAAAA"), "49", ""},
      {Close, O, "", "00", ""},
      {Open, I, "", "00", ""},
      {Read, I, rec("AAAAA", "xxxxxxxxxxx"), "00", rec("AAAAA", "one")},
      {Read, I, rec("CCCCC", "kept"), "23", rec("CCCCC", "kept")},  // not found: area unchanged
      {Write, I, rec("CCCCC"), "48", ""},
      {Rewrite, I, rec("AAAAA"), "49", ""},
      {Close, I, "", "00", ""},
      {Open, IO, "", "00", ""},
      {Rewrite, IO, rec("CCCCC", "none"), "23", ""},
      {Rewrite, IO, rec("AAAAA", "changed"), "00", ""},
      {Write, IO, rec("CCCCC", "three"), "00", ""},
      {Read, IO, rec("AAAAA"), "00", rec("AAAAA", "changed")},
      {Read, IO, rec("CCCCC"), "00", rec("CCCCC", "three")},
      {Close, IO, "", "00", ""},
      {Open, O, "", "00", ""},  // output empties a file of ours
      {Close, O, "", "00", ""},
      {Open, I, "", "00", ""},
      {Read, I, rec("AAAAA"), "23", ""},
      {Close, I, "", "00", ""},
  };
  int n = 0;
  for (auto& s : steps) {
    ++n;
    FileStatus got;
    switch (s.op) {
      case Open: got = f.open("DATA.IDX", s.mode); break;
      case Close: got = f.close(); break;
      case Read: got = f.read(s.record.data()); break;
      case Write: got = f.write(s.record.data()); break;
      case Rewrite: got = f.rewrite(s.record.data()); break;
    }
    EXPECT_EQ(show(got), s.want) << "step " << n;
    if (!s.wantRecord.empty()) {
      EXPECT_EQ(s.record, s.wantRecord) << "step " << n;
    }
  }
}

TEST_F(IndexedDir, NamesAreDosNamesTakenToTheirFirstSpace) {
  build(names_, "PARAMET", 3);
  IndexedFile f(names_, kLen, 2, 5);
  EXPECT_EQ(show(f.open("c:\\paramet                      ", OpenMode::Input)), "00");
  std::string r = rec("K0001");
  EXPECT_EQ(show(f.read(r.data())), "00");
  EXPECT_EQ(show(f.close()), "00");
  fs::create_directory(path("sub"));
  fs::current_path(path("sub"));
  EXPECT_EQ(show(f.open("..\\Paramet", OpenMode::Input)), "00");
}

TEST_F(IndexedDir, OutputIntoAMissingDirectoryCannotCreate) {
  IndexedFile f(names_, kLen, 2, 5);
  EXPECT_EQ(show(f.open("NODIR\\X", OpenMode::Output)), "30");
  EXPECT_FALSE(f.isOpen());
  EXPECT_EQ(show(f.open("Q:\\X", OpenMode::Output)), "30");  // unmapped drive
  EXPECT_EQ(show(f.open("Q:\\X", OpenMode::Input)), "35");
}

TEST_F(IndexedDir, KeyIsTakenAtItsOffsetAndTheRestComesFromTheFile) {
  IndexedFile f(names_, kLen, 2, 5);
  ASSERT_EQ(show(f.open("H", OpenMode::Output)), "00");
  std::string a = "ABKEY01234567890123";
  a.resize(kLen, 'z');
  ASSERT_EQ(show(f.write(a.data())), "00");
  ASSERT_EQ(show(f.close()), "00");
  ASSERT_EQ(show(f.open("H", OpenMode::Input)), "00");
  std::string q = "--KEY01-------------";
  EXPECT_EQ(show(f.read(q.data())), "00");
  EXPECT_EQ(q, a);
}

// ---- Files that are not ours --------------------------------------------------------------

TEST_F(IndexedDir, FilesNotOursAreReportedAndNeverOverwritten) {
  put("TEXT.DAT", "Este es un archivo de texto, no un archivo indexado.\n");
  sql(path("FOREIGN.DB"), "CREATE TABLE clientes (codigo TEXT, nombre TEXT); INSERT INTO clientes VALUES ('1', 'x');");
  build(names_, "WRONGLEN", 2, kLen + 1);
  ASSERT_EQ(::mkfifo(path("TUBO").c_str(), 0666), 0);
  const std::string textBefore = slurp("TEXT.DAT");
  const std::string foreignBefore = slurp("FOREIGN.DB");

  struct Case {
    const char* name;
    OpenMode mode;
  } cases[] = {
      {"TEXT.DAT", OpenMode::Input},   {"TEXT.DAT", OpenMode::InputOutput},   {"TEXT.DAT", OpenMode::Output},
      {"FOREIGN.DB", OpenMode::Input}, {"FOREIGN.DB", OpenMode::InputOutput}, {"FOREIGN.DB", OpenMode::Output},
      {"WRONGLEN", OpenMode::Input},   {"WRONGLEN", OpenMode::InputOutput},
      {"TUBO", OpenMode::Input},       {"TUBO", OpenMode::InputOutput},       {"TUBO", OpenMode::Output},
  };
  for (const auto& c : cases) {
    IndexedFile f(names_, kLen, 2, 5);
    std::string status;
    test::withoutWaiting([&] { status = show(f.open(c.name, c.mode)); return 0; }, {path("TUBO")});
    EXPECT_EQ(status, "9/180") << c.name << " mode " << static_cast<int>(c.mode);
    EXPECT_FALSE(f.isOpen());
  }
  EXPECT_TRUE(fs::is_fifo(path("TUBO")));
  EXPECT_EQ(slurp("TEXT.DAT"), textBefore);
  EXPECT_EQ(slurp("FOREIGN.DB"), foreignBefore);
  EXPECT_FALSE(fs::exists(path("TEXT.DAT-journal")));
}

// A file made by an open for output appears whole: another process that opens it for input
// while it is being made finds it missing ("35") or finds it ready, never a file with no
// tables in it (9/180), as two shells that start together on an installation without its
// help file do.
TEST_F(IndexedDir, ANewFileIsNeverSeenHalfMade) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    fs::remove(path("NUEVO"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t reader = ::fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
      IndexedFile f(names_, kLen, 2, 5);
      char c = 'r';
      (void)!::write(ready[1], &c, 1);
      for (;;) {
        const FileStatus st = f.open("NUEVO", OpenMode::Input);
        if (st.ok()) ::_exit(0);
        if (show(st) != "35") ::_exit(1);
      }
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    {
      IndexedFile f(names_, kLen, 2, 5);
      EXPECT_EQ(show(f.open("NUEVO", OpenMode::Output)), "00");
      std::string r = rec("K0000");
      EXPECT_EQ(show(f.write(r.data())), "00");
    }
    int status = 0;
    ::waitpid(reader, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader found the file half made";
  }
  // Nothing of the making is left beside the file.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"NUEVO"}));
}

TEST_F(IndexedDir, OutputRemakesAFileOfOursWithAnotherLayoutAndTakesAnEmptyFile) {
  build(names_, "WRONGLEN", 2, kLen + 1);
  put("EMPTY", "");
  for (const char* name : {"WRONGLEN", "EMPTY"}) {
    IndexedFile f(names_, kLen, 2, 5);
    ASSERT_EQ(show(f.open(name, OpenMode::Output)), "00") << name;
    std::string r = rec("NEWKY");
    EXPECT_EQ(show(f.write(r.data())), "00");
    EXPECT_EQ(show(f.close()), "00");
    EXPECT_EQ(show(f.open(name, OpenMode::Input)), "00") << name;
  }
  IndexedFile f(names_, kLen, 2, 5);
  put("EMPTY2", "");
  EXPECT_EQ(show(f.open("EMPTY2", OpenMode::Input)), "9/180");
}

// ---- Damaged files -------------------------------------------------------------------------

TEST_F(IndexedDir, DamagedPagesAreADamagedIndex) {
  build(names_, "BIG", 600);
  // Overwrite every page after the first three (schema, layout, index root) with noise.
  std::string bytes = slurp("BIG");
  ASSERT_GT(bytes.size(), 4096u * 6);
  for (std::size_t i = 4096 * 3; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  put("BIG", bytes);
  IndexedFile f(names_, kLen, 2, 5);
  FileStatus s = f.open("BIG", OpenMode::Input);
  if (s.ok()) {
    std::set<std::string> seen;
    for (int i = 0; i < 600; i += 37) {
      char key[8];
      std::snprintf(key, sizeof key, "K%04d", i);
      std::string r = rec(key);
      seen.insert(show(f.read(r.data())));
    }
    EXPECT_TRUE(seen.count("9/41")) << "no read saw the damage";
    for (const auto& x : seen) EXPECT_TRUE(x == "9/41" || x == "00" || x == "23") << x;
  } else {
    EXPECT_EQ(show(s), "9/41");
  }
}

TEST_F(IndexedDir, DamagedRecordsAreDataErrors) {
  build(names_, "F", 3);
  // A record filed under another key, and one of the wrong length (check switched off, as an
  // administrator's tool could do).
  sql(path("F"),
      "UPDATE records SET key = CAST('K0009' AS BLOB) WHERE key = CAST('K0001' AS BLOB);"
      "PRAGMA ignore_check_constraints = ON;"
      "UPDATE records SET record = CAST('short' AS BLOB) WHERE key = CAST('K0002' AS BLOB);");
  IndexedFile f(names_, kLen, 2, 5);
  ASSERT_EQ(show(f.open("F", OpenMode::Input)), "00");
  struct Case {
    const char* key;
    const char* want;
  } cases[] = {{"K0000", "00"}, {"K0009", "9/43"}, {"K0002", "9/43"}, {"K0001", "23"}};
  for (const auto& c : cases) {
    std::string r = rec(c.key, "mine");
    EXPECT_EQ(show(f.read(r.data())), c.want) << c.key;
    if (std::string(c.want) != "00") {
      EXPECT_EQ(r, rec(c.key, "mine")) << "area changed on failure";
    }
  }
}

// ---- Locks -----------------------------------------------------------------------------------

TEST_F(IndexedDir, LocksOfAnotherConnection) {
  build(names_, "L", 2);
  IndexedFile f(names_, kLen, 2, 5);
  ASSERT_EQ(show(f.open("L", OpenMode::InputOutput)), "00");
  f.setLockWait(50);

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path("L").c_str(), &other), SQLITE_OK);

  // A writer that has not committed yet: reads go on with what is committed, writes wait.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM records;", nullptr, nullptr, nullptr), SQLITE_OK);
  std::string r = rec("K0000");
  EXPECT_EQ(show(f.read(r.data())), "00");
  std::string w = rec("NEW01");
  EXPECT_EQ(show(f.write(w.data())), "9/68");
  EXPECT_EQ(show(f.rewrite(r.data())), "9/68");

  // A writer that holds the whole file: reads wait, and so does an open.
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(show(f.read(r.data())), "9/68");
  IndexedFile g(names_, kLen, 2, 5);
  g.setLockWait(50);
  EXPECT_EQ(show(g.open("L", OpenMode::Input)), "9/65");
  EXPECT_EQ(show(g.open("L", OpenMode::Output)), "9/65");
  EXPECT_FALSE(g.isOpen());

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_EQ(show(f.write(w.data())), "00");
  EXPECT_EQ(show(f.read(r.data())), "00");
  EXPECT_EQ(show(g.open("L", OpenMode::Input)), "00");
}

TEST_F(IndexedDir, AWriteInsideAReadBatchIsCommittedWhenItReturns) {
  build(names_, "B", 3);
  IndexedFile f(names_, kLen, 2, 5);
  ASSERT_EQ(show(f.open("B", OpenMode::InputOutput)), "00");
  f.beginReadBatch();
  std::string r = rec("K0001");
  EXPECT_EQ(show(f.read(r.data())), "00");
  std::string w = rec("NEW01", "batch");
  EXPECT_EQ(show(f.write(w.data())), "00");
  {
    IndexedFile g(names_, kLen, 2, 5);
    ASSERT_EQ(show(g.open("B", OpenMode::Input)), "00");
    std::string q = rec("NEW01");
    EXPECT_EQ(show(g.read(q.data())), "00") << "the write was not committed";
  }
  EXPECT_EQ(show(f.read(r.data())), "00");
  f.endReadBatch();
  EXPECT_EQ(show(f.close()), "00");
}

// Another process's lock that is let go within the wait: every kind of call waits it out
// and succeeds, and nothing the other writer did without committing is seen.
TEST_F(IndexedDir, ALockOfASecondIsWaitedOutByEveryCall) {
  build(names_, "W", 2);
  struct Case {
    const char* name;
    std::function<FileStatus(IndexedFile&)> call;
  };
  const std::vector<Case> cases = {
      {"open for input", [](IndexedFile& f) { return f.open("W", OpenMode::Input); }},
      {"open for input-output", [](IndexedFile& f) { return f.open("W", OpenMode::InputOutput); }},
      {"read",
       [](IndexedFile& f) {
         std::string r = rec("K0001");
         return f.read(r.data());
       }},
      {"write",
       [](IndexedFile& f) {
         std::string r = rec("NEW01", "nuevo");
         return f.write(r.data());
       }},
      {"rewrite",
       [](IndexedFile& f) {
         std::string r = rec("K0000", "cambiado");
         return f.rewrite(r.data());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IndexedFile f(names_, kLen, 2, 5);
    const bool fileOpenFirst = std::string(c.name).rfind("open", 0) != 0;
    if (fileOpenFirst) ASSERT_EQ(show(f.open("W", OpenMode::InputOutput)), "00");
    test::OtherWriter other(path("W"));
    other.releaseAfter(1000);
    EXPECT_EQ(show(c.call(f)), "00");
    other.release();
  }
  IndexedFile f(names_, kLen, 2, 5);
  ASSERT_EQ(show(f.open("W", OpenMode::Input)), "00");
  std::string r = rec("K0000");
  EXPECT_EQ(show(f.read(r.data())), "00");
  EXPECT_EQ(r, rec("K0000", "cambiado"));
  r = rec("K0001");
  EXPECT_EQ(show(f.read(r.data())), "00");
  r = rec("NEW01");
  EXPECT_EQ(show(f.read(r.data())), "00");
}

// A lock held longer than the wait: the file and the record are reported busy, the calls
// come back, and the parent writes once the other process has let go.
TEST_F(IndexedDir, ALockHeldPastTheWaitIsReportedBusy) {
  build(names_, "P", 2);
  IndexedFile f(names_, kLen, 2, 5);
  ASSERT_EQ(show(f.open("P", OpenMode::InputOutput)), "00");
  f.setLockWait(200);
  test::OtherWriter other(path("P"));
  std::string r = rec("K0000");
  std::string w = rec("NEW01");
  EXPECT_EQ(show(f.read(r.data())), "9/68");
  EXPECT_EQ(show(f.write(w.data())), "9/68");
  EXPECT_EQ(show(f.rewrite(r.data())), "9/68");
  IndexedFile g(names_, kLen, 2, 5);
  g.setLockWait(200);
  EXPECT_EQ(show(g.open("P", OpenMode::Input)), "9/65");
  EXPECT_EQ(show(g.open("P", OpenMode::Output)), "9/65");
  other.release();
  EXPECT_EQ(show(f.write(w.data())), "00");
  EXPECT_EQ(show(f.read(r.data())), "00");
  EXPECT_EQ(show(g.open("P", OpenMode::Input)), "00");
}

// A call that waits for another process's lock tells its notice once it has waited a while,
// with the status it would report, and again when it ends; here the other process lets go
// when told, so the call succeeds. A call that meets no lock tells nothing.
TEST_F(IndexedDir, ALongWaitIsToldAndSoIsItsEnd) {
  build(names_, "N", 2);
  struct Case {
    const char* name;
    bool openFirst;
    std::function<FileStatus(IndexedFile&)> call;
    const char* busy;
  };
  const std::vector<Case> cases = {
      {"open", false, [](IndexedFile& f) { return f.open("N", OpenMode::Input); }, "9/65"},
      {"read", true,
       [](IndexedFile& f) {
         std::string r = rec("K0001");
         return f.read(r.data());
       },
       "9/68"},
      {"write", true,
       [](IndexedFile& f) {
         std::string r = rec("NEW01");
         return f.write(r.data());
       },
       "9/68"},
      {"read batch", true,
       [](IndexedFile& f) {
         f.beginReadBatch();
         std::string r = rec("K0000");
         const FileStatus st = f.read(r.data());
         f.endReadBatch();
         return st;
       },
       "9/68"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IndexedFile f(names_, kLen, 2, 5);
    if (c.openFirst) ASSERT_EQ(show(f.open("N", OpenMode::InputOutput)), "00");
    std::optional<test::OtherWriter> other(std::in_place, path("N"));
    std::vector<std::string> told;
    f.setLockWaitNotice([&](bool waiting, const FileStatus& busy) {
      told.push_back((waiting ? "waits " : "ends ") + show(busy));
      if (waiting) other->releaseAfter(0);
    });
    EXPECT_EQ(show(c.call(f)), "00");
    EXPECT_EQ(told, (std::vector<std::string>{std::string("waits ") + c.busy, std::string("ends ") + c.busy}));
    other.reset();
    told.clear();
    c.call(f);
    EXPECT_TRUE(told.empty());
  }
}

// A writer killed at a random moment of a loop of writes: every write it had been told was
// done is there afterwards, and the file opens for input (the journal of the write that was
// cut off is rolled back).
TEST_F(IndexedDir, AKilledWriterLosesNoCommittedRecord) {
  build(names_, "K", 0);
  for (int round = 0; round < 3; ++round) {
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(acks[0]);
      IndexedFile w(names_, kLen, 2, 5);
      if (!w.open("K", OpenMode::InputOutput).ok()) ::_exit(1);
      for (int i = 0;; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "%d%04d", round, i % 10000);
        std::string r = rec(key, "written");
        if (!w.write(r.data()).ok()) ::_exit(2);
        if (::write(acks[1], &i, sizeof i) != sizeof i) ::_exit(3);
      }
    }
    ::close(acks[1]);
    int last = -1, i = 0;
    while (last < 40 + round * 25 && ::read(acks[0], &i, sizeof i) == sizeof i) last = i;
    ::kill(pid, SIGKILL);
    while (::read(acks[0], &i, sizeof i) == sizeof i) last = i;  // acks sent before the kill
    ::close(acks[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;

    IndexedFile f(names_, kLen, 2, 5);
    ASSERT_EQ(show(f.open("K", OpenMode::Input)), "00") << "round " << round;
    for (int k = 0; k <= last; ++k) {
      char key[8];
      std::snprintf(key, sizeof key, "%d%04d", round, k);
      std::string r = rec(key);
      ASSERT_EQ(show(f.read(r.data())), "00") << "round " << round << " record " << k << " of " << last;
      ASSERT_EQ(r, rec(key, "written"));
    }
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path("K").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// A writer that dies with a large change half written leaves its journal behind; the next
// open for input rolls it back and reads what was committed.
TEST_F(IndexedDir, AJournalLeftByADeadWriterIsRolledBackOnInputOpen) {
  build(names_, "J", 5);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path("J").c_str(), &db);
    // A tiny cache makes the change reach the file before its commit.
    sqlite3_exec(db,
                 "PRAGMA cache_size = 1; BEGIN; DELETE FROM records;"
                 "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 3000) "
                 "INSERT INTO records SELECT CAST(printf('X%04d', i) AS BLOB), zeroblob(20) FROM c;",
                 nullptr, nullptr, nullptr);
    ::_exit(0);  // no commit, no close
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(fs::exists(path("J-journal"))) << "no journal was left to roll back";
  IndexedFile f(names_, kLen, 2, 5);
  ASSERT_EQ(show(f.open("J", OpenMode::Input)), "00");
  for (const char* key : {"K0000", "K0004"}) {
    std::string r = rec(key);
    EXPECT_EQ(show(f.read(r.data())), "00") << key;
    EXPECT_EQ(r, rec(key, "body"));
  }
  std::string x = rec("X0001");
  EXPECT_EQ(show(f.read(x.data())), "23");
  std::string w = rec("NEW01");
  EXPECT_EQ(show(f.write(w.data())), "48");
}

// On a small file system of its own (a private mount; skipped where that is not allowed) a
// loop of writes ends with the disk-full status, and every record written before is there.
TEST_F(IndexedDir, AFullDiskIsReportedAndEarlierRecordsStay) {
  fs::create_directory(path("small"));
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    if (::mount("tmpfs", path("small").c_str(), "tmpfs", 0, "size=96k") != 0) ::_exit(77);
    IndexedFile f(names_, 200, 0, 8);
    if (!f.open("small\\FULL", OpenMode::Output).ok()) ::_exit(10);
    int written = 0;
    FileStatus s;
    for (int i = 0; i < 100000; ++i) {
      std::string r(200, 'x');
      std::snprintf(r.data(), 9, "%08d", i);
      r[8] = 'x';
      s = f.write(r.data());
      if (!s.ok()) break;
      ++written;
    }
    if (s.ok()) ::_exit(11);
    f.close();
    if (!f.open("small\\FULL", OpenMode::Input).ok()) ::_exit(12);
    for (int i = 0; i < written; ++i) {
      std::string r(200, ' ');
      std::snprintf(r.data(), 9, "%08d", i);
      if (!f.read(r.data()).ok()) ::_exit(13);
    }
    ::_exit(s.first() == '9' ? static_cast<unsigned char>(s.c[1]) : 14);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount here";
  EXPECT_EQ(WEXITSTATUS(status), 7) << "7 is disk full; 10-14 mark the step that failed";
}

}  // namespace
}  // namespace vantm
