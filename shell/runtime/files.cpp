// Byte-stream files, directories and DOS-style names on POSIX; see files.h for the rules.
//
// DosNames turns a DOS name into a host path one component at a time, looking at what exists
// so that any case matches. ByteFiles keeps a table from 4-byte handles to descriptors; a
// handle is the big-endian image of a counter that skips the value of four spaces.
#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

#include "cp437.h"
#include "text.h"

namespace vantm {
namespace {

// A path that cannot exist: /dev/null is no directory, so nothing can be made under it.
constexpr const char* kNoDriveRoot = "/dev/null/vantm-unmapped-drive-";

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// Two code page 437 names equal without regard to case.
bool equalsIgnoringCase(std::string a, std::string b) {
  if (a.size() != b.size()) return false;
  toUpper(a.data(), a.size());
  toUpper(b.data(), b.size());
  return a == b;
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

// An absolute form of a host path with "." and ".." taken out by its components alone.
std::string lexicalPath(const std::string& dir) {
  std::string abs = !dir.empty() && dir[0] == '/' ? dir : currentHostDir() + "/" + dir;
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

// An absolute, lexically normalised form of a host directory, with symbolic links resolved
// when it exists (so that it compares with getcwd()).
std::string canonicalDir(const std::string& dir) {
  if (dir.empty()) return {};
  if (char* real = ::realpath(dir.c_str(), nullptr)) {
    std::string s(real);
    std::free(real);  // NOLINT(cppcoreguidelines-no-malloc): realpath's buffer
    return s;
  }
  return lexicalPath(dir);
}

// True when `dir` is `root` or lies below it (both canonical).
bool isUnder(const std::string& dir, const std::string& root) {
  if (root == "/") return true;
  if (dir.size() < root.size() || dir.compare(0, root.size(), root) != 0) return false;
  return dir.size() == root.size() || dir[root.size()] == '/';
}

// The host entry of directory `dir` that a component (code page 437) names: its host
// spelling when that exists, else the first entry (byte order) equal to it without regard to
// case, else the host spelling (a name to create).
std::string matchEntry(const std::string& dir, std::string_view component) {
  const std::string host = cp437::toHost(component);
  const std::string full = dir == "/" ? "/" + host : dir + "/" + host;
  struct stat st{};
  if (::lstat(full.c_str(), &st) == 0) return host;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return host;
  std::string best;
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    if (equalsIgnoringCase(cp437::fromHost(n), std::string(component)) && (best.empty() || n < best))
      best = std::string(n);
  }
  ::closedir(d);
  return best.empty() ? host : best;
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

// True when st is a regular file's.
bool plain(const struct stat& st) { return S_ISREG(st.st_mode); }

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
  std::string out;
  for (const auto& c : components(std::string_view(cwd).substr(root == "/" ? 0 : root.size()))) {
    if (!out.empty()) out += '\\';
    out += cp437::fromHost(c);
  }
  return out;
}

bool DosNames::insideADrive(const std::string& hostPath) const {
  // By the name's own components: a symbolic link that an installer put into a drive is
  // followed, as every name through it is.
  const std::string p = lexicalPath(hostPath);
  for (const auto& [letter, root] : drives_)
    if (!root.empty() && isUnder(p, root)) return true;
  return false;
}

bool DosNames::isDriveRoot(const std::string& hostPath) const {
  const std::string p = lexicalPath(hostPath);
  for (const auto& [letter, root] : drives_)
    if (!root.empty() && p == root) return true;
  return false;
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
      return cp437::toHost(s);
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
    std::string_view comp = name.substr(i, j - i);
    i = j;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      if (parts.size() > floor.size()) parts.pop_back();
      continue;
    }
    parts.push_back(matchEntry(joinHost(parts), comp));
  }
  return joinHost(parts);
}

// ---------------------------------------------------------------------------------------------
// ByteFiles

ByteFiles::~ByteFiles() {
  for (auto& [h, fd] : fds_) ::close(fd);
}

int openPlainFile(const std::string& path, int flags, int& fd) {
  fd = -1;
  struct stat st{};
  // A name that exists must be a regular file before anything opens it: opening a pipe waits
  // for the other end, and opening a device may do anything.
  if (::stat(path.c_str(), &st) == 0) {
    if (!plain(st)) return kFileNotPlain;
  } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
    return resultOfErrno(errno);
  }
  // Something else may stand under the name by the time it is opened: the open does not
  // wait, and what it opened is looked at again.
  const int got = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (got < 0) return errno == ENXIO ? kFileNotPlain : resultOfErrno(errno);
  if (::fstat(got, &st) != 0 || !plain(st)) {
    ::close(got);
    return kFileNotPlain;
  }
  const int fl = ::fcntl(got, F_GETFL);
  if (fl >= 0) ::fcntl(got, F_SETFL, fl & ~O_NONBLOCK);
  fd = got;
  return kFileOk;
}

int ByteFiles::openFile(std::string_view name, std::uint8_t access, std::uint8_t, std::uint8_t,
                        FileHandle& handle) {
  int flags = 0;
  switch (access) {
    case 1: flags = O_RDONLY; break;
    case 2: flags = O_WRONLY; break;
    case 3: flags = O_RDWR; break;
    default: return kFileBadArgument;
  }
  return openWith(name, flags, handle);
}

int ByteFiles::createFile(std::string_view name, std::uint8_t, std::uint8_t, std::uint8_t, FileHandle& handle) {
  return openWith(name, O_RDWR | O_CREAT | O_TRUNC, handle);
}

int ByteFiles::openOrCreateFile(std::string_view name, FileHandle& handle) {
  return openWith(name, O_RDWR | O_CREAT, handle);
}

int ByteFiles::openWith(std::string_view name, int flags, FileHandle& handle) {
  if (nameOf(name).empty()) return kFileBadArgument;
  int fd = -1;
  if (int r = openPlainFile(names_.resolve(name), flags, fd); r != kFileOk) return r;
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

int ByteFiles::lockFile(const FileHandle& h) {
  auto it = fds_.find(handleValue(h));
  if (it == fds_.end()) return kFileBadArgument;
  while (::flock(it->second, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? kFileDenied : resultOfErrno(errno);
  }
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

namespace {

// The directory part of a host path ("/" for a name at the root).
std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file in `dir` under a name of its own, for a copy that is renamed over its target
// when it is whole. Dot names are not offered as DOS names of their own by anything a user
// types, and the pid keeps two shells apart.
int createBeside(const std::string& dir, std::string& name, int& fd) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = dir + (dir == "/" ? "" : "/") + ".vantm-copy-" + std::to_string(::getpid()) + "-" +
           std::to_string(++counter);
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return kFileOk;
    if (errno != EEXIST) return resultOfErrno(errno);
  }
  return kFileIoError;
}

// Copies every byte of src into dst from the start; 0 or the result of the failure.
int copyBytes(int src, int dst) {
  std::vector<char> buf(1 << 16);
  off_t pos = 0;
  for (;;) {
    ssize_t n = ::read(src, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return resultOfErrno(errno);
    }
    if (n == 0) return kFileOk;
    if (!writeAll(dst, buf.data(), static_cast<std::size_t>(n), pos)) return resultOfErrno(errno);
    pos += n;
  }
}

}  // namespace

int ByteFiles::copyFile(std::string_view from, std::string_view to) {
  if (nameOf(from).empty() || nameOf(to).empty()) return kFileBadArgument;
  int src = -1;
  if (int r = openPlainFile(names_.resolve(from), O_RDONLY, src); r != kFileOk) return r;
  struct stat sst{};
  if (::fstat(src, &sst) != 0) {
    const int r = resultOfErrno(errno);
    ::close(src);
    return r;
  }

  // The file the copy replaces: the target, or the file a symbolic link there points to.
  std::string target = names_.resolve(to);
  struct stat tst{};
  bool exists = false;
  if (::stat(target.c_str(), &tst) == 0) {
    exists = true;
    if (!plain(tst)) {
      ::close(src);
      return kFileNotPlain;
    }
    if (tst.st_dev == sst.st_dev && tst.st_ino == sst.st_ino) {
      ::close(src);
      return kFileSameFile;
    }
    struct stat lst{};
    if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
      if (char* real = ::realpath(target.c_str(), nullptr)) {
        target = real;
        std::free(real);  // NOLINT(cppcoreguidelines-no-malloc): realpath's buffer
      }
    }
    // The rename below needs only the directory's permission; a file the user may not write
    // (read-only) is not the user's to replace.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      const int r = resultOfErrno(errno);
      ::close(src);
      return r;
    }
  } else if (errno != ENOENT) {
    const int r = resultOfErrno(errno);
    ::close(src);
    return r;
  }

  std::string temp;
  int dst = -1;
  int result = createBeside(parentOf(target), temp, dst);
  if (result == kFileOk) {
    result = copyBytes(src, dst);
    // The replaced file's permissions (and, where the system lets us, its owner) stay.
    if (result == kFileOk && exists) {
      if (::fchown(dst, tst.st_uid, tst.st_gid) != 0) {
        // Not the owner's to give: the copy belongs to the user who made it.
      }
      if (::fchmod(dst, tst.st_mode & 07777) != 0) result = resultOfErrno(errno);
    }
    // On the disk before the name moves, so that a crash leaves either file whole.
    if (result == kFileOk && ::fsync(dst) != 0) result = resultOfErrno(errno);
    if (::close(dst) != 0 && result == kFileOk) result = resultOfErrno(errno);
    if (result == kFileOk && ::rename(temp.c_str(), target.c_str()) != 0) result = resultOfErrno(errno);
    if (result != kFileOk) ::unlink(temp.c_str());
  }
  ::close(src);
  return result;
}

int ByteFiles::readDrive(char& letter) {
  letter = names_.currentDrive();
  return kFileOk;
}

int ByteFiles::readDir(char* buffer, int len) {
  if (buffer == nullptr || len <= 0) return kFileBadArgument;
  const std::string current = names_.currentDirectory();
  std::string_view dir = current;
  const auto n = static_cast<std::size_t>(len);
  // A directory longer than the field shows its end, the part nearest to where the user is.
  if (dir.size() > n) dir.remove_prefix(dir.size() - n);
  moveText(buffer, n, dir);
  return kFileOk;
}

int ByteFiles::changeDir(std::string_view name) {
  if (nameOf(name).empty()) return kFileBadArgument;
  const std::string path = names_.resolve(name);
  if (!names_.insideADrive(path)) return kFileDenied;
  if (::chdir(path.c_str()) != 0) return resultOfErrno(errno);
  return kFileOk;
}

int ByteFiles::createDir(std::string_view name) {
  if (nameOf(name).empty()) return kFileBadArgument;
  const std::string path = names_.resolve(name);
  if (!names_.insideADrive(path)) return kFileDenied;
  if (::mkdir(path.c_str(), 0777) != 0) return resultOfErrno(errno);
  return kFileOk;
}

int ByteFiles::deleteDir(std::string_view name) {
  if (nameOf(name).empty()) return kFileBadArgument;
  const std::string path = names_.resolve(name);
  if (!names_.insideADrive(path) || names_.isDriveRoot(path)) return kFileDenied;
  // Not the directory the shell stands in, nor one that holds it: the shell would be left in
  // a directory that no longer exists.
  if (isUnder(canonicalDir(currentHostDir()), canonicalDir(path))) return kFileDenied;
  if (::rmdir(path.c_str()) != 0) return resultOfErrno(errno);
  return kFileOk;
}

}  // namespace vantm
