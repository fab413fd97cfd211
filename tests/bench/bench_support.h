// Shared by the benchmark programs: a pseudo-terminal that counts what reaches it, and a
// copy of the demo installation in a fresh temporary directory.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vantm::bench {

// A pseudo-terminal of `rows` lines and `cols` columns; a console writes to the slave side,
// the bytes are counted on the master side.
class Pty {
 public:
  Pty(int rows = 25, int cols = 80) {
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ok_ = ::openpty(&master_, &slave_, nullptr, nullptr, &ws) == 0;
    if (ok_) ::fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    if (ok_) {
      ::close(master_);
      ::close(slave_);
    }
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  bool ok() const { return ok_; }
  int slave() const { return slave_; }
  void type(const char* bytes, std::size_t n) { [[maybe_unused]] auto w = ::write(master_, bytes, n); }

  // Bytes that reached the terminal since the last call: waits up to firstMs for the first,
  // then until the output has been quiet for quietMs.
  std::size_t drain(int firstMs = 200, int quietMs = 5) {
    std::size_t total = 0;
    char buf[65536];
    int wait = firstMs;
    for (;;) {
      struct pollfd p = {master_, POLLIN, 0};
      if (::poll(&p, 1, wait) <= 0) break;
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
      wait = quietMs;
    }
    return total;
  }

 private:
  bool ok_ = false;
  int master_ = -1;
  int slave_ = -1;
};

// A copy of the demo installation (its parameter file, help file and screen images) in a
// fresh temporary directory, removed at the end; with `enter`, the current directory while
// it lives.
class DemoCopy {
 public:
  explicit DemoCopy(bool enter = false) {
    namespace fs = std::filesystem;
    const fs::path demo = fs::path(VANTM_TEST_BINARY_DIR) / "demo-install";
    if (!fs::exists(demo / "PARAMET")) {
      error_ = "no demo installation at " + demo.string() + " (build the project first)";
      return;
    }
    std::string tmpl = (fs::temp_directory_path() / "vantm-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
      error_ = "cannot make a temporary directory";
      return;
    }
    dir_ = tmpl;
    std::error_code ec;
    for (const char* part : {"PARAMET", "MAEHEL", "VANT"})
      if (fs::exists(demo / part)) fs::copy(demo / part, dir_ / part, fs::copy_options::recursive, ec);
    if (ec) {
      error_ = "cannot copy the demo installation: " + ec.message();
      return;
    }
    if (enter) {
      old_ = fs::current_path();
      fs::current_path(dir_);
    }
  }
  ~DemoCopy() {
    std::error_code ec;
    if (!old_.empty()) std::filesystem::current_path(old_, ec);
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  DemoCopy(const DemoCopy&) = delete;
  DemoCopy& operator=(const DemoCopy&) = delete;
  const std::string& error() const { return error_; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path old_;
  std::string error_;
};

}  // namespace vantm::bench
