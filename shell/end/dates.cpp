// Date conversions and the data-path file name.
//
// DATE-WORK is CCYYMMDD. The century follows a fixed rule on the two-digit year and month,
// compared as characters: years "80" to "92" are first folded to their distance from "84";
// then a year below "94" is of century "20", any other of "19"; a month "13" or above gives
// century "99", a month below "01" century "00".
#include "end/dates.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace vantm {

void aF2000(Shell& sh) {
  moveText(sh.dateWork.data() + 2, 6, sh.rt.clock.dateYYMMDD());
  c2000(sh);
}

void c2000(Shell& sh) {
  char* d = sh.dateWork.data();
  std::string_view yy(d + 2, 2);
  const std::string_view mm(d + 4, 2);
  if (yy >= "80" && yy <= "92") {
    const int y = ((d[2] & 0x0F) % 10) * 10 + (d[3] & 0x0F) % 10;
    const int folded = std::abs(y - 84);
    d[2] = static_cast<char>('0' + folded / 10);
    d[3] = static_cast<char>('0' + folded % 10);
  }
  const char* cc = yy < "94" ? "20" : "19";
  if (mm >= "13")
    cc = "99";
  else if (mm < "01")
    cc = "00";
  d[0] = cc[0];
  d[1] = cc[1];
}

void invC2000(Shell& sh) {
  char* d = sh.dateWork.data();
  std::swap(d[2], d[6]);
  std::swap(d[3], d[7]);
  c2000(sh);
}

void invI2000(Shell& sh) {
  const std::string_view w = sh.dateWork.view();
  std::string inv;
  inv += w.substr(6, 2);  // DD
  inv += w.substr(4, 2);  // MM
  inv += w.substr(0, 4);  // CCYY
  sh.dateInverted = inv;
}

void armaVfil(Shell& sh) {
  // Only entries of the file-name table (1-40) are completed.
  if (sh.fileIndex < 1 || sh.fileIndex > 40) return;
  FieldRef entry = sh.sur.fileName(sh.fileIndex);
  std::string name(upToFirstSpace(sh.sur.dataPath().view()));
  name += upToFirstSpace(entry.view());
  sh.nameWork = name;  // cut at 30 characters
  entry.set(sh.nameWork.view());
}

}  // namespace vantm
