/* A module for the tests that crashes: it writes through a null pointer, as a faulty
 * application module might. The shell cannot survive it, but the terminal must be given back
 * in its normal state. */
#include <stddef.h>

#include "vantm_module.h"

VANTM_MODULE_ABI

VANTM_EXPORT int vantm_program(const struct vantm_host* host, int argc, void** argv) {
  (void)host;
  (void)argc;
  (void)argv;
  volatile int* nowhere = NULL;
  *nowhere = 1;
  return 0;
}
