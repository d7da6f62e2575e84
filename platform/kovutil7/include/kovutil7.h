// KOVUTIL7 stand-in: the message boxes, the help service and the directory
// browser that the editor and the console call.
#pragma once

#include <cstdarg>

#include "kovkrnl7.h"
#include "windows.h"

#ifndef KOVUTIL7_API
#define KOVUTIL7_API extern "C" __attribute__((visibility("default")))
#endif

KOVUTIL7_API void KovUtilGetVersion(KOVLIBVERSION* out);
// The version check of the handshake (2001): as KovKrnlCheckVersion
// (kovkrnl7.h) against this library's version.
KOVUTIL7_API int16_t KovUtilCheckVersion(const KOVVERSIONRECORD* given, KOVVERSIONPROC callback);

// Shows `text` under `caption` with the MB_* style through MessageBox and
// returns the button pressed (IDOK, IDYES, ...), 0 when the box could not
// be shown. The four trailing values (help context, help flags and two
// reserved values) are accepted and ignored: callers pass 0.
KOVUTIL7_API int16_t KovUtilShowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style,
                                           WORD helpContext, WORD helpFlags, DWORD reserved1,
                                           DWORD reserved2);

// Builds the text of a box from the string `formatId` of `instance` and
// shows it as KovUtilShowMessageBox does, under the string `captionId` of
// `instance` ("Error" when there is none). The inserts follow `style` in
// the order the format asks for them: "%r" takes a string id (a WORD) and
// puts that string of `instance` in its place, "%s" takes a text (null
// gives nothing); "%s1" to "%s9" name the n-th insert, a text, so that a
// format with only numbered ones ("%s1\n%s2") takes as many texts as its
// highest number. "%%" is a single '%'. Inserted texts are not scanned
// again. The text is cut at 1023 characters. Returns the button pressed;
// 0, and no box, when the format string does not exist or mixes numbered
// and unnumbered inserts.
KOVUTIL7_API int16_t KovUtilFormatMessageBox(HINSTANCE instance, HWND owner, WORD formatId,
                                             WORD captionId, UINT style, ...);
// The same with the inserts in a va_list, for libraries that show boxes of
// this form for their own callers.
KOVUTIL7_API int16_t KovUtilFormatMessageBoxV(HINSTANCE instance, HWND owner, WORD formatId,
                                              WORD captionId, UINT style, va_list inserts);

// ---- lists ----------------------------------------------------------------
// An owned list of nodes, named by a 32-bit handle (0 is none). Each node
// is one block of offset + size bytes whose first WORD holds the offset of
// its payload within the node (KOVLIST_PAYLOAD_OFFSET); the list frees its
// nodes when it is destroyed.
#define KOVLIST_PAYLOAD_OFFSET 2
KOVUTIL7_API DWORD KovUtilListCreate(WORD flags);  // flags reserved (0); 0 when none left
KOVUTIL7_API BOOL KovUtilListDestroy(DWORD list);
// Appends a zero-filled node with room for `size` payload bytes; null (the
// list unchanged) for an unknown list or when the node cannot be allocated
// (injectable as "KovUtilListAddItem").
KOVUTIL7_API LPVOID KovUtilListAddItem(DWORD list, WORD size);
KOVUTIL7_API int16_t KovUtilListCount(DWORD list);  // -1 for an unknown list
// Node number `index` (from 0) in append order, or null.
KOVUTIL7_API LPVOID KovUtilListGetItem(DWORD list, WORD index);
// The node after `item` in append order (the first for null); null past
// the last, for a node not in the list or an unknown list.
KOVUTIL7_API LPVOID KovUtilListNextItem(DWORD list, LPVOID item);

// ---- help service ---------------------------------------------------------
// Keeps a help file per window, a default one and the current context, and
// shows help only through WinHelp (so every topic shown is a "winhelp"
// event of the session). One state for the whole session, as a library's
// data is.

// One row of a help-context table: a command or dialog id and its help
// context. A table ends with a row of zeros.
#pragma pack(push, 1)
struct KOVHELPCONTEXT {
  WORD id;
  WORD context;
  WORD reserved;  // 0
};
#pragma pack(pop)
static_assert(sizeof(KOVHELPCONTEXT) == 6);

// What follows the window fields: the console keeps its help-context table
// there, the editor the menu item last selected.
struct KOVHELPMENUSELECTION {
  WORD itemId;
  WORD popupFlag;  // 16 when the item is a popup, else 0
};
union KOVHELPTAIL {
  const KOVHELPCONTEXT* contextTable;
  KOVHELPMENUSELECTION menu;
};

// The help record the callers pass (memory only, fields in order). The
// table in `tail` is read only when `statusTray` is not 0: the console
// fills both, the editor leaves `statusTray` 0 and keeps its menu
// selection there, which is never read as a table.
struct KOVHELPINFO {
  char helpFile[261];  // zero-terminated
  HINSTANCE instance;
  HWND window;
  HWND statusTray;  // console: its status tray; editor: 0
  KOVHELPTAIL tail;
};

// The record used when a window has none of its own. Copied.
KOVUTIL7_API void KovUtilHelpSetDefaultFile(const KOVHELPINFO* record);
// The record of `window`, which becomes the current one. Copied.
KOVUTIL7_API void KovUtilHelpSetFile(HWND window, const KOVHELPINFO* record);
// Sets the current context: `context` mapped through the current record's
// table when it has one (a row with that id gives its context; an id with
// no row stays as it is). `second` is kept beside it (callers pass 0).
// Returns the context set.
KOVUTIL7_API WORD KovUtilHelpSetContext(WORD context, WORD second);
// Shows `context` (mapped as above) from the help file of `window`'s
// record, else the current, else the default one: WinHelp HELP_CONTEXT, or
// HELP_CONTENTS for context 0. It becomes the current context. FALSE when
// no help file is known.
KOVUTIL7_API BOOL KovUtilHelpShowContext(HWND window, WORD context);
// As KovUtilHelpShowContext with a file and table of the caller's (either
// may be null: the record's are used then); context 0 shows the current
// context.
KOVUTIL7_API BOOL KovUtilHelpShow(HWND window, LPCSTR helpFile, const KOVHELPCONTEXT* table,
                                  WORD context, WORD second);
// The Help menu's own items: 15365 "How to Use Help" (HELP_HELPONHELP) and
// 15368 "Search for Help On..." (HELP_PARTIALKEY with an empty key). FALSE
// for any other id.
KOVUTIL7_API BOOL KovUtilHelpMenuCommand(HWND window, WORD id);
// Ends help for `window`: WinHelp HELP_QUIT for its help file, and its
// record is forgotten.
KOVUTIL7_API void KovUtilHelpDone(HWND window);
// Read-back: the current help file into file[size] (cut to fit) and the
// current context as the result; *second gets the value kept beside it.
KOVUTIL7_API WORD KovUtilHelpGetCurrent(LPSTR file, int16_t size, WORD* second);

// ---- directory browser ------------------------------------------------------
// The request (memory only, fields in order; `size` keeps its Win16 value
// 36). Paths are OEM.
struct KOVBROWSEDIRINFO {
  WORD size;   // 36
  WORD flags;  // 0
  HWND owner;
  LPCSTR title;        // the dialog's caption
  LPSTR directory;     // in: where to start ("" or invalid: the current directory)
  WORD directorySize;  // out: the chosen directory, fully qualified
  LPCSTR reserved1;    // 0
  LPCSTR reserved2;    // 0
  WORD reserved3;      // 0
  LPCSTR okText;       // null: "OK"
  LPCSTR cancelText;   // null: "Cancel"
  WORD helpContext;    // not 0: a Help button shows it (KovUtilHelpShowContext)
};

// A modal dialog (caption: the title) with the directory in an edit and a
// list of its subdirectories and the drives: selecting an entry offers it,
// double-clicking enters it; OK takes the edit's directory (relative to the
// one shown), refusing with a message box one that does not exist or does
// not fit the buffer. Returns 1 with the directory in the buffer, 0 on
// Cancel or for a malformed request. The current directory is not changed.
KOVUTIL7_API int16_t KovUtilBrowseDirectory(KOVBROWSEDIRINFO* request);

// ---- the error service ------------------------------------------------------
// Shows a coded error. A code is the number of its text in the caller's
// string table ORed with its severity in the two top bits: 0xC000 error,
// 0x8000 fatal error, 0x4000 warning, 0 plain. Every severity is shown:
// a message box (MB_OK) owned by `owner` (0 when it is no window) whose text
// is the string `code & 0x3FFF` of `instance` with %0, %1 and %2 replaced
// by the inserts (a null insert gives nothing; an inserted text is not
// scanned again; other '%' characters stay), cut at 1023 characters, or
// "Error XXXX." (the code in hex) when the string is missing. Its caption
// is the string of the same table chosen by severity: 513 ("Error") for
// errors and plain codes, 512 ("Fatal Error") for fatal ones, 514
// ("Warning") for warnings, the quoted text when the table has none; its
// icon MB_ICONHAND, or MB_ICONEXCLAMATION for a warning. `place` and `unit`
// say where the error arose (the caller's own numbers, not shown); the
// three reserved values are accepted and ignored: callers pass 0, 0, -1.
// Returns the button pressed (IDOK), 0 when no box could be shown. Callers
// return the code themselves.
KOVUTIL7_API int16_t KovUtilReportError(HINSTANCE instance, HWND owner, WORD code, WORD place,
                                        WORD unit, WORD reserved1, WORD reserved2,
                                        int16_t reserved3, LPCSTR insert0 = nullptr,
                                        LPCSTR insert1 = nullptr, LPCSTR insert2 = nullptr);

// ---- owner information ----------------------------------------------------
// The installation's owner record (516 bytes, texts zero-terminated within
// their fields, ANSI). Its file copy lives in the owner library QWIN2.DLL,
// which KOVUTIL7 imports, so that GetModuleHandle("QWIN2.DLL") finds it.
#pragma pack(push, 1)
struct KOVOWNERINFO {
  WORD size;              // 516
  WORD version;           // 1
  char product[142];      // +4
  char userName[146];     // +146: the About box's first owner line
  char companyName[146];  // +292: its second
  char serialNumber[78];  // +438
};
#pragma pack(pop)
static_assert(sizeof(KOVOWNERINFO) == 516);
static_assert(offsetof(KOVOWNERINFO, userName) == 146);
static_assert(offsetof(KOVOWNERINFO, companyName) == 292);

// In the owner library's file the record follows these 8 bytes (no NUL).
#define KOVOWNERINFO_TAG "KOVOWNR1"
struct KOVOWNERSTAMP {
  char tag[8];
  KOVOWNERINFO info;
};
static_assert(sizeof(KOVOWNERSTAMP) == 524);

// Reads the owner record from `moduleFile` (ANSI; the owner library's file
// as GetModuleFileName gives it, converted with OemToAnsi): the first
// tagged record in the file whose size word is 516; each text is cut at
// the end of its field when the file's copy lacks its NUL. Returns 1; 0
// with `info` zero-filled (empty texts) when the file cannot be read (it is
// read up to 64 MB) or holds no such record.
KOVUTIL7_API int16_t KovUtilReadOwnerInfo(LPCSTR moduleFile, KOVOWNERINFO* info);
