// The save of an edited help page: the help file is closed, opened for input and output, the
// page written as a new record or over the record of its key, and the file opened for input
// again; LOCK-TEST runs the whole save again while the file or the record is busy.
#include "help/help_save.h"

#include <cstring>

#include "help/help_draw.h"
#include "start/file_errors.h"
#include "start/fills.h"

namespace vantm {

namespace {

bool isErrorClass(const FileStatus& st) { return static_cast<unsigned char>(st.first()) >= '3'; }
bool isConditionOrError(const FileStatus& st) { return static_cast<unsigned char>(st.first()) >= '1'; }

// An open or close whose status of class "1" or above is reported.
void checked(Shell& sh, const FileStatus& st) {
  recordHelpStatus(sh, st);
  if (isConditionOrError(st)) unosec(sh);
}

}  // namespace

FileStatus recordHelpStatus(Shell& sh, const FileStatus& st) {
  sh.par.helpStatus = StatusPair{st.c[0], st.c[1]};
  recordStatus(sh, kHelpEntry, st);
  return st;
}

std::string helpFileName(Shell& sh) { return std::string(upToFirstSpace(sh.sur.helpFileName().view())); }

void rewriteHelp(Shell& sh) {
  HelpState& h = sh.help;
  for (int round = 1;; ++round) {
    checked(sh, sh.helpFile.close());
    checked(sh, sh.helpFile.open(helpFileName(sh), OpenMode::InputOutput));
    std::memcpy(h.helpWork.data(), sh.sur.helpPrefix().data(), 3);
    h.helpRecord = h.helpWork;
    FileStatus st = recordHelpStatus(sh, sh.helpFile.write(h.helpRecord.data()));
    if (isErrorClass(st)) {
      unosec(sh);
    } else if (st.first() == '2') {
      h.helpRecord = h.helpWork;
      st = recordHelpStatus(sh, sh.helpFile.rewrite(h.helpRecord.data()));
      if (isErrorClass(st))
        unosec(sh);
      else if (st.first() == '2')
        notUpdated(sh);
    }
    lockTest(sh);
    if (sh.conditionFlag != 0) break;
    sh.fe.errorCode = "000";
    if (round >= kHelpSaveRounds) {
      // Still busy after every round: the page stays unsaved, and the user is told so.
      notUpdated(sh);
      break;
    }
  }
  checked(sh, sh.helpFile.close());
  checked(sh, sh.helpFile.open(helpFileName(sh), OpenMode::Input));
}

}  // namespace vantm
