// The desk utilities and the diary. Each utility's dialog comes with the desk subsystem;
// until then choosing one returns at once to the menu with the screen unchanged.
#include "desk/desk.h"

namespace vantm {

void rCalculadora(Shell&) {}
void rCalendario(Shell&) {}
void rEditor(Shell&) {}
void rVersion(Shell&) {}
void rCopia(Shell&) {}
void rDirec(Shell&) {}
void rExec(Shell&) {}

}  // namespace vantm
