/* A module for the tests: shows "HOLA" at line 2, column 3 of the shell's screen in
 * attribute 1F, copies the character at row 0, column 0 into byte 0 of its first argument,
 * waits for one key and puts the key's kind and character into bytes 1 and 2, then accepts a
 * 5-character field at line 5, column 10 into bytes 3-7 and puts the ending type into
 * byte 8. Returns 7, or -1 without a host table. */
#include <stddef.h>

#include "vantm_module.h"

VANTM_MODULE_ABI

VANTM_EXPORT int vantm_program(const struct vantm_host* host, int argc, void** argv) {
  struct vantm_key key;
  struct vantm_entry entry = {5, 10, 0, -1, 0, 1};
  struct vantm_key_status status;
  unsigned char corner = 0;
  char* out;
  if (host == NULL || host->abi_version != VANTM_ABI_VERSION || argc < 1) return -1;
  out = (char*)argv[0];
  host->display(host->ctx, 2, 3, "HOLA", 4, 0x1F);
  host->read_chars(host->ctx, 0, 0, &corner, 1);
  out[0] = (char)corner;
  host->read_key(host->ctx, -1, &key);
  out[1] = (char)('0' + key.kind);
  out[2] = (char)key.ch;
  if (key.kind == VANTM_KEY_END) return 7;
  host->accept(host->ctx, out + 3, 5, &entry, &status);
  out[8] = status.type;
  return 7;
}
