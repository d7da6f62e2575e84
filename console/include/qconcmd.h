// QCONCMD: the console's command and dialog identifiers and every record
// that a console command or a child-view message carries. Modules include
// this header; it needs only the session's windows.h.
//
// Records without pointers, and records that are stored (NSO_OBJECT), are
// packed and byte-exact. Records that hold far pointers and pass only in
// memory (BUTTONRECORD, HELPINFO, ABOUTINFO, NETSELECTOBJECTS, CONFIGPAGE,
// CONFIGSHEET) are native structs with their fields in order and native
// pointers; their size words keep their 16-bit values (58, 42, 48) and
// never become sizeof.
#pragma once

#include <cstddef>

#include "windows.h"

// ---- module command protocol ----------------------------------------------
// A module exports "QNL_CommandProc" (any case); the console calls it with
// (console frame, command, wParam, lParam). A 32-bit answer, pointer-sized
// here because command 23 answers a far table. 0 for any unknown command.
typedef LRESULT (*QNLCOMMANDPROC)(HWND console, WORD command, WORD wParam, LPARAM lParam);
#define QNL_COMMANDPROC_NAME "QNL_CommandProc"

#define QNL_CMD_LOAD 1              // instance / 0x00020000: non-zero accepts
#define QNL_CMD_UNLOAD 2            // 0 / 0, when the console is the last user
#define QNL_CMD_COMMAND 3           // module command id / 0
#define QNL_CMD_BUTTONCOUNT 4       // 0 / 0: number of buttons
#define QNL_CMD_GETBUTTON 5         // index / BUTTONRECORD*: non-zero adds it
#define QNL_CMD_CREATELAUNCHER 6    // registered message / 256-byte buffer: window
#define QNL_CMD_ADDMETERINGJOB 7    // sent by outside components
#define QNL_CMD_GETID 8             // 0 / 0: registered id (low word)
#define QNL_CMD_TOOLSCOUNT 9        // 0 / 0: number of Tools items
#define QNL_CMD_GETTOOLSITEM 10     // index / QCON_MENUTEXT_SIZE buffer: command id
#define QNL_CMD_FILETYPECOUNT 11    // 0 / 0: number of file types
#define QNL_CMD_GETFILETYPE 12      // index / FILETYPERECORD*: non-zero adds it
#define QNL_CMD_GETVIEWCLASS 13     // 0 / 256-byte buffer: non-zero when written
#define QNL_CMD_TIMER 14            // 0 / 60000, every minute
#define QNL_CMD_CONFIGCOUNT 15      // 0 / 0: number of Configure items
#define QNL_CMD_GETCONFIGITEM 16    // index / QCON_MENUTEXT_SIZE buffer: command id
#define QNL_CMD_NEWFILE 18          // 0 / path
#define QNL_CMD_OPENFILE 19         // 0 / path
#define QNL_CMD_PREREBUILD 20       // 0 / REBUILDINFO*: tag and version filled
#define QNL_CMD_POSTREBUILD 21      // 0 / REBUILDNOTICE*
#define QNL_CMD_GETMENUHELP 22      // 1 Tools, 0 Configure / HELPINFO*: help context
#define QNL_CMD_GETSTATUSTABLE 23   // 0 / WORD* (gets the instance): const STATUSTABLE*
#define QNL_CMD_SITECHANGED 24      // 0 / 0
#define QNL_CMD_GETSPOOLTYPE 26     // sent by outside components
#define QNL_CMD_DESPOOL 27          // sent by outside components
#define QNL_CMD_REPTABLECOUNT 28    // sent by outside components
#define QNL_CMD_GETREPTABLEINFO 29  // sent by outside components
#define QNL_CMD_REPWRITE 30         // sent by outside components
#define QNL_CMD_REPREAD 32          // sent by outside components
#define QNL_CMD_AUTHENTICATE 33     // 0 / 0: low word 1 lets the console run
#define QNL_CMD_CREATESTORE 36      // sent by outside components
#define QNL_CMD_ALLLOADED 37        // 0 / 0, after the module search

#define QNL_LOAD_LPARAM 0x00020000L    // lParam of QNL_CMD_LOAD
#define QNL_TIMER_LPARAM 60000L        // lParam of QNL_CMD_TIMER
#define QNL_MENUITEM_SEPARATOR 0xFFFF  // low word of an item answer: a separator

// Registered ids of modules the console asks by id.
#define QNL_ID_SITEAUTHENTICATION 2
#define QNL_ID_LAUNCHER 200

// ---- console menu commands ---------------------------------------------------
// Popups, as the help and status tables name them.
#define QCON_IDM_FILE 1000
#define QCON_IDM_EDIT 1100
#define QCON_IDM_VIEW 1200
#define QCON_IDM_CONFIGURE 1300
#define QCON_IDM_TOOLS 1400
#define QCON_IDM_CHILDPOPUP 1500
#define QCON_IDM_WINDOW 1600
#define QCON_IDM_HELP 1700
#define QCON_HELPID_CONSOLE 1708  // help-table id of the console in general

#define QCON_IDM_NEW 1001
#define QCON_IDM_OPEN 1002
#define QCON_IDM_EXPORT 1004
#define QCON_IDM_PRINT 1005
#define QCON_IDM_PRINTSETUP 1006
#define QCON_IDM_EXIT 1007
#define QCON_IDM_SAVEAS 1008
#define QCON_IDM_REBUILD 1009
#define QCON_IDM_EXPORTODBC 1010
#define QCON_IDM_SAVETABLEVIEW 1011
#define QCON_IDM_COPY 1101
#define QCON_IDM_ADD 1102
#define QCON_IDM_MODIFY 1103
#define QCON_IDM_DELETE 1104
#define QCON_IDM_SELECTALL 1105
#define QCON_IDM_FIELDS 1201
#define QCON_IDM_QUERY 1202
#define QCON_IDM_SORT 1203
#define QCON_IDM_REFRESH 1204
#define QCON_IDM_SUMMARY 1205
#define QCON_IDM_CHART 1206
#define QCON_IDM_RESETCOLUMNS 1207
#define QCON_IDM_CONFIGCONSOLE 1301
#define QCON_IDM_TILE 1602
#define QCON_IDM_CASCADE 1603
#define QCON_IDM_ARRANGEICONS 1604
#define QCON_IDM_CLOSEALL 1605
#define QCON_IDM_QUICKHELP 1701
#define QCON_IDM_CONTENTS 1702
#define QCON_IDM_SEARCHHELP 1703
#define QCON_IDM_HOWTOUSEHELP 1704
#define QCON_IDM_README 1705
#define QCON_IDM_ABOUT 1706
#define QCON_IDM_CLOSECHILD 1800  // Ctrl+F4
#define QCON_IDM_NEXTCHILD 1801   // Ctrl+F6

// Module items: the console ids of Tools and Configure items start at
// these bases; at most QCON_MODULE_ITEMS_MAX items a menu.
#define QCON_TOOLS_BASE 1410
#define QCON_TOOLS_LAST 1499
#define QCON_CONFIG_BASE 1310
#define QCON_CONFIG_LAST 1399
#define QCON_MODULE_ITEMS_MAX 90
// Items of a child view's popup reach the frame raised by this offset.
#define QCON_CHILD_COMMAND_OFFSET 2000
#define QCON_CHILD_COMMAND_LAST 2100

#define QCON_ACCELERATORS 900  // the frame's accelerator table
#define QCON_MDICLIENT_ID 3244
#define QCON_MDI_FIRSTCHILD 1500

// ---- dialog identifiers ---------------------------------------------------------
#define QCON_DLG_SITEREGISTRATION 403
#define QCON_IDC_SITEID 402      // edit, 3 characters
#define QCON_IDC_SITENAME 405    // edit, 32 characters
#define QCON_IDC_DATASOURCE 315  // tunnel button, 260 characters
#define QCON_IDC_HELP 19999
#define QCON_DLG_SUMMARY 613
#define QCON_DLG_CHARTSTYLE 612
#define QCON_DLG_CHARTSETUP 603
#define QCON_PAGE_GENERAL 318
#define QCON_IDC_SITEIDTEXT 394    // the General page's site id (static text)
#define QCON_IDC_SITENAMETEXT 392  // and its site name
#define QCON_PAGE_TOOLBAR 120
#define QCON_PAGE_FONTS 260
#define QCON_PAGE_COLOURS 122
#define QCON_PAGE_DISPLAY 382
// Help ids of the common dialogs the frame opens.
#define QCON_HELPID_NEW 750
#define QCON_HELPID_OPEN 751
#define QCON_HELPID_REBUILD 752
#define QCON_HELPID_PRINT 753
#define QCON_HELPID_PRINTSETUP 754

// ---- child views ------------------------------------------------------------------
// Style bits of QCON_CHILDCREATE: a numbered MDI view; a plain window
// created hidden.
#define QCON_VIEW_STYLE 0x0001L
#define QCON_VIEW_HIDDEN 0x0004L

// Private messages to child views.
#define QCON_MSG_LAUNCHERUPDATE 3027
#define QCON_MSG_GETENABLEMASK 3029   // popup index 0 File, 1 Edit, 2 View / 0: mask
#define QCON_MSG_GETTITLE 3030        // 0 / text buffer: non-zero when written
#define QCON_MSG_INITCHILDPOPUP 3031  // the console's copy of the popup / 2000
#define QCON_MSG_GETCHILDMENU 3032    // 0 / CHILDMENURECORD*: non-zero when filled
#define QCON_MSG_SAVEAS 3034
#define QCON_MSG_FILEEXPORT 3035
#define QCON_MSG_PRINT 3036
#define QCON_MSG_COPY 3037
#define QCON_MSG_CHART 3038
#define QCON_MSG_SORT 3039
#define QCON_MSG_SUMMARY 3040
#define QCON_MSG_REFRESH 3041
#define QCON_MSG_ADD 3042
#define QCON_MSG_MODIFY 3043
#define QCON_MSG_DELETE 3044
#define QCON_MSG_FIELDS 3045
#define QCON_MSG_QUERY 3046
#define QCON_MSG_SELECTALL 3047
#define QCON_MSG_RESETCOLUMNS 3048
#define QCON_MSG_GETSTATUSTABLE 3050     // 0 / WORD* (the view's instance): const STATUSTABLE*
#define QCON_MSG_GETHELPINFO 3051        // 0 / HELPINFO*: help context
#define QCON_MSG_CHILDDESTROYED 3052     // the dying view / 0
#define QCON_MSG_MODULEDATACHANGED 3053  // registered id of the module / 0
#define QCON_MSG_ACTIVATE 3054
#define QCON_MSG_ODBCEXPORT 3055
#define QCON_MSG_CREATETABLEVIEW 3056  // window / NSO_OBJECT*: the new view
#define QCON_MSG_SAVEVIEW 3057
#define QCON_MSG_GETMODELESS 3058  // 0 / HWND* (cleared first)

// ---- status tray ------------------------------------------------------------------
#define QCON_PANE_MAIN 5001
#define QCON_PANE_VIEW1 5002
#define QCON_PANE_VIEW2 5003
#define QCON_PANE_CLOCK 5004
#define QCON_PANE_KIND_MAIN 1
#define QCON_PANE_KIND_OTHER 2
#define QCON_PANE_TEXT_SIZE 257  // a pane's text as the tray reads it back

#pragma pack(push, 1)

// One pane, handed to the tray to create it (18 bytes).
struct TRAYPANERECORD {
  WORD paneId;       // 0
  WORD kind;         // 2: QCON_PANE_KIND_*
  WORD reserved4;    // 4
  RECT rect;         // 6: left, top, right, bottom
  DWORD reserved14;  // 14
};
static_assert(sizeof(TRAYPANERECORD) == 18);
static_assert(offsetof(TRAYPANERECORD, rect) == 6);

// ---- menus and buttons -----------------------------------------------------------
// Text buffer of QNL_CMD_GETTOOLSITEM and QNL_CMD_GETCONFIGITEM, zeroed
// before each question: at most 128 characters and a zero.
#define QCON_MENUTEXT_SIZE 129
#define QCON_BUTTONTEXT_SIZE 256

// Rows of a module's or view's status table: {menu or command id, string
// id}, ended by {0, 0}.
struct STATUSTABLE {
  WORD id;
  WORD stringId;
};
static_assert(sizeof(STATUSTABLE) == 4);

// Rows of a help-context table: {id, help context, 0}, ended by three zeros.
struct HELPCONTEXTTABLE {
  WORD id;
  WORD context;
  WORD reserved;
};
static_assert(sizeof(HELPCONTEXTTABLE) == 6);

// ---- file types and rebuild --------------------------------------------------------
#define QCON_FILETYPE_NEW 0x0001
#define QCON_FILETYPE_OPEN 0x0002
#define QCON_FILETYPE_REBUILD 0x0004

// One file type (134 bytes): the console zero-fills it and presets the
// instance, the module fills the rest for QNL_CMD_GETFILETYPE.
struct FILETYPERECORD {
  WORD instance;         // 0
  WORD flags;            // 2: QCON_FILETYPE_*
  char description[65];  // 4
  char pattern[65];      // 69, "*.dst"
};
static_assert(sizeof(FILETYPERECORD) == 134);
static_assert(offsetof(FILETYPERECORD, pattern) == 69);

// QNL_CMD_PREREBUILD (10 bytes): the console writes the extension, the
// module what the rebuilt file's header must show.
struct REBUILDINFO {
  char extension[4];  // 0: at most 3 characters, upper case
  DWORD headerTag;    // 4
  WORD version;       // 8
};
static_assert(sizeof(REBUILDINFO) == 10);

// QNL_CMD_POSTREBUILD (264 bytes): the full path of the rebuilt file.
struct REBUILDNOTICE {
  BYTE reserved[4];  // 0
  char path[260];    // 4
};
static_assert(sizeof(REBUILDNOTICE) == 264);

// QCON_MSG_GETCHILDMENU (196 bytes): the view's popup and its text.
struct CHILDMENURECORD {
  HMENU menu;      // 0: 0 for none
  char text[194];  // 2
};
static_assert(sizeof(CHILDMENURECORD) == 196);

// One selected field of a table view, as exchanged with the caller and
// stored in a field-definition file.
#define QCON_FIELDNAME_SIZE 65
#define QCON_FIELDNAME_MAX 64      // characters of a field name
#define QCON_FIELDCATEGORY_MAX 63  // characters of a category name
struct FIELDDEFRECORD {
  BYTE reserved0[4];  // zero in records the console builds, else carried
  char field[QCON_FIELDNAME_SIZE];
  char category[QCON_FIELDNAME_SIZE];
  BYTE reserved134[16];
};
static_assert(sizeof(FIELDDEFRECORD) == 150);
static_assert(offsetof(FIELDDEFRECORD, field) == 4 && offsetof(FIELDDEFRECORD, category) == 69 &&
              offsetof(FIELDDEFRECORD, reserved134) == 134);
// The header of a field-definition file (.fld); the records follow.
#define QCON_FIELDFILE_TAG "QFLD"
#define QCON_FIELDFILE_VERSION 0x0100
struct FIELDFILEHEADER {
  char text[128];  // title, CR LF, notice, 0x1A, NUL; never read back
  char tag[4];
  WORD version;
  BYTE reserved134[64];
};
static_assert(sizeof(FIELDFILEHEADER) == 198);
static_assert(offsetof(FIELDFILEHEADER, tag) == 128 && offsetof(FIELDFILEHEADER, version) == 132);
// A selection block never passes 65,535 bytes.
#define QCON_FIELDS_MAX 436
#pragma pack(pop)

#define QCON_BUTTON_STYLE_PICTURETEXT 18  // a module's button: picture and text
#define QCON_BUTTON_STYLE_GAP 8           // the console's spacers

// One button (16 bytes in the original layout). The console zero-fills it
// and points `text` to its QCON_BUTTONTEXT_SIZE buffer; the module writes
// its own command id, the style, the bitmap and the text.
struct BUTTONRECORD {
  WORD command;      // the module's command id; the console's button number later
  WORD style;        // QCON_BUTTON_STYLE_*
  HBITMAP bitmap;    // the picture
  WORD reserved6;    // 0
  LPSTR text;        // the console's buffer
  DWORD reserved12;  // 0
};

// ---- help ---------------------------------------------------------------------------
#define QCON_HELPFILE_SIZE 261

// The help record (271 bytes in the original layout, the table a far
// pointer at 267). One copy in the console; modules and views fill the file
// and the table when asked (QNL_CMD_GETMENUHELP, QCON_MSG_GETHELPINFO).
struct HELPINFO {
  char helpFile[QCON_HELPFILE_SIZE];
  HINSTANCE instance;  // the console library
  HWND window;         // the window help belongs to
  HWND statusTray;
  const HELPCONTEXTTABLE* contextTable;  // may be null
};

// ---- configuration pages ------------------------------------------------------------
// The settings sheet (Configure Console) shows the pages of one of three
// lists; QCON_CPLADD appends copies of a caller's CONFIGPAGE records to a
// list (type 1, 2 or 3; another value counts as 1), and the parameters it
// carries must stay valid for the console's life.
#define QCON_PAGETYPE_CONSOLE 1
#define QCON_PAGETYPES 3
#define QCON_CONFIGPAGE_SIZE 42   // the size word of a page
#define QCON_CONFIGSHEET_SIZE 48  // the size word of the sheet

// One page (42 bytes in the original layout), in the field order of the GUI
// library's page record; the procedure and the parameter are native
// pointers, so the record's real size is sizeof(CONFIGPAGE).
struct CONFIGPAGE {
  WORD size;  // 42
  WORD reserved2;
  DWORD reserved4;
  DLGPROC proc;        // the page's dialog procedure
  HINSTANCE instance;  // holds the template, the icon and the strings
  HICON icon;
  WORD reserved16;
  WORD dialogId;
  WORD titleId;      // the sheet's caption while the page is shown
  WORD shortNameId;  // the page's entry in the sheet's list
  WORD reserved24;
  LPVOID parameter;  // the page's WM_INITDIALOG lParam
  WORD reserved30[6];
};

// The sheet (48 bytes in the original layout), zero-filled apart from the
// fields below; the field order of the GUI library's page-dialog header.
struct CONFIGSHEET {
  WORD size;  // 48
  WORD reserved2;
  DWORD reserved4;
  HWND owner;          // the console
  HINSTANCE instance;  // the console library
  WORD labelId;        // 129 "Categories"
  WORD listWidth;      // 75
  WORD pageCount;
  CONFIGPAGE* pages;
  WORD listRows;  // 8
  WORD reserved24;
  BYTE reserved26[22];
};

// ---- banner and about box -----------------------------------------------------------
#define QCON_ABOUTINFO_SIZE 58

// The banner and about-box descriptor (58 bytes in the original layout),
// zero-filled before use; the field order of the GUI library's descriptor.
struct ABOUTINFO {
  WORD size;  // 58
  WORD reserved2;
  DWORD reserved4;
  HWND owner;          // the console frame
  HINSTANCE instance;  // the console library
  HICON icon;
  const char* productName;
  const char* version;
  const char* notice;
  const char* user;
  const char* company;
  const char* shortText;
  BYTE reserved38[12];
  const char* reserved50;  // null
  DWORD reserved54;
};

// ---- network object selection ---------------------------------------------------------
// The network library's selection dialog takes a NETSELECTOBJECTS request
// and asks the caller's callback numbered questions; objects travel as
// NSO_OBJECT records.
struct NETSELECTOBJECTS;

#pragma pack(push, 1)

#define NSO_KIND_LOCATION 5  // an object kind: a location the caller describes
#define NSO_NAME_SIZE 65
#define NSO_LOCATION_SIZE 61
#define NSO_SITEID_SIZE 4

// One network object (163 bytes), written by the network library and
// stored whole in recipient records.
struct NSO_OBJECT {
  WORD kind;                         // 0
  char name[NSO_NAME_SIZE];          // 2: OEM
  BYTE cleared[26];                  // 67: cleared for a location
  char location[NSO_LOCATION_SIZE];  // 93: server path
  char siteId[NSO_SITEID_SIZE];      // 154: three characters and a zero
  BYTE reserved[5];                  // 158: the network library's
};
static_assert(sizeof(NSO_OBJECT) == 163);
static_assert(offsetof(NSO_OBJECT, cleared) == 67 && offsetof(NSO_OBJECT, location) == 93 &&
              offsetof(NSO_OBJECT, siteId) == 154 && offsetof(NSO_OBJECT, reserved) == 158);

#define NSO_VIEWRECORD_SIZE 81
#define NSO_VIEWTITLE_SIZE 65

// The console's view record of callback kinds 7 and 11 (81 bytes).
struct NSO_VIEWRECORD {
  WORD size;                       // 0: 81
  WORD reserved2;                  // 2
  char title[NSO_VIEWTITLE_SIZE];  // 4: QCON_MSG_GETTITLE
  HWND window;                     // 69
  WORD reserved71;                 // 71
  BYTE reserved73[8];              // 73
};
static_assert(sizeof(NSO_VIEWRECORD) == NSO_VIEWRECORD_SIZE);
static_assert(offsetof(NSO_VIEWRECORD, window) == 69);

#pragma pack(pop)

// Questions the dialog asks the callback; the third argument is an
// NSO_OBJECT*, a value in its low word, or unused, as each kind says.
#define NSO_CB_OFFERCHOSEN 4       // offer the objects already chosen
#define NSO_CB_TAKESELECTION 5     // take the user's selection
#define NSO_CB_OFFERVIEWS 7        // offer the open inventory views
#define NSO_CB_DESCRIBELOCATION 9  // NSO_OBJECT*: describe the caller's location
#define NSO_CB_SELCHANGED 10       // the selection changed: refresh
#define NSO_CB_IDENTIFYVIEW 11     // value in the low word: identify its view
#define NSO_CB_DATADIRECTORY 15    // 256-byte buffer: the data directory
#define NSO_CB_SITEID 16           // NSO_OBJECT*: the site id at 154
#define NSO_CB_OPENTABLEVIEW 17    // NSO_OBJECT*: open a table view, the view's window
#define NSO_DATADIRECTORY_SIZE 256

// The callback: (window, kind, object or value, request): 16-bit result.
typedef WORD (*NSOCALLBACK)(HWND window, WORD kind, LPARAM object, NETSELECTOBJECTS* request);

// The service function the network library puts into the request before it
// calls the callback, valid only during that dialog. A native call has one
// signature, so the three forms share it:
//   offer    (0, item, request): hands one item (an NSO_OBJECT or an
//            NSO_VIEWRECORD) to the dialog; 0 stops the caller;
//   take     (index, 163-byte buffer, request): copies selected object
//            number index; 0 when there is none;
//   identify (value, NSO_VIEWRECORD*, request): fills the view record.
// The dialog knows the form from the question it is asking.
typedef WORD (*NSOSERVICEPROC)(WORD value, LPVOID record, NETSELECTOBJECTS* request);

#define NETSELECTOBJECTS_SIZE 58

// The request (58 bytes in the original layout, whose offsets the comments
// give), zero-filled by the caller and read and partly filled by the
// network library.
struct NETSELECTOBJECTS {
  WORD size;               // 0: 58
  WORD reserved2;          // 2
  HWND owner;              // 4
  HINSTANCE instance;      // 6
  LPCSTR title;            // 8
  WORD kindMask1;          // 12
  WORD kindMask2;          // 14
  BYTE reserved16[16];     // 16
  NSOCALLBACK callback;    // 32
  LPVOID callerData;       // 36: handed back untouched
  WORD reserved40;         // 40
  NSOSERVICEPROC service;  // 42: filled by the network library
  BYTE reserved46[10];     // 46
  WORD helpId;             // 56
};

// The service's three forms, each 0 without a call when the request
// carries no service or the record is missing.
inline WORD NsoOffer(NETSELECTOBJECTS* request, LPVOID item) {
  return request && request->service && item ? request->service(0, item, request) : 0;
}
inline WORD NsoTake(NETSELECTOBJECTS* request, WORD index, NSO_OBJECT* buffer) {
  return request && request->service && buffer ? request->service(index, buffer, request) : 0;
}
inline WORD NsoIdentify(NETSELECTOBJECTS* request, WORD value, NSO_VIEWRECORD* view) {
  return request && request->service && view ? request->service(value, view, request) : 0;
}

// Kind 9: the object becomes a location (kind 5) with bytes 67-92 cleared
// and `location` at 93, cut to 60 characters; nothing at 154 or beyond is
// touched.
inline void NsoDescribeLocation(NSO_OBJECT* object, LPCSTR location) {
  if (!object) return;
  object->kind = NSO_KIND_LOCATION;
  for (BYTE& b : object->cleared) b = 0;
  for (char& c : object->location) c = 0;
  for (int i = 0; location && location[i] && i < NSO_LOCATION_SIZE - 1; ++i)
    object->location[i] = location[i];
}

// Kind 16: at most three characters of the site id and a zero at 154.
inline void NsoSetSiteId(NSO_OBJECT* object, LPCSTR siteId) {
  if (!object) return;
  for (char& c : object->siteId) c = 0;
  for (int i = 0; siteId && siteId[i] && i < NSO_SITEID_SIZE - 1; ++i)
    object->siteId[i] = siteId[i];
}

// ---- fonts and the print device context ------------------------------------------
#define QCON_FONT_HEADERS 0
#define QCON_FONT_COLUMNHEADINGS 1
#define QCON_FONT_MAINTEXT 2
#define QCON_FONT_TOTALLINE 3
#define QCON_FONT_COUNT 4
#define QCON_FONTSET_TEXT_SIZE 256
#define QCON_FONTSET_CONSOLE 0x0008  // flags: the console's own set, on the Fonts page

#pragma pack(push, 1)
// One entry of a font set's table (12 bytes). The far values are
// selector:offset of their own movable blocks: a CHOOSEFONT of its native
// size (lStructSize 46) whose lpLogFont names the 50-byte LOGFONT block.
struct QCONFONTENTRY {
  WORD reserved;     // 0: always 0
  HFONT font;        // 2: 0 while not created
  DWORD chooseFont;  // 4: far CHOOSEFONT
  DWORD logFont;     // 8: far LOGFONT
};
static_assert(sizeof(QCONFONTENTRY) == 12);

// A font set (268 bytes), also the print options of a print.
struct FONTSET {
  DWORD fontTable;                    // 0: far QCONFONTENTRY[4]
  char text[QCON_FONTSET_TEXT_SIZE];  // 4: the print header
  WORD flags;                         // 260: QCON_FONTSET_CONSOLE, or a print's flags
  HDC printerDC;                      // 262: a print copy's DC
  BYTE reserved[4];                   // 264
};
static_assert(sizeof(FONTSET) == 268);

// QCON_GETPRINTDC's answer (52 bytes, laid out as the 16-bit PRINTDLG):
// a movable block that QCON_FREEPRINTDC frees.
struct PRINTDCRECORD {
  DWORD size;         // 0: 52
  WORD owner;         // 4: 0
  HGLOBAL devMode;    // 6: DEVMODE block or 0
  HGLOBAL devNames;   // 8: DEVNAMES block or 0
  HDC dc;             // 10: the printer's DC (0 once handed on)
  BYTE reserved[40];  // 12
};
static_assert(sizeof(PRINTDCRECORD) == 52);
static_assert(offsetof(PRINTDCRECORD, dc) == 10);
#pragma pack(pop)
