// kernel: global and local memory, far values in byte records, atoms,
// wsprintf, version and mode, modules and the loader, program start, and the
// session environment.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "win16/types.h"

// ---- global memory -------------------------------------------------------
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
// GlobalFlags results (the low byte is the lock count).
#define GMEM_DISCARDED 0x4000
#define GMEM_LOCKCOUNT 0x00FF

// Blocks up to 16 MB; size 0 gives a discarded block (moveable only).
// Failure "GlobalAlloc" can be injected. A block belongs to the task that
// allocated it (GMEM_SHARE blocks to that task's module) and is freed when
// its owner ends. A block handed to the clipboard (SetClipboardData)
// belongs to the session instead; one that a library allocates with
// win16::GlobalAllocOwned belongs to that library.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// GMEM_MODIFY changes only the flags (GMEM_DISCARDABLE); otherwise resizes.
// A locked moveable block moves only with GMEM_MOVEABLE; a fixed block may
// move with GMEM_MOVEABLE. Size 0 with GMEM_MOVEABLE discards the block.
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags);
// Address of the block (null for a discarded block); counts locks.
void* GlobalLock(HGLOBAL mem);
// False once the lock count is zero.
BOOL GlobalUnlock(HGLOBAL mem);
// 0 on success, the handle on failure (unknown handle).
HGLOBAL GlobalFree(HGLOBAL mem);
// The requested size rounded up to a multiple of 16 (0 when discarded or
// unknown).
DWORD GlobalSize(HGLOBAL mem);
// Lock count in the low byte, GMEM_DISCARDABLE, GMEM_DISCARDED.
UINT GlobalFlags(HGLOBAL mem);
// MAKELONG(handle, selector) of the block named by a selector (the value in
// the high word of a far value), or 0. The pointer form finds the block
// that holds an address.
DWORD GlobalHandle(UINT selector);
DWORD GlobalHandle(const void* address);
HGLOBAL GlobalHandleFromSelector(WORD selector);
#define GlobalDiscard(h) GlobalReAlloc((h), 0L, GMEM_MOVEABLE)
#define GlobalPtrHandle(p) ((HGLOBAL)LOWORD(GlobalHandle((const void*)(p))))
#define GlobalLockPtr(p) ((BOOL)(GlobalLock(GlobalPtrHandle(p)) != nullptr))
#define GlobalUnlockPtr(p) GlobalUnlock(GlobalPtrHandle(p))
#define GlobalAllocPtr(flags, cb) (GlobalLock(GlobalAlloc((flags), (cb))))
#define GlobalFreePtr(p) (GlobalUnlockPtr(p), (BOOL)GlobalFree(GlobalPtrHandle(p)))
// Free space the session reports: 12 MB less the global blocks in use (by
// their GlobalSize; discarded blocks count nothing), at least 0.
DWORD GlobalCompact(DWORD minFree);
DWORD GetFreeSpace(UINT flags);
void* GlobalWire(HGLOBAL mem);     // as GlobalLock
BOOL GlobalUnWire(HGLOBAL mem);    // as GlobalUnlock
UINT GlobalPageLock(HGLOBAL mem);  // page-lock count (kept, no effect)
UINT GlobalPageUnlock(HGLOBAL mem);
HGLOBAL LockSegment(UINT segment);     // no-op: returns the segment
void UnlockSegment(UINT segment);      // no-op
HGLOBAL GlobalLRUNewest(HGLOBAL mem);  // no-op: returns the handle
HGLOBAL GlobalLRUOldest(HGLOBAL mem);  // no-op: returns the handle

// ---- local memory (one heap per instance: its data segment) --------------
#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_DISCARDABLE 0x0F00
#define LMEM_DISCARDED 0x4000
#define LMEM_LOCKCOUNT 0x00FF
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
#define NONZEROLHND LMEM_MOVEABLE
#define NONZEROLPTR LMEM_FIXED

// Blocks up to 64 KB - 16 each. Failure "LocalAlloc" can be injected.
HLOCAL LocalAlloc(UINT flags, UINT bytes);
HLOCAL LocalReAlloc(HLOCAL mem, UINT bytes, UINT flags);
void* LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
HLOCAL LocalFree(HLOCAL mem);  // 0 on success
UINT LocalSize(HLOCAL mem);    // requested size rounded up to even
UINT LocalFlags(HLOCAL mem);
HLOCAL LocalHandle(const void* address);
BOOL LocalInit(UINT segment, UINT start, UINT end);  // TRUE; the heap needs no set-up
UINT LocalCompact(UINT minFree);                     // largest free block (fixed value)
UINT LocalShrink(HLOCAL segment, UINT size);

// ---- far values in byte records -----------------------------------------
// A record that is stored as bytes holds a 32-bit selector:offset, never a
// host pointer. A global block's selector is derived from its handle, so
// the value survives GlobalReAlloc; any other address needs a selector
// registered for its range first.
#define SELECTOROF(fp) ((WORD)HIWORD(fp))
#define OFFSETOF(fp) ((WORD)LOWORD(fp))
#define MAKELP(sel, off) ((DWORD)MAKELONG((off), (sel)))

// sel:off of an address inside a global block or a registered range; 0 for
// a null pointer or an address that lies in neither.
DWORD FarPtrFromPointer(const void* p);
// Registers [base, base+size) (size at most 64 KB) for a selector of its
// own and returns its far value (offset 0); 0 when no selector is left.
DWORD RegisterFarPointer(const void* base, size_t size);
void UnregisterFarPointer(DWORD farValue);
// The address a far value names, when its selector is known and
// offset + bytesNeeded lies within the block; null otherwise (also for a
// discarded block).
void* PointerFromFar(DWORD farValue, size_t bytesNeeded);

// ---- atoms ----------------------------------------------------------------
// Local atoms (per instance) and global atoms (session-wide) are reference
// counted, compared without regard to case, and take values 0xC000-0xFFFF;
// "#123" and MAKEINTATOM(123) are integer atoms (1-0xBFFF) that need no
// table entry.
#define MAXINTATOM 0xC000
BOOL InitAtomTable(int16_t size);
ATOM AddAtom(LPCSTR name);
ATOM FindAtom(LPCSTR name);
ATOM DeleteAtom(ATOM atom);  // 0 on success, the atom on failure
UINT GetAtomName(ATOM atom, LPSTR buffer, int16_t size);
ATOM GlobalAddAtom(LPCSTR name);
ATOM GlobalFindAtom(LPCSTR name);
ATOM GlobalDeleteAtom(ATOM atom);
UINT GlobalGetAtomName(ATOM atom, LPSTR buffer, int16_t size);
// The global atom of the name (0xC000-0xFFFF): the same name in any case
// gives the same number; 0 for an empty name.
UINT RegisterWindowMessage(LPCSTR name);
UINT RegisterClipboardFormat(LPCSTR name);

// ---- arithmetic -------------------------------------------------------------
// a × b ÷ c with a 32-bit product, rounded to the nearest integer, halves
// away from zero (MulDiv(1, 1, 2) is 1, MulDiv(-1, 1, 2) is -1). -32768 when
// c is 0 or the result lies outside -32767..32767.
INT16 MulDiv(INT16 a, INT16 b, INT16 c);

// ---- wsprintf --------------------------------------------------------------
// Win16 formatting: %d %i %u %x %X %c %s with the 'l' size (%ld %li %lu %lx
// %lX), flags '-' '#' '0', width and precision (precision applies to %s).
// No floating point. Writes at most 1024 bytes including the terminator and
// returns the count written (without it). Arguments are C varargs: a plain
// conversion takes an int (its low 16 bits are used: %d prints int16_t,
// %u/%x uint16_t), an 'l' conversion takes an int32_t/uint32_t (LONG,
// DWORD), %s a const char* (null prints "(null)"), %c an int.
int wsprintf(LPSTR out, LPCSTR format, ...);
int wvsprintf(LPSTR out, LPCSTR format, va_list args);

// ---- version and mode ------------------------------------------------------
#define GFSR_SYSTEMRESOURCES 0x0000
#define GFSR_GDIRESOURCES 0x0001
#define GFSR_USERRESOURCES 0x0002

// Low word: Windows version (low byte major, high byte minor: 0x0A03 is
// 3.10); high word: DOS version (major in the high byte).
DWORD GetVersion();
DWORD GetWinFlags();
UINT SetErrorMode(UINT mode);            // per task; returns the previous mode
UINT SetHandleCount(UINT count);         // returns the count granted (at most 255)
UINT GetFreeSystemResources(UINT kind);  // percent free: 80
// The local heap of USER or GDI: free bytes in the low word, the total in
// the high word (80% of 65,520 free, as GetFreeSystemResources reports);
// 0 for any other module.
DWORD GetHeapSpaces(HMODULE module);
UINT GetCurrentPDB();
// Logs an event "fatalappexit" with the text and ends the current task.
void FatalAppExit(UINT action, LPCSTR message);
void FatalExit(int16_t code);
void OutputDebugString(LPCSTR text);  // logs an event "debug"
void DebugBreak();
// Thunks are not needed: the address is returned unchanged.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
int16_t GetInstanceData(HINSTANCE instance, BYTE* data, int16_t count);  // 0
// The session's environment block: NAME=value\0...\0\0. It holds
// PATH=C:\WINDOWS;C:\WINDOWS\SYSTEM;<program folder>, TEMP=C:\WINDOWS\TEMP
// and COMSPEC=C:\COMMAND.COM, never the host's.
LPSTR GetDOSEnvironment();

// ---- modules ---------------------------------------------------------------
// Errors below 32.
#define LOADERR_OUTOFMEMORY 0
#define LOADERR_FILENOTFOUND 2
#define LOADERR_PATHNOTFOUND 3
#define LOADERR_INVALIDFORMAT 11
#define LOADERR_OTHER 20
// A library whose LibMain answered 0 (the library is not loaded).
#define LOADERR_LIBMAIN LOADERR_OTHER

// A loaded module matches by module name (file name without extension,
// upper case) or file name; ".DLL" is appended when there is no extension;
// the search: current directory, Windows directory, system directory, the
// directory of the current task's program, then PATH. A module's load-time
// imports load first, each counted once per importer. A library that the
// loader maps starts then: its LibMain runs once (win16/module.h), and a
// refusal fails the load (LOADERR_LIBMAIN) and that of its importers. Failure
// "LoadLibrary" can be injected. Returns the instance (>= 32) or an error.
HINSTANCE LoadLibrary(LPCSTR name);
// Drops one usage; the last release calls the module's WEP(0) and unloads.
void FreeLibrary(HINSTANCE library);
// By name (any case) or by ordinal (MAKEINTRESOURCE(n)); null when absent.
FARPROC GetProcAddress(HINSTANCE module, LPCSTR name);
// By module name (any case), file name, or an instance handle given as
// MAKEINTRESOURCE(instance); 0 when not loaded.
HMODULE GetModuleHandle(LPCSTR name);
int16_t GetModuleUsage(HINSTANCE module);
// The module's DOS path (OEM); returns its length, 0 on failure.
int16_t GetModuleFileName(HINSTANCE module, LPSTR buffer, int16_t size);

// Program start. The first token of the command line is the program (".EXE"
// appended when it has no extension), searched like LoadLibrary; the rest
// is its command line. Returns the new instance (>= 32) or an error below
// 32. Logged as an event "winexec".
UINT WinExec(LPCSTR commandLine, UINT show);
// The command tail is length-prefixed (a count byte, then the text); show
// points to two words: 2 and the show command.
struct LOADPARMS {
  WORD segEnv;  // 0: the session environment
  LPSTR lpszCmdLine;
  UINT* lpShow;
  UINT* lpReserved;
};
HINSTANCE LoadModule(LPCSTR program, LPVOID parameters);
void FreeModule(HINSTANCE module);

// ---- platform functions (tests and the launcher) -------------------------
namespace win16 {

// GlobalAlloc for a block that belongs to a module rather than to the
// calling task, as a GMEM_SHARE block that a library's own code allocates
// does in Windows 3.1: `owner` is the library's instance (or a program's
// instance or module). The block outlives every task, including the one
// that allocated it, and is freed when the module is unloaded (a library's
// last FreeLibrary, a program's last instance ending; a library that the
// process links is never unloaded, so its blocks last the session).
// GlobalReAlloc keeps the owner. 0 for an owner that is no loaded module or
// a built-in one (KERNEL, USER, ...), and as GlobalAlloc fails (failure
// "GlobalAlloc" can be injected).
HGLOBAL GlobalAllocOwned(HINSTANCE owner, UINT flags, DWORD bytes);

// Sets (or, with an empty value, removes) a variable of the session
// environment. Names are upper-cased.
void SetSessionEnvironment(const std::string& name, const std::string& value);
// Value of a session environment variable (empty when unset).
std::string SessionEnvironment(const std::string& name);

// The BIOS equipment word (what interrupt 11h answers) of the session's
// machine: bit 0 is set when it has diskette drives, bits 6-7 then hold
// their count less one (SetReportedDisketteDrives, win16/faults.h; none by
// default); bits 4-5 are 10b, an 80x25 colour display. Other bits are 0.
uint16_t BiosEquipmentWord();

// The launcher's argument rule: an argument is taken as a host path when it
// does not start with '/' or '-', or contains '/' after its first
// character, and it names an existing host file or folder, or (when it
// holds a '/') a new file in an existing host folder, on a mapped drive;
// such arguments
// become their DOS paths (through the session's drive mapping, so a session
// must be booted), the others stay as they are. Relative host paths are
// taken against `cwd`. An argument taken as a host path that no drive names
// (outside every mapped drive, or a DOS path past 80 characters) stays as
// it is and its host path (against `cwd`) goes to `unnamed`.
std::vector<std::string> HostArgsToDos(const std::vector<std::string>& args, const std::string& cwd,
                                       std::vector<std::string>* unnamed = nullptr);
// Joins arguments into a command line with single spaces.
std::string JoinCommandLine(const std::vector<std::string>& args);

// Copies every module file (.DLL, .EXE, .QNL, .DRV, and the viewer's .PRS
// and .DSP, in any case) of a host folder into a folder of the session,
// under its upper-case name, replacing what is there. False, with the reason, when the host folder
// cannot be read, the session folder does not resolve (nothing is written then) or a copy fails.
bool InstallModules(const std::string& hostFolder, const std::string& dosFolder,
                    std::string* error);
// The build's folder of the platform's own system modules (the printer
// driver, MMSYSTEM.DLL, ...), which a session installs into
// C:\WINDOWS\SYSTEM at boot unless told otherwise.
std::string DefaultSystemModuleFolder();

}  // namespace win16
