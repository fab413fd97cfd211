// helpcheck: checks the help file of an installation (see help_check.h).
//
//   helpcheck <installation-directory>
//
// Prints one line per fault and exits 1 when there is any; exits 0 when the help is whole,
// 2 on wrong arguments.
#include <cstdio>
#include <exception>

#include "help_check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: helpcheck <installation-directory>\n");
    return 2;
  }
  try {
    const auto faults = vantm::helpcheck::check(argv[1]);
    for (const auto& f : faults) std::fprintf(stderr, "%s/MAEHEL: %s\n", argv[1], f.c_str());
    return faults.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "helpcheck: %s: %s\n", argv[1], e.what());
    return 1;
  }
}
