// Words, items and lines of a text, counted from 1. Words are runs of
// characters that Windows counts as alphanumeric; items are separated by
// a delimiter set (comma and carriage return by default, a CR LF pair
// being one delimiter); a carriage return ends a line and a line feed
// right after it belongs to that line end.
#include <cstring>

#include "runtime.h"

namespace {

const char kDefaultDelimiters[] = ",\r";

// A stretch [from, to) of the text.
struct Span {
  size_t from = 0;
  size_t to = 0;
};

void ReturnSpan(RunContext* c, const ArgText& t, Span s) {
  SetArgString(c, 0, NewTextOrFail(c, t.text + s.from, s.to - s.from, 1));
}

// The separators of a text: items' delimiters or lines' ends, each one
// character of the set, or a CR LF pair when CR is in it.
struct Separators {
  const char* text;
  size_t length;
  const char* set;
  size_t setLength;

  // The length of the separator at `at` (0: none).
  size_t At(size_t at) const {
    bool isSeparator = std::memchr(set, text[at], setLength) != nullptr;
    if (!isSeparator) return 0;
    if (text[at] == '\r' && at + 1 < length && text[at + 1] == '\n') return 2;
    return 1;
  }
  // Finds separator number k (from 1): its start and length; false when
  // the text has fewer.
  bool Find(int32_t k, size_t* start, size_t* width) const {
    for (size_t i = 0; i < length;) {
      size_t w = At(i);
      if (w == 0) {
        ++i;
        continue;
      }
      if (--k == 0) {
        *start = i;
        *width = w;
        return true;
      }
      i += w;
    }
    return false;
  }
  int32_t Count() const {
    int32_t n = 0;
    for (size_t i = 0; i < length;) {
      size_t w = At(i);
      if (w != 0) ++n;
      i += w != 0 ? w : 1;
    }
    return n;
  }
  // Pieces first..last: from the start of piece first to the separator
  // that ends piece last (or the text's end); empty when piece first does
  // not exist.
  Span Range(int32_t first, int32_t last) const {
    Span s;
    size_t start, width;
    if (first < 1 || last < first) return s;
    if (first > 1) {
      if (!Find(first - 1, &start, &width)) return s;
      s.from = start + width;
    }
    s.to = Find(last, &start, &width) ? start : length;
    return s;
  }
};

// The delimiters of ItemCount and ItemRange: the argument when the call
// has it, else the default.
Separators ItemSeparators(const ArgText& t, const ArgText* delimiters) {
  if (delimiters != nullptr) return {t.text, t.length, delimiters->text, delimiters->length};
  return {t.text, t.length, kDefaultDelimiters, sizeof(kDefaultDelimiters) - 1};
}

Separators LineEnds(const ArgText& t) { return {t.text, t.length, "\r", 1}; }

void ItemCount(RunContext* c) {
  ArgText t(c, 1);
  int32_t n = 0;
  if (GetArgWord(c, -1) >= 2) {
    ArgText delimiters(c, 2);
    n = ItemSeparators(t, &delimiters).Count();
  } else {
    n = ItemSeparators(t, nullptr).Count();
  }
  SetArgWord(c, 0, t.length == 0 ? 0 : WORD(n + 1));
}

void ItemRange(RunContext* c) {
  DWORD count = GetArgWord(c, -1);
  ArgText t(c, 1);
  int32_t first = GetArgInt(c, 2);
  int32_t last = count >= 3 ? GetArgInt(c, 3) : first;
  if (count >= 4) {
    ArgText delimiters(c, 4);
    ReturnSpan(c, t, ItemSeparators(t, &delimiters).Range(first, last));
  } else {
    ReturnSpan(c, t, ItemSeparators(t, nullptr).Range(first, last));
  }
}

void LineCount(RunContext* c) {
  ArgText t(c, 1);
  Separators ends = LineEnds(t);
  int32_t n = ends.Count();
  // A line end at the very end of the text starts no line.
  size_t start, width;
  if (n > 0 && ends.Find(n, &start, &width) && start + width == t.length) --n;
  SetArgWord(c, 0, t.length == 0 ? 0 : WORD(n + 1));
}

void LineRange(RunContext* c) {
  ArgText t(c, 1);
  int32_t first = GetArgInt(c, 2);
  int32_t last = GetArgWord(c, -1) >= 3 ? GetArgInt(c, 3) : first;
  ReturnSpan(c, t, LineEnds(t).Range(first, last));
}

// ---- words ------------------------------------------------------------------------

bool IsWordChar(char ch) { return IsCharAlphaNumeric(ch) != 0; }

// Word k (from 1): its span; false when the text has fewer words.
bool FindWord(const ArgText& t, int32_t k, Span* word) {
  for (size_t i = 0; i < t.length;) {
    if (!IsWordChar(t.text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < t.length && IsWordChar(t.text[j])) ++j;
    if (--k == 0) {
      *word = {i, j};
      return true;
    }
    i = j;
  }
  return false;
}

void WordCount(RunContext* c) {
  ArgText t(c, 1);
  int32_t n = 0;
  for (size_t i = 0; i < t.length; ++i)
    if (IsWordChar(t.text[i]) && (i == 0 || !IsWordChar(t.text[i - 1]))) ++n;
  SetArgWord(c, 0, WORD(n));
}

void WordRange(RunContext* c) {
  ArgText t(c, 1);
  int32_t first = GetArgInt(c, 2);
  int32_t last = GetArgWord(c, -1) >= 3 ? GetArgInt(c, 3) : first;
  if (first < 1) RaiseRuntimeError(c, 310, 310);
  Span s, w;
  if (last >= first && FindWord(t, first, &w)) {
    s.from = w.from;
    s.to = FindWord(t, last, &w) ? w.to : t.length;
  }
  ReturnSpan(c, t, s);
}

}  // namespace

void FillItemBuiltins(BUILTINPROC* t) {
  t[115] = WordCount;
  t[116] = ItemCount;
  t[117] = LineCount;
  t[118] = WordRange;
  t[119] = ItemRange;
  t[120] = LineRange;
}
