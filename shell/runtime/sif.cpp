// Screen-image files; see sif.h.
#include "sif.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

namespace vantm {

int applySifImage(ScreenMemory& screen, const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < 4) return 0;
  if (size > kSifMaxBytes) size = kSifMaxBytes;
  const int top = data[0];
  const int left = data[1];
  const int width = data[2];
  const int height = data[3];
  const std::uint8_t* cells = data + 4;
  // Whole cells present: a trailing character byte without its attribute does not count.
  const std::size_t present = (size - 4) / 2;

  int written = 0;
  std::size_t index = 0;  // the cell of the data being looked at, line by line
  for (int r = 0; r < height; ++r) {
    const int row = top + r;
    if (row >= kRows) break;  // every later line lies below the screen as well
    for (int c = 0; c < width; ++c, ++index) {
      if (index >= present) return written;
      const int col = left + c;
      if (col >= kCols) continue;  // clipped at the right edge; the data moves on
      screen.setCell(row, col, cells[2 * index], cells[2 * index + 1]);
      ++written;
    }
  }
  return written;
}

std::string_view sifFileName(std::string_view name70) {
  std::string_view n = name70.substr(0, std::min(name70.size(), kSifNameLength));
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  return n;
}

int displaySifHostFile(ScreenMemory& screen, const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return 1;

  // Non-blocking, so that a name that turns out to be a pipe or a device cannot hang the
  // shell before it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return 1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 1;
  }

  std::array<std::uint8_t, kSifMaxBytes> buffer{};
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // end of file or a read error: what was read is shown
    }
  }
  ::close(fd);

  applySifImage(screen, buffer.data(), got);
  return 0;
}

}  // namespace vantm
