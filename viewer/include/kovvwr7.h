// KOVVWR7.DLL, the viewer engine: display windows that show a file through
// a parser module (.PRS) and a display module (.DSP) chosen per file, the
// file information record that engine, host and modules share, and the
// file and memory services the modules use. viewer/README.md says how far
// values and live links are kept in the records.
#pragma once

#include <cstddef>

#include "kovkrnl7.h"  // the version record of the handshake
#include "windows.h"

#ifndef KOVVWR7_API
#define KOVVWR7_API extern "C" __attribute__((visibility("default")))
#endif

#pragma pack(push, 1)
// The stream-redirection record (30 bytes), embedded at offset 469 of the
// file information record and passed on its own to the file services.
struct VIOX {
  WORD size;          // 30
  char signature[4];  // "VIOX", no terminator
  DWORD streamName;   // far value of the stream's name; 1 = the storage itself; 0 once open
  DWORD storage;      // non-zero while a compound file is open (a value of the engine's)
  DWORD stream;       // non-zero while its stream is open (a value of the engine's)
  DWORD hostValue1;
  DWORD hostValue2;
  DWORD dataBlock;  // far value of the engine's copy of the host's data block, or 0
};

// The file information record (499 bytes), one global block per display
// window, copied by its size words.
struct VwrFILEINFO {
  WORD size;                  // 0: bytes the current modules understand
  char signature[24];         // 2: "VwrFILEINFO2"
  char path[159];             // 26: upper case (ANSI)
  char fileName[15];          // 185: 8.3 name
  char extension[9];          // 200
  WORD style;                 // 209: low word of the style
  char displayName[15];       // 211: display module's file name
  HINSTANCE displayInstance;  // 226
  DWORD displayProc;          // 228: a non-zero value of the engine's while bound
  char parserName[15];        // 232
  HINSTANCE parserInstance;   // 247
  DWORD parserProc;           // 249: as 228
  DWORD parserCheck;          // 253: as 228
  OFSTRUCT of;                // 257
  BYTE reserved1[6];          // 393
  LOGFONT font;               // 399
  DWORD viox;                 // 449: far value of the VIOX at 469
  BYTE reserved2[4];          // 453
  HWND notifyWindow;          // 457
  HWND statusWindow;          // 459
  DWORD styleLong;            // 461
  DWORD statusCallback;       // 465: a non-zero value of the engine's when set
  VIOX vioxRecord;            // 469
};

// The host's open request (lParam of VWRM_OPENFILE). It passes only in
// memory, so its pointers are native.
typedef void (*VWRSTATUSPROC)(HWND statusWindow, HWND displayWindow, LPCSTR text);
#pragma pack(pop)
static_assert(sizeof(LOGFONT) == 50);
static_assert(sizeof(VIOX) == 30);
static_assert(sizeof(VwrFILEINFO) == 499);
static_assert(offsetof(VwrFILEINFO, fileName) == 185);
static_assert(offsetof(VwrFILEINFO, style) == 209);
static_assert(offsetof(VwrFILEINFO, displayName) == 211);
static_assert(offsetof(VwrFILEINFO, displayProc) == 228);
static_assert(offsetof(VwrFILEINFO, parserName) == 232);
static_assert(offsetof(VwrFILEINFO, parserCheck) == 253);
static_assert(offsetof(VwrFILEINFO, of) == 257);
static_assert(offsetof(VwrFILEINFO, font) == 399);
static_assert(offsetof(VwrFILEINFO, viox) == 449);
static_assert(offsetof(VwrFILEINFO, notifyWindow) == 457);
static_assert(offsetof(VwrFILEINFO, styleLong) == 461);
static_assert(offsetof(VwrFILEINFO, vioxRecord) == 469);

struct VWROPENINFO {
  WORD size;         // not read
  DWORD style;       // low word ORed into the style word and long, high word into the long
  ATOM path;         // the engine deletes it
  ATOM extension;    // 0: the file's own; the engine deletes it
  DWORD hostValue1;  // copied into the VIOX
  DWORD hostValue2;
  HWND notifyWindow;
  HWND statusWindow;
  ATOM parser;                   // parser file name to force, 0 = choose
  const void* dataBlock;         // first word = its length in bytes, or null
  VWRSTATUSPROC statusCallback;  // or null
};

// A pair of global atoms; tables of pairs end with a pair of zeros.
#pragma pack(push, 1)
struct VWRATOMPAIR {
  ATOM first;
  ATOM second;
};
#pragma pack(pop)

// The Current View dialog's record (10 bytes).
#pragma pack(push, 1)
struct VWRSELECTINFO {
  HWND window;  // display window (kind 1)
  ATOM chosen;  // result; 0 = no change
  ATOM start;   // parser at the start
  WORD kind;    // 1 current viewer of a window, 2 default viewer
  WORD page;    // non-zero as a page of the options dialog
};
#pragma pack(pop)
static_assert(sizeof(VWRSELECTINFO) == 10);

// The viewer settings record (184 bytes), stored as block 3008 of the
// kernel library's configuration store.
#pragma pack(push, 1)
struct VWRCONFIGRECORD {
  WORD size;          // 0: 184
  BYTE version;       // 2: 3
  char signature[9];  // 3: "VWR!MSTSM", no terminator
  LOGFONT font1;      // 12
  DWORD value1;       // 62: belongs to the first font
  LOGFONT font2;      // 66
  DWORD value2;       // 116
  LOGFONT font3;      // 120
  DWORD value3;       // 170
  WORD values[4];     // 174
  BYTE flagsA;        // 182: VWRCFGA_*
  BYTE flagsB;        // 183: VWRCFGB_*
};
#pragma pack(pop)
static_assert(sizeof(VWRCONFIGRECORD) == 184);
static_assert(offsetof(VWRCONFIGRECORD, font1) == 12);
static_assert(offsetof(VWRCONFIGRECORD, value1) == 62);
static_assert(offsetof(VWRCONFIGRECORD, font2) == 66);
static_assert(offsetof(VWRCONFIGRECORD, value2) == 116);
static_assert(offsetof(VWRCONFIGRECORD, font3) == 120);
static_assert(offsetof(VWRCONFIGRECORD, value3) == 170);
static_assert(offsetof(VWRCONFIGRECORD, values) == 174);
static_assert(offsetof(VWRCONFIGRECORD, flagsA) == 182);
#define VWRCONFIG_BLOCK 3008
#define VWRCONFIG_SIZE 184
#define VWRCONFIG_VERSION 3
#define VWRCONFIG_SIGNATURE "VWR!MSTSM"
#define VWRCFGA_CHOICE1 0x07       // first toolbar choice
#define VWRCFGA_CHOICE2 0x38       // second toolbar choice (<< 3)
#define VWRCFGA_DRAFT 0x40         // Draft Mode
#define VWRCFGA_COLUMNSELECT 0x80  // Column Select Mode
#define VWRCFGB_OPTION1013 0x01
#define VWRCFGB_NOSWITCH1 0x02  // the first toolbar switch, stored inverted
#define VWRCFGB_NOSWITCH2 0x04  // the second, stored inverted
#define VWRCFGB_BIT3 0x08
#define VWRCFGB_BIT4 0x10

// Selection flags of VWRCONFIGSET: the fields the caller's record gives.
#define VWRCFG_FONT1 0x0001
#define VWRCFG_VALUE1 0x0002
#define VWRCFG_DRAFT 0x0004
#define VWRCFG_COLUMNSELECT 0x0008
#define VWRCFG_OPTION1013 0x0010
#define VWRCFG_FONT2 0x0020
#define VWRCFG_VALUE2 0x0040
#define VWRCFG_FONT3 0x0080
#define VWRCFG_VALUE3 0x0100
#define VWRCFG_CHOICE2 0x0200
#define VWRCFG_SWITCH1 0x0400
#define VWRCFG_SWITCH2 0x0800
#define VWRCFG_CHOICE1 0x1000
#define VWRCFG_BBIT3 0x2000
#define VWRCFG_VALUES 0x4000
#define VWRCFG_BBIT4 0x8000

// The query request of VWRM_QUERYBEGIN and VWRM_QUERYAPPLY (10 bytes in
// the original layout). Native: it passes only in memory.
struct VWRQUERYREQUEST {
  LPSTR text;   // a zeroed 1024-byte buffer the module fills with its current query
  void* block;  // what the query dialog left (QEFSCAL7's block; the engine frees it)
  WORD size;    // its size in bytes
};
// A tick registration (22 bytes, copied by its size word; also the lParam
// of the tick messages, which name the slot by window and task).
#pragma pack(push, 1)
struct VWRTICKINFO {
  WORD size;       // 22
  WORD active;     // non-zero while registered
  DWORD lastTick;  // tick count of the last tick (ms)
  HWND window;     // receives VWRM_TICK
  HTASK task;      // task of that window's owner
  DWORD interval;  // ms
  WORD oneShot;    // non-zero: one tick, then the slot is freed
  DWORD value;     // lParam of each tick
};
#pragma pack(pop)
static_assert(sizeof(VWRTICKINFO) == 22);
static_assert(offsetof(VWRTICKINFO, interval) == 12);
static_assert(offsetof(VWRTICKINFO, value) == 18);
#define VWR_TICK_SLOTS 20

// An embedded or linked object as a host describes it to the OLE services.
// It passes only in memory, so its pointers are native; 30 is its Win16 size.
struct VWRSTREAMREQUEST;
struct VWROLEOBJECT {
  VwrFILEINFO* info;         // 0: record of the display window of the containing file
  HWND window;               // 4: shows the object (written by VWROLESETTEXT)
  ATOM caption;              // 6: that window's caption before; deleted and cleared
  ATOM className;            // 8: OLE class name
  ATOM link;                 // 10: link source, 0 for embedded objects
  ATOM item;                 // 12: item name; a package: receives its file's path
  WORD shorten;              // 14: caption: non-zero shortens the item; a package:
                             //     receives the atom of its label's extension
  DWORD dataOffset;          // 16: native data in the file; a package: its file's data
  DWORD dataLength;          // 20: a package: receives its file's data length
  VWRSTREAMREQUEST* stream;  // 24: extended service 3
  WORD staticKind;           // 28: bits 0-1: 1 bitmap, 2 metafile
};
#define VWROLEOBJECT_SIZE 30

// The compound-stream request of extended service 3 (38 bytes in Win16).
// Native, as VWROLEOBJECT is. The blocks it receives come from
// VWR_MEMALLOC and belong to the caller.
struct VWRSTREAMREQUEST {
  DWORD reserved;      // 0
  const DWORD* viox;   // 4: address of the far value of the open compound file's VIOX
  ATOM path;           // 8: "storage\...\stream", at most 258 characters
  LPSTR nameBuffer;    // 10: receives a stream name (VWRSTREAMNAME_SIZE bytes), or null
  LPVOID first;        // 14: receives the first part's block when its length is not 0
  LPVOID second;       // 18: receives the second part's block
  DWORD firstOffset;   // 22
  DWORD secondOffset;  // 26
  DWORD firstLength;   // 30: 0 = no first part
  DWORD secondLength;  // 34: receives the stream's size - secondOffset
};
#define VWRSTREAMREQUEST_SIZE 38
#define VWRSTREAMNAME_SIZE 32
// The caption buffer of VWROLESETTEXT and the path buffer of
// VWROLETEMPFILEFROMEXT hold this many bytes.
#define VWROLE_CAPTION_SIZE 260
#define VWROLE_PATH_SIZE 128

// Record sizes of the three versions.
#define VWRFILEINFO_SIZE_NOFONT 399
#define VWRFILEINFO_SIZE_FONT 449
#define VWRFILEINFO_SIZE 469
#define VWRFILEINFO_BLOCK 499

// The pseudo handle of the stream (or storage) of the VIOX in force.
#define VWR_STREAM_HANDLE 0x7FFF

// Style bits.
#define VWRS_FRAMETOIMAGE 0x00000001L
#define VWRS_COLUMNSELECT 0x00000004L
#define VWRS_DRAFT 0x00000008L
#define VWRS_DRAFTAVAILABLE 0x00000010L
#define VWRS_NOPOPUP 0x00000100L
#define VWRS_TEMPDIRECTORY 0x00008000L  // also bit 0x8000 of the style word
#define VWRS_TEMPFILE 0x00020000L
#define VWRS_OPTION1013 0x00000002L
#define VWRS_TABLEVIEW 0x00080000L  // the pop-up offers Table View Options
#define VWRS_NOCURRENTVIEWER 0x02000000L
#define VWRS_FIELDSSORT 0x04000000L
#define VWRS_QUERY 0x08000000L

// Capability flags (a display module's answer to VWRM_GETCAPS).
#define VWRC_FIND 0x0001
#define VWRC_FINDPREV 0x0002
#define VWRC_FINDNEXT 0x0004
#define VWRC_GOTO 0x0008
#define VWRC_COMMAND1013 0x0020
#define VWRC_TEXT 0x0040  // a text view: Font and Draft Mode apply
#define VWRC_IMAGETOFRAMEON 0x0100
#define VWRC_FRAMETOIMAGEON 0x0200
#define VWRC_COLUMNSELECT 0x0400
#define VWRC_POPUPCOPY 0x0800
#define VWRC_COMMAND1006 0x1000
#define VWRC_IMAGETOFRAME 0x2000
#define VWRC_FRAMETOIMAGE 0x4000
#define VWRC_COPY 0x8000

// The viewer commands (WM_COMMAND ids of the pop-up and the hosts' menus).
#define VWRCMD_COPY 1003
#define VWRCMD_COLUMNSELECT 1004
#define VWRCMD_MODULE 1006
#define VWRCMD_CURRENTVIEWER 1007
#define VWRCMD_DEFAULTVIEWER 1008
#define VWRCMD_FIND 1009
#define VWRCMD_FINDNEXT 1010
#define VWRCMD_FINDPREV 1011
#define VWRCMD_GOTO 1012
#define VWRCMD_OPTION1013 1013
#define VWRCMD_FONT 1014
#define VWRCMD_DRAFT 1016
#define VWRCMD_IMAGETOFRAME 1020
#define VWRCMD_FRAMETOIMAGE 1021
#define VWRCMD_TABLEOPTIONS 1025
#define VWRCMD_FIELDS 1026
#define VWRCMD_QUERY 1027
#define VWRCMD_SORT 1028

// Messages (WM_USER = 0x0400).
#define VWRM_OPENFILE (WM_USER + 1)
#define VWRM_GETCAPS (WM_USER + 9)
#define VWRM_GOTO (WM_USER + 10)
#define VWRM_FIND (WM_USER + 11)
#define VWRM_FINDPREV (WM_USER + 12)
#define VWRM_FINDNEXT (WM_USER + 13)
#define VWRM_GETPARSER (WM_USER + 15)
#define VWRM_CHANGEVIEWER (WM_USER + 16)
#define VWRM_CURRENTVIEWERDLG (WM_USER + 18)
#define VWRM_SHOWMESSAGE (WM_USER + 19)
#define VWRM_GETSTYLE (WM_USER + 20)
#define VWRM_SETSTYLE (WM_USER + 21)
#define VWRM_SETFONT (WM_USER + 22)
#define VWRM_FONTCAPS (WM_USER + 23)
#define VWRM_GETFONT (WM_USER + 24)
#define VWRM_TICKQUERY (WM_USER + 25)
#define VWRM_TICKREGISTER (WM_USER + 26)
#define VWRM_TICKUNREGISTER (WM_USER + 27)
#define VWRM_TICK (WM_USER + 28)
#define VWRM_COPY (WM_USER + 29)
#define VWRM_FRAMETOIMAGE (WM_USER + 31)
#define VWRM_IMAGETOFRAME (WM_USER + 32)
#define VWRM_BEFOREFONTDIALOG (WM_USER + 33)
#define VWRM_FREEMODULES (WM_USER + 35)
#define VWRM_CLOSECOMM (WM_USER + 36)
#define VWRM_OLECAPTION (WM_USER + 38)
#define VWRM_CUSTOMIZE (WM_USER + 40)
#define VWRM_MODULECOMMAND (WM_USER + 41)
#define VWRM_GETTABLEINFO (WM_USER + 42)  // answer: QSTABLEINFO* (qefscal7.h), or 0
#define VWRM_TABLEOPTIONS (WM_USER + 54)
#define VWRM_QUERYBEGIN (WM_USER + 55)  // lParam: VWRQUERYREQUEST*
#define VWRM_SETFIELDS (WM_USER + 56)   // wParam: atom of the field list (the module deletes it)
#define VWRM_QUERYAPPLY (WM_USER + 57)  // lParam: VWRQUERYREQUEST*
#define VWRM_SETSORT (WM_USER + 58)     // lParam: the key
#define VWRM_GETSORT (WM_USER + 59)     // answer: the key
// Sort keys: the low word is the field.
#define VWRSORT_NONE 0x40000000L
#define VWRSORT_DESCENDING 0x80000000L
#define VWRM_ERROR (WM_USER + 205)
#define VWRM_UNLOAD (WM_USER + 206)

// VWRM_FONTCAPS answer: fixed-pitch fonts only.
#define VWRFC_FIXEDPITCH 0x4000

// Window classes.
#define VWR_DISPLAY_CLASS "KovVwrDspClass:7:WIN"
#define VWR_DISPLAY_CLASS_OLD "VwrDspClass:WIN"
#define VWR_PARSER_CLASS "KovVwrPrsClass:7:WIN"

// Window words of a display window.
#define VWRW_SELF 0
#define VWRW_PARSER 2
#define VWRW_SELECTOR 4
#define VWRW_DISPLAYLOADED 6
#define VWRW_PARSERLOADED 8
#define VWRW_MESSAGE 10
#define VWRW_VERSION 12
#define VWRW_RECORD 14  // long: far value of the record

// Entries of viewer modules.
typedef WORD (*VWRCHKFORMATPROC)(HWND display, LPCSTR path, WORD* accept, LPSTR displayName);

// ---- the record (the display window's) ------------------------------------
KOVVWR7_API WORD VWRFILEINFOCREATE(HWND window);
KOVVWR7_API WORD VWRFILEINFOTERMINATE(HWND window);
KOVVWR7_API WORD VWRFILEINFODESTROY(HWND window);
// Copy the record out / in by the size words (the caller's first word).
KOVVWR7_API WORD VWRFILEINFOGET(HWND window, LPVOID record);
KOVVWR7_API WORD VWRFILEINFOSET(HWND window, LPVOID record);
// The record, grown to `wanted` bytes when smaller; null when there is none.
KOVVWR7_API VwrFILEINFO* VWRFILEINFOGETNEW(HWND window, WORD wanted);

// ---- file services -----------------------------------------------------------
// `viox` is the address of a 4-byte far value naming a VIOX (such as the
// record's field at 449), or null; see README.md for when it is in force.
KOVVWR7_API HFILE VWRFILEOPEN(LPCVOID viox, LPCSTR name, OFSTRUCT* of, WORD style);
KOVVWR7_API LONG VWRFILESEEK(LPCVOID viox, HFILE file, LONG offset, int16_t origin);
KOVVWR7_API WORD VWRFILEREAD(LPCVOID viox, HFILE file, LPVOID buffer, WORD count);
KOVVWR7_API WORD VWRFILEWRITE(LPCVOID viox, HFILE file, LPCVOID buffer, WORD count);
KOVVWR7_API HFILE VWRFILECLOSE(LPCVOID viox, HFILE file);
KOVVWR7_API WORD VWRFILEGETDATETIME(LPCVOID viox, HFILE file, WORD* date, WORD* time);
KOVVWR7_API LONG VWRFILELENGTH(LPCVOID viox, HFILE file);
KOVVWR7_API HFILE VWRFILEDELETE(LPCVOID viox, LPCSTR name);
KOVVWR7_API DWORD VWRLARGEREAD(HFILE file, LPVOID buffer, DWORD count);
KOVVWR7_API DWORD VWRLARGEWRITE(HFILE file, LPCVOID buffer, DWORD count);
KOVVWR7_API DWORD VWRDOMLARGEREAD(LPCVOID viox, HFILE file, LPVOID buffer, DWORD count);
KOVVWR7_API DWORD VWRDOMLARGEWRITE(LPCVOID viox, HFILE file, LPCVOID buffer, DWORD count);

// ---- shareable memory (blocks that belong to the engine) --------------------
KOVVWR7_API LPVOID VWR_MEMALLOC(DWORD bytes);
KOVVWR7_API LPVOID VWR_MEMREALLOC(LPVOID block, DWORD bytes);
KOVVWR7_API WORD VWR_MEMFREE(LPVOID block);

// ---- fonts ---------------------------------------------------------------------
// Hook of the font dialog: centres it, answers 0.
KOVVWR7_API UINT FONTHOOKPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- the library, windows and modules ------------------------------------------
// The library's LibMain and WEP are reached through the export table only
// (GetProcAddress), never by their linker names, which every module shares.
// Counts host starts (non-zero) and stops (0).
KOVVWR7_API WORD VWRINIT(WORD flag);
// A display window as a child control of `parent`, shown at once.
KOVVWR7_API WORD VWRCREATE(HWND parent, HWND* display, WORD id, int16_t x, int16_t y, int16_t width,
                           int16_t height);
KOVVWR7_API LRESULT VWRDSPWNDPROC(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
KOVVWR7_API LRESULT VWRPRSWNDPROC(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// With a procedure: installs it. With null: puts the engine's back and
// returns what was there (0 when it already was the engine's).
KOVVWR7_API LPARAM VWRSUBCLASSOLDVWR(HWND window, WNDPROC proc);
// Sends to every display window below `window` (both class names).
KOVVWR7_API WORD VWRBROADCASTMSG(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
KOVVWR7_API BOOL VWRCHILDENUMPROC(HWND child, LPARAM data);
// A communication window's procedure (the engine never creates one).
KOVVWR7_API LRESULT VWRCOMMWNDPROC(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// The Current View dialog for the default viewer: 0, 0x4029 or 0xC208.
KOVVWR7_API WORD VWRSETDEFAULTPRS(HWND owner);
KOVVWR7_API BOOL VWRPARSERSELDLGPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- menus, options and settings ------------------------------------------------
// The viewer commands that fit the display window's module and style as a
// pop-up at `point` (the display window's client coordinates); the chosen
// command goes to `owner` as WM_COMMAND. 0.
KOVVWR7_API WORD VWRPOPUPMENU(HWND display, HWND owner, const POINT* point);
// Enables, greys and checks the viewer commands in the frame's menu; 0 when
// the frame is not a window or has no menu, else 1.
KOVVWR7_API WORD VWRENABLEMENUITEMS(HWND frame, HWND display);
// The options dialog: pages VWROPT_* of `flags`. 0 or an error code.
KOVVWR7_API WORD VWRCUSTOMIZE(HWND host, HWND display, DWORD flags);
#define VWROPT_TOOLBAR 0x1
#define VWROPT_DEFAULTVIEWER 0x4
#define VWROPT_CURRENTVIEWER 0x8
// The settings into `buffer` (zeroed whole first, then at most 184 bytes);
// the store's result (a missing record gives the zero default and the
// store's KOVCFG_ERR_NOBLOCK).
KOVVWR7_API WORD VWRCONFIGGET(LPVOID buffer, WORD size);
// Stores the fields of `record` that the low word of `flags` selects
// (VWRCFG_*); the others keep their stored values. The store's result.
KOVVWR7_API WORD VWRCONFIGSET(const VWRCONFIGRECORD* record, DWORD flags);
// ---- bitmaps, ticks and the version handshake --------------------------------
// A DIB (with or without its 14-byte file header) of `size` bytes as a
// device bitmap and, on a palette screen, a realised palette: 0, 47 (bad
// header), 48 (the bitmap could not be made) or 0x218 (memory). The
// outputs are zeroed first. The colour table in `dib` is changed in place
// (palette indices on a palette screen; the standard colours in its first
// 16 entries after the 16-colour dither), only within its real entries.
KOVVWR7_API WORD VWRCREATEBMP(LPVOID dib, DWORD size, HBITMAP* bitmap, HPALETTE* palette,
                              WORD* width, WORD* height);
// The host's idle call, with the last message it read (its time is one
// source of "now"): posts VWRM_TICK to the calling task's due windows and
// delivers them at once; 1 when it posted one.
KOVVWR7_API WORD VWRBACKGROUND(const MSG* last);
// The handshake (also CHECKVERSION, 2001): asks the in-house libraries'
// checks, then compares `caller` with the engine's 7.0.52 as numbers.
// Returns the sign of caller - engine, or the callback's answer (called
// with the engine's instance, `caller` and the engine's record) when the
// engine is newer (-1 without a callback). Ordinal 2000 answers 52.
KOVVWR7_API int16_t KOVVWRCHECKVERSION(const KOVVERSIONRECORD* caller, KOVVERSIONPROC callback);
KOVVWR7_API int16_t CHECKVERSION(const KOVVERSIONRECORD* caller, KOVVERSIONPROC callback);
#define VWR_BUILD 52

// ---- OLE embedding --------------------------------------------------------------
// The caption of an object's window: sent as VWRM_OLECAPTION to `window`
// (when given) and copied to `buffer` (VWROLE_CAPTION_SIZE bytes, when
// given); 0.
KOVVWR7_API WORD VWROLESETTEXT(HWND window, VWROLEOBJECT* object, LPSTR buffer);
// A new temporary file's path (created empty and its own, at most size - 1
// characters) with the extension registered for the class, else the one of
// [Viewer-Default Extensions] in the INI file, else ".txt"; an extension
// is 1-3 characters a DOS name may hold. 0; the buffer is empty when no
// file could be made.
KOVVWR7_API WORD VWROLETEMPFILEFROMSERVER(ATOM className, LPSTR buffer, WORD size);
// The same with the extension atom's text (VWROLE_PATH_SIZE bytes; empty
// for an extension that is not one).
KOVVWR7_API WORD VWROLETEMPFILEFROMEXT(ATOM extension, LPSTR buffer);
// Reads a "Package" object's Packager data (through the record's VIOX when
// it has a storage open, else from the record's file): 0, 0xC20C (open or
// seek) or 0xC20F (a short read, a text without its end, or a length past
// the end of the file). Nothing is set unless it all reads.
KOVVWR7_API WORD VWROLEPACKAGECHK(VWROLEOBJECT* object);
// 0: writes VWRPARSERSELDLGPROC's address to *(FARPROC*)pointer, 0. 1 and 2
// load and unload the configuration store (KOVKRNL7 700/701), 3 walks to a
// compound-file stream with `pointer` a VWROLEOBJECT: each answers 0xFFFF,
// as does any other number.
KOVVWR7_API WORD VWREXTENDEDSERVICES(WORD unused1, WORD service, WORD unused2, LPVOID pointer);
