// Common dialogs (COMMDLG): the open and save dialogs, the font dialog and
// the printer set-up form. Each is a real dialog of the session whose modal
// loop is of kind "commondialog": a test rule answers it by the caller's
// template id (with a template of the caller's) or by its caption.
#pragma once

#include "win16/types.h"

// ---- errors -------------------------------------------------------------

// ---- open and save ------------------------------------------------------

// ---- font ---------------------------------------------------------------

// ---- printer set-up -----------------------------------------------------
// PrintDlg shows the set-up form (PD_PRINTSETUP, caption "Print Setup"):
// the printers of win.ini's [devices] with the default of [windows]
// device=, the orientation and the paper of the chosen one. The device mode
// and names come in (optional) and go out, allocated when the caller
// passes none and reused or grown when it does. The set-up hook
// (PD_ENABLESETUPHOOK) gets WM_INITDIALOG with the PRINTDLG as lParam, then
// every message first; a non-zero answer swallows it. Failures return
// FALSE with CommDlgExtendedError: CDERR_STRUCTSIZE (lStructSize not 52),
// CDERR_NOHOOK, CDERR_INITIALIZATION (no PD_PRINTSETUP: the print form is
// not offered; or a malformed DEVNAMES block), PDERR_NODEFAULTPRN (a
// message box first unless PD_NOWARNING), PDERR_PRINTERNOTFOUND,
// PDERR_DNDMMISMATCH, PDERR_LOADDRVFAILURE, PDERR_GETDEVMODEFAIL (the
// driver refused the device mode), CDERR_MEMALLOCFAILURE. Cancel returns
// FALSE with 0 and leaves both blocks alone.
#ifndef CDERR_DIALOGFAILURE
#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
DWORD CommDlgExtendedError();
#endif

#define PD_ALLPAGES 0x00000000UL
#define PD_SELECTION 0x00000001UL
#define PD_PAGENUMS 0x00000002UL
#define PD_NOSELECTION 0x00000004UL
#define PD_NOPAGENUMS 0x00000008UL
#define PD_COLLATE 0x00000010UL
#define PD_PRINTTOFILE 0x00000020UL
#define PD_PRINTSETUP 0x00000040UL
#define PD_NOWARNING 0x00000080UL
#define PD_RETURNDC 0x00000100UL
#define PD_RETURNIC 0x00000200UL
#define PD_RETURNDEFAULT 0x00000400UL
#define PD_SHOWHELP 0x00000800UL
#define PD_ENABLEPRINTHOOK 0x00001000UL
#define PD_ENABLESETUPHOOK 0x00002000UL
#define PD_ENABLEPRINTTEMPLATE 0x00004000UL
#define PD_ENABLESETUPTEMPLATE 0x00008000UL
#define PD_ENABLEPRINTTEMPLATEHANDLE 0x00010000UL
#define PD_ENABLESETUPTEMPLATEHANDLE 0x00020000UL
#define PD_USEDEVMODECOPIES 0x00040000UL
#define PD_DISABLEPRINTTOFILE 0x00080000UL
#define PD_HIDEPRINTTOFILE 0x00100000UL

#define PDERR_PRINTERCODES 0x1000
#define PDERR_SETUPFAILURE 0x1001
#define PDERR_PARSEFAILURE 0x1002
#define PDERR_RETDEFFAILURE 0x1003
#define PDERR_LOADDRVFAILURE 0x1004
#define PDERR_GETDEVMODEFAIL 0x1005
#define PDERR_INITFAILURE 0x1006
#define PDERR_NODEVICES 0x1007
#define PDERR_NODEFAULTPRN 0x1008
#define PDERR_DNDMMISMATCH 0x1009
#define PDERR_CREATEICFAILURE 0x100A
#define PDERR_PRINTERNOTFOUND 0x100B

// The set-up form's controls (the standard common-dialog ids).
#define rad1 1056  // "Default Printer"
#define rad2 1057  // "Specific Printer:"
#define rad3 1058  // "Portrait"
#define rad4 1059  // "Landscape"
#define stc1 1088  // "(currently <device> on <port>)"
#define cmb1 1136  // the printers: "<device> on <port>"
#define cmb2 1137  // paper size
#define cmb3 1138  // paper source
#define pshHelp 1038

typedef UINT (*LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT (*LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// A native struct; lStructSize keeps the Win16 value 52.
struct PRINTDLG {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;   // DEVMODE block, or 0
  HGLOBAL hDevNames;  // DEVNAMES block, or 0
  HDC hDC;
  DWORD Flags;
  UINT nFromPage;
  UINT nToPage;
  UINT nMinPage;
  UINT nMaxPage;
  UINT nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
typedef PRINTDLG* LPPRINTDLG;
#define PRINTDLG_SIZE 52

// A device-names block: three offsets from the block's start to the
// NUL-terminated driver, device and port names, and the default flag.
#define DN_DEFAULTPRN 0x0001
#pragma pack(push, 1)
struct DEVNAMES {
  uint16_t wDriverOffset;
  uint16_t wDeviceOffset;
  uint16_t wOutputOffset;
  uint16_t wDefault;
};
#pragma pack(pop)
static_assert(sizeof(DEVNAMES) == 8);
typedef DEVNAMES* LPDEVNAMES;

BOOL PrintDlg(PRINTDLG* pd);
