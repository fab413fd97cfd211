// Test support: a shell on the scripted console and the virtual clock, in a fresh temporary
// directory that becomes the current directory (and drive C) for the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "context.h"
#include "runtime/clock.h"
#include "runtime/runtime.h"
#include "runtime/scripted_console.h"

namespace vantm::test {

// A temporary directory that is the current directory while it lives.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vantm-test-XXXXXX").string();
    char* p = mkdtemp(tmpl.data());
    if (!p) throw std::runtime_error("mkdtemp failed");
    path_ = p;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& rel, const std::string& bytes) const {
    auto p = path_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string read(const std::string& rel) const {
    std::ifstream f(path_ / rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path old_;
};

// A shell on a scripted console. Drive C is the temporary directory.
struct ShellFixture {
  TempDir dir;
  VirtualClock clock{26, 12, 31, 9, 0};
  ScriptedConsole console{&clock};
  Runtime rt{console, clock};
  Shell sh{rt};

  ShellFixture() { rt.names.mapDrive('C', dir.path().string()); }

  // Text of a screen line (from 1) as UTF-8, columns [from, to] from 1.
  std::string line(int l, int from = 1, int to = 80) const { return rt.screen.lineText(l, from, to); }
  std::uint8_t attr(int l, int c) const { return rt.screen.attrAt(l - 1, c - 1); }
};

}  // namespace vantm::test
