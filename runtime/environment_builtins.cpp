// The built-ins of programs, the clipboard's text, the DOS environment, the
// DOS date and time texts, number parsing, random numbers, the run's error
// value, yielding, array bounds and the small numeric functions.
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "runtime.h"

namespace {

// Built-ins read their parameters from numbered slots of the run context and leave a result in
// slot 0; slot -1 holds the argument count, and statements without a result find their first
// argument in slot 0. Text arguments are copied to a std::string inside a short block, so that the
// ArgText is gone before anything can raise or call out. Script errors leave through
// RaiseRuntimeError, mostly by way of Raise, and text results through ReturnText. The random seed
// is shared by all runs, while the error value belongs to one context.
[[noreturn]] void Raise(RunContext* c, int16_t error) { RaiseRuntimeError(c, error, error); }

void ReturnText(RunContext* c, const char* text, size_t length, int16_t failCode = 1) {
  SetArgString(c, 0, NewTextOrFail(c, text, length, failCode));
}
void ReturnText(RunContext* c, const char* text) { ReturnText(c, text, std::strlen(text)); }

int16_t CountArgs(RunContext* c) { return int16_t(GetArgWord(c, -1)); }

// ---- arrays ---------------------------------------------------------------------

// The dimension count of the array at parameter n and, for dimension d
// (1-based), its {upper, lower} pair: the last dimension's pair comes first.
WORD ArrayDimensions(RunContext* c, int16_t n) {
  WORD array = GetArgString(c, n);
  if (array == 0) return 0;  // never dimensioned
  // The block starts with the dimension count in two bytes; the pairs begin at offset 4, four
  // bytes each. Two dimensions thus need 12 bytes, and a smaller block is fatal rather than read
  // past its end.
  UINT size = StrHeapBlockSize(c->hHeap, array);
  if (size < 4) RaiseFatal(c);
  const uint8_t* p = StrHeapBase(c->hHeap) + array;
  WORD dims = WORD(p[0] | p[1] << 8);
  if (4u + 4u * dims > size) RaiseFatal(c);
  return dims;
}

void ArrayDims(RunContext* c) { SetArgWord(c, 0, ArrayDimensions(c, 1)); }

void Bound(RunContext* c, bool upper) {
  WORD dims = ArrayDimensions(c, 1);
  int16_t d = CountArgs(c) >= 2 ? GetArgInt(c, 2) : 1;
  // An array never dimensioned has a count of 0, so any d fails here, before an address is formed
  // from it.
  if (d < 1 || d > int16_t(dims)) Raise(c, 308);
  // The pairs run backwards: with 3 dimensions, d = 1 lies at offset 4 + 4 * 2 = 12 and d = 3 at
  // offset 4. The upper bound fills the first two bytes of a pair, the lower bound the next two.
  const uint8_t* pair = StrHeapBase(c->hHeap) + GetArgString(c, 1) + 4 + 4 * (dims - d);
  const uint8_t* bound = upper ? pair : pair + 2;
  SetArgWord(c, 0, WORD(bound[0] | bound[1] << 8));
}

void UpperBound(RunContext* c) { Bound(c, true); }
void LowerBound(RunContext* c) { Bound(c, false); }

// ---- the DOS environment -----------------------------------------------------------

// The session's block: NAME=value\0 ... \0\0. Calls `visit` per entry until
// it answers true.
template <typename Visit>
void ForEachEnvironmentEntry(Visit visit) {
  const char* p = GetDOSEnvironment();
  int index = 1;
  while (p != nullptr && *p != 0) {
    size_t n = std::strlen(p);
    if (visit(index++, p, n)) return;
    p += n + 1;
  }
}

void EnvironValue(RunContext* c) {
  std::string name;
  {
    ArgText t(c, 1);
    name.assign(t.text, t.length);
  }
  std::string value;
  ForEachEnvironmentEntry([&](int, const char* entry, size_t n) {
    const char* equals = static_cast<const char*>(std::memchr(entry, '=', n));
    // Comparing the lengths first makes the whole name count: PATH does not match an entry
    // PATHEXT=. Case is ignored below, and a name that is not found gives an empty text.
    if (equals == nullptr || size_t(equals - entry) != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
      if (AnsiUpperChar(entry[i]) != AnsiUpperChar(name[i])) return false;
    value.assign(equals + 1);
    return true;
  });
  ReturnText(c, value.data(), value.size(), 301);
}

void EnvironEntry(RunContext* c) {
  int16_t wanted = GetArgInt(c, 1);
  // Entries count from 1. A number past the last one is no error and gives an empty text.
  if (wanted <= 0) Raise(c, 310);
  std::string entry;
  ForEachEnvironmentEntry([&](int index, const char* text, size_t n) {
    if (index != wanted) return false;
    entry.assign(text, n);
    return true;
  });
  ReturnText(c, entry.data(), entry.size());
}

// ---- programs -----------------------------------------------------------------------

typedef HINSTANCE (*SHELLEXECUTEPROC)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, int);

// Through the shell's ShellExecute when it has one, else WinExec; both
// start session programs as tasks.
UINT StartProgram(RunContext* c, const std::string& command, int show) {
  UINT mode = SetErrorMode(0x8001);
  UINT result = 0;
  HINSTANCE shell = LoadLibrary("shell.dll");
  auto execute = shell > HINSTANCE(32)
                     ? reinterpret_cast<SHELLEXECUTEPROC>(
                           reinterpret_cast<void (*)()>(GetProcAddress(shell, "ShellExecute")))
                     : nullptr;
  if (execute != nullptr) {
    // The command splits at its first blank or tab: "edit a.txt b.txt" gives the file "edit" and
    // the parameters "a.txt b.txt". Quotes have no meaning here. Trailing blanks alone leave no
    // parameters, and then a null is passed.
    size_t split = command.find_first_of(" \t");
    std::string file = command.substr(0, split);
    size_t rest = split == std::string::npos ? split : command.find_first_not_of(" \t", split);
    std::string parameters = rest == std::string::npos ? std::string() : command.substr(rest);
    char directory[80];
    DosGetCurDir(directory);
    result = UINT(
        uintptr_t(execute(c->parent, "open", file.c_str(),
                          parameters.empty() ? nullptr : parameters.c_str(), directory, show)));
  } else {
    result = WinExec(command.c_str(), UINT(show));
  }
  // Freed only if the load succeeded, as a small value is an error code and not a handle. The
  // error mode found on entry is put back after it.
  if (shell > HINSTANCE(32)) FreeLibrary(shell);
  SetErrorMode(mode);
  return result;
}

void RunProgram(RunContext* c) {
  std::string command;
  {
    ArgText t(c, 1);
    // The command ends at the first NUL, even when the argument is longer.
    command.assign(t.text, strnlen(t.text, t.length));
  }
  int show = CountArgs(c) >= 2 ? GetArgInt(c, 2) : SW_SHOWNORMAL;
  UINT instance = StartProgram(c, command, show);
  // Both ways of starting report failure as a small number instead of an instance handle.
  if (instance < 32) Raise(c, 302);
  SetArgWord(c, 0, WORD(instance));
}

// ---- the clipboard --------------------------------------------------------------------

// Open for the run's window, closed by its destructor (also on a raise).
struct OpenedClipboard {
  explicit OpenedClipboard(RunContext* c) {
    // A raise here leaves the object unconstructed, so its destructor does not close a clipboard
    // that was never opened.
    if (!OpenClipboard(c->parent)) Raise(c, 345);
  }
  ~OpenedClipboard() { CloseClipboard(); }
};

void ClipboardGetText(RunContext* c) {
  std::string text;
  {
    OpenedClipboard open(c);
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* p = data != 0 ? static_cast<const char*>(GlobalLock(HGLOBAL(data))) : nullptr;
    if (p != nullptr) {
      // The block may be larger than its text or lack a terminator, so the scan stops at the
      // block's size. The copy lets the clipboard close before the result string is made; without
      // text on the clipboard the result is empty.
      text.assign(p, strnlen(p, GlobalSize(HGLOBAL(data))));
      GlobalUnlock(HGLOBAL(data));
    }
  }
  ReturnText(c, text.data(), text.size(), 301);
}

void ClipboardSetText(RunContext* c) {
  std::string text;
  {
    ArgText t(c, 0);
    text.assign(t.text, t.length);
  }
  OpenedClipboard open(c);
  // Emptying also makes the opening window the owner, which must come before new data is set.
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, DWORD(text.size() + 1));
  char* p = block != 0 ? static_cast<char*>(GlobalLock(block)) : nullptr;
  if (p == nullptr) {
    // The block is still ours at this point, so it must be freed before the raise. The clipboard's
    // earlier contents are already gone.
    if (block != 0) GlobalFree(block);
    RaiseRuntimeError(c, 301, 1);
  }
  std::memcpy(p, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  // The clipboard takes over the block, which is why it is unlocked first and not freed here.
  SetClipboardData(CF_TEXT, block);
}

void ClipboardClear(RunContext* c) {
  OpenedClipboard open(c);
  EmptyClipboard();
}

// ---- numbers ---------------------------------------------------------------------------

void ValueOf(RunContext* c) {
  double v = 0;
  int error;
  {
    ArgText t(c, 1);
    error = ValueOfText(t.text, t.length, &v);
  }
  if (error != 0) Raise(c, int16_t(error));
  SetArgDouble(c, 0, &v);
}

// Library-wide, as one data segment holds them for every run.
uint32_t g_seed = 1;
// What RandomNumber(0) repeats; the flag below makes the very first call draw even for 0.
float g_lastRandom = 0;
bool g_noNumberYet = true;

// One draw: bits 16-30 of the next seed (0-32767).
uint32_t Draw() {
  // The arithmetic wraps at 32 bits. From seed 1 the next seed is 2,745,024, and its upper bits
  // give 41.
  g_seed = g_seed * 214013u + 2531011u;
  return (g_seed >> 16) & 0x7FFF;
}

float Scaled(uint32_t drawn) { return float(drawn) * (1.0f / 65535.0f); }

// One draw per call and `drawn % range + low`, so seeded scripts repeat
// their numbers; a range above 32,768 therefore never reaches its top. The
// full 32-bit range (a range of 0) gives low + drawn.
void RandomBetween(RunContext* c) {
  auto low = int32_t(GetArgWord(c, 1));
  auto high = int32_t(GetArgWord(c, 2));
  if (high < low) Raise(c, 310);
  // Unsigned arithmetic keeps the widest span from overflowing. For 5 to 10 the range is 6, and a
  // draw of 41 gives 41 % 6 + 5 = 10.
  uint32_t range = uint32_t(high) - uint32_t(low) + 1u;
  uint32_t drawn = Draw();
  SetArgDWord(c, 0, uint32_t(low) + (range == 0 ? drawn : drawn % range));
}

void RandomNumber(RunContext* c) {
  float x = CountArgs(c) >= 1 ? std::bit_cast<float>(GetArgSingle(c, 1, nullptr)) : 1.0f;
  bool none = g_noNumberYet;
  g_noNumberYet = false;
  // A negative argument seeds a single draw and then puts the running seed back: the same argument
  // gives the same number, and the sequence goes on undisturbed. A positive or omitted argument
  // draws the next number, and zero repeats the last one.
  if (x < 0) {
    uint32_t kept = g_seed;
    double whole = std::nearbyint(double(x));
    // Values below -2^31 share one seed, since converting them to int32_t would be undefined.
    g_seed = whole >= -2147483648.0 ? uint32_t(int32_t(whole)) : 0x80000000u;
    g_lastRandom = Scaled(Draw());
    g_seed = kept;
  } else if (x > 0 || none || std::isnan(x)) {
    g_lastRandom = Scaled(Draw());
  }
  SetArgSingle(c, 0, std::bit_cast<DWORD>(g_lastRandom));
}

// The seed comes from slot 0, or from the tick count if none is given. The last number is kept, so
// RandomNumber(0) still repeats it after reseeding.
void SeedRandom(RunContext* c) { g_seed = CountArgs(c) >= 1 ? GetArgWord(c, 0) : GetTickCount(); }

void AbsSingle(RunContext* c) {
  float v = std::bit_cast<float>(GetArgSingle(c, 1, nullptr));
  if (v < 0) v = -v;
  SetArgSingle(c, 0, std::bit_cast<DWORD>(v));
}

void AbsDouble(RunContext* c) {
  double v;
  GetArgDouble(c, 1, &v);
  if (v < 0) v = -v;
  SetArgDouble(c, 0, &v);
}

void AbsLong(RunContext* c) {
  auto v = uint32_t(GetArgWord(c, 1));
  SetArgDWord(c, 0, int32_t(v) < 0 ? 0u - v : v);  // -2^31 stays itself
}

template <typename T>
WORD SignOf(T v) {
  // 0xFFFF is -1 in a 16-bit word. A NaN fails both comparisons and gives 0.
  return v < 0 ? 0xFFFF : v > 0 ? 1 : 0;
}
void SignDouble(RunContext* c) {
  double v;
  GetArgDouble(c, 1, &v);
  SetArgWord(c, 0, SignOf(v));
}
void SignSingle(RunContext* c) {
  SetArgWord(c, 0, SignOf(std::bit_cast<float>(GetArgSingle(c, 1, nullptr))));
}
void SignLong(RunContext* c) { SetArgWord(c, 0, SignOf(int32_t(GetArgWord(c, 1)))); }

// ---- the DOS date and time ---------------------------------------------------------------

void CurrentDateText(RunContext* c) {
  DOSDATE d{};
  DosGetDate(&d);
  char text[32];
  // A one-digit month gets a leading blank, as in " 1-05-1993".
  int n = wsprintf(text, "%2d-%02d-%d", d.month, d.day, d.year);
  ReturnText(c, text, size_t(n));
}

void CurrentTimeText(RunContext* c) {
  DOSTIME t{};
  DosGetTime(&t);
  char text[32];
  int n = wsprintf(text, "%2d:%02d:%02d", t.hour, t.minute, t.second);
  ReturnText(c, text, size_t(n));
}

// The statement's text, NUL-terminated for the tokenizer.
std::string TextArg(RunContext* c, int16_t n) {
  ArgText t(c, n);
  return std::string(t.text, strnlen(t.text, t.length));
}

void SetDateText(RunContext* c) {
  std::string text = TextArg(c, 0);
  // A part that the tokenizer leaves unwritten stays 0 and fails the range check below; a year of
  // 0 becomes 1900, which is too early.
  BYTE month = 0, day = 0;
  WORD year = 0;
  TokBegin(text.c_str(), "-/");
  TokNextByte(&month);
  TokNextByte(&day);
  TokNextNumber(&year);
  // Two digits mean the 1900s: 93 becomes 1993, while 5 becomes 1905 and is refused.
  if (year < 100) year = WORD(year + 1900);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1980 || year > 2099) Raise(c, 327);
  DOSDATE d{year, month, day, 0};
  if (DosSetDate(&d) != 0) Raise(c, 327);  // 02-30
}

void SetTimeText(RunContext* c) {
  std::string text = TextArg(c, 0);
  // Unlike in a date, a part left at 0 is valid here, so it passes the check as zero.
  BYTE hour = 0, minute = 0, second = 0;
  TokBegin(text.c_str(), ":");
  TokNextByte(&hour);
  TokNextByte(&minute);
  TokNextByte(&second);
  if (hour > 23 || minute > 59 || second > 59) Raise(c, 328);
  DOSTIME t{hour, minute, second, 0};
  if (DosSetTime(&t) != 0) Raise(c, 328);
}

// ---- errors, yielding, the host's text ---------------------------------------------------

void ErrValue(RunContext* c) { SetArgWord(c, 0, CtxWord(c, kCtxErrValue)); }

void SetErrValue(RunContext* c) {
  // Both words change together; ErrValue and ErrorText read the first of them.
  WORD n = WORD(GetArgWord(c, 0));
  SetCtxWord(c, kCtxErrValue, n);
  SetCtxWord(c, kCtxErrCode, n);
}

void NoOperation(RunContext*) {}

void RaiseError(RunContext* c) {
  int16_t n = GetArgInt(c, 0);
  RaiseRuntimeError(c, n, n);
}

void ErrorText(RunContext* c) {
  int16_t n = CountArgs(c) >= 1 ? GetArgInt(c, 1) : int16_t(CtxWord(c, kCtxErrValue));
  if (n == 0) {
    SetArgString(c, 0, 0);
    return;
  }
  // Negative numbers and those without a text of their own share text 8. Zero, meaning no error,
  // gave an empty string above.
  const char* text = n > 0 ? LoadResText(UINT(n)) : "";
  if (*text == 0) text = LoadResText(8);
  ReturnText(c, text);
}

void YieldEvents(RunContext* c) {
  MSG m;
  // The stop flag is tested before each peek, because a dispatched message may set it; the
  // messages behind it then stay in the queue.
  while (CtxWord(c, kCtxStopFlag) == 0 && PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

void YieldEventsValue(RunContext* c) {
  YieldEvents(c);
  SetArgWord(c, 0, 0);
}

void HostText(RunContext* c) {
  const char* text = c->env->hostText;
  if (text == nullptr) {
    SetArgString(c, 0, 0);
    return;
  }
  ReturnText(c, text, strnlen(text, 0xFFFF - 3));
}

}  // namespace

// The table must reach at least index 264. Only the slots named here are written, so other
// families can fill theirs before or after.
void FillEnvironmentBuiltins(BUILTINPROC* table) {
  table[26] = ArrayDims;
  table[49] = EnvironValue;
  table[54] = RunProgram;
  table[63] = ClipboardGetText;
  table[64] = ClipboardSetText;
  table[65] = ClipboardClear;
  table[67] = UpperBound;
  table[68] = LowerBound;
  table[95] = ValueOf;
  table[121] = RandomBetween;
  table[122] = SeedRandom;
  table[123] = CurrentDateText;
  table[124] = CurrentTimeText;
  table[140] = SetDateText;
  table[141] = SetTimeText;
  table[166] = EnvironEntry;
  table[171] = ErrValue;
  table[172] = SetErrValue;
  table[173] = NoOperation;
  table[174] = RaiseError;
  table[175] = ErrorText;
  table[182] = YieldEvents;
  table[230] = AbsSingle;
  table[231] = AbsDouble;
  table[232] = AbsLong;
  table[239] = SignDouble;
  table[240] = SignSingle;
  table[241] = SignLong;
  table[249] = RandomNumber;
  table[256] = YieldEventsValue;
  table[264] = HostText;
}
