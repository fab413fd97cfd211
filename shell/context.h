// The shell context: every working field of the shell, grouped by concern, gathered in one
// object that the routines receive. Widths are the fields' own: where a width is behaviour
// (two-digit wrap, cut at 30 characters, comparisons as characters) the fixed-width types of
// runtime/text.h carry it.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "runtime/indexed.h"
#include "runtime/keys.h"
#include "runtime/runtime.h"
#include "runtime/text.h"
#include "startup_record.h"

namespace vantm {

// The states of the menu loop (menu/menu_loop.h) and of the help viewer's loop (help/help.h).
enum class MenuStep : int;
enum class HelpStep : int;

// The run ends: thrown by the ending routine and the index-rebuild stop, caught by the
// program's top, which closes what is open and exits with the code.
struct ShellEnd : std::exception {
  explicit ShellEnd(std::uint16_t code) : exitCode(code) {}
  std::uint16_t exitCode;
  const char* what() const noexcept override { return "end of run"; }
};

// A two-character file status as the table keeps it.
using StatusPair = std::array<char, 2>;

// The menu state shared by every menu routine.
struct MenuState {
  Digits<2> barMenu{"00"};
  Digits<2> menuItem{"00"};
  Digits<2> litItem{"00"};
  std::array<Digits<2>, 4> itemCount{};  // per bar menu 1-4
  // Entry n: hot letter (1), hot-letter offset (2 digits), application code (3).
  std::array<Text<6>, 11> applicationTable;
  std::array<Text<16>, 11> applicationItems;
  std::array<Text<16>, 11> popupItems;
  Text<25> textWork;
  Digits<4> drawPos{"0000"};

  Digits<2> subItem{"00"};
  Digits<2> subLitItem{"00"};
  Digits<2> subCount{"00"};
  std::array<Text<19>, 10> subTexts;
  Digits<2> taskItem{"00"};
  Digits<2> taskLitItem{"00"};
  Digits<2> taskCount{"00"};
  std::array<Text<62>, 10> taskRows;

  char waitKeys = 'S';
  char answer = ' ';
  std::uint8_t moveCode = 0;
  char mouseKey = ' ';
  std::uint8_t resumePoint = 1;
  char helpLevel = '1';
  Digits<4> helpTopic{"0000"};
  Digits<6> idleTimeout{"099999"};
  char applicationsFlag = 'N';
  Text<3> chosenAppCode;

  // Mouse fields: column then row of the last event, from 0.
  std::uint16_t mouseEventCol = 0;
  std::uint16_t mouseEventRow = 0;
  std::uint8_t mouseFunction = 0;
  Digits<4> mouseHome{"0301"};
  std::uint16_t mousePositionRow = 0;
  std::uint16_t mousePositionCol = 0;
  std::array<char, 4> mouseHandle{};
  std::uint8_t mouseButtons = 0;

  // Hot-letter search.
  Digits<2> foundItem{"00"};
  Digits<2> searchIndex{"00"};

  MenuState();
  // Entry n (1-11) parts.
  char appHotLetter(int n) const { return applicationTable[static_cast<std::size_t>(n - 1)].c[0]; }
  int appHotOffset(int n) const;
  std::string appCode(int n) const { return applicationTable[static_cast<std::size_t>(n - 1)].str().substr(3, 3); }
};

// File errors and their report.
struct FileErrorState {
  std::array<StatusPair, 42> fileStatusTable;
  StatusPair statusWork{'0', '0'};
  std::uint8_t errorIndex = 0;
  char errorClass = ' ';
  Digits<3> errorCode{"000"};
  Text<20> errorText;
  Text<30> errorFile;
  Text<54> errorRecord;
  Text<80> batchLine;
  // Set while a caller shows a wait of its own on line 24 (the help save's rounds): the
  // lock-wait notice of the indexed files (showLockWaits) then leaves the screen alone.
  bool quietLockWaits = false;
  FileErrorState() { fileStatusTable.fill(StatusPair{'0', '0'}); }
  // Entry n (1-42) of the table.
  StatusPair& entry(int n) { return fileStatusTable[static_cast<std::size_t>(n - 1)]; }
};

// Entries of the file-status table of the shell's own files.
inline constexpr int kParametEntry = 16;
inline constexpr int kPrintEntry = 17;
inline constexpr int kHelpEntry = 18;

// The four in-memory screen slots and the copy fields.
struct SlotState {
  std::uint8_t screenSlot = 0;
  std::array<std::uint8_t, 4 * 3840> screenSaveArea{};
  std::uint16_t cellCount = 0;
  std::uint8_t screenOriginRow = 0;
  std::uint8_t screenOriginCol = 0;
};

// The screen window save file.
struct WindowState {
  Text<12> windowFileName{"SCREN000.VMM"};
  std::uint8_t windowAccessMode = 3;
  std::uint8_t windowDenyMode = 0;
  std::uint8_t windowDevice = 0;
  FileHandle windowFileHandle = kNoHandle;
  std::uint64_t windowOffset = 0;
  std::uint32_t windowRecordSize = 1920;
  std::uint8_t windowFlags = 0;
  std::array<char, 1920> windowBuffer{};
  std::array<char, 16> fileDetails{};
  // The records of the open windows kept in memory as well (record k at k * 1920): they
  // restore the screen when there is no window file or a record cannot be read back.
  std::vector<char> windowMemory;
};

// The parameter file and the help file.
struct ParamState {
  Text<173> paramRecord;
  Text<173> paramWork;
  StatusPair paramStatus{'0', '0'};
  StatusPair helpStatus{'0', '0'};
  std::array<char, 9> percoTimeout{};
  Digits<2> loadIndex{"00"};
  int rowNumber = 0;
  Text<3> loadKey;
};

// Direct selection and module start.
struct TaskState {
  Text<35> taskEntry;
  Text<8> procedureName;
  Text<12> procedureFileWork{"PROCAUTO.PRG"};
  Text<12> taskOptions;
  Text<30> taskText;
  Text<30> taskProgramName;
  Text<128> commandLine;
  std::uint8_t execResult = 0;
  std::uint8_t execFunction = 0;
  std::uint8_t execParameter = 0;
};

// The help viewer's fields (the help program is called with some of them).
struct HelpState {
  Text<38> helpMenuKey{"HME"};
  Text<48> helpSpare48;  // zero bytes for the whole run; passed only to the help program
  Text<48> helpWord;
  Digits<4> helpPage{"0000"};
  Text<8> helpSpare8;
  Text<16> helpExtra;
  Text<38> returnTopic;
  Text<490> helpWork;
  // The help file's record area: every read and write passes through it.
  Text<490> helpRecord;
  // The marked-word scan: text line 1-5, window top line, screen column, column of the "|"
  // that opened the current word (0: none), characters gathered, the word in capitals.
  std::uint16_t hyperLine = 0;
  std::uint16_t hyperBaseLine = 14;
  std::uint16_t hyperColumn = 0;
  std::uint16_t wordColumn = 0;
  std::uint16_t wordLength = 0;
  Text<38> hyperWord;
  char screenChar = ' ';
  std::uint32_t charLength = 1;
  // The help index: the choice, and line 25 (80 characters then 80 attributes) as it was
  // before the index pictures covered it.
  Digits<2> indexChoice{"00"};
  std::array<std::uint8_t, 160> indexLine25{};
  // How many viewers are running (a help request from an entry inside the viewer opens
  // another one over it).
  int viewerDepth = 0;
  // What HELP-WORK holds in the viewer that is running: no page yet; a page as the file gave
  // it (or found missing there); or the empty page shown after a read that failed, which a
  // save adds as a new record but never writes over a record of its key.
  enum class WorkPage : std::uint8_t { None, Read, Unread };
  WorkPage workPage = WorkPage::None;
  HelpState() {
    helpSpare48.fill('\0');
    helpSpare8.fill('\0');
  }
};

// Key evaluation, idle display, diary.
struct InputState {
  KeyStatus keyStatus;
  char keyAction = 'B';
  Digits<8> timeNow{"00000000"};
  std::uint8_t clickChar = 0;
  std::uint8_t scanColumn = 0;
  std::array<char, 36 * 5> fieldPositions{};  // never filled: zero bytes
  std::uint8_t fieldHit = 0;
  std::uint8_t savedLine = 0;
  std::uint8_t savedColumn = 0;
  char idleKey = ' ';
  Text<12> diaryRecord;
};

// The desk utilities: directory maintenance, file copy, version screen and editor. The copy
// names and the system-file answer keep their contents from one use to the next.
struct DeskState {
  Text<8> newDirectory;
  Text<70> copyTarget;
  char systemFile = 'S';
  Text<70> copyWork;
  Text<4> copyExtension;
  std::uint16_t charIndex = 0;  // position of the extension scan, 1-30
  std::uint16_t scanState = 0;  // state of the extension scan, 0-4
  Text<3> versionNumber{"1.3"};
  Text<128> editorCommand;  // 1-35 program, 36-65 arguments, 66-128 rest
};

// The data areas of the screen records, filled by the fill routines before each display.
struct ScreenData {
  // Status lines: the date of line 1 and the fields of line 23.
  Text<10> statusDate;
  Text<5> statusPairA;  // columns 1-5: characters 177-178 of the start-up record
  Text<5> statusPairB;  // columns 7-11: characters 175-176
  Text<35> statusTextShown;
  char statusDrive = ' ';
  Text<28> statusDirectory;
  Text<3> statusCodeShown;
  Text<4> statusNumberShown;
  // Selection indicator: letter, sub-menu digit, task digit.
  Text<3> selectionIndicator;
  // Box sides and item records.
  Text<16> popupSide;
  Text<19> subSideText;
  char subSideDigit = ' ';
  Text<25> taskSideText;
  char taskSideDigit = ' ';
  Text<16> itemSelected;
  Text<16> itemNormal;
  Text<19> subSelected;
  Text<19> subNormal;
  Text<25> taskSelected;
  Text<25> taskNormal;
  // Directory box line, idle logo rows, help heading and lines.
  char directoryDrive = ' ';
  Text<28> directoryPath;
  std::array<Text<18>, 3> logoRowShown;
  Text<41> helpHeadShown;
  std::array<Text<72>, 5> helpLinesShown;
};

// The shell: the run time, the start-up record and every group of fields.
struct Shell {
  explicit Shell(Runtime& runtime);

  Runtime& rt;
  StartupRecord sur;

  // Start-up and driver fields.
  std::uint8_t firstTimeFlag = 0;
  Digits<8> dateWork{"00000000"};
  Digits<8> dateInverted{"00000000"};
  Text<10> dateDisplay;
  char driveLetter = ' ';
  Text<40> startDirectory;
  std::uint8_t dirLength = 40;
  std::uint8_t opStatus = 0;
  // The screen-image directory followed directly by PATH-NAME: 82 characters read together.
  std::array<char, 82> sifPath{};
  Text<19> numberValue;
  Text<2> numberEntry;
  std::uint16_t callStatus = 0;
  std::uint8_t conditionFlag = 1;
  std::uint16_t fileIndex = 0;
  Text<30> nameWork;

  MenuState m;
  FileErrorState fe;
  SlotState slots;
  WindowState win;
  ParamState par;
  TaskState task;
  HelpState help;
  InputState in;
  ScreenData sd;
  DeskState desk;

  // The shell's indexed files and its print file (assigned to PRINTER-NAME).
  IndexedFile paramet;
  IndexedFile helpFile;

  // An optional trace of the states the menu loop passes through (tests, debugging).
  std::function<void(MenuStep)> menuTrace;
  // The same for the help viewer's loop.
  std::function<void(HelpStep)> helpTrace;

  // PATH-NAME (70 characters) and SIF-DIRECTORY (12), as views of sifPath.
  FieldRef pathName() { return {sifPath.data() + 12, 70}; }
  FieldRef sifDirectory() { return {sifPath.data(), 12}; }

  // Convenience for the routines: KEY-STATUS parts.
  char keyType() const { return in.keyStatus.type; }
  std::uint8_t keyCode() const { return in.keyStatus.code; }
};

}  // namespace vantm
