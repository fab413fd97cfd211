// Placeholder until the command service lands.
#include "command.h"
namespace vantm {
void CommandService::setCommandLine(std::string_view l) { line_ = std::string(l); }
std::uint8_t CommandService::call(std::uint8_t, std::uint8_t) { return 1; }
}  // namespace vantm
