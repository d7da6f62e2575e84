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
