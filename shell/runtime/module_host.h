// The host side of the module interface: the table of screen and keyboard services that a
// module called by name receives, filled from a Runtime so that the module works on the
// shell's own screen memory, key settings and console.
//
// A module is C code; nothing may unwind through it. When a service meets an exception (the
// input is gone, for instance), the service keeps it, answers "no more input" to this and
// every later request of the module, and rethrowPending() throws it again once the module has
// returned.
#pragma once

#include <exception>

#include "field.h"
#include "modules/include/vantm_module.h"

namespace vantm {

struct Runtime;

class ModuleHost {
 public:
  // Fills the table from rt and hands it to rt.programs, which passes it to every module.
  // Invariant: rt outlives this host; the host stays at its address while it is in use.
  explicit ModuleHost(Runtime& rt);
  ~ModuleHost();
  ModuleHost(const ModuleHost&) = delete;
  ModuleHost& operator=(const ModuleHost&) = delete;

  // The table for a module built for interface version `version` (1 to VANTM_ABI_VERSION):
  // the same services, saying that version. A later version only adds services at the end,
  // which a module built for an earlier one never reads.
  const vantm_host* table(int version = VANTM_ABI_VERSION) const;

  // Throws the exception a service kept while a module ran, if any, and forgets it.
  void rethrowPending();

 private:
  friend struct ModuleHostServices;
  Runtime& rt_;
  vantm_host table_{};
  vantm_host earlier_[VANTM_ABI_VERSION - 1]{};  // table_ as versions 1 .. VANTM_ABI_VERSION - 1
  std::exception_ptr pending_;
  // The module's last entry that ended without its field terminator: the same field entered
  // again at the same place goes on where it stopped.
  struct LastEntry {
    const char* field = nullptr;
    int len = 0;
    int line = 0;
    int col = 0;
    EntryPlace place;
  } lastEntry_;
};

}  // namespace vantm
