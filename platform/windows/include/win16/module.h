// Export tables of session modules. Every module (program, library or
// plug-in) defines one table; GetProcAddress looks names up in it without
// regard to case, or ordinals.
//
//   WIN16_EXPORTS_BEGIN
//     WIN16_EXPORT(1, "WEP", WEP, "ww")
//     WIN16_EXPORT(2, "KovDoThing", KovDoThing, "lwps")
//   WIN16_EXPORTS_END
//
// Signature descriptors: the first character is the result kind, the rest
// are the argument kinds in order:
//   v  void (result only)
//   w  16-bit unsigned (WORD, UINT, HANDLE, WPARAM)
//   i  16-bit signed (int, BOOL of the Win16 API: int16_t)
//   l  32-bit signed (LONG)
//   d  32-bit unsigned (DWORD, COLORREF)
//   n  native int (C int: WinMain's show command and result)
//   q  pointer-sized integer (LPARAM, LRESULT)
//   p  pointer to data (LPVOID, LPBYTE, a record)
//   s  string (LPSTR/LPCSTR: a pointer to a zero-terminated ANSI string)
//   f  function pointer (FARPROC, WNDPROC, a callback)
//   r  double
// An empty descriptor means "unknown": foreign calls refuse it.
#pragma once

#include <cstdint>

#include "win16/types.h"

struct Win16Export {
  uint16_t ordinal;       // 1..65535; 0 = exported by name only
  const char* name;       // null = by ordinal only
  void (*function)();     // the address (cast back before calling)
  const char* signature;  // see above
};

#define WIN16_EXPORTS_MAGIC 0x57313645u  // "E61W"

struct Win16ExportTable {
  uint32_t magic;  // WIN16_EXPORTS_MAGIC
  uint32_t count;
  const Win16Export* entries;
};

#define WIN16_EXPORTS_BEGIN static const Win16Export win16_export_entries_[] = {
#define WIN16_EXPORT(ordinal, name, function, signature) \
  {(ordinal), (name), reinterpret_cast<void (*)()>(&(function)), (signature)},
#define WIN16_EXPORTS_END                                                                    \
  }                                                                                          \
  ;                                                                                          \
  extern "C" __attribute__((visibility("default"))) const Win16ExportTable win16_exports = { \
      WIN16_EXPORTS_MAGIC, uint32_t(sizeof(win16_export_entries_) / sizeof(Win16Export)),    \
      win16_export_entries_};

// Library start. When the loader maps a library (LoadLibrary, a load-time
// import, or a library that the process already holds and the session
// takes up), it looks up the export "LibMain" by name in any case and calls
// it once, after the library's own imports have loaded and started and
// before the load returns:
//
//   extern "C" int LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize,
//                          LPSTR commandLine);   // (instance, 0, 0, null)
//   WIN16_EXPORT(0, "LibMain", LibMain, "nwwws")
//
// The instance is the module handle, so the library can load its own
// resources and register its classes under it. An answer of 0 unloads the
// library (WEP is not called) and releases its imports; the load, or that
// of the module importing it, fails with LOADERR_LIBMAIN. A library without
// LibMain loads as it is. WEP(0) runs at the last release.
typedef int (*LIBMAINPROC)(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);

// The signature descriptor of an export (by name or ordinal, as
// GetProcAddress takes it); null when the module or the export is unknown.
const char* GetProcSignature(HINSTANCE module, LPCSTR name);
