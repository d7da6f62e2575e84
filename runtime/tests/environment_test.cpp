// Programs, the clipboard's text, the session's DOS environment, the date
// and time texts and their setting, ValueOf, seeded random numbers, the
// error value, array bounds, Abs and Sign, yielding and the host's text.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "builtin_fixture.h"

using namespace rtest;

namespace {

// These numbers select the built-in that CallRuntimeBuiltin runs, so a wrong value here would
// quietly test a different one.
enum : uint16_t {
  kArrayDims = 26,
  kEnvironValue = 49,
  kRunProgram = 54,
  kClipGet = 63,
  kClipSet = 64,
  kClipClear = 65,
  kUpperBound = 67,
  kLowerBound = 68,
  kValueOf = 95,
  kRandomBetween = 121,
  kSeedRandom = 122,
  kDateText = 123,
  kTimeText = 124,
  kSetDateText = 140,
  kSetTimeText = 141,
  kEnvironEntry = 166,
  kErrValue = 171,
  kSetErrValue = 172,
  kRaiseError = 174,
  kErrorText = 175,
  kYield = 182,
  kAbsSingle = 230,
  kAbsDouble = 231,
  kAbsLong = 232,
  kSignDouble = 239,
  kSignSingle = 240,
  kSignLong = 241,
  kRandomNumber = 249,
  kHostText = 264,
};

TEST(RuntimeEnvironment, ValueOfTable) {
  struct Case {
    const char* text;
    double value;
    int16_t error;
  };
  // Hex values up to FFFFh are read as signed 16-bit numbers, so &H8000 is 32768 - 65536 = -32768,
  // while &H10000 is already a 32-bit 65536. Octal 37777777777 is 2^32 - 1 and reads as -1; one
  // more no longer fits and raises 201. Decimal text skips blanks even between digits and stops at
  // the first character that cannot continue the number; too large an exponent gives infinity, not
  // an error.
  const Case cases[] = {
      {"  &hff", 255, 0},
      {"&H8000", -32768, 0},
      {"&HFFFF", -1, 0},
      {"&H10000", 65536, 0},
      {"&HFFFFFFFF", -1, 0},
      {"&H123456789", 0, 201},
      {"&O37777777777", -1, 0},
      {"&O40000000000", 0, 201},
      {"&o17", 15, 0},
      {"&Q1", 0, 0},
      {"12abc", 12, 0},
      {"1 2 3", 123, 0},
      {"0009", 9, 0},
      {"0009", 9, 0},
      {"-1.5e3x", -1500, 0},
      {"+.25", 0.25, 0},
      {"\t\r\n7", 7, 0},
      {"", 0, 0},
      {"abc", 0, 0},
      {"1e999", std::numeric_limits<double>::infinity(), 0},
      {"1e-999", 0, 0},
  };
  InRun([&](RunContext* c, const Image&) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.text);
      Outcome o = CallRuntimeBuiltin(c, kValueOf, {Text(k.text)});
      EXPECT_EQ(o.error, k.error);
      // The value in a row that expects an error is only a filler and is not compared.
      if (k.error == 0) {
        EXPECT_EQ(o.Double(), k.value);
      }
    }
  });
}

// Seeded scripts repeat their numbers: one draw per call, drawn % range +
// low; the full 32-bit range is low + drawn.
TEST(RuntimeEnvironment, RandomNumbersFromTheSeed) {
  InRun([&](RunContext* c, const Image&) {
    // The final false is passed for built-ins that act without giving a value; calls whose value
    // is read leave it out.
    ASSERT_EQ(CallRuntimeBuiltin(c, kSeedRandom, {Long(1)}, false).error, 0);
    std::vector<int32_t> dice;
    for (int i = 0; i < 3; ++i)
      dice.push_back(CallRuntimeBuiltin(c, kRandomBetween, {Long(1), Long(6)}).Long());
    // With a range of 6 and a low of 1: 41 % 6 + 1 = 6, 18467 % 6 + 1 = 6 and 6334 % 6 + 1 = 5.
    EXPECT_EQ(dice, (std::vector<int32_t>{6, 6, 5}));  // draws 41, 18467, 6334
    // This is the fourth draw, 26500. The range would be 2^32, which is 0 in 32 bits and cannot be
    // a divisor, hence the separate rule of low + drawn.
    EXPECT_EQ(CallRuntimeBuiltin(c, kRandomBetween, {Long(INT32_MIN), Long(INT32_MAX)}).Long(),
              INT32_MIN + 26500);
    EXPECT_EQ(CallRuntimeBuiltin(c, kRandomBetween, {Long(5), Long(5)}).Long(), 5);
    // A low bound above the high one is an error, while equal bounds, as in the line before, leave
    // just one possible number.
    EXPECT_EQ(CallRuntimeBuiltin(c, kRandomBetween, {Long(2), Long(1)}).error, 310);

    // Seeding again restarts the sequence, so the draws below begin at 41 once more.
    ASSERT_EQ(CallRuntimeBuiltin(c, kSeedRandom, {Long(1)}, false).error, 0);
    float first = CallRuntimeBuiltin(c, kRandomNumber, {}).Single();
    // The expected value is computed in float and in this form because the comparison is exact.
    EXPECT_EQ(first, 41.0f * (1.0f / 65535.0f));
    EXPECT_EQ(CallRuntimeBuiltin(c, kRandomNumber, {Single(0)}).Single(), first) << "the last";
    // A negative argument draws from its own seed and leaves the sequence.
    float a = CallRuntimeBuiltin(c, kRandomNumber, {Single(-1)}).Single();
    EXPECT_EQ(CallRuntimeBuiltin(c, kRandomNumber, {Single(-1)}).Single(), a);
    EXPECT_EQ(a, 35.0f * (1.0f / 65535.0f));  // the draw of seed FFFFFFFFh
    // A positive argument takes the next draw. Getting 18467, the second one, proves that neither
    // the 0 nor the two negative calls moved the sequence on.
    EXPECT_EQ(CallRuntimeBuiltin(c, kRandomNumber, {Single(2)}).Single(),
              18467.0f * (1.0f / 65535.0f));
  });
}

TEST(RuntimeEnvironment, DateAndTimeTexts) {
  InRun([&](RunContext* c, const Image&) {
    // One-digit months and hours are padded with a blank, not a zero, so the texts keep their
    // width.
    EXPECT_EQ(TextOf(c, kDateText), " 6-15-1994");
    EXPECT_EQ(TextOf(c, kTimeText), " 9:00:00");
    struct Case {
      uint16_t number;
      const char* text;
      int16_t error;
    };
    // Each rejected text lies just outside a limit: 2100 is divisible by 100 but not by 400 and so
    // has no February 29, and 1979 is the year before DOS dates begin. The two accepted texts come
    // last, because the checks after the loop read back what they set.
    const Case cases[] = {
        {kSetDateText, "2/29/2100", 327}, {kSetDateText, "2/30/1996", 327},
        {kSetDateText, "13/1/1996", 327}, {kSetDateText, "1/32/1996", 327},
        {kSetDateText, "1/1/1979", 327},  {kSetDateText, "", 327},
        {kSetTimeText, "24:00:00", 328},  {kSetTimeText, "12:60:00", 328},
        {kSetTimeText, "12:00:60", 328},  {kSetDateText, "12/31/99", 0},
        {kSetTimeText, "23:59:58", 0},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.text);
      EXPECT_EQ(CallRuntimeBuiltin(c, k.number, {Text(k.text)}, false).error, k.error);
    }
    // The two-digit year 99 was taken as 1999.
    EXPECT_EQ(TextOf(c, kDateText), "12-31-1999");
    EXPECT_EQ(TextOf(c, kTimeText), "23:59:58");
    // Dashes work as well as slashes, and 2000 is a leap year because it is divisible by 400.
    EXPECT_EQ(CallRuntimeBuiltin(c, kSetDateText, {Text("2-29-2000")}, false).error, 0);
    EXPECT_EQ(TextOf(c, kDateText), " 2-29-2000");
  });
}

TEST(RuntimeEnvironment, TheSessionsEnvironment) {
  InRun([&](RunContext* c, const Image&) {
    win16::SetSessionEnvironment("MYVAR", "some value");
    // The name is found whatever its case. Only the first 11 characters are compared, up to and
    // including the first semicolon, so the rest of PATH may vary.
    EXPECT_EQ(TextOf(c, kEnvironValue, {Text("path")}).substr(0, 11), "C:\\WINDOWS;");
    EXPECT_EQ(TextOf(c, kEnvironValue, {Text("MyVar")}), "some value");
    // MYVA is the beginning of MYVAR but must not match it: the whole name up to the equals sign
    // counts.
    EXPECT_EQ(TextOf(c, kEnvironValue, {Text("MYVA")}), "");
    EXPECT_EQ(TextOf(c, kEnvironValue, {Text("NOSUCH")}), "");
    // Entries are whole, in the block's order; past the end is empty.
    std::vector<std::string> entries;
    // Entries are numbered from 1. The limit of 50 only keeps the loop finite if the empty text
    // that marks the end never comes.
    for (int16_t n = 1; n < 50; ++n) {
      std::string e = TextOf(c, kEnvironEntry, {Int(n)});
      if (e.empty()) break;
      entries.push_back(e);
    }
    EXPECT_NE(std::find(entries.begin(), entries.end(), "MYVAR=some value"), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "TEMP=C:\\WINDOWS\\TEMP"), entries.end());
    // Numbers below 1 raise an error, in contrast to numbers past the end, which just give an
    // empty text.
    EXPECT_EQ(CallRuntimeBuiltin(c, kEnvironEntry, {Int(0)}).error, 310);
    EXPECT_EQ(CallRuntimeBuiltin(c, kEnvironEntry, {Int(-3)}).error, 310);
  });
}

TEST(RuntimeEnvironment, Clipboard) {
  InRun([&](RunContext* c, const Image&) {
    EXPECT_EQ(CallRuntimeBuiltin(c, kClipSet, {Text("from the script")}, false).error, 0);
    EXPECT_EQ(TextOf(c, kClipGet), "from the script");
    EXPECT_EQ(CallRuntimeBuiltin(c, kClipClear, {}, false).error, 0);
    EXPECT_EQ(TextOf(c, kClipGet), "");

    // While another window has it open, every clipboard built-in is 345.
    HWND holder = CreateWindow("STATIC", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    HWND mine = CreateWindow("STATIC", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_TRUE(OpenClipboard(holder));
    HWND parent = c->parent;
    // The built-ins open the clipboard for the context's parent window, so it has to be a window
    // other than the holder for the open to fail.
    c->parent = mine;
    EXPECT_EQ(CallRuntimeBuiltin(c, kClipGet, {}).error, 345);
    EXPECT_EQ(CallRuntimeBuiltin(c, kClipSet, {Text("x")}, false).error, 345);
    EXPECT_EQ(CallRuntimeBuiltin(c, kClipClear, {}, false).error, 345);
    CloseClipboard();
    EXPECT_EQ(CallRuntimeBuiltin(c, kClipSet, {Text("x")}, false).error, 0);
    EXPECT_EQ(TextOf(c, kClipGet), "x") << "each built-in closed it again";
    // The saved parent goes back before both windows are destroyed, so the context is not left
    // with a dead handle.
    c->parent = parent;
    DestroyWindow(holder);
    DestroyWindow(mine);
  });
}

TEST(RuntimeEnvironment, ErrorsBoundsAbsAndSign) {
  InRun([&](RunContext* c, const Image&) {
    Outcome raised = CallRuntimeBuiltin(c, kRaiseError, {Int(1)}, false);
    EXPECT_EQ(raised.error, 1);
    EXPECT_EQ(raised.code, 1) << "1 cannot be trapped";
    // The code decides about trapping, not the error number: in the error tests a raise of (201,
    // 201) reaches the handler, while (301, 1) passes it by.
    Outcome trappable = CallRuntimeBuiltin(c, kRaiseError, {Int(330)}, false);
    EXPECT_EQ(trappable.error, 330);
    EXPECT_EQ(trappable.code, 330);
    // Setting the value raises nothing; it stores 332 both as the error value and in the context's
    // code word, as the next two checks show.
    EXPECT_EQ(CallRuntimeBuiltin(c, kSetErrValue, {Int(332)}, false).error, 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, kErrValue, {}).Integer(), 332);
    EXPECT_EQ(CtxWord(c, kCtxErrCode), 332);
    // Without an argument the text is that of the current error, here the 332 just set.
    EXPECT_EQ(TextOf(c, kErrorText), "File not found");
    EXPECT_EQ(TextOf(c, kErrorText, {Int(330)}), "Bad file number");
    EXPECT_EQ(TextOf(c, kErrorText, {Int(0)}), "");
    EXPECT_EQ(TextOf(c, kErrorText, {Int(4321)}), "Unknown or user error code");
    EXPECT_EQ(TextOf(c, kErrorText, {Int(-2)}), "Unknown or user error code");
    // Clears the 332 again, so that the rest of the test runs without a current error.
    CallRuntimeBuiltin(c, kSetErrValue, {Int(0)}, false);

    // A two-dimensional array (1 to 3, 5 to 9): the last dimension's pair
    // comes first in the descriptor.
    WORD array = StrHeapAlloc(c->hHeap, 12 + 2 * 15);
    ASSERT_NE(array, 0);
    // Each pair is the upper bound followed by the lower one: 9, 5 for dimension 2, then 3, 1 for
    // dimension 1. The six words fill the 12 bytes allocated ahead of 15 elements (3 times 5) of
    // two bytes each.
    const uint16_t descriptor[6] = {2, 2, 9, 5, 3, 1};
    // The handle is an offset into the string heap, so the address is the heap's base plus the
    // handle.
    std::memcpy(StrHeapBase(c->hHeap) + array, descriptor, sizeof(descriptor));
    struct Case {
      const char* name;
      uint16_t number;
      std::vector<Arg> args;
      int value;
      int16_t error;
    };
    // A bound asked for without a dimension means dimension 1. A zero handle has 0 dimensions
    // without an error, but asking for its bounds raises 308. The sign of -0.5 must not be rounded
    // to 0 first, and NaN, neither above nor below zero, gives 0. The low word of 100000 is 86A0h,
    // negative in 16 bits, so that row fails if only half of the long is looked at.
    const Case cases[] = {
        {"dims", kArrayDims, {Handle(array)}, 2, 0},
        {"dims of no array", kArrayDims, {Handle(0)}, 0, 0},
        {"upper of 1", kUpperBound, {Handle(array)}, 3, 0},
        {"lower of 1", kLowerBound, {Handle(array), Int(1)}, 1, 0},
        {"upper of 2", kUpperBound, {Handle(array), Int(2)}, 9, 0},
        {"lower of 2", kLowerBound, {Handle(array), Int(2)}, 5, 0},
        {"dimension 3", kUpperBound, {Handle(array), Int(3)}, 0, 308},
        {"dimension 0", kLowerBound, {Handle(array), Int(0)}, 0, 308},
        {"no array", kUpperBound, {Handle(0)}, 0, 308},
        {"sign of -0.5", kSignDouble, {Double(-0.5)}, -1, 0},
        {"sign of 0", kSignDouble, {Double(0)}, 0, 0},
        {"sign of NaN", kSignDouble, {Double(std::nan(""))}, 0, 0},
        {"sign of 2.5!", kSignSingle, {Single(2.5f)}, 1, 0},
        {"sign of -7&", kSignLong, {Long(-7)}, -1, 0},
        {"sign of 100000&", kSignLong, {Long(100000)}, 1, 0},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      Outcome o = CallRuntimeBuiltin(c, k.number, k.args);
      EXPECT_EQ(o.error, k.error);
      if (k.error == 0) {
        EXPECT_EQ(o.Integer(), k.value);
      }
    }
    StrHeapFree(c->hHeap, array);
    EXPECT_EQ(CallRuntimeBuiltin(c, kAbsDouble, {Double(-2.5)}).Double(), 2.5);
    EXPECT_EQ(CallRuntimeBuiltin(c, kAbsSingle, {Single(-0.25f)}).Single(), 0.25f);
    EXPECT_EQ(CallRuntimeBuiltin(c, kAbsLong, {Long(-70000)}).Long(), 70000);
    // The positive counterpart, 2147483648, does not fit in 32 bits, so the smallest long comes
    // back unchanged.
    EXPECT_EQ(CallRuntimeBuiltin(c, kAbsLong, {Long(INT32_MIN)}).Long(), INT32_MIN);
  });
}

TEST(RuntimeEnvironment, ProgramsYieldingAndHostText) {
  RuntimeSession rs;
  // The window procedure below is a lambda without captures, as a plain function pointer requires,
  // and can reach this variable only because it is static.
  static UINT heard;
  rs.InTask([&](HINSTANCE) {
    // The script does nothing but call host built-in 290, which puts the checks inside a running
    // script with a live context.
    ScriptRun run("  bcall 290\n  end\n");
    // The block states its full size because it carries the host's text; the second script sets
    // neither and reads an empty text.
    run.block.cbSize = EXECBLOCK_FULL_SIZE;
    run.block.lpszHostText = "from the host";
    run.block.lpfnBuiltin = [](RunContext* c, WORD, void*) {
      EXPECT_EQ(TextOf(c, kHostText), "from the host");
      Outcome o = CallRuntimeBuiltin(c, kRunProgram, {Text("NOSUCH.EXE /x"), Int(SW_SHOW)});
      // The failure comes back in the Outcome and does not unwind through this callback, so the
      // checks after it still run.
      EXPECT_EQ(o.error, 302);
      EXPECT_EQ(o.code, 302);
      // Yielding dispatches what waits.
      WNDCLASS wc{};
      wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER + 1) heard = UINT(w);
        return DefWindowProc(h, m, w, l);
      };
      wc.lpszClassName = "YIELDTEST";
      RegisterClass(&wc);
      HWND w = CreateWindow("YIELDTEST", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
      // Posting only queues the message. The window procedure sees it when something dispatches,
      // so 42 in heard proves that the yield did.
      PostMessage(w, WM_USER + 1, 42, 0);
      EXPECT_EQ(CallRuntimeBuiltin(c, kYield, {}, false).error, 0);
      EXPECT_EQ(heard, 42u);
      DestroyWindow(w);
    };
    EXPECT_EQ(run.Execute(), 0);
    EXPECT_TRUE(Reports().empty());
    ScriptRun none("  bcall 290\n  end\n");
    none.block.lpfnBuiltin = [](RunContext* c, WORD, void*) {
      EXPECT_EQ(TextOf(c, kHostText), "");
    };
    EXPECT_EQ(none.Execute(), 0);
  });
  bool logged = false;
  // The attempt to start the program must appear among the session's events even though it failed;
  // the other details of the event are left open.
  for (const auto& e : rs.s.Events())
    if (e.kind == "winexec" && e.detail.find("NOSUCH.EXE") != std::string::npos) logged = true;
  EXPECT_TRUE(logged);
}

}  // namespace
