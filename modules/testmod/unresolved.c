/* A module for the tests: its entry needs a function that nothing provides, so it must be
 * refused when it is loaded rather than fail when the call reaches that function. */
#include "vantm_module.h"

VANTM_MODULE_ABI

extern int vantm_function_nobody_provides(void);

VANTM_EXPORT int vantm_program(const struct vantm_host* host, int argc, void** argv) {
  (void)host;
  (void)argc;
  (void)argv;
  return vantm_function_nobody_provides();
}
