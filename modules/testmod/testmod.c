/* A module for the tests: writes "OK" into the first two bytes of its first argument and
 * returns how many times it has been called since it was loaded. */
#include <stddef.h>

#include "vantm_module.h"

VANTM_MODULE_ABI

static int calls;

VANTM_EXPORT int vantm_program(const struct vantm_host* host, int argc, void** argv) {
  (void)host;
  ++calls;
  if (argc >= 1 && argv != NULL && argv[0] != NULL) {
    char* first = (char*)argv[0];
    first[0] = 'O';
    first[1] = 'K';
  }
  return calls;
}
