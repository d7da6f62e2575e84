// Search patterns: the language by a table of cases, the matcher against a
// plain backtracking reference on random patterns and lines, and the
// document search in a running editor.
#include <random>

#include "editor_fixture.h"

using editor_test::Editor;
using editor_test::SetLines;

namespace {

// Each pattern goes as text through CompilePattern into a PATTERNCODE, and the search functions
// run that code over one line, returning the match length, or -1 for no match, with the start
// column in an output argument. The table drives that path with fixed cases, and the compile test
// looks at the code bytes themselves. The reference matcher interprets the same bytes by plain
// recursion, so the random test checks matching and not compiling. PatternSearch is then run
// inside a started editor, where a match shows up as cursor, mark and dirty bits. A last test,
// apart from searching, shortens a path to a pixel width.
struct PatternCase {
  const char* pattern;
  const char* line;
  bool matchCase;
  int start;  // -1: no match
  int length;
};

// Forward search from column 0 in a line that is not the last.
const PatternCase kPatterns[] = {
    {"abc", "xxabcabc", true, 2, 3},
    {"a*b", "a1b2b3", true, 0, 5},  // as long as possible: the last b
    {"a*b", "b a", true, -1, 0},
    {"a?c", "abc", true, 0, 3},
    {"a?c", "ac", true, -1, 0},
    {"%ab", "ab ab", true, 0, 2},
    {"%ab", "xab", true, -1, 0},
    {"<ab", "xab", true, -1, 0},
    {"ab$", "ab ab", true, 3, 2},
    {"ab>", "abx", true, -1, 0},
    {"a$b", "xa$b", true, 1, 3},  // "$" in the middle is a character
    {"a%", "ba%", true, 1, 2},
    {"[~0-9]", "12a3", true, 2, 1},
    {"[~0-9]", "123", true, -1, 0},
    {"[a-]", "x-", true, 1, 1},
    {"[a-]", "xa", true, 1, 1},
    {"[-a]", "x-", true, 1, 1},
    {"[c-a]", "b-", true, 1, 1},  // descending: c, -, a only
    {"[c-a]", "bc", true, 1, 1},
    {"[c-a]", "ba", true, 1, 1},
    {"[c-a]", "bbb", true, -1, 0},
    {"[.-a]", "-", true, 0, 1},  // not both letters or digits
    {"[0-9]@x", "ab12x", true, 2, 3},
    {"a@b", "xaaab", true, 1, 4},
    {"a@b", "xb", true, 1, 1},
    {"[A-C]", "xb", false, 1, 1},
    {"[A-C]", "xb", true, -1, 0},
    {"[~A-C]", "bd", false, 1, 1},
    {"ABC", "xabc", false, 1, 3},
    {"abc", "xABC", true, -1, 0},
    {"\xC9", "\xE9", false, -1, 0},  // accented letters compare exactly
    {"\\t", "a\tb", true, 1, 1},
    {"\\[", "a[b", true, 1, 1},
    {"\\f", "a\fb", true, 1, 1},
    {"[\\]]", "a]", true, 1, 1},
    {"[\\t]", "a\t", true, 1, 1},
    {"\\*", "ab*", true, 2, 1},
    {"a\\", "a\\", true, 0, 2},  // a backslash at the end is itself
    {"@a", "x@a", true, 1, 2},   // "@" first is a character
    {"*", "abc", true, 0, 3},
    {"*", "", true, 0, 0},
    {"$", "abc", true, 3, 0},
    {"x@", "abc", true, 0, 0},
    {"?@c", "abcbc", true, 0, 5},
    {"*a*a*a*b", "xaxaxab", true, 0, 7},
    {"*a*a*a*b", "xaxab", true, -1, 0},
};

void PrintTo(const PatternCase& c, std::ostream* os) {
  *os << '"' << c.pattern << "\" in \"" << c.line << '"';
}

class Patterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Patterns, FindTheLeftmostGreedyMatch) {
  const PatternCase& c = GetParam();
  PATTERNCODE code;
  // A return of 0 means the pattern did not compile, and the search below needs a finished code.
  ASSERT_NE(CompilePattern(c.pattern, &code), 0);
  uint16_t start = 0;
  std::string line = c.line;
  int n =
      SearchTextForward(&code, line.data(), uint16_t(line.size()), 0, c.matchCase, false, &start);
  // The length column has no meaning when no match is expected, and `start` is left unchecked too.
  if (c.start < 0) {
    EXPECT_EQ(n, -1);
  } else {
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(n, c.length);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Patterns, ::testing::ValuesIn(kPatterns));

// The return value counts pattern characters, not code bytes: "%a*$" gives 4 although its code has
// six bytes. A repeat sign follows its element in the pattern but comes before it in the code, so
// "a@" becomes "@ca", and "*" becomes "@?".
TEST(Compile, GivesTheDocumentedCodeAndFailsOnBadPatterns) {
  struct {
    const char* pattern;
    std::string code;  // "" : the compilation fails
  } cases[] = {
      {"%a*$", std::string("<ca@?>")},
      {"[~a-c]", std::string("!\x03"
                             "abc")},
      {"[b-]", std::string("[\x02"
                           "b-")},
      {"a@", std::string("@ca")},
      {"[ab]@", std::string("@[\x02"
                            "ab")},
      {"[ab", ""},
      {"[", ""},
      {"%@", ""},
      {"*@", ""},
      {"a@@", ""},
  };
  for (const auto& c : cases) {
    PATTERNCODE code;
    int n = CompilePattern(c.pattern, &code);
    if (c.code.empty()) {
      EXPECT_EQ(n, 0) << c.pattern;
    } else {
      EXPECT_EQ(n, int(std::strlen(c.pattern))) << c.pattern;
      EXPECT_EQ(std::string(reinterpret_cast<char*>(code.bytes)), c.code) << c.pattern;
    }
  }
  PATTERNCODE code;
  // Each literal takes two bytes, so 127 of them and the closing zero byte make 255.
  EXPECT_EQ(CompilePattern(std::string(127, 'a').c_str(), &code), 127);
  // 256 code bytes and the zero byte do not fit.
  EXPECT_EQ(CompilePattern(std::string(128, 'a').c_str(), &code), 0);
  // A set takes n + 2 bytes: 254 set characters and the zero byte do not fit.
  std::string big = "[" + std::string(254, 'x') + "]";
  // The x is stored 254 times: repeated characters of a set are not merged, or this pattern would
  // be short enough to compile.
  EXPECT_EQ(CompilePattern(big.c_str(), &code), 0);
  big = "[" + std::string(253, 'x') + "]";
  // 253 characters, the two leading bytes and the zero byte make exactly 256, the largest code
  // that fits.
  EXPECT_NE(CompilePattern(big.c_str(), &code), 0);
}

// ---- the reference: the backtracking matcher as written, on the code bytes
int Size(const uint8_t* p) {
  // Gives the bytes taken by the one element at `p`, so that the caller can step to the next. A
  // set "[" with count 2 takes 4 bytes, and a repeat takes one more than the element it holds, so
  // "@ca" takes 3.
  switch (*p) {
    case 0:
      return 0;
    case 'c':
      return 2;
    case '[':
    case '!':
      return p[1] + 2;
    case '@':
      return 1 + Size(p + 1);
    default:
      return 1;
  }
}
// Folds A to Z only, so that accented bytes compare exactly even when case is ignored, as the
// table expects for \xC9 and \xE9.
uint8_t Low(uint8_t c) { return c >= 'A' && c <= 'Z' ? uint8_t(c + 32) : c; }
// Tests one character against one element that consumes a character. Anchors and repeats are
// handled by RefRest before it gets here.
bool One(const uint8_t* p, uint8_t ch, bool mc) {
  auto eq = [&](uint8_t a) { return mc ? a == ch : Low(a) == Low(ch); };
  switch (*p) {
    case '?':
      return true;
    case 'c':
      return eq(p[1]);
    case '[':
    case '!': {
      bool in = false;
      // Ranges were already spelled out by the compiler, so a plain walk over the counted
      // characters is enough. Case folding applies before the negation: "[~A-C]" without case
      // rejects b.
      for (int k = 0; k < p[1]; ++k) in = in || eq(p[2 + k]);
      return *p == '[' ? in : !in;
    }
  }
  return false;
}
// Returns the end column of a match of the remaining code from column `c`, or -1. The column is
// the whole state, so a failed attempt needs nothing undone.
int RefRest(const uint8_t* p, const std::string& t, int c, bool mc) {
  int len = int(t.size());
  if (*p == 0) return c;
  if (*p == '>') return c == len ? RefRest(p + 1, t, c, mc) : -1;
  if (c > len) return -1;
  if (*p == '@') {
    const uint8_t* e = p + 1;
    int r = 0;
    while (c + r < len && One(e, uint8_t(t[c + r]), mc)) ++r;
    // Trying the longest run first makes the result greedy. For "a*b" on "a1b2b3" the star can
    // take 5 characters from column 1; 5 and 4 fail, and 3 leaves the b at column 4, which gives
    // the end 5.
    for (int k = r; k >= 0; --k) {
      int end = RefRest(e + Size(e), t, c + k, mc);
      if (end >= 0) return end;
    }
    return -1;
  }
  if (c < len && One(p, uint8_t(t[c]), mc)) return RefRest(p + Size(p), t, c + 1, mc);
  return -1;
}
int RefMatch(const PATTERNCODE& code, const std::string& t, int c, bool mc) {
  const uint8_t* p = code.bytes;
  // The start anchor is tested here once and then skipped, because RefRest has no case for it.
  if (*p == '<') {
    if (c != 0) return -1;
    ++p;
  }
  return RefRest(p, t, c, mc);
}

TEST(Matcher, AgreesWithTheBacktrackingReference) {
  // The fixed seed repeats the same patterns and lines on each run, so a failure can be
  // reproduced.
  std::mt19937 rng(12345);
  const char* pieces[] = {"a", "b", "A", "?", "*", "@", "[ab]", "[~a]", "[A-B]", "\\t", "-"};
  const char lineChars[] = {'a', 'b', 'A', 'B', '\t', '-'};
  int compared = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string pattern;
    if (rng() % 5 == 0) pattern += '%';
    int pieceCount = 1 + int(rng() % 6);
    for (int k = 0; k < pieceCount; ++k) pattern += pieces[rng() % std::size(pieces)];
    if (rng() % 5 == 0) pattern += '$';
    PATTERNCODE code;
    // Random joining also yields patterns that do not compile, such as "*@", and these are passed
    // over.
    if (!CompilePattern(pattern.c_str(), &code)) continue;
    for (int l = 0; l < 4; ++l) {
      std::string line;
      int length = int(rng() % 12);
      for (int k = 0; k < length; ++k) line += lineChars[rng() % std::size(lineChars)];
      bool mc = rng() % 2;
      bool last = rng() % 2;
      // The range goes one column past the end of the line, where neither side may find a match.
      for (int col = 0; col <= length + 1; ++col) {
        ASSERT_EQ(MatchPatternAt(&code, line.data(), uint16_t(length), uint16_t(col), mc),
                  RefMatch(code, line, col, mc))
            << pattern << " / " << line << " at " << col;
        // Forward: leftmost start from col; an empty match at the end of a
        // last line does not count.
        int refStart = -1, refLength = -1;
        // An anchored pattern gets a single try at `col`, and RefMatch accepts it there only when
        // that is column 0.
        for (int s = col; s <= length && (s == col || code.bytes[0] != '<'); ++s) {
          int end = RefMatch(code, line, s, mc);
          if (end < 0 || (end == s && s == length && last)) continue;
          refStart = s;
          refLength = end - s;
          break;
        }
        uint16_t start = 0;
        int n = SearchTextForward(&code, line.data(), uint16_t(length), uint16_t(col), mc, last,
                                  &start);
        // With no match both lengths are -1, so this one comparison covers failure as well as
        // success.
        ASSERT_EQ(n, refLength) << pattern << " / " << line << " from " << col;
        if (n >= 0) {
          ASSERT_EQ(start, refStart) << pattern << " / " << line;
        }
        // Backward: the first match going down from col.
        refStart = refLength = -1;
        // A start column past the end is brought back to the end first. There is no last-line rule
        // in this direction, so an empty match at the end counts.
        for (int s = std::min(col, length); s >= 0; --s) {
          int end = RefMatch(code, line, s, mc);
          if (end < 0) continue;
          refStart = s;
          refLength = end - s;
          break;
        }
        n = SearchTextBackward(&code, line.data(), uint16_t(length), uint16_t(col), mc, &start);
        ASSERT_EQ(n, refLength) << pattern << " / " << line << " back from " << col;
        if (n >= 0) {
          ASSERT_EQ(start, refStart) << pattern << " / " << line;
        }
        ++compared;
      }
    }
  }
  // Guards against a generator whose patterns nearly all fail to compile, which would let the test
  // pass with little compared.
  EXPECT_GT(compared, 10000);
}

TEST(Matcher, StarsOnALongLineStayFast) {
  // The reference would backtrack for ever here; the table answers at once.
  std::string line(30000, 'a');
  PATTERNCODE code;
  ASSERT_NE(CompilePattern("*a*a*a*a*a*b", &code), 0);
  uint16_t start = 0;
  EXPECT_EQ(SearchTextForward(&code, line.data(), uint16_t(line.size()), 0, true, false, &start),
            -1);
  // With the b in place the first star can start at column 0, so the match is the whole line.
  line.back() = 'b';
  EXPECT_EQ(SearchTextForward(&code, line.data(), uint16_t(line.size()), 0, true, false, &start),
            30000);
}

TEST(DocumentSearch, MovesToTheMatchInEitherDirectionAndSkipsTheEmptyEnd) {
  Editor e;
  e.Start();
  e.In([] {
    EditorState& a = App();
    SetLines({"one two", "three two", "four"});
    VIEWRECORD* v = a.currentView;
    ASSERT_NE(v, nullptr);
    a.find.matchCase = 1;
    a.find.backwards = 0;
    v->cursorLine = v->cursorLine->next;
    // The "two" of this line starts at column 6, already behind the cursor, and the last line has
    // no match. The result 0 also shows that the search does not wrap round to the first line.
    v->cursorColumn = 7;
    EXPECT_EQ(PatternSearch("t?o"), 0);  // none after the cursor
    EXPECT_EQ(uint32_t(v->cursorLine->index), 1u);
    EXPECT_EQ(v->cursorColumn, 7);
    EXPECT_FALSE(v->blockMarked);
    v->cursorColumn = 0;
    EXPECT_EQ(PatternSearch("t?o"), 1);
    EXPECT_EQ(uint32_t(v->cursorLine->index), 1u);
    // The match is columns 6 to 8: the mark goes to its start and the cursor just behind its end.
    EXPECT_EQ(v->markColumn, 6);
    EXPECT_EQ(v->cursorColumn, 9);
    EXPECT_TRUE(v->blockMarked);
    // All three bits of 0x2A must be set; other bits may be set as well.
    EXPECT_EQ(v->dirty & 0x2A, 0x2A);
    a.find.backwards = 1;
    // Nothing starts at column 5 or before it on this line, so the search goes on to the line
    // above.
    v->cursorColumn = 5;
    EXPECT_EQ(PatternSearch("t?o"), 1);
    EXPECT_EQ(uint32_t(v->cursorLine->index), 0u);
    EXPECT_EQ(v->markColumn, 4);
    // An empty match at the end of the last line is not reported.
    a.find.backwards = 0;
    v->cursorLine = v->cursorLine->next->next;
    v->cursorColumn = 4;
    EXPECT_EQ(PatternSearch("$"), 0);
    // A pattern that does not compile gives -1, which keeps it apart from 0 for no match.
    EXPECT_EQ(PatternSearch("[ab"), -1);
  });
}

TEST(PathShortening, KeepsTheHeadAndTheLongestTailThatFits) {
  Editor e;
  e.Start();
  e.In([] {
    HDC dc = GetDC(App().frame);
    // The low word of the extent is the width. Measuring with the same DC that ShortenPath gets
    // makes the cases hold for whatever font it has.
    auto width = [&](const char* text) {
      return int(LOWORD(GetTextExtent(dc, text, int(std::strlen(text)))));
    };
    const char* path = "C:\\DIR\\SUB\\NAME.TXT";
    struct {
      int width;
      const char* shown;
    } cases[] = {
        {width(path), path},
        {width("C:\\...\\SUB\\NAME.TXT"), "C:\\...\\SUB\\NAME.TXT"},
        {width("C:\\...\\SUB\\NAME.TXT") - 1, "C:\\...\\NAME.TXT"},
        {width("C:\\..."), "C:\\..."},
        {width("C:\\...") - 1, ""},
    };
    // The limit is inclusive: a text exactly as wide as the space is kept, and one pixel less
    // drops the next directory. When even the head with its dots is too wide, the result is empty.
    for (const auto& c : cases) {
      char out[128];
      ShortenPath(dc, path, c.width, out, sizeof(out));
      EXPECT_STREQ(out, c.shown) << c.width;
    }
    ReleaseDC(App().frame, dc);
  });
}

}  // namespace
