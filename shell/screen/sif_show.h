// C-SIF: shows the screen-image file named in PATH-NAME, from the current directory when it
// is there, else from the screen-file directory (SIF-DIRECTORY followed by PATH-NAME).
#pragma once

#include "context.h"

namespace vantm {

void cSif(Shell& sh);
// Puts a name into PATH-NAME (space-filled) and shows it.
void showSif(Shell& sh, std::string_view name);

}  // namespace vantm
