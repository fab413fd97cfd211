// Programs called by name, with their arguments by reference.
//
// A program is a built-in (registered at start-up) or a shared object found by name in the
// module directory (setting VANTM_MODULES; the name is matched case-insensitively against
// "<name>.so"). A name is a name: one that is empty or contains "/" or ".." loads nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vantm {

using ProgramFn = std::function<int(std::span<void*> args)>;

class Programs {
 public:
  Programs();
  ~Programs();
  Programs(const Programs&) = delete;
  Programs& operator=(const Programs&) = delete;

  void setModuleDirectory(std::string dir);
  void registerBuiltin(std::string name, ProgramFn fn);

  // Calls the program (name taken up to its first space). When it cannot be loaded, the
  // load-failure indication is set and nothing is called (the result is 0 then).
  int call(std::string_view name, std::span<void*> args);
  bool loadFailed() const { return loadFailed_; }
  void clearLoadFailure() { loadFailed_ = false; }
  // Releases the program: its next call loads it afresh.
  void release(std::string_view name);
  // Whether a program of that name can be found.
  bool exists(std::string_view name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool loadFailed_ = false;
};

}  // namespace vantm
