// The fill and test routines: moves of working fields into the data areas of the screen
// records, the help text copies, the help index number conversions, and two tests. The two
// display helpers put the status lines and the selection indicator on the screen.
#include "start/fills.h"

#include <cstdlib>
#include <string>

namespace vantm {

namespace {

// A signed 16-bit number as the five digits of its absolute value.
Text<5> fiveDigits(std::int16_t v) {
  const long a = std::labs(static_cast<long>(v));
  return Text<5>(Digits<5>(static_cast<std::uint64_t>(a)).view());
}

// Writes characters only, keeping the screen's attributes; (line, col) from 1.
void putChars(ScreenMemory& s, int line, int col, std::string_view text) {
  s.writeChars(line - 1, col - 1, reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()));
}

// The digit value of a digit character (a non-digit counts as its low four bits).
int digitOf(char ch) { return (static_cast<unsigned char>(ch) & 0x0F) % 10; }

// The idle display's logo: "VANT" in double-line box characters, yellow on blue.
constexpr std::uint8_t kLogoAttr = 0x1E;
constexpr const char* kLogoPicture[3] = {
    // Code page 437: C9 top-left, BB top-right, C8 bottom-left, BC bottom-right, CD horizontal,
    // BA vertical, CC/B9 tees left/right, CB tee down.
    " \xBA   \xBA \xC9\xCD\xBB \xC9\xBB\xBA \xCD\xCB\xCD",
    " \xC8\xBB \xC9\xBC \xCC\xCD\xB9 \xBA\xBA\xBA  \xBA ",
    "  \xC8\xCD\xBC  \xBA \xBA \xBA\xC8\xBC  \xBA ",
};

std::array<std::array<LogoCell, 18>, 3> buildLogo() {
  std::array<std::array<LogoCell, 18>, 3> rows{};
  for (std::size_t r = 0; r < 3; ++r) {
    const std::string_view pic(kLogoPicture[r]);
    for (std::size_t c = 0; c < 18; ++c)
      rows[r][c] = LogoCell{static_cast<std::uint8_t>(c < pic.size() ? pic[c] : ' '), kLogoAttr};
  }
  return rows;
}

}  // namespace

const std::array<std::array<LogoCell, 18>, 3>& logoRows() {
  static const auto rows = buildLogo();
  return rows;
}

void fillStatusLines(Shell& sh) {
  ScreenData& sd = sh.sd;
  sd.statusDate = sh.dateDisplay.view();
  sd.statusPairA = fiveDigits(sh.sur.statusPairSecond());  // characters 177-178
  sd.statusPairB = fiveDigits(sh.sur.statusPairFirst());   // characters 175-176
  sd.statusTextShown = sh.sur.statusText().view();
  sd.statusDrive = sh.driveLetter;
  sd.statusDirectory = sh.startDirectory.view().substr(0, 28);
  sd.statusCodeShown = sh.sur.statusCode().view();
  // STATUS-NUMBER with its leading zeros shown as spaces.
  Digits<4> n(sh.sur.statusNumber().value());
  std::string shown = n.str();
  for (char& ch : shown) {
    if (ch != '0') break;
    ch = ' ';
  }
  sd.statusNumberShown = shown;
}

void displayStatusLines(Shell& sh) {
  ScreenMemory& s = sh.rt.screen;
  const ScreenData& sd = sh.sd;
  s.display(1, 71, sd.statusDate.view(), 0xC0);
  // Line 23 has no colour of its own: only its characters are written.
  putChars(s, 23, 1, std::string(80, ' '));
  putChars(s, 23, 1, sd.statusPairA.view());
  putChars(s, 23, 6, "-");
  putChars(s, 23, 7, sd.statusPairB.view());
  putChars(s, 23, 14, sd.statusTextShown.view());
  putChars(s, 23, 50, std::string_view(&sd.statusDrive, 1));
  putChars(s, 23, 51, ":\\");
  putChars(s, 23, 53, sd.statusDirectory.view());
  putChars(s, 23, 70, "   ");
  putChars(s, 23, 73, sd.statusCodeShown.view());
  putChars(s, 23, 77, sd.statusNumberShown.view());
  s.setEnd(24, 1);
}

void fillSelectionIndicator(Shell& sh) {
  Text<3>& si = sh.sd.selectionIndicator;
  si.at1(1) = sh.sur.lastAppLetter()[0];
  si.at1(2) = sh.sur.lastSubItem()[1];
  si.at1(3) = static_cast<char>('0' + digitOf(sh.m.taskItem.at1(2)));
}

void showSelectionIndicator(Shell& sh) {
  fillSelectionIndicator(sh);
  ScreenMemory& s = sh.rt.screen;
  putChars(s, 24, 38, "[");
  putChars(s, 24, 39, sh.sd.selectionIndicator.view());
  putChars(s, 24, 42, "]");
  s.setEnd(24, 43);
}

void fillErrorRecord(Shell& sh) {
  const FileErrorState& fe = sh.fe;
  std::string rec(1, fe.errorClass);
  rec += fe.errorCode.view();
  rec += fe.errorText.view();
  rec += fe.errorFile.view();
  sh.fe.errorRecord = rec;
}

void fillPopupSide(Shell& sh, int rowIndex) { sh.sd.popupSide = sh.m.popupItems[static_cast<std::size_t>(rowIndex - 1)].view(); }

void fillSubSide(Shell& sh, int rowIndex) {
  sh.sd.subSideText = sh.m.subTexts[static_cast<std::size_t>(rowIndex - 1)].view();
  sh.sd.subSideDigit = static_cast<char>('0' + rowIndex % 10);
}

void fillTaskSide(Shell& sh, int rowIndex) {
  sh.sd.taskSideText = sh.m.taskRows[static_cast<std::size_t>(rowIndex - 1)].view().substr(0, 25);
  sh.sd.taskSideDigit = static_cast<char>('0' + rowIndex % 10);
}

void fillItemSelected(Shell& sh) { sh.sd.itemSelected = sh.m.textWork.view().substr(0, 16); }
void fillItemNormal(Shell& sh) { sh.sd.itemNormal = sh.m.textWork.view().substr(0, 16); }
void fillSubSelected(Shell& sh) { sh.sd.subSelected = sh.m.textWork.view().substr(0, 19); }
void fillSubNormal(Shell& sh) { sh.sd.subNormal = sh.m.textWork.view().substr(0, 19); }
void fillTaskSelected(Shell& sh) { sh.sd.taskSelected = sh.m.textWork.view(); }
void fillTaskNormal(Shell& sh) { sh.sd.taskNormal = sh.m.textWork.view(); }

void fillDirectoryLine(Shell& sh) {
  sh.sd.directoryDrive = sh.driveLetter;
  sh.sd.directoryPath = sh.pathName().view().substr(0, 28);
}

void fillLogoRow(Shell& sh, int row) {
  const auto& cells = logoRows()[static_cast<std::size_t>(row - 1)];
  Text<18>& shown = sh.sd.logoRowShown[static_cast<std::size_t>(row - 1)];
  for (std::size_t c = 0; c < 18; ++c) shown.c[c] = static_cast<char>(cells[c].ch);
}

// HELP-WORK: characters 4-41 the heading, 54-55 the two characters after the "-", 56-445 five
// text lines of 78 characters.
namespace {
constexpr std::size_t kHelpLinesAt = 55;  // from 0
constexpr std::size_t kHelpLineWidth = 78;
}  // namespace

void fillHelpHead(Shell& sh) {
  const std::string_view w = sh.help.helpWork.view();
  std::string head(w.substr(3, 38));
  head += '-';
  head += w.substr(53, 2);
  sh.sd.helpHeadShown = head;
}

void fillHelpLines(Shell& sh) {
  const std::string_view w = sh.help.helpWork.view();
  for (std::size_t k = 0; k < 5; ++k) sh.sd.helpLinesShown[k] = w.substr(kHelpLinesAt + k * kHelpLineWidth, 72);
}

void storeHelpLines(Shell& sh) {
  for (std::size_t k = 0; k < 5; ++k)
    moveText(sh.help.helpWork.data() + kHelpLinesAt + k * kHelpLineWidth, kHelpLineWidth, sh.sd.helpLinesShown[k].view());
}

// NUMBER-VALUE: 13 spaces, the sign position, five digits (characters 15-19).
void numberToEntry(Shell& sh) {
  const int tens = digitOf(sh.numberValue.at1(18));
  const int units = digitOf(sh.numberValue.at1(19));
  sh.numberEntry.at1(1) = tens == 0 ? ' ' : static_cast<char>('0' + tens);
  sh.numberEntry.at1(2) = static_cast<char>('0' + units);
}

void entryToNumber(Shell& sh) {
  const int tens = digitOf(sh.numberEntry.at1(1));
  const int units = digitOf(sh.numberEntry.at1(2));
  std::string v(14, ' ');
  v += "000";
  v += static_cast<char>('0' + tens);
  v += static_cast<char>('0' + units);
  sh.numberValue = v;
}

void lockTest(Shell& sh) { sh.conditionFlag = (sh.fe.errorCode == "068" || sh.fe.errorCode == "065") ? 0 : 1; }

void fieldMarkTest(Shell& sh) {
  const std::uint8_t c = sh.in.clickChar;
  sh.conditionFlag = (c == '[' || c == 0xB3 || c == 0x11) ? 0 : 1;
}

}  // namespace vantm
