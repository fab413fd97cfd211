// Placeholder until programs by name land.
#include "programs.h"
namespace vantm {
struct Programs::Impl {};
Programs::Programs() = default;
Programs::~Programs() = default;
void Programs::setModuleDirectory(std::string) {}
void Programs::registerBuiltin(std::string, ProgramFn) {}
int Programs::call(std::string_view, std::span<void*>) { loadFailed_ = true; return 0; }
void Programs::release(std::string_view) {}
bool Programs::exists(std::string_view) const { return false; }
}  // namespace vantm
