// The byte-stream and directory routines: handles, reads and writes at offsets, the
// existence check with its details, the copy, and the current drive and directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files.h"
#include "support/processes.h"
#include "text.h"

namespace vantm {
namespace {

namespace fs = std::filesystem;

class ByteFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vantm-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = fs::canonical(tmpl);
    old_ = fs::current_path();
    fs::current_path(dir_);
    names_.mapDrive('C', dir_.string());
  }
  void TearDown() override {
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(dir_, ec);
  }
  std::string slurp(const std::string& rel) const {
    std::ifstream f(dir_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void put(const std::string& rel, const std::string& bytes) const { std::ofstream(dir_ / rel, std::ios::binary) << bytes; }

  // The entries of the directory, sorted.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
  fs::path old_;
  DosNames names_;
  ByteFiles files_{names_};
};

TEST_F(ByteFilesTest, CreateWriteAndReadAtOffsets) {
  FileHandle h = kNoHandle;
  ASSERT_EQ(files_.createFile("SCREN000.VMM    ", 3, 0, 0, h), 0);
  EXPECT_NE(h, kNoHandle);
  // Records of 1920 bytes at k * 1920, written out of order, and one far past 4 GiB.
  std::string a(1920, 'a'), b(1920, 'b');
  EXPECT_EQ(files_.writeFile(h, 3 * 1920, 1920, 0, b.data()), 0);
  EXPECT_EQ(files_.writeFile(h, 0, 1920, 0, a.data()), 0);
  const std::uint64_t far = (std::uint64_t{5} << 30) + 7;
  EXPECT_EQ(files_.writeFile(h, far, 3, 0, "xyz"), 0);
  std::string got(1920, '?');
  EXPECT_EQ(files_.readFile(h, 3 * 1920, 1920, 0, got.data()), 0);
  EXPECT_EQ(got, b);
  EXPECT_EQ(files_.readFile(h, 0, 1920, 0, got.data()), 0);
  EXPECT_EQ(got, a);
  char three[3];
  EXPECT_EQ(files_.readFile(h, far, 3, 0, three), 0);
  EXPECT_EQ(std::string(three, 3), "xyz");
  // Past the end: what is there is read and the call says so.
  char tail[5] = {'.', '.', '.', '.', '.'};
  EXPECT_EQ(files_.readFile(h, far + 1, 5, 0, tail), kFileEndOfFile);
  EXPECT_EQ(std::string(tail, 5), "yz...");
  EXPECT_EQ(files_.closeFile(h), 0);
  EXPECT_EQ(fs::file_size(dir_ / "SCREN000.VMM"), far + 3);
}

TEST_F(ByteFilesTest, AccessModesAndHandles) {
  put("data.bin", "0123456789");
  struct Case {
    std::uint8_t access;
    int open;       // result of the open
    bool canRead;
    bool canWrite;
  } cases[] = {{1, 0, true, false}, {2, 0, false, true}, {3, 0, true, true}, {0, kFileBadArgument, false, false},
               {4, kFileBadArgument, false, false}};
  for (const auto& c : cases) {
    FileHandle h = kNoHandle;
    EXPECT_EQ(files_.openFile("DATA.BIN", c.access, 0, 0, h), c.open) << int(c.access);
    if (c.open != 0) {
      EXPECT_EQ(h, kNoHandle);
      continue;
    }
    char buf[2];
    EXPECT_EQ(files_.readFile(h, 2, 2, 0, buf) == 0, c.canRead) << int(c.access);
    EXPECT_EQ(files_.writeFile(h, 8, 2, 0, "ab") == 0, c.canWrite) << int(c.access);
    EXPECT_EQ(files_.closeFile(h), 0);
    EXPECT_NE(files_.closeFile(h), 0) << "a closed handle is unknown";
    EXPECT_NE(files_.readFile(h, 0, 1, 0, buf), 0);
  }
  EXPECT_EQ(slurp("data.bin"), "01234567ab");

  // A missing file or a directory does not open, and the handle stays as it was.
  FileHandle h = kNoHandle;
  EXPECT_EQ(files_.openFile("NONE.DAT", 3, 0, 0, h), kFileNotFound);
  fs::create_directory(dir_ / "sub");
  EXPECT_NE(files_.openFile("SUB", 1, 0, 0, h), 0);
  EXPECT_EQ(files_.openFile("Q:\\X", 1, 0, 0, h), kFileNotFound);
  EXPECT_NE(files_.createFile("Q:\\X", 3, 0, 0, h), 0);
  EXPECT_EQ(h, kNoHandle);
  EXPECT_NE(files_.writeFile(kNoHandle, 0, 1, 0, "x"), 0);
}

TEST_F(ByteFilesTest, CreateEmptiesAnExistingFileAndHandlesDiffer) {
  put("W.VMM", std::string(5000, 'z'));
  FileHandle h1 = kNoHandle, h2 = kNoHandle;
  ASSERT_EQ(files_.createFile("w.vmm", 3, 0, 0, h1), 0);
  EXPECT_EQ(fs::file_size(dir_ / "W.VMM"), 0u);
  ASSERT_EQ(files_.openFile("W.VMM", 3, 0, 0, h2), 0);
  EXPECT_NE(h1, h2);
  EXPECT_NE(h2, kNoHandle);
  EXPECT_EQ(files_.closeFile(h1), 0);
  EXPECT_EQ(files_.closeFile(h2), 0);
}

// The window file's create: a file that another shell made since it was looked for keeps
// every byte; a missing one is made.
TEST_F(ByteFilesTest, OpenOrCreateNeverEmptiesAFile) {
  put("TAKEN.VMM", std::string(3840, 'o'));
  FileHandle h = kNoHandle;
  ASSERT_EQ(files_.openOrCreateFile("taken.vmm", h), 0);
  EXPECT_EQ(slurp("TAKEN.VMM"), std::string(3840, 'o'));
  std::string got(4, '?');
  EXPECT_EQ(files_.readFile(h, 3836, 4, 0, got.data()), 0);
  EXPECT_EQ(got, "oooo");
  EXPECT_EQ(files_.closeFile(h), 0);
  h = kNoHandle;
  ASSERT_EQ(files_.openOrCreateFile("NEW.VMM", h), 0);
  EXPECT_EQ(files_.writeFile(h, 0, 3, 0, "abc"), 0);
  EXPECT_EQ(files_.closeFile(h), 0);
  EXPECT_EQ(slurp("NEW.VMM"), "abc");
}

TEST_F(ByteFilesTest, CheckFileExistGivesSizeAndDate) {
  put("HELP.DAT", std::string(70000, 'h'));
  struct timespec times[2] = {};
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 31;
  tm.tm_hour = 23;
  tm.tm_min = 58;
  tm.tm_sec = 7;
  tm.tm_isdst = -1;
  times[0].tv_sec = times[1].tv_sec = std::mktime(&tm);
  times[1].tv_nsec = 420000000;
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / "HELP.DAT").c_str(), times, 0), 0);

  char d[16] = {};
  EXPECT_EQ(files_.checkFileExist("help.dat                ", d), 0);
  EXPECT_EQ(std::string(d, 8), std::string("\0\0\0\0\0\x01\x11\x70", 8));  // 70000
  EXPECT_EQ(d[8], 31);
  EXPECT_EQ(d[9], 12);
  EXPECT_EQ(getBE(d + 10, 2), 2026u);
  EXPECT_EQ(d[12], 23);
  EXPECT_EQ(d[13], 58);
  EXPECT_EQ(d[14], 7);
  EXPECT_EQ(d[15], 42);

  EXPECT_NE(files_.checkFileExist("MISSING.DAT", d), 0);
  EXPECT_NE(files_.checkFileExist("        ", d), 0);
  fs::create_directory(dir_ / "SCREN000.VMM");
  EXPECT_EQ(files_.checkFileExist("SCREN000.VMM", nullptr), 0) << "a directory exists too";
}

TEST_F(ByteFilesTest, CopyFile) {
  put("VENTAS.DAT", "datos de ventas");
  put("OLD.DAT", "un contenido anterior mucho mas largo");
  ASSERT_EQ(::link((dir_ / "VENTAS.DAT").c_str(), (dir_ / "LINKED.DAT").c_str()), 0);
  struct Case {
    const char* from;
    const char* to;
    bool ok;
  } cases[] = {
      {"ventas.dat", "COPIA.DAT", true},    // a new target
      {"VENTAS.DAT", "old.dat", true},      // overwrites a longer one entirely
      {"NADA.DAT", "OTRO.DAT", false},      // missing source: nothing made
      {"VENTAS.DAT", "Ventas.Dat", false},  // itself under another spelling
      {"VENTAS.DAT", "LINKED.DAT", false},  // itself through a link
      {"VENTAS.DAT", "NODIR\\X.DAT", false},
      {"VENTAS.DAT", "        ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(files_.copyFile(c.from, c.to) == 0, c.ok) << c.from << " -> " << c.to;
  EXPECT_EQ(slurp("COPIA.DAT"), "datos de ventas");
  EXPECT_EQ(slurp("OLD.DAT"), "datos de ventas");
  EXPECT_FALSE(fs::exists(dir_ / "OTRO.DAT"));
  EXPECT_EQ(slurp("VENTAS.DAT"), "datos de ventas");
  // A large file is copied whole.
  std::string big(300000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31);
  put("BIG.DAT", big);
  EXPECT_EQ(files_.copyFile("BIG.DAT", "BIG2.DAT"), 0);
  EXPECT_EQ(slurp("BIG2.DAT"), big);
}

TEST_F(ByteFilesTest, DriveAndDirectories) {
  char letter = ' ';
  EXPECT_EQ(files_.readDrive(letter), 0);
  EXPECT_EQ(letter, 'C');

  EXPECT_EQ(files_.createDir("DATOS   "), 0);
  EXPECT_NE(files_.createDir("datos"), 0) << "exists already";
  EXPECT_EQ(files_.changeDir("datos"), 0);  // any case
  EXPECT_EQ(files_.createDir("2026"), 0);
  EXPECT_EQ(files_.changeDir("2026"), 0);
  char dir[40];
  EXPECT_EQ(files_.readDir(dir, 40), 0);
  EXPECT_EQ(std::string(dir, 40), "DATOS\\2026" + std::string(30, ' '));
  // Longer than the field: its end, never a false root.
  char small[5] = {'k', 'e', 'e', 'p', '!'};
  EXPECT_EQ(files_.readDir(small, 5), 0);
  EXPECT_EQ(std::string(small, 5), "\\2026");

  // The text read is what a change of directory takes back.
  EXPECT_EQ(files_.changeDir("\\"), 0);
  EXPECT_EQ(files_.changeDir(std::string(dir, 40)), 0);
  EXPECT_EQ(fs::current_path(), dir_ / "DATOS" / "2026");
  EXPECT_EQ(files_.changeDir("..\\.."), 0);
  EXPECT_EQ(fs::current_path(), dir_);
  EXPECT_EQ(files_.readDir(dir, 40), 0);
  EXPECT_EQ(std::string(dir, 40), std::string(40, ' '));

  EXPECT_NE(files_.deleteDir("DATOS"), 0) << "not empty";
  EXPECT_EQ(files_.deleteDir("datos\\2026"), 0);
  EXPECT_EQ(files_.deleteDir("DATOS"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "DATOS"));
  EXPECT_NE(files_.deleteDir("DATOS"), 0);
  EXPECT_NE(files_.changeDir("NOWHERE"), 0);
  EXPECT_NE(files_.changeDir("        "), 0);
  EXPECT_NE(files_.createDir("Q:\\X"), 0);
  EXPECT_EQ(fs::current_path(), dir_);
}

TEST_F(ByteFilesTest, NamesThatAreNoRegularFileAreRefusedWithoutWaiting) {
  put("PLAIN.TXT", "contenido");
  put("OLD.TXT", "anterior");
  ASSERT_EQ(::mkfifo((dir_ / "TUBO").c_str(), 0666), 0);
  fs::create_directory(dir_ / "CARPETA");
  fs::create_symlink("/dev/null", dir_ / "NULO");  // a device under a name of the drive
  struct Case {
    const char* what;
    std::function<int(ByteFiles&, const char* name)> call;
  } calls[] = {
      {"copy from", [](ByteFiles& f, const char* n) { return f.copyFile(n, "OUT.TXT"); }},
      {"copy onto", [](ByteFiles& f, const char* n) { return f.copyFile("PLAIN.TXT", n); }},
      {"open for reading", [](ByteFiles& f, const char* n) { FileHandle h = kNoHandle; return f.openFile(n, 1, 0, 0, h); }},
      {"open for writing", [](ByteFiles& f, const char* n) { FileHandle h = kNoHandle; return f.openFile(n, 2, 0, 0, h); }},
      {"create", [](ByteFiles& f, const char* n) { FileHandle h = kNoHandle; return f.createFile(n, 3, 0, 0, h); }},
      {"open or create", [](ByteFiles& f, const char* n) { FileHandle h = kNoHandle; return f.openOrCreateFile(n, h); }},
  };
  for (const char* name : {"tubo", "CARPETA", "NULO"}) {
    for (const auto& c : calls) {
      SCOPED_TRACE(std::string(c.what) + " " + name);
      EXPECT_EQ(test::withoutWaiting([&] { return c.call(files_, name); }, {dir_ / "TUBO"}), kFileNotPlain);
    }
  }
  EXPECT_FALSE(fs::exists(dir_ / "OUT.TXT"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "TUBO"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"CARPETA", "NULO", "OLD.TXT", "PLAIN.TXT", "TUBO"}));
}

TEST_F(ByteFilesTest, CopyThatRunsOutOfRoomLeavesTheTargetAsItWas) {
  const std::string big(256 * 1024, 'n');
  put("NUEVO.DAT", big);
  put("DESTINO.DAT", "el contenido que habia");
  // In a child process: files may grow to 64 KiB only, and the signal of a write past that
  // is ignored, so the write fails as on a full disk.
  const pid_t pid = test::inChild([this] {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    return files_.copyFile("NUEVO.DAT", "DESTINO.DAT");
  });
  EXPECT_EQ(test::exitCodeOf(pid), kFileNoSpace);
  EXPECT_EQ(slurp("DESTINO.DAT"), "el contenido que habia");
  EXPECT_EQ(entries(), (std::vector<std::string>{"DESTINO.DAT", "NUEVO.DAT"}));  // nothing half-made left
}

TEST_F(ByteFilesTest, CopyReplacesTheTargetWholeKeepingItsPermissionsAndLinks) {
  put("VENTAS.DAT", "datos nuevos");
  put("VIEJO.DAT", "datos viejos, mas largos que los nuevos");
  fs::permissions(dir_ / "VIEJO.DAT", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_directory(dir_ / "REAL");
  put("REAL/APUNTADO.DAT", "el de antes");
  fs::create_symlink("REAL/APUNTADO.DAT", dir_ / "ENLACE.DAT");

  EXPECT_EQ(files_.copyFile("VENTAS.DAT", "VIEJO.DAT"), 0);
  EXPECT_EQ(slurp("VIEJO.DAT"), "datos nuevos");
  EXPECT_EQ(fs::status(dir_ / "VIEJO.DAT").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Through a link the file it points to is replaced; the link stays a link.
  EXPECT_EQ(files_.copyFile("VENTAS.DAT", "ENLACE.DAT"), 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / "ENLACE.DAT"));
  EXPECT_EQ(slurp("REAL/APUNTADO.DAT"), "datos nuevos");
  EXPECT_EQ(entries(), (std::vector<std::string>{"ENLACE.DAT", "REAL", "VENTAS.DAT", "VIEJO.DAT"}));
}

TEST_F(ByteFilesTest, CopyNeverReplacesATargetTheUserMayNotWrite) {
  // The directory lets anyone make files: only the target's own permission may stop the copy.
  fs::permissions(dir_, fs::perms::all);
  put("VENTAS.DAT", "datos nuevos");
  put("PROTEGIDO.DAT", "guardado aparte");
  fs::permissions(dir_ / "PROTEGIDO.DAT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_symlink("PROTEGIDO.DAT", dir_ / "ENLACE.DAT");
  put("LIBRE.DAT", "se puede escribir");
  fs::permissions(dir_ / "LIBRE.DAT", fs::perms::all);
  struct Case {
    const char* target;
    int result;
  } cases[] = {
      {"PROTEGIDO.DAT", kFileDenied},
      {"enlace.dat", kFileDenied},  // the read-only file through a link
      {"LIBRE.DAT", kFileOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // As the superuser, the copy runs as a user without its privilege (it writes any file).
    const pid_t pid = test::inChild([&] {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 99;
      return files_.copyFile("VENTAS.DAT", c.target);
    });
    EXPECT_EQ(test::exitCodeOf(pid), c.result);
  }
  EXPECT_EQ(slurp("PROTEGIDO.DAT"), "guardado aparte");
  EXPECT_EQ(slurp("LIBRE.DAT"), "datos nuevos");
  EXPECT_TRUE(fs::is_symlink(dir_ / "ENLACE.DAT"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"ENLACE.DAT", "LIBRE.DAT", "PROTEGIDO.DAT", "VENTAS.DAT"}));
}

TEST_F(ByteFilesTest, DeleteNeverTakesTheDirectoryTheShellStandsInNorADrivesRoot) {
  fs::create_directories(dir_ / "A" / "B");
  fs::create_directories(dir_ / "d");
  names_.mapDrive('D', (dir_ / "d").string());
  struct Case {
    const char* cwd;  // below the drive's root
    const char* name;
    fs::path kept;    // still there afterwards
  } cases[] = {
      {"A/B", ".", dir_ / "A" / "B"},
      {"A/B", "..\\B", dir_ / "A" / "B"},
      {"A/B", "\\a\\b", dir_ / "A" / "B"},
      {"A", "..\\A", dir_ / "A"},     // a parent of the current directory
      {"A", "d:\\", dir_ / "d"},        // an empty drive: its root stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cwd) + " " + c.name);
    fs::remove_all(dir_ / "A" / "B");
    fs::create_directories(dir_ / "A" / "B");
    fs::current_path(dir_ / c.cwd);
    EXPECT_EQ(files_.deleteDir(c.name), kFileDenied);
    EXPECT_TRUE(fs::is_directory(c.kept));
    EXPECT_EQ(fs::current_path(), dir_ / c.cwd);
  }
  // Beside the current directory, an empty one goes.
  fs::current_path(dir_ / "A" / "B");
  fs::create_directory(dir_ / "A" / "C");
  EXPECT_EQ(files_.deleteDir("..\\c"), 0);
  EXPECT_FALSE(fs::exists(dir_ / "A" / "C"));
}

TEST_F(ByteFilesTest, DirectoryCallsNeverLeaveTheDrives) {
  // The shell stands in a directory that no drive holds: its root is no way out.
  fs::current_path(dir_);
  names_.mapDrive('C', (dir_ / "c").string());
  fs::create_directories(dir_ / "c" / "DATOS");
  for (const char* name : {"\\", "..", "\\tmp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files_.changeDir(name), kFileDenied);
    EXPECT_EQ(fs::current_path(), dir_);
  }
  EXPECT_EQ(files_.createDir("NUEVO"), kFileDenied);
  EXPECT_FALSE(fs::exists(dir_ / "NUEVO"));
  EXPECT_EQ(files_.changeDir("C:\\DATOS"), 0);
  EXPECT_EQ(fs::current_path(), dir_ / "c" / "DATOS");
  // Inside the drive "\\" and ".." stop at its root.
  EXPECT_EQ(files_.changeDir("..\\..\\.."), 0);
  EXPECT_EQ(fs::current_path(), dir_ / "c");
  EXPECT_EQ(files_.changeDir("\\"), 0);
  EXPECT_EQ(fs::current_path(), dir_ / "c");
}

}  // namespace
}  // namespace vantm
