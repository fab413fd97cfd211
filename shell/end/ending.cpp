// FINAL-FIN: the last screen and the end of the run with CALL-STATUS as the exit code.
#include "end/ending.h"

namespace vantm {

void finalFin(Shell& sh) {
  sh.rt.screen.clear();
  sh.rt.screen.display(1, 1, "Fin ejecucion sistema", kAttrNormal);
  sh.rt.present();
  throw ShellEnd(sh.callStatus);
}

}  // namespace vantm
