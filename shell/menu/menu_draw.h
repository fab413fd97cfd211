// The menu bar titles, the pull-down, sub-menu and task-list boxes, and the item highlight.
#pragma once

#include "context.h"

namespace vantm {

// The four title routines: title emphasised on line 2, the menu's items into POPUP-ITEMS,
// the box under the title (SUMA-POPUP), ITEM-COUNT of the menu.
void muestraAplic(Shell& sh);
void muestraUtili(Shell& sh);
void muestraAyuda(Shell& sh);
void muestraSalid(Shell& sh);
// The routine of BAR-MENU ("01"-"04").
void muestraBarMenu(Shell& sh);

void sumaPopup(Shell& sh);
void muestraM00(Shell& sh);  // sub-menu box, SUB-COUNT
void muestraM03(Shell& sh);  // task-list box, TASK-COUNT

void mayPopup1(Shell& sh);  // item MENU-ITEM selected (capitals, 2F)
void minPopup1(Shell& sh);  // item LIT-ITEM back to normal (hot letter in the applications menu)
void minPopup2(Shell& sh);  // sub-menu item SUB-LIT-ITEM back to normal at DRAW-POS's column

// The constant item groups.
extern const std::array<Text<16>, 7> kUtilityItems;
extern const Text<16> kHelpItem;
extern const Text<16> kExitItem;

}  // namespace vantm
