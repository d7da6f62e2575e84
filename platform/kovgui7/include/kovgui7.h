// KOVGUI7 stand-in: dialog look, the GUI library's control classes (button
// bar, tunnel button, drag lists), the page dialog, the about box and the
// standard dialog font. Only what the callers rely on.
#pragma once

#include <cstddef>

#include "kovkrnl7.h"
#include "windows.h"

#ifndef KOVGUI7_API
#define KOVGUI7_API extern "C" __attribute__((visibility("default")))
#endif

KOVGUI7_API void KovGuiGetVersion(KOVLIBVERSION* out);
// The version check of the handshake (2001): as KovKrnlCheckVersion
// (kovkrnl7.h) against this library's version.
KOVGUI7_API int16_t KovGuiCheckVersion(const KOVVERSIONRECORD* given, KOVVERSIONPROC callback);

// The library exports LibMain (through its export table only): it keeps the
// library's instance, under which the classes are registered, and answers 1.

// ---- dialog look -------------------------------------------------------------
// The calls succeed (return 1) and change nothing; dialogs keep the
// session's own look, nothing is subclassed.
KOVGUI7_API BOOL KovGuiDlg3dRegister(HINSTANCE instance);
KOVGUI7_API BOOL KovGuiDlg3dAutoSubclass(HINSTANCE instance);
KOVGUI7_API BOOL KovGuiDlg3dUnregister(HINSTANCE instance);
KOVGUI7_API BOOL KovGuiDlg3dColorChange();
KOVGUI7_API BOOL KovGuiSysColorChange();
// KovGuiDlg3dSubclass (dialog, flags) asks the dialog once which border it
// wants: it sends KOVDLG3D_BORDERQUERY with lParam the address of a WORD
// preset 1, which the dialog may set to 0; the look stays the session's.
// KovGuiDialogSetup (dialog, 0, 0) keeps the dialog as it is. Both TRUE.
#define KOVDLG3D_BORDERQUERY 0x11EF
KOVGUI7_API BOOL KovGuiDlg3dSubclass(HWND dialog, int16_t flags);
KOVGUI7_API BOOL KovGuiDialogSetup(HWND dialog, WORD reserved1, WORD reserved2);
// A dialog's WM_NCPAINT and WM_NCACTIVATE: the frame is painted as
// DefWindowProc paints it, and its result is returned (a dialog procedure
// stores it in DWL_MSGRESULT).
KOVGUI7_API LRESULT KovGuiDlg3dNcPaint(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// A dialog's WM_CTLCOLOR (dialog, WM_CTLCOLOR, HDC, MAKELPARAM(control,
// CTLCOLOR_*)): the look stays the session's, so the answer is
// DefWindowProc's (a system colour brush value, the DC's colours set as it
// sets them). Any other message changes nothing and gives 0.
KOVGUI7_API HBRUSH KovGuiDlg3dCtlColor(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Centres a top-level dialog over its owner, or over the screen when it has
// none (or the owner is hidden or iconic), kept on the screen. The mode is
// accepted and changes nothing. A child window (a page of a page dialog) is
// left where its parent placed it. TRUE for a window, FALSE otherwise.
KOVGUI7_API BOOL KovGuiCenterDialog(HWND dialog, WORD mode);

// The standard dialog font: "MS Sans Serif" of the given weight (400 when
// 0) and point size (8 when 0 or negative), ANSI character set, sized for
// the screen of `window`'s device (LOGPIXELSY). The font is stored in
// *font when `font` is not null and returned; 0 on failure. The caller
// owns it and deletes it with DeleteObject.
KOVGUI7_API HFONT KovGuiGetDialogFont(HWND window, HFONT* font, int16_t weight, int16_t pointSize);

// ---- long properties --------------------------------------------------------
// A pointer-sized value per window and name (names in any case, as property
// names are; at most 200 characters), as GetWindowLong's values are in this
// session. Set replaces the value (FALSE for a window that does not exist,
// a null or empty name, or a name too long); Get gives it (0 when none);
// Remove detaches and returns it. A value goes with its window: a later
// window with the same handle starts without one. The library never frees
// what a value points to.
KOVGUI7_API BOOL KovGuiSetLongProp(HWND window, LPCSTR name, LPARAM value);
KOVGUI7_API LPARAM KovGuiGetLongProp(HWND window, LPCSTR name);
KOVGUI7_API LPARAM KovGuiRemoveLongProp(HWND window, LPCSTR name);

// ---- control classes -------------------------------------------------------
#define KOVGUI_STATUSBAR_CLASS "QGStatus:7:WIN"
#define KOVGUI_BUTTONBAR_CLASS "QGButtonBar:7:WIN"
#define KOVGUI_TUNNELBUTTON_CLASS "QGTunnelButton:7:WIN"
#define KOVGUI_TUNNELTUNNELER_CLASS "QGTunnelTunneler:7:WIN"
#define KOVGUI_TRAY_CLASS "QGTrayWindow:7:WIN"
#define KOVGUI_TABLEWINDOW_CLASS "QGTableWindow:7:WIN"
#define KOVGUI_SPINBUTTON_CLASS "QGSpinButton:7:WIN"
#define KOVGUI_COLORBOX_CLASS "QGColorBox:7:WIN"

// Every class is registered once, session-wide (CS_GLOBALCLASS under the
// library's instance), through one registration per class that all the
// calls below share:
// - KovGuiRegisterStatusBarClass, KovGuiRegisterButtonBarClass and
//   KovGuiRegisterTunnelControls register their classes for the rest of
//   the session (a repeat call succeeds and does nothing more).
// - KovGuiRegisterControls makes every control the console needs
//   available (the button bar, the tunnel button, the status tray, the
//   table window, the spin button and the colour box) and counts its
//   users; KovGuiUnregisterControls takes one user away, and the last one
//   unregisters the classes that no other call above keeps. A class whose
//   windows still exist stays registered (UnregisterClass refuses it) and
//   is reused by the next registration.
// TRUE on success; a failed registration ("RegisterClass" can be injected)
// gives FALSE and counts no user.
//
// "QGTunnelTunneler:7:WIN" is class-only: its procedure is DefWindowProc.
KOVGUI7_API BOOL KovGuiRegisterStatusBarClass();
KOVGUI7_API BOOL KovGuiRegisterButtonBarClass();
KOVGUI7_API BOOL KovGuiRegisterTunnelControls();
KOVGUI7_API BOOL KovGuiRegisterControls();
KOVGUI7_API BOOL KovGuiUnregisterControls();

// ---- status bar "QGStatus:7:WIN" ----------------------------------------------
// One line of the window's text, 4 pixels in from the left and centred
// vertically, in COLOR_BTNTEXT on COLOR_BTNFACE, in the font of the last
// WM_SETFONT (the system font before one). WM_SETTEXT stores the text and
// WM_SETFONT (font, redraw) the font; neither paints inside the call: a
// change only invalidates the bar, so that an owner may send both from its
// own WM_PAINT before passing the paint on. WM_GETTEXT, WM_GETTEXTLENGTH
// and WM_GETFONT answer what was stored. A subclassing procedure passes
// every message on with CallWindowProc.

// ---- tunnel button "QGTunnelButton:7:WIN" -----------------------------------
// An edit field with a browse button ("...") at its right edge, as high as
// the control and as wide as it is high.
// - WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH and the EM_ messages
//   (EM_LIMITTEXT, EM_SETSEL, ...) go to the edit field; WM_SETFONT gives
//   the font to both parts, WM_GETFONT returns it; the focus goes to the
//   edit field; WM_ENABLE enables or disables both parts.
// - The edit field's notifications (EN_CHANGE, EN_UPDATE, EN_SETFOCUS, ...)
//   reach the control's parent as WM_COMMAND (control id, MAKELPARAM
//   (control, code)), as an edit of that id would send them.
// - A press on the browse button sends the parent WM_COMMAND (control id,
//   MAKELPARAM(control, KOVTUNNEL_BROWSE)).
#define KOVTUNNEL_BROWSE 0x8000

// ---- status tray "QGTrayWindow:7:WIN" ----------------------------------------
// A strip of text panes, each a sunken box at the rectangle it was added
// with (client coordinates), its text drawn inside on one line, cut at the
// box. Texts are copied (at most 256 characters), so the caller may reuse
// its buffer at once.
#define KOVTRAY_ADDPANE \
  (WM_USER + 1)                        // 0 / KOVTRAYPANE*: index, -1 for a null record,
                                       // a pane id already there or more than 32 panes
#define KOVTRAY_SETTEXT (WM_USER + 3)  // pane id / text (null empties): 1, -1 for an unknown pane
#define KOVTRAY_GETTEXT \
  (WM_USER + 4)  // pane id / 257-byte buffer: TRUE, FALSE for an unknown
                 // pane or a null buffer
#define KOVTRAY_MAX_PANES 32
#define KOVTRAY_MAX_TEXT 256

// The pane record callers hand over (18 bytes, zero-filled apart from the
// id, the kind and the rectangle).
#pragma pack(push, 1)
struct KOVTRAYPANE {
  WORD id;
  WORD kind;  // 1 the main pane, 2 the others (both drawn alike)
  WORD reserved1;
  int16_t left, top, right, bottom;
  DWORD reserved2;
};
#pragma pack(pop)
static_assert(sizeof(KOVTRAYPANE) == 18);

// ---- menu help ----------------------------------------------------------------
// One row of a status table: a menu or command id and the string id of its
// help line. A table ends with {0, 0}; rows past the 1024th are not read.
#pragma pack(push, 1)
struct KOVSTATUSENTRY {
  WORD id;
  WORD stringId;
};
#pragma pack(pop)
static_assert(sizeof(KOVSTATUSENTRY) == 4);
#define KOVSTATUS_MAX_ENTRIES 1024

// Shows the help line of menu item or popup `id` in pane `pane` of `tray`:
// the string of `instance` that `table` gives the id (at most 255
// characters). An id the table does not hold, a missing string, a null
// table, and id 0 with flags 0xFFFF (the menu closed) empty the pane. The
// menu handle is accepted for the callers' sake and not read. TRUE when
// the tray took the text; FALSE when `tray` is not a window or has no
// such pane.
KOVGUI7_API BOOL KovGuiMenuHelpStatus(HINSTANCE instance, HWND tray, WORD pane, WORD id, HMENU menu,
                                      WORD flags, const KOVSTATUSENTRY* table);

// ---- button bar "QGButtonBar:7:WIN" -----------------------------------------
// A row of buttons (a column when the window is taller than wide), laid out
// from the top left with 2 pixels of margin; across a bar no thicker than
// its buttons the margin shrinks and the buttons take the whole thickness.
// A separator takes the metric's width (or height). A press and release on an enabled button sends
// the parent WM_COMMAND (the button's command, MAKELPARAM(bar, KOVBAR_NOTIFY)).
#define KOVBAR_ADDBUTTON (WM_USER + 1)      // 0 / KOVBUTTONRECORD*: index, -1 on failure
#define KOVBAR_CLEAR (WM_USER + 2)          // removes every button
#define KOVBAR_SETBUTTONSIZE (WM_USER + 3)  // lParam MAKELPARAM(width, height), 1..1024
#define KOVBAR_SETMETRIC (WM_USER + 7)      // metric (0: default, at most 1024) / 0; lays out again
#define KOVBAR_GETMETRIC (WM_USER + 8)      // the metric in effect
#define KOVBAR_ENABLEBUTTON (WM_USER + 11)  // 1 enable, 0 disable / position: TRUE if found
#define KOVBAR_SETDATA (WM_USER + 12)       // index / 32-bit data: TRUE if found
#define KOVBAR_GETDATA (WM_USER + 13)       // command / 0: the data, 0 when none
#define KOVBAR_SETSTYLE (WM_USER + 14)      // style word / 0: the previous word
#define KOVBAR_GETSTYLE (WM_USER + 22)      // the style word
#define KOVBAR_ENABLECOMMAND (WM_USER + 23)  // 1 enable, 0 disable / command: TRUE if found

#define KOVBAR_NOTIFY 6              // HIWORD of a click's lParam
#define KOVBAR_STYLE_TEXT 0x0100     // style word: labels shown
#define KOVBAR_STYLE_PICTURE 0x0200  // style word: pictures shown
// The style word starts as KOVBAR_STYLE_PICTURE; a word with neither bit
// shows the labels, so no button is ever blank. With both, the label goes
// under the picture.
#define KOVBAR_DEFAULT_METRIC 8  // separator width in pixels
#define KOVBAR_DEFAULT_SIZE 24   // button width and height until set
#define KOVBAR_MAX_BUTTONS 256

// One button as both callers hand it over (16 bytes in the original
// layout: command at 0, style at 2, two words at 4 and 6, a far label at 8,
// 4 zero bytes at 12). It passes only in memory, so the label is a native
// pointer and the record's real size is sizeof(KOVBUTTONRECORD).
// How the bar reads a record, by its style word:
// - bit 0x0008: a separator (both callers use 8); nothing else is read;
// - else bit 0x0200 (the editor's TOOLBUTTON, style 0x230): `picture` is an
//   image index, drawn as a plain glyph of the stand-in's own;
// - else (the console's BUTTONRECORD, style 18): `picture` is a bitmap
//   handle of the caller's, drawn while it is valid (0: none). The bar never
//   deletes it.
// The label is copied when the button is added (at most 255 characters;
// shown without its '&' marks, "&&" as one '&'),
// so the caller may reuse its buffer at once.
struct KOVBUTTONRECORD {
  WORD command;       // 0 for a separator
  WORD style;         // see above
  WORD picture;       // image index or bitmap handle
  WORD picture2;      // the editor repeats the image index; unused
  const char* label;  // may be null
  DWORD reserved;     // 0
};
#define KOVBAR_SEPARATOR 0x0008
#define KOVBAR_IMAGEINDEX 0x0200

// ---- page dialog --------------------------------------------------------------
// KovGuiRunPageDialog (header, 0, 0) shows one modal sheet, a session
// dialog made from an in-memory template, owned by the header's owner:
// a list of the pages on the left (list box KOVGUI_PAGELIST_ID, one item per
// page in array order: the page's short name, or its title when it has
// none) and the page shown on its right. The sheet's caption is the shown
// page's title. Choosing an item (LBN_SELCHANGE to the sheet, as a click or
// the harness's Choose sends it) shows that page. A page is a child dialog
// made from its own template (CreateDialogParam, so it keeps its template
// id) by its procedure, with the page's data as WM_INITDIALOG lParam; it is
// made when first shown, hidden when left (so it keeps its state), and all
// pages are destroyed with the sheet. Enter and Escape on the sheet go to
// the shown page as its IDOK and IDCANCEL. Closing the sheet by its system
// menu ends it with 0. A page, being a child, is never activated itself:
// the sheet's WM_ACTIVATE (both ways) goes on to the shown page, and a page
// shown while the sheet is active gets WM_ACTIVATE with WA_ACTIVE.
// The result is what a page passed to KovGuiEndPageDialog; -1 when the
// header is null, it has no pages, or neither the sheet nor its start page
// can be made. The index of the page shown last is written back to
// `startPage`, so the next run opens where the user left.
#define KOVGUI_PAGELIST_ID 0x7FF0

// One page (42 bytes in the original layout). Native: the procedure and
// the data are native pointers; `size` keeps 42.
struct KOVPAGE {
  WORD size;           // 0: 42
  WORD reserved2;      // 2
  DWORD reserved4;     // 4
  DLGPROC proc;        // 8: the page's dialog procedure (null: one that handles nothing)
  HINSTANCE instance;  // 12: holds the template, icon and strings; 0 = the header's
  HICON icon;          // 14: kept for the caller; the stand-in's list shows no icons
  WORD reserved16;     // 16
  WORD templateId;     // 18: dialog template of the page
  WORD titleId;        // 20: string: the sheet's caption while the page is shown
  WORD shortNameId;    // 22: string: the page's item in the page list (0: the title)
  WORD reserved24;     // 24
  void* data;          // 26: the page's data (WM_INITDIALOG lParam)
  WORD okWord;         // 30: set to 1 by the service when a toolbar page ends with OK
  WORD userWords[5];   // 32..41: the caller's own; the service leaves them alone
};

// The sheet (48 bytes in the original layout). Native; `size` keeps 48 and
// is not required (the editor leaves it 0).
struct KOVPAGEHEADER {
  WORD size;            // 0: 48
  WORD reserved2;       // 2
  DWORD reserved4;      // 4
  HWND owner;           // 8
  HINSTANCE instance;   // 10: strings and templates of pages without their own
  WORD listLabelId;     // 12: string shown above the page list; 0 = none
  WORD listWidth;       // 14: width of the page list in dialog units; 0 = 75, at most 300
  WORD pageCount;       // 16: at most 64 are used
  KOVPAGE* pages;       // 18
  WORD listRows;        // 22: items the page list shows at least; 0 = one per page
  WORD startPage;       // 24: in: the first page shown (too large: 0); out: the last shown
  BYTE reserved26[22];  // 26..47
};

// A toolbar page: a page without a procedure whose data is a
// KOVTOOLBARPAGE (size word 14) is run by the service from that data;
// other pages without a procedure handle nothing. Its template holds
// radio buttons for the toolbar's look and place and a check box:
//   first choice  1 text only (1011), 2 icons only (1012), 3 text and
//                 icons (1013); out of range: 3
//   first switch  the toolbar shown; off checks "no toolbar" (1014)
//                 instead of the first choice
//   second choice 1 top (1021), 2 bottom (1022), 3 left (1023), 4 right
//                 (1024); out of range: 1
//   second switch the status bar shown (check box 1032)
// Its OK reads the controls back into the data (a choice stays as it was
// while "no toolbar" is checked), sets the page's okWord to 1 and ends the
// sheet with IDOK; its Cancel ends the sheet with IDCANCEL, the data and
// okWord untouched. Help (19999) does nothing.
#pragma pack(push, 1)
struct KOVTOOLBARPAGE {
  WORD size;        // 0: 14
  WORD reserved2;   // 2: 0
  WORD switch1;     // 4: 1 = on
  WORD choice1;     // 6
  WORD choice2;     // 8
  WORD switch2;     // 10: 1 = on
  WORD reserved12;  // 12: 0
};
#pragma pack(pop)
static_assert(sizeof(KOVTOOLBARPAGE) == 14);
#define KOVTB_TEXT 1011
#define KOVTB_ICONS 1012
#define KOVTB_TEXTICONS 1013
#define KOVTB_NONE 1014
#define KOVTB_TOP 1021
#define KOVTB_BOTTOM 1022
#define KOVTB_LEFT 1023
#define KOVTB_RIGHT 1024
#define KOVTB_STATUSBAR 1032

KOVGUI7_API int16_t KovGuiRunPageDialog(KOVPAGEHEADER* header, WORD reserved1, WORD reserved2);
// From a page of a running sheet: ends the sheet, whose run returns
// `result`. From any other dialog: EndDialog (dialog, result), so that the
// dialog's own modal call returns `result`. TRUE when something ended.
KOVGUI7_API BOOL KovGuiEndPageDialog(HWND dialog, int16_t result);
// The address of the page's data pointer (&KOVPAGE::data of its record, so
// a page reaches its whole record at offsetof(KOVPAGE, data) before it);
// null for a window that is not a page of a running sheet. Works from the
// page's WM_INITDIALOG on.
KOVGUI7_API void** KovGuiGetPageData(HWND page);

// ---- spin button ------------------------------------------------------------------
// "QGSpinButton:7:WIN" (KovGuiRegisterControls): a number field with up
// and down arrows. Its position is an offset from the low end of its range
// (0 .. high - low); it shows low + position in its display format, and
// reads back exactly as it was set once clamped to the range. The arrows
// and the Up and Down keys step it by one within the range; it is drawn
// grey while disabled. WM_GETTEXT gives the shown text. It sends no
// notifications.
// - KOVSPIN_SETFORMAT: wParam 1, lParam the format: literal text around
//   one %d, %i or %u ("%%" for a percent sign); any other conversion makes
//   it the plain "%d". The default is "%d".
// - KOVSPIN_SETRANGE: lParam's low word the low end, its high word the
//   high end (signed 16-bit; swapped when given the wrong way round); the
//   position is clamped into the new range. The default range is 0 to 100.
// - KOVSPIN_SETPOS: wParam the position, clamped; the position set.
// - KOVSPIN_GETPOS: the position.
#define KOVSPIN_GETPOS 0x0406
#define KOVSPIN_SETFORMAT 0x040A
#define KOVSPIN_SETPOS 0x040B
#define KOVSPIN_SETRANGE 0x040E

// ---- colour box "QGColorBox:7:WIN" ------------------------------------------------
// A grid of KOVCOLOR_CELLS colour cells, KOVCOLOR_COLUMNS to a row, filling
// the control: indexes 0..15 the sixteen standard colours below, 16..31
// the sixteen custom colours (black until set). The selected cell has a
// frame, and a dotted focus frame inside it while the box has the focus.
// - KOVCOLOR_SETSEL: wParam the index (out of range: no change); selects it
//   without notifying; the index, -1 when out of range.
// - KOVCOLOR_GETSEL: the selected index (0 until one is chosen).
// - KOVCOLOR_GETCOLOR: the COLORREF of the index in wParam; 0 out of range.
// - KOVCOLOR_SETCUSTOM: lParam a far array of sixteen COLORREFs (copied);
//   TRUE, FALSE for a null array.
// - KOVCOLOR_FIND: the lowest index whose colour is the COLORREF in lParam,
//   -1 when none.
// A selection by the user (a click on a cell, the arrow keys, Home and End
// moving it) that changes the selected index notifies the parent with
// WM_COMMAND (control id, MAKELPARAM(box, KOVCOLOR_NOTIFY_SELECT)). The box
// takes the focus on a click and wants the arrow keys (WM_GETDLGCODE).
#define KOVCOLOR_SETSEL 1025
#define KOVCOLOR_GETSEL 1026
#define KOVCOLOR_GETCOLOR 1027
#define KOVCOLOR_SETCUSTOM 1029
#define KOVCOLOR_FIND 1031
#define KOVCOLOR_NOTIFY_SELECT 0
#define KOVCOLOR_CELLS 32
#define KOVCOLOR_COLUMNS 8
#define KOVCOLOR_CUSTOM_FIRST 16
// The standard colours, index 0..15.
#define KOVCOLOR_STANDARD_COLORS                                                            \
  {                                                                                         \
    RGB(0, 0, 0), RGB(128, 0, 0), RGB(0, 128, 0), RGB(128, 128, 0), RGB(0, 0, 128),         \
        RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128),         \
        RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0), RGB(0, 0, 255), RGB(255, 0, 255), \
        RGB(0, 255, 255), RGB(255, 255, 255)                                                \
  }

// ---- list type-ahead -------------------------------------------------------------
// KovGuiListSetTextSource (list, proc): a typed character selects the next
// item after the caret whose text, read through proc (list, index, out,
// size, returning the length), begins with it (case-insensitive; the list's
// parent hears LBN_SELCHANGE); for an extended-selection list it becomes
// the only selected item. A repeat call changes the source. FALSE for a
// list that does not exist.
typedef int16_t (*KOVTEXTSOURCEPROC)(HWND list, int16_t index, LPSTR out, int16_t size);
KOVGUI7_API BOOL KovGuiListSetTextSource(HWND list, KOVTEXTSOURCEPROC proc);

// ---- drag lists -------------------------------------------------------------------
// KovGuiMakeDragList (list, flags, drag cursor, no-drop cursor, id)
// subclasses a list box; `id` names it in the notifications. Flags:
#define KOVDRAG_SOURCE 0x0001  // a press on an item may start a drag
#define KOVDRAG_TARGET 0x0004  // drags are offered to this list
// Other bits are kept and change nothing here. A repeat call changes the
// flags, cursors and id. TRUE on success.
//
// A drag starts when the left button, pressed on an item of a source list,
// moves more than KOVDRAG_THRESHOLD pixels in x or y; the list then keeps
// the mouse until the button is released (Escape cancels). Notifications
// are the registered message KOVDRAG_MESSAGE, sent to the parent of the
// target list under the cursor, wParam that list's id, lParam a
// KOVDRAGINFO:
// - KOVDRAG_BEGIN once, over the first target list the cursor reaches
//   (the source itself when it is a target), accept preset 0. A refused
//   begin ends the drag at once.
// - KOVDRAG_OVER at each move over a target list, accept preset with the
//   last answer.
// - KOVDRAG_DROP at the release, only over a target list whose last
//   answer accepted.
// Off every target list the drop is refused until a target accepts again.
// The drag cursor shows while the drop is accepted, the no-drop cursor (the
// arrow when 0) otherwise; the cursor of before comes back at the end.
#define KOVDRAG_MESSAGE "QGUI:Qorvin_Drag_List"
#define KOVDRAG_DROP 256
#define KOVDRAG_BEGIN 257
#define KOVDRAG_OVER 258
#define KOVDRAG_THRESHOLD 4

// The notification record, byte-exact.
#pragma pack(push, 1)
struct KOVDRAGINFO {
  WORD code;      // 0: KOVDRAG_BEGIN, KOVDRAG_OVER or KOVDRAG_DROP
  HWND source;    // 2: the source list
  HWND target;    // 4: the list under the cursor
  WORD sourceId;  // 6: the source list's id
  int16_t item;   // 8: KovGuiListItemFromPoint (target, point)
  WORD accept;    // 10: the answer: non-zero accepts
  POINT point;    // 12: the cursor, screen coordinates
};
#pragma pack(pop)
static_assert(sizeof(KOVDRAGINFO) == 16);
static_assert(offsetof(KOVDRAGINFO, accept) == 10 && offsetof(KOVDRAGINFO, point) == 12);

KOVGUI7_API BOOL KovGuiMakeDragList(HWND list, WORD flags, HCURSOR dragCursor, HCURSOR noDropCursor,
                                    WORD id);
// The item of `list` under `point` (screen coordinates); -1 when the point
// lies outside the list or below its last item (LB_INSERTSTRING with -1
// then appends, which is where such a drop belongs).
KOVGUI7_API int16_t KovGuiListItemFromPoint(HWND list, POINT point);

// ---- about box ----------------------------------------------------------------------
// The about-box and banner descriptor (58 bytes in the original layout; the
// editor's and the console's records agree). Native; `size` must be 58.
struct KOVABOUTINFO {
  WORD size;                // 0: 58
  WORD reserved2;           // 2
  DWORD reserved4;          // 4
  HWND owner;               // 8
  HINSTANCE instance;       // 10
  HICON icon;               // 12: shown when non-zero; the caller destroys it
  const char* title;        // 14: product name
  const char* version;      // 18
  const char* notice;       // 22
  const char* user;         // 26
  const char* company;      // 30
  const char* shortText;    // 34: the console's short text
  BYTE reserved38[12];      // 38..49
  const char* furtherLine;  // 50: the editor's further credit line
  DWORD reserved54;         // 54..57
};

// A modal dialog owned by the descriptor's owner, captioned "About "
// and the title: the icon, then one static text per non-empty text in the
// order title, version, notice, user, company, short text, further line
// (each at most 255 characters), and an OK button. Returns IDOK when
// closed, 0 for a null descriptor or a size word other than 58, -1 when
// the dialog cannot be made.
KOVGUI7_API int16_t KovGuiAboutBox(const KOVABOUTINFO* info);

// The start-up banner: the same icon and lines without caption or button, a
// visible modeless popup owned by the descriptor's owner, centred as the
// about box is and painted before the call returns. Returns the banner
// window (0 for a null descriptor, a size word other than 58 or a banner
// that cannot be made). The caller keeps the icon until the banner is
// closed.
KOVGUI7_API HWND KovGuiShowSplash(const KOVABOUTINFO* info);
// Destroys a banner that KovGuiShowSplash made; FALSE (and nothing
// destroyed) for any other window or one already gone.
KOVGUI7_API BOOL KovGuiCloseSplash(HWND banner);

// ---- table window ---------------------------------------------------------------
// "QGTableWindow:7:WIN" (one of KovGuiRegisterControls' classes): rows of
// caller records shown in columns, a bar of buttons above them, filled by
// its parent (the view) through QGTBL_MSG_FILLROW. It answers the list-box
// messages with rows in place of items: LB_RESETCONTENT, LB_DELETESTRING,
// LB_GETCOUNT, LB_GETSELCOUNT, LB_GETITEMDATA, LB_GETITEMRECT, LB_SETSEL,
// LB_SETCURSEL, LB_SELITEMRANGE (LB_ERR for a row that is not there).
// Selection: always one contiguous range [first, last] holding the current
// row; LB_GETSELCOUNT is last - first + 1. The empty selection is the fixed
// range first 0, last 0xFFFFFFFF (so last - first + 1 is 0 in 32 bits) with
// no current row (QGTBL_MSG_GETCURRENTROW gives 0xFFFFFFFF).
// QGTBL_MSG_GETRANGELAST has that one meaning: the index of the last
// selected row, inclusive. LB_SETSEL extends the range to the row (select)
// or cuts it just before the row (deselect; a range's first row deselected
// leaves the rows after it); LB_SELITEMRANGE replaces it.
// Each row removed (LB_DELETESTRING, LB_RESETCONTENT, the window's
// destruction) is told to the parent once as WM_DELETEITEM (CtlType
// ODT_LISTBOX, itemData the row record), so the owner frees each record
// exactly once.
#define QGTBL_MSG_ADDROW 1526          // 0 / row record: index
#define QGTBL_MSG_SETHEADINGFONT 1527  // HFONT (0: the system font) / 1 redraw
#define QGTBL_MSG_SETDATAFONT 1528     // HFONT (0: the system font) / 1 redraw
#define QGTBL_MSG_RESETCOLUMNS 1534    // lay out again: row height from the data font
#define QGTBL_MSG_GETGRID 1543         // the grid window (the table itself)
#define QGTBL_MSG_SORT 1546            // column (1-based): stable sort by its procedure
#define QGTBL_MSG_HASDATASOURCE 1551   // non-zero with a data source
#define QGTBL_MSG_SETDATASOURCE 1552   // 0 / data-source value (the loader's)
#define QGTBL_MSG_GETDATASOURCE 1553   // the data-source value
#define QGTBL_MSG_REFRESH 1554         // sends the view QGTBL_MSG_RELOAD
#define QGTBL_MSG_GETCURRENTROW 1555
#define QGTBL_MSG_GETRANGEFIRST 1560
#define QGTBL_MSG_GETRANGELAST 1562
// Received by the table (never passed to its parent, where 1565 is the
// fill request): 0 / the 32-bit styles, see below.
#define QGTBL_MSG_SETSTYLES 1565
// To the parent view:
#define QGTBL_MSG_FILLROW 1565  // 0 / KOVTABLEFILL*: write the row's cells
#define QGTBL_MSG_ENUMROWS 2025
#define QGTBL_MSG_RELOAD 2026
#define QGTBL_MSG_NOTIFY 2027  // kind (1 selection changed) / 0

// Styles (QGTBL_MSG_SETSTYLES, KovGuiTableViewOpen's `styles`): only the
// high word carries settings, and only with KOVTBLSTYLE_GIVEN in it. A
// value without that bit, 0 included, means the table's defaults: row
// numbers, grid lines and spreadsheet selection on, indexed fields not
// marked. The low word is kept and changes nothing.
// - row numbers: a first column, without heading, showing each row's
//   1-based number;
// - grid lines: a line under each row and right of each column;
// - spreadsheet selection: a shift-click extends the range from the current
//   row; without it every click selects the one row clicked (the list-box
//   messages still set any range);
// - marked indexed fields: kept; the stand-in's columns name no index, so
//   nothing is marked.
#define KOVTBLSTYLE_GIVEN 0x0008
#define KOVTBLSTYLE_NOROWNUMBERS 0x0040
#define KOVTBLSTYLE_NOGRID 0x0100
#define KOVTBLSTYLE_MARKINDEXED 0x2000
#define KOVTBLSTYLE_NOSPREADSHEET 0x8000
// Fonts: the heading font draws the headings (header height: its tmHeight
// + 4, 18 with the system font), the data font the cells and row numbers
// (row height: its tmHeight + tmExternalLeading + 2, 16 with the system
// font). 1527 and 1528 keep the font (the caller owns and deletes it) and
// with lParam 1 repaint; the heights follow at once and again on 1534.
// KovGuiTableViewOpen applies its fonts (when not 0) and styles alike.

// What a table window shows, for its owner's checks.
struct KOVTABLELOOK {
  DWORD styles;     // the last styles set (0 until set)
  BOOL rowNumbers;  // in effect after the styles
  BOOL gridLines;
  BOOL spreadsheet;  // spreadsheet-style selection
  BOOL markIndexed;
  HFONT headingFont;  // 0: the system font
  HFONT dataFont;     // 0: the system font
  int16_t headerHeight;
  int16_t rowHeight;  // pixels
};
// Fills *look; FALSE for a window that is not a table or a null record.
KOVGUI7_API BOOL KovGuiTableGetLook(HWND table, KOVTABLELOOK* look);

// Sends `message` to every window of class "QGTableWindow:7:WIN" below
// `below` (children, their children and so on; `below` itself is not
// counted). The windows are listed first, so a table made or destroyed
// by a message is not reached or is skipped. The number of tables reached;
// 0 for a window that does not exist.
KOVGUI7_API int16_t KovGuiBroadcastToTables(HWND below, UINT message, WPARAM wParam, LPARAM lParam);

#define KOVTABLE_CELL_SIZE 261  // text at offset 4
#define KOVTABLE_CELL_TEXT 4

// The fill request: the row's record and its cells (cell n is column n+1).
struct KOVTABLEFILL {
  LPVOID row;
  WORD reserved4;
  LPBYTE cells;
};
typedef int (*KOVTABLESORTPROC)(HWND table, const KOVTABLEFILL* a, const KOVTABLEFILL* b,
                                DWORD column);
struct KOVTABLECOLUMN;
// A column's cell painter: called for each cell of a row being painted,
// with the row's DRAWITEMSTRUCT (its DC, the row rectangle, ODS_SELECTED
// for a selected row, the row record as item data), the cell's rectangle,
// the column and the row's fill request with its cells already filled;
// it draws the cell in place of the table's own text.
typedef int (*KOVTABLEPAINTPROC)(HWND table, const DRAWITEMSTRUCT* item, const RECT* cell,
                                 const KOVTABLECOLUMN* column, const KOVTABLEFILL* row);
// A column (83 bytes in the original layout; native here).
struct KOVTABLECOLUMN {
  char caption[65];
  WORD column;  // 1-based
  WORD reserved67;
  WORD width;  // characters; 0 = fitted
  WORD reserved71;
  WORD reserved73;
  KOVTABLESORTPROC sort;
  KOVTABLEPAINTPROC paint;
};
// A button of the bar (73 bytes, packed): caption, command id (also the
// button's control id), width and height.
#pragma pack(push, 1)
struct KOVTABLEBUTTON {
  char caption[65];
  WORD command;
  WORD width;
  WORD height;
  WORD reserved71;
};
#pragma pack(pop)
static_assert(sizeof(KOVTABLEBUTTON) == 73);

// The columns a table name shows: the caller registers them once (the
// distribution module from QFD_MDIINIT) and KovGuiTableViewOpen takes them
// by name. The records are copied; at most 32. FALSE for a null name.
KOVGUI7_API BOOL KovGuiRegisterTableColumns(LPCSTR tableName, const KOVTABLECOLUMN* columns,
                                            WORD count);
// A table window filling `parent`'s client area, with control id `id`
// and `buttonCount` BUTTON children made from the records (their
// WM_COMMAND goes on to the parent). A double-clicked row sends the parent
// WM_COMMAND `id` with LBN_DBLCLK in the high word of lParam. `style` and
// `flags` are kept for the caller. 0 when the window cannot be made.
// LB_ADDSTRING (0, row record) appends a row as QGTBL_MSG_ADDROW does.
KOVGUI7_API HWND KovGuiCreateTableWindow(HWND parent, DWORD style, WORD flags, WORD id,
                                         WORD buttonCount, const KOVTABLEBUTTON* buttons);
// Shows table `tableName` (its registered columns) in the window and posts
// the parent QGTBL_MSG_RELOAD once (posted: the view attaches its record
// after this call). The fonts (when not 0) and the styles take effect as
// 1527, 1528 and 1565 would; the path, frame and status procedure are
// kept. FALSE when `table` is not a table window.
KOVGUI7_API BOOL KovGuiTableViewOpen(HWND table, LPCSTR path, LPCSTR tableName, HWND frame,
                                     FARPROC statusText, HFONT dataFont, HFONT titleFont,
                                     WORD reserved1, WORD reserved2, DWORD styles);
// The key filter of KovGuiTableViewOpenFiltered: conditions of 223 bytes.
#pragma pack(push, 1)
struct KOVTABLEFILTER {
  WORD reserved0;
  WORD connector;  // 2: 0 for the first condition, 1 (and) with the one before
  WORD op;         // 4: KOVFILTER_ATLEAST or KOVFILTER_ATMOST
  WORD reserved6;
  char field[65];   // 8: "szKey"
  char value[65];   // 73: a key text
  char table[65];   // 138: the table name
  WORD end1, end2;  // 203, 205: 0xFFFF
  BYTE reserved207[16];
};
#pragma pack(pop)
static_assert(sizeof(KOVTABLEFILTER) == 223);
#define KOVFILTER_ATLEAST 16
#define KOVFILTER_ATMOST 8
#define KOVFILTER_AND 1
// As KovGuiTableViewOpen, for a view whose rows are the records of a queue
// table ("DST_LoghInt" or "DST_LogInt", by name without regard to case)
// whose key text ("szKey") lies between a lower bound (operator 16, at
// least) and an upper bound (operator 8, at most) joined by connector 1
// (and); keys compare without regard to case. The table loads the rows
// itself from the queue file `path` into a TABDATA2 source of its parent
// (the view), which owns them as every source's records; 2025 is posted to
// the view with the source, so that it arrives after the caller attached
// its record (TABDATA2 posts it again once the view's queue has room when
// the queue was full). QGTBL_MSG_REFRESH reloads the source by the same
// filter under the same handle and posts 2025 again. FALSE, and nothing
// loaded, for a window that is not a table, a filter other than those two
// conditions on this table, or a queue that cannot be read.
KOVGUI7_API BOOL KovGuiTableViewOpenFiltered(HWND table, LPCSTR path, LPCSTR tableName,
                                             LPCSTR reserved, const KOVTABLEFILTER* filter,
                                             WORD conditions, HWND frame, FARPROC statusText,
                                             HFONT dataFont, HFONT titleFont, WORD reserved1,
                                             WORD reserved2, DWORD styles);
// The text the parent fills into cell `column` (1-based) of row `row`, as
// the table paints it, into out[size]. Returns its length, -1 for a row or
// column that is not there.
KOVGUI7_API int16_t KovGuiTableGetCellText(HWND table, DWORD row, WORD column, LPSTR out,
                                           WORD size);
