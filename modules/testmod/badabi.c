/* A module for the tests: built for an interface version the shell does not speak. */
#include <stddef.h>

#include "vantm_module.h"

/* A version the interface will not reach. */
VANTM_EXPORT const int vantm_abi_version = 42;

VANTM_EXPORT int vantm_program(const struct vantm_host* host, int argc, void** argv) {
  (void)host;
  if (argc >= 1 && argv != NULL) ((char*)argv[0])[0] = 'X';
  return 99;
}
