// Sorting, digit parsing, the one-level tokenizer and the far memory and
// text primitives the built-in families share.
#include <cstring>

#include "runtime.h"

namespace {

// The tokenizer's two cursors (one per library).
const char* g_tokPos = nullptr;
const char* g_tokDelims = "";

// The zero test matters because strchr also matches the set's own terminator; without it
// SkipDelimiters would run past the end of the text.
bool IsDelimiter(char ch) { return ch != 0 && std::strchr(g_tokDelims, ch) != nullptr; }

void SkipDelimiters() {
  while (g_tokPos != nullptr && IsDelimiter(*g_tokPos)) ++g_tokPos;
}

int Exhausted() { return g_tokPos == nullptr || *g_tokPos == 0 ? 1 : 0; }

// The factors are widened to size_t before multiplying, so a large offset is not computed in int.
uint8_t* At(void* base, int elementSize, int index) {
  return static_cast<uint8_t*>(base) + size_t(index) * size_t(elementSize);
}

}  // namespace

void QuickSortRange(void* base, int elementSize, QSORTCOMPAREPROC compare, int first, int last) {
  // Recurse on the smaller side and loop on the larger, so the depth stays
  // logarithmic even for sorted input.
  while (first < last) {
    uint8_t* pivot = At(base, elementSize, last);
    int up = first - 1;
    int down = last;
    // Elements equal to the pivot stay on the left. With 3, 1, 2 the pivot is 2: swapping 3 and 1
    // gives 1, 3, 2, then up stops at index 1 and down at 0.
    for (;;) {
      // Pre-incremented: the element before `first` is never read.
      while (++up < last && compare(At(base, elementSize, up), pivot) <= 0) {
      }
      while (down > first && compare(At(base, elementSize, down), pivot) >= 0) --down;
      if (up >= down) break;
      FarMemSwap(At(base, elementSize, up), At(base, elementSize, down), size_t(elementSize));
    }
    // Here up is the first element greater than the pivot, or last if there is none, so this swap
    // puts the pivot in its final place and both sides can exclude it.
    if (up != last) FarMemSwap(At(base, elementSize, up), pivot, size_t(elementSize));
    if (up - first < last - up) {
      QuickSortRange(base, elementSize, compare, first, up - 1);
      first = up + 1;
    } else {
      QuickSortRange(base, elementSize, compare, up + 1, last);
      last = up - 1;
    }
  }
}

void QuickSort(void* base, int count, int elementSize, QSORTCOMPAREPROC compare) {
  if (base == nullptr || count < 2 || elementSize <= 0) return;
  QuickSortRange(base, elementSize, compare, 0, count - 1);
}

// A non-digit sets the flag and restarts the value, so only digits after the last one count:
// "12a3" gives 3 and "12a" gives 0. Large values wrap modulo 2^32.
DWORD ParseDigits(const char* text, WORD* flag) {
  DWORD value = 0;
  WORD other = 0;
  for (const char* p = text; *p != 0; ++p) {
    if (*p >= '0' && *p <= '9') {
      value = value * 10u + DWORD(*p - '0');
    } else {
      other = 1;
      value = 0;
    }
  }
  if (flag != nullptr) *flag = other;
  return value;
}

// Only the pointers are kept, so both strings must outlive the token calls, and a new TokBegin
// abandons the scan in progress.
void TokBegin(const char* text, const char* delimiters) {
  g_tokPos = text;
  g_tokDelims = delimiters != nullptr ? delimiters : "";
  SkipDelimiters();
}

// Returns 1 when nothing follows this token, so the last token arrives together with the 1.
// Delimiter runs collapse: "a,,b" split at commas yields a with 0, then b with 1.
int TokNext(char* buffer, int size) {
  int n = 0;
  while (g_tokPos != nullptr && *g_tokPos != 0 && !IsDelimiter(*g_tokPos)) {
    // An overlong token is cut to size - 1 characters but still consumed whole, so its tail does
    // not become the next token.
    if (n + 1 < size) buffer[n++] = *g_tokPos;
    ++g_tokPos;
  }
  if (size > 0) buffer[n] = 0;
  SkipDelimiters();
  return Exhausted();
}

int TokNextNumber(WORD* value) {
  char token[80];
  int done = TokNext(token, sizeof(token));
  *value = WORD(ParseDigits(token, nullptr) & 0xFFFF);
  return done;
}

// Keeps the low 8 bits, so 300 is stored as 44.
int TokNextByte(BYTE* value) {
  char token[80];
  int done = TokNext(token, sizeof(token));
  *value = BYTE(ParseDigits(token, nullptr) & 0xFF);
  return done;
}

void* FarMemMove(void* destination, const void* source, size_t length) {
  if (length != 0) std::memmove(destination, source, length);
  return destination;
}

void FarMemSet(void* destination, int byte, size_t length) {
  if (length != 0) std::memset(destination, byte, length);
}

int FarMemEqual(const void* a, const void* b, size_t length) {
  return length == 0 || std::memcmp(a, b, length) == 0 ? 1 : 0;
}

void FarMemSwap(void* a, void* b, size_t length) {
  auto* x = static_cast<uint8_t*>(a);
  auto* y = static_cast<uint8_t*>(b);
  if (x == y) return;
  for (size_t i = 0; i < length; ++i) {
    uint8_t t = x[i];
    x[i] = y[i];
    y[i] = t;
  }
}

const char* FarStrChr(const char* text, int ch) {
  for (const char* p = text;; ++p) {
    // Testing before the terminator check lets a search for 0 find the end of the text.
    if (*p == char(ch)) return p;
    if (*p == 0) return nullptr;
  }
}

const char* FarStrRChr(const char* text, int ch) {
  const char* found = nullptr;
  for (const char* p = text;; ++p) {
    if (*p == char(ch)) found = p;
    if (*p == 0) return found;
  }
}

const char* FarStrPbrk(const char* text, const char* set) {
  for (const char* p = text; *p != 0; ++p)
    if (std::strchr(set, *p) != nullptr) return p;
  return nullptr;
}

char* CopyBounded(char* destination, const char* source, int size) {
  int n = 0;
  while (n + 1 < size && source[n] != 0) {
    destination[n] = source[n];
    ++n;
  }
  destination[n] = 0;
  return destination;
}

// Strips spaces only, in place, and returns the new length: "  ab " becomes "ab" and gives 2. An
// all-blank text becomes empty.
int TrimBlanks(char* text) {
  size_t n = std::strlen(text);
  size_t start = 0;
  while (start < n && text[start] == ' ') ++start;
  size_t end = n;
  while (end > start && text[end - 1] == ' ') --end;
  std::memmove(text, text + start, end - start);
  text[end - start] = 0;
  return int(end - start);
}

// Both buffers are uppercased in place, so they must be writable, and the result points into the
// altered text. An empty pattern returns null before either changes.
char* FindTextNoCase(char* text, char* pattern) {
  if (*pattern == 0) return nullptr;
  AnsiUpper(text);
  AnsiUpper(pattern);
  return std::strstr(text, pattern);
}
