// Byte-stream files, directories and DOS-style names on POSIX; see files.h for the rules.
//
// DosNames turns a DOS name into a host path one component at a time, looking at what exists
// so that any case matches. ByteFiles keeps a table from 4-byte handles to descriptors; a
// handle is the big-endian image of a counter that skips the value of four spaces.
#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "text.h"

namespace vantm {
namespace {

// A path that cannot exist: /dev/null is no directory, so nothing can be made under it.
constexpr const char* kNoDriveRoot = "/dev/null/vantm-unmapped-drive-";

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// The name up to its first space or NUL.
std::string_view nameOf(std::string_view s) {
  std::size_t end = 0;
  while (end < s.size() && s[end] != ' ' && s[end] != '\0') ++end;
  return s.substr(0, end);
}

std::string currentHostDir() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
}

// Splits a host path into its components (no empty ones).
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    std::size_t j = i;
    while (j < path.size() && path[j] != '/') ++j;
    if (j > i) out.emplace_back(path.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string joinHost(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string s;
  for (const auto& p : parts) {
    s += '/';
    s += p;
  }
  return s;
}

// An absolute, lexically normalised form of a host directory, with symbolic links resolved
// when it exists (so that it compares with getcwd()).
std::string canonicalDir(const std::string& dir) {
  if (dir.empty()) return {};
  if (char* real = ::realpath(dir.c_str(), nullptr)) {
    std::string s(real);
    std::free(real);  // NOLINT(cppcoreguidelines-no-malloc): realpath's buffer
    return s;
  }
  std::string abs = dir[0] == '/' ? dir : currentHostDir() + "/" + dir;
  std::vector<std::string> out;
  for (auto& c : components(abs)) {
    if (c == ".") continue;
    if (c == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(c);
  }
  return joinHost(out);
}

// True when `dir` is `root` or lies below it (both canonical).
bool isUnder(const std::string& dir, const std::string& root) {
  if (root == "/") return true;
  if (dir.size() < root.size() || dir.compare(0, root.size(), root) != 0) return false;
  return dir.size() == root.size() || dir[root.size()] == '/';
}

// The entry of directory `dir` that a component names: exact match first, else the first
// entry (byte order) equal to it ignoring case; empty when there is none.
std::string matchEntry(const std::string& dir, const std::string& component) {
  std::string full = dir == "/" ? "/" + component : dir + "/" + component;
  struct stat st{};
  if (::lstat(full.c_str(), &st) == 0) return component;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return {};
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    if (equalsIgnoringCase(n, component) && (best.empty() || n < best)) best = std::string(n);
  }
  ::closedir(d);
  return best;
}

int resultOfErrno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kFileDenied;
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
      return kFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kFileNoSpace;
    case EINVAL:
    case EBADF:
      return kFileBadArgument;
    default:
      return kFileIoError;
  }
}

std::uint32_t handleValue(const FileHandle& h) { return getBE(h.data(), 4); }

constexpr std::uint32_t kFourSpaces = 0x20202020u;

// Writes all of buf at offset; false on failure (errno set).
bool writeAll(int fd, const char* buf, std::size_t count, off_t offset) {
  while (count > 0) {
    ssize_t n = ::pwrite(fd, buf, count, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    buf += n;
    count -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// DosNames

DosNames::DosNames() {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string var = std::string("VANTM_DRIVE_") + letter;
    if (const char* v = std::getenv(var.c_str()); v != nullptr && *v != '\0') mapDrive(letter, v);
  }
  if (drives_.find('C') == drives_.end()) {
    const char* home = std::getenv("VANTM_HOME");
    mapDrive('C', home != nullptr && *home != '\0' ? std::string(home) : currentHostDir());
  }
}

void DosNames::mapDrive(char letter, std::string hostDir) {
  drives_[upper(letter)] = canonicalDir(hostDir);
}

std::pair<char, std::string> DosNames::currentRoot() const {
  std::string cwd = canonicalDir(currentHostDir());
  char best = 'C';
  std::string bestRoot;
  bool found = false;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    auto it = drives_.find(letter);
    if (it == drives_.end() || it->second.empty()) continue;
    std::string root = canonicalDir(it->second);
    if (!isUnder(cwd, root)) continue;
    // The longest root wins; between equal roots drive C, then the lowest letter.
    bool better = !found || root.size() > bestRoot.size() ||
                  (root.size() == bestRoot.size() && letter == 'C');
    if (better) {
      best = letter;
      bestRoot = root;
      found = true;
    }
  }
  if (!found) return {'C', "/"};
  return {best, bestRoot};
}

char DosNames::currentDrive() const { return currentRoot().first; }

std::string DosNames::currentDirectory() const {
  auto [letter, root] = currentRoot();
  (void)letter;
  std::string cwd = canonicalDir(currentHostDir());
  auto below = components(std::string_view(cwd).substr(root == "/" ? 0 : root.size()));
  std::string out;
  for (const auto& c : below) {
    if (!out.empty()) out += '\\';
    out += c;
  }
  return out;
}

std::string DosNames::resolve(std::string_view dosName) const {
  std::string_view name = nameOf(dosName);
  auto [curLetter, curRoot] = currentRoot();

  std::string root = curRoot;
  bool otherDrive = false;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    char letter = upper(name[0]);
    name.remove_prefix(2);
    auto it = drives_.find(letter);
    if (it == drives_.end() || it->second.empty()) {
      // No mapping: a path that no call can open or create.
      std::string s = std::string(kNoDriveRoot) + letter;
      for (char ch : name) s += ch == '\\' ? '/' : ch;
      return s;
    }
    if (letter != curLetter || canonicalDir(it->second) != curRoot) {
      root = canonicalDir(it->second);
      otherDrive = true;
    }
  }

  bool fromRoot = !name.empty() && (name[0] == '\\' || name[0] == '/');
  std::vector<std::string> floor = components(root);
  std::vector<std::string> parts;
  if (fromRoot || otherDrive) {
    parts = floor;
  } else {
    parts = components(canonicalDir(currentHostDir()));
    if (parts.size() < floor.size()) parts = floor;
  }

  std::size_t i = 0;
  while (i < name.size()) {
    while (i < name.size() && (name[i] == '\\' || name[i] == '/')) ++i;
    std::size_t j = i;
    while (j < name.size() && name[j] != '\\' && name[j] != '/') ++j;
    std::string comp(name.substr(i, j - i));
    i = j;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      if (parts.size() > floor.size()) parts.pop_back();
      continue;
    }
    // Below a directory that does not exist nothing matches, and the component stays as given.
    if (std::string match = matchEntry(joinHost(parts), comp); !match.empty()) comp = match;
    parts.push_back(comp);
  }
  return joinHost(parts);
}

// ---------------------------------------------------------------------------------------------
// ByteFiles

ByteFiles::~ByteFiles() {
  for (auto& [h, fd] : fds_) ::close(fd);
}

namespace {

int openRegular(const std::string& path, int flags, int& fd) {
  fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return resultOfErrno(errno);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    fd = -1;
    return kFileDenied;
  }
  return kFileOk;
}

}  // namespace

int ByteFiles::openFile(std::string_view name, std::uint8_t access, std::uint8_t, std::uint8_t,
                        FileHandle& handle) {
  int flags = 0;
  switch (access) {
    case 1: flags = O_RDONLY; break;
    case 2: flags = O_WRONLY; break;
    case 3: flags = O_RDWR; break;
    default: return kFileBadArgument;
  }
  if (nameOf(name).empty()) return kFileBadArgument;
  int fd = -1;
  if (int r = openRegular(names_.resolve(name), flags, fd); r != kFileOk) return r;
  adopt(fd, handle);
  return kFileOk;
}

int ByteFiles::createFile(std::string_view name, std::uint8_t, std::uint8_t, std::uint8_t, FileHandle& handle) {
  if (nameOf(name).empty()) return kFileBadArgument;
  int fd = -1;
  if (int r = openRegular(names_.resolve(name), O_RDWR | O_CREAT | O_TRUNC, fd); r != kFileOk) return r;
  adopt(fd, handle);
  return kFileOk;
}

void ByteFiles::adopt(int fd, FileHandle& handle) {
  std::uint32_t h = next_;
  while (h == 0 || h == kFourSpaces || fds_.count(h) != 0) ++h;
  next_ = h + 1;
  fds_[h] = fd;
  putBE(handle.data(), 4, h);
}

int ByteFiles::readFile(const FileHandle& h, std::uint64_t offset, std::uint32_t count, std::uint8_t,
                        char* buffer) {
  auto it = fds_.find(handleValue(h));
  if (it == fds_.end()) return kFileBadArgument;
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - count) return kFileBadArgument;
  if (count > 0 && buffer == nullptr) return kFileBadArgument;
  auto pos = static_cast<off_t>(offset);
  std::size_t left = count;
  while (left > 0) {
    ssize_t n = ::pread(it->second, buffer, left, pos);
    if (n < 0) {
      if (errno == EINTR) continue;
      return resultOfErrno(errno);
    }
    if (n == 0) return kFileEndOfFile;
    buffer += n;
    left -= static_cast<std::size_t>(n);
    pos += n;
  }
  return kFileOk;
}

int ByteFiles::writeFile(const FileHandle& h, std::uint64_t offset, std::uint32_t count, std::uint8_t,
                         const char* buffer) {
  auto it = fds_.find(handleValue(h));
  if (it == fds_.end()) return kFileBadArgument;
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - count) return kFileBadArgument;
  if (count > 0 && buffer == nullptr) return kFileBadArgument;
  if (!writeAll(it->second, buffer, count, static_cast<off_t>(offset))) return resultOfErrno(errno);
  return kFileOk;
}

int ByteFiles::closeFile(const FileHandle& h) {
  auto it = fds_.find(handleValue(h));
  if (it == fds_.end()) return kFileBadArgument;
  int r = ::close(it->second);
  fds_.erase(it);
  return r == 0 ? kFileOk : kFileIoError;
}

int ByteFiles::checkFileExist(std::string_view name, char* details16) {
  if (nameOf(name).empty()) return kFileNotFound;
  std::string path = names_.resolve(name);
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return resultOfErrno(errno);
  if (details16 != nullptr) {
    auto size = static_cast<std::uint64_t>(st.st_size);
    for (int i = 7; i >= 0; --i) {
      details16[i] = static_cast<char>(size & 0xFF);
      size >>= 8;
    }
    std::tm tm{};
    std::time_t t = st.st_mtim.tv_sec;
    ::localtime_r(&t, &tm);
    details16[8] = static_cast<char>(tm.tm_mday);
    details16[9] = static_cast<char>(tm.tm_mon + 1);
    putBE(details16 + 10, 2, static_cast<std::uint32_t>(tm.tm_year + 1900));
    details16[12] = static_cast<char>(tm.tm_hour);
    details16[13] = static_cast<char>(tm.tm_min);
    details16[14] = static_cast<char>(tm.tm_sec);
    details16[15] = static_cast<char>(st.st_mtim.tv_nsec / 10000000);
  }
  return kFileOk;
}

int ByteFiles::copyFile(std::string_view from, std::string_view to) {
  if (nameOf(from).empty() || nameOf(to).empty()) return kFileBadArgument;
  int src = -1;
  if (int r = openRegular(names_.resolve(from), O_RDONLY, src); r != kFileOk) return r;
  struct stat sst{};
  if (::fstat(src, &sst) != 0 || !S_ISREG(sst.st_mode)) {
    ::close(src);
    return kFileDenied;
  }
  // Open the target without truncating it first, so that a target which is the source
  // itself (same name, another spelling, a link) is found before anything is lost.
  int dst = -1;
  if (int r = openRegular(names_.resolve(to), O_WRONLY | O_CREAT, dst); r != kFileOk) {
    ::close(src);
    return r;
  }
  struct stat dst_st{};
  int result = kFileOk;
  if (::fstat(dst, &dst_st) != 0) {
    result = resultOfErrno(errno);
  } else if (dst_st.st_dev == sst.st_dev && dst_st.st_ino == sst.st_ino) {
    result = kFileSameFile;
  } else if (::ftruncate(dst, 0) != 0) {
    result = resultOfErrno(errno);
  } else {
    std::vector<char> buf(1 << 16);
    off_t pos = 0;
    for (;;) {
      ssize_t n = ::read(src, buf.data(), buf.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        result = resultOfErrno(errno);
        break;
      }
      if (n == 0) break;
      if (!writeAll(dst, buf.data(), static_cast<std::size_t>(n), pos)) {
        result = resultOfErrno(errno);
        break;
      }
      pos += n;
    }
  }
  ::close(src);
  if (::close(dst) != 0 && result == kFileOk) result = resultOfErrno(errno);
  return result;
}

int ByteFiles::readDrive(char& letter) {
  letter = names_.currentDrive();
  return kFileOk;
}

int ByteFiles::readDir(char* buffer, int len) {
  if (buffer == nullptr || len <= 0) return kFileBadArgument;
  std::string dir = names_.currentDirectory();
  if (dir.size() > static_cast<std::size_t>(len)) return kFileBadArgument;
  moveText(buffer, static_cast<std::size_t>(len), dir);
  return kFileOk;
}

int ByteFiles::changeDir(std::string_view name) {
  if (nameOf(name).empty()) return kFileBadArgument;
  if (::chdir(names_.resolve(name).c_str()) != 0) return resultOfErrno(errno);
  return kFileOk;
}

int ByteFiles::createDir(std::string_view name) {
  if (nameOf(name).empty()) return kFileBadArgument;
  if (::mkdir(names_.resolve(name).c_str(), 0777) != 0) return resultOfErrno(errno);
  return kFileOk;
}

int ByteFiles::deleteDir(std::string_view name) {
  if (nameOf(name).empty()) return kFileBadArgument;
  if (::rmdir(names_.resolve(name).c_str()) != 0) return resultOfErrno(errno);
  return kFileOk;
}

}  // namespace vantm
