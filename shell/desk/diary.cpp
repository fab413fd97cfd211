// The diary: AGENDA THRU FAGENDA hands the pending reminder time, today's date and the diary
// file's name to the diary program "CALENDB" and takes back the next reminder and the date.
#include <array>
#include <string>

#include "desk/desk.h"

namespace vantm {

void agenda(Shell& sh) {
  auto& rec = sh.in.diaryRecord;
  Digits<8> date;
  date.set(sh.sur.diaryDate());
  std::string r = sh.sur.reminderTime().str() + date.str();
  rec = r;
  std::array<void*, 2> args = {rec.data(), sh.sur.diaryFileName().data()};
  sh.rt.programs.clearLoadFailure();
  sh.callStatus = static_cast<std::uint16_t>(sh.rt.programs.call("CALENDB", args));
  if (sh.rt.programs.loadFailed()) {
    sh.rt.screen.display(24, 1, std::string(79, ' '), Rendering::Plain);
    sh.rt.screen.display(24, 1, "No carga", Rendering::Plain);
  }
  sh.rt.programs.release("CALENDB");
  Digits<8> back(rec.view().substr(4, 8));
  sh.sur.setDiaryDate(static_cast<std::uint32_t>(back.value()));
  sh.sur.reminderTime().set(rec.view().substr(0, 4));
}

}  // namespace vantm
