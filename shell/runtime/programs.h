// Programs called by name, with their arguments by reference.
//
// A program is a built-in (registered at start-up) or a shared object found by name in the
// module directory (setting VANTM_MODULES; the name is matched case-insensitively against
// "<name>.so"). A name is a name: one that is empty, contains "/" or "..", or holds any
// character outside A-Z, a-z, 0-9, "_", "-" and "$" loads nothing and never reaches the disk.
//
// A shared object must export the module interface's version and entry symbols
// (modules/include/vantm_module.h). Once loaded it stays loaded, with its static data, until
// it is released; the next call after a release loads it afresh.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantm {

class ModuleHost;

using ProgramFn = std::function<int(std::span<void*> args)>;

class Programs {
 public:
  Programs();
  ~Programs();
  Programs(const Programs&) = delete;
  Programs& operator=(const Programs&) = delete;

  // "<directory of the running executable>/modules", or "modules" when the executable's
  // path cannot be read.
  static std::string defaultModuleDirectory();

  void setModuleDirectory(std::string dir);
  const std::string& moduleDirectory() const;
  void registerBuiltin(std::string name, ProgramFn fn);

  // The screen and keyboard services handed to shared-object modules (null: none).
  void setHost(ModuleHost* host) { host_ = host; }
  ModuleHost* host() const { return host_; }

  // Calls the program (name taken up to its first space). When it cannot be loaded, the
  // load-failure indication is set and nothing is called (the result is 0 then).
  int call(std::string_view name, std::span<void*> args);
  bool loadFailed() const { return loadFailed_; }
  void clearLoadFailure() { loadFailed_ = false; }
  // Why the last load failed (empty when none did), for diagnostics.
  const std::string& lastLoadError() const { return lastLoadError_; }
  // Releases the program: its next call loads it afresh.
  void release(std::string_view name);
  // Whether a program of that name can be found.
  bool exists(std::string_view name) const;

  // The name as it is looked up (up to its first space, in capitals), or nothing when it is
  // not a valid program name.
  static std::optional<std::string> canonicalName(std::string_view name);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  ModuleHost* host_ = nullptr;
  bool loadFailed_ = false;
  std::string lastLoadError_;
};

}  // namespace vantm
