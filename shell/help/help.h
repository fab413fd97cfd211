// The help viewer: DISP-HELP THRU FDISP-HELP.
#pragma once

#include "context.h"

namespace vantm {

void dispHelp(Shell& sh);

}  // namespace vantm
