// The text functions: cutting, padding, searching, trimming, case and
// comparison. Texts are taken with their length words, so embedded NULs
// survive every cut; only the comparison, which is Windows' own, stops at
// the first NUL. Positions are 1-based; a start below 1 would address the
// byte before the text and is error 310.
#include <algorithm>
#include <cstring>

#include "runtime.h"

namespace {

[[noreturn]] void InvalidParameter(RunContext* c) { RaiseRuntimeError(c, 310, 310); }
[[noreturn]] void IllegalCall(RunContext* c) { RaiseRuntimeError(c, 307, 307); }

// A count argument: negative is 310.
size_t CountArg(RunContext* c, int16_t n) {
  int16_t v = GetArgInt(c, n);
  if (v < 0) InvalidParameter(c);
  return size_t(v);
}

// An unsigned count when the argument is there, else all.
size_t OptionalCount(RunContext* c, int16_t n, bool present) {
  return present ? size_t(uint16_t(GetArgWord(c, n))) : SIZE_MAX;
}

void ReturnText(RunContext* c, const char* text, size_t length, int16_t failCode = 1) {
  SetArgString(c, 0, NewTextOrFail(c, text, length, failCode));
}

// n copies of one character.
void ReturnRepeated(RunContext* c, size_t n, char ch, int16_t failCode = 1) {
  WORD h = n + 3 <= 0xFFFF ? AllocStringValue(c, UINT(n)) : 0;
  if (h == 0) RaiseRuntimeError(c, 301, failCode);
  char* p = LockStringValue(c, h);
  std::memset(p, ch, n);
  UnlockStringValue(c, h);
  SetArgString(c, 0, h);
}

void TextLength(RunContext* c) {
  ArgText t(c, 1);
  SetArgWord(c, 0, WORD(t.length));
}

void MidText(RunContext* c) {
  ArgText t(c, 1);
  int16_t start = GetArgInt(c, 2);
  if (start < 1) InvalidParameter(c);
  size_t from = std::min(size_t(start - 1), t.length);
  ReturnText(c, t.text + from,
             std::min(OptionalCount(c, 3, GetArgWord(c, -1) >= 3), t.length - from), 301);
}

void LeftText(RunContext* c) {
  ArgText t(c, 1);
  ReturnText(c, t.text, std::min(CountArg(c, 2), t.length));
}

void RightText(RunContext* c) {
  ArgText t(c, 1);
  size_t n = std::min(CountArg(c, 2), t.length);
  ReturnText(c, t.text + t.length - n, n);
}

// MidAssign target, start, source [, count]: overwrites in place; the
// target's length never changes.
void MidAssign(RunContext* c) {
  WORD target = GetArgString(c, 0);
  int16_t start = GetArgInt(c, 1);
  ArgText source(c, 2);
  size_t count = OptionalCount(c, 3, GetArgWord(c, -1) >= 4);  // a statement: 0 to count - 1
  size_t length = StringValueLength(LockStringValue(c, target));
  UnlockStringValue(c, target);
  if (length == 0 || source.length == 0) return;
  if (start < 1 || size_t(start) > length) InvalidParameter(c);
  // A constant is changed in a copy of its own, which the variable takes.
  if (target < c->constSize) {
    target = CopyString(c, target);
    SetArgString(c, 0, target);
  }
  size_t from = size_t(start - 1);
  size_t n = std::min({count, source.length, length - from});
  char* p = LockStringValue(c, target);
  std::memmove(p + from, source.text, n);
  UnlockStringValue(c, target);
}

void TrimText(RunContext* c, bool left, bool right) {
  ArgText t(c, 1);
  size_t from = 0, to = t.length;
  if (left)
    while (from < to && t.text[from] == ' ') ++from;
  if (right)
    while (to > from && t.text[to - 1] == ' ') --to;
  ReturnText(c, t.text + from, to - from);
}
void TrimRight(RunContext* c) { TrimText(c, false, true); }
void TrimLeft(RunContext* c) { TrimText(c, true, false); }
void TrimBoth(RunContext* c) { TrimText(c, true, true); }

void Spaces(RunContext* c) { ReturnRepeated(c, CountArg(c, 1), ' '); }

void RepeatChar(RunContext* c) {
  size_t n = CountArg(c, 1);
  ReturnRepeated(c, n, char(GetArgWord(c, 2) & 0xFF));
}

void RepeatText(RunContext* c) {
  size_t n = CountArg(c, 1);
  ArgText t(c, 2);
  if (t.length == 0) IllegalCall(c);
  ReturnRepeated(c, n, t.text[0]);
}

void CharCode(RunContext* c) {
  ArgText t(c, 1);
  if (t.length == 0) InvalidParameter(c);
  SetArgWord(c, 0, uint8_t(t.text[0]));
}

void CharText(RunContext* c) {
  int16_t code = GetArgInt(c, 1);
  if (code < 0 || code > 255) IllegalCall(c);
  char ch = char(code);
  ReturnText(c, &ch, 1, 301);
}

// ANSI case over the whole length, embedded NULs included.
void CaseText(RunContext* c, bool upper) {
  ArgText t(c, 1);
  WORD h = NewTextOrFail(c, t.text, t.length, 1);
  char* p = LockStringValue(c, h);
  if (t.length != 0) {
    if (upper)
      AnsiUpperBuff(p, UINT(t.length));
    else
      AnsiLowerBuff(p, UINT(t.length));
  }
  UnlockStringValue(c, h);
  SetArgString(c, 0, h);
}
void LowerText(RunContext* c) { CaseText(c, false); }
void UpperText(RunContext* c) { CaseText(c, true); }

void FindText(RunContext* c) {
  ArgText t(c, 1), pattern(c, 2);
  SetArgWord(c, 0, FindTextAt(t.text, t.length, pattern.text, pattern.length, 0));
}

void FindTextFrom(RunContext* c) {
  int16_t start = GetArgInt(c, 1);
  if (start < 1) InvalidParameter(c);
  ArgText t(c, 2), pattern(c, 3);
  SetArgWord(c, 0, FindTextAt(t.text, t.length, pattern.text, pattern.length, size_t(start - 1)));
}

void CompareText(RunContext* c) {
  int16_t mode = GetArgWord(c, -1) >= 3 ? GetArgInt(c, 3) : 0;
  if (mode != 0 && mode != 1) InvalidParameter(c);
  ArgText a(c, 1), b(c, 2);
  int r = mode == 0 ? lstrcmp(a.text, b.text) : lstrcmpi(a.text, b.text);
  SetArgWord(c, 0, WORD(r < 0 ? -1 : r > 0 ? 1 : 0));
}

}  // namespace

uint16_t FindTextAt(const char* text, size_t length, const char* pattern, size_t patternLength,
                    size_t offset) {
  if (offset > length || patternLength > length - offset) return 0;
  if (patternLength == 0) return uint16_t(offset + 1);
  const char* end = text + length;
  const char* found = std::search(text + offset, end, pattern, pattern + patternLength);
  return found == end ? 0 : uint16_t(found - text + 1);
}

void FillTextBuiltins(BUILTINPROC* t) {
  t[79] = MidText;
  t[80] = TextLength;
  t[85] = TrimRight;
  t[86] = Spaces;
  t[87] = CharCode;
  t[88] = CharText;
  t[90] = LowerText;
  t[91] = UpperText;
  t[92] = LeftText;
  t[93] = RightText;
  t[94] = TrimLeft;
  t[96] = RepeatChar;
  t[97] = FindTextFrom;
  t[142] = FindText;
  t[144] = RepeatText;
  t[194] = MidAssign;
  t[277] = TrimBoth;
  t[278] = CompareText;
}
