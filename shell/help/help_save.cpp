// The save of an edited help page and the help file's keyed read. See help_save.h for the
// save's rounds.
#include "help/help_save.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "help/help_draw.h"
#include "screen/slots.h"
#include "start/file_errors.h"
#include "start/fills.h"

namespace vantm {

namespace {

// Steps 1-6 of one round: the status of the step that failed, else that of the last step
// (done, or a rewrite that found no record, after "No actualiza").
FileStatus saveRound(Shell& sh) {
  HelpState& h = sh.help;
  if (sh.helpFile.isOpen()) {
    const FileStatus st = recordHelpStatus(sh, sh.helpFile.close());
    if (!st.ok()) return st;
  }
  FileStatus st = recordHelpStatus(sh, sh.helpFile.open(helpFileName(sh), OpenMode::InputOutput));
  if (!st.ok()) return st;
  std::memcpy(h.helpWork.data(), sh.sur.helpPrefix().data(), 3);
  h.helpRecord = h.helpWork;
  st = recordHelpStatus(sh, sh.helpFile.write(h.helpRecord.data()));
  if (st.ok()) h.workPage = HelpState::WorkPage::Read;  // the record is the page shown now
  if (st.first() != '2') return st;
  if (h.workPage != HelpState::WorkPage::Unread) {
    h.helpRecord = h.helpWork;
    st = recordHelpStatus(sh, sh.helpFile.rewrite(h.helpRecord.data()));
    if (st.first() != '2') return st;
  }
  notUpdated(sh);
  return st;
}

// LOCK-TEST on the status of the step that failed: ERROR-CODE is taken from that status
// alone, so the code of an older report decides nothing. The code is left as it was when
// the status is no lock (the report that follows sets it as the message table says).
bool busy(Shell& sh, const FileStatus& failed) {
  const Digits<3> before = sh.fe.errorCode;
  sh.fe.errorCode = "000";
  setErrorMessage(sh, StatusPair{failed.c[0], failed.c[1]});
  lockTest(sh);
  if (sh.conditionFlag != 0) sh.fe.errorCode = before;
  return sh.conditionFlag == 0;
}

// Line 24 while the save waits for another user: the message of the status, the file, and
// the round that comes next; shown at once, then the pause.
void showSaveWait(Shell& sh, int nextRound) {
  std::string text = sh.fe.errorText.str() + " " + helpFileName(sh) + ", reintento " + std::to_string(nextRound) +
                     " de " + std::to_string(kHelpSaveRounds);
  clearLine24(sh, 80);
  sh.rt.screen.display(24, 1, text, Rendering::Plain);
  sh.rt.present();
  std::this_thread::sleep_for(std::chrono::milliseconds(kHelpSavePauseMilliseconds));
}

// Line 24 as it was before the rounds' message covered it, put back when the rounds end; the
// file's own lock-wait notice stays quiet meanwhile, so the message of the round stands
// while that round waits.
class RoundsMessage {
 public:
  explicit RoundsMessage(Shell& sh) : sh_(sh), quietBefore_(sh.fe.quietLockWaits) {}
  ~RoundsMessage() {
    sh_.fe.quietLockWaits = quietBefore_;
    if (kept_) restoreLine(sh_.rt.screen, 23, *kept_);
  }
  RoundsMessage(const RoundsMessage&) = delete;
  RoundsMessage& operator=(const RoundsMessage&) = delete;

  void show(int nextRound) {
    if (!kept_) kept_ = saveLine(sh_.rt.screen, 23);
    sh_.fe.quietLockWaits = true;
    showSaveWait(sh_, nextRound);
  }

 private:
  Shell& sh_;
  bool quietBefore_;
  std::optional<LineCells> kept_;  // line 24 before the first round's message
};

// Runs a step of the save (a round, or the open for reading that ends it) again while its
// status says the file or the record is busy, up to kHelpSaveRounds times, with line 24
// saying so between rounds and until the last round ends, then as it was; the status of
// its last run.
FileStatus untilNotBusy(Shell& sh, const std::function<FileStatus()>& step) {
  FileStatus st;
  RoundsMessage message(sh);
  for (int round = 1;; ++round) {
    st = step();
    if (!st.isError() || !busy(sh, st)) break;
    sh.fe.errorCode = "000";
    if (round == kHelpSaveRounds) break;
    message.show(round + 1);
  }
  return st;
}

}  // namespace

FileStatus recordHelpStatus(Shell& sh, const FileStatus& st) {
  sh.par.helpStatus = StatusPair{st.c[0], st.c[1]};
  recordStatus(sh, kHelpEntry, st);
  return st;
}

void reportHelpStatus(Shell& sh, const FileStatus& st) {
  recordHelpStatus(sh, st);
  if (!st.ok()) unosec(sh, kHelpEntry);
}

std::string helpFileName(Shell& sh) { return std::string(upToFirstSpace(sh.sur.helpFileName().view())); }

FileStatus readHelpRecord(Shell& sh) {
  if (!sh.helpFile.isOpen()) {
    const FileStatus st = recordHelpStatus(sh, sh.helpFile.open(helpFileName(sh), OpenMode::Input));
    if (!st.ok()) return st;
  }
  return recordHelpStatus(sh, sh.helpFile.read(sh.help.helpRecord.data()));
}

void rewriteHelp(Shell& sh) {
  // Not saved: the box gives the status of the step that failed (the table's entry holds it).
  if (untilNotBusy(sh, [&] { return saveRound(sh); }).isError()) unosec(sh, kHelpEntry);
  if (sh.helpFile.isOpen()) reportHelpStatus(sh, sh.helpFile.close());
  // Opened for reading again, saved or not; a lock on the way is waited out like the save's.
  const FileStatus st = untilNotBusy(sh, [&] { return recordHelpStatus(sh, sh.helpFile.open(helpFileName(sh), OpenMode::Input)); });
  if (!st.ok()) unosec(sh, kHelpEntry);
}

}  // namespace vantm
