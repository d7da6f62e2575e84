// PLACEHOLDER for the module menus and the button bar, which the menu and
// button-bar unit brings; this file goes when it lands.
// Minimum: filling the bar and the menus does nothing.
#include "console.h"

void QCON_BBLOADBUTTONBAR(HWND) {}

int16_t QCON_MENULOADMENUS(HWND) { return 0; }
