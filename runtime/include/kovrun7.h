// KOVRUN7: the script runtime. Hosts hand it a compiled program (three
// global blocks) in an EXECBLOCK and call EXECUTE; the program runs to its
// end inside that call, pumping the task's messages every 20 instructions.
#pragma once

#include <cstdint>

#include "windows.h"

struct RunContext;  // a running script, as built-ins and host callbacks see it

#pragma pack(push, 1)
// The compiled program: global handles of its code, constants and debug
// information. The caller owns the blocks; a run only locks them, so a
// moveable block cannot be freed under a run (GlobalFree refuses a locked
// moveable block). Fixed blocks count no locks and are outside that promise.
struct PROGRAMRECORD {
  HGLOBAL hCode;
  HGLOBAL hConstants;
  HGLOBAL hDebugInfo;
};
#pragma pack(pop)
static_assert(sizeof(PROGRAMRECORD) == 6);

// Argument records (packed bytes, one after the other, each starting with
// its type word).
#define EXECARG_WORD 1    // + 16-bit value, 4 bytes in all
#define EXECARG_LONG 2    // + 32-bit value, 6 bytes
#define EXECARG_STRING 3  // + 16-bit global handle of a NUL-terminated text (or 0), 4 bytes
#define EXECARG_DWORD 4   // + 32-bit value, 6 bytes
#define EXECARG_DOUBLE 5  // + 8-byte real, 10 bytes

// Host built-in (numbers 290 and up): reads and writes the parameters on
// the run's data stack; may raise a runtime error.
typedef void (*HOSTBUILTINPROC)(RunContext* context, WORD number, void* hostData);
// Error report: replaces the runtime's message box. Its result is ignored.
typedef void (*RUNERRORPROC)(HWND parent, WORD line, LPCSTR text);
// Debugger and control-match callbacks: carried for the later interfaces.
typedef LONG (*RUNDEBUGPROC)(RunContext* context, int16_t line);
typedef BOOL (*MATCHCONTROLPROC)(HWND control, LPCSTR text);

// The run request. A native record: its far fields are native pointers,
// and cbSize keeps its Win16 values (40, or above 40 when the two optional
// fields are present), never sizeof.
struct EXECBLOCK {
  int16_t cbSize;
  WORD wReserved;
  HOSTBUILTINPROC lpfnBuiltin;
  HINSTANCE hInstance;
  HWND hwndParent;
  WORD nEntry;
  PROGRAMRECORD program;
  WORD nArgs;
  const BYTE* lpArgs;
  void* lpHostData;
  WORD idRun;
  RUNDEBUGPROC lpfnDebug;
  RUNERRORPROC lpfnError;
  LPCSTR lpszHostText;                // only when cbSize > 40
  MATCHCONTROLPROC lpfnMatchControl;  // only when cbSize > 40
};
#define EXECBLOCK_BASE_SIZE 40
#define EXECBLOCK_FULL_SIZE 48

#define KOVRUN7_VERSION 262

// Exports (ordinals 1, 2, 3, 4, 5, 7, 54).
extern "C" {
int16_t WEP(int16_t exitType);
// The run's result; 0 for a null record or a missing code or constants
// block; -1 when the entry does not exist, the program fails verification
// or memory runs out; the failing line after an unhandled error.
int16_t EXECUTE(const EXECBLOCK* request);
BOOL ISHANDLER(const PROGRAMRECORD* program, WORD entry);
BOOL ABORTTASK(int16_t idRun);
WORD RUNTIMEVERSION();
LRESULT NOTIFYWNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void MATHERROR(WORD code);
int LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);
}
