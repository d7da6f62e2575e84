// Common dialogs (COMMDLG): the open and save dialogs, the font dialog and
// the printer set-up form. Each is a real dialog of the session whose modal
// loop is of kind "commondialog": a test rule answers it by the caller's
// template id (with a template of the caller's) or by its caption, which is
// the dialog's title. The main job's default policy cancels it.
//
// Every dialog takes a hook (its ENABLEHOOK flag): the hook gets
// WM_INITDIALOG with the caller's record as lParam once the dialog has
// filled its controls (its answer decides the focus, as a dialog
// procedure's does), then every message before the dialog acts on it. A
// non-zero answer swallows the message; for WM_COMPAREITEM, WM_CTLCOLOR,
// WM_VKEYTOITEM and WM_CHARTOITEM it is also the dialog's answer, so a
// sorted owner-drawn list of a caller's template sorts by the hook. EndDialog from the hook ends the
// call: it returns TRUE only for IDOK, and then the record's outputs are
// left as they were. With the SHOWHELP flag the Help button (1038) shows;
// its WM_COMMAND reaches the hook first and, unless the hook swallows it,
// the dialog sends the registered message "commdlg_help" to the owner
// (wParam the dialog, lParam the record). Without the flag the button is
// hidden.
//
// With the ENABLETEMPLATE flag the template is the caller's dialog
// resource lpTemplateName of hInstance; with ENABLETEMPLATEHANDLE,
// hInstance is a global block holding the template. Such a template holds
// the standard controls by their ids beside its own; a standard control it
// leaves out is simply not there.
#pragma once

#include "win16/gdi.h"
#include "win16/types.h"

// ---- errors -------------------------------------------------------------
// CommDlgExtendedError: why the last common dialog call of the session
// returned FALSE; 0 after success or a plain Cancel.

#define CDERR_DIALOGFAILURE 0xFFFF  // the dialog could not be made
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001  // the record's size word is wrong
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003  // a template flag without a template name
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006  // the caller's template is not in hInstance
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B  // a hook flag without a hook
#define CDERR_REGISTERMSGFAIL 0x000C

#define CFERR_CHOOSEFONTCODES 0x2000
#define CFERR_NOFONTS 0x2001         // no font type asked for, or none left by the flags
#define CFERR_MAXLESSTHANMIN 0x2002  // CF_LIMITSIZE with nSizeMax below nSizeMin

#define FNERR_FILENAMECODES 0x3000
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003  // the chosen name does not fit nMaxFile

DWORD CommDlgExtendedError();

// The registered message the Help button sends to the owner.
#define HELPMSGSTRING "commdlg_help"

// ---- open and save ------------------------------------------------------
// GetOpenFileName and GetSaveFileName. The controls: name 1152, file list
// 1120, directory list 1121 with the current folder in the text 1088,
// filter combo 1136, drive combo 1137, Read Only 1040 (hidden with
// OFN_HIDEREADONLY), Help 1038, OK 1, Cancel 2.
//
// - lpstrFilter holds pairs of NUL-ended texts (description, patterns) and
//   ends with an empty text; patterns are separated by ';' or blanks.
//   nFilterIndex (from 1; 0 or out of range gives the first) picks the
//   first one shown and comes back as the one chosen. The name box starts
//   with lpstrFile, or with the filter's patterns when that is empty.
// - The lists show lower-case names, as Windows 3.1 does. A selection in
//   1120 puts its name into 1152; a double-click there acts as OK (after
//   the hook saw it). A double-click in 1121 opens that folder; so do OK on
//   a folder's name and OK while 1121 has the focus on another folder than
//   the current one.
// - The task's current drive and directory follow the navigation while
//   the dialog runs (lpstrInitialDir, ANSI, is the first folder when it
//   exists), and stay at the folder of the chosen file afterwards, also
//   after Cancel; OFN_NOCHANGEDIR puts back the ones of the start.
// - OK on a name with '*' or '?' relists with it as the pattern (a folder
//   part opens that folder first). Otherwise lpstrDefExt (without its
//   dot) is added to a name without an extension, and the name is
//   qualified; a name DOS refuses, a missing folder (OFN_PATHMUSTEXIST or
//   OFN_FILEMUSTEXIST), a missing file (OFN_FILEMUSTEXIST), a read-only file
//   (OFN_NOREADONLYRETURN) show a message box and the dialog stays; an
//   existing file with OFN_OVERWRITEPROMPT asks first (No: it stays).
// - The result: lpstrFile the full path in the session's DOS form (drive,
//   backslashes, upper case) converted to ANSI, nFileOffset and
//   nFileExtension its name and extension offsets (the extension's is the
//   NUL's when there is none), lpstrFileTitle the name part, Flags with
//   OFN_READONLY as the check box shows (when not hidden) and
//   OFN_EXTENSIONDIFFERENT when the extension is not lpstrDefExt. A path or
//   title that does not fit its buffer ends the call with
//   FNERR_BUFFERTOOSMALL and FALSE; the first WORD of lpstrFile then holds
//   the size needed (when nMaxFile is at least 2). Nothing is ever cut.
// - A record without lpstrFile or nMaxFile fails with CDERR_INITIALIZATION.
//   OFN_ALLOWMULTISELECT, OFN_CREATEPROMPT, OFN_SHAREAWARE and the custom
//   filter are not supported: the dialog runs as without them.

#define OFN_READONLY 0x00000001L
#define OFN_OVERWRITEPROMPT 0x00000002L
#define OFN_HIDEREADONLY 0x00000004L
#define OFN_NOCHANGEDIR 0x00000008L
#define OFN_SHOWHELP 0x00000010L
#define OFN_ENABLEHOOK 0x00000020L
#define OFN_ENABLETEMPLATE 0x00000040L
#define OFN_ENABLETEMPLATEHANDLE 0x00000080L
#define OFN_NOVALIDATE 0x00000100L
#define OFN_ALLOWMULTISELECT 0x00000200L
#define OFN_EXTENSIONDIFFERENT 0x00000400L
#define OFN_PATHMUSTEXIST 0x00000800L
#define OFN_FILEMUSTEXIST 0x00001000L
#define OFN_CREATEPROMPT 0x00002000L
#define OFN_SHAREAWARE 0x00004000L
#define OFN_NOREADONLYRETURN 0x00008000L
#define OFN_NOTESTFILECREATE 0x00010000L

typedef UINT (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// Native record (it holds pointers); the size word keeps its Win16 value.
struct OPENFILENAME {
  DWORD lStructSize;  // 72
  HWND hwndOwner;
  HINSTANCE hInstance;  // the template's module (or block)
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPSTR lpstrFile;  // in: the first name; out: the full path (ANSI)
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;  // out: the name part (may be null)
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;  // null: "Open" or "Save As"
  DWORD Flags;
  UINT nFileOffset;
  UINT nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
typedef OPENFILENAME* LPOPENFILENAME;
#define OPENFILENAME_SIZE 72

BOOL GetOpenFileName(LPOPENFILENAME ofn);
BOOL GetSaveFileName(LPOPENFILENAME ofn);

// ---- font ---------------------------------------------------------------
// ChooseFont: a dialog over the session's font table. The controls: face
// 1136, style 1137 ("Regular", "Italic", "Bold", "Bold Italic"), size in
// points 1138, the sample 1092; with CF_EFFECTS strike-out 1040, underline
// 1041 and colour 1139; Help 1038, OK 1, Cancel 2.
//
// - Faces: every face of the table; CF_FIXEDPITCHONLY keeps the fixed-pitch
//   ones, CF_ANSIONLY the ANSI ones, CF_SCALABLEONLY and CF_TTONLY the
//   scalable ones. CF_SCREENFONTS and CF_PRINTERFONTS both list the table
//   (the printer has no fonts of its own); neither gives CFERR_NOFONTS.
// - Sizes: a raster face's own sizes, a scalable face's usual ones;
//   CF_LIMITSIZE keeps nSizeMin..nSizeMax points and refuses a typed size
//   outside them with a message box while the dialog stays. A size is a
//   number of points from 1 to 999 with at most one decimal.
// - CF_INITTOLOGFONTSTRUCT starts from *lpLogFont (face, style, size, the
//   effects); CF_USESTYLE starts from and writes back the style name in
//   lpszStyle (LF_FACESIZE bytes).
// - CF_FORCEFONTEXIST refuses a face or style that is not in the lists
//   (message box, the dialog stays); without it a typed face is taken as
//   the font mapper would.
// - OK writes *lpLogFont: lfHeight the size at the screen's LOGPIXELSY
//   (negative: a character height), width, escapement and orientation 0,
//   weight 400 or 700, italic, the effects (kept from the input without
//   CF_EFFECTS), the face's character set and pitch and family, output
//   precision 1, clip precision 2, quality 1, the face name; iPointSize in
//   tenths of a point; nFontType the style bits and SCREEN_FONTTYPE (or
//   PRINTER_FONTTYPE for CF_PRINTERFONTS alone); rgbColors with
//   CF_EFFECTS.
// - CF_APPLY, CF_NOVECTORFONTS, CF_NOSIMULATIONS, CF_WYSIWYG and the
//   CF_NO...SEL flags change nothing.

#define CF_SCREENFONTS 0x00000001L
#define CF_PRINTERFONTS 0x00000002L
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_SHOWHELP 0x00000004L
#define CF_ENABLEHOOK 0x00000008L
#define CF_ENABLETEMPLATE 0x00000010L
#define CF_ENABLETEMPLATEHANDLE 0x00000020L
#define CF_INITTOLOGFONTSTRUCT 0x00000040L
#define CF_USESTYLE 0x00000080L
#define CF_EFFECTS 0x00000100L
#define CF_APPLY 0x00000200L
#define CF_ANSIONLY 0x00000400L
#define CF_NOVECTORFONTS 0x00000800L
#define CF_NOSIMULATIONS 0x00001000L
#define CF_LIMITSIZE 0x00002000L
#define CF_FIXEDPITCHONLY 0x00004000L
#define CF_WYSIWYG 0x00008000L
#define CF_FORCEFONTEXIST 0x00010000L
#define CF_SCALABLEONLY 0x00020000L
#define CF_TTONLY 0x00040000L
#define CF_NOFACESEL 0x00080000L
#define CF_NOSTYLESEL 0x00100000L
#define CF_NOSIZESEL 0x00200000L

// nFontType.
#define SIMULATED_FONTTYPE 0x8000
#define PRINTER_FONTTYPE 0x4000
#define SCREEN_FONTTYPE 0x2000
#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200
#define REGULAR_FONTTYPE 0x0400

typedef UINT (*LPCFHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// Native record (it holds pointers); the size word keeps its Win16 value.
struct CHOOSEFONT {
  DWORD lStructSize;  // 46
  HWND hwndOwner;
  HDC hDC;  // printer DC for CF_PRINTERFONTS (not needed here)
  LOGFONT* lpLogFont;
  int16_t iPointSize;  // out: tenths of a point
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  HINSTANCE hInstance;
  LPSTR lpszStyle;
  UINT nFontType;
  int16_t nSizeMin;  // points, with CF_LIMITSIZE
  int16_t nSizeMax;
};
typedef CHOOSEFONT* LPCHOOSEFONT;
#define CHOOSEFONT_SIZE 46

BOOL ChooseFont(LPCHOOSEFONT cf);

// ---- printer set-up -----------------------------------------------------
// PrintDlg shows the set-up form (PD_PRINTSETUP, caption "Print Setup"):
// the printers of win.ini's [devices] with the default of [windows]
// device=, the orientation and the paper of the chosen one. The device mode
// and names come in (optional) and go out, allocated when the caller
// passes none and reused or grown when it does. The hook, Help and a
// caller's template follow the rules above with PD_ENABLESETUPHOOK,
// PD_SHOWHELP and PD_ENABLESETUPTEMPLATE (lpSetupTemplateName of
// hInstance) or PD_ENABLESETUPTEMPLATEHANDLE (hSetupTemplate). Failures return
// FALSE with CommDlgExtendedError: CDERR_STRUCTSIZE (lStructSize not 52),
// CDERR_NOHOOK, CDERR_INITIALIZATION (no PD_PRINTSETUP: the print form is
// not offered; or a malformed DEVNAMES block), PDERR_NODEFAULTPRN (a
// message box first unless PD_NOWARNING), PDERR_PRINTERNOTFOUND,
// PDERR_DNDMMISMATCH, PDERR_LOADDRVFAILURE, PDERR_GETDEVMODEFAIL (the
// driver refused the device mode), CDERR_MEMALLOCFAILURE. Cancel returns
// FALSE with 0 and leaves both blocks alone.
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
