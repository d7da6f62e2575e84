// TOOLHELP: the walk over the session's global heap.
//
// GlobalFirst and GlobalNext list, in handle order, every global block that
// holds memory (discarded blocks hold none and are left out), then one free
// block for the memory that GetFreeSpace reports; so the sizes of the
// blocks that are not free, plus GetFreeSpace(0), give the memory the
// session has. The entry's dwSize must be sizeof(GLOBALENTRY) (36), as the
// caller sets it before the first call; any other size fails.
#pragma once

#include "win16/types.h"

// What a walk lists.
#define GLOBAL_ALL 0   // every block, then the free block
#define GLOBAL_LRU 1   // the discardable blocks
#define GLOBAL_FREE 2  // only the free block

// wType
#define GT_UNKNOWN 0
#define GT_DATA 2
#define GT_FREE 7

// wFlags: hOwner is a task (a block of a task's own), not a module.
#define GF_PDB_OWNER 0x0100

#pragma pack(push, 1)
struct GLOBALENTRY {
  DWORD dwSize;       // 36
  DWORD dwAddress;    // the block's far address, selector:0 (0 for the free block)
  DWORD dwBlockSize;  // as GlobalSize reports it
  HGLOBAL hBlock;     // 0 for the free block
  WORD wcLock;        // lock count
  WORD wcPageLock;    // page-lock count
  WORD wFlags;        // GF_PDB_OWNER
  BOOL wHeapPresent;  // FALSE: no block holds a local heap of its own
  HGLOBAL hOwner;     // the owning task (GF_PDB_OWNER) or module; 0: the session's
  WORD wType;         // GT_DATA, or GT_FREE
  WORD wData;         // 0
  DWORD dwNext;       // where the walk goes on (the walk's own cursor)
  DWORD dwNextAlt;    // 0
};
#pragma pack(pop)
static_assert(sizeof(GLOBALENTRY) == 36);

// Fills the entry with the first block of the walk `flags` names. FALSE,
// with the entry untouched, for a null entry, a wrong dwSize, unknown
// flags or an empty walk.
BOOL GlobalFirst(GLOBALENTRY* entry, WORD flags);
// The block after the one the entry holds, in the same walk (the caller
// passes the same flags); FALSE at the end or for a wrong dwSize.
BOOL GlobalNext(GLOBALENTRY* entry, WORD flags);
