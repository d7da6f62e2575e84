// The text functions, words, items and lines: their results, their errors
// (310 for a bad count or start, 307 for a bad code or an empty text), the
// substring assignment in place and on a constant, and a raise that a
// script traps.
#include <string>
#include <vector>

#include "builtin_fixture.h"

using namespace rtest;

namespace {

// One call and what it must give. `isText` picks whether RunTable compares `text` or `integer`;
// with a nonzero `error` it looks at neither.
struct Case {
  const char* name;
  uint16_t number;
  std::vector<Arg> args;
  std::string text;  // the expected string, or
  int integer;       // the expected integer when `text` is unused
  int16_t error;
  bool isText = true;
};

Case T(const char* name, uint16_t n, std::vector<Arg> a, std::string text) {
  return {name, n, std::move(a), std::move(text), 0, 0, true};
}
Case I(const char* name, uint16_t n, std::vector<Arg> a, int v) {
  return {name, n, std::move(a), "", v, 0, false};
}
Case E(const char* name, uint16_t n, std::vector<Arg> a, int16_t error) {
  return {name, n, std::move(a), "", 0, error, false};
}

// The explicit length keeps NULs inside the bytes; building the string from the literal alone
// would stop at the first one.
std::string S(const char* bytes, size_t n) { return std::string(bytes, n); }

// The whole table runs inside one run context, so an error in one row must leave the context
// usable for the rows after it.
void RunTable(const std::vector<Case>& cases) {
  InRun([&](RunContext* c, const Image&) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      Outcome o = CallRuntimeBuiltin(c, k.number, k.args);
      EXPECT_EQ(o.error, k.error);
      if (k.error != 0) {
        // A trappable error carries its own number as the code. A fatal one has code 1 instead, as
        // OutOfMemory below expects.
        EXPECT_EQ(o.code, k.error) << "trappable";
      } else if (k.isText) {
        EXPECT_EQ(o.Text(), k.text);
      } else {
        EXPECT_EQ(o.Integer(), k.integer);
      }
    }
  });
}

// Positions count from 1, and a start just past the end gives an empty text, not an error: 4 in
// "abc". A count of -1 is an error for left, right, spaces and repeat, but mid reads it as 65535
// and cuts it to what is left.
TEST(RuntimeText, CutPadAndCaseTable) {
  // Character codes are treated in two ways: repeat char takes the low byte, so 0x141 becomes
  // 0x41, "A", while char text refuses 256 and -1. The upper case row splits its literals because
  // a hex escape would otherwise take the following "b" as another digit.
  RunTable({
      I("length", 80, {Text("abc")}, 3),
      I("length with a NUL", 80, {Text(S("a\0b", 3))}, 3),
      E("a handle that names no string", 80, {Handle(0x7FF1)}, 1),
      T("mid from 4 of abc", 79, {Text("abc"), Int(4)}, ""),
      T("mid from 2 count 1", 79, {Text("abc"), Int(2), Int(1)}, "b"),
      T("mid to the end", 79, {Text("abc"), Int(2)}, "bc"),
      T("mid count is unsigned", 79, {Text("abc"), Int(1), Int(-1)}, "abc"),
      T("mid keeps NULs", 79, {Text(S("a\0bc", 4)), Int(2), Int(2)}, S("\0b", 2)),
      E("mid from 0", 79, {Text("abc"), Int(0)}, 310),
      E("mid from -1", 79, {Text("abc"), Int(-1)}, 310),
      T("left 2", 92, {Text("abc"), Int(2)}, "ab"),
      T("left more than all", 92, {Text("abc"), Int(5)}, "abc"),
      E("left -1", 92, {Text("abc"), Int(-1)}, 310),
      T("right 2", 93, {Text("abc"), Int(2)}, "bc"),
      T("right more than all", 93, {Text("abc"), Int(9)}, "abc"),
      E("right -1", 93, {Text("abc"), Int(-1)}, 310),
      T("trim right", 85, {Text("  a b  ")}, "  a b"),
      T("trim left", 94, {Text("  a b  ")}, "a b  "),
      T("trim both", 277, {Text("  a b  ")}, "a b"),
      T("trim both of blanks", 277, {Text("   ")}, ""),
      T("only blanks are trimmed", 85, {Text("a\t")}, "a\t"),
      T("spaces 3", 86, {Int(3)}, "   "),
      T("spaces 0", 86, {Int(0)}, ""),
      E("spaces -1", 86, {Int(-1)}, 310),
      T("repeat char uses the low byte", 96, {Int(3), Int(0x141)}, "AAA"),
      E("repeat char -1", 96, {Int(-1), Int(65)}, 310),
      T("repeat text takes the first character", 144, {Int(2), Text("xy")}, "xx"),
      E("repeat text of nothing", 144, {Int(2), Text("")}, 307),
      E("repeat text -1", 144, {Int(-1), Text("x")}, 310),
      I("char code is unsigned", 87, {Text("\xE9")}, 0xE9),
      E("char code of nothing", 87, {Text("")}, 310),
      T("char text", 88, {Int(65)}, "A"),
      T("char text of 0", 88, {Int(0)}, S("\0", 1)),
      E("char text of 256", 88, {Int(256)}, 307),
      E("char text of -1", 88, {Int(-1)}, 307),
      T("lower case past a NUL", 90, {Text(S("AbC\0D\xC4", 6))}, S("abc\0d\xE4", 6)),
      T("upper case of ANSI letters", 91,
        {Text("\xE4"
              "b\xE9")},
        "\xC4"
        "B\xC9"),
  });
}

// A find answers a position from 1, or 0 for no match. With a start, the position still counts
// from the beginning of the text: "bc" from 3 in "abcabc" is 5. An empty pattern matches at the
// start itself up to length + 1, so in "abc" 4 gives 4 and 5 gives 0.
TEST(RuntimeText, SearchAndCompareTable) {
  // Built-in 278 orders by words, not bytes: "a" comes before "B", although its byte is larger
  // (0x61 against 0x42). CompareStrings, tested with the string heap, orders by bytes and would
  // answer the opposite.
  RunTable({
      I("find", 142, {Text("abcabc"), Text("bc")}, 2),
      I("find nothing", 142, {Text("abc"), Text("x")}, 0),
      I("find the empty pattern", 142, {Text("abc"), Text("")}, 1),
      I("find the empty pattern in nothing", 142, {Text(""), Text("")}, 1),
      I("find past a NUL", 142, {Text(S("a\0b", 3)), Text("b")}, 3),
      I("find from 3", 97, {Int(3), Text("abcabc"), Text("bc")}, 5),
      I("find from past the match", 97, {Int(7), Text("abcabc"), Text("c")}, 0),
      I("empty pattern just past the end", 97, {Int(4), Text("abc"), Text("")}, 4),
      I("empty pattern beyond the end", 97, {Int(5), Text("abc"), Text("")}, 0),
      E("find from 0", 97, {Int(0), Text("abc"), Text("a")}, 310),
      E("find from -2", 97, {Int(-2), Text("abc"), Text("a")}, 310),
      I("compare below", 278, {Text("a"), Text("b")}, -1),
      I("compare above", 278, {Text("b"), Text("a")}, 1),
      I("compare in word order, not bytes", 278, {Text("a"), Text("B")}, -1),
      I("lower case sorts first", 278, {Text("abc"), Text("ABC")}, -1),
      I("compare without case", 278, {Text("abc"), Text("ABC"), Int(1)}, 0),
      E("compare mode 2", 278, {Text("a"), Text("b"), Int(2)}, 310),
  });
}

// The three families differ at the edges. Number 0 raises 310 for words but gives an empty text
// for items and lines. A closing delimiter starts one more item, so "a," has two, while a closing
// CR LF starts no further line.
TEST(RuntimeText, WordsItemsAndLinesTable) {
  // A range keeps the delimiters between its parts as they stood: words 2 to 3 of "one, two;
  // three" are "two; three". A last number beyond the text runs to its end, and for words that
  // includes the trailing blanks. A given delimiter set replaces the default one, so with ";" the
  // comma in "c,d" is ordinary text.
  RunTable({
      I("words", 115, {Text("one, two; three")}, 3),
      I("no words", 115, {Text(" ,; ")}, 0),
      I("ANSI letters make words", 115, {Text("d\xE9j\xE0 vu")}, 2),
      T("words 2 to 3", 118, {Text("one, two; three"), Int(2), Int(3)}, "two; three"),
      T("word 1", 118, {Text("one, two"), Int(1)}, "one"),
      T("word 2 of one word", 118, {Text("one "), Int(2)}, ""),
      T("last word beyond the text", 118, {Text("one two  "), Int(1), Int(5)}, "one two  "),
      T("last below first", 118, {Text("a b"), Int(2), Int(1)}, ""),
      E("word 0", 118, {Text("a b"), Int(0)}, 310),
      I("items of nothing", 116, {Text("")}, 0),
      I("items a,b", 116, {Text("a,b")}, 2),
      I("items of two lines", 116, {Text("a\r\nb")}, 2),
      I("an empty last item", 116, {Text("a,")}, 2),
      I("items by a given set", 116, {Text("a;b,c"), Text(";")}, 2),
      T("item 2", 119, {Text("a,b,c"), Int(2)}, "b"),
      T("items 2 to 3", 119, {Text("a,b,c"), Int(2), Int(3)}, "b,c"),
      T("items 1 to 2", 119, {Text("a,b,c"), Int(1), Int(2)}, "a,b"),
      T("items 2 to beyond", 119, {Text("a,b,c"), Int(2), Int(9)}, "b,c"),
      T("item 4", 119, {Text("a,b,c"), Int(4)}, ""),
      T("item 0", 119, {Text("a,b,c"), Int(0)}, ""),
      T("item -1", 119, {Text("a,b,c"), Int(-1)}, ""),
      T("items 3 to 2", 119, {Text("a,b,c"), Int(3), Int(2)}, ""),
      T("CR LF is one delimiter", 119, {Text("a\r\nb\r\nc"), Int(2), Int(3)}, "b\r\nc"),
      T("items by a given set", 119, {Text("a;b;c,d"), Int(2), Int(3), Text(";")}, "b;c,d"),
      I("lines of nothing", 117, {Text("")}, 0),
      I("one line", 117, {Text("a")}, 1),
      I("two lines", 117, {Text("a\r\nb")}, 2),
      I("a final line end starts no line", 117, {Text("a\r\nb\r\n")}, 2),
      I("a line feed alone ends no line", 117, {Text("a\nb")}, 1),
      I("empty lines count", 117, {Text("\r\n\r\n")}, 2),
      T("line 2", 120, {Text("a\r\nb\r\nc"), Int(2)}, "b"),
      T("lines 1 to 2", 120, {Text("a\r\nb\r\nc"), Int(1), Int(2)}, "a\r\nb"),
      T("lines 2 to beyond", 120, {Text("a\r\nb"), Int(2), Int(5)}, "b"),
      T("line 4", 120, {Text("a\r\nb\r\nc"), Int(4)}, ""),
      T("line 0", 120, {Text("a\r\nb"), Int(0)}, ""),
      T("lines 3 to 2", 120, {Text("a\r\nb\r\nc"), Int(3), Int(2)}, ""),
  });
}

// MidAssign overwrites in place and never changes the length; a constant
// target is changed in a copy that the variable takes.
TEST(RuntimeText, MidAssign) {
  // This local type hides the file's Case, since the result to check here is the changed first
  // argument and not a returned value.
  struct Case {
    const char* name;
    std::vector<Arg> args;  // target, start, source [, count]
    const char* after;
    int16_t error;
  };
  // The source is cut to the room from the start on: "vwxyz" at 2 in "abc" has two places and
  // gives "avw". In the same way "abcd" at 2 in "abcd" puts three characters after the first and
  // gives "aabc". An empty source or target is accepted before the start is checked, so start 9
  // with "" is no error, while start 4 with "x" is.
  const Case cases[] = {
      {"past the end is cut", {Text("abc"), Int(2), Text("vwxyz")}, "avw", 0},
      {"at most count", {Text("abc"), Int(2), Text("vwxyz"), Int(1)}, "avc", 0},
      {"from the start", {Text("abc"), Int(1), Text("x")}, "xbc", 0},
      {"itself, shifted", {Text("abcd"), Int(2), Text("abcd")}, "aabc", 0},
      {"an empty source does nothing", {Text("abc"), Int(9), Text("")}, "abc", 0},
      {"an empty target does nothing", {Text(""), Int(1), Text("x")}, "", 0},
      {"start 0", {Text("abc"), Int(0), Text("x")}, "abc", 310},
      {"start past the end", {Text("abc"), Int(4), Text("x")}, "abc", 310},
  };
  InRun(
      [&](RunContext* c, const Image& image) {
        for (const Case& k : cases) {
          SCOPED_TRACE(k.name);
          Outcome o = CallRuntimeBuiltin(c, 194, k.args, false);
          EXPECT_EQ(o.error, k.error);
          // This is checked after errors too: a refused assignment must leave the target as it
          // was.
          EXPECT_EQ(o.Text(0), k.after);
        }
        WORD constant = image.At("k");
        Outcome o = CallRuntimeBuiltin(c, 194, {Handle(constant), Int(3), Text("Z")}, false);
        EXPECT_EQ(o.error, 0);
        // The variable must now hold another handle, that of the changed copy. Writing through the
        // old one would change the constant for every other use of it.
        EXPECT_NE(o.Word(0), constant);
        EXPECT_EQ(o.Text(0), "abZ");
        Outcome kept = CallRuntimeBuiltin(c, 80, {Handle(constant)});
        EXPECT_EQ(kept.Integer(), 3);
        const char* p = LockStringValue(c, constant);
        EXPECT_STREQ(p, "abc") << "the constant itself is unchanged";
      },
      ".const k, \"abc\"");
}

// With the heap full, MidText and CharText raise a trappable 301, the
// others the fatal (301, 1).
TEST(RuntimeText, OutOfMemory) {
  InRun(
      [](RunContext* c, const Image& image) {
        std::vector<WORD> blocks;
        // The blocks of 1000 stop when less than that is free, and the empty strings then fill the
        // small gaps left over. Without the second pass, results as short as those below could
        // still be allocated.
        for (UINT size : {1000u, 0u})
          for (WORD h; (h = AllocStringValue(c, size)) != 0;) blocks.push_back(h);
        WORD k = image.At("k");
        struct Case {
          const char* name;
          uint16_t number;
          std::vector<Arg> args;
          int16_t code;
        };
        // The text argument is the constant `k`, which takes no room in the full heap, so the
        // allocation that fails is the built-in's own. `code` is 301 where a script can trap the
        // error and 1 where it cannot.
        const Case cases[] = {
            {"mid", 79, {Handle(k), Int(1)}, 301}, {"char text", 88, {Int(65)}, 301},
            {"left", 92, {Handle(k), Int(1)}, 1},  {"spaces", 86, {Int(2)}, 1},
            {"upper", 91, {Handle(k)}, 1},         {"items", 119, {Handle(k), Int(1)}, 1},
            {"double text", 227, {Double(1)}, 1},
        };
        for (const Case& t : cases) {
          SCOPED_TRACE(t.name);
          Outcome o = CallRuntimeBuiltin(c, t.number, t.args);
          // The error number is the same in both groups; the code alone tells them apart.
          EXPECT_EQ(o.error, 301);
          EXPECT_EQ(o.code, t.code);
        }
        for (WORD h : blocks) FreeStringValue(c, h);
      },
      ".const k, \"abc\"");
}

// From a compiled program: a start of 0 is trappable 310, and the handler
// sees it.
TEST(RuntimeText, ScriptTrapsABadStart) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    // r0, r1 and r2 hold the addresses of the result, the text and the start. The slot at -8 is
    // not stored to before the call and supplies the start of 0. If the call did not raise,
    // `result` would be 1; the handler puts the error number there instead.
    ScriptRun run(R"(
.const s, "abc"
  prologue 6
  onerr h
  stfi -6, s
  lea r0, -4
  lea r1, -6
  lea r2, -8
  builtinf 79, r0, r1, r2
  movi result, 1
  epilogue
h: mov result, errval
  end
)");
    // The handler's value comes back as the run's result, so 310 shows both that the call raised
    // and that the script went on. A trapped error does not reach the error callback, and the
    // reports stay empty.
    EXPECT_EQ(run.Execute(), 310);
    EXPECT_TRUE(Reports().empty());
  });
}

}  // namespace
