// C-SIF: the screen image named in PATH-NAME, from the current directory when the file is
// there, else from the screen-file directory (the 12 characters of SIF-DIRECTORY read
// together with PATH-NAME, of which the display routine takes the first 70).
#include "screen/sif_show.h"

#include "runtime/sif.h"

namespace vantm {

void cSif(Shell& sh) {
  const int exists = sh.rt.files.checkFileExist(sh.pathName().view(), sh.win.fileDetails.data());
  sh.opStatus = static_cast<std::uint8_t>(exists == 0 ? 0 : 1);
  const std::string_view name = sh.opStatus == 0 ? sh.pathName().view() : std::string_view(sh.sifPath.data(), sh.sifPath.size());
  sh.callStatus = static_cast<std::uint16_t>(displaySifFile(sh.rt.screen, sh.rt.names, name));
}

void showSif(Shell& sh, std::string_view name) {
  sh.pathName().set(name);
  cSif(sh);
}

}  // namespace vantm
