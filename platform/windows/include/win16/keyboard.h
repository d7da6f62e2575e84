// KEYBOARD: the keyboard driver's tables of a US keyboard (scan code set 1).
//
// Key messages carry the key's scan code in lParam bits 16-23 and, for the
// cursor block (Home, End, Page Up, Page Down, Insert, Delete, the arrows),
// the right Ctrl and Alt and keypad Enter and /, the extended bit 24. The
// keypad digits, period and the cursor block share scan codes; the
// extended bit tells them apart.
#pragma once

#include "win16/types.h"

// wMapType 0: the scan code of virtual key wCode (0 for a key the keyboard
// lacks); a keypad digit gives the scan code of the cursor key it doubles
// as. wMapType 1: the virtual key of scan code wCode; a shared scan code
// gives the cursor key (0x49 is VK_PRIOR). Other map types give 0.
UINT MapVirtualKey(UINT wCode, UINT wMapType);

// The name of the key whose scan code is in bits 16-23 of lParam: "Page Up"
// with the extended bit 24, "Num 9" without it; "Ctrl", "Shift", "Alt",
// "F1".."F12", "Esc", "Enter", "Tab", "Backspace", "Space", "Num *",
// "Num +", "Num -", "Num Del", ...; a character key by its unshifted
// character ("A", "1", ","). Bit 25 set gives the right Ctrl, Alt and Shift
// the names of the left ones. Copies at most nSize - 1 characters and a NUL;
// returns the number copied (0 for an unknown key, a null buffer or nSize
// below 1).
int GetKeyNameText(LONG lParam, LPSTR lpBuffer, int nSize);
