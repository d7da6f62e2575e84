// KOVDB7 stand-in (KOVDB7.DLL): the outside database library's session and
// file rebuild, on SQLite (the engine the queue store uses).
//
// What callers may rely on:
// - A database is one SQLite file. Its header carries a 32-bit tag (the
//   SQLite application id) and a 16-bit version (the user version), as the
//   queue store keeps its format tag.
// - Paths are ANSI DOS paths of the calling task, resolved by the session
//   (win16::files::HostPathOfDosPath); a path that is invalid or leaves its
//   drive is refused (KOVDB_ERR_PATH).
// - A rebuild copies the file's content into a fresh file beside it,
//   checks the copy's integrity, writes the tag and version into the
//   copy's header and then puts the copy in place of the original in one
//   rename. On any failure the original is left as it was and the copy is
//   removed.
// - The console binds these by name (GetProcAddress); each also has an
//   ordinal: DBInit 1, DBDone 2, DBRebuild 3, DBGetHeaderInformation 4.
#pragma once

#include "windows.h"

#ifndef KOVDB7_API
#define KOVDB7_API extern "C" __attribute__((visibility("default")))
#endif

// DBRebuild's results.
#define KOVDB_OK 0
#define KOVDB_ERR_NOTFOUND 0xFE01  // no file at the path
#define KOVDB_ERR_NOTDB 0xFE02     // the file is not a database, or is damaged
#define KOVDB_ERR_WRITE 0xFE03     // the copy could not be written or put in place
#define KOVDB_ERR_CONTEXT 0xFE04   // the context is 0 or not one DBInit gave
#define KOVDB_ERR_PATH 0xFE05      // a null path, or one the session refuses
#define KOVDB_ERR_BUSY 0xFE06      // the file is open elsewhere (locked)
#define KOVDB_ERR_CHECK 0xFE07     // the copy failed its integrity check
#define KOVDB_ERR_HEADER 0xFE0A    // the header is another type's (not rebuildable)

// The header buffer of DBGetHeaderInformation.
#define KOVDB_HEADER_SIZE 256
#define KOVDB_HEADER_TAG_OFFSET 250      // 32-bit tag
#define KOVDB_HEADER_VERSION_OFFSET 254  // 16-bit version

// The progress callback: called with the steps done, the steps in all and
// the phase (KOVDB_PHASE_*); its answer is not used (callers return 0).
typedef WORD(WINAPI* KOVDBPROGRESS)(WORD done, WORD total, WORD phase);
#define KOVDB_PHASE_COPY 1     // content copied into the fresh file
#define KOVDB_PHASE_CHECK 2    // the copy's integrity checked
#define KOVDB_PHASE_HEADER 3   // tag and version written
#define KOVDB_PHASE_REPLACE 4  // the copy put in place of the original
#define KOVDB_PHASES 4

// Starts a session: fills `context` with a non-zero value. FALSE for a
// null pointer.
KOVDB7_API BOOL DBInit(DWORD* context);
// Rebuilds the database file `path` and sets its header to `headerTag` and
// `version`. The file is held open exclusively through the session's file
// calls while the rebuild runs. Refused: a file whose tag is neither 0 nor
// `headerTag`, or whose version lies above `version` (another type's file,
// or a newer one: KOVDB_ERR_HEADER); an empty file or one that is not a
// database (KOVDB_ERR_NOTDB); a read-only file (KOVDB_ERR_WRITE); a file
// open elsewhere in the session, or written by another connection while the
// copy was made (KOVDB_ERR_BUSY). The callback (may be null) is called when
// each phase starts (done = phases finished, total KOVDB_PHASES), again and
// again during the copy, and once at the end (KOVDB_PHASES, KOVDB_PHASES,
// KOVDB_PHASE_REPLACE). The rebuilt file carries the archive bit and the
// session's time, as a file the session wrote. 0 when rebuilt, else a
// KOVDB_ERR_* code.
KOVDB7_API WORD DBRebuild(DWORD context, LPCSTR path, DWORD headerTag, WORD version,
                          KOVDBPROGRESS callback);
// Zeroes the 256-byte `header` and puts the file's tag at offset 250 and
// its version at 254 (little-endian). FALSE (header zeroed when given)
// when the file is missing or not a database.
KOVDB7_API BOOL DBGetHeaderInformation(LPCSTR path, LPBYTE header);
// Ends the session of `context` and sets it to 0.
KOVDB7_API void DBDone(DWORD* context);

// ---- test control
// The next DBRebuild answers `result` without touching the file; 0 clears.
KOVDB7_API void KovDbFailNextRebuild(WORD result);
// Makes (or replaces) a database at `dosPath` with the given header and a
// table "records" (id INTEGER PRIMARY KEY, name TEXT, filler BLOB) holding
// rows 1-100 named "row <id>" with 2000 zero bytes of filler; 100 more rows
// were added and deleted, so the file has free pages that a rebuild drops.
// TRUE when made.
KOVDB7_API BOOL KovDbCreateTestDatabase(LPCSTR dosPath, DWORD tag, WORD version);
