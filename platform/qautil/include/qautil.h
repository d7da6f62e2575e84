// QAUTIL stand-in: the utility library's services that several modules
// share. Window data: one pointer-sized value kept per window. List
// services: measuring an owner-drawn list's items through its owner and
// setting the list's horizontal extent.
#pragma once

#include "windows.h"

#ifndef QAUTIL_API
#define QAUTIL_API extern "C" __attribute__((visibility("default")))
#endif

// ---- window data
// Attaches `value` to `window`, replacing what was attached. FALSE (and
// nothing kept) when the window does not exist.
QAUTIL_API BOOL QAutilSetWindowData(HWND window, LPARAM value);
// The value attached to `window`; 0 when none is.
QAUTIL_API LPARAM QAutilGetWindowData(HWND window);
// Detaches the value and returns it (0 when none was attached).
//
// A destroyed window's value is dropped with the window: it can still be
// read (and detached) while the window handles WM_DESTROY and
// WM_NCDESTROY; afterwards reads give 0, also for a later window that gets
// the same handle. The library never frees what a value points to: the
// caller frees its block, at WM_DESTROY at the latest.
QAUTIL_API LPARAM QAutilRemoveWindowData(HWND window);

// ---- list services
// Asks the owner (the parent) of list box `list` for the width of item
// `index`: WM_MEASUREITEM with CtlType -1 (0xFFFF), the list's id, the
// item's index and data, its height in itemHeight and 0 in itemWidth.
// Returns the itemWidth the owner set; 0 for a list or index that does not
// exist (then nothing is sent).
QAUTIL_API UINT QAutilListMeasureItem(HWND list, int16_t index);
// Sets the list's horizontal extent to `widest` pixels (0 for a negative
// value), so that a list with WS_HSCROLL scrolls across its widest item.
// With `redraw` non-zero the list is repainted. FALSE when the list does
// not exist.
QAUTIL_API BOOL QAutilListSetExtent(HWND list, int16_t widest, BOOL redraw);
