// Placeholder until field entry lands.
#include "field.h"
#include "runtime.h"
namespace vantm {
KeyStatus acceptField(Runtime& rt, char*, int, const EntrySpec&) {
  rt.present();
  (void)rt.console.read(rt.entryTimeoutTenths);
  return {};
}
int readKeyboardChar(Runtime& rt, char& ch) { ch = ' '; rt.present(); (void)rt.console.read(-1); return 0; }
}  // namespace vantm
