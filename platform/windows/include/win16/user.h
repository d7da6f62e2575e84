// user: window classes, windows, focus and activation, DefWindowProc, MDI,
// caret, scroll bars, painting regions, system metrics and colours.
//
// Conventions of this session:
// - Window handles are 16-bit values >= 32; a destroyed window's handle is
//   stale (IsWindow fails) for as long as possible.
// - A class registered with hInstance 0 belongs to the system (module 0):
//   it is global whatever its style and is never unregistered when a task
//   ends. The standard control classes are registered this way.
// - Get/SetWindowLong and Get/SetClassLong carry pointer-sized values: the
//   full value is kept beside the extra bytes (the bytes hold its low 32
//   bits) and is returned while the bytes still match it.
// - Scroll bar state (SB_HORZ, SB_VERT and, for scroll bar controls,
//   SB_CTL) is kept by this area; a control reads it back to paint.
// - New child windows go below their siblings (creation order is the tab
//   order); new top-level windows go on top. ShowWindow keeps the Z order;
//   activating a top-level window raises it.
// - DefWindowProc's WM_CTLCOLOR returns a system colour brush value
//   (COLOR_WINDOW + 1, COLOR_SCROLLBAR + 1) that FillRect understands.
// - The MDI client lists its first nine children in the window menu
//   ("&1 Title", after a separator) with the active one checked.
// - While an MDI child is maximised, the frame's menu bar holds the child's
//   system menu as its first item (a bitmap pop-up) and a restore item
//   (bitmap, SC_RESTORE, right-aligned) as its last: GetMenuItemCount,
//   GetSubMenu and the WM_INITMENUPOPUP index count them, and the system
//   menu opens as the bar's pop-up 0 (WM_INITMENUPOPUP and WM_MENUSELECT
//   without the system-menu flag). A choice from
//   either reaches the frame as WM_COMMAND with the SC_ value, which
//   DefFrameProc sends on to the child as WM_SYSCOMMAND. The items move to
//   a child that takes over the maximised state, to a bar that
//   WM_MDISETMENU sets, and go when the child is restored or destroyed.
//   DefMDIChildProc's WM_SIZE keeps them in step, as in Windows.
// - WM_MDICREATE keeps the low 16 bits of the MDICREATESTRUCT style (the
//   class's own bits) with WS_HSCROLL, WS_VSCROLL, WS_DISABLED, WS_MINIMIZE
//   and WS_MAXIMIZE; MDIS_ALLCHILDSTYLES keeps every bit but WS_POPUP.
// - DefWindowProc's WM_SETREDRAW FALSE stops the window and its children
//   painting (no WM_PAINT, GetDC drawing clipped away) while invalidations
//   are kept; TRUE lets the kept ones paint.
#pragma once

#include "win16/types.h"

// ---- records -------------------------------------------------------------

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int16_t cbClsExtra;
  int16_t cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;  // a value 1..21 is system colour value-1
  LPCSTR lpszMenuName;   // string or MAKEINTRESOURCE id
  LPCSTR lpszClassName;
};
typedef WNDCLASS* LPWNDCLASS;

// Win16 field order.
struct CREATESTRUCT {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int16_t cy;
  int16_t cx;
  int16_t y;
  int16_t x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// WM_NCCALCSIZE lParam (wParam FALSE form: rgrc[0] only is used).
struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  WINDOWPOS* lppos;
};

// MDI.
struct CLIENTCREATESTRUCT {
  HMENU hWindowMenu;
  UINT idFirstChild;
};
typedef CLIENTCREATESTRUCT* LPCLIENTCREATESTRUCT;

struct MDICREATESTRUCT {
  LPCSTR szClass;
  LPCSTR szTitle;
  HINSTANCE hOwner;
  int16_t x;
  int16_t y;
  int16_t cx;
  int16_t cy;
  LONG style;
  LPARAM lParam;
};
typedef MDICREATESTRUCT* LPMDICREATESTRUCT;

// ---- constants not in types.h -----------------------------------------------

#define MDIS_ALLCHILDSTYLES 0x0001
#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001
#define MDITILE_SKIPDISABLED 0x0002

// RedrawWindow flags.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// ScrollWindowEx-style flags are not provided; ScrollWindow only.

// WM_CTLCOLOR types (HIWORD of lParam).
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// WM_SHOWWINDOW lParam status.
#define SW_PARENTCLOSING 1
#define SW_OTHERZOOM 2
#define SW_PARENTOPENING 3
#define SW_OTHERUNZOOM 4

// ShowScrollBar/EnableScrollBar.
#define ESB_ENABLE_BOTH 0x0000
#define ESB_DISABLE_BOTH 0x0003

// MessageBeep uses the MB_ICON* values (types.h); 0 or -1 = plain beep.

// Caret bitmap values for CreateCaret.
#define CARET_SOLID ((HBITMAP)0)
#define CARET_GRAY ((HBITMAP)1)

#define COLOR_ENDCOLORS COLOR_BTNHIGHLIGHT
#define CTLCOLOR_MAX 8

// ---- window classes ------------------------------------------------------

// Returns the class atom, 0 on failure (same name already registered by
// the module, bad arguments, injected failure "RegisterClass").
ATOM RegisterClass(const WNDCLASS* lpWndClass);
// Fails while windows of the class exist.
BOOL UnregisterClass(LPCSTR lpszClassName, HINSTANCE hInstance);
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR lpszClassName, WNDCLASS* lpWndClass);
int GetClassName(HWND hwnd, LPSTR lpszClassName, int cchClassName);
WORD GetClassWord(HWND hwnd, int nIndex);
WORD SetClassWord(HWND hwnd, int nIndex, WORD wNewWord);
LPARAM GetClassLong(HWND hwnd, int nIndex);
LPARAM SetClassLong(HWND hwnd, int nIndex, LPARAM lNewLong);

// ---- windows ---------------------------------------------------------------

HWND CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hwndParent, HMENU hmenu, HINSTANCE hinst,
                  void* lpvParam);
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hwndParent, HMENU hmenu,
                    HINSTANCE hinst, void* lpvParam);
BOOL DestroyWindow(HWND hwnd);

BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND hwndParent, HWND hwnd);
HTASK GetWindowTask(HWND hwnd);

// Parent of a child window, owner of a popup or overlapped window.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwndChild, HWND hwndNewParent);
HWND GetWindow(HWND hwnd, UINT fuRel);
HWND GetTopWindow(HWND hwnd);               // 0 = the desktop's top child
HWND GetNextWindow(HWND hwnd, UINT uFlag);  // GW_HWNDNEXT / GW_HWNDPREV
HWND GetDesktopWindow();
HWND GetLastActivePopup(HWND hwnd);
// Top-level windows only; a null class or caption matches any.
HWND FindWindow(LPCSTR lpszClass, LPCSTR lpszWindow);
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumChildWindows(HWND hwndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
BOOL EnumTaskWindows(HTASK htask, WNDENUMPROC lpEnumFunc, LPARAM lParam);

// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int nCmdShow);
BOOL MoveWindow(HWND hwnd, int nLeft, int nTop, int nWidth, int nHeight, BOOL fRepaint);
BOOL SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy, UINT fuFlags);
BOOL BringWindowToTop(HWND hwnd);
BOOL CloseWindow(HWND hwnd);  // minimises
BOOL OpenIcon(HWND hwnd);     // restores
void AdjustWindowRect(RECT* lprc, DWORD dwStyle, BOOL fMenu);
void AdjustWindowRectEx(RECT* lprc, DWORD dwStyle, BOOL fMenu, DWORD dwExStyle);
// Grow a rectangle by dx on the left and right and by dy at the top and
// bottom (negative values shrink it), or move it by dx, dy. 16-bit sums
// wrap as they do in Windows 3.1; a null rectangle is left alone.
void InflateRect(RECT* lprc, int dx, int dy);
void OffsetRect(RECT* lprc, int dx, int dy);

void GetWindowRect(HWND hwnd, RECT* lprc);
void GetClientRect(HWND hwnd, RECT* lprc);
void ClientToScreen(HWND hwnd, POINT* lppt);
void ScreenToClient(HWND hwnd, POINT* lppt);
void MapWindowPoints(HWND hwndFrom, HWND hwndTo, POINT* lppt, UINT cPoints);
HWND WindowFromPoint(POINT pt);
// pt in the parent's client coordinates; the parent itself when no child.
HWND ChildWindowFromPoint(HWND hwndParent, POINT pt);

// Returns whether the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL fEnable);
// Both return the previous window (0 when none).
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
BOOL FlashWindow(HWND hwnd, BOOL fInvert);

// Through WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH.
void SetWindowText(HWND hwnd, LPCSTR lpsz);
int GetWindowText(HWND hwnd, LPSTR lpsz, int cbMax);
int GetWindowTextLength(HWND hwnd);

// Properties: string or atom keys (MAKEINTATOM), case-insensitive names.
BOOL SetProp(HWND hwnd, LPCSTR lpsz, HANDLE hData);
HANDLE GetProp(HWND hwnd, LPCSTR lpsz);
HANDLE RemoveProp(HWND hwnd, LPCSTR lpsz);

// Extra bytes (offset >= 0) or GWW_/GWL_ values.
WORD GetWindowWord(HWND hwnd, int nOffset);
WORD SetWindowWord(HWND hwnd, int nOffset, WORD nVal);
LPARAM GetWindowLong(HWND hwnd, int nOffset);
LPARAM SetWindowLong(HWND hwnd, int nOffset, LPARAM nVal);

LRESULT CallWindowProc(WNDPROC wndprc, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

// ---- painting ------------------------------------------------------------

void InvalidateRect(HWND hwnd, const RECT* lprc, BOOL fErase);  // null = whole client
void ValidateRect(HWND hwnd, const RECT* lprc);
void InvalidateRgn(HWND hwnd, HRGN hrgn, BOOL fErase);  // bounding box of the region
void ValidateRgn(HWND hwnd, HRGN hrgn);
BOOL GetUpdateRect(HWND hwnd, RECT* lprc, BOOL fErase);
void UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT fuRedraw);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* lpps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* lpps);
// Scrolls the client (or lprcScroll) contents, clipped to lprcClip, and
// invalidates the uncovered part.
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* lprcScroll, const RECT* lprcClip);

// ---- MDI -----------------------------------------------------------------

LRESULT DefFrameProc(HWND hwnd, HWND hwndMDIClient, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
BOOL TranslateMDISysAccel(HWND hwndClient, MSG* lpmsg);
UINT ArrangeIconicWindows(HWND hwnd);

// ---- caret ---------------------------------------------------------------

// hbmp 0 = solid, 1 = gray, else a bitmap; width/height 0 = SM_CXBORDER.
void CreateCaret(HWND hwnd, HBITMAP hbmp, int nWidth, int nHeight);
void DestroyCaret();
void ShowCaret(HWND hwnd);  // 0 = the caret's window if it is the task's
void HideCaret(HWND hwnd);
void SetCaretPos(int x, int y);
void GetCaretPos(POINT* lppt);
void SetCaretBlinkTime(UINT uMSeconds);
UINT GetCaretBlinkTime();  // default 530

// ---- scroll bars -----------------------------------------------------------

// fnBar SB_HORZ/SB_VERT on the window's standard bars, SB_CTL on a scroll
// bar control. A range of min == max hides a standard bar.
void SetScrollRange(HWND hwnd, int fnBar, int nMin, int nMax, BOOL fRedraw);
void GetScrollRange(HWND hwnd, int fnBar, LPINT lpnMinPos, LPINT lpnMaxPos);
int SetScrollPos(HWND hwnd, int fnBar, int nPos, BOOL fRedraw);  // returns the old
int GetScrollPos(HWND hwnd, int fnBar);
void ShowScrollBar(HWND hwnd, int fnBar, BOOL fShow);

// ---- system --------------------------------------------------------------

int GetSystemMetrics(int nIndex);
COLORREF GetSysColor(int nIndex);
// Broadcasts WM_SYSCOLORCHANGE to the top-level windows.
void SetSysColors(int cDspElements, const int16_t* lpnDspElements, const COLORREF* lpdwRgbValues);
void MessageBeep(UINT uAlert);
// SystemParametersInfo knows SPI_SETDESKWALLPAPER only: `param` is the
// bitmap file ("(None)" for none), recorded as an event "wallpaper";
// SPIF_UPDATEINIFILE writes it to win.ini [desktop] Wallpaper, and
// SPIF_SENDWININICHANGE broadcasts WM_WININICHANGE with "desktop". Other
// actions answer FALSE.
#define SPI_SETDESKWALLPAPER 20
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDWININICHANGE 0x0002
BOOL SystemParametersInfo(UINT action, UINT uParam, void* param, UINT winIni);
// The Windows 3.0 form: records the event "wallpaper" and answers TRUE.
BOOL SetDeskWallPaper(LPCSTR file);

// ---- network ---------------------------------------------------------------
#define WN_SUCCESS 0x0000
#define WN_NET_ERROR 0x0002
#define WN_MORE_DATA 0x0003
#define WN_BAD_POINTER 0x0004
// The user name of the session's network (win16::SetSessionUserName,
// win16/faults.h; "USER" by default). A buffer too small for the name and
// its NUL gives WN_MORE_DATA with the size needed in *size. Failure
// "WNetGetUser" can be injected (WN_NET_ERROR).
UINT WNetGetUser(LPSTR user, UINT* size);

// The network driver's capabilities. Index WNNC_NET_TYPE answers the
// network type, non-zero: the session has a network (a test turns it off
// with win16::SetReportedNetwork); WNNC_SPEC_VERSION answers 0x0300 and
// the other indexes 0.
#define WNNC_SPEC_VERSION 0x0001
#define WNNC_NET_TYPE 0x0002
#define WNNC_NET_MSNET 0x0100
WORD WNetGetCaps(WORD nIndex);
HCURSOR SetCursor(HCURSOR hcur);  // returns the previous cursor
HCURSOR GetCursor();
int ShowCursor(BOOL fShow);  // returns the new display count

// ---- help and the end of the session ---------------------------------------

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_SETCONTENTS 0x0005
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FORCEFILE 0x0009
#define HELP_KEY 0x0101
#define HELP_COMMAND 0x0102
#define HELP_PARTIALKEY 0x0105

// Never runs help: logs an event "winhelp" whose detail is
// "<file> <command> <data>": the file as given ("-" when null), the
// command by its HELP_ name (HELP_CONTENTS, HELP_SETCONTENTS for 3 and 5)
// or, when it has none, its decimal number, and the data in decimal, or,
// for HELP_KEY, HELP_PARTIALKEY and HELP_COMMAND, the string it points to
// in double quotes (at most 255 characters). Returns TRUE. dwData is
// pointer-sized so that it can carry a string.
BOOL WinHelp(HWND hwnd, LPCSTR lpszHelpFile, UINT fuCommand, LPARAM dwData);

#define EW_RESTARTWINDOWS 0x42
#define EW_REBOOTSYSTEM 0x43

// Logs an event "exitwindows" with the code ("0x42"), then sends
// WM_QUERYENDSESSION to every top-level window, top first. When one
// answers 0, every window asked (it too) gets WM_ENDSESSION(FALSE) in the
// same order and the call returns FALSE. When all agree, each gets
// WM_ENDSESSION(TRUE) and every task of the session ends (its windows are
// destroyed as at any task's end); the calling task does not return.
// Nothing is done to the host: the main job ends with its tasks, a test
// goes on. A call made while one runs returns FALSE.
BOOL ExitWindows(DWORD dwReturnCode, UINT wReserved);

// ---- clipboard -------------------------------------------------------------

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_DSPBITMAP 0x0082
#define CF_DSPMETAFILEPICT 0x0083
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

// One clipboard per session, as in Windows 3.1:
// - OpenClipboard fails while another window (or, for hwnd 0, another
//   task) has it open. It closes by itself when its opener is destroyed or
//   its task ends.
// - EmptyClipboard and SetClipboardData need the calling task to have it
//   open. EmptyClipboard sends WM_DESTROYCLIPBOARD to the owner, frees
//   every format's data and makes the opener the owner.
// - SetClipboardData takes the data over: a global block then belongs to
//   the session (no task's end frees it) until EmptyClipboard or the next
//   SetClipboardData of its format frees it. CF_BITMAP, CF_DSPBITMAP,
//   CF_PALETTE and CF_GDIOBJFIRST..LAST are GDI objects and are deleted
//   then (the session has no metafiles: CF_METAFILEPICT is a plain block);
//   CF_OWNERDISPLAY and CF_PRIVATEFIRST..LAST are left to the owner. Data
//   0 is rendered on demand: GetClipboardData sends the owner
//   WM_RENDERFORMAT, whose SetClipboardData needs no open clipboard, and
//   an owner being destroyed gets WM_RENDERALLFORMATS first.
// - GetClipboardData (clipboard open by the caller) returns the
//   clipboard's own data: the caller locks the block, reads within
//   GlobalSize and never frees it. CF_TEXT is ANSI text ended by a NUL;
//   a reader stops at the block's end when there is none.
// - Formats enumerate in the order they were first set. Registered
//   formats (RegisterClipboardFormat, win16/kernel.h) are global atoms
//   from 0xC000, shared with RegisterWindowMessage.
BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT uFormat, HANDLE hData);
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT uFormat);
int CountClipboardFormats();
// Needs the clipboard open by the caller; 0 starts, 0 ends.
UINT EnumClipboardFormats(UINT uFormat);
// The name of a registered format; 0 for a predefined or unknown one.
int GetClipboardFormatName(UINT uFormat, LPSTR lpszFormatName, int cchMaxCount);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
