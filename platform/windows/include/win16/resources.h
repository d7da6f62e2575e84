// Resources, menus, accelerators, dialogs, the standard controls and
// message boxes. A module's resources are the Windows 3.x binary forms
// compiled by win16rc; the loader finds them through the module's
// win16_resources blob.
#pragma once

#include <cstdint>
#include <vector>

#include "win16/types.h"
#include "win16/user.h"

// ---- resource types -------------------------------------------------------
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

// Stock icons and cursors (hInstance 0).
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)

// ---- resource loading -----------------------------------------------------
// Names and types are MAKEINTRESOURCE ids or strings ("#123" is id 123);
// string names compare case-insensitively. A resource handle stays valid
// while its module is loaded; LoadResource's memory is read-only.
HRSRC FindResource(HINSTANCE hInstance, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HINSTANCE hInstance, HRSRC hrsrc);
void* LockResource(HGLOBAL hResData);
BOOL FreeResource(HGLOBAL hResData);
DWORD SizeofResource(HINSTANCE hInstance, HRSRC hrsrc);
// Copies at most size-1 characters and a NUL; returns the length copied,
// 0 when the string is missing (buffer then holds "" if size > 0).
int LoadString(HINSTANCE hInstance, UINT id, LPSTR buffer, int size);

HICON LoadIcon(HINSTANCE hInstance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR name);
HICON CopyIcon(HINSTANCE hInstance, HICON hIcon);
BOOL DestroyIcon(HICON hIcon);
BOOL DestroyCursor(HCURSOR hCursor);
BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon);
// A device-dependent bitmap made from the RT_BITMAP DIB (0 when missing).
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR name);

// ---- menus ------------------------------------------------------------------
#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_USECHECKBITMAPS 0x0200
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_UNHILITE 0x0000
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_HELP 0x4000
#define MF_MOUSESELECT 0x8000
#define MF_END 0x0080  // last item of a level in a menu template

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008

// Message filters of modal loops (WM_ENTERIDLE wParam).
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2

// WM_MENUCHAR results (HIWORD).
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

#pragma pack(push, 1)
struct MENUITEMTEMPLATEHEADER {
  WORD versionNumber;  // 0
  WORD offset;         // bytes from the end of the header to the first item
};
#pragma pack(pop)
static_assert(sizeof(MENUITEMTEMPLATEHEADER) == 4);
// Each item: WORD mtOption; WORD mtID (not for MF_POPUP); NUL-ended text.

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its pop-ups.
BOOL DestroyMenu(HMENU hMenu);
HMENU LoadMenu(HINSTANCE hInstance, LPCSTR name);
HMENU LoadMenuIndirect(const void* menuTemplate);
// For MF_POPUP the id is the pop-up's HMENU. lpNewItem is the text
// (MF_STRING), a HBITMAP in the pointer (MF_BITMAP) or item data
// (MF_OWNERDRAW).
BOOL AppendMenu(HMENU hMenu, UINT flags, UINT idNewItem, LPCSTR lpNewItem);
BOOL InsertMenu(HMENU hMenu, UINT idItem, UINT flags, UINT idNewItem, LPCSTR lpNewItem);
BOOL ModifyMenu(HMENU hMenu, UINT idItem, UINT flags, UINT idNewItem, LPCSTR lpNewItem);
// DeleteMenu destroys a pop-up it removes; RemoveMenu does not.
BOOL DeleteMenu(HMENU hMenu, UINT idItem, UINT flags);
BOOL RemoveMenu(HMENU hMenu, UINT idItem, UINT flags);
HMENU GetMenu(HWND hwnd);
// Replaces the window's menu (the old one is not destroyed) and recomputes
// its frame.
BOOL SetMenu(HWND hwnd, HMENU hMenu);
void DrawMenuBar(HWND hwnd);
HMENU GetSubMenu(HMENU hMenu, int pos);
int GetMenuItemCount(HMENU hMenu);  // -1 for a bad handle
// The item's id; 0xFFFF for a pop-up or a bad position.
UINT GetMenuItemID(HMENU hMenu, int pos);
// Flags of the item (MF_GRAYED, MF_CHECKED, ...); for a pop-up the item
// count in the high byte. 0xFFFF (-1) when the item does not exist.
UINT GetMenuState(HMENU hMenu, UINT idItem, UINT flags);
int GetMenuString(HMENU hMenu, UINT idItem, LPSTR buffer, int size, UINT flags);
// Both return the previous state (MF_ENABLED/GRAYED/DISABLED or
// MF_CHECKED/UNCHECKED), -1 when the item does not exist.
BOOL EnableMenuItem(HMENU hMenu, UINT idItem, UINT enable);
BOOL CheckMenuItem(HMENU hMenu, UINT idItem, UINT check);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL HiliteMenuItem(HWND hwnd, HMENU hMenu, UINT idItem, UINT hilite);
// A modal pop-up menu; the choice goes to hwnd as WM_COMMAND.
BOOL TrackPopupMenu(HMENU hMenu, UINT flags, int x, int y, int reserved, HWND hwnd,
                    const RECT* rect);

// ---- accelerators -----------------------------------------------------------
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
#define FLASTENTRY 0x80  // last entry of an RT_ACCELERATOR table

#pragma pack(push, 1)
struct ACCELENTRY {
  BYTE flags;
  WORD key;  // virtual key (FVIRTKEY) or character
  WORD cmd;
};
#pragma pack(pop)
static_assert(sizeof(ACCELENTRY) == 5);

// The handle is the loaded resource, as in Windows 3.1: a global block of
// ACCELENTRY records ending with the one flagged FLASTENTRY, owned by the
// module (GMEM_SHARE); LockResource gives the records, FreeResource frees
// it. The same resource gives the same handle while its block lives.
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR name);
// Sends WM_COMMAND (HIWORD(lParam) = 1) for a matching WM_KEYDOWN/
// WM_SYSKEYDOWN (FVIRTKEY) or WM_CHAR/WM_SYSCHAR (character) entry; TRUE
// when the message was translated. A command that is on hwnd's menu gets
// WM_INITMENU/WM_INITMENUPOPUP first and is not sent when grayed/disabled.
int TranslateAccelerator(HWND hwnd, HACCEL hAccel, MSG* msg);

// ---- dialogs ------------------------------------------------------------------
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

#define DLGWINDOWEXTRA 30              // window extra bytes of the "#32770" class
#define WC_DIALOG MAKEINTATOM(0x8002)  // also registered by name "#32770"

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE results.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// WM_CTLCOLOR: wParam = HDC, lParam = MAKELONG(control, CTLCOLOR_*)
// (win16/user.h); the result is the brush for the background.

// The Win 3.x dialog template (RT_DIALOG):
//   DWORD style; BYTE itemCount; WORD x, y, cx, cy;
//   menu name, class name, caption (each: 0 byte = none, 0xFF + WORD id,
//   or NUL-ended text; the caption is text); with DS_SETFONT: WORD points,
//   NUL-ended face name.
// Each item: WORD x, y, cx, cy; WORD id; DWORD style; class (a byte
// 0x80 BUTTON, 0x81 EDIT, 0x82 STATIC, 0x83 LISTBOX, 0x84 SCROLLBAR,
// 0x85 COMBOBOX, or NUL-ended name); text (NUL-ended, or 0xFF + WORD id);
// BYTE extra count and the extra bytes (given to WM_CREATE).
#pragma pack(push, 1)
struct DLGTEMPLATEHEADER {
  DWORD style;
  BYTE itemCount;
  WORD x;
  WORD y;
  WORD cx;
  WORD cy;
};
struct DLGITEMTEMPLATEHEADER {
  WORD x;
  WORD y;
  WORD cx;
  WORD cy;
  WORD id;
  DWORD style;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATEHEADER) == 13);
static_assert(sizeof(DLGITEMTEMPLATEHEADER) == 14);

LRESULT DefDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
HWND CreateDialog(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc,
                       LPARAM initParam);
HWND CreateDialogIndirect(HINSTANCE hInstance, const void* dlgTemplate, HWND owner, DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE hInstance, const void* dlgTemplate, HWND owner,
                               DLGPROC proc, LPARAM initParam);
// Modal: disables the owner, runs its own loop until EndDialog (or until
// no harness rule answers it: then IDCANCEL). Returns the EndDialog
// value, -1 when the dialog could not be made.
int DialogBox(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE hInstance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM initParam);
// The template as a global block (locked while the dialog is made) or,
// as an extension, a pointer to the template bytes.
int DialogBoxIndirect(HINSTANCE hInstance, HGLOBAL dlgTemplate, HWND owner, DLGPROC proc);
int DialogBoxIndirectParam(HINSTANCE hInstance, HGLOBAL dlgTemplate, HWND owner, DLGPROC proc,
                           LPARAM initParam);
int DialogBoxIndirectParam(HINSTANCE hInstance, const void* dlgTemplate, HWND owner, DLGPROC proc,
                           LPARAM initParam);
void EndDialog(HWND hDlg, int result);
// Dialog units -> pixels of this dialog's font.
void MapDialogRect(HWND hDlg, RECT* rect);
// MAKELONG(base x, base y) of the System font.
DWORD GetDialogBaseUnits();
HWND GetDlgItem(HWND hDlg, int id);
int GetDlgCtrlID(HWND hwnd);
void SetDlgItemText(HWND hDlg, int id, LPCSTR text);
int GetDlgItemText(HWND hDlg, int id, LPSTR buffer, int size);
void SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned);
// *translated (may be null) tells whether the text was a number in range.
UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned);
void CheckDlgButton(HWND hDlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND hDlg, int id);
void CheckRadioButton(HWND hDlg, int firstId, int lastId, int checkId);
LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND hDlg, HWND ctl, BOOL previous);
HWND GetNextDlgGroupItem(HWND hDlg, HWND ctl, BOOL previous);
// Dialog keyboard handling (Tab, arrows, Enter, Escape, mnemonics); TRUE
// when the message was processed (the caller must not dispatch it).
BOOL IsDialogMessage(HWND hDlg, MSG* msg);

// ---- message boxes -------------------------------------------------------------
// A null caption gives "Error". Returns the id of the pressed button.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);

// ---- owner draw ------------------------------------------------------------------
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  LPARAM itemData;
};
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  LPARAM itemData;
};
struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  LPARAM itemData;
};
struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  LPARAM itemData1;
  UINT itemID2;
  LPARAM itemData2;
};

// ---- BUTTON ---------------------------------------------------------------------
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_USERBUTTON 0x08L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_OWNERDRAW 0x0BL
#define BS_LEFTTEXT 0x20L

#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)

#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2
#define BST_PUSHED 0x0004  // BM_GETSTATE: highlighted
#define BST_FOCUS 0x0008

#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5

// ---- STATIC -----------------------------------------------------------------------
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L
#define SS_GRAYRECT 0x05L
#define SS_WHITERECT 0x06L
#define SS_BLACKFRAME 0x07L
#define SS_GRAYFRAME 0x08L
#define SS_WHITEFRAME 0x09L
#define SS_USERITEM 0x0AL
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_NOPREFIX 0x80L

#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)

// ---- EDIT ---------------------------------------------------------------------------
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L

// Selections are MAKELONG(start, end) (EM_SETSEL in lParam, EM_GETSEL's
// result); end -1 means the end of the text, start -1 removes it.
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_GETRECT (WM_USER + 2)
#define EM_SETRECT (WM_USER + 3)
#define EM_SETRECTNP (WM_USER + 4)
#define EM_SCROLL (WM_USER + 5)
#define EM_LINESCROLL (WM_USER + 6)
#define EM_GETMODIFY (WM_USER + 8)
#define EM_SETMODIFY (WM_USER + 9)
#define EM_GETLINECOUNT (WM_USER + 10)
#define EM_LINEINDEX (WM_USER + 11)
#define EM_SETHANDLE (WM_USER + 12)
#define EM_GETHANDLE (WM_USER + 13)
#define EM_GETTHUMB (WM_USER + 14)
#define EM_LINELENGTH (WM_USER + 17)
#define EM_REPLACESEL (WM_USER + 18)
#define EM_SETFONT (WM_USER + 19)
// The buffer's first WORD holds its size; the line is not NUL-ended.
#define EM_GETLINE (WM_USER + 20)
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_CANUNDO (WM_USER + 22)
#define EM_UNDO (WM_USER + 23)
#define EM_FMTLINES (WM_USER + 24)
#define EM_LINEFROMCHAR (WM_USER + 25)
#define EM_SETWORDBREAK (WM_USER + 26)
#define EM_SETTABSTOPS (WM_USER + 27)
#define EM_SETPASSWORDCHAR (WM_USER + 28)
#define EM_EMPTYUNDOBUFFER (WM_USER + 29)
#define EM_GETFIRSTVISIBLELINE (WM_USER + 30)
#define EM_SETREADONLY (WM_USER + 31)
#define EM_SETWORDBREAKPROC (WM_USER + 32)
#define EM_GETWORDBREAKPROC (WM_USER + 33)
#define EM_GETPASSWORDCHAR (WM_USER + 34)

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// ---- LISTBOX -----------------------------------------------------------------------
// An owner-drawn list (LBS_OWNERDRAWFIXED or LBS_OWNERDRAWVARIABLE, whose
// items all take the one height WM_MEASUREITEM gives at creation) tells
// its parent:
// - WM_DELETEITEM once for every item that LB_DELETESTRING or
//   LB_RESETCONTENT removes or that is left when the list is destroyed,
//   while the parent exists. The item has left the list when the message
//   comes; a reset and a destruction report the last item first.
// - WM_COMPAREITEM to place each LB_ADDSTRING item of a sorted list without
//   LBS_HASSTRINGS: item 1 is an item of the list, item 2 the new one (id
//   -1); -1, 0 or 1 as item 1 sorts before, with or after item 2. A new
//   item follows the items it equals.
// - WM_DRAWITEM with ODA_DRAWENTIRE when painted; with ODA_SELECT when only
//   an item's selection changes and ODA_FOCUS when the focus rectangle
//   moves (the item losing it, the selection changes, the item gaining it).
// LB_GETTEXT of a list without strings copies the item data's bytes.
// LB_SETHORIZONTALEXTENT keeps the width (LB_GETHORIZONTALEXTENT answers
// it); a list with WS_HSCROLL scrolls across it while it is wider than the
// list, and its items' rectangles span it.
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETSEL (WM_USER + 6)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETSEL (WM_USER + 8)
#define LB_GETCURSEL (WM_USER + 9)
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_SELECTSTRING (WM_USER + 13)
#define LB_DIR (WM_USER + 14)
#define LB_GETTOPINDEX (WM_USER + 15)
#define LB_FINDSTRING (WM_USER + 16)
#define LB_GETSELCOUNT (WM_USER + 17)
#define LB_GETSELITEMS (WM_USER + 18)
#define LB_SETTABSTOPS (WM_USER + 19)
#define LB_GETHORIZONTALEXTENT (WM_USER + 20)
#define LB_SETHORIZONTALEXTENT (WM_USER + 21)
#define LB_SETCOLUMNWIDTH (WM_USER + 22)
#define LB_SETTOPINDEX (WM_USER + 24)
#define LB_GETITEMRECT (WM_USER + 25)
#define LB_GETITEMDATA (WM_USER + 26)
#define LB_SETITEMDATA (WM_USER + 27)
#define LB_SELITEMRANGE (WM_USER + 28)
#define LB_SETCARETINDEX (WM_USER + 31)
#define LB_GETCARETINDEX (WM_USER + 32)
#define LB_SETITEMHEIGHT (WM_USER + 33)
#define LB_GETITEMHEIGHT (WM_USER + 34)
#define LB_FINDSTRINGEXACT (WM_USER + 35)

#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)

#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// LB_DIR / CB_DIR attributes.
#define DDL_READWRITE 0x0000
#define DDL_READONLY 0x0001
#define DDL_HIDDEN 0x0002
#define DDL_SYSTEM 0x0004
#define DDL_DIRECTORY 0x0010
#define DDL_ARCHIVE 0x0020
#define DDL_POSTMSGS 0x2000
#define DDL_DRIVES 0x4000
#define DDL_EXCLUSIVE 0x8000

// ---- COMBOBOX -----------------------------------------------------------------------
// An owner-drawn combo passes its list's WM_MEASUREITEM, WM_DRAWITEM,
// WM_DELETEITEM and WM_COMPAREITEM on to its parent as its own (ODT_COMBOBOX,
// its id and handle); CBS_SORT sorts as LBS_SORT does. An owner-drawn
// CBS_DROPDOWNLIST has its field drawn by the parent: WM_DRAWITEM for the
// selected item (nothing while none is), with ODS_SELECTED | ODS_FOCUS while
// the combo has the focus. Without CBS_HASSTRINGS its WM_GETTEXT is empty.
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_OWNERDRAWFIXED 0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_OEMCONVERT 0x0080L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L
#define CBS_NOINTEGRALHEIGHT 0x0400L
#define CBS_DISABLENOSCROLL 0x0800L

#define CB_GETEDITSEL (WM_USER + 0)
#define CB_LIMITTEXT (WM_USER + 1)
#define CB_SETEDITSEL (WM_USER + 2)
#define CB_ADDSTRING (WM_USER + 3)
#define CB_DELETESTRING (WM_USER + 4)
#define CB_DIR (WM_USER + 5)
#define CB_GETCOUNT (WM_USER + 6)
#define CB_GETCURSEL (WM_USER + 7)
#define CB_GETLBTEXT (WM_USER + 8)
#define CB_GETLBTEXTLEN (WM_USER + 9)
#define CB_INSERTSTRING (WM_USER + 10)
#define CB_RESETCONTENT (WM_USER + 11)
#define CB_FINDSTRING (WM_USER + 12)
#define CB_SELECTSTRING (WM_USER + 13)
#define CB_SETCURSEL (WM_USER + 14)
#define CB_SHOWDROPDOWN (WM_USER + 15)
#define CB_GETITEMDATA (WM_USER + 16)
#define CB_SETITEMDATA (WM_USER + 17)
#define CB_GETDROPPEDCONTROLRECT (WM_USER + 18)
#define CB_SETITEMHEIGHT (WM_USER + 19)
#define CB_GETITEMHEIGHT (WM_USER + 20)
#define CB_SETEXTENDEDUI (WM_USER + 21)
#define CB_GETEXTENDEDUI (WM_USER + 22)
#define CB_GETDROPPEDSTATE (WM_USER + 23)
#define CB_FINDSTRINGEXACT (WM_USER + 24)

#define CB_OKAY 0
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)

#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- SCROLLBAR ------------------------------------------------------------------------
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SBS_TOPALIGN 0x0002L
#define SBS_LEFTALIGN 0x0002L
#define SBS_BOTTOMALIGN 0x0004L
#define SBS_RIGHTALIGN 0x0004L
#define SBS_SIZEBOXTOPLEFTALIGN 0x0002L
#define SBS_SIZEBOXBOTTOMRIGHTALIGN 0x0004L
#define SBS_SIZEBOX 0x0008L

// ---- version information (RT_VERSION) --------------------------------------------------
#define VS_FFI_SIGNATURE 0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VS_FF_DEBUG 0x00000001L
#define VS_FF_PRERELEASE 0x00000002L
#define VS_FF_PATCHED 0x00000004L
#define VS_FF_PRIVATEBUILD 0x00000008L
#define VS_FF_INFOINFERRED 0x00000010L
#define VS_FF_SPECIALBUILD 0x00000020L
#define VOS_DOS_WINDOWS16 0x00010001L
#define VFT_UNKNOWN 0x00000000L
#define VFT_APP 0x00000001L
#define VFT_DLL 0x00000002L

// RT_VERSION is a tree of blocks: WORD length (of the block with its
// children), WORD value length, NUL-ended key, padding to 4 bytes, the
// value, padding to 4, then the children. The root "VS_VERSION_INFO"
// holds a VS_FIXEDFILEINFO and a "StringFileInfo" block with one
// language block ("040904E4") of string values, and "VarFileInfo".
#pragma pack(push, 1)
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
#pragma pack(pop)
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

namespace win16 {
// The resource (type, name) of a module file of the session, read from the
// file's resource section without loading the module (what VER.DLL and
// icon extraction read). `path` is ANSI and found as OpenFile finds it (a
// bare name through the search). The section's index is validated and the
// resource copied whole into `data`; false when the file cannot be read or
// is no module, when it has no resource section, a damaged index or no
// such resource.
bool ReadModuleFileResource(LPCSTR path, LPCSTR type, LPCSTR name, std::vector<uint8_t>* data);
}  // namespace win16

// ---- icon and cursor groups (as in NE files) ---------------------------------------------
#pragma pack(push, 1)
struct GRPICONDIRHEADER {
  WORD reserved;  // 0
  WORD type;      // 1 icon, 2 cursor
  WORD count;
};
struct GRPICONDIRENTRY {
  BYTE width;
  BYTE height;
  BYTE colorCount;
  BYTE reserved;
  WORD planes;
  WORD bitCount;
  DWORD bytesInRes;
  WORD id;  // RT_ICON id
};
struct GRPCURSORDIRENTRY {
  WORD width;
  WORD height;  // twice the cursor height (XOR and AND masks)
  WORD planes;
  WORD bitCount;
  DWORD bytesInRes;
  WORD id;  // RT_CURSOR id; its data starts with WORD hotspot x, y
};
#pragma pack(pop)
static_assert(sizeof(GRPICONDIRHEADER) == 6);
static_assert(sizeof(GRPICONDIRENTRY) == 14);
static_assert(sizeof(GRPCURSORDIRENTRY) == 14);
