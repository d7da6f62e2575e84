// QFDREC: the software distribution module's records, shared with the queue
// store (QDQ.DLL), which keeps the byte records exactly as laid out here.
//
// Byte records (stored, written to files, exchanged with the store) are
// packed and size-checked. Records that hold far pointers and live only in
// memory (DBINFO, QT_FILLRECORD, QT_COLUMN) are native structs with their
// fields in order and widths and native pointers; their size words keep the
// 16-bit values (DBINFO's 7), never sizeof. Needs only windows.h and qautil.h.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "qautil.h"

#define QFD_MODULE_ID 210
#define QFD_QUEUE_FILENAME "QADMIN.DST"
#define QFD_HELP_FILENAME "QFD.HLP"
#define QFD_SPOOL_TYPE "DLD"
#define QFD_TABLE_JOBS "DST_JobInt"
#define QFD_TABLE_RECIPIENTS "DST_RecipInt"
#define QFD_TABLE_LOG "DST_LogInt"
#define QFD_TABLE_LOGHEADERS "DST_LoghInt"

#pragma pack(push, 1)

// ---- jobs ----------------------------------------------------------------------
#define JOBINFO_SIZE 115
#define JOB_IDENTITY_SIZE 19
#define JOB_TITLE_SIZE 65  // at most 63 characters

// Flags 1 (byte 23).
#define JOBF1_DOSAGENT 0x01
#define JOBF1_WINAGENT 0x02
#define JOBF1_REFUSE 0x04
#define JOBF1_BACKUP 0x08
#define JOBF1_RETRYERROR 0x10
#define JOBF1_RETRYREFUSED 0x20
#define JOBF1_RESET 0x40
#define JOBF1_RESTARTWINDOWS 0x80
// Flags 2 (byte 24).
#define JOBF2_REBOOT 0x01
#define JOBF2_FORCE 0x02
#define JOBF2_MINSPACE 0x04
#define JOBF2_UNDOONFAIL 0x08
#define JOBF2_DELETEUNDONE 0x10
#define JOBF2_PROGRESS 0x20
#define JOBF2_USERSONLY 0x40
#define JOBF2_COMMANDLINE 0x80
// Hold word (bytes 25-26).
#define JOBHOLD_SERVERINSTALL 0x0002
#define JOBHOLD_ONHOLD 0x8000

#define JOB_DEFAULT_FLAGS1 0x3F
#define JOB_DEFAULT_FLAGS2 0x29
#define JOB_DEFAULT_RETRIES 5
#define JOB_DEFAULT_DRIVE 3

#define JOB_PRIORITY_HIGH 1
#define JOB_PRIORITY_NORMAL 2
#define JOB_PRIORITY_LOW 3

#define JOB_FREQ_ONCE 0
#define JOB_FREQ_ALWAYS 1
#define JOB_FREQ_HOURLY 2
#define JOB_FREQ_DAILY 3
#define JOB_FREQ_WEEKLY 4
#define JOB_FREQ_BIWEEKLY 5
#define JOB_FREQ_MONTHLY 6
#define JOB_FREQ_BIMONTHLY 7
#define JOB_FREQ_QUARTERLY 8
#define JOB_FREQ_SEMIANNUALLY 9
#define JOB_FREQ_ANNUALLY 10

// One job (115 bytes), as the store keeps it and job files hold it.
struct JOBINFO {
  BYTE identity[JOB_IDENTITY_SIZE];  // 0: the store's; copied unchanged
  DWORD key;                         // 19: the job's handle in every store call
  BYTE flags1;                       // 23: JOBF1_*
  BYTE flags2;                       // 24: JOBF2_*
  WORD hold;                         // 25: JOBHOLD_*
  DATE_REC startDate;                // 27
  TIME_REC startTime;                // 30
  BYTE priority;                     // 33: JOB_PRIORITY_*
  BYTE frequency;                    // 34: JOB_FREQ_*
  char title[JOB_TITLE_SIZE];        // 35
  BYTE errorRetries;                 // 100: 1-99
  BYTE refusalRetries;               // 101: 1-99
  DWORD minimumSpace;                // 102: kilobytes
  BYTE spaceDrive;                   // 106: 1 = A: .. 26 = Z:
  DWORD recipientCount;              // 107
  DWORD rowNumber;                   // 111: only while the record is a table row
};
typedef JOBINFO JOBRECORD;
static_assert(sizeof(JOBINFO) == JOBINFO_SIZE);
static_assert(offsetof(JOBINFO, key) == 19 && offsetof(JOBINFO, flags1) == 23 &&
              offsetof(JOBINFO, hold) == 25 && offsetof(JOBINFO, startDate) == 27 &&
              offsetof(JOBINFO, startTime) == 30 && offsetof(JOBINFO, priority) == 33 &&
              offsetof(JOBINFO, frequency) == 34 && offsetof(JOBINFO, title) == 35 &&
              offsetof(JOBINFO, errorRetries) == 100 && offsetof(JOBINFO, minimumSpace) == 102 &&
              offsetof(JOBINFO, spaceDrive) == 106 && offsetof(JOBINFO, recipientCount) == 107 &&
              offsetof(JOBINFO, rowNumber) == 111);

// ---- recipients ---------------------------------------------------------------
#define RECIPRECORD_SIZE 258
#define RECIP_STORE_SIZE 26
#define RECIP_NAME_SIZE 65
#define RECIP_OBJECT_SIZE 163  // an NSO_OBJECT of the console's header

// One recipient of a job (258 bytes).
struct RECIPRECORD {
  BYTE store[RECIP_STORE_SIZE];    // 0: the store's; the module writes zeros
  char name[RECIP_NAME_SIZE];      // 26: ANSI
  BYTE object[RECIP_OBJECT_SIZE];  // 91: the network object, its name in ANSI
  DWORD reserved254;               // 254: 0
};
static_assert(sizeof(RECIPRECORD) == RECIPRECORD_SIZE);
static_assert(offsetof(RECIPRECORD, name) == 26 && offsetof(RECIPRECORD, object) == 91 &&
              offsetof(RECIPRECORD, reserved254) == 254);

// ---- actions --------------------------------------------------------------------
#define ACTION_TYPE_COPYFILES 1
#define ACTION_TYPE_DISPLAYMESSAGE 2
#define ACTION_TYPE_EXECUTECOMMAND 3
#define ACTION_TYPE_DELETEFILE 4
#define ACTION_TYPE_EDITTEXTFILE 5
#define ACTION_TYPE_EDITINIFILE 6
#define ACTION_TYPE_DISTRIBPACKAGE 7

#define ACTION_GENERIC_SIZE 13
#define ACTION_COPYFILES_SIZE 734
#define ACTION_DISPLAYMESSAGE_SIZE 266
#define ACTION_EXECUTECOMMAND_SIZE 724
#define ACTION_DELETEFILE_SIZE 724
#define ACTION_EDITTEXTFILE_SIZE 2507
#define ACTION_DISTRIBPACKAGE_SIZE 48
#define SEARCHDEF_SIZE 460
#define ACTION_FILEENTRY_SIZE 257
#define ACTION_PATH_SIZE 250

// The size a record of `type` must have; 0 for a type without a fixed size.
constexpr WORD ActionRecordSize(BYTE type) {
  switch (type) {
    case ACTION_TYPE_COPYFILES:
      return ACTION_COPYFILES_SIZE;
    case ACTION_TYPE_DISPLAYMESSAGE:
      return ACTION_DISPLAYMESSAGE_SIZE;
    case ACTION_TYPE_EXECUTECOMMAND:
      return ACTION_EXECUTECOMMAND_SIZE;
    case ACTION_TYPE_DELETEFILE:
      return ACTION_DELETEFILE_SIZE;
    case ACTION_TYPE_EDITTEXTFILE:
    case ACTION_TYPE_EDITINIFILE:
      return ACTION_EDITTEXTFILE_SIZE;
    case ACTION_TYPE_DISTRIBPACKAGE:
      return ACTION_DISTRIBPACKAGE_SIZE;
    default:
      return 0;
  }
}

// The common head of every action record (13 bytes).
struct ACTION_GENERIC {
  BYTE type;        // 0: ACTION_TYPE_*
  WORD size;        // 1: of the whole record
  WORD reserved3;   // 3: 0 when the module makes an action; copied unchanged
  DWORD key;        // 5: set by the store; names the action's file entries
  WORD options;     // 9: bits of the type
  WORD reserved11;  // 11: 0
};
static_assert(sizeof(ACTION_GENERIC) == ACTION_GENERIC_SIZE);
static_assert(offsetof(ACTION_GENERIC, size) == 1 && offsetof(ACTION_GENERIC, key) == 5 &&
              offsetof(ACTION_GENERIC, options) == 9);

#define SEARCH_BOOTDRIVE 0x01
#define SEARCH_LOCALDRIVES 0x02
#define SEARCH_PATH 0x04
#define SEARCH_SUBDIRECTORIES 0x08
#define SEARCH_ALL 0x10
#define SEARCH_ABORTIFMISSING 0x20
#define SEARCH_DEFAULT (SEARCH_BOOTDRIVE | SEARCH_ABORTIFMISSING)  // 33

// Where an action finds its file on the workstation (460 bytes).
struct SEARCHDEF {
  BYTE search;            // 0: SEARCH_*
  BYTE reserved1;         // 1
  WORD reserved2;         // 2
  BYTE reserved4[13];     // 4
  char title[65];         // 17
  char fileName[65];      // 82
  BYTE reserved147[4];    // 147
  BYTE matchKind;         // 151: 0 none .. 5 checksum
  char relatedFiles[65];  // 152
  DATE_REC lowestDate;    // 217
  DATE_REC highestDate;   // 220
  TIME_REC earliestTime;  // 223
  TIME_REC latestTime;    // 226
  DWORD smallestSize;     // 229
  DWORD largestSize;      // 233
  DWORD checksum;         // 237
  char productText1[81];  // 241
  BYTE reserved322[68];   // 322
  char productText2[66];  // 390
  BYTE reserved456[4];    // 456
};
static_assert(sizeof(SEARCHDEF) == SEARCHDEF_SIZE);
static_assert(offsetof(SEARCHDEF, title) == 17 && offsetof(SEARCHDEF, fileName) == 82 &&
              offsetof(SEARCHDEF, matchKind) == 151 && offsetof(SEARCHDEF, lowestDate) == 217 &&
              offsetof(SEARCHDEF, smallestSize) == 229 &&
              offsetof(SEARCHDEF, productText1) == 241 && offsetof(SEARCHDEF, productText2) == 390);

// Type 1 (734 bytes). The file-list link at 724 means something only in
// memory; it is stored as a 32-bit value that the store keeps and ignores.
struct ACTION_COPYFILES {
  ACTION_GENERIC head;    // 0: type 1, size 734
  char destination[251];  // 13
  SEARCHDEF search;       // 264
  DWORD firstFile;        // 724: in memory only
  DWORD minimumSpace;     // 728: kilobytes
  WORD fileCount;         // 732
};
static_assert(sizeof(ACTION_COPYFILES) == ACTION_COPYFILES_SIZE);
static_assert(offsetof(ACTION_COPYFILES, search) == 264 &&
              offsetof(ACTION_COPYFILES, firstFile) == 724 &&
              offsetof(ACTION_COPYFILES, fileCount) == 732);

// A file of a copy action (257 bytes); the link is meaningful in memory only.
struct ACTION_FILEENTRY {
  DWORD next;           // 0
  char path[251];       // 4: lower case
  WORD subdirectories;  // 255: 0 or 1
};
static_assert(sizeof(ACTION_FILEENTRY) == ACTION_FILEENTRY_SIZE);

// Type 2 (266 bytes).
struct ACTION_DISPLAYMESSAGE {
  ACTION_GENERIC head;  // 0: type 2, size 266
  WORD period;          // 13: seconds, 1-60
  char text[250];       // 15: at most 248 characters
  BYTE reserved265;     // 265
};
static_assert(sizeof(ACTION_DISPLAYMESSAGE) == ACTION_DISPLAYMESSAGE_SIZE);

// Types 3 and 4 (724 bytes each).
struct ACTION_EXECUTECOMMAND {
  ACTION_GENERIC head;          // 0
  SEARCHDEF search;             // 13
  char path[ACTION_PATH_SIZE];  // 473
  BYTE reserved723;             // 723
};
typedef ACTION_EXECUTECOMMAND ACTION_DELETEFILE;
static_assert(sizeof(ACTION_EXECUTECOMMAND) == ACTION_EXECUTECOMMAND_SIZE);
static_assert(offsetof(ACTION_EXECUTECOMMAND, path) == 473);

#define EDITTEXT_OP_ADDLINE 1
#define EDITTEXT_TEXT_SIZE 251
#define EDITTEXT_TEXT4_SIZE 1025

// Types 5 and 6 (2507 bytes).
struct ACTION_EDITTEXTFILE {
  ACTION_GENERIC head;              // 0
  SEARCHDEF search;                 // 13
  char path[ACTION_PATH_SIZE];      // 473
  BYTE reserved723;                 // 723
  BYTE operation;                   // 724
  BYTE opFlags1;                    // 725
  BYTE opFlags2;                    // 726
  WORD reserved727;                 // 727
  char text1[EDITTEXT_TEXT_SIZE];   // 729
  char text2[EDITTEXT_TEXT_SIZE];   // 980
  char text3[EDITTEXT_TEXT_SIZE];   // 1231
  char text4[EDITTEXT_TEXT4_SIZE];  // 1482
};
static_assert(sizeof(ACTION_EDITTEXTFILE) == ACTION_EDITTEXTFILE_SIZE);
static_assert(offsetof(ACTION_EDITTEXTFILE, operation) == 724 &&
              offsetof(ACTION_EDITTEXTFILE, text1) == 729 &&
              offsetof(ACTION_EDITTEXTFILE, text4) == 1482);

// Type 7 (48 bytes).
struct ACTION_DISTRIBPACKAGE {
  ACTION_GENERIC head;  // 0: type 7, size 48, options 1
  char name[31];        // 13: byte 42 forced to 0
  DWORD packageKey;     // 44
};
static_assert(sizeof(ACTION_DISTRIBPACKAGE) == ACTION_DISTRIBPACKAGE_SIZE);

// ---- status and log --------------------------------------------------------------
#define LOGHEADERRECORD_SIZE 154
#define LOGENTRYRECORD_SIZE 352
#define LOGHEADERRECORD_KEY_SIZE 30
#define LOGENTRYRECORD_KEY_SIZE 38
#define NET_ADDRESS_SIZE 26

// One job on one workstation (154 bytes).
struct LOGHEADERRECORD {
  char key[30];                    // 0: the store's key text
  DWORD jobKey;                    // 30
  BYTE address[NET_ADDRESS_SIZE];  // 34: raw network address
  BYTE reserved60[4];              // 60
  char loginName[65];              // 64
  BYTE state;                      // 129: bit 0 undo, bit 1 cleanup
  BYTE reserved130[4];             // 130
  DATE_REC completeDate;           // 134: third byte 0 = not set
  TIME_REC completeTime;           // 137
  DATE_REC accessDate;             // 140
  TIME_REC accessTime;             // 143
  WORD errors;                     // 146
  WORD refusals;                   // 148
  DWORD entryCount;                // 150
};
static_assert(sizeof(LOGHEADERRECORD) == LOGHEADERRECORD_SIZE);
static_assert(offsetof(LOGHEADERRECORD, jobKey) == 30 &&
              offsetof(LOGHEADERRECORD, loginName) == 64 &&
              offsetof(LOGHEADERRECORD, state) == 129 &&
              offsetof(LOGHEADERRECORD, completeDate) == 134 &&
              offsetof(LOGHEADERRECORD, errors) == 146 &&
              offsetof(LOGHEADERRECORD, entryCount) == 150);

// Backup flags of a log entry (byte 79).
#define LOGF_BACKUP 0x01         // a backup of the file was made
#define LOGF_BACKUPDELETED 0x02  // the backup was deleted
#define LOGF_UNDONE 0x04         // the change was undone
#define LOGF_REMOVEBACKUP 0x08   // cleanup requested
#define LOGF_PERFORMUNDO 0x10    // undo requested
// State flags of a status record (byte 129).
#define LOGSTATE_UNDO 0x01
#define LOGSTATE_CLEANUP 0x02

// One log entry (352 bytes).
struct LOGENTRYRECORD {
  char key[38];                    // 0: characters 29-36 the entry's own part
  DWORD jobKey;                    // 38
  DWORD entryNumber;               // 42
  BYTE address[NET_ADDRESS_SIZE];  // 46
  DATE_REC date;                   // 72
  TIME_REC time;                   // 75
  BYTE event;                      // 78
  BYTE backupFlags;                // 79
  BYTE reserved80[3];              // 80
  BYTE severity;                   // 83: 1-4
  char text[251];                  // 84
  char backupExtension[17];        // 335
};
static_assert(sizeof(LOGENTRYRECORD) == LOGENTRYRECORD_SIZE);
static_assert(offsetof(LOGENTRYRECORD, jobKey) == 38 && offsetof(LOGENTRYRECORD, address) == 46 &&
              offsetof(LOGENTRYRECORD, event) == 78 && offsetof(LOGENTRYRECORD, severity) == 83 &&
              offsetof(LOGENTRYRECORD, text) == 84 &&
              offsetof(LOGENTRYRECORD, backupExtension) == 335);

// ---- packages ---------------------------------------------------------------------
#define PACKAGERECORD_SIZE 299

struct PACKAGERECORD {
  BYTE identity[9];   // 0: the store's
  DWORD key;          // 9
  char name[31];      // 13: at most 30 characters
  char comments[64];  // 44: at most 63 characters
  BYTE store[191];    // 108: the store's initialisation; left as it comes
};
static_assert(sizeof(PACKAGERECORD) == PACKAGERECORD_SIZE);
static_assert(offsetof(PACKAGERECORD, key) == 9 && offsetof(PACKAGERECORD, name) == 13 &&
              offsetof(PACKAGERECORD, comments) == 44 && offsetof(PACKAGERECORD, store) == 108);

// ---- module files -------------------------------------------------------------------
#define MODULEFILEHEADER_SIZE 104
#define MODULEFILE_TAG1 0x4448  // "HD"
#define MODULEFILE_TAG2 0x464A  // "JF"
#define MODULEFILE_VERSION 0x0100

// Head of the module's files (104 bytes).
struct MODULEFILEHEADER {
  char text[96];  // 0: title line, CR LF, notice, 0x1A, then NULs
  WORD tag1;      // 96
  WORD tag2;      // 98
  WORD version;   // 100
  WORD checksum;  // 102: over the 104 bytes with this word 0
};
typedef MODULEFILEHEADER JOBFILEHEADER;
static_assert(sizeof(MODULEFILEHEADER) == MODULEFILEHEADER_SIZE);

// ---- the queue window's button bar ---------------------------------------------------
#define QFD_BUTTONRECORD_SIZE 73
#define QFD_CAPTION_SIZE 65

// One button of a table window's bar (73 bytes), read by the GUI library.
struct QFD_BUTTONRECORD {
  char caption[QFD_CAPTION_SIZE];  // 0: at most 64 characters
  WORD command;                    // 65: also the button's control id
  WORD width;                      // 67: 70
  WORD height;                     // 69: 20
  WORD reserved71;                 // 71: 0
};
static_assert(sizeof(QFD_BUTTONRECORD) == QFD_BUTTONRECORD_SIZE);
static_assert(offsetof(QFD_BUTTONRECORD, command) == 65);

#pragma pack(pop)

// ---- records that live in memory only (native pointers) ------------------------------
struct DBINFO;
typedef LONG (*QFD_OPENPROCTYPE)(DBINFO* info, DWORD* count);
typedef LONG (*QFD_CLOSEPROCTYPE)(DBINFO* info);
typedef LPVOID (*QFD_READPROCTYPE)(DBINFO* info, WORD* size);
typedef LONG (*QFD_FREEPROCTYPE)(WORD dataSource, LPVOID record, WORD size);
typedef LONG (*QFD_RESETPROCTYPE)(DBINFO* info, DWORD* count);

#define DBINFO_SIZEWORD 7
#define DBINFO_PATH_SIZE 261
#define DBINFO_TEXT_SIZE 129

// The loader record (2258 bytes in the original layout), zero-filled, then
// filled by the module and handed to the table-data loader.
struct DBINFO {
  WORD size;                        // 0: 7
  WORD reserved2;                   // 2: 0
  BYTE reserved4[4];                // 4
  char path[DBINFO_PATH_SIZE];      // 8: the queue file
  char caption[DBINFO_TEXT_SIZE];   // 269
  char progress[DBINFO_TEXT_SIZE];  // 398
  BYTE reserved527[1699];           // 527
  QFD_OPENPROCTYPE openProc;        // 2226
  QFD_CLOSEPROCTYPE closeProc;      // 2230
  QFD_READPROCTYPE readProc;        // 2234
  QFD_FREEPROCTYPE freeProc;        // 2238
  QFD_RESETPROCTYPE resetProc;      // 2242
  // 2246: the queue view's open procedure writes its queue handle here
  // (the zero word after it stays 0); the status and log views hand their
  // window record here, which their open procedure replaces with its cursor.
  union {
    WORD queue;
    void* cursor;
  };
  WORD reserved2248;     // 0
  BYTE reserved2250[8];  // 2250
};

#define QT_CELL_SIZE 261
#define QT_CELL_TEXT_OFFSET 4
#define QT_CELL_TEXT_SIZE (QT_CELL_SIZE - QT_CELL_TEXT_OFFSET)

// The table's fill request: the row record and the row's cells, each
// QT_CELL_SIZE bytes with its text at QT_CELL_TEXT_OFFSET; cell n belongs
// to column n+1.
struct QT_FILLRECORD {
  LPVOID row;      // 0: null when the row has none
  WORD reserved4;  // 4
  LPBYTE cells;    // 6
};

typedef int (*QT_SORTPROC)(HWND table, const QT_FILLRECORD* a, const QT_FILLRECORD* b,
                           DWORD column);
struct QT_COLUMN;
// A column's cell painter: the row's DRAWITEMSTRUCT, the cell, the column
// and the row's fill request with its cells filled.
typedef int (*QT_PAINTPROC)(HWND table, const DRAWITEMSTRUCT* item, const RECT* cell,
                            const QT_COLUMN* column, const QT_FILLRECORD* row);
typedef LONG (*QT_ENUMPROC)(WORD dataSource, LPVOID record, WORD size, LPARAM user);

#define QT_COLUMN_CAPTION_SIZE 65

// A table window's column (83 bytes in the original layout).
struct QT_COLUMN {
  char caption[QT_COLUMN_CAPTION_SIZE];  // 0
  WORD column;                           // 65: 1-based
  WORD reserved67;                       // 67
  WORD width;                            // 69: 0 = fitted to the contents
  WORD reserved71;                       // 71
  WORD reserved73;                       // 73
  QT_SORTPROC sort;                      // 75
  QT_PAINTPROC paint;                    // 79: null = text only
};
