// KOVCOM7 stand-in: the BASIC compiler library, here an assembler for the
// script runtime's instruction set (platform/kovcom7/asm/README.md gives
// the syntax). It answers the compiler version that goes into every
// compiled-code header and turns a text into the three program blocks.
#pragma once

#include "windows.h"

#ifndef KOVCOM7_API
#define KOVCOM7_API extern "C" __attribute__((visibility("default")))
#endif

#ifndef KOV_PROGRAMRECORD_DEFINED
#define KOV_PROGRAMRECORD_DEFINED
// The three global blocks of a compiled program, in this order.
#pragma pack(push, 1)
struct PROGRAMRECORD {
  HGLOBAL hCode;
  HGLOBAL hConstants;
  HGLOBAL hDebugInfo;
};
#pragma pack(pop)
static_assert(sizeof(PROGRAMRECORD) == 6);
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
