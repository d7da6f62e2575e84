// QCONAPI internal: what the frame, its menus, bar, tray, help and child
// views share among themselves.
#pragma once

#include <vector>

#include "console.h"
#include "kovgui7.h"
#include "kovkrnl7.h"
#include "kovutil7.h"
#include "qautil.h"

#define QCON_HELP_CONTENTS 20054  // the help file's contents topic
#define QCON_MAX_CHILD_NUMBER 999

// Values of the bar settings.
#define QCON_TOOLBARSIZE_NOTEXT 1
#define QCON_TOOLBARSIZE_NORMAL 2
#define QCON_TOOLBARPOS_TOP 1
#define QCON_TOOLBARPOS_LEFT 2
#define QCON_TOOLBARPOS_RIGHT 3
#define QCON_TOOLBARPOS_BOTTOM 4

// The console's own status table.
extern const STATUSTABLE qconStatusTable[];

// A window carrying the console view style bit (a numbered MDI view).
inline bool IsView(HWND window) {
  return IsWindow(window) && (DWORD(GetWindowLong(window, GWL_STYLE)) & QCON_VIEW_STYLE);
}

// The console's active view (0 when none) and whether it is maximised.
HWND ActiveView(HWND console, bool* maximized = nullptr);

// The instances of the loaded modules in table order; false without a
// block or table.
bool LoadedModules(HWND console, std::vector<HINSTANCE>* out);

// ---- frame (frame_window.cpp, dispatch.cpp) ----
void SetCommonDialogHelpContext(WORD command);
void DispatchConsoleCommand(HWND frame, WORD id, LPARAM lParam);
BOOL QueryCloseChildren(HWND frame);
void CloseAllChildren(HWND frame);
void ConsoleOnDestroy(HWND frame);

// ---- child views (mdi_children.cpp) ----
// The record of the title procedures: count, class, base title and the
// removed view's number.
struct MDITITLERECORD {
  WORD count;
  LPCSTR className;
  LPCSTR baseTitle;
  WORD removed;
};
// The enumeration procedures of the title and send/post exports (exported);
// lParam is the record's address.
QCONAPI_EXPORT BOOL MDI_COUNTCHILDRENPROC(HWND window, LPARAM record);
QCONAPI_EXPORT BOOL MDI_UPDATETITLESPROC(HWND window, LPARAM record);
QCONAPI_EXPORT BOOL MDI_CHILDREMOVEDPROC(HWND window, LPARAM record);
QCONAPI_EXPORT BOOL MDI_CHILDSENDPOSTMESSAGEPROC(HWND window, LPARAM record);

// The record of the send and post procedure.
struct MDISENDRECORD {
  HWND console;
  HWND client;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  WORD send;  // 1 send, 0 post
};
