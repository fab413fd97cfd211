// Byte-stream files, directories and DOS-style names.
//
// Names arrive space-filled and are taken up to the first space. A DOS name
// (C:\VANT\SIF\VANTM.SIF, ..\DATA\X.DAT, scren000.vmm) is resolved to a host path: the drive letter
// maps to a host directory (setting VANTM_DRIVE_<letter>; drive C defaults to the
// installation directory VANTM_HOME), "\" separates components, each component is matched
// case-insensitively against what exists, and a name without a drive is relative to the
// current directory.
//
// Resolution rules (the settings an installer gives):
// - VANTM_DRIVE_A .. VANTM_DRIVE_Z name the host directory of each drive letter. Drive C
//   defaults to $VANTM_HOME, else to the current directory when the program starts.
// - "X:" in front selects drive X; a drive without a mapping resolves under "/dev/null/", a
//   path that cannot exist, so every open, create or mkdir on it fails cleanly.
// - "\" and "/" both separate components; empty components and "." are skipped; ".." goes up
//   one component but never above the root of the drive the name starts from.
// - A name that begins with "\" (with or without a drive) starts at the drive's root; any
//   other name starts at the current directory. With a drive letter other than the current
//   drive, a relative name starts at that drive's root (each drive keeps no directory of its
//   own).
// - Names are code page 437 bytes; the host spells them in UTF-8 (cp437::toHost), so "AÑO"
//   names the host's "AÑO", as the command line does. A name read back (the current
//   directory) is turned into code page 437 again.
// - Each component is matched against the directory entries that exist: the exact name when it
//   exists, else the first (in byte order) entry equal to it without regard to case (ASCII
//   letters and the code page 437 letters of Spanish, text.h toUpper), else the component as
//   given (so a file can be created under that name).
// - A name ends at its first space or NUL character.
// - When the current directory lies under no drive, the current drive is reported as C and
//   the host root "/" stands for the root of the current drive.
//
// The directory routines (change, create, delete) work only inside the drives: a directory
// that no drive's host directory holds is refused, and so is deleting a drive's root, the
// current directory or one of its parents.
//
// Files are opened only when they are regular files: a name that is a directory, a pipe or a
// device is refused before anything opens it, so no call can wait on another process.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vantm {

class DosNames {
 public:
  // Reads the drive settings from the environment.
  DosNames();
  // Sets the host directory of a drive letter (tests; also the settings at start-up).
  void mapDrive(char letter, std::string hostDir);
  // The host path for a DOS name (taken up to its first space).
  std::string resolve(std::string_view dosName) const;
  // The current drive letter: the drive whose host directory contains the current
  // directory (the longest match), else 'C'.
  char currentDrive() const;
  // The current directory in DOS form: without drive and without leading "\", components
  // separated by "\", relative to the root of the current drive ("" at the root).
  std::string currentDirectory() const;
  // True when a host path lies in the host directory of a drive (its root included).
  bool insideADrive(const std::string& hostPath) const;
  // True when a host path is the host directory of a drive.
  bool isDriveRoot(const std::string& hostPath) const;

 private:
  // The host root of the drive that holds the current directory, or "/" when none does; and
  // the drive's letter (C when none).
  std::pair<char, std::string> currentRoot() const;
  std::unordered_map<char, std::string> drives_;
};

// Results of the byte-file and directory routines: 0 done, else one of these.
enum FileResult : int {
  kFileOk = 0,
  kFileNotFound = 1,      // no such file or directory (also a name on an unmapped drive)
  kFileDenied = 2,        // access denied; a directory outside the drives, or one the shell stands in
  kFileExists = 3,        // a directory to create exists, or one to delete is not empty
  kFileBadArgument = 4,   // unknown handle, access mode, empty name or too small a buffer
  kFileNoSpace = 5,       // the disk is full
  kFileEndOfFile = 6,     // a read reached the end of the file before count bytes
  kFileSameFile = 7,      // a copy whose target is its own source
  kFileIoError = 8,       // any other failure of the system
  kFileNotPlain = 9,      // the name is a directory, a pipe or a device, not a regular file
};

// Opens the host path as a regular file with open(2) flags (O_CLOEXEC added); 0 and fd set,
// or a result above. A name that exists and is not a regular file is refused without being
// opened, and the open itself never waits (O_NONBLOCK, cleared again once the descriptor is
// known to be a regular file's).
int openPlainFile(const std::string& hostPath, int flags, int& fd);

// The byte-stream and directory routines. Handles are 4 bytes; "four spaces" is no handle.
using FileHandle = std::array<char, 4>;
inline constexpr FileHandle kNoHandle{' ', ' ', ' ', ' '};

class ByteFiles {
 public:
  explicit ByteFiles(const DosNames& names) : names_(names) {}
  ~ByteFiles();
  ByteFiles(const ByteFiles&) = delete;
  ByteFiles& operator=(const ByteFiles&) = delete;

  // access 1 read, 2 write, 3 read and write. Sets handle on success (left as it was on
  // failure); returns 0 or an error. Deny mode and device are accepted and not used; a
  // directory cannot be opened.
  // createFile makes the file (or empties an existing one) and opens it for reading and
  // writing, whatever the access given.
  // readFile: fewer than count bytes before the end of the file -> kFileEndOfFile, the bytes
  // that were there read. flags have no meaning and are ignored.
  int openFile(std::string_view name, std::uint8_t access, std::uint8_t deny, std::uint8_t device, FileHandle& handle);
  int createFile(std::string_view name, std::uint8_t access, std::uint8_t deny, std::uint8_t device, FileHandle& handle);
  // Makes the file when it does not exist and opens it for reading and writing; a file that
  // exists by then (another process may have made it since it was looked for) is opened as it
  // is, never emptied.
  int openOrCreateFile(std::string_view name, FileHandle& handle);
  int readFile(const FileHandle& h, std::uint64_t offset, std::uint32_t count, std::uint8_t flags, char* buffer);
  int writeFile(const FileHandle& h, std::uint64_t offset, std::uint32_t count, std::uint8_t flags, const char* buffer);
  int closeFile(const FileHandle& h);
  // Holds an exclusive lock (flock) on the open file until it is closed, or until the process
  // ends, however it ends. kFileDenied when another open of the file (in this or another
  // process) holds one; nothing waits.
  int lockFile(const FileHandle& h);
  // 0 when the file (or directory) exists; details (16 bytes, may be null) get bytes 0-7 the
  // size (unsigned, most significant byte first), then the local date and time of the last
  // change: byte 8 day, 9 month, 10-11 year (most significant first), 12 hours, 13 minutes,
  // 14 seconds, 15 hundredths.
  int checkFileExist(std::string_view name, char* details16);
  // Copies the bytes of `from` to `to`. The copy is written to a new file beside the target
  // and renamed over it only when all of it is written and on the disk, so a copy that fails
  // (disk full, a write error) leaves the target as it was and no partial file behind. An
  // existing target keeps its permissions; a target that is a symbolic link has the file it
  // points to replaced. A missing source, a source or target that is not a regular file, a
  // target the user may not write (a read-only file), or a target that is the source itself
  // fails with nothing changed.
  int copyFile(std::string_view from, std::string_view to);
  // PC_READ_DRIVE: the current drive letter.
  int readDrive(char& letter);
  // CBL_READ_DIR: the current directory (DOS form, no drive, no leading "\"), space-filled to
  // len; a longer directory gives its last len characters.
  int readDir(char* buffer, int len);
  int changeDir(std::string_view name);
  int createDir(std::string_view name);
  int deleteDir(std::string_view name);

  const DosNames& names() const { return names_; }

 private:
  // The DOS name resolved and opened as a regular file with the open flags given; handle set.
  int openWith(std::string_view name, int flags, FileHandle& handle);
  // Gives an open descriptor a fresh handle.
  void adopt(int fd, FileHandle& handle);
  const DosNames& names_;
  std::unordered_map<std::uint32_t, int> fds_;
  std::uint32_t next_ = 1;
};

}  // namespace vantm
