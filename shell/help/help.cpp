// The help viewer. The viewer's screens come with the help subsystem; until then a help
// request returns at once and leaves the screen as it was.
#include "help/help.h"

namespace vantm {

void dispHelp(Shell&) {}

}  // namespace vantm
