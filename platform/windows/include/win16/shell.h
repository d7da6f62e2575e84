// SHELL: files dropped from the file manager.
//
// A window that takes dropped files has WS_EX_ACCEPTFILES (DragAcceptFiles
// sets and clears it). A drop posts WM_DROPFILES to the window under the
// drop, or to its nearest ancestor with that style; wParam is the drop
// block (HDROP), a global block that belongs to no task: the receiver reads
// it with DragQueryFile and DragQueryPoint and frees it with DragFinish.
// The names in it are full DOS paths in ANSI. In tests the harness drops
// with Session::DropFiles.
#pragma once

#include "win16/types.h"

// ---- programs and documents (ShellExecute) --------------------------------
//
// ShellExecute starts a program as a task of the session, as WinExec does
// (never a host shell), with `directory` (ANSI; null or empty: the current
// one) as the current directory it starts in. The caller's own current
// drive and directories are the same afterwards.
// - A file whose extension [windows] Programs of WIN.INI lists (default
//   "com exe bat pif"), or that has none, is a program: "open" (or a null
//   operation) starts it with `parameters` as its command line.
// - Any other file is a document, looked for in `directory`: its extension
//   is looked up in [extensions] of WIN.INI ("txt=NOTEPAD.EXE ^.txt"), and
//   the program that the entry names first is started with the document's
//   full path as its argument; "print" passes "/p" before it
//   ("NOTEPAD.EXE /p C:\DOCS\README.TXT"). `parameters` are not used.
// Returns the new instance (>= 32) or an error below 32: those of WinExec
// for the program, SE_ERR_FNF for a missing document (or no file),
// SE_ERR_PNF for a directory that does not exist, SE_ERR_NOASSOC for a
// document without an [extensions] entry, an operation other than "open"
// and "print", or "print" of a program, and SE_ERR_OOM for a command line
// that would pass 255 characters. Each call is logged as an event
// "shellexecute" (`<operation> <file>[ <parameters>]`, the operation "open"
// when null), and the program's start as "winexec" with its command line.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31
HINSTANCE WINAPI ShellExecute(HWND hwnd, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                              LPCSTR directory, int show);

typedef HANDLE HDROP;

// The drop block's layout: this header, then the names, each ending in a
// NUL, then one more NUL. Readers bound every name by the block's size.
#pragma pack(push, 1)
struct DROPFILESHEADER {
  WORD namesOffset;      // where the first name starts (sizeof(DROPFILESHEADER))
  POINT point;           // the drop point in the receiver's client coordinates
  BOOL inNonClientArea;  // TRUE when the point lies outside its client area
};
#pragma pack(pop)
static_assert(sizeof(DROPFILESHEADER) == 8);

// Sets (accept TRUE) or clears WS_EX_ACCEPTFILES of `hwnd`.
void WINAPI DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFF (-1): the number of names. A null `buffer`: the length of
// name `index` without its NUL. Otherwise copies name `index`, cut to
// size - 1 characters and terminated, and returns the characters copied.
// 0 for an index past the last name or a block that is no drop block.
UINT WINAPI DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
// The drop point (client coordinates of the window that got the message);
// TRUE when it lies in the client area. FALSE (and 0,0) for a bad block.
BOOL WINAPI DragQueryPoint(HDROP drop, POINT* point);
// Frees the drop block.
void WINAPI DragFinish(HDROP drop);

// ---- The registration database -----------------------------------------
// One tree of keys under HKEY_CLASSES_ROOT, each with a text value (empty
// until set). Key names compare without regard to case and keep the case
// they were created with; a path names keys separated by backslashes (no
// empty or control-character names). Subkeys enumerate in the order they
// were created. The session keeps the database in C:\WINDOWS\REGDB.TXT, a
// text file of our own (one "path<TAB>value" line per key, backslash,
// tab and line ends in values escaped as \\, \t, \n, \r), read at each
// call and rewritten through a temporary file and a rename after each
// change, so a failed write leaves the old database. Key handles are
// session values from 0x100 up; HKEY_CLASSES_ROOT never needs opening or
// closing.
typedef DWORD HKEY;
#define HKEY_CLASSES_ROOT ((HKEY)1)
#define REG_SZ 1
#define ERROR_SUCCESS 0L
#define ERROR_BADDB 1L   // the database file cannot be read as one
#define ERROR_BADKEY 2L  // an unknown handle, a missing key or a bad name
#define ERROR_CANTOPEN 3L
#define ERROR_CANTREAD 4L
#define ERROR_CANTWRITE 5L    // the change could not be saved (nothing changed)
#define ERROR_OUTOFMEMORY 6L  // no key handle left
#define ERROR_INVALID_PARAMETER 7L
#define ERROR_NO_MORE_ITEMS 259L  // RegEnumKey past the last subkey

// Opens the existing key `subKey` of `key` (null or "" opens `key` itself
// anew) into *result.
LONG WINAPI RegOpenKey(HKEY key, LPCSTR subKey, HKEY* result);
// As RegOpenKey, creating the missing keys of the path first.
LONG WINAPI RegCreateKey(HKEY key, LPCSTR subKey, HKEY* result);
LONG WINAPI RegCloseKey(HKEY key);
// The name of subkey number `index` of `key`, cut to size - 1 characters
// and terminated.
LONG WINAPI RegEnumKey(HKEY key, DWORD index, LPSTR buffer, DWORD size);
// The value of `subKey` of `key` (of `key` with null or ""): *size holds
// the buffer's size and receives the bytes copied with the NUL; a longer
// value is cut to fit. A null buffer gives the whole value's size.
LONG WINAPI RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* size);
// Sets the value of `subKey` of `key` (created when missing) to `data`
// (type REG_SZ only; `length` is not read, the text ends at its NUL).
LONG WINAPI RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD length);
