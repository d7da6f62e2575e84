// Search patterns: compilation into pattern code, matching one line, and
// the line and document searches of Find.
//
// The matcher gives the results of a greedy backtracking matcher in
// O(m * L) per line. A match of the elements from i on at column c does
// not depend on where the match started, so one table row per element
// serves every start column: row i is computed right to left from row
// i + 1, and a repetition takes the largest column of its run at which the
// rest matches.
#include <cstring>
#include <vector>

#include "wbedit.h"

namespace {

bool IsAsciiAlnum(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

uint8_t Fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }

// The character a backslash gives: "\f" form feed, "\t" tab, else itself.
uint8_t Escaped(uint8_t c) { return c == 'f' ? 12 : c == 't' ? '\t' : c; }

// Appends `n` bytes; false when they and the final zero byte do not fit.
bool Put(PATTERNCODE* code, int* used, const uint8_t* bytes, int n) {
  if (*used + n + 1 > kPatternCodeBytes) return false;
  std::memcpy(code->bytes + *used, bytes, size_t(n));
  *used += n;
  return true;
}

// The size of the element at `p` (0 for the end of the code).
int ElementSize(const uint8_t* p) {
  switch (p[0]) {
    case 0:
      return 0;
    case 'c':
      return 2;
    case '[':
    case '!':
      return p[1] + 2;
    case '@':
      return 1 + ElementSize(p + 1);
    default:
      return 1;
  }
}

// One element prepared for matching.
struct Element {
  uint8_t kind;  // 'c', '?', '[', '!' (set kinds carry a table), '>'
  bool repeated;
  uint8_t ch;  // of 'c'
  bool accepts[256];
};

// The prepared form of the last code used, per task thread.
struct Prepared {
  uint8_t code[kPatternCodeBytes];
  int codeLength = -1;
  bool matchCase = false;
  bool anchored = false;
  int count = 0;
  Element elements[kPatternCodeBytes];
  // The longest run of plain characters that every match holds, and
  // whether it opens the pattern (then a match starts where it does).
  uint8_t literal[kPatternCodeBytes];
  int literalLength = 0;
  bool literalFirst = false;
  std::vector<int32_t> rowA, rowB;
};

int CodeLength(const PATTERNCODE* code) {
  int n = 0;
  while (n < kPatternCodeBytes && code->bytes[n] != 0) {
    int size = ElementSize(code->bytes + n);
    if (size <= 0 || n + size >= kPatternCodeBytes) return n;
    n += size;
  }
  return n;
}

Prepared& Prepare(const PATTERNCODE* code, bool matchCase) {
  thread_local Prepared p;
  int length = CodeLength(code);
  if (p.codeLength == length && p.matchCase == matchCase &&
      std::memcmp(p.code, code->bytes, size_t(length)) == 0)
    return p;
  std::memcpy(p.code, code->bytes, size_t(length));
  p.codeLength = length;
  p.matchCase = matchCase;
  p.count = 0;
  p.literalLength = 0;
  p.literalFirst = false;
  const uint8_t* c = code->bytes;
  const uint8_t* end = c + length;
  p.anchored = c < end && *c == '<';
  if (p.anchored) ++c;
  while (c < end) {
    Element& e = p.elements[p.count++];
    e.repeated = *c == '@';
    if (e.repeated) ++c;
    e.kind = *c;
    std::memset(e.accepts, 0, sizeof(e.accepts));
    switch (*c) {
      case 'c':
        for (int b = 0; b < 256; ++b)
          e.accepts[b] = matchCase ? b == c[1] : Fold(uint8_t(b)) == Fold(c[1]);
        e.ch = c[1];
        break;
      case '?':
        std::memset(e.accepts, 1, sizeof(e.accepts));
        break;
      case '[':
      case '!': {
        for (int k = 0; k < c[1]; ++k) {
          uint8_t s = c[2 + k];
          for (int b = 0; b < 256; ++b)
            if (matchCase ? b == s : Fold(uint8_t(b)) == Fold(s)) e.accepts[b] = true;
        }
        if (*c == '!')
          for (bool& a : e.accepts) a = !a;
        break;
      }
      default:
        break;  // '>'
    }
    c += ElementSize(c);
  }
  for (int i = 0; i < p.count;) {
    int j = i;
    while (j < p.count && p.elements[j].kind == 'c' && !p.elements[j].repeated) ++j;
    if (j - i > p.literalLength) {
      p.literalLength = j - i;
      p.literalFirst = i == 0;
      for (int k = i; k < j; ++k) p.literal[k - i] = p.elements[k].ch;
    }
    i = j > i ? j : i + 1;
  }
  return p;
}

// The first column from `from` on where the literal run occurs, or -1.
int FindLiteral(const Prepared& p, const char* text, uint16_t length, uint16_t from) {
  int n = p.literalLength;
  if (n == 0) return from;
  const auto* t = reinterpret_cast<const uint8_t*>(text);
  if (p.matchCase) {
    const void* hit =
        memmem(t + from, size_t(length > from ? length - from : 0), p.literal, size_t(n));
    return hit ? int(static_cast<const uint8_t*>(hit) - t) : -1;
  }
  uint8_t first = Fold(p.literal[0]);
  for (int c = from; c + n <= length; ++c) {
    if (Fold(t[c]) != first) continue;
    int k = 1;
    while (k < n && Fold(t[c + k]) == Fold(p.literal[k])) ++k;
    if (k == n) return c;
  }
  return -1;
}

// Fills the match table for columns lo..length and returns row 0: for each
// column the end of the match starting there, or -1.
const int32_t* MatchTable(Prepared& p, const char* text, uint16_t length, uint16_t lo) {
  size_t width = size_t(length) + 2;
  if (p.rowA.size() < width) p.rowA.resize(width);
  if (p.rowB.size() < width) p.rowB.resize(width);
  int32_t* next = p.rowA.data();
  int32_t* cur = p.rowB.data();
  for (int32_t c = lo; c <= length; ++c) next[c] = c;  // the end of the code
  const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
  for (int i = p.count - 1; i >= 0; --i) {
    const Element& e = p.elements[i];
    if (e.kind == '>') {
      for (int32_t c = lo; c < length; ++c) cur[c] = -1;
      cur[length] = next[length];
    } else if (!e.repeated) {
      cur[length] = -1;
      for (int32_t c = lo; c < length; ++c) cur[c] = e.accepts[t[c]] ? next[c + 1] : -1;
    } else {
      // best: the largest column of the run from c at which the rest matches.
      int32_t best = next[length] >= 0 ? length : -1;
      cur[length] = best >= 0 ? next[best] : -1;
      for (int32_t c = int32_t(length) - 1; c >= lo; --c) {
        if (!e.accepts[t[c]])
          best = next[c] >= 0 ? c : -1;
        else if (best < 0 && next[c] >= 0)
          best = c;
        cur[c] = best >= 0 ? next[best] : -1;
      }
    }
    std::swap(next, cur);
  }
  return next;
}

}  // namespace

int CompilePattern(const char* text, PATTERNCODE* code) {
  std::memset(code->bytes, 0, sizeof(code->bytes));
  if (text == nullptr) return 0;
  size_t length = std::strlen(text);
  const auto* s = reinterpret_cast<const uint8_t*>(text);
  int used = 0;
  int previous = -1;  // where the last element starts
  for (size_t i = 0; i < length; ++i) {
    uint8_t ch = s[i];
    int start = used;
    if (i == 0 && (ch == '%' || ch == '<')) {
      const uint8_t e[] = {'<'};
      if (!Put(code, &used, e, 1)) return 0;
    } else if (i + 1 == length && (ch == '$' || ch == '>')) {
      const uint8_t e[] = {'>'};
      if (!Put(code, &used, e, 1)) return 0;
    } else if (ch == '?') {
      const uint8_t e[] = {'?'};
      if (!Put(code, &used, e, 1)) return 0;
    } else if (ch == '*') {
      const uint8_t e[] = {'@', '?'};
      if (!Put(code, &used, e, 2)) return 0;
    } else if (ch == '[') {
      uint8_t set[256];
      int n = 0;
      size_t j = i + 1;
      bool negated = j < length && s[j] == '~';
      if (negated) ++j;
      bool closed = false;
      bool lastPlain = false;  // the last set character was typed, not escaped
      while (j < length) {
        uint8_t c = s[j];
        if (c == ']') {
          closed = true;
          break;
        }
        if (c == '\\' && j + 1 < length) {
          c = Escaped(s[j + 1]);
          j += 2;
          lastPlain = false;
        } else if (c == '-' && n > 0 && lastPlain && j + 1 < length && s[j + 1] != ']' &&
                   IsAsciiAlnum(set[n - 1]) && IsAsciiAlnum(s[j + 1]) && set[n - 1] < s[j + 1]) {
          for (int r = set[n - 1] + 1; r <= s[j + 1]; ++r) {
            if (n >= 255) return 0;
            set[n++] = uint8_t(r);
          }
          j += 2;
          lastPlain = false;
          continue;
        } else {
          ++j;
          lastPlain = true;
        }
        if (n >= 255) return 0;
        set[n++] = c;
      }
      if (!closed) return 0;
      if (used + n + 2 + 1 > kPatternCodeBytes) return 0;
      code->bytes[used++] = negated ? '!' : '[';
      code->bytes[used++] = uint8_t(n);
      std::memcpy(code->bytes + used, set, size_t(n));
      used += n;
      i = j;
    } else if (ch == '@' && i > 0) {
      if (previous < 0) return 0;
      uint8_t kind = code->bytes[previous];
      if (kind == '<' || kind == '>' || kind == '@') return 0;
      if (used + 2 > kPatternCodeBytes) return 0;
      std::memmove(code->bytes + previous + 1, code->bytes + previous, size_t(used - previous));
      code->bytes[previous] = '@';
      ++used;
      start = previous;
    } else {
      if (ch == '\\' && i + 1 < length) ch = Escaped(s[++i]);
      const uint8_t e[] = {'c', ch};
      if (!Put(code, &used, e, 2)) return 0;
    }
    previous = start;
  }
  code->bytes[used] = 0;
  return int(length);
}

int MatchPatternAt(const PATTERNCODE* code, const char* text, uint16_t length, uint16_t column,
                   bool matchCase) {
  if (column > length) return -1;
  Prepared& p = Prepare(code, matchCase);
  if (p.anchored && column != 0) return -1;
  int hit = FindLiteral(p, text, length, column);
  if (hit < 0 || (p.literalFirst && hit != column)) return -1;
  return MatchTable(p, text, length, column)[column];
}

int SearchTextForward(const PATTERNCODE* code, const char* text, uint16_t length, uint16_t column,
                      bool matchCase, bool lastLine, uint16_t* start) {
  if (column > length) return -1;
  Prepared& p = Prepare(code, matchCase);
  if (p.anchored && column != 0) return -1;
  int hit = FindLiteral(p, text, length, column);
  if (hit < 0) return -1;
  // A pattern that opens with its literal run starts where the run does.
  uint16_t lo = p.literalFirst ? uint16_t(hit) : column;
  if (p.anchored && lo != 0) return -1;
  const int32_t* row = MatchTable(p, text, length, lo);
  uint16_t last = p.anchored ? 0 : length;
  for (uint32_t c = lo; c <= last; ++c) {
    if (row[c] < 0) continue;
    if (row[c] == int32_t(c) && c == length && lastLine) continue;
    *start = uint16_t(c);
    return row[c] - int32_t(c);
  }
  return -1;
}

int SearchTextBackward(const PATTERNCODE* code, const char* text, uint16_t length, uint16_t column,
                       bool matchCase, uint16_t* start) {
  Prepared& p = Prepare(code, matchCase);
  if (column > length) column = length;
  if (FindLiteral(p, text, length, 0) < 0) return -1;
  const int32_t* row = MatchTable(p, text, length, 0);
  for (int32_t c = p.anchored ? 0 : column; c >= 0; --c) {
    if (row[c] < 0) continue;
    *start = uint16_t(c);
    return row[c] - c;
  }
  return -1;
}

bool SearchLineForward(const PATTERNCODE* code, LINERECORD* line, uint16_t column,
                       PATTERNMATCH* match) {
  if (line == nullptr) return false;
  uint16_t start = 0;
  int n = SearchTextForward(code, line->text, line->textLength, column, App().find.matchCase != 0,
                            line->next == nullptr, &start);
  if (n < 0) return false;
  *match = {line, start, uint16_t(n)};
  return true;
}

bool SearchLineBackward(const PATTERNCODE* code, LINERECORD* line, uint16_t column,
                        PATTERNMATCH* match) {
  if (line == nullptr) return false;
  uint16_t start = 0;
  int n = SearchTextBackward(code, line->text, line->textLength, column, App().find.matchCase != 0,
                             &start);
  if (n < 0) return false;
  *match = {line, start, uint16_t(n)};
  return true;
}

void SelectMatch(VIEWRECORD* view, const PATTERNMATCH& match, uint16_t dirty) {
  if (view == nullptr || match.line == nullptr) return;
  view->cursorLine = match.line;
  view->cursorColumn = match.column;
  StartBlockMark(view, true);
  view->cursorColumn = uint16_t(match.column + match.length);
  RefreshViewFields(view);
  view->dirty |= dirty;
}

int PatternSearch(const char* pattern) {
  PATTERNCODE code;
  if (!CompilePattern(pattern, &code)) return -1;
  VIEWRECORD* v = App().currentView;
  if (v == nullptr || v->cursorLine == nullptr) return 0;
  PATTERNMATCH m{};
  if (!App().find.backwards) {
    uint16_t column = v->cursorColumn;
    for (LINERECORD* line = v->cursorLine; line; line = line->next, column = 0)
      if (SearchLineForward(&code, line, column, &m)) break;
  } else {
    uint16_t column = v->cursorColumn;
    for (LINERECORD* line = v->cursorLine; line; line = line->previous) {
      if (SearchLineBackward(&code, line, column, &m)) break;
      if (line->previous) column = line->previous->textLength;
    }
  }
  if (m.line == nullptr) return 0;
  SelectMatch(v, m, 0x2A);
  return 1;
}
