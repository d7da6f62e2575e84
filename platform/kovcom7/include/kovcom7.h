// KOVCOM7 stand-in: the BASIC compiler library, here an assembler for the
// script runtime's instruction set (platform/kovcom7/asm/README.md gives
// the syntax). It answers the compiler version that goes into every
// compiled-code header and turns a text into the three program blocks.
#pragma once

#include "kovrun7.h"  // PROGRAMRECORD, the runtime's record of a program's blocks
#include "windows.h"

#ifndef KOVCOM7_API
#define KOVCOM7_API extern "C" __attribute__((visibility("default")))
#endif

// The version of the instruction set the compiler writes: 262, the
// runtime's own.
#define KOV_COMPILER_VERSION 262
KOVCOM7_API WORD CompilerVersion();

// Assembles the NUL-terminated text (at most 65,535 bytes before the NUL)
// into three new moveable global blocks (GMEM_MOVEABLE, zero-filled slack)
// owned by the calling task, and fills `program` with their handles.
// Answers 0 on success. On failure `program` is all zero, nothing stays
// allocated, the message (with its line) goes into `message` (cut to
// `messageSize`, may be null) and the answer is the 1-based line of the
// error, or 0xFFFF when it has none (a block beyond its limit, no memory,
// no text).
KOVCOM7_API WORD KovComCompile(LPCSTR source, PROGRAMRECORD* program, LPSTR message,
                               WORD messageSize);
