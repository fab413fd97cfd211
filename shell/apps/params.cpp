// The parameter file PARAMET: CARGA-PARAMETROS opens the help file and PARAMET at start-up
// and loads the idle time-out and the applications menu; CARGA-MENU2 and CARGA-03 load the
// texts of a sub-menu and the rows of a task list each time one opens.
//
// PARAM-WORK is the working copy in which keys are built and from which fields are taken; a
// read moves the key from PARAM-WORK into PARAM-RECORD and, when it succeeds, copies the
// whole record back into PARAM-WORK. A read that finds nothing leaves PARAM-WORK as it was
// apart from the new key.
#include "apps/params.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "help/help_save.h"
#include "runtime/decimal.h"
#include "start/file_errors.h"

namespace vantm {

namespace {

// +0 in the packed form: eight zero bytes, then the plus sign.
constexpr std::array<char, 9> kPlusZero{0, 0, 0, 0, 0, 0, 0, 0, 0x0C};

// The integer part of the signed packed-decimal number (17 digits, 5 decimals) at p; 0 when
// the bytes are no packed number.
std::uint64_t packedInteger(const char* p) {
  const auto v = decimal::unpack(p, decimal::kDigits17, decimal::kDecimals5);
  return v ? v->integerPart : 0;
}

// A read error after which the rest of a load is not read: the file is busy past the lock
// wait (every further read would wait as long and fail the same way), or it is not open.
bool endsTheLoad(const FileStatus& st) {
  const auto n = static_cast<std::uint8_t>(st.c[1]);
  return st.first() == '9' && (n == 65 || n == 68 || n == 2);
}

// Ends the read batch of one menu level however the reads end (a report may end the run).
class ReadBatch {
 public:
  explicit ReadBatch(IndexedFile& f) : f_(f) { f_.beginReadBatch(); }
  ~ReadBatch() { f_.endReadBatch(); }
  ReadBatch(const ReadBatch&) = delete;
  ReadBatch& operator=(const ReadBatch&) = delete;

 private:
  IndexedFile& f_;
};

// n characters of PARAM-WORK from position `from` (from 1).
std::string_view workField(const Shell& sh, std::size_t from, std::size_t n) { return sh.par.paramWork.view().substr(from - 1, n); }

}  // namespace

std::string_view parametFileName(Shell& sh) { return upToFirstSpace(sh.sur.paramFileName().view()); }

void recordParamStatus(Shell& sh, const FileStatus& st) {
  sh.par.paramStatus = StatusPair{st.c[0], st.c[1]};
  recordStatus(sh, kParametEntry, st);
}

Digits<6> idleTimeoutFromPerco(const std::array<char, 9>& packed) {
  const auto v = decimal::unpack(packed.data(), decimal::kDigits17, decimal::kDecimals5);
  // Anything but a packed number (the spaces of a record area into which no record was
  // read, say) gives the default time-out rather than a value made of those bytes.
  if (!v) return Digits<6>("000900");
  // Seconds to tenths; the fraction (5 decimals) is rounded down to tenths. The sign is
  // dropped: a negative number counts by its size, as it does when moved into the six
  // unsigned digits.
  std::uint64_t tenths = v->integerPart * 10 + v->fraction / 10000;
  if (tenths > 999999) tenths = 999999;
  // No time-out of zero: every wait would time out at once and the idle display would never
  // let a key through. Zero after the conversion (-0, 0.05 s, zero digits under any sign) is
  // the default, as a missing record or +0 is.
  if (tenths == 0) return Digits<6>("000900");
  return Digits<6>(tenths);
}

FileStatus openParamet(Shell& sh) {
  const FileStatus st = sh.paramet.open(parametFileName(sh), OpenMode::Input);
  recordParamStatus(sh, st);
  if (st.first() >= '1') unosec(sh, kParametEntry);
  return st;
}

bool parametOpen(Shell& sh) { return sh.paramet.isOpen() || openParamet(sh).ok(); }

FileStatus readParamet(Shell& sh) {
  std::memcpy(sh.par.paramRecord.data(), sh.par.paramWork.data(), 5);
  const FileStatus st = sh.paramet.read(sh.par.paramRecord.data());
  recordParamStatus(sh, st);
  if (st.ok()) sh.par.paramWork = sh.par.paramRecord;
  return st;
}

void cargaParametros(Shell& sh) {
  // The help file must exist before it is opened for reading: an empty one is made.
  const std::string helpName = helpFileName(sh);
  sh.opStatus = static_cast<std::uint8_t>(sh.rt.files.checkFileExist(helpName, sh.win.fileDetails.data()) == kFileOk ? 0 : 1);
  if (sh.opStatus != 0) {
    reportHelpStatus(sh, sh.helpFile.open(helpName, OpenMode::Output));
    reportHelpStatus(sh, sh.helpFile.close());
  }
  reportHelpStatus(sh, sh.helpFile.open(helpName, OpenMode::Input));

  // A parameter file that cannot be opened is reported once; its records are not read, so
  // the time-out is the one of a "PERCO" record that could not be read and the applications
  // keep their built-in entries. The next sub-menu or task list opens it again.
  const bool open = openParamet(sh).ok();

  // The idle time-out: characters 73-81 of the "PERCO" record.
  std::memcpy(sh.par.paramWork.data(), "PERCO", 5);
  FileStatus st = FileStatus::error(2);
  if (open) {
    st = readParamet(sh);
    if (st.isError()) {
      unosec(sh, kParametEntry);
    } else if (st.first() == '2') {
      std::memcpy(sh.par.paramWork.data() + 72, kPlusZero.data(), 9);
    }
  }
  std::memcpy(sh.par.percoTimeout.data(), sh.par.paramWork.data() + 72, 9);
  sh.m.idleTimeout = sh.par.percoTimeout == kPlusZero ? Digits<6>("000900") : idleTimeoutFromPerco(sh.par.percoTimeout);
  if (endsTheLoad(st)) return;

  // The applications menu: records Z2A01 to Z2A11, one entry each.
  std::memcpy(sh.par.paramWork.data(), "Z2A", 3);
  for (int n = 1; n <= 11; ++n) {
    sh.par.loadIndex = static_cast<std::uint64_t>(n);
    std::memcpy(sh.par.paramWork.data() + 3, sh.par.loadIndex.data(), 2);
    const FileStatus rs = readParamet(sh);
    if (rs.isError()) {
      unosec(sh, kParametEntry);
      if (endsTheLoad(rs)) return;
      continue;
    }
    if (rs.first() == '2') continue;
    const auto i = static_cast<std::size_t>(n - 1);
    sh.m.applicationItems[i] = workField(sh, 20, 16);
    const Digits<2> hotOffset(packedInteger(sh.par.paramWork.data() + 54) % 100);
    Text<6>& entry = sh.m.applicationTable[i];
    entry.c[0] = sh.par.paramWork.at1(100);
    entry.c[1] = hotOffset.c[0];
    entry.c[2] = hotOffset.c[1];
    std::memcpy(entry.c.data() + 3, sh.par.paramWork.data() + 100, 3);
  }
}

void cargaMenu2(Shell& sh) {
  std::memcpy(sh.par.paramWork.data(), "Z4", 2);
  sh.par.loadKey = sh.m.chosenAppCode.view();
  // A row whose record was not read is blank, never the text of the record read before it.
  bool unread = !parametOpen(sh);
  ReadBatch batch(sh.paramet);
  for (sh.par.rowNumber = 1; sh.par.rowNumber <= 8; ++sh.par.rowNumber) {
    sh.par.loadKey.c[2] = static_cast<char>('0' + sh.par.rowNumber);
    std::memcpy(sh.par.paramWork.data() + 2, sh.par.loadKey.data(), 3);
    if (!unread) {
      const FileStatus st = readParamet(sh);
      if (st.isError()) {
        unosec(sh, kParametEntry);
        unread = endsTheLoad(st);
      }
      if (st.first() == '2' || st.isError()) std::memset(sh.par.paramWork.data() + 19, ' ', 35);
    } else {
      std::memset(sh.par.paramWork.data() + 19, ' ', 35);
    }
    sh.m.subTexts[static_cast<std::size_t>(sh.par.rowNumber - 1)] = workField(sh, 20, 19);
  }
}

void carga03(Shell& sh) {
  for (auto& row : sh.m.taskRows) row.fill(' ');
  std::memcpy(sh.par.paramWork.data(), "Z3", 2);
  sh.par.loadKey.c[0] = sh.sur.lastAppLetter()[0];
  sh.par.loadKey.c[1] = sh.sur.lastSubItem()[1];
  if (!parametOpen(sh)) return;
  ReadBatch batch(sh.paramet);
  for (int n = 1; n <= 8; ++n) {
    sh.par.loadIndex = static_cast<std::uint64_t>(n);
    sh.par.loadKey.c[2] = sh.par.loadIndex.at1(2);
    std::memcpy(sh.par.paramWork.data() + 2, sh.par.loadKey.data(), 3);
    const FileStatus st = readParamet(sh);
    if (st.first() == '2') continue;
    if (st.isError()) {
      unosec(sh, kParametEntry);
      if (endsTheLoad(st)) return;
      continue;
    }
    // Done, or class "1": the row is assembled from PARAM-WORK as it stands.
    Text<62>& row = sh.m.taskRows[static_cast<std::size_t>(n - 1)];
    const char* w = sh.par.paramWork.data();
    std::memcpy(row.data(), w + 19, 35);       // the task entry
    std::memcpy(row.data() + 35, w + 5, 14);   // the module's program name
    std::memcpy(row.data() + 49, w + 99, 12);  // the task options
    row.c[61] = static_cast<char>('0' + packedInteger(w + 54) % 10);
  }
}

}  // namespace vantm
