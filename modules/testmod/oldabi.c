/* A module for the tests: built for interface version 1, before the name service and the
 * timed entry were added. Writes the version its table says into byte 0 of its first
 * argument, shows "V1" at line 1, column 1, and returns 1; -1 without a table or when the
 * table says another version than the one it was built for. */
#include <stddef.h>

#include "vantm_module.h"

VANTM_EXPORT const int vantm_abi_version = 1;

VANTM_EXPORT int vantm_program(const struct vantm_host* host, int argc, void** argv) {
  if (host == NULL || argc < 1 || argv == NULL || argv[0] == NULL) return -1;
  ((char*)argv[0])[0] = (char)('0' + host->abi_version);
  if (host->abi_version != 1) return -1;
  host->display(host->ctx, 1, 1, "V1", 2, 0x07);
  return 1;
}
