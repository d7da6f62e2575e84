// The runtime's internal declarations, shared by its units and its tests.
#pragma once

#include <array>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kovrun7.h"
#include "win16/unwind.h"
#include "windows.h"

// ---- the run context --------------------------------------------------------

// Offsets of the register image that compiled code addresses.
enum : uint16_t {
  kCtxSP = 40,
  kCtxStackSeg = 42,
  kCtxFP = 44,
  kCtxGB = 46,
  kCtxResult = 48,
  kCtxHeap = 50,
  kCtxEnv = 52,
  kCtxConstSize = 54,
  kCtxIP = 56,
  kCtxCodeSeg = 58,
  kCtxErrorStack = 60,
  kCtxParent = 62,
  kCtxErrValue = 64,
  kCtxErrCode = 66,
  kCtxErrAddress = 68,
  kCtxStopFlag = 70,
  kCtxPumpCountdown = 72,
  kCtxHostData = 74,
  kCtxBuiltinProc = 78,
  kCtxDebugInfo = 82,
  kCtxErrorText = 86,
  kCtxDebugProc = 90,
  kCtxDebugRecord = 94,
  kCtxErrorProc = 98,
  kCtxCatchBuffer = 102,
  kCtxImageSize = 120,
};

constexpr uint32_t kStackSize = 2048;
constexpr uint32_t kStackReserve = 128;
constexpr uint32_t kHeapLimit = 65536;
constexpr uint32_t kHeapGrowth = 1024;

struct RUNENV;
struct StringHeap;

// One per run. The image is what compiled code reads and writes by offset;
// the runtime trusts only the native fields after it, so a program that
// writes the image's heap, environment or code words changes nothing the
// runtime relies on. Everything a raise can skip is owned here and freed at
// the run's end.
struct RunContext {
  uint8_t image[kCtxImageSize];

  // Program blocks, locked for the run.
  const uint8_t* code = nullptr;
  uint32_t codeSize = 0;
  const uint8_t* debug = nullptr;
  uint32_t debugSize = 0;
  std::vector<uint8_t> insnStart;  // 1 at each verified instruction start
  std::vector<uint16_t> lines;     // line table: address per line (0 = no code)

  // Data stack (2048 bytes, locked).
  HGLOBAL hStack = 0;
  uint8_t* stack = nullptr;

  HGLOBAL hHeap = 0;
  uint16_t constSize = 0;
  RUNENV* env = nullptr;
  HLOCAL hEnv = 0;
  HLOCAL hErrorStack = 0;

  // Request fields.
  HWND parent = 0;
  WORD idRun = 0;
  void* hostData = nullptr;
  HOSTBUILTINPROC builtin = nullptr;
  RUNDEBUGPROC debugProc = nullptr;
  RUNERRORPROC errorProc = nullptr;

  uint16_t ip = 0;          // the instruction being executed
  uint16_t errAddress = 0;  // the failing instruction of the current error

  // The string handles that LockArgString locked for parameters 0-4.
  WORD lockSlots[5] = {};
};

// Image words.
inline uint16_t CtxWord(const RunContext* c, uint16_t off) {
  uint16_t v;
  std::memcpy(&v, c->image + off, 2);
  return v;
}
inline void SetCtxWord(RunContext* c, uint16_t off, uint16_t v) {
  std::memcpy(c->image + off, &v, 2);
}
inline void SetCtxDword(RunContext* c, uint16_t off, uint32_t v) {
  std::memcpy(c->image + off, &v, 4);
}

// ---- library data ------------------------------------------------------------
struct LibraryData {
  HINSTANCE instance = 0;
  UINT abortMessage = 0;  // "TZABORT"
  // Fixed copies of texts 1000 (index 0), 1001, 1005-1010, 1017.
  char* buttonTexts[11] = {};
  bool intlChanged = false;
  WORD pendingMathError = 0;
  char externalErrorText[300] = {};
  char resTextBuffer[300] = {};
};
LibraryData& Library();
// Starts the library for an instance (what LibMain does); tests call it
// with their task's instance.
int StartRuntimeLibrary(HINSTANCE instance);
// New fixed local copy of a string-table text (null when it cannot be made).
char* CopyResString(UINT id);
// The text in one shared 300-byte buffer, valid until the next call.
const char* LoadResText(UINT id);
// Library copy of text id (1000, 1001, 1005-1010, 1017), "" when absent.
const char* LibraryText(UINT id);

// ---- run environment ---------------------------------------------------------
// One open file channel. The records lie one after another in the run's
// channel table, a moveable global block that grows and shrinks by one
// record per Open and Close.
struct CHANNELRECORD {
  WORD number;  // 0-255
  WORD mode;    // 1 input, 2 output, 8 append
  WORD access;  // 1 read, 2 write
  HFILE file;
  WORD endOfFile;
  HGLOBAL buffer;
  BYTE* bufferAddress;  // the buffer, locked while the channel is open
  WORD bufferSize;      // 512
  WORD fill;            // read: bytes read; write: bytes waiting
  WORD readPos;
  DWORD fileLength;   // taken at open (read channels)
  WORD pendingError;  // 0, 329, 337 or 338
  WORD column;        // Print#'s output column
  BYTE separator;     // after the last Print# item: ';', ',' or 0
};

struct RUNENV {
  WORD playbackQueue;   // keystroke playback (a later family)
  WORD fileSystemWord;  // file-system family
  WORD idRun;
  HLOCAL ddeTable;  // 20-byte fixed block
  WORD ddeCount;
  DWORD ddeTimeout;      // 10000 ms
  HGLOBAL channelBlock;  // the channel table
  CHANNELRECORD* channels;
  WORD channelCount;
  HWND messageWindow;  // message-window family
  DWORD reserved;
  LPCSTR hostText;
  MATCHCONTROLPROC matchControl;
  // The run's own disk transfer area for find first and next.
  DOSFINDDATA dta;
  WORD searchActive;
};
RUNENV* CreateRunEnv(HLOCAL* handle);
void DestroyRunEnv(HLOCAL handle);
// Closes every channel of the run (waiting bytes are written, errors
// ignored) and frees its table.
void CloseAllChannels(RUNENV* env);

// ---- run table ---------------------------------------------------------------
bool RegisterRun(WORD idRun, RunContext* context);
void UnregisterRun(WORD idRun, RunContext* context);
// The most recently started run of `task` that is still running, or null.
RunContext* InnermostRun(HTASK task);
uint16_t RunTableCapacity();
uint16_t RunTableCount();

// ANSI upper case of one character.
inline char AnsiUpperChar(char ch) {
  return char(
      reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t(uint8_t(ch))))) &
      0xFF);
}

// ---- DOS services (ANSI paths in, converted to OEM at the DOS call) -------
int DosFileExists(LPCSTR path);
// The first match of a find-first into `found`, its search closed at once:
// 0 or the DOS error (3 for a path DOS could not take).
int DosFindOne(LPCSTR path, int attributes, DOSFINDDATA* found);
char DosGetDriveLetter();
void DosSelectDrive(char letter);
int BiosFloppyCount();
int DosDriveExists(char letter);
int DosGetCurDir(char* buffer80);
DOSFINDDATA* DosGetDta();
void DosSetDta(DOSFINDDATA* dta);
int RtDosFindFirst(LPCSTR path, int attributes);
int RtDosFindNext();
int DosDiskFree(int drive, WORD* record4);
int DosMakeDir(LPCSTR path);
int DosRemoveDir(LPCSTR path);
int DosChangeDir(LPCSTR path);
int DosChangeDirAndDrive(LPCSTR path);
int RtDosFcbDelete(const BYTE* fcb);
int DosSetAttributes(LPCSTR path, int attributes);
int DosRename(LPCSTR from, LPCSTR to);

// ---- path services --------------------------------------------------------
typedef int (*DIRQUERYPROC)(char letter, char* buffer);
int GetDriveCurDir(char letter, char* buffer);
int MakeFullPath(char* path128);
int MakeFullPathWith(char* path128, DIRQUERYPROC query);
int CanonicalizePath(const char* source, char* destination);
void TrimPathTo83(char* path);
void AddBackslash(char* path, int size);
char* FindExtension(char* path);
char* ExtensionOf(char* path);
char* AppendDefaultExtension(char* path, const char* extension, int size);
typedef BOOL (*PATHTESTPROC)(const char* candidate);
int SearchPathForFile(const char* name, char* buffer80, PATHTESTPROC test);
int GetExecutableKind(const char* path);

// ---- sorting, parsing, tokenizing, far memory ----------------------------
typedef int16_t (*QSORTCOMPAREPROC)(const void* element, const void* pivot);
void QuickSort(void* base, int count, int elementSize, QSORTCOMPAREPROC compare);
void QuickSortRange(void* base, int elementSize, QSORTCOMPAREPROC compare, int first, int last);
DWORD ParseDigits(const char* text, WORD* flag);
void TokBegin(const char* text, const char* delimiters);
int TokNext(char* buffer, int size);
int TokNextNumber(WORD* value);
int TokNextByte(BYTE* value);
void* FarMemMove(void* destination, const void* source, size_t length);
void FarMemSet(void* destination, int byte, size_t length);
int FarMemEqual(const void* a, const void* b, size_t length);
void FarMemSwap(void* a, void* b, size_t length);
const char* FarStrChr(const char* text, int ch);
const char* FarStrRChr(const char* text, int ch);
const char* FarStrPbrk(const char* text, const char* set);
char* CopyBounded(char* destination, const char* source, int size);
int TrimBlanks(char* text);
char* FindTextNoCase(char* text, char* pattern);

// ---- string heap --------------------------------------------------------------
HGLOBAL CreateStringHeap(HGLOBAL constants);
void FreeStringHeap(HGLOBAL heap);
StringHeap* FindStringHeap(HGLOBAL heap);
WORD StrHeapAlloc(HGLOBAL heap, UINT size);
void StrHeapFree(HGLOBAL heap, WORD handle);
void* StrHeapLock(HGLOBAL heap, WORD handle);
void StrHeapUnlock(HGLOBAL heap, WORD handle);
WORD StrHeapReAlloc(HGLOBAL heap, WORD handle, UINT size);
// Data size of a live block (0 for a handle that names none).
UINT StrHeapBlockSize(HGLOBAL heap, WORD handle);
// Base of the heap segment: the constants copy starts here.
uint8_t* StrHeapBase(HGLOBAL heap);
uint16_t StrHeapConstSize(HGLOBAL heap);

// String values (handles of the run's heap).
char* LockStringValue(RunContext* c, WORD handle);
void UnlockStringValue(RunContext* c, WORD handle);
WORD CreateStringValue(RunContext* c, const char* text);
WORD NewStringOrFail(RunContext* c, const char* text);
WORD AllocStringValue(RunContext* c, UINT length);
void FreeStringValue(RunContext* c, WORD handle);
WORD StringValueLength(const char* characters);
WORD CopyString(RunContext* c, WORD handle);
WORD JoinStrings(RunContext* c, WORD a, WORD b);
int CompareTexts(const char* x, const char* y);
int16_t CompareStrings(int mode, RunContext* c, WORD a, WORD b);

// ---- errors ---------------------------------------------------------------------
[[noreturn]] void RaiseRuntimeError(RunContext* c, int16_t value, int16_t code);
[[noreturn]] void RaiseFatal(RunContext* c);  // (1, 1): a violation
[[noreturn]] void MapDosError(RunContext* c, int code);
// The same for a DOS error taken before a clean-up call reset the last one.
[[noreturn]] void RaiseDosError(RunContext* c, int dosError, int code);
void CheckPendingMathError(RunContext* c);
void ReportRuntimeError(RunContext* c, int16_t value);
uint16_t CurrentLine(RunContext* c, uint16_t address);
bool AllocErrorStack(RunContext* c);
void FreeErrorStack(RunContext* c);
void PushErrorEntry(RunContext* c);
void PopErrorEntry(RunContext* c);
void SetErrorEntry(RunContext* c, uint16_t value);
uint16_t GetErrorEntry(RunContext* c);
// Formats the report text for error v in line `line` into a 256-byte buffer.
void FormatErrorReport(int16_t value, uint16_t line, char* out256);

// ---- the interpreter -------------------------------------------------------------
int16_t RunLoop(RunContext* c, uint16_t start);
void PumpRunMessages(RunContext* c);
// One instruction at c->ip; answers false for end and sets *next.
bool ExecuteInstruction(RunContext* c, uint16_t* next);
void CallBuiltin(RunContext* c, uint16_t number);

// ---- built-ins --------------------------------------------------------------------
// A routine of the runtime's table (numbers 0-289); its only argument is the
// run context.
typedef void (*BUILTINPROC)(RunContext* c);
constexpr uint16_t kRuntimeBuiltinCount = 290;
// The table's routine for a number below 290 (null above).
BUILTINPROC RuntimeBuiltinRoutine(uint16_t number);

// Parameter access. At SP the argument count, then the data-stack address
// of each parameter: a function's result is parameter 0 and its arguments
// 1 to count, a statement's arguments 0 to count - 1. Every address and
// value is checked against the stack: a parameter outside the block, or n
// below -1 or above the count, raises (1, 1).
uint16_t ArgAddress(RunContext* c, int16_t n);
// n = -1: the count; else the 32 bits at the parameter (the low 16 are an
// integer's or a handle's value; bytes past the stack's end read as 0).
DWORD GetArgWord(RunContext* c, int16_t n);
WORD GetArgString(RunContext* c, int16_t n);
// Copies the single real (also answered as its bits).
DWORD GetArgSingle(RunContext* c, int16_t n, void* destination4);
// Copies the double real; answers the parameter's address.
uint16_t GetArgDouble(RunContext* c, int16_t n, void* destination8);
// The setters do nothing for n = -1. SetArgString never frees the handle
// the parameter held.
void SetArgWord(RunContext* c, int16_t n, WORD value);
void SetArgString(RunContext* c, int16_t n, WORD handle);
void SetArgDWord(RunContext* c, int16_t n, DWORD value);
void SetArgSingle(RunContext* c, int16_t n, DWORD bits);
// Answers the parameter's address.
uint16_t SetArgDouble(RunContext* c, int16_t n, const void* source8);
// The characters of the string at parameter n, locked; for n 0-4 the handle
// is remembered in the run's lock slot n (above 4 the caller unlocks it
// itself with UnlockStringValue).
char* LockArgString(RunContext* c, int16_t n);
// Unlocks what lock slot n of the calling task's innermost run remembers;
// n outside 0-4 is refused.
void UnlockArgString(int16_t n);
// Unlocks the lock slots of the `count` parameter numbers that follow.
void UnlockArgStrings(int16_t count, ...);

// The families' parts of the table.
void FillMathBuiltins(BUILTINPROC* table);
void FillConversionBuiltins(BUILTINPROC* table);
void FillTextBuiltins(BUILTINPROC* table);
void FillItemBuiltins(BUILTINPROC* table);

// ---- math ---------------------------------------------------------------------------
// The task's floating-point environment around a run: BeginRunMath saves it
// and installs the default one (round to nearest, no flags, no traps);
// EndRunMath puts the saved one back.
void BeginRunMath(std::fenv_t* saved);
void EndRunMath(const std::fenv_t* saved);
// The math library's error word (errno style), cleared before each checked
// operation.
enum : WORD { kMathNoError = 0, kMathDomain = 33, kMathRange = 34 };
WORD MathLibraryError();
void ClearMathLibraryError();
// Clears the word and raises 201 for a range error, 354 for any other.
void RaiseMathError(RunContext* c);
// Halves to even; out of range (NaN too) sets the range error and gives 0.
int32_t RoundToLong(const double* value);
int16_t RoundToInt(const double* value);
// An overflow sets the range error (the single is then an infinity); else
// the word is cleared.
void DoubleToSingle(const double* value, float* single);
// The library's power with its error mapping (a raise for an overflow, a
// domain error or a pole; underflow gives 0); the result replaces the base.
void PowerDouble(double* base, const double* exponent, RunContext* c);
void PowerSingle(float* base, const float* exponent, RunContext* c);
// Turns the invalid-operation, division-by-zero and overflow flags into
// the pending floating-point code (MATHERROR), then clears every flag.
void RecordFpExceptions();

// ---- number and text conversion ---------------------------------------------
// The general number format of DoubleText, SingleText, Print# and Write#:
// `digits` significant digits (15 for doubles, 7 for singles), trailing
// zeros removed, a blank before positive values when `signBlank` is set.
// NaN and the infinities give NAN and INF. Writes at most
// kFormatGeneralSize bytes with the NUL and answers the length.
constexpr size_t kFormatGeneralSize = 32;
int FormatGeneral(double value, char* out, int digits, bool signBlank);
// The 1-based position of `pattern` in `text` at or after offset + 1, or 0;
// an empty pattern is found at offset + 1 while that is at most length + 1.
uint16_t FindTextAt(const char* text, size_t length, const char* pattern, size_t patternLength,
                    size_t offset);
// The 16-bit integer at parameter n.
inline int16_t GetArgInt(RunContext* c, int16_t n) { return int16_t(GetArgWord(c, n) & 0xFFFF); }
// The string at parameter n, locked for the holder's lifetime (also when a
// raise unwinds past it).
struct ArgText {
  RunContext* c;
  WORD handle;
  const char* text;
  size_t length;
  ArgText(RunContext* run, int16_t n)
      : c(run),
        handle(GetArgString(run, n)),
        text(LockStringValue(run, handle)),
        length(StringValueLength(text)) {}
  ~ArgText() { UnlockStringValue(c, handle); }
  ArgText(const ArgText&) = delete;
  ArgText& operator=(const ArgText&) = delete;
};
// A new string value of `length` bytes (NULs allowed); out of memory raises
// (301, failCode).
WORD NewTextOrFail(RunContext* c, const char* text, size_t length, int16_t failCode);
// Replaces the string of argument n (a string variable) with a new one and
// frees the old; out of memory raises (301, 1).
void ReplaceArgText(RunContext* c, int16_t n, const std::string& text);

// Opcode operand counts and the verifier.
extern const std::array<uint8_t, 121> kOperandCount;
// Checks the program for `entry`; fills c's code, line and start tables.
bool VerifyProgram(RunContext* c, const uint8_t* constants, uint32_t constSize, uint16_t entry,
                   uint16_t* start);
bool IsInstructionStart(const RunContext* c, uint32_t address);

// ---- the runtime's message box ---------------------------------------------
// Returns the button pressed (1-3), 0 when cancelled or aborted, -1 when it
// could not be shown.
int MessageBoxBuilder(RunContext* run, const char* text, const char* caption,
                      const char* const buttons[3], DWORD icon, int defaultButton,
                      bool systemModal);
// The one-button stop-icon box of STOP, reports and message 1016.
void ShowStopBox(RunContext* run, const char* text);

// ---- date and time -------------------------------------------------------------
// Serials count days from 30 December 1899 (serial 0); the fraction is the
// time of day.
#pragma pack(push, 1)
struct DATEPARTS {
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t hundredths;  // ignored by the conversions
  uint8_t month;       // 1-12
  uint8_t day;         // 1-31
  uint16_t year;       // the full year
  uint8_t dayOfWeek;   // 1 Sunday ... 7 Saturday; only SerialToDateParts fills it
};
#pragma pack(pop)
static_assert(sizeof(DATEPARTS) == 9, "DATEPARTS is 9 bytes");

bool IsLeapYear(int64_t year);
// Leap-aware; month 1-12.
int DaysInMonth(int64_t year, int month);
// A month outside 1-12 carries into the years (month 0 is December of the
// year before), since file dates can hold any month there.
double DateToSerial(const DATEPARTS* parts);
// 0 with the parts, or the script error: 354 for NaN, 201 for a serial
// outside the years 1 to 65535. A time that rounds to a whole day carries
// into the next date.
int SerialToDateParts(double serial, DATEPARTS* parts);
// Parses a date and time text under the [intl] settings of win.ini: 0 with
// the serial, else 307 or 310. `timeOnly` gives the time as a fraction of
// 30 December 1899; otherwise the date without its time. A text without a
// date part gives the date 30 December 1899 (serial 0).
int ParseDateText(const char* text, size_t length, bool timeOnly, double* serial);
// Built-ins 265-276.
void FillDateTimeBuiltins(BUILTINPROC* table);

// ---- numbers from text ----------------------------------------------------------
// The number a text begins with, as ValueOf reads it: blanks anywhere are
// skipped, leading zeros do not count as digits, &H and &O are hexadecimal
// and octal (up to four hex digits are a 16-bit value), anything else the
// decimal value of the longest run of "0123456789.+-Ee". 0 with the value,
// or 201 for too many hexadecimal or octal digits.
int ValueOfText(const char* text, size_t length, double* value);

// ---- file channels ----------------------------------------------------------------
// Built-ins 149-163.
void FillChannelBuiltins(BUILTINPROC* table);

// ---- file system, programs, clipboard and environment -----------------------------
void FillFileSystemBuiltins(BUILTINPROC* table);
void FillEnvironmentBuiltins(BUILTINPROC* table);
// ---- the window that holds a window --------------------------------------------
// True for a window without WS_CHILD, or a child with the full caption
// (both WS_BORDER and WS_DLGFRAME).
BOOL IsOwningWindow(HWND window);
// The owning window of `window` (0: the active window), following GetParent
// up; 0 when there is none or the window is not one.
HWND FindOwningDialog(HWND window);

// ---- Windows environment ----------------------------------------------------------
void FillWindowsEnvironmentBuiltins(BUILTINPROC* table);
void FillArrayListBuiltins(BUILTINPROC* table);
void FillWindowsModuleBuiltins(BUILTINPROC* table);
void FillScreenCaptureBuiltins(BUILTINPROC* table);
// Frees every element string and makes the array one-dimensional with
// `count` empty strings (no dimension for 0), its lower bound kept (0 when
// it had none). The heap may move a block that grows, so the handle is
// updated. 0 when the block cannot grow (the array then keeps its old
// bounds with empty elements); more than one dimension raises 311.
int ResizeStringArray(RunContext* c, WORD* array, WORD count);
// The same for 16-bit elements, freeing nothing; an array that already has
// `count` elements is left alone.
int ResizeIntArray(RunContext* c, WORD* array, WORD count);
// Gives back the run's unfinished file search (the session keeps only so
// many).
void EndRunFileSearch(RUNENV* env);
