// KOVNET7 stand-in: the network library's start, end and path conversion.
// Network names are those of the session's share table (DosMapSharePath).
#pragma once

#include "windows.h"

#ifndef KOVNET7_API
#define KOVNET7_API extern "C" __attribute__((visibility("default")))
#endif

// Starts the library for one user. The five words are reserved (callers
// pass 0); `dataDirectory` is the caller's data directory ("" or null for
// none) and is kept, the last start's, for KovNetGetDataDirectory. Counted:
// 0 and one more user, or non-zero (nothing counted) when a test injects a
// failure of "KovNetStartup".
KOVNET7_API int16_t KovNetStartup(WORD reserved1, WORD reserved2, WORD reserved3, WORD reserved4,
                                  WORD reserved5, LPCSTR dataDirectory);
// Ends one user's start (`reserved` 0): 0, or -1 when the library was not
// started. At the last end the data directory is forgotten.
KOVNET7_API int16_t KovNetShutdown(WORD reserved);
// Read-backs: the number of users started, and the data directory kept
// (cut to fit out[size]; "" when not started).
KOVNET7_API int16_t KovNetStartupCount();
KOVNET7_API void KovNetGetDataDirectory(LPSTR out, int16_t size);

// Converts a network path ("\\SERVER\SHARE\DIR") into the drive path the
// share table maps it to ("D:\DIR", full and upper case) into out[size];
// `out` may be `path`. Returns the length of the drive path. A path that is
// not a network path, or that no share maps, comes back unchanged in `out`
// and the result is 0; so is a result that does not fit, `out` then
// holding "" (unless it is `path`, which is left as it was). `flags` is
// reserved (callers pass 0).
KOVNET7_API int16_t KovNetUncToDrivePath(WORD flags, LPCSTR path, LPSTR out, int16_t size);

// The form of `path` that this workstation can open, into out[size] (`out`
// may be `path`): a network path that the share table maps becomes its
// drive path, any other path is copied unchanged. Returns the length
// written; 0 with `out` "" when it does not fit (a path given in place is
// then left as it was). `flags` is reserved (0).
KOVNET7_API int16_t KovNetMapPathForAccess(WORD flags, LPCSTR path, LPSTR out, int16_t size);

// A workstation's 26-byte raw network address: network number (4 bytes),
// node (6 bytes), socket (2 bytes), the rest reserved.
#define KOVNET_ADDRESS_SIZE 26
// The address as text into out[size]: "NNNNNNNN:XXXXXXXXXXXX" (network,
// colon, node; upper-case hex), or node first ("XXXXXXXXXXXX:NNNNNNNN")
// when `reverse` is non-zero. `flags` and `form` are reserved (callers pass
// 0 and 1). Returns the length; 0 with `out` "" for a null address or a
// buffer too small for the whole text (it is never cut).
KOVNET7_API int16_t KovNetFormatAddress(WORD flags, const BYTE* address, WORD form, LPSTR out,
                                        WORD size, BOOL reverse);

// ---- object selection -----------------------------------------------------------
// KovNetSelectObjects (request): the modal selection dialog, on the
// console's NETSELECTOBJECTS and NSO_OBJECT records (QCONCMD). Its caption
// is the request's title; list 101 holds the objects on offer, list 102
// the chosen ones; "&Add >>" (103) appends the selected offers to the
// chosen (the same object may be chosen twice), "<< &Remove" (104) takes
// the selected chosen ones away. Before the dialog the callback is asked
// kind 9 with a zeroed 163-byte object, kind 15 with a 256-byte buffer and
// kind 16 with the same object; an object that comes back as a location
// (kind 5) with a location is offered too, named by its location. In the
// dialog kind 4 offers the caller's chosen objects (the service's offer
// answers 1, 0 once 500 are chosen); after OK kind 5 takes them (take
// answers 1 with the object copied, 0 past the last). Cancel takes
// nothing. The service (request + 42) is filled for the call and cleared
// after it. 1 for OK, 0 for Cancel or a request whose size word is not 58.
//
// The objects on offer come from the session file KOVNET_DIRECTORY_FILE,
// one per line "kind|name|location|site" (ANSI; names reach the caller in
// OEM): kinds 1 server, 2 group, 4 user, 7 workstation; kind k is offered
// when bit k-1 of either mask (request + 12, + 14) is set.
#define KOVNET_DIRECTORY_FILE "C:\\WINDOWS\\KOVNET.DIR"
struct NETSELECTOBJECTS;
KOVNET7_API int16_t KovNetSelectObjects(NETSELECTOBJECTS* request);

// ---- object lists ------------------------------------------------------------------
// The cache of an object list's dialog: a record of KOVNET_CACHE_SIZE bytes
// {36, 0, rest 0} that KovNetCacheBegin fills with the rows' bitmap (its
// handle in the word at 4) and KovNetCacheEnd frees. FALSE for a record
// whose size word is not 36. KovNetCacheBitmapHeight: the bitmap's height
// (16), 0 without one.
#define KOVNET_CACHE_SIZE 36
KOVNET7_API BOOL KovNetCacheBegin(void* cache);
KOVNET7_API BOOL KovNetCacheEnd(void* cache);
KOVNET7_API int16_t KovNetCacheBitmapHeight(const void* cache);
// The ANSI name of the list item's object (item data: an NSO_OBJECT*)
// into out[size]; its length, 0 for an item without one. A text source of
// KovGuiListSetTextSource.
KOVNET7_API int16_t KovNetObjectItemCallback(HWND list, int16_t index, LPSTR out, int16_t size);
// An object's row (draw-entire and select actions): its name in ANSI
// after the bitmap's width, in the highlight colours when selected.
KOVNET7_API BOOL KovNetDrawObjectItem(HWND dialog, const DRAWITEMSTRUCT* item, const void* object,
                                      WORD flags);
// The server-relative form of a path: "SERVER/VOLUME:rest" for a network
// path "\\SERVER\VOLUME\rest" or a drive path the share table maps to
// one; any other path as it is. Its length; 0 and "" when it does not fit.
KOVNET7_API int16_t KovNetPathToServerPath(WORD flags, LPCSTR path, LPSTR out, int16_t size);
