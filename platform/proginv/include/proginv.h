// PROGINV stand-in: the software-inventory library's product choice.
//
// What callers may rely on:
// - ProgInvSelectProduct (owner, selection, flags) shows a modal list of
//   the products the inventory knows (the dialog "Select Product", list
//   PROGINV_IDC_LIST, OK and Cancel) and answers 1 with the chosen
//   product's 466-byte PROGINV_SELECTION written, 0 (nothing written) when
//   the user cancels or chooses nothing. The flags are kept for the
//   library's callers and change nothing here.
// - The inventory is a fixed catalogue of this stand-in (PROGINV_PRODUCTS
//   products; ProgInvProductTitle gives each one's title in ANSI, as the
//   list shows it).
// - A selection begins with a 460-byte search definition of the
//   distribution module's layout: search bits 0x21 (boot drive, abort when
//   missing), title (byte 17, 65), file name (82, 65), match kind 2 (size
//   range, byte 151) with the file's size as both smallest (229) and
//   largest (233) size, the checksum (237), the maker (241, 81) and the
//   version text (390, 66); the texts are in the OEM character set,
//   zero-padded. Then the product's number (WORD at 460, from 1) and 4
//   zero bytes.
#pragma once

#include "windows.h"

#ifndef PROGINV_API
#define PROGINV_API extern "C" __attribute__((visibility("default")))
#endif

#define PROGINV_SELECTION_SIZE 466
#define PROGINV_IDC_LIST 100
#define PROGINV_PRODUCTS 3

#pragma pack(push, 1)
struct PROGINV_SELECTION {
  BYTE searchBits;       // 0
  BYTE reserved1[16];    // 1
  char title[65];        // 17: OEM
  char fileName[65];     // 82: OEM
  BYTE reserved147[4];   // 147
  BYTE matchKind;        // 151
  BYTE reserved152[77];  // 152
  DWORD smallestSize;    // 229
  DWORD largestSize;     // 233
  DWORD checksum;        // 237
  char maker[81];        // 241: OEM
  BYTE reserved322[68];  // 322
  char version[66];      // 390: OEM
  BYTE reserved456[4];   // 456
  WORD product;          // 460: from 1
  DWORD reserved462;     // 462
};
#pragma pack(pop)
static_assert(sizeof(PROGINV_SELECTION) == PROGINV_SELECTION_SIZE);
static_assert(offsetof(PROGINV_SELECTION, title) == 17 &&
              offsetof(PROGINV_SELECTION, matchKind) == 151 &&
              offsetof(PROGINV_SELECTION, smallestSize) == 229 &&
              offsetof(PROGINV_SELECTION, maker) == 241 &&
              offsetof(PROGINV_SELECTION, version) == 390 &&
              offsetof(PROGINV_SELECTION, product) == 460);

PROGINV_API int16_t ProgInvSelectProduct(HWND owner, void* selection, WORD flags);
// The ANSI title of product n (1..PROGINV_PRODUCTS) into out[size]; FALSE
// for another number.
PROGINV_API BOOL ProgInvProductTitle(WORD product, LPSTR out, WORD size);
