/* A module for the tests: it carries the interface version but no entry point. */
#include "vantm_module.h"

VANTM_MODULE_ABI

VANTM_EXPORT int vantm_something_else(void) { return 1; }
