// KOVPUB7 stand-in: the publics library through which the editor compiles
// and runs scripts. Compile goes to the compiler stand-in (KOVCOM7) and
// Execute to the runtime's EXECUTE (KOVRUN7), both load-time imports.
#pragma once

#include "kovcom7.h"
#include "kovrun7.h"
#include "windows.h"

#ifndef KOVPUB7_API
#define KOVPUB7_API extern "C" __attribute__((visibility("default")))
#endif

// Start and end of a host's use of the library. Calls nest: each
// InitPublics is matched by one TermPublics; the library holds no other
// state between them.
KOVPUB7_API void InitPublics();
KOVPUB7_API void TermPublics();
// Forgets the extensions registered for the instance; this stand-in
// registers none, so there is nothing to release.
KOVPUB7_API void UnRegisterExtensions(HINSTANCE instance);

// Compiles the NUL-terminated source into three new moveable blocks and
// fills `program` (code, constants, debug information). `reserved1` and
// `reserved2` are passed as null. Answers 0 when compiled; otherwise the
// record is zero, the error has been shown in a message box owned by
// `window` (caption "Kovrant BASIC Compiler", the text "Line N: ...", OK
// with the exclamation icon) and the answer is its 1-based line, or 0xFFFF
// for an error without a line.
KOVPUB7_API WORD Compile(HINSTANCE instance, HWND window, LPCSTR source, PROGRAMRECORD* program,
                         void* reserved1, void* reserved2);

// Runs the request through the runtime's EXECUTE and answers what the
// editor reads: 0 when the run ended without an error (whatever result the
// script left), the failing line after an error, 0xFFFF after an error
// without a line or when EXECUTE itself answers -1 (no such entry, a
// program the runtime refuses, no memory); 0 for a null request. The
// runtime gets a copy of the record whose lpfnError is the library's own:
// it shows the report as the runtime would (stop icon, OK, owned by
// hwndParent, caption string 1003 of KOVRUN7, ended by "TZABORT" for the
// run), or passes it to the caller's lpfnError when one is set. The
// caller's record is not changed. A run's state is kept per parent window,
// innermost run first, so nested runs do not mix.
KOVPUB7_API WORD Execute(const EXECBLOCK* request);
