// The shell context's initial values.
#include "context.h"

#include "runtime/cp437.h"

namespace vantm {

namespace {
constexpr const char* kApplicationTable[11] = {"T01TE0", "S01ST0", "O01OT0", "C01CG0", "P01PE0", " 00   ",
                                               "V01VE0", "M03CO0", "E02TS0", " 00   ", "B04CE0"};
// Sixteen box-drawing horizontal lines: a separator.
const std::string kSeparator(16, cp437::kSingleBox.horizontal);
const char* const kApplicationItems[11] = {" Terceros       ", " Stock          ", " Otros          ",
                                           " Contabilidad   ", " Personal       ", nullptr,
                                           " Ventas         ", " coMpras        ", " tEsoreria      ",
                                           nullptr,           " camBio Empresa "};
}  // namespace

MenuState::MenuState() {
  for (std::size_t i = 0; i < 11; ++i) {
    applicationTable[i] = kApplicationTable[i];
    applicationItems[i] = kApplicationItems[i] ? std::string_view(kApplicationItems[i]) : std::string_view(kSeparator);
  }
  for (auto& c : itemCount) c = "00";
}

int MenuState::appHotOffset(int n) const {
  const auto& e = applicationTable[static_cast<std::size_t>(n - 1)];
  return (e.c[1] - '0') * 10 + (e.c[2] - '0');
}

Shell::Shell(Runtime& runtime)
    : rt(runtime), paramet(runtime.names, 173, 0, 5), helpFile(runtime.names, 490, 3, 52) {
  moveText(sifPath.data(), 12, "C:\\VANT\\SIF\\");
  moveText(sifPath.data() + 12, 70, "");
}

}  // namespace vantm
