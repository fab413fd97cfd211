// Byte-stream files, directories and DOS-style names.
//
// Names arrive space-filled and are taken up to the first space. A DOS name
// (C:\VANT\SIF\VANTM.SIF, ..\DATA\X.DAT, scren000.vmm) is resolved to a host path: the drive letter
// maps to a host directory (setting VANTM_DRIVE_<letter>; drive C defaults to the
// installation directory VANTM_HOME), "\" separates components, each component is matched
// case-insensitively against what exists, and a name without a drive is relative to the
// current directory.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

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
  // The current directory in DOS form: without drive and without leading "\".
  std::string currentDirectory() const;

 private:
  std::unordered_map<char, std::string> drives_;
};

// The byte-stream and directory routines. Handles are 4 bytes; "four spaces" is no handle.
using FileHandle = std::array<char, 4>;
inline constexpr FileHandle kNoHandle{' ', ' ', ' ', ' '};

class ByteFiles {
 public:
  explicit ByteFiles(const DosNames& names) : names_(names) {}
  ~ByteFiles();
  ByteFiles(const ByteFiles&) = delete;
  ByteFiles& operator=(const ByteFiles&) = delete;

  // access 1 read, 2 write, 3 read and write. Sets handle on success; returns 0 or an error.
  int openFile(std::string_view name, std::uint8_t access, std::uint8_t deny, std::uint8_t device, FileHandle& handle);
  int createFile(std::string_view name, std::uint8_t access, std::uint8_t deny, std::uint8_t device, FileHandle& handle);
  int readFile(const FileHandle& h, std::uint64_t offset, std::uint32_t count, std::uint8_t flags, char* buffer);
  int writeFile(const FileHandle& h, std::uint64_t offset, std::uint32_t count, std::uint8_t flags, const char* buffer);
  int closeFile(const FileHandle& h);
  // 0 when the file exists; details (16 bytes) get its size and date.
  int checkFileExist(std::string_view name, char* details16);
  int copyFile(std::string_view from, std::string_view to);
  // PC_READ_DRIVE: the current drive letter.
  int readDrive(char& letter);
  // CBL_READ_DIR: the current directory (DOS form, no drive, no leading "\"), space-filled to len.
  int readDir(char* buffer, int len);
  int changeDir(std::string_view name);
  int createDir(std::string_view name);
  int deleteDir(std::string_view name);

  const DosNames& names() const { return names_; }

 private:
  const DosNames& names_;
  std::unordered_map<std::uint32_t, int> fds_;
  std::uint32_t next_ = 1;
};

}  // namespace vantm
