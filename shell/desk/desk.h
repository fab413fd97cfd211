// The desk utilities and the diary.
#pragma once

#include "context.h"

namespace vantm {

void rCalculadora(Shell& sh);
void rCalendario(Shell& sh);
void rEditor(Shell& sh);
void rVersion(Shell& sh);
void rCopia(Shell& sh);
void rDirec(Shell& sh);
void rExec(Shell& sh);
// AGENDA THRU FAGENDA: the diary program with the pending reminder and today's date.
void agenda(Shell& sh);

}  // namespace vantm
