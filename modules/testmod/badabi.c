/* A module for the tests: built for an interface version the shell does not speak. */
#include <stddef.h>

#include "vantm_module.h"

VANTM_EXPORT const int vantm_abi_version = VANTM_ABI_VERSION + 41;

VANTM_EXPORT int vantm_program(const struct vantm_host* host, int argc, void** argv) {
  (void)host;
  if (argc >= 1 && argv != NULL) ((char*)argv[0])[0] = 'X';
  return 99;
}
