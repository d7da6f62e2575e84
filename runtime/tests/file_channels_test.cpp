// File channels: the bytes Print# and Write# leave in a file, Input# and
// Line Input# over fixtures (line ends, a bare CR, Ctrl-Z, the buffer's
// edge), positions and seeks, the errors of each built-in, a failing write
// that stays pending, and the channels a run leaves open.
#include <string>
#include <vector>

#include "builtin_fixture.h"
#include "win16/faults.h"

using namespace rtest;

namespace {

// Built-in numbers, handed to CallRuntimeBuiltin as its `number`. A wrong value here would not
// fail to compile, it would run another built-in on the same channel.
enum : uint16_t {
  kOpen = 149,
  kWrite = 150,
  kClose = 151,
  kLength = 152,
  kRecordPos = 153,
  kSeekPos = 154,
  kSeek = 155,
  kReset = 156,
  kFree = 157,
  kAttr = 158,
  kChars = 159,
  kEof = 160,
  kInput = 161,
  kLineInput = 162,
  kPrint = 163,
};
// Type codes in the low byte of an item's type word, shared by Print#, Write# and Input#. The
// codes end at 5: the Errors test passes 6 and expects 310.
enum : int16_t { kInt = 1, kLong = 2, kStr = 3, kSingle = 4, kDouble = 5 };
// Channel modes as Open passes them. The values are not consecutive: 0 and 4 are refused with 331.
// Attribute 1 of a channel gives the same number back.
enum : int16_t { kInputMode = 1, kOutputMode = 2, kAppendMode = 8 };

// ---- session files, through the session's own calls ---------------------------

std::string FileBytes(const char* path) {
  // The path is checked with EXPECT and an early return because ASSERT works only in functions
  // that return void. A file that cannot be opened reads as empty but has already failed the test,
  // so comparing the result with "" cannot hide it.
  HFILE f = _lopen(path, OF_READ);
  EXPECT_NE(f, HFILE_ERROR) << path;
  if (f == HFILE_ERROR) return {};
  std::string bytes;
  char chunk[256];
  // _lread returns a UINT, so its failure value must be cast before the comparison. Otherwise a
  // failed read would count as a huge chunk length and append would run past `chunk`.
  for (UINT n; (n = _lread(f, chunk, sizeof(chunk))) != 0 && n != UINT(HFILE_ERROR);)
    bytes.append(chunk, n);
  _lclose(f);
  return bytes;
}

void PutFile(const char* path, const std::string& bytes) {
  // _lcreat empties a file that is already there, so the cases of a table can reuse one path
  // without seeing the bytes of the case before.
  HFILE f = _lcreat(path, 0);
  ASSERT_NE(f, HFILE_ERROR);
  // A new file is already empty, so empty contents need no write. The ASSERT above leaves only
  // this function; the calling test goes on.
  if (!bytes.empty()) {
    EXPECT_EQ(_lwrite(f, bytes.data(), UINT(bytes.size())), bytes.size());
  }
  _lclose(f);
}

// ---- the built-ins -------------------------------------------------------------

int16_t Open(RunContext* c, int16_t channel, const std::string& path, int16_t mode) {
  // The mode travels outside the argument list, as the last parameter. The fourth argument is
  // false for statements; calls whose own result is read without a slot number leave it at its
  // default.
  return CallRuntimeBuiltin(c, kOpen, {Int(channel), Text(path)}, false, mode).error;
}
// An empty list closes channels without naming them. The tests rely on this when they open channel
// 1 again right afterwards, which would give 330 if it were still open.
int16_t Close(RunContext* c, std::vector<Arg> channels) {
  return CallRuntimeBuiltin(c, kClose, channels, false).error;
}

// An item of Print#, Write# or Input#: its type word (with Print#'s
// separator in the high byte) and its value.
struct Item {
  int16_t type;
  Arg value;
};
// The separator is a character code shifted into the high byte: I(1, ';') gives 0x3B01. With 0, a
// Print# item that comes last ends the line with CR LF. Write# sets its commas itself, so its
// items carry no separator.
Item I(int16_t v, char sep = 0) { return {int16_t(kInt | sep << 8), Int(v)}; }
Item L(int32_t v, char sep = 0) { return {int16_t(kLong | sep << 8), Long(v)}; }
Item S(const std::string& v, char sep = 0) { return {int16_t(kStr | sep << 8), Text(v)}; }
Item F(float v, char sep = 0) { return {int16_t(kSingle | sep << 8), Single(v)}; }
Item D(double v, char sep = 0) { return {int16_t(kDouble | sep << 8), Double(v)}; }

// Flattens the items behind the channel, first to last, as type word and value: Print# of I(1,
// ';') and I(2) on channel 1 passes 1, 0x3B01, 1, 1, 2. Input# needs the opposite order and has
// its own helper below.
Outcome Items(RunContext* c, uint16_t number, int16_t channel, const std::vector<Item>& items) {
  std::vector<Arg> args = {Int(channel)};
  for (const Item& i : items) {
    args.push_back(Int(i.type));
    args.push_back(i.value);
  }
  return CallRuntimeBuiltin(c, number, args, false);
}

// For the built-ins with a 32-bit result, the positions and the length. `error` may be left null
// by callers that compare only the value.
int32_t LongOf(RunContext* c, uint16_t number, std::vector<Arg> args, int16_t* error = nullptr) {
  Outcome o = CallRuntimeBuiltin(c, number, args);
  if (error != nullptr) *error = o.error;
  return o.Long();
}

// Line Input# into a fresh variable: the error and the line.
std::pair<int16_t, std::string> ReadLine(RunContext* c, int16_t channel) {
  // The variable starts as a null handle in slot 1, after the channel in slot 0, and the built-in
  // leaves the line there. The slot is read only on success; a failing call yields an empty line.
  Outcome o = CallRuntimeBuiltin(c, kLineInput, {Int(channel), Handle(0)}, false);
  return {o.error, o.error == 0 ? o.Text(1) : std::string()};
}

const char kFile[] = "C:\\CHANNEL.TXT";

// ---- Print# and Write# golden files ------------------------------------------------

TEST(RuntimeChannels, PrintAndWriteGoldenFiles) {
  // Each inner vector is one Print# or Write# statement. Splitting a case into several shows what
  // the channel carries from one statement to the next, such as the column after a trailing comma.
  struct Case {
    const char* name;
    uint16_t number;
    std::vector<std::vector<Item>> statements;
    std::string bytes;
  };
  const std::string zone2(12, ' ');  // from column 2 to the next zone
  // Print zones are 14 columns wide: "-5 " takes 3, so 11 blanks follow, and a text of exactly 14
  // letters needs none. Print# gives a number that is not negative a leading blank for its sign,
  // and every number a trailing one. Write# puts the leading blank before reals but not before
  // whole numbers.
  const Case cases[] = {
      {"print 1;2", kPrint, {{I(1, ';'), I(2)}}, " 1  2 \r\n"},
      {"print -5, text", kPrint, {{I(-5, ','), S("x")}}, "-5 " + std::string(11, ' ') + "x\r\n"},
      {"print at a zone's edge adds no blanks",
       kPrint,
       {{S("abcdefghijklmn", ','), S("z")}},
       "abcdefghijklmnz\r\n"},
      {"print longs, singles at 7 and doubles at 15 digits",
       kPrint,
       {{L(-70000, ';'), L(70000, ';'), F(1.0f / 3, ';'), D(1.0 / 3, ';'), D(-0.05)}},
       "-70000  70000  .3333333  .333333333333333 -.05 \r\n"},
      {"a trailing ; or , goes on in the next Print#",
       kPrint,
       {{S("a", ';')}, {S("b", ',')}, {S("c")}},
       "ab" + zone2 + "c\r\n"},
      {"write int, text, single", kWrite, {{I(3), S("a b"), F(1.5f)}}, "3,\"a b\", 1.5\r\n"},
      {"write negatives have no blank",
       kWrite,
       {{F(-1.5f), L(-2), D(-1.0 / 3)}},
       "-1.5,-2,-.333333333333333\r\n"},
      {"write quotes nothing inside a text",
       kWrite,
       {{S("say \"hi\""), D(1e16)}},
       "\"say \"hi\"\", 1E+16\r\n"},
  };
  InRun([&](RunContext* c, const Image&) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      ASSERT_EQ(Open(c, 1, kFile, kOutputMode), 0);
      for (const auto& items : k.statements) EXPECT_EQ(Items(c, k.number, 1, items).error, 0);
      // The channel must be closed before the file is compared, since printed text can still be
      // waiting in its buffer. Opening for output starts the file over, so the comparison sees
      // this case alone.
      EXPECT_EQ(Close(c, {Int(1)}), 0);
      EXPECT_EQ(FileBytes(kFile), k.bytes);
    }
  });
}

// ---- Line Input# ---------------------------------------------------------------------

TEST(RuntimeChannels, LineInputFixtures) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string longLine(700, 'x');  // crosses the 512-byte buffer
  // A CR makes the reader look at the next character, which belongs to the line end only if it is
  // a line feed and must otherwise be kept. With 511 letters the CR is the last byte of the
  // 512-byte buffer and its line feed the first byte of the next fill, so that look crosses a
  // refill.
  const Case cases[] = {
      {"final CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"no final CR LF", "one\r\ntwo", {"one", "two"}},
      {"a bare CR in the middle keeps the next character", "one\rtwo\r\n", {"one", "two"}},
      {"a bare CR at the end keeps the last line", "one\r\ntwo\r", {"one", "two"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"a lone line feed belongs to the line", "a\nb\r\n", {"a\nb"}},
      {"reading stops before a Ctrl-Z", "one\r\n\x1Arest\r\n", {"one"}},
      {"a Ctrl-Z right after a character", "one\x1A", {"one"}},
      {"CR LF across the buffer's edge",
       std::string(511, 'a') + "\r\nb",
       {std::string(511, 'a'), "b"}},
      {"a line longer than the buffer", longLine + "\r\nend", {longLine, "end"}},
      {"an empty file", "", {}},
      {"only a Ctrl-Z", "\x1A", {}},
  };
  InRun([&](RunContext* c, const Image&) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      PutFile(kFile, k.bytes);
      ASSERT_EQ(Open(c, 7, kFile, kInputMode), 0);
      for (const std::string& expected : k.lines) {
        // Asking for the end before each line also shows that the question takes no character: the
        // line read next is still whole.
        EXPECT_EQ(CallRuntimeBuiltin(c, kEof, {Int(7)}).Integer(), 0);
        auto [error, line] = ReadLine(c, 7);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(line, expected);
      }
      // The end must be reported right after the last expected line, so a surplus line fails too.
      // In the Ctrl-Z cases this holds although bytes may follow the mark.
      EXPECT_EQ(CallRuntimeBuiltin(c, kEof, {Int(7)}).Integer(), -1);
      EXPECT_EQ(ReadLine(c, 7).first, 337);
      EXPECT_EQ(Close(c, {Int(7)}), 0);
    }
  });
}

// ---- Input# ---------------------------------------------------------------------------

// Input# takes its pairs from the last to the first: `vars` lists them in
// the order they are read and are passed reversed.
Outcome Input(RunContext* c, int16_t channel, std::vector<int16_t> types) {
  // For the types int, text, single the arguments are the channel, then single, text and int, each
  // as type and value. The first variable read therefore sits in slot 6 and the last in slot 2,
  // which is what Var computes: 2 * (3 - 0) and 2 * (3 - 2).
  std::vector<Arg> args = {Int(channel)};
  // The index is unsigned, so it is tested before it is decremented; a condition of i >= 0 would
  // never end the loop.
  for (size_t i = types.size(); i-- > 0;) {
    args.push_back(Int(types[i]));
    // The value only reserves room for the result. A double needs 8 bytes; the other types fit a
    // Long, and its zero also serves as the empty starting handle of a text.
    args.push_back(types[i] == kDouble ? Double(0) : Long(0));
  }
  return CallRuntimeBuiltin(c, kInput, args, false);
}
// The slot of the i-th variable read (of n).
size_t Var(size_t i, size_t n) { return 2 * (n - i); }

TEST(RuntimeChannels, InputReadsWhatWriteWrote) {
  InRun([&](RunContext* c, const Image&) {
    ASSERT_EQ(Open(c, 1, kFile, kOutputMode), 0);
    EXPECT_EQ(Items(c, kWrite, 1, {I(3), S("a b"), F(1.5f)}).error, 0);
    EXPECT_EQ(Items(c, kWrite, 1, {L(-100000), D(-2.5e-7), S("")}).error, 0);
    EXPECT_EQ(Close(c, {}), 0);

    ASSERT_EQ(Open(c, 1, kFile, kInputMode), 0);
    // Reads exactly the first Write# line. The next Input# must then start at -100000, so the CR
    // LF has to go with the last field of this one.
    Outcome a = Input(c, 1, {kInt, kStr, kSingle});
    ASSERT_EQ(a.error, 0);
    EXPECT_EQ(a.Integer(Var(0, 3)), 3);
    EXPECT_EQ(a.Text(Var(1, 3)), "a b");
    EXPECT_EQ(a.Single(Var(2, 3)), 1.5f);
    Outcome b = Input(c, 1, {kLong, kDouble, kStr});
    ASSERT_EQ(b.error, 0);
    EXPECT_EQ(b.Long(Var(0, 3)), -100000);
    EXPECT_EQ(b.Double(Var(1, 3)), -2.5e-7);
    EXPECT_EQ(b.Text(Var(2, 3)), "");
    // The last field is the empty text "" followed by CR LF. The end is reported at once, so the
    // line end was taken together with the field.
    EXPECT_EQ(CallRuntimeBuiltin(c, kEof, {Int(1)}).Integer(), -1);
    EXPECT_EQ(Input(c, 1, {kInt}).error, 337);
  });
}

TEST(RuntimeChannels, InputFields) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int16_t> types;
    // Left empty in the cases that expect an error.
    std::vector<std::string> texts;  // per variable: its text, or its number as text
    int16_t error = 0;
  };
  // 1E39 is a valid double but lies beyond the largest single, about 3.4E38, hence 201. In
  // "12x34,5" the number stops at x and the rest is dropped up to the comma, so the second
  // variable gets 5 and not 34. An unquoted text takes commas and line ends with it, so no
  // variable could follow it.
  const Case cases[] = {
      {"signed whole numbers", "-12, +7,-0\r\n", {kInt, kLong, kInt}, {"-12", "7", "0"}},
      {"digits after a number up to the comma are skipped",
       "12x34,5\r\n",
       {kInt, kInt},
       {"12", "5"}},
      {"reals in every form",
       " -1.5E+2, .25,3e-1\r\n",
       {kDouble, kDouble, kSingle},
       {"-150", "0.25", "0.3"}},
      {"blanks and line ends between fields", "  1\r\n\r\n\t2\r\n", {kInt, kInt}, {"1", "2"}},
      {"a bare CR ends a field and keeps the next one", "1\r2\r\n", {kInt, kInt}, {"1", "2"}},
      {"a quoted text with a comma", "\"a,b\",\"c\"\r\n", {kStr, kStr}, {"a,b", "c"}},
      {"a quoted text the file ends", "\"abc\"", {kStr}, {"abc"}},
      {"an unquoted text runs to the end of the file",
       "abc, def\r\nghi",
       {kStr},
       {"abc, def\r\nghi"}},
      {"a single too large", "1E39\r\n", {kSingle}, {}, 201},
      {"past the end", "1\r\n", {kInt, kInt}, {}, 337},
  };
  InRun([&](RunContext* c, const Image&) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      PutFile(kFile, k.bytes);
      ASSERT_EQ(Open(c, 2, kFile, kInputMode), 0);
      Outcome o = Input(c, 2, k.types);
      EXPECT_EQ(o.error, k.error);
      // The test of k.error must come first: failing cases list no texts, and k.texts[i] would
      // read past the vector.
      for (size_t i = 0; k.error == 0 && i < k.types.size(); ++i) {
        size_t slot = Var(i, k.types.size());
        switch (k.types[i]) {
          case kInt:
            EXPECT_EQ(std::to_string(o.Integer(slot)), k.texts[i]);
            break;
          case kLong:
            EXPECT_EQ(std::to_string(o.Long(slot)), k.texts[i]);
            break;
          case kSingle:
            // Reals are compared with a tolerance of a few units in the last place, since the
            // built-in and the C++ library may round a decimal text differently.
            EXPECT_FLOAT_EQ(o.Single(slot), std::stof(k.texts[i]));
            break;
          case kDouble:
            EXPECT_DOUBLE_EQ(o.Double(slot), std::stod(k.texts[i]));
            break;
          default:
            EXPECT_EQ(o.Text(slot), k.texts[i]);
        }
      }
      EXPECT_EQ(Close(c, {Int(2)}), 0);
    }
  });
}

// Write# quotes nothing, so a text holding a quote before a comma or a CR
// does not come back whole: the limit of the file format.
TEST(RuntimeChannels, WriteOfAQuoteBeforeACommaDoesNotReadBack) {
  InRun([&](RunContext* c, const Image&) {
    ASSERT_EQ(Open(c, 1, kFile, kOutputMode), 0);
    EXPECT_EQ(Items(c, kWrite, 1, {S("x\",y"), I(5)}).error, 0);
    EXPECT_EQ(Close(c, {}), 0);
    ASSERT_EQ(Open(c, 1, kFile, kInputMode), 0);
    // The file holds "x",y",5 and the quote before the first comma ends the text early. The
    // integer then finds no digit in y" and becomes 0, while the 5 stays unread.
    Outcome o = Input(c, 1, {kStr, kInt});
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(o.Text(Var(0, 2)), "x");
    EXPECT_EQ(o.Integer(Var(1, 2)), 0);  // the field read was y"
  });
}

// ---- positions, seek, append, character input ---------------------------------------

TEST(RuntimeChannels, PositionsSeekAndCharacters) {
  InRun([&](RunContext* c, const Image&) {
    // 600 bytes are more than one 512-byte buffer, so the reads and seeks below have to cross a
    // refill. The marked first and last bytes show where a read really landed.
    std::string bytes(600, '.');
    bytes[0] = 'A';
    bytes[599] = 'Z';
    PutFile(kFile, bytes);
    ASSERT_EQ(Open(c, 3, kFile, kInputMode), 0);
    EXPECT_EQ(LongOf(c, kSeekPos, {Int(3)}), 1);
    EXPECT_EQ(LongOf(c, kRecordPos, {Int(3)}), 0);
    EXPECT_EQ(LongOf(c, kLength, {Int(3)}), 600);
    EXPECT_EQ(CallRuntimeBuiltin(c, kChars, {Int(1), Int(3)}).Text(), "A");
    EXPECT_EQ(CallRuntimeBuiltin(c, kChars, {Int(598), Int(3)}).Text().size(), 598u);
    // Seek positions count from 1 and name the next byte: 1 + 598 = 599 bytes have been read, so
    // the next one is 600, the Z.
    EXPECT_EQ(LongOf(c, kSeekPos, {Int(3)}), 600);
    EXPECT_EQ(LongOf(c, kRecordPos, {Int(3)}), 4);
    // More than is left stops at the end; then past the end is 337.
    EXPECT_EQ(CallRuntimeBuiltin(c, kChars, {Int(10), Int(3)}).Text(), "Z");
    EXPECT_EQ(CallRuntimeBuiltin(c, kEof, {Int(3)}).Integer(), -1);
    EXPECT_EQ(CallRuntimeBuiltin(c, kChars, {Int(1), Int(3)}).error, 337);
    // Seek to 1 reads the file again from its start.
    EXPECT_EQ(CallRuntimeBuiltin(c, kSeek, {Int(3), Long(1)}, false).error, 0);
    // The earlier reads had reached the end, so the seek has to clear that state as well as move.
    EXPECT_EQ(CallRuntimeBuiltin(c, kEof, {Int(3)}).Integer(), 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, kChars, {Int(2), Int(3)}).Text(), "A.");
    EXPECT_EQ(CallRuntimeBuiltin(c, kSeek, {Int(3), Long(600)}, false).error, 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, kChars, {Int(1), Int(3)}).Text(), "Z");
    // One past the last byte is a valid target; the channel is then simply at its end.
    EXPECT_EQ(CallRuntimeBuiltin(c, kSeek, {Int(3), Long(601)}, false).error, 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, kEof, {Int(3)}).Integer(), -1);
    EXPECT_EQ(CallRuntimeBuiltin(c, kAttr, {Int(3), Int(1)}).Integer(), kInputMode);
    EXPECT_GE(CallRuntimeBuiltin(c, kAttr, {Int(3), Int(2)}).Integer(), 5);

    // Write channels count their waiting bytes.
    ASSERT_EQ(Open(c, 4, "C:\\OUT.TXT", kOutputMode), 0);
    EXPECT_EQ(Items(c, kPrint, 4, {S("hello", ';')}).error, 0);
    // The trailing ; leaves out the CR LF, so five bytes wait in the channel: the next position is
    // 6 and the length 5, although nothing need have reached the file yet.
    EXPECT_EQ(LongOf(c, kSeekPos, {Int(4)}), 6);
    EXPECT_EQ(LongOf(c, kLength, {Int(4)}), 5);
    // Channels 3 and 4 are open, and the lowest unused number is 1.
    EXPECT_EQ(CallRuntimeBuiltin(c, kFree, {}).Integer(), 1);
    EXPECT_EQ(CallRuntimeBuiltin(c, kReset, {}, false).error, 0);
    // Reset has closed the read channel, so its number is now unknown. The write channel was
    // closed too, which is why "hello" is in the file below.
    EXPECT_EQ(CallRuntimeBuiltin(c, kEof, {Int(3)}).error, 330);
    EXPECT_EQ(FileBytes("C:\\OUT.TXT"), "hello");
  });
}

// Seek and Close with nothing waiting write nothing, since a write of no
// bytes would cut the file at its position.
TEST(RuntimeChannels, SeekWithNothingWaitingKeepsTheFileWhole) {
  InRun([&](RunContext* c, const Image&) {
    PutFile(kFile, "hello world");
    ASSERT_EQ(Open(c, 1, kFile, kAppendMode), 0);
    // Append starts at the end, so this moves back to the first byte. A write of no bytes at
    // either position would leave the file empty or two bytes long.
    EXPECT_EQ(CallRuntimeBuiltin(c, kSeek, {Int(1), Long(1)}, false).error, 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, kSeek, {Int(1), Long(3)}, false).error, 0);
    EXPECT_EQ(Close(c, {Int(1)}), 0);
    EXPECT_EQ(FileBytes(kFile), "hello world");

    ASSERT_EQ(Open(c, 1, kFile, kAppendMode), 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, kSeek, {Int(1), Long(1)}, false).error, 0);
    EXPECT_EQ(Items(c, kPrint, 1, {S("J", ';')}).error, 0);
    // The J waiting at position 1 has to be written before the position changes, or it would land
    // at 7. Position 7 is the w of "hello world", counted from 1.
    EXPECT_EQ(CallRuntimeBuiltin(c, kSeek, {Int(1), Long(7)}, false).error, 0);
    EXPECT_EQ(Items(c, kPrint, 1, {S("W", ';')}).error, 0);
    EXPECT_EQ(Close(c, {Int(1)}), 0);
    EXPECT_EQ(FileBytes(kFile), "Jello World");
  });
}

TEST(RuntimeChannels, AppendOverwritesAFinalCtrlZ) {
  InRun([&](RunContext* c, const Image&) {
    // Both contents must give the same file: the d replaces the Ctrl-Z at offset 3. If it were
    // added behind the mark, text reads would stop before ever reaching it.
    for (const char* before : {"abc\x1A", "abc"}) {
      SCOPED_TRACE(before);
      PutFile(kFile, before);
      ASSERT_EQ(Open(c, 9, kFile, kAppendMode), 0);
      EXPECT_EQ(Items(c, kPrint, 9, {S("d")}).error, 0);
      EXPECT_EQ(Close(c, {Int(9)}), 0);
      EXPECT_EQ(FileBytes(kFile), "abcd\r\n");
    }
    // A file that is not there is made.
    ASSERT_EQ(Open(c, 9, "C:\\NEW.TXT", kAppendMode), 0);
    EXPECT_EQ(Items(c, kWrite, 9, {I(1)}).error, 0);
    EXPECT_EQ(Close(c, {}), 0);
    EXPECT_EQ(FileBytes("C:\\NEW.TXT"), "1\r\n");
  });
}

// ---- errors ---------------------------------------------------------------------------

TEST(RuntimeChannels, Errors) {
  InRun([&](RunContext* c, const Image&) {
    PutFile(kFile, "data\r\n");
    ASSERT_EQ(Open(c, 1, kFile, kInputMode), 0);
    ASSERT_EQ(Open(c, 2, "C:\\OUT.TXT", kOutputMode), 0);
    struct Case {
      const char* name;
      int16_t error;
      int16_t expected;
    };
    // The calls run while this table is built, from top to bottom, and the loop only compares.
    // Order matters: channel 2 must stay open until the last entry closes it. Channel 3 is tried
    // repeatedly and each attempt reports its own error and not 330, so a failed Open does not
    // occupy the number. The long path is 3 + 78 = 81 characters. The path with the NUL names an
    // existing file up to that NUL, so cutting it there would hide the error.
    const Case cases[] = {
        {"mode 4", Open(c, 3, kFile, 4), 331},
        {"mode 0", Open(c, 3, kFile, 0), 331},
        {"channel 256", Open(c, 256, kFile, kInputMode), 330},
        {"channel -1", Open(c, -1, kFile, kInputMode), 330},
        {"an open channel", Open(c, 1, kFile, kInputMode), 330},
        {"a path of 81 characters", Open(c, 3, "C:\\" + std::string(78, 'A'), kInputMode), 332},
        {"a path with a NUL", Open(c, 3, std::string("C:\\CHANNEL.TXT\0X", 16), kInputMode), 332},
        {"no such file", Open(c, 3, "C:\\MISSING.TXT", kInputMode), 332},
        {"no such folder for output", Open(c, 3, "C:\\NODIR\\X.TXT", kOutputMode), 333},
        {"no such folder for append", Open(c, 3, "C:\\NODIR\\X.TXT", kAppendMode), 334},
        {"print to a read channel", Items(c, kPrint, 1, {I(1)}).error, 331},
        {"write to a read channel", Items(c, kWrite, 1, {I(1)}).error, 331},
        {"input from a write channel", Input(c, 2, {kInt}).error, 335},
        {"line input from a write channel", ReadLine(c, 2).first, 335},
        {"characters from a write channel", CallRuntimeBuiltin(c, kChars, {Int(1), Int(2)}).error,
         335},
        {"a negative count", CallRuntimeBuiltin(c, kChars, {Int(-1), Int(1)}).error, 310},
        {"an item type of 6", Items(c, kWrite, 2, {{6, Int(0)}}).error, 310},
        {"seek to 0", CallRuntimeBuiltin(c, kSeek, {Int(1), Long(0)}, false).error, 336},
        {"attribute 3", CallRuntimeBuiltin(c, kAttr, {Int(1), Int(3)}).error, 310},
        {"an unknown channel", CallRuntimeBuiltin(c, kLength, {Int(5)}).error, 330},
        {"closing an unknown channel", Close(c, {Int(2), Int(5)}), 330},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      EXPECT_EQ(k.error, k.expected);
    }
    // The close before the unknown number went through.
    EXPECT_EQ(CallRuntimeBuiltin(c, kAttr, {Int(2), Int(1)}).error, 330);
    // Channel 1 is still open and 2 was given back, so 2 is the lowest unused number.
    EXPECT_EQ(CallRuntimeBuiltin(c, kFree, {}).Integer(), 2);
  });
}

// A failing write leaves 329 pending: the statement that filled the buffer
// and every later write raise it, and Close still succeeds.
TEST(RuntimeChannels, AFailedWriteStaysPending) {
  InRun([&](RunContext* c, const Image&) {
    ASSERT_EQ(Open(c, 1, kFile, kOutputMode), 0);
    EXPECT_EQ(Items(c, kPrint, 1, {S(std::string(100, 'a'))}).error, 0);
    // Armed after the first Print#, whose 102 bytes fit the buffer and just wait. The next 602
    // overflow it and force the write that fails.
    win16::InjectFailure("_lwrite");
    EXPECT_EQ(Items(c, kPrint, 1, {S(std::string(600, 'b'))}).error, 329);
    EXPECT_EQ(Items(c, kPrint, 1, {S("c")}).error, 329);
    EXPECT_EQ(Items(c, kWrite, 1, {I(1)}).error, 329);
    EXPECT_EQ(Close(c, {Int(1)}), 0);
    // The first 100 letters are missing as well, although their own statement succeeded: they were
    // still waiting when the write failed.
    EXPECT_EQ(FileBytes(kFile), "");
  });
}

// A run that ends with channels open closes them, writing what waits.
TEST(RuntimeChannels, TheEndOfARunClosesItsChannels) {
  // Sets up its own session instead of using InRun, because the files must be read after the run
  // has ended but while the session still exists.
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    ScriptRun run("  bcall 290\n  end\n");
    // The host built-in is a plain function pointer, so this lambda can capture nothing; kFile is
    // usable as a namespace constant. It returns without closing either channel.
    run.block.lpfnBuiltin = [](RunContext* c, WORD, void*) {
      EXPECT_EQ(Open(c, 1, kFile, kOutputMode), 0);
      EXPECT_EQ(Open(c, 2, "C:\\OTHER.TXT", kOutputMode), 0);
      EXPECT_EQ(Items(c, kWrite, 1, {S("kept")}).error, 0);
    };
    EXPECT_EQ(run.Execute(), 0);
    EXPECT_EQ(FileBytes(kFile), "\"kept\"\r\n");
    // Nothing was written to the second channel, yet its file must exist: FileBytes fails the test
    // if it cannot open it.
    EXPECT_EQ(FileBytes("C:\\OTHER.TXT"), "");
  });
}

}  // namespace
