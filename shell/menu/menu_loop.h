// The menu loop: the routines of the menu bar and pull-downs, the applications sub-menu and
// task list, the utilities, help and exit handlers, the hot-letter search and the idle
// time-out, as the states of one loop.
//
// Transitions (a state names its successor; "wait" is a one-character entry on line 24):
//   START-POPUP -> ACC-POPUP
//   ACC-POPUP -> ACC-POPUP1 [replay] | RTIME-OUT [not the terminator] | ACC-POPUP-T
//   ACC-POPUP-T -> EVALUA-POPUP-10 [Esc, F10, Alt-F4] | ACC-POPUP [F1, F6, F9]
//              | VE-POPUP [click on an item digit] | EVALUA-POPUP [special key]
//              | ACC-POPUP1 [Enter, nothing typed] | A-TURBO [a character]
//   ACC-POPUP1 -> ACC-POPUP1-AC
//   ACC-POPUP1-AC -> VE-POPUP [replay] | RTIME-OUT | ACC-POPUP1-AC-T
//   ACC-POPUP1-AC-T -> EVALUA-POPUP-10 | ACC-POPUP1-AC [F1, F6, F9] | VE-POPUP [click digit,
//              menus 2-4; Enter] | EVALUA-POPUP [left, right] | ACC-POPUP1 [item move]
//              | A-TURBO [a character]
//   VE-POPUP -> ACC-APLICACIONES | ACC-UTILITARIOS | ACC-AYUDA | ACC-SALIDA [by BAR-MENU]
//   EVALUA-POPUP -> ACC-POPUP1 [up, down] | EVALUA-POPUP-10
//   EVALUA-POPUP-10 -> ACC-POPUP
//   ACC-APLICACIONES -> ACC-APLICACIONES-2 -> ACC-APLIC-2 -> ACC-APLIC-2-AC -> ACC-APLIC-20-AC
//   ACC-APLIC-20-AC -> ACC-APLICACIONES-3 [replay] | RTIME-OUT | ACC-APLIC-20-AC-T
//   ACC-APLIC-20-AC-T -> EVALUA-POPUP-10 | ACC-APLIC-2-AC [F1, F6, F9] | RESTAURA-POP2 [left]
//              | ACC-APLICACIONES-3 [right, digit, Enter] | ACC-APLIC-2 [item move]
//              | A-TURBO [a character]
//   ACC-APLICACIONES-3 -> ACC-APLIC-3 -> ACC-APLIC-3-AC
//   ACC-APLIC-3-AC -> A-TURBO [pending letter] | ACC-APLIC-3-TM
//   ACC-APLIC-3-TM -> DIRECTO [restart request] | ACC-APLIC-3 [end of a replay] | RTIME-OUT
//              | ACC-APLIC-3-TM-T
//   ACC-APLIC-3-TM-T -> EVALUA-POPUP-10 | ACC-APLIC-3-AC [F1, F6, F9]
//              | ACC-APLIC-20-AC-T [click on a sub-menu line] | RESTAURA-POP3 [left, right]
//              | ACC-APLIC-3 [row move] | DIRECTO [digit, Enter] | A-TURBO [a character]
//   DIRECTO -> CHAIN-PROG -> ACC-APLICACIONES-3
//   RESTAURA-POP2 -> ACC-POPUP1;  RESTAURA-POP3 -> ACC-APLIC-2
//   ACC-UTILITARIOS, ACC-AYUDA -> ACC-POPUP1;  ACC-SALIDA -> FINAL-FIN | ACC-POPUP1
//   A-TURBO -> EVALUA-POPUP-10 [a bar letter] | ACC-APLIC-2-AC [after replaying
//              START-POPUP THRU ACC-APLIC-2-AC]
//   RTIME-OUT -> the wait's evaluation [a function or special key] | RTIME-OUT-90
//   RTIME-OUT-90 -> the wait of RESUME-POINT
//   FINAL-FIN: the run ends.
// Invariant: the loop never recurses except for A-TURBO's one replay range, which cannot
// reach A-TURBO again (its waits are skipped), so the stack stays flat for any run length.
#pragma once

#include <string_view>

#include "context.h"

namespace vantm {

enum class MenuStep : int {
  StartPopup,
  AccPopup,
  AccPopupT,
  AccPopup1,
  AccPopup1Ac,
  AccPopup1AcT,
  VePopup,
  EvaluaPopup,
  EvaluaPopup10,
  AccAplicaciones,
  AccAplicaciones2,
  AccAplic2,
  AccAplic2Ac,
  AccAplic20Ac,
  AccAplic20AcT,
  AccAplicaciones3,
  AccAplic3,
  AccAplic3Ac,
  AccAplic3Tm,
  AccAplic3TmT,
  Directo,
  ChainProg,
  RestauraPop2,
  RestauraPop3,
  AccUtilitarios,
  AccAyuda,
  AccSalida,
  ATurbo,
  RtimeOut,
  RtimeOut90,
  FinalFin,
};

std::string_view toString(MenuStep s);

// Runs the loop from `from`; returns only when `until` has finished (PERFORM from THRU
// until). The run ends through ShellEnd. Each state is reported to sh.menuTrace when set.
void runMenu(Shell& sh, MenuStep from, MenuStep until = MenuStep::FinalFin);

// PERFORMed routines of the loop's Parts.
void buscaOp(Shell& sh);    // BUSCA-OP: FOUND-ITEM for the hot letter in ANSWER
void minPopup3(Shell& sh);  // task row TASK-LIT-ITEM back to normal
void accAplic2Draw(Shell& sh);
void accAplic3Draw(Shell& sh);

}  // namespace vantm
