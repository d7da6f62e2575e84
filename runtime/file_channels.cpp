// File channels: numbered sequential files of a run, each with a 512-byte
// buffer over the kernel's file calls (which take the script's ANSI path as
// it is). Reading looks one byte ahead, so the end-of-file flag is set as
// soon as the last character before the end (or a Ctrl-Z) has been taken.
// Buffered failures stay pending in the record and are raised by the
// built-in that notices them. A write of 0 bytes would cut the file at its
// position, so waiting bytes are written only when there are some.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>

#include "runtime.h"

namespace {

constexpr WORD kBufferSize = 512;
constexpr BYTE kCtrlZ = 0x1A;
constexpr size_t kPathMax = 80;
constexpr WORD kReadAccess = 1;
constexpr WORD kWriteAccess = 2;
constexpr size_t kStringMax = 0xFFFF - 3;
constexpr int kFieldMax = 39;
constexpr int kZoneWidth = 14;

enum : int { kItemInt = 1, kItemLong = 2, kItemString = 3, kItemSingle = 4, kItemDouble = 5 };

[[noreturn]] void Raise(RunContext* c, int16_t error) { RaiseRuntimeError(c, error, error); }

int FindChannel(const RUNENV* env, int number) {
  for (int i = 0; i < env->channelCount; ++i)
    if (env->channels[i].number == number) return i;
  return -1;
}

// ---- the table ----------------------------------------------------------------

bool GrowTable(RUNENV* env) {
  DWORD bytes = DWORD(env->channelCount + 1) * sizeof(CHANNELRECORD);
  if (env->channelBlock == 0) {
    env->channelBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (env->channelBlock == 0) return false;
  } else {
    GlobalUnlock(env->channelBlock);
    HGLOBAL h = GlobalReAlloc(env->channelBlock, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (h != 0) env->channelBlock = h;
    env->channels = static_cast<CHANNELRECORD*>(GlobalLock(env->channelBlock));
    if (h == 0) return false;
  }
  env->channels = static_cast<CHANNELRECORD*>(GlobalLock(env->channelBlock));
  return env->channels != nullptr;
}

void FreeTable(RUNENV* env) {
  if (env->channelBlock != 0) {
    GlobalUnlock(env->channelBlock);
    GlobalFree(env->channelBlock);
  }
  env->channelBlock = 0;
  env->channels = nullptr;
  env->channelCount = 0;
}

// ---- buffered reading and writing ---------------------------------------------

// Reads the next buffer: -1 for a failing read. The end-of-file flag is set
// when nothing came or the first byte is a Ctrl-Z.
int FillBuffer(CHANNELRECORD* r) {
  UINT got = _lread(r->file, r->bufferAddress, r->bufferSize);
  if (got == UINT(HFILE_ERROR) || got > r->bufferSize) return -1;
  r->fill = got;
  r->readPos = 0;
  r->endOfFile = got == 0 || r->bufferAddress[0] == kCtrlZ ? 1 : 0;
  return got;
}

// One character, or 0 with the pending error set. While the flag is clear
// the buffer always holds the next byte at the read position.
BYTE ReadChar(CHANNELRECORD* r) {
  if (r->pendingError != 0) return 0;
  if (r->endOfFile != 0) {
    r->pendingError = 337;
    return 0;
  }
  BYTE ch = r->bufferAddress[r->readPos++];
  if (r->readPos >= r->fill) {
    if (FillBuffer(r) < 0) {
      r->pendingError = 329;
      return 0;
    }
  } else if (r->bufferAddress[r->readPos] == kCtrlZ) {
    r->endOfFile = 1;
  }
  return ch;
}

// The byte after the one just taken is a line feed (not yet taken).
bool LineFeedFollows(const CHANNELRECORD* r) {
  return r->pendingError == 0 && r->endOfFile == 0 && r->bufferAddress[r->readPos] == '\n';
}

// Writes the waiting bytes: 0, 329 for a failing write, 338 for a short one.
// Nothing waiting writes nothing.
int WriteWaiting(CHANNELRECORD* r) {
  if (r->fill == 0) return 0;
  WORD waiting = r->fill;
  r->fill = 0;
  UINT wrote = _lwrite(r->file, r->bufferAddress, waiting);
  if (wrote == UINT(HFILE_ERROR)) return 329;
  return wrote == waiting ? 0 : 338;
}

void ChannelWrite(CHANNELRECORD* r, const char* bytes, size_t length) {
  while (length > 0 && r->pendingError == 0) {
    size_t n = std::min<size_t>(length, r->bufferSize - r->fill);
    std::memcpy(r->bufferAddress + r->fill, bytes, n);
    r->fill = WORD(r->fill + n);
    bytes += n;
    length -= n;
    if (r->fill == r->bufferSize) r->pendingError = WORD(WriteWaiting(r));
  }
}

void CloseChannelRecord(CHANNELRECORD* r) {
  if (r->access == kWriteAccess) WriteWaiting(r);  // errors ignored: Close always succeeds
  _lclose(r->file);
  if (r->buffer != 0) {
    GlobalUnlock(r->buffer);
    GlobalFree(r->buffer);
  }
}

void CloseChannelAt(RUNENV* env, int index) {
  CloseChannelRecord(&env->channels[index]);
  std::memmove(&env->channels[index], &env->channels[index + 1],
               sizeof(CHANNELRECORD) * size_t(env->channelCount - index - 1));
  if (--env->channelCount == 0) {
    FreeTable(env);
    return;
  }
  GlobalUnlock(env->channelBlock);
  HGLOBAL h = GlobalReAlloc(env->channelBlock, DWORD(env->channelCount) * sizeof(CHANNELRECORD),
                            GMEM_MOVEABLE);
  if (h != 0) env->channelBlock = h;  // a block that cannot shrink stays as large
  env->channels = static_cast<CHANNELRECORD*>(GlobalLock(env->channelBlock));
}

// ---- arguments ------------------------------------------------------------------

CHANNELRECORD* ChannelArg(RunContext* c, int16_t n) {
  int i = FindChannel(c->env, GetArgInt(c, n));
  if (i < 0) Raise(c, 330);
  return &c->env->channels[i];
}

void RaisePending(RunContext* c, const CHANNELRECORD* r) {
  if (r->pendingError != 0) Raise(c, int16_t(r->pendingError));
}

CHANNELRECORD* ReadChannelArg(RunContext* c, int16_t n) {
  CHANNELRECORD* r = ChannelArg(c, n);
  if (r->access != kReadAccess) Raise(c, 335);
  return r;
}

CHANNELRECORD* WriteChannelArg(RunContext* c, int16_t n) {
  CHANNELRECORD* r = ChannelArg(c, n);
  if (r->access != kWriteAccess) Raise(c, 331);
  RaisePending(c, r);
  return r;
}

// The file position of the next byte, 1-based.
LONG ChannelPosition(RunContext* c, const CHANNELRECORD* r) {
  LONG at = _llseek(r->file, 0, 1);
  if (at < 0) MapDosError(c, 0);
  if (r->access == kReadAccess) return at - LONG(r->fill - r->readPos) + 1;
  return at + LONG(r->fill) + 1;
}

// ---- open and close ---------------------------------------------------------------

// The file of an Open: the DOS error with the mode's own number on failure.
HFILE OpenFileForMode(RunContext* c, const char* path, WORD mode) {
  if (mode == 1) {
    HFILE f = _lopen(path, OF_READ);
    if (f == HFILE_ERROR) MapDosError(c, 332);
    return f;
  }
  if (mode == 2) {
    HFILE f = _lcreat(path, 0);
    if (f == HFILE_ERROR) MapDosError(c, 333);
    return f;
  }
  HFILE f = _lopen(path, OF_READWRITE);
  if (f == HFILE_ERROR) f = _lcreat(path, 0);
  if (f == HFILE_ERROR) MapDosError(c, 334);
  // A final Ctrl-Z is overwritten by what is appended.
  LONG end = _llseek(f, 0, 2);
  bool ok = end >= 0;
  if (ok && end > 0) {
    BYTE last = 0;
    ok = _llseek(f, end - 1, 0) == end - 1 && _lread(f, &last, 1) == 1;
    if (ok && last == kCtrlZ) ok = _llseek(f, end - 1, 0) == end - 1;
  }
  if (!ok) {
    int error = DosLastError();
    _lclose(f);
    RaiseDosError(c, error, 334);
  }
  return f;
}

void OpenChannel(RunContext* c) {
  WORD mode = WORD(GetArgWord(c, -1));  // the compiled code passes the mode as the count
  int16_t number = GetArgInt(c, 0);
  if (number < 0 || number > 255 || FindChannel(c->env, number) >= 0) Raise(c, 330);
  if (mode != 1 && mode != 2 && mode != 8) Raise(c, 331);
  std::string path;
  {
    ArgText t(c, 1);
    // A NUL would cut the name short: no such file.
    if (t.length > kPathMax || std::memchr(t.text, 0, t.length) != nullptr) Raise(c, 332);
    path.assign(t.text, t.length);
  }
  HFILE f = OpenFileForMode(c, path.c_str(), mode);

  CHANNELRECORD r{};
  r.number = WORD(number);
  r.mode = mode;
  r.access = mode == 1 ? kReadAccess : kWriteAccess;
  r.file = f;
  r.bufferSize = kBufferSize;
  r.separator = ';';
  auto release = [&] {
    if (r.buffer != 0) {
      GlobalUnlock(r.buffer);
      GlobalFree(r.buffer);
    }
    _lclose(f);
  };
  if (!GrowTable(c->env)) {
    release();
    RaiseRuntimeError(c, 301, 1);
  }
  r.buffer = GlobalAlloc(GMEM_MOVEABLE, kBufferSize);
  r.bufferAddress = r.buffer != 0 ? static_cast<BYTE*>(GlobalLock(r.buffer)) : nullptr;
  if (r.bufferAddress == nullptr) {
    release();
    RaiseRuntimeError(c, 301, 1);
  }
  if (r.access == kReadAccess) {
    LONG length = _llseek(f, 0, 2);
    if (length < 0 || _llseek(f, 0, 0) != 0 || FillBuffer(&r) < 0) {
      int error = DosLastError();
      release();
      RaiseDosError(c, error, 0);
    }
    r.fileLength = DWORD(length);
  }
  c->env->channels[c->env->channelCount++] = r;
}

void CloseChannels(RunContext* c) {
  WORD count = WORD(GetArgWord(c, -1));
  if (count == 0) {
    CloseAllChannels(c->env);
    return;
  }
  for (int16_t k = 0; k < int16_t(count); ++k) {
    int i = FindChannel(c->env, GetArgInt(c, k));
    if (i < 0) Raise(c, 330);
    CloseChannelAt(c->env, i);
  }
}

void ResetChannels(RunContext* c) { CloseAllChannels(c->env); }

// ---- writing --------------------------------------------------------------------

struct ItemWriter {
  CHANNELRECORD* r;
  void Emit(const char* text, size_t length) {
    ChannelWrite(r, text, length);
    r->column = WORD(r->column + length);
  }
  void Emit(const char* text) { Emit(text, std::strlen(text)); }
  void Number(int64_t v, bool padded) {
    char text[24];
    char* p = text;
    if (padded && v >= 0) *p++ = ' ';
    p = std::to_chars(p, text + sizeof(text) - 2, v).ptr;
    if (padded) *p++ = ' ';
    Emit(text, size_t(p - text));
  }
  void Real(double v, int digits, bool trailingBlank) {
    char text[kFormatGeneralSize + 1];
    int n = FormatGeneral(v, text, digits, true);
    if (trailingBlank) text[n++] = ' ';
    Emit(text, size_t(n));
  }
};

double RealItem(RunContext* c, int type, int16_t n) {
  if (type == kItemSingle) return double(std::bit_cast<float>(GetArgSingle(c, n, nullptr)));
  double v;
  GetArgDouble(c, n, &v);
  return v;
}

// Writes one item as Print# (padded) or Write# does; false for a type that
// is none of the five.
bool WriteItem(RunContext* c, ItemWriter* w, int type, int16_t n, bool print) {
  switch (type) {
    case kItemInt:
      w->Number(GetArgInt(c, n), print);
      return true;
    case kItemLong:
      w->Number(int32_t(GetArgWord(c, n)), print);
      return true;
    case kItemString: {
      ArgText t(c, n);
      if (!print) w->Emit("\"", 1);
      w->Emit(t.text, t.length);
      if (!print) w->Emit("\"", 1);
      return true;
    }
    case kItemSingle:
    case kItemDouble:
      w->Real(RealItem(c, type, n), type == kItemSingle ? 7 : 15, print);
      return true;
    default:
      return false;
  }
}

// Print#'s step before each item and after the last: the previous item's
// separator moves to the next zone (","), ends the line (none) or does
// nothing (";").
void SettleSeparator(ItemWriter* w) {
  CHANNELRECORD* r = w->r;
  if (r->separator == ',') {
    static const char kBlanks[kZoneWidth] = {' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                             ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    w->Emit(kBlanks, size_t((kZoneWidth - r->column % kZoneWidth) % kZoneWidth));
  } else if (r->separator == 0) {
    w->Emit("\r\n", 2);
    r->column = 0;
    r->separator = ';';
  }
}

void PrintItems(RunContext* c) {
  ItemWriter w{WriteChannelArg(c, 0)};
  WORD count = WORD(GetArgWord(c, -1));
  for (int16_t k = 1; k + 1 < int16_t(count); k += 2) {
    WORD type = WORD(GetArgWord(c, k));
    SettleSeparator(&w);
    BYTE separator = BYTE(type >> 8);
    w.r->separator = separator == ';' || separator == ',' ? separator : 0;
    if (!WriteItem(c, &w, type & 0xFF, int16_t(k + 1), true)) Raise(c, 310);
    RaisePending(c, w.r);
  }
  SettleSeparator(&w);
  RaisePending(c, w.r);
}

void WriteItems(RunContext* c) {
  ItemWriter w{WriteChannelArg(c, 0)};
  WORD count = WORD(GetArgWord(c, -1));
  for (int16_t k = 1; k + 1 < int16_t(count); k += 2) {
    if (k > 1) w.Emit(",", 1);
    if (!WriteItem(c, &w, GetArgWord(c, k) & 0xFF, int16_t(k + 1), false)) Raise(c, 310);
    RaisePending(c, w.r);
  }
  w.Emit("\r\n", 2);
  w.r->column = 0;
  w.r->separator = ';';
  RaisePending(c, w.r);
}

// ---- reading --------------------------------------------------------------------

// The characters of one Input# field: `ch` is the current one until the
// end of the file is reached.
struct FieldReader {
  RunContext* c;
  CHANNELRECORD* r;
  BYTE ch = 0;
  bool atEnd = false;
  void Next() {
    if (r->endOfFile != 0 && r->pendingError == 0) {
      atEnd = true;
      return;
    }
    ch = ReadChar(r);
    RaisePending(c, r);
  }
};

bool IsDigit(BYTE ch) { return ch >= '0' && ch <= '9'; }

// Digits with an optional sign, as 32 bits.
DWORD ReadWholeField(FieldReader* f) {
  bool negative = false;
  if (f->ch == '-' || f->ch == '+') {
    negative = f->ch == '-';
    f->Next();
  }
  char digits[kFieldMax + 1];
  int n = 0;
  while (!f->atEnd && n < kFieldMax && IsDigit(f->ch)) {
    digits[n++] = char(f->ch);
    f->Next();
  }
  digits[n] = 0;
  DWORD v = ParseDigits(digits, nullptr);
  return negative ? DWORD(0u - v) : v;
}

// [sign] digits [. digits] [E [sign] digits], or [sign] . digits.
double ReadRealField(FieldReader* f) {
  enum { Start, Sign, Whole, Fraction, Exponent, ExponentSign, ExponentDigits } state = Start;
  char text[kFieldMax];
  int n = 0;
  while (!f->atEnd && n < kFieldMax) {
    BYTE ch = f->ch;
    bool sign = ch == '+' || ch == '-';
    bool e = ch == 'E' || ch == 'e';
    auto next = state;
    if (IsDigit(ch))
      next = state == Start || state == Sign              ? Whole
             : state == Exponent || state == ExponentSign ? ExponentDigits
                                                          : state;
    else if (ch == '.' && (state == Start || state == Sign || state == Whole))
      next = Fraction;
    else if (sign && (state == Start || state == Exponent))
      next = state == Start ? Sign : ExponentSign;
    else if (e && (state == Whole || state == Fraction))
      next = Exponent;
    else
      break;
    state = next;
    text[n++] = char(ch);
    f->Next();
  }
  double v = 0;
  ValueOfText(text, size_t(n), &v);
  return v;
}

std::string ReadStringField(FieldReader* f) {
  std::string s;
  bool quoted = f->ch == '"';
  if (quoted) f->Next();
  while (!f->atEnd) {
    if ((f->ch == ',' || f->ch == '\r') && !s.empty() && s.back() == '"') {
      s.pop_back();  // the closing quote
      return s;
    }
    if (s.size() >= kStringMax) RaiseRuntimeError(f->c, 301, 1);
    s.push_back(char(f->ch));
    f->Next();
  }
  // A quoted field that the file ends loses its closing quote too.
  if (quoted && !s.empty() && s.back() == '"') s.pop_back();
  return s;
}

void InputItems(RunContext* c) {
  CHANNELRECORD* r = ReadChannelArg(c, 0);
  WORD count = WORD(GetArgWord(c, -1));
  int pairs = count > 0 ? (count - 1) / 2 : 0;
  for (int p = pairs - 1; p >= 0; --p) {
    auto typeParam = int16_t(1 + 2 * p);
    auto var = int16_t(typeParam + 1);
    int type = GetArgWord(c, typeParam) & 0xFF;
    if (type < kItemInt || type > kItemDouble) Raise(c, 310);
    FieldReader f{c, r};
    // Past the end here is 337.
    do {
      f.ch = ReadChar(r);
      RaisePending(c, r);
    } while (f.ch == ' ' || f.ch == '\t' || f.ch == '\r' || f.ch == '\n');
    if (type == kItemInt) {
      SetArgWord(c, var, WORD(ReadWholeField(&f)));
    } else if (type == kItemLong) {
      SetArgDWord(c, var, ReadWholeField(&f));
    } else if (type == kItemString) {
      ReplaceArgText(c, var, ReadStringField(&f));
    } else {
      double v = ReadRealField(&f);
      if (type == kItemDouble) {
        SetArgDouble(c, var, &v);
      } else {
        float single;
        DoubleToSingle(&v, &single);
        RaiseMathError(c);
        SetArgSingle(c, var, std::bit_cast<DWORD>(single));
      }
    }
    if (f.atEnd) continue;
    if (f.ch == '\r') {
      // Only a line feed belongs to the line end.
      if (LineFeedFollows(r)) f.Next();
    } else if (f.ch != ',') {
      do f.Next();
      while (!f.atEnd && f.ch != ',');
    }
  }
}

void LineInput(RunContext* c) {
  CHANNELRECORD* r = ReadChannelArg(c, 0);
  FreeStringValue(c, GetArgString(c, 1));
  SetArgString(c, 1, 0);
  std::string line;
  for (;;) {
    BYTE ch = ReadChar(r);
    RaisePending(c, r);
    if (ch == '\r') {
      // A bare CR ends the line without taking the next character.
      if (LineFeedFollows(r)) ReadChar(r);
      RaisePending(c, r);
      break;
    }
    if (line.size() >= kStringMax) RaiseRuntimeError(c, 301, 1);
    line.push_back(char(ch));
    if (r->endOfFile != 0) break;
  }
  SetArgString(c, 1, NewTextOrFail(c, line.data(), line.size(), 1));
}

void InputChars(RunContext* c) {
  int16_t count = GetArgInt(c, 1);
  CHANNELRECORD* r = ReadChannelArg(c, 2);
  if (count < 0) Raise(c, 310);
  std::string text;
  for (int16_t i = 0; i < count; ++i) {
    if (i > 0 && r->endOfFile != 0) break;
    BYTE ch = ReadChar(r);
    RaisePending(c, r);
    text.push_back(char(ch));
  }
  SetArgString(c, 0, NewTextOrFail(c, text.data(), text.size(), 1));
}

// ---- queries and seek ------------------------------------------------------------

void EndOfFile(RunContext* c) { SetArgWord(c, 0, ChannelArg(c, 1)->endOfFile != 0 ? 0xFFFF : 0); }

void ChannelLength(RunContext* c) {
  CHANNELRECORD* r = ChannelArg(c, 1);
  if (r->access == kReadAccess) {
    SetArgDWord(c, 0, r->fileLength);
    return;
  }
  LONG at = _llseek(r->file, 0, 1);
  LONG size = at >= 0 ? _llseek(r->file, 0, 2) : -1;
  if (size < 0 || _llseek(r->file, at, 0) != at) MapDosError(c, 0);
  SetArgDWord(c, 0, DWORD(size + r->fill));
}

void ChannelSeekPos(RunContext* c) {
  SetArgDWord(c, 0, DWORD(ChannelPosition(c, ChannelArg(c, 1))));
}

void ChannelRecordPos(RunContext* c) {
  SetArgDWord(c, 0, DWORD(ChannelPosition(c, ChannelArg(c, 1))) >> 7);
}

void SeekChannel(RunContext* c) {
  CHANNELRECORD* r = ChannelArg(c, 0);
  auto position = int32_t(GetArgWord(c, 1));
  if (position < 1) Raise(c, 336);
  if (r->access == kWriteAccess) {
    int error = WriteWaiting(r);
    if (error == 329) MapDosError(c, 0);
    if (error == 338) {
      r->pendingError = 338;
      Raise(c, 338);
    }
  }
  if (_llseek(r->file, position - 1, 0) != position - 1) MapDosError(c, 0);
  r->fill = 0;
  r->readPos = 0;
  if (r->access == kReadAccess) {
    // A new position: reading past the old end no longer holds.
    if (r->pendingError == 337) r->pendingError = 0;
    if (FillBuffer(r) < 0) MapDosError(c, 0);
  }
}

void FreeChannel(RunContext* c) {
  for (int n = 1; n <= 254; ++n) {
    if (FindChannel(c->env, n) < 0) {
      SetArgWord(c, 0, WORD(n));
      return;
    }
  }
}

void ChannelAttr(RunContext* c) {
  CHANNELRECORD* r = ChannelArg(c, 1);
  int16_t what = GetArgInt(c, 2);
  if (what == 1)
    SetArgWord(c, 0, r->mode);
  else if (what == 2)
    SetArgWord(c, 0, WORD(r->file));
  else
    Raise(c, 310);
}

}  // namespace

void CloseAllChannels(RUNENV* env) {
  if (env == nullptr) return;
  for (int i = 0; i < env->channelCount; ++i) CloseChannelRecord(&env->channels[i]);
  FreeTable(env);
}

void FillChannelBuiltins(BUILTINPROC* table) {
  table[149] = OpenChannel;
  table[150] = WriteItems;
  table[151] = CloseChannels;
  table[152] = ChannelLength;
  table[153] = ChannelRecordPos;
  table[154] = ChannelSeekPos;
  table[155] = SeekChannel;
  table[156] = ResetChannels;
  table[157] = FreeChannel;
  table[158] = ChannelAttr;
  table[159] = InputChars;
  table[160] = EndOfFile;
  table[161] = InputItems;
  table[162] = LineInput;
  table[163] = PrintItems;
}
