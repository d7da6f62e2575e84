// WBEDIT: records, application-wide values and the functions the editor's
// units share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kovgui7.h"
#include "kovkrnl7.h"
#include "kovutil7.h"
#include "windows.h"

// ---- string table ------------------------------------------------------
#define IDS_TITLE_PLAIN 1
#define IDS_UNTITLED 35
#define IDS_NO_MEMORY 66
#define IDS_HELP_PLAIN 77
#define IDS_WORD_CHARS 78
#define IDS_SETTINGS_BASIC 86
#define IDS_TITLE_BASIC 87
#define IDS_NEED_WINDOWS3 88
#define IDS_MDICLIENT 89
#define IDS_CANT_OPEN 91
#define IDS_VIEW_SUFFIX 92
#define IDS_FRAME_PLAIN 105
#define IDS_DOCUMENT_PLAIN 106
#define IDS_STATUS_PLAIN 107
#define IDS_DEFAULT_KEY 112
#define IDS_HEADER_FORMAT 113
#define IDS_FOOTER_FORMAT 114
#define IDS_FRAME_BASIC 131
#define IDS_DOCUMENT_BASIC 132
#define IDS_STATUS_BASIC 133
#define IDS_SETTINGS_PLAIN 134
#define IDS_FRAME_PRINT 140
#define IDS_DOCUMENT_PRINT 141
#define IDS_STATUS_PRINT 142
#define IDS_REPLACE_BUFFER 143
#define IDS_MACRO_CLASS 160
#define IDS_EXECUTE_CLASS 161
#define IDS_VERSION_MISMATCH 163
#define IDS_BASIC_MISSING 174
#define IDS_HELP_BASIC 288

// Icons (group icon ids).
#define IDI_FRAME_PLAIN 40
#define IDI_FRAME_BASIC 41
#define IDI_DOCUMENT_PLAIN 42
#define IDI_DOCUMENT_BASIC 43

// Private and registered messages.
#define UM_OPENCMDLINE (WM_USER + 500)
#define HELP_FILENAME_MESSAGE "TEXAVANT_HELP_FILENAME"

#define MAX_CMDLINE 127
#define MAX_PATHNAME 80
#define TOKEN_HELP_CHARS 259

// ---- buffers and lines -------------------------------------------------
// Memory-only records with native pointers. Line records and free-piece
// headers lie at any offset inside the sub-allocator's blocks: packed, so
// that every access is a byte access.
#pragma pack(push, 1)
struct LINERECORD {
  uint32_t index;
  LINERECORD* next;
  LINERECORD* previous;
  uint16_t storedLength;
  uint16_t textLength;
  char* text;
};

struct XALLOCBLOCK {
  HGLOBAL handle;
  XALLOCBLOCK* older;
  uint16_t used;
  uint16_t usable;
  // the usable bytes follow
};

struct FREEPIECE {
  uint16_t size;
  FREEPIECE* next;  // next smaller-or-equal piece
};
#pragma pack(pop)
static_assert(sizeof(LINERECORD) == 8 + 3 * sizeof(void*));
static_assert(sizeof(XALLOCBLOCK) == 6 + sizeof(void*));
static_assert(sizeof(FREEPIECE) == 2 + sizeof(void*));

// Pieces smaller than a line record are dropped when given back; a free
// piece more than a line record larger than a request is split.
constexpr uint32_t kMinFreePiece = sizeof(LINERECORD);
static_assert(sizeof(FREEPIECE) <= kMinFreePiece);
// The usable-size field is 16-bit; the largest block a request may get.
constexpr uint32_t kMaxSubBlock = 65520;
constexpr uint32_t kMinSubBlock = 16384;
constexpr uint16_t kEmptyLineText = 16;

#define BUF_MODIFIED 0x0001
#define BUFOPT_AUTOINDENT 0x0002
#define BUFOPT_WORDWRAP 0x0004
#define BUFOPT_EXPANDTABS 0x0008

// One undo step, a piece of the buffer's sub-allocator (records lie at any
// offset inside a block). Its real size (47 with 8-byte pointers) is what
// is taken and given back.
#pragma pack(push, 1)
struct UNDORECORD {
  uint16_t kind;
  uint16_t group;
  uint32_t cursorLine;
  uint16_t cursorColumn;
  uint32_t markLine;
  uint16_t markColumn;
  uint8_t character;      // at the cursor, CR at or beyond the line end
  uint8_t nextCharacter;  // kept only under a double-byte character set
  uint8_t state;          // UNDOSTATE_*
  char* text;             // kept text, a piece of the sub-allocator, or null
  uint32_t count;
  UNDORECORD* newer;
  UNDORECORD* older;
};
#pragma pack(pop)
static_assert(sizeof(UNDORECORD) == 23 + 3 * sizeof(void*));

struct BUFFERRECORD {
  uint16_t autoIndent;
  HFILE lockHandle;
  LINERECORD* firstLine;
  uint32_t lineCount;
  BUFFERRECORD* nextBuffer;
  uint16_t stateFlags;
  uint16_t optionFlags;
  uint16_t viewCount;
  char path[MAX_PATHNAME];
  uint16_t untitledNumber;
  XALLOCBLOCK* blockChain;
  FREEPIECE* freeList;
  int16_t tabWidth;
  int16_t rightMargin;
  uint16_t undoGroup;
  UNDORECORD* undoNewest;
  UNDORECORD* undoOldest;
  uint16_t undoCount;
  uint16_t undoGroups;  // groups in the history
  char autosaveName[MAX_PATHNAME];
  uint16_t changesSinceAutosave;
  uint32_t lastAutosaveTick;
  HGLOBAL compiledCode;
  HGLOBAL debugInfo;
  HGLOBAL constants;
  HGLOBAL sourceText;
  HGLOBAL extraCompilerBlock;
  uint16_t needsCompile;
  uint16_t sourceGiven;
  HGLOBAL ownBlock;      // the global block that holds this record
  uint32_t changeCount;  // every change of the text adds one (never reset)
};

// ---- views -------------------------------------------------------------
#define VIEW_RENUMBER 0x80
#define VIEW_HSCROLL 0x40
#define VIEW_VSCROLL 0x20
#define VIEW_REPAINT 0x08
#define VIEW_REPAINTLINE 0x04
#define VIEW_SHOWCURSOR 0x02
#define VIEW_NEW_DIRTY (VIEW_HSCROLL | VIEW_VSCROLL | VIEW_REPAINT)

struct VIEWRECORD {
  HWND window;
  VIEWRECORD* next;
  BUFFERRECORD* buffer;
  LINERECORD* topLine;
  LINERECORD* cursorLine;
  uint16_t cursorColumn;
  LINERECORD* markLine;
  uint16_t markColumn;
  LINERECORD* blockStartLine;
  uint16_t blockStartColumn;
  LINERECORD* blockEndLine;
  uint16_t blockEndColumn;
  int16_t rows;
  int16_t columns;
  int16_t caretRow;
  int16_t caretColumn;
  int16_t horizontalOffset;
  char title[128];
  uint16_t dirty;
  uint16_t blockMarked;
  int16_t placement;
};

// ---- settings ------------------------------------------------------------
#pragma pack(push, 1)
struct TOOLBARPAGEDATA {
  uint16_t zero0;
  uint16_t zero1;
  uint16_t toolbarShown;
  uint16_t toolbarStyle;
  uint16_t toolbarPosition;
  uint16_t statusBarShown;
  uint16_t changed;
};
static_assert(sizeof(TOOLBARPAGEDATA) == 14);

struct SETTINGSDATA {
  int16_t tabWidth;             // 0
  uint16_t expandTabs;          // 2
  uint16_t autoIndent;          // 4
  uint16_t wordWrap;            // 6
  int16_t rightMargin;          // 8
  char keyboardFile[128];       // 10
  uint16_t removeTrailing;      // 138
  uint16_t makeBackups;         // 140
  uint32_t autosaveInterval;    // 142
  uint16_t autosaveChanges;     // 146
  uint16_t lockFiles;           // 148
  uint16_t screenFont;          // 150
  uint16_t caretShape;          // 152
  uint16_t caretBlinks;         // 154
  uint16_t replaceBlock;        // 156
  uint16_t cutLineWhenNone;     // 158
  uint16_t restoreSession;      // 160
  uint16_t undoLevels;          // 162
  uint16_t menuAccelerators;    // 164
  int16_t frameLeft;            // 166
  int16_t frameTop;             // 168
  int16_t frameWidth;           // 170
  int16_t frameHeight;          // 172
  uint16_t frameMaximised;      // 174
  uint16_t documentsMaximised;  // 176
  uint8_t reserved178[2];       // 178
  char headerFormat[128];       // 180
  char footerFormat[128];       // 308
  int16_t printMarginLeft;      // 436
  int16_t printMarginRight;     // 438
  int16_t printMarginTop;       // 440
  int16_t printMarginBottom;    // 442
  char printerFontFace[32];     // 444
  int16_t printerFontSize;      // 476
  uint16_t findMatchCase;       // 478
  uint16_t findPatterns;        // 480
  uint16_t findBackwards;       // 482
  uint16_t filesMatchCase;      // 484
  uint16_t filesPatterns;       // 486
  uint8_t reserved488[4];       // 488
  char recentFiles[4][80];      // 492
  TOOLBARPAGEDATA toolbar;      // 812
  uint8_t reserved826[512];     // 826
};
#pragma pack(pop)
static_assert(sizeof(SETTINGSDATA) == 1338);
static_assert(offsetof(SETTINGSDATA, tabWidth) == 0);
static_assert(offsetof(SETTINGSDATA, expandTabs) == 2);
static_assert(offsetof(SETTINGSDATA, autoIndent) == 4);
static_assert(offsetof(SETTINGSDATA, wordWrap) == 6);
static_assert(offsetof(SETTINGSDATA, rightMargin) == 8);
static_assert(offsetof(SETTINGSDATA, keyboardFile) == 10);
static_assert(offsetof(SETTINGSDATA, removeTrailing) == 138);
static_assert(offsetof(SETTINGSDATA, makeBackups) == 140);
static_assert(offsetof(SETTINGSDATA, autosaveInterval) == 142);
static_assert(offsetof(SETTINGSDATA, autosaveChanges) == 146);
static_assert(offsetof(SETTINGSDATA, lockFiles) == 148);
static_assert(offsetof(SETTINGSDATA, screenFont) == 150);
static_assert(offsetof(SETTINGSDATA, caretShape) == 152);
static_assert(offsetof(SETTINGSDATA, caretBlinks) == 154);
static_assert(offsetof(SETTINGSDATA, replaceBlock) == 156);
static_assert(offsetof(SETTINGSDATA, cutLineWhenNone) == 158);
static_assert(offsetof(SETTINGSDATA, restoreSession) == 160);
static_assert(offsetof(SETTINGSDATA, undoLevels) == 162);
static_assert(offsetof(SETTINGSDATA, menuAccelerators) == 164);
static_assert(offsetof(SETTINGSDATA, frameLeft) == 166);
static_assert(offsetof(SETTINGSDATA, frameTop) == 168);
static_assert(offsetof(SETTINGSDATA, frameWidth) == 170);
static_assert(offsetof(SETTINGSDATA, frameHeight) == 172);
static_assert(offsetof(SETTINGSDATA, frameMaximised) == 174);
static_assert(offsetof(SETTINGSDATA, documentsMaximised) == 176);
static_assert(offsetof(SETTINGSDATA, reserved178) == 178);
static_assert(offsetof(SETTINGSDATA, headerFormat) == 180);
static_assert(offsetof(SETTINGSDATA, footerFormat) == 308);
static_assert(offsetof(SETTINGSDATA, printMarginLeft) == 436);
static_assert(offsetof(SETTINGSDATA, printMarginRight) == 438);
static_assert(offsetof(SETTINGSDATA, printMarginTop) == 440);
static_assert(offsetof(SETTINGSDATA, printMarginBottom) == 442);
static_assert(offsetof(SETTINGSDATA, printerFontFace) == 444);
static_assert(offsetof(SETTINGSDATA, printerFontSize) == 476);
static_assert(offsetof(SETTINGSDATA, findMatchCase) == 478);
static_assert(offsetof(SETTINGSDATA, findPatterns) == 480);
static_assert(offsetof(SETTINGSDATA, findBackwards) == 482);
static_assert(offsetof(SETTINGSDATA, filesMatchCase) == 484);
static_assert(offsetof(SETTINGSDATA, filesPatterns) == 486);
static_assert(offsetof(SETTINGSDATA, reserved488) == 488);
static_assert(offsetof(SETTINGSDATA, recentFiles) == 492);
static_assert(offsetof(SETTINGSDATA, toolbar) == 812);
static_assert(offsetof(SETTINGSDATA, reserved826) == 826);
static_assert(offsetof(TOOLBARPAGEDATA, toolbarShown) == 4);
static_assert(offsetof(TOOLBARPAGEDATA, statusBarShown) == 10);

constexpr int kHistoryEntries = 10;
constexpr int kHistoryEntryChars = 128;
constexpr int kHistoryLists = 8;
// A combo-box history. The link is a native pointer here (memory only);
// the 1280 entry bytes are what goes to the settings file.
struct HISTORYLIST {
  HISTORYLIST* next;
  char entries[kHistoryEntries][kHistoryEntryChars];
};
static_assert(sizeof(HISTORYLIST::entries) == 1280);

// The settings file's header, as InitSettingsHeader fills it.
#pragma pack(push, 1)
struct SETTINGSHEADER {
  uint16_t headerSize;     // 0: 144
  uint8_t reserved2[128];  // 2
  uint16_t dataOffset;     // 130: 256
  uint16_t dataSize;       // 132: 1338
  uint16_t historyOffset;  // 134: 2048
  uint16_t historySize;    // 136: 1280
  uint16_t sessionOffset;  // 138: 12288, also the length of the fixed part
  uint16_t sessionSize;    // 140: 114
  uint16_t reserved142;    // 142
};
// One document window of the saved session.
struct SESSIONRECORD {
  char path[80];           // 0
  uint32_t cursorLine;     // 80
  uint16_t cursorColumn;   // 84
  uint16_t blockMarked;    // 86
  uint32_t markLine;       // 88
  uint16_t markColumn;     // 92
  uint16_t current;        // 94
  uint16_t tabWidth;       // 96
  uint16_t expandTabs;     // 98
  uint16_t wordWrap;       // 100
  uint16_t rightMargin;    // 102
  uint16_t autoIndent;     // 104
  uint8_t reserved106[8];  // 106
};
#pragma pack(pop)
static_assert(sizeof(SETTINGSHEADER) == 144);
static_assert(offsetof(SETTINGSHEADER, reserved2) == 2);
static_assert(offsetof(SETTINGSHEADER, dataOffset) == 130);
static_assert(offsetof(SETTINGSHEADER, dataSize) == 132);
static_assert(offsetof(SETTINGSHEADER, historyOffset) == 134);
static_assert(offsetof(SETTINGSHEADER, historySize) == 136);
static_assert(offsetof(SETTINGSHEADER, sessionOffset) == 138);
static_assert(offsetof(SETTINGSHEADER, sessionSize) == 140);
static_assert(offsetof(SETTINGSHEADER, reserved142) == 142);
static_assert(sizeof(SESSIONRECORD) == 114);
static_assert(offsetof(SESSIONRECORD, cursorLine) == 80);
static_assert(offsetof(SESSIONRECORD, cursorColumn) == 84);
static_assert(offsetof(SESSIONRECORD, blockMarked) == 86);
static_assert(offsetof(SESSIONRECORD, markLine) == 88);
static_assert(offsetof(SESSIONRECORD, markColumn) == 92);
static_assert(offsetof(SESSIONRECORD, current) == 94);
static_assert(offsetof(SESSIONRECORD, tabWidth) == 96);
static_assert(offsetof(SESSIONRECORD, expandTabs) == 98);
static_assert(offsetof(SESSIONRECORD, wordWrap) == 100);
static_assert(offsetof(SESSIONRECORD, rightMargin) == 102);
static_assert(offsetof(SESSIONRECORD, autoIndent) == 104);
static_assert(offsetof(SESSIONRECORD, reserved106) == 106);
constexpr uint16_t kSettingsDataOffset = 256;
constexpr uint16_t kHistoryOffset = 2048;
constexpr uint16_t kSessionOffset = 0x3000;

// The live find options and search text; the settings block keeps a copy
// of the options between runs, the search history the text.
struct FINDSTATE {
  uint16_t matchCase;
  uint16_t patterns;
  uint16_t backwards;
  uint16_t filesMatchCase;
  uint16_t filesPatterns;
  char searchText[256];
  // Find and replace: the plain search text folded once, the replacement
  // as typed and with its escapes resolved, and the running replace.
  char prepared[256];
  char replaceText[256];
  char preparedReplace[256];
  uint16_t replaceAll;
  uint16_t replacing;  // the Confirm Replacement window is open
  uint32_t replaceCount;
};

// ---- line display ----------------------------------------------------------
// The display image holds at most 1023 columns of one expanded line.
constexpr int kDisplayColumns = 1023;
// The largest horizontal offset of a view.
constexpr int16_t kMaxHorizontalOffset = 512;
// Characters of a line that can reach the image: every character takes at
// least one column, and the first column shown is at most 512.
constexpr int kExpandKeyChars = kMaxHorizontalOffset + kDisplayColumns + 1;
// The last expansion and everything it depends on; an expansion with the
// same key gives the same image.
struct EXPANDCACHE {
  bool valid;
  const LINERECORD* line;
  uint16_t length;
  int16_t firstColumn, width, tab;
  int16_t drawnWidth;
  char text[kExpandKeyChars];
};

// ---- key table ----------------------------------------------------------------
// A key command (2100-2513), its key name (rebuilt from the accelerator
// table) and the function bound to it; the table ends with command 0. The
// function is its number in the key-function table (0: unbound), so that
// the entry keeps its 54-byte layout.
typedef int (*KEYFUNCTION)();
constexpr int kKeyNameChars = 48;
#pragma pack(push, 1)
struct KEYENTRY {
  uint16_t command;
  char keyName[kKeyNameChars];
  uint32_t function;
};
#pragma pack(pop)
static_assert(sizeof(KEYENTRY) == 54);
static_assert(offsetof(KEYENTRY, keyName) == 2);
static_assert(offsetof(KEYENTRY, function) == 50);
constexpr int kKeyEntries = 186;

// The names of the key functions (strings 304 + i), built on first use in
// a global block: 101 in BASIC mode, 93 otherwise.
constexpr int kFunctionNameChars = 50;
constexpr int kFunctionNamesPlain = 93;
constexpr int kFunctionNamesBasic = 101;
#pragma pack(push, 1)
struct FUNCNAMETABLE {
  uint16_t count;
  char names[kFunctionNamesBasic][kFunctionNameChars];
};
#pragma pack(pop)
static_assert(sizeof(FUNCNAMETABLE) == 2 + 101 * 50);
constexpr uint32_t kFunctionNameBlock = 5100;
static_assert(sizeof(FUNCNAMETABLE) <= kFunctionNameBlock);

// One recorded step of the keyboard macro.
#pragma pack(push, 1)
struct MACROSTEP {
  uint16_t message;
  uint16_t wParam;
  uint32_t lParam;
  uint16_t flag;  // always 0
};
#pragma pack(pop)
static_assert(sizeof(MACROSTEP) == 10);
constexpr int kMacroSteps = 256;

// ---- status bar, toolbar and Customize records -----------------------------
// The status text: 255 characters and the terminator.
constexpr int kStatusChars = 255;
// The indicators' first column: "WRAP OVR REC" ends at the text's end.
constexpr int kMaxIndicatorColumn = kStatusChars - 12;
constexpr int kMinIndicatorColumn = 30;
constexpr int kToolbarButtons = 17;
constexpr int kToolbarLabelChars = 12;

// The button bar's record (its native form: a label pointer).
typedef KOVBUTTONRECORD TOOLBUTTON;
// One row of a toolbar table; command 0 is a separator, 0x3000 the end.
struct TOOLBARROW {
  uint16_t command;
  uint16_t labelId;
  uint16_t image;
};
constexpr uint16_t kToolbarEnd = 0x3000;
struct BARRECT {
  int16_t x, y, width, height;
};

struct BARSTATE {
  // First byte 0: no message pending, the next paint shows the position.
  char statusText[kStatusChars + 2];
  WNDPROC statusKeptProc;
  // Button sizes of the three styles (text, icons, both).
  int16_t buttonWidth[3], buttonHeight[3];
  int16_t currentWidth, currentHeight;
  BARRECT toolbarRect, clientRect;  // the last layout
  char labels[kToolbarButtons][kToolbarLabelChars];
  TOOLBUTTON buttons[kToolbarButtons];
};

constexpr int kCustomizePages = 3;

struct CUSTOMIZESTATE {
  KOVPAGEHEADER header;
  KOVPAGE pages[kCustomizePages];
};

// ---- find in files ----------------------------------------------------------------
// `path` as it fits `width` pixels in `dc`: whole, else its first three
// characters, "..." and the longest tail from a backslash that fits, or
// nothing when not even "C:\..." fits. The length written.
int ShortenPath(HDC dc, const char* path, int width, char* out, size_t outSize);
#define IDD_FINDFILES 24
#define IDD_FINDPROGRESS 25
#define IDD_LISTFOUND 26
#define IDC_FILES_CASE 1632
#define IDC_FILES_PATTERNS 1633
#define IDC_FILES_CURDIR 1634
#define IDC_FILES_SPEC 1641
#define IDC_FILES_DIRECTORY 1736
#define IDC_PROGRESS_FILE 1507
#define IDC_PROGRESS_FOUNDLABEL 1794
#define IDC_PROGRESS_FOUND 1795
#define IDC_LIST_PATTERN 1640
#define IDC_LIST_FILTER 1641
#define IDC_LIST_FILES 1642
#define WM_FILES_SEARCHING (WM_USER + 505)  // lParam: the path being searched
#define WM_FILES_FOUND (WM_USER + 506)      // lParam: the path found
#define HELP_FINDFILES 10856
#define HELP_BROWSEDIR 26053
#define IDS_TOO_MANY_FOUND 72
#define IDS_FINDFILES_CAPTION 73
#define IDS_LISTFOUND_CAPTION 74
#define IDS_ALL_OPENED 75
#define IDS_FOUND_PATTERN_IN 76
#define IDS_NO_DIRECTORY 79
#define IDS_OK_BUTTON 193
#define IDS_CANCEL_BUTTON 194
#define IDS_SELECT_DIRECTORY 278
constexpr int kFoundFiles = 128;
constexpr int kFoundPathBytes = 80;
#pragma pack(push, 1)
struct FOUNDFILE {
  char path[kFoundPathBytes];  // full, lower case
  uint16_t opened;
};
#pragma pack(pop)
static_assert(sizeof(FOUNDFILE) * kFoundFiles == 10496);
// The found list (null before the first search) and its counts.
struct FOUNDLIST {
  FOUNDFILE* entries;
  uint16_t found;
  uint16_t opened;
};
const FOUNDLIST& FoundFiles();
struct PATTERNCODE;
// Find in files: the list, its own options and the running search.
struct FINDFILESSTATE {
  FOUNDLIST list;
  HGLOBAL block;
  char pattern[128];  // 127 characters
  char mask[128];
  HWND progress;
  bool stop;
  bool foundShown;
  const PATTERNCODE* code;  // while a pattern search runs
  uint16_t chosen;          // the list dialog's choice
};

// ---- find and replace ----------------------------------------------------------------
#define IDD_FIND 21
#define IDD_REPLACE 22
#define IDD_CONFIRM 23
#define IDC_FIND_TEXT 1601
#define IDC_FIND_CASE 1602
#define IDC_FIND_PATTERNS 1603
#define IDC_FIND_PREVIOUS 1604
#define IDC_REPLACE_TEXT 1610
#define IDC_REPLACE_ALL 1611
#define IDC_CONFIRM_TEXT 1750
#define IDC_FIND_HELP 9
#define IDM_FIND 160
#define IDM_FINDAGAIN 161
#define IDM_FINDFILES 162
#define IDM_LISTFOUND 163
#define IDM_REPLACE 164
#define HELP_FIND 10858
#define HELP_REPLACE 10859
#define IDS_BAD_PATTERN 37
#define IDS_PATTERN_NOT_FOUND 38
#define IDS_NO_PATTERN 39
#define IDS_REPLACE_THIS 81
#define IDS_REPLACE_ALL_Q 82
#define IDS_CHANGED_ONE 83
#define IDS_CHANGED_MANY 84
#define IDS_NO_MORE_OCCURRENCES 85
// Searches the current document from the cursor with the live find state
// (plain or pattern) in the given direction: 1 found (marked), 0 not
// found (nothing moved), -1 a pattern that does not compile.
int SearchFromCursor(bool backwards);
// The one message for a pattern that does not compile.
void BadPatternMessage();
// Closes the Confirm Replacement window when it is the open modeless one.
void CloseConfirmWindow();
// The marked block when it lies in one line, is not empty and is shorter
// than 255 characters: its length, copied to `out`; else 0.
int MarkedLineText(char* out, size_t outSize);

// ---- file compare -------------------------------------------------------------------
// One side of a comparison: its current line record and that line's index.
struct COMPARESIDE {
  LINERECORD* line;  // null past the last line
  uint32_t index;
};
#define CMP_NO_DIFFERENCE 0
#define CMP_DIFFERENT 1
#define CMP_END_FIRST 2
#define CMP_END_SECOND 3
#define IDS_END_OF_FILE 54
#define IDS_DIFFER_AT 55
#define IDS_DIFFER_AT_BOTH 56
#define IDS_NO_DIFFERENCES 57
#define IDS_COMPARE 58
#define IDS_MATCH_AT 59
#define IDS_MATCH_AT_BOTH 60
#define IDS_NEXT_DIFFERENCE 61
#define IDS_NO_MATCH 62
#define IDS_NO_MORE_DIFFERENCES 63
#define IDS_NEXT_MATCH 64
// What one step of the Compare window found: its message and the line
// numbers (the file number for IDS_END_OF_FILE).
struct COMPARESTEP {
  uint16_t messageId;
  uint32_t first, second;
};
// Lines of each file that the resynchronisation looks at.
constexpr uint32_t kCompareLookAhead = 50;
// Equal when both are absent, or both hold the same bytes.
bool CompareLinesEqual(const LINERECORD* a, const LINERECORD* b);
// Steps both sides while their lines are equal; CMP_*.
int StepToDifference(COMPARESIDE* first, COMPARESIDE* second);
// Moves both sides to the first place, within kCompareLookAhead lines of
// each, where two consecutive line pairs are equal; false (nothing moved)
// when there is none.
bool StepToMatch(COMPARESIDE* first, COMPARESIDE* second);
// The Compare window's two actions; `firstStep` tells "No differences
// found" (the comparison's start) from "No more differences".
COMPARESTEP NextDifferenceStep(COMPARESIDE* first, COMPARESIDE* second, bool firstStep);
COMPARESTEP NextMatchStep(COMPARESIDE* first, COMPARESIDE* second);
// The step's message text.
int FormatCompareStep(const COMPARESTEP& step, char* out, size_t outSize);

// The comparison in progress (one at a time) and what the dialog keeps.
#define IDD_COMPARE 17
#define IDD_COMPARE_WINDOW 18
#define IDC_COMPARE_FILE1 1730
#define IDC_COMPARE_FILE2 1731
#define IDC_COMPARE_LINE1 1732
#define IDC_COMPARE_LINE2 1733
#define IDC_COMPARE_HORIZONTAL 1734
#define IDC_COMPARE_VERTICAL 1735
#define IDC_COMPARE_BROWSE1 1737
#define IDC_COMPARE_BROWSE2 1738
#define IDC_COMPARE_HELP 9
#define IDC_COMPARE_NEXT 1770
#define IDC_COMPARE_MESSAGE 1771
#define IDC_COMPARE_RECHECK 0x7F10  // posted to itself: look at the fields again
#define HELP_COMPARE 10857
struct COMPARESTATE {
  HWND windows[2] = {};
  COMPARESIDE sides[2] = {};
  uint32_t changeCounts[2] = {};  // of the buffers when the sides were taken
  uint16_t layout = IDC_COMPARE_HORIZONTAL;
  uint32_t startLines[2] = {1, 1};
  uint16_t findMatch = 0;  // the button's next action: the next match
  uint16_t endReached = 0;
  char message[96] = {};
  char names[2][kHistoryEntryChars] = {};
};
// Closes the editor's one modeless window (Confirm, find-in-files
// progress or Compare) as its Cancel would.
void CloseModelessDialog();
// The document window that shows `path`, brought to the top, or a new one
// (0 when it could not be opened; the reader said why).
HWND WindowFor(const char* path);
// A document window is going: a comparison that shows it ends.
void CompareWindowDestroyed(HWND window);

// ---- application-wide values (one copy per task) ---------------------------
struct EditorState {
  HINSTANCE instance = 0;
  char programDir[MAX_PATHNAME + 1] = {};
  uint16_t basicMode = 0;
  uint16_t printMode = 0;
  uint16_t titleId = IDS_TITLE_PLAIN;
  HWND frame = 0, mdiClient = 0, statusBar = 0, toolbar = 0;
  VIEWRECORD* currentView = nullptr;
  BUFFERRECORD* currentBuffer = nullptr;
  VIEWRECORD* viewList = nullptr;
  BUFFERRECORD* bufferList = nullptr;
  LINERECORD* lastReadLine = nullptr;
  uint16_t documentCount = 0;
  uint16_t untitledCounter = 0;
  HWND modelessDialog = 0, referenceDialog = 0;
  uint16_t outOfMemory = 0;
  uint16_t frameMinimised = 0;
  uint16_t mouseDrag = 0;
  uint16_t startedMinimised = 0;
  uint16_t documentMaximised = 0;
  uint16_t initialUntitled = 0;
  char helpFile[261] = {};
  char tokenHelpFile[TOKEN_HELP_CHARS + 1] = {};
  char wordChars[257] = {};
  COLORREF colorWindow = 0, colorWindowText = 0, colorHighlight = 0, colorHighlightText = 0;
  int16_t charWidth = 0, charHeight = 0, halfCharHeight = 0;
  int16_t dialogCharWidth = 0, dialogCharHeight = 0, statusBarHeight = 0;
  HCURSOR waitCursor = 0;
  HFONT editorFont = 0, dialogFont = 0;
  HACCEL accelerators = 0;
  HMENU documentMenu = 0, noDocumentMenu = 0;
  // Document windows, painting and the frame's menus.
  HWND mdiActive = 0;    // the MDI-active document window
  HWND mouseWindow = 0;  // the window under the mouse (WM_SETCURSOR)
  // From 1: a new buffer's group 0 is never the stamp of a message.
  uint16_t undoGroupCounter = 1;
  int16_t lineScrollStep = 1;  // 1 to 3 while a scroll-bar arrow is held
  uint16_t scrollBarInUse = 0;
  uint16_t deferredFocus = 0;  // the next timer tick gives the document the focus
  HWND lastBarsWindow = 0;
  uint16_t lastBarsState = 0xFFFF;
  uint16_t shuttingDown = 0;
  uint16_t givingFocus = 0;  // WM_ACTIVATEAPP is handing the focus on
  uint16_t documentClosePending = 0, frameClosePending = 0;
  uint16_t closeRefused = 0;  // the frame's last WM_CLOSE was answered Cancel
  uint16_t mouseSelection = 0;
  uint16_t keyboardScrollStep = 1;
  uint16_t caretOutside = 0, keepScreenColumn = 0, scrolledByScrollBar = 0;
  HMENU menuBars[4] = {};  // menu resources 1 to 4, each loaded once
  HMENU documentWindowMenu = 0, noDocumentWindowMenu = 0;
  UINT commdlgHelpMessage = 0;
  KOVHELPINFO helpInfo = {};
  char displayImage[kDisplayColumns + 1] = {};
  EXPANDCACHE expandCache = {};
  UINT blinkTime = 0;
  UINT autosaveTimer = 0;
  UINT helpFileMessage = 0;
  char frameClass[32] = {}, documentClass[32] = {}, statusClass[32] = {};
  SETTINGSDATA settings = {};
  HISTORYLIST* historyChain = nullptr;
  HISTORYLIST* history[kHistoryLists] = {};
  FINDSTATE find = {};
  FINDFILESSTATE findFiles = {};
  char resString[256] = {};
  // Open dialog: the default pattern extension and the last directory.
  char openPatternExt[11] = {};
  char lastOpenDir[MAX_PATHNAME + 1] = {};
  // The editing engine: typing, cursor motion, selection and undo.
  uint16_t overstrike = 0;  // 0 insert, 1 overstrike
  char indentBuffer[128] = {};
  uint16_t goalColumn = 0;
  uint16_t commandFlags = 0, previousCommandFlags = 0;  // CMD_VERTICAL
  uint16_t lastUndoGroup = 0;
  uint16_t gotoLineValue = 1;
  KEYENTRY keyTable[kKeyEntries] = {};
  COMPARESTATE compare;
  uint16_t quietRead = 0;  // ReadFile shows no message
  uint16_t keyTableReady = 0;
  // Key assignments: the function names and the keyboard macro.
  HGLOBAL functionNamesBlock = 0;
  FUNCNAMETABLE* functionNames = nullptr;
  MACROSTEP macro[kMacroSteps] = {};
  uint16_t macroRecording = 0, macroPlaying = 0;
  int16_t macroCounter = 0, macroLength = 0;
  uint16_t macroDepth = 0;  // messages of the document window under way
  // Status bar, toolbar and the Customize dialog's records.
  BARSTATE bars = {};
  CUSTOMIZESTATE customize = {};
};

// The current task's values; a fresh copy for a task that has none.
EditorState& App();
// Drops the current task's values (at the end of WinMain).
void DropAppState();

// ---- start-up and command line ---------------------------------------------
extern "C" __attribute__((visibility("default"))) int WinMain(HINSTANCE hInstance,
                                                              HINSTANCE hPrevInstance,
                                                              LPSTR lpCmdLine, int nCmdShow);
void ProcessCommandLine(const char* text);
LRESULT OnOpenCommandLine(LPARAM lParam);
LRESULT OnTokenHelpFileName(LPARAM lParam);
// Splits a command line at spaces (empty tokens dropped); `text` is
// modified in place; at most `maxTokens` pointers are stored.
int SplitCommandLine(char* text, char** tokens, int maxTokens);
// The auto-repeat filter of the message loop: true when the message is a
// queued key repeat whose key is no longer down.
bool IsStaleKeyRepeat(const MSG& msg);
BOOL RegisterEditorClasses();
void UnregisterEditorClasses();

// ---- shared utilities ---------------------------------------------------------
const char* GetResString(UINT id);
int MessageBoxById(UINT textId, UINT captionId, UINT flags);
void OutOfMemoryMessage();
void CantOpenMessage(HWND owner, const char* name);
int RunModalDialog(LPCSTR dialogTemplate, DLGPROC proc, HWND owner);
int32_t ParseSignedNumber(const char* text);
HWND FindViewByNameNoCase(const char* path);
VIEWRECORD* FindViewByName(const char* path);
VIEWRECORD* FindViewOfBuffer(const BUFFERRECORD* buffer);
void EnableAllWindows(BOOL enable);
int LockFile(BUFFERRECORD* buffer);
int UnlockFile(BUFFERRECORD* buffer);
void MeasureFonts();
void RefreshSysColors();
void UpdateWindowTitles(BUFFERRECORD* buffer);

// ---- buffers, lines and the sub-allocator -----------------------------------
BUFFERRECORD* AllocBuffer();
void FreeBufferBlock(BUFFERRECORD* buffer);
BUFFERRECORD* InitBuffer(BUFFERRECORD* buffer);
void FreeBuffer(BUFFERRECORD* buffer);
int AddSubBlock(BUFFERRECORD* buffer, uint32_t size);
void* xalloc(BUFFERRECORD* buffer, uint32_t size);
void FreeSubBlock(BUFFERRECORD* buffer, void* piece, uint32_t size);
void FreeAllSubBlocks(BUFFERRECORD* buffer);
uint32_t RenumberLines();
LINERECORD* LineByIndex(uint32_t n);
// The scroll range rule: maximum and position shifted right together
// until the maximum fits in 15 bits.
void ScaleScrollRange(uint32_t count, uint32_t top, int16_t* maximum, int16_t* position);
void SetVScrollRange();
void SetHScrollRange(VIEWRECORD* view);
void MakeCaret(HWND window);
// A line record with a text piece of its own (an empty line: 16 bytes).
LINERECORD* NewEmptyLine(BUFFERRECORD* buffer);

// ---- path services --------------------------------------------------------------
int FileExists(const char* path);
int FileMatches(const char* pattern);
const char* FileNamePart(const char* path);
const char* ExtensionPart(const char* path);
int HasWildcards(const char* name);
int ChangeDriveDir(const char* path);
// The directory part of a command-line token: up to its last backslash,
// or up to and including a drive colon; a backslash right after "X:" is
// kept. Empty when the token has none. Returns the length written.
size_t DirectoryPart(const char* token, char* out, size_t outSize);

// ---- settings records -------------------------------------------------------------
void DefaultSettings();
HISTORYLIST* InitHistoryList(HISTORYLIST* list);
int AllocHistoryLists();
void FreeHistoryLists();
// Puts `text` (cut to 127 characters) at the front of the list; an equal
// entry further down moves up, else the oldest is lost.
void AddHistoryEntry(HISTORYLIST* list, const char* text);
// Entry `index` (0 = most recent).
char* HistoryEntry(HISTORYLIST* list, int index);
// Adds the non-empty entries, most recent first, to a combo box; 10.
int FillHistoryCombo(HWND dialog, int control, HISTORYLIST* list);

// ---- settings file -----------------------------------------------------------------
// The settings file's path ("wbw.ini" or "texavant.ini" in the
// configuration directory); 0 when it does not fit.
int SettingsFilePath(char* out, size_t outSize);
void InitSettingsHeader(SETTINGSHEADER* header);
// Reads the settings block and the history lists (defaults for a missing
// or foreign file; out-of-range fields take their defaults).
void ReadSettings();
// Writes the settings file through a temporary file, keeping the old one
// until the new one is whole. Failures are silent (a debug line).
void WriteSettings();
// Appends a record per document window whose buffer has a path.
void WriteSession(HFILE file);
// Reopens the saved session's windows; 1 when the file held a session.
int RestoreFiles();
// Replaces `path` by what `write` puts into a temporary file beside it:
// the old file becomes a backup until the new one has its name, and comes
// back when a rename fails. 1 on success; nothing is shown.
int ReplaceFileSafely(const char* path, int (*write)(HFILE, void*), void* context);

// ---- documents and files: reading, saving, autosave, opening -----------------
#define IDS_WRITE_ERROR 2
#define IDS_OPEN_TITLE 3
#define IDS_INSERT_TITLE 4
#define IDS_SAVEAS_TITLE 5
#define IDS_WRITEBLOCK_TITLE 6
#define IDS_AUTOSAVE_NAME 7
#define IDS_AUTOSAVE_CREATE 8
#define IDS_AUTOSAVE_HEADER 9
#define IDS_AUTOSAVE_UNTITLED 10
#define IDS_CREATE_ERROR 11
#define IDS_CLOSE_OUTPUT_ERROR 12
#define IDS_AUTOSAVING 13
#define IDS_BACKUP_EXT 14
#define IDS_TEMP_NAME 15
#define IDS_NOT_MODIFIED 16
#define IDS_WRITING 17
#define IDS_SAVE_FAILED 18
#define IDS_WRITE_FAILED 19
#define IDS_BACKUP_RENAME 20
#define IDS_LOCK_FAILED 21
#define IDS_TEMP_RENAME 22
#define IDS_REPLACE_EXISTING 24
#define IDS_READ_ERROR 27
#define IDS_CLOSE_INPUT_ERROR 28
#define IDS_CANT_OPEN_SHORT 29
#define IDS_REVERT_QUESTION 30
#define IDS_CANCELLED 31
#define IDS_FILTER_PLAIN 124
#define IDS_INVALID_NAME 129
#define IDS_PATTERN_BASIC 135
#define IDS_FILTER_BASIC 144
#define IDS_NOT_TEXT 147
#define IDS_PATTERN_PLAIN 151
#define IDS_FILTER_ALL 186
#define IDS_REVERT_TITLE 275
#define IDS_READ_ONLY 281
#define IDS_DEFEXT_PLAIN 300
#define IDS_DEFEXT_BASIC 301

#define HELP_OPEN 10850
#define HELP_SAVEAS 10851
#define HELP_INSERTFILE 10852
#define HELP_WRITEBLOCK 10853

// FileNameDialog kinds and options.
#define FND_OPEN 1
#define FND_SAVE 2
#define FND_MUSTEXIST 0x0001

// The reader's chunk: at most this many bytes are read at once, so a
// line holds at most kMaxReadLine characters before its line end.
constexpr uint32_t kReadChunk = 32767;
constexpr uint32_t kMaxReadLine = 32766;
// Lines are collected into one write of at most this many bytes.
constexpr uint32_t kWriteBuffer = 32768;

// The wait cursor for the length of one operation.
struct WaitCursor {
  HCURSOR old;
  WaitCursor() : old(SetCursor(LoadCursor(0, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(old); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};
// The view a document window shows (null for another window or none).
VIEWRECORD* ViewOfWindow(HWND window);
// A message box whose text is string `formatId` with `path` for its %s
// (the path cut to 80 characters), under `captionId` (0: the title).
int PathMessageBox(UINT formatId, const char* path, UINT captionId, UINT flags);
int ReadFile(BUFFERRECORD* buffer, const char* path);
// The same without a message for what it refuses (find in files skips
// such files silently).
int ReadFileQuietly(BUFFERRECORD* buffer, const char* path);
int BuildLineTable(BUFFERRECORD* buffer, char* chunk, uint32_t length, char lineEnd);
int WriteBufferLines(BUFFERRECORD* buffer, HFILE file);
// Creates `path` (KovKrnlFileCreate), runs `write` on it and closes it;
// every failure is shown (`createErrorId` for the create) and a file that
// could not be written whole is deleted. 1 on success.
int WriteTextFile(const char* path, UINT createErrorId, int (*write)(HFILE, void*), void* context);
int WriteWholeBuffer(BUFFERRECORD* buffer, const char* path);
int WriteBlockToFile(const char* path);
int WriteFileSafe(BUFFERRECORD* buffer);
int SaveBuffer(BUFFERRECORD* buffer);
int SaveBufferAs(HWND window);
int SaveAll();
int save_all();
int toggle_backup();
int WriteBlockDialog();
int revert();
uint32_t InsertFileText(const char* path);
// The name of a save's temporary file beside `path` ("~digits.TMP"), made
// and reserved (created empty) so that no other save takes it. 0 when the
// name would not fit 80 characters or cannot be made.
int MakeTempSaveName(const char* path, char* out, size_t outSize);
// "~digits" names after string `formatId` in `directory` (its first
// `directoryLength` characters, ending in a backslash), from the tick
// count + 1, 7 digits at most; the first free one is created empty.
int MakeNumberedName(const char* directory, size_t directoryLength, UINT formatId, char* out,
                     size_t outSize);
// Backup name: the extension of the name part replaced by ".BAK" (added
// when it has none); 0 when it does not fit 80 characters.
int MakeBackupName(const char* path, char* out, size_t outSize);
int MakeTempName(BUFFERRECORD* buffer);
int WriteAutosave(BUFFERRECORD* buffer, const char* name);
void AutosaveIfDue(BUFFERRECORD* buffer);
// The autosave checks of the document window's tail and timer tick.
void AutosaveChecks();
// Deletes one buffer's autosave file, if any, and clears its name.
void DeleteAutosaveFile(BUFFERRECORD* buffer);
// The same for every buffer (shut-down).
void DeleteAutosaveFiles();
// The time/date stamp: "date time" of the session clock, as the stand-in
// formats them. `out` holds at least 64 characters.
void StampText(char* out, size_t outSize);
int RenameFile(const char* from, const char* to);
// The one DOS form of a name (ANSI in and out): fully qualified, upper
// case, the 8.3 alias of a long host name. 0 (and `out` empty) when the
// name is invalid or longer than 80 characters.
int CanonicalPath(const char* path, char* out, size_t outSize);
int FileNameDialog(HWND owner, char* name, const char* title, int kind, int options, UINT filterId);

int RevertBuffer(HWND window);
int new_file();
int OpenFileByName(const char* path, uint32_t line, uint16_t column);
HWND CreateDocumentWindow();
int new_window();
int open_file();
void OpenOrActivate(const char* path);
void OpenDroppedFiles(HDROP drop);
int InsertFileDialog();
void AddRecentFile(const char* path);

// ---- editing primitives on the current view and buffer ------------------------
#define IDS_NOTHING_TO_UNDO 32
#define IDS_BLOCK_TOO_BIG 52
#define IDS_NO_BLOCK 53
#define IDS_INVALID_LINE 118
#define IDS_NEED_WORDWRAP 290

// The longest line: the longest the reader takes back, so that the editor
// never saves a file it refuses to open.
constexpr uint32_t kMaxLineChars = kMaxReadLine;
// Blocks of this many bytes of text or more cannot be cut, copied or
// deleted as a block; clipboard texts of kMaxPasteText or more are refused.
constexpr uint32_t kMaxBlockText = 65504;
constexpr uint32_t kMaxPasteText = 65536;

// Needs compile, modified; every view on the buffer gets `bits` (and a
// repaint when it has several views).
void MarkBufferModified(uint16_t bits);
// Inserts `count` characters at the cursor, which moves behind them; 0
// when the line would pass kMaxLineChars or its piece cannot grow
// ("Insufficient memory" shown, the line unchanged).
int InsertChars(const char* text, uint16_t count);
int InsertChar(char c);
// Removes the character at the cursor (0 at the line end).
int DeleteCharAtCursor();
// Breaks the cursor line at the cursor; the cursor goes to column 0 of the
// new line. 0 when no line record can be had.
int SplitLineAtCursor();
// Appends the next line to the cursor line; 0 without a next line, or when
// the joined line would pass kMaxLineChars ("Insufficient memory").
int JoinNextLine();
// Unlinks a line and gives back its text piece and record; views on it
// move to the following line (the previous one for the last line).
void DeleteLineRecord(LINERECORD* line);
// Removes the view's block (put in order) from the buffer; 0 when the
// joined line would pass kMaxLineChars.
int DeleteBlockText(VIEWRECORD* view);
// Inserts a NUL-terminated text at the cursor: CR LF, a lone CR and a
// lone LF each break the line and count one character. Returns the count
// inserted (it stops at the first refusal).
uint32_t InsertText(const char* text);
// True when `text` inserted at the cursor keeps every line within
// kMaxLineChars.
bool TextFitsAtCursor(const char* text);
// n single-character deletions (a deletion at a line end joins lines);
// backward ones step left first. Return the deletions made.
uint32_t DeleteCharsForward(uint32_t n);
uint32_t DeleteCharsBackward(uint32_t n);
// Size and text form (CR LF between lines, NUL-terminated) of the block.
uint32_t BlockTextSize(VIEWRECORD* view);
void CopyBlockText(char* destination, VIEWRECORD* view);
// Marks a block at the cursor when none is marked (caret hidden);
// `always` moves the mark to the cursor even when one is.
void StartBlockMark(VIEWRECORD* view, bool always = false);
// Unmarks a marked block, repaints, shows the caret.
void EndBlockMark();
// Drops the view's block without moving anything (caret shown).
void DropBlock(VIEWRECORD* view);
int DeleteBlock();
void CancelBlock();
// A marked block before typing, Enter, paste or the stamp: deleted with
// the replace-block setting, else dropped with the cursor at its start.
void ReplaceOrDropBlock(VIEWRECORD* view);
// The character at the cursor (CR at or beyond the line end).
char CharAtCursor();
bool IsWordChar(char c);
// The date, the time, and both with a blank between: `out` holds at least
// 64 characters.
void DateText(char* out, size_t outSize);
void TimeText(char* out, size_t outSize);

// Word wrap as text is typed: the word at the cursor moves to a new line
// when the cursor's screen column reaches the right margin.
void WrapAfterTyping();
// Key functions of typing and editing.
void TypeCharacter(char c);
int backspace();
int delete_char();  // the key function `delete`
int delete_line();
int delete_to_eol();
int delete_word_left();
int delete_word_right();
int enter();
int split_line();
int tab_right();
int toggle_insert();
int toggle_wordwrap();
int wrap_para();
int copy();
int copy_block();
int copy_line();
int cut();
int cut_block();
int cut_line();
int paste();
int unmark_block();
int uppercase();
int lowercase();
int change_case();
int stamp();

// ---- undo ----------------------------------------------------------------------
#define UNDO_CLEAR 0
#define UNDO_POSITION 1
#define UNDO_INSERTED_CHAR 2
#define UNDO_DELETED_CHAR 3
#define UNDO_INSERTED_TEXT 4
#define UNDO_DELETED_BLOCK 5
#define UNDO_INDENTED_BREAK 6
#define UNDO_JOINED 7
#define UNDO_SPLIT 9
#define UNDO_OVERSTRUCK 10
#define UNDO_REPLACED_TEXT 11
#define UNDO_LINE_BREAK 12
#define UNDOSTATE_MODIFIED 0x01
#define UNDOSTATE_BLOCK 0x02
#define UNDOSTATE_MACRO 0x04
constexpr uint16_t kMaxUndoLevels = 300;

// Writes one record for the current view and buffer (kind 0 clears the
// history). `text`, when given, is a piece of the buffer's sub-allocator
// that the record takes over: count + 1 bytes for a deleted block, its
// length + 1 for other kinds; it is given back whenever no record keeps
// it. When no record can be had the history is cleared. Nonzero when a
// record was written.
int RecordUndo(uint16_t kind, char* text, uint32_t count);
// Takes back the newest record just written, for a change that was then
// refused.
void WithdrawUndo();
void ClearUndo(BUFFERRECORD* buffer);
void TrimUndo(BUFFERRECORD* buffer, uint16_t levels);
int CanUndo();
int undo();
void SetUndoLevels(int n);

// ---- document windows and views ----------------------------------------------
// Private messages of the document window and the frame.
#define UM_RECENTRE (WM_USER + 501)
#define UM_ICONREPAINT (WM_USER + 503)
#define UM_AFTERRESTORE (WM_USER + 504)
#define UM_EXTINSERT (WM_USER + 509)
#define UM_RECORDERDONE (WM_USER + 510)
#define UM_UPDATEBARS (WM_USER + 511)

// Menu commands the windows carry out.
#define IDM_NEW 100
#define IDM_OPEN 101
#define IDM_CLOSE 102
#define IDM_SAVE 103
#define IDM_SAVEAS 104
#define IDM_SAVEALL 105
#define IDM_INSERT 106
#define IDM_REVERT 107
#define IDM_WRITEBLOCK 108
#define IDM_EXIT 114
#define IDM_RECENT1 115
#define IDM_UNDO 120
#define IDM_CUT 121
#define IDM_COPY 122
#define IDM_PASTE 123
#define IDM_DELETE 124
#define IDM_STATUSBAR 207
#define IDM_NEWWINDOW 220
#define IDM_CASCADE 221
#define IDM_TILE 222
#define IDM_ARRANGE 223
#define IDM_NEXTWINDOW 224
#define IDM_ABOUT 237
#define IDM_FOCUS 238
#define IDM_HELP_INTRO 15364
#define IDM_HELP_SEARCH 15368
#define IDM_HELP_HOWTO 15369
#define IDM_HELP_CONTENTS 15370
#define IDM_HELP_QUICK 15371

#define IDS_CHANGED_SAVE 36
#define IDS_WINDOW_MENU 148
#define IDS_HELP_MENU 149
#define IDS_ARRANGE_ICONS 150
#define IDS_ABOUT_NOTICE 223
#define IDS_ABOUT_CREDIT 289

// The window procedure of the document windows. The view is the record
// in the window's long at 0 (a `new VIEWRECORD` that WM_DESTROY deletes).
LRESULT DocumentWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Current view = view and current buffer = its buffer (null leaves the
// buffer).
void SetCurrentView(VIEWRECORD* view);
// Zero-fills the record and appends it to the view list.
VIEWRECORD* LinkView(VIEWRECORD* view);
// One view less on the buffer (freed with its last view); the view leaves
// the list. The caller frees the record.
void UnlinkView(VIEWRECORD* view);
// Views whose window is not minimised.
int CountVisibleDocuments();
// Orders the block: start = whichever of cursor and mark comes first.
void RefreshViewFields(VIEWRECORD* view);
// Nonzero when the window may close (asks to save a modified buffer shown
// only there).
int QueryCloseView(HWND window);
void ScrollLinesUp(int n);
void ScrollLinesDown(int n);
void ScrollColumns(int delta);
void ShowDocumentMenus();
void ShowNoDocumentMenus();
void ShowIconsOnlyMenus();
// Key functions of the views.
int save_file();
int next_window();
int prev_window();

// ---- line display and painting -----------------------------------------------
// The screen column of text offset `offset` of the line.
int ExpandedColumn(const VIEWRECORD* view, const LINERECORD* line, int offset);
// Fills App().displayImage with the columns [firstColumn, firstColumn +
// width) of the expanded line (blanks for none); returns the screen width
// of the text drawn from the first column.
int ExpandLine(const LINERECORD* line, int width, int firstColumn, int tab);
void DrawLineWithBlock(HDC dc, VIEWRECORD* view, const LINERECORD* line, int row);
void PaintView(VIEWRECORD* view);
void RepaintCursorLine();
void RepaintCursorLineInBlock();
void InvalidateOtherViews();
// Carries out the current view's dirty bits (after every command).
void UpdateView();
void KeepCursorVisible();
void CentreView(VIEWRECORD* view);
int to_center();
int to_top();
int to_bottom();
// The caret's row and column, scrolling horizontally when the cursor
// leaves the columns shown.
void CursorScreenPosition();
// SetCaretPos for the view's caret row and column (beyond the text area
// while the cursor line is outside the window).
void PlaceCaret(const VIEWRECORD* view);

// ---- frame window, menus and window commands --------------------------------
LRESULT FrameWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The menu bars and accelerators of the mode; shows the bar that fits the
// document windows.
void LoadMenus();
// Menu enabling for a pop-up of the menu bar.
void EnableMenuItems(HMENU popup);
// The recent-files entries, when `menu` is the File menu.
void FillRecentFilesMenu(HMENU menu);
// The help context of a menu item of the mode.
WORD MenuHelpContext(UINT item);
// The help menu's items (15364-15371); nonzero when `id` was one.
int HelpMenuCommand(UINT id);
int QueryCloseBuffer(BUFFERRECORD* buffer);
int QueryCloseAllBuffers();
int cascade();
int tile();
int zoom_window();
int restore_window();
void close_window(HWND window);
int save_file_close_window();
int exit_editor();
int exit_windows();
int save_all_exit();
int save_all_exit_windows();
int about();

// ---- cursor motion and selection ------------------------------------------------
#define CMD_VERTICAL 0x0001
#define IDD_GOTOLINE 20
#define IDC_GOTOLINE 101
#define IDC_GOTOLINE_HELP 9
#define IDM_GOTOLINE 165
#define IDM_SELECTALL 125
#define IDM_TIMEDATE 126
#define IDM_WORDWRAP 127
#define IDM_WRAPPARA 128
#define HELP_GOTOLINE 10858

// The line n lines on or back (stopping at the ends).
LINERECORD* LinesForward(LINERECORD* line, int n);
LINERECORD* LinesBack(LINERECORD* line, int n);
// One step left (to the end of the previous line at column 0) or right (to
// column 0 of the next line at the end); 0 at the buffer's start or end.
int StepLeft();
int StepRight();
bool IsWordCharAtCursor();
// Walks the cursor line to the offset whose screen column reaches `column`
// (or its end); the caret column follows.
void ColumnToOffset(int column);
// Cursor to line index n (the last line when the buffer is shorter); the
// column stays. 1 when line n exists.
int GotoLineNumber(uint32_t n);
void LineUp();
void LineDown();
void PageUp();
void PageDown();
void BufferStart();
void BufferEnd();
void ParagraphStart();
// A press of the left button at client point (x, y) with the MK_ keys.
void MouseButtonDown(int x, int y, UINT keys);
// The pointer moved to (x, y) with the button down during a selection.
void MouseDragTo(int x, int y);
// A double click: the word or the blank run at the cursor.
void DoubleClickSelect();
// Key functions.
int cursor_left();
int cursor_right();
int cursor_up();
int cursor_down();
int word_left();
int word_right();
int beginning_of_line();
int end_of_line();
int page_up();
int page_down();
int top_of_window();
int bottom_of_window();
int beginning_of_buffer();
int end_of_buffer();
int window_up();
int window_down();
int select_char_left();
int select_char_right();
int select_line_up();
int select_line_down();
int select_word_left();
int select_word_right();
int select_to_bol();
int select_to_eol();
int select_page_up();
int select_page_down();
int select_to_top();
int select_to_end();
int select_all();
int select_word();
int select_line();
int goto_line();

// ---- search patterns --------------------------------------------------------------
// Pattern code: elements 'c' x, '?', '[' n set, '!' n set, '@' element,
// '<' (first only), '>' (last only), ended by a zero byte.
constexpr int kPatternCodeBytes = 256;
struct PATTERNCODE {
  uint8_t bytes[kPatternCodeBytes];
};
struct PATTERNMATCH {
  LINERECORD* line;
  uint16_t column;  // of the first matched character
  uint16_t length;
};
// The number of pattern characters consumed; 0 when the pattern is bad
// (an unclosed set, a repeated anchor or repetition, code over 256 bytes).
int CompilePattern(const char* text, PATTERNCODE* code);
// The end column of the match of `code` starting at `column`, or -1.
int MatchPatternAt(const PATTERNCODE* code, const char* text, uint16_t length, uint16_t column,
                   bool matchCase);
// The leftmost match from `column` on: its length and `*start`, or -1. An
// empty match at the end of the text does not count in a last line.
int SearchTextForward(const PATTERNCODE* code, const char* text, uint16_t length, uint16_t column,
                      bool matchCase, bool lastLine, uint16_t* start);
// The first match going down from `column` to 0, as above.
int SearchTextBackward(const PATTERNCODE* code, const char* text, uint16_t length, uint16_t column,
                       bool matchCase, uint16_t* start);
// The same on a line record, with the live find options' case rule.
bool SearchLineForward(const PATTERNCODE* code, LINERECORD* line, uint16_t column,
                       PATTERNMATCH* match);
bool SearchLineBackward(const PATTERNCODE* code, LINERECORD* line, uint16_t column,
                        PATTERNMATCH* match);
// The match becomes the view's block, the cursor at its end; `dirty` is
// added to the view's redisplay flags.
void SelectMatch(VIEWRECORD* view, const PATTERNMATCH& match, uint16_t dirty);
// Searches the current document from the cursor in the live direction:
// 1 found (selected), 0 not found (nothing moved), -1 a bad pattern.
int PatternSearch(const char* pattern);

// ---- key commands -----------------------------------------------------------------
// The key table with the default bindings (filled on first use).
KEYENTRY* KeyTable();
// Runs the function bound to key command `command` (2000-2999); with
// `withoutDocument` only the functions that need no document window run.
// Nonzero when a function ran.
int RunKeyCommand(UINT command, bool withoutDocument);

// ---- key assignments and keyboard files --------------------------------------------
#define IDD_DOCPREFS 27
#define IDD_KEYASSIGN 29
#define IDC_KEY_FUNCTION 1701
#define IDC_KEY_CURRENTKEYS 1702
#define IDC_KEY_KEY 1703
#define IDC_KEY_CURRENTFUNCTION 1704
#define IDC_KEY_MENUACCEL 1705
#define IDC_KEY_FILE 1706
#define IDC_KEY_ASSIGN 1707
#define IDC_KEY_UNASSIGN 1708
#define IDC_KEY_LOAD 1709
#define IDC_KEY_SAVE 1710
#define IDC_DLG_HELP 1643
#define IDS_NO_SUCH_FILE 33
#define IDS_BAD_KEYFILE 34
#define IDS_WRITE_SUCCESSFUL 115
#define IDS_KEYASSIGN_TITLE 123
#define IDS_FILTER_KEYS 125
#define IDS_BAD_KEYNAME 126
#define IDS_BAD_FUNCTIONNAME 127
#define IDS_ERROR_CAPTION 128
#define IDS_NO_FILENAME 130
#define IDS_KEYFILE_WRITE 145
#define IDS_KEY_NONE 181
#define IDS_KEY_JOIN 182
#define IDS_FUNCTION_NAMES 304
#define HELP_KEYASSIGN 10862
#define HELP_KEYFILE_BROWSE 10875

// The key functions `close_window` and `print` (on the current view).
int CloseWindowKey();
int PrintKey();
// The function-name table of the mode (null when it cannot be had).
const FUNCNAMETABLE* FunctionNames();
// The number of a key function in the key-function table (0: none).
uint32_t KeyFunctionNumber(KEYFUNCTION function);
// The function of a number (null for 0 or one out of range).
KEYFUNCTION KeyFunctionAt(uint32_t number);
// The number of the function named `name` (ASCII letters folded; only the
// names of the mode); 0 for an unknown name.
uint32_t KeyFunctionByName(const char* name);
// The name of function number `number`, or null when it has none.
const char* KeyFunctionName(uint32_t number);
// The entry whose key name is `keyName` (Windows string comparison, cut
// at the field's width); null for an unknown or empty name.
KEYENTRY* FindKeyEntry(const char* keyName);
// Binds the named key to the named function; 0 (and nothing changed) for
// an unknown key or function.
int BindKey(const char* keyName, const char* functionName);
// Clears the named key's binding; 0 for an unknown key.
int UnassignKey(const char* keyName);
// The name of an accelerator's key: the held Alt, Shift and Ctrl, then
// the key, joined by "+"; empty for a key the keyboard cannot name.
void BuildKeyName(BYTE flags, WORD key, char* out, size_t outSize);
// Gives each key-table entry the name of its key in the current
// accelerator table (empty when the table has no such command).
void RebuildKeyNames();
// Reads a keyboard file into the key table and the menu-accelerator
// setting; `complain` shows why a file cannot be read. 1 when it was read.
int ReadKeyboardFile(const char* path, int complain);
// Writes the bindings that have names as a keyboard file (through a
// temporary file); failures are shown. 1 on success.
int WriteKeyboardFile(const char* path);
// The Key Assignments page (dialog 29) of the Customize dialog.
BOOL CALLBACK KeyAssignmentsPageProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- keyboard macro and document preferences ---------------------------------------
#define IDM_RECORDMACRO 180
#define IDM_PLAYMACRO 181
#define IDM_DOCPREFS 200
#define IDS_RECORD_STOP 70
#define IDS_RECORD_START 71
#define IDS_MACRO_DEFINED 48
#define IDS_MACRO_FULL 49
#define IDS_NO_MACRO 50
#define IDS_TAB_RANGE 119
#define IDS_MARGIN_RANGE 121
#define HELP_DOCPREFS 10860

int record_macro();
int play_macro();
// Nonzero while a macro is recorded (the status bar's "REC").
int MacroRecording();
// Stores one message of the document window while a macro is recorded
// (only WM_COMMAND and WM_CHAR).
void RecordMacroStep(UINT msg, WPARAM wParam, LPARAM lParam);
// The Document Preferences dialog for the current view's buffer; 1 on OK.
int ShowDocumentPreferences();

// ---- status bar, toolbar and the frame's layout ---------------------------------
#define IDS_STATUS_POSITION 40
#define IDS_STATUS_MODIFIED 41
#define IDS_STATUS_WRAP 43
#define IDS_STATUS_NOWRAP 44
#define IDS_STATUS_OVR 45
#define IDS_STATUS_INSERT 46
#define IDS_STATUS_REC 47
#define IDM_TOOLBAR 208
#define IDM_DIALOG_EDITOR 216
#define HELP_QUICK 10870

LRESULT StatusWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The indicators' column for a frame client width (signed, 30 to 243).
int IndicatorColumn(int frameWidth, int charWidth);
// The position text of the current view, padded to 255 characters.
void BuildStatusText(char* out);
void ShowStatusText(const char* text, int now);
void ShowStatusMessage(UINT id, int now);
void ClearStatusMessage();
// Makes the status window at the bottom of the frame (0 when it cannot
// be made) and drops it.
HWND CreateStatusBar();
void DestroyStatusBar();
int toggle_status();
void SyncStatusBar();

// The toolbar table of the mode.
const TOOLBARROW* ToolbarTable(bool basic);
// Makes the toolbar window (child 3 of the frame) when there is none.
HWND CreateToolbarWindow();
void CreateToolbar();
void SetButtonSizes();
// A toolbar command (4096-4110, 8192-8196) from a button (HIWORD(lParam)
// 6); nonzero when it was carried out.
int ToolbarCommand(HWND window, UINT command, LPARAM lParam);
inline bool IsToolbarCommand(UINT id) {
  return (id >= 4096 && id <= 4110) || (id >= 8192 && id <= 8196);
}
void EnableToolbarButtons(int enable);
// Command 208: the toolbar on or off.
void ToggleToolbar();
// The rectangles of the toolbar and MDI client for a frame client of w x h
// with a status bar of `status` pixels; false for a position that has no
// rule (both left as they were).
bool LayoutBars(int w, int h, int status, bool toolbar, int position, int buttonWidth,
                int buttonHeight, BARRECT* toolbarRect, BARRECT* clientRect);
// Moves the MDI client, the toolbar and the status bar by the layout rule.
void RelayoutFrame();
// The button size and bar style of the toolbar style, then RelayoutFrame.
void RelayoutBars();

// ---- Customize dialog ----------------------------------------------------------
#define IDS_CUSTOMIZE 224
#define IDS_PAGE_EDITOR 188
#define IDS_PAGE_KEYS 190
#define IDS_PAGE_TOOLBAR 191
#define IDS_UNDO_RANGE 93
#define IDS_INVALID_ENTRY 94
#define IDI_PAGE_KEYS 46
#define IDI_PAGE_TOOLBAR 47
#define IDD_EDITOR_PAGE 28
#define IDD_KEYS_PAGE 29
#define IDD_TOOLBAR_PAGE 31
#define IDD_ADVANCED 32
#define IDM_CUSTOMIZE 206
#define HELP_CUSTOMIZE 10862
#define HELP_ADVANCED 10864
// Editor page.
#define IDC_FONT_SYSTEM 1620
#define IDC_FONT_ANSI 1621
#define IDC_FONT_OEM 1622
#define IDC_CARET_BLOCK 1623
#define IDC_CARET_UNDERLINE 1624
#define IDC_CARET_BAR 1625
#define IDC_CARET_BLINKS 1626
#define IDC_PAGE_HELP 1643
#define IDC_AUTOSAVE_MINUTES 1693
#define IDC_AUTOSAVE_CHANGES 1694
#define IDC_ADVANCED 1942
// Advanced dialog.
#define IDC_REPLACE_BLOCK 1684
#define IDC_BACKUPS 1685
#define IDC_REMOVE_TRAILING 1686
#define IDC_RESTORE_SESSION 1687
#define IDC_CUT_LINE 1689
#define IDC_UNDO_LEVELS 1691
#define IDC_LOCK_FILES 1695
// Toolbar page.
#define IDC_TB_TEXT 1011
#define IDC_TB_ICONS 1012
#define IDC_TB_BOTH 1013
#define IDC_TB_NONE 1014
#define IDC_TB_TOP 1021
#define IDC_TB_LEFT 1022
#define IDC_TB_RIGHT 1023
#define IDC_TB_BOTTOM 1024
#define IDC_TB_FIFTH 1025
#define IDC_TB_STATUS 1032
#define IDC_TB_HELP 19999
#define TOOLBAR_PROP "ToolBarProp"
int InitCustomizePages();
void DestroyCustomizeIcons();
// The dialog from `page` (0-2; any other value keeps the start page).
void RunCustomize(int page);
int customizing();
BOOL EditorPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL AdvancedDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL ToolbarPageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- units that later work replaces (editor/placeholders) ----------------------
// Script runs.
int ScriptIsRunning();
void AbortAllRuns();
// BASIC libraries.
int StartBasic(HWND frame);
void EndBasic();
int LoadBasicLibraries();
void FreeBasicLibraries();
// Recorder.
LRESULT RecorderWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Search, find in files and file compare (key functions).
int find();
int find_again();
int replace();
int find_files_containing();
int list_files_containing();
int compare();
// Help key functions.
int editor_help();
int token_help();
// Printing.
void print();
void FreePrinterSetup();
// Reference lists.
// BASIC tools: the compile, run and abort buttons by the current buffer,
// and the BASIC-mode key functions (some behind the toolbar's BASIC
// buttons).
void UpdateToolsButtons();
int wx_abort();
int wx_compile();
int wx_dialog_editor();
int wx_help();
int wx_recorder();
int wx_run();
int wx_save_code();
int wx_save_exe();
// Icon choice: the history list of icon files.
HISTORYLIST* IconFileHistory();

// ---- what the placeholders record for tests -------------------------------------
struct PlaceholderLog {
  int printCount;
  char printedPaths[4][MAX_PATHNAME + 1];  // the current buffer of each print
};
PlaceholderLog& Placeholders();
