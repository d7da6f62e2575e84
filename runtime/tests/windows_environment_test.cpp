// The Windows environment built-ins: INI round trips and refusals, path
// parts, file, directory, drive and INI-name lists into arrays, the sorts,
// the file tests, version texts (also as Windows 3.0 reports them), disk
// and memory figures, the beep, and the pause on the virtual clock.
#include <cstring>
#include <string>
#include <vector>

#include "builtin_fixture.h"
#include "win16/faults.h"

using namespace rtest;

namespace {

// The numbers by which CallRuntimeBuiltin, Statement, TextOf and List select a built-in. Some
// tests further down pass a bare number instead, so a renumbering has to cover those calls as
// well.
enum : uint16_t {
  kNormalFileExists = 58,
  kProgramType = 59,
  kRuntimeDir = 61,
  kWindowsVersion = 70,
  kDriveList = 74,
  kReadIni = 77,
  kPathPart = 78,
  kFileList = 83,
  kDirList = 84,
  kIniNames = 106,
  kWindowsDir = 110,
  kWriteIni = 112,
  kDiskFree = 130,
  kFreeMemory = 138,
  kBeep = 143,
  kSecondsOfDay = 147,
  kAlwaysZeroA = 170,
  kPause = 180,
  kSetNoYield = 181,
  kSortStrings = 224,
  kSortIntegers = 225,
  kSortLongs = 226,
  kSortDoubles = 250,
  kSortSingles = 251,
  kRuntimeVersion = 255,
  kAlwaysZeroB = 261,
  kSetFileAttributes = 282,
};

// An existing file is cut to nothing first, and the length comes from the string, so NUL bytes are
// written too. A failed ASSERT_NE leaves this helper but not the test that called it, which goes
// on without the file.
void PutFile(const char* path, const std::string& bytes) {
  HFILE f = _lcreat(path, 0);
  ASSERT_NE(f, HFILE_ERROR) << path;
  _lwrite(f, bytes.data(), UINT(bytes.size()));
  _lclose(f);
}

// ---- arrays on the run's heap -----------------------------------------------------

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// A one-dimensional array lower..upper of `width`-byte elements, zeroed.
WORD MakeArray(RunContext* c, int16_t lower, int16_t upper, uint16_t width, uint16_t dims = 1) {
  // The block is two words (dimensions, element width), then a pair of words for each dimension,
  // then the data. Bounds 0..2 with 2-byte elements need 4 + 4 + 6 = 14 bytes. With dims of 2 both
  // dimensions get the same bounds but the data is sized for one, which is enough for the tests
  // that want such an array refused.
  UINT data = UINT(upper - lower + 1) * width;
  WORD h = StrHeapAlloc(c->hHeap, 4 + 4 * dims + data);
  EXPECT_NE(h, 0);
  uint8_t* p = StrHeapBase(c->hHeap) + h;
  std::memset(p, 0, 4 + 4 * dims + data);
  const uint16_t head[2] = {dims, width};
  std::memcpy(p, head, 4);
  for (uint16_t d = 0; d < dims; ++d) {
    // The upper bound is stored before the lower; ReadStrings takes them back from offsets 4 and 6
    // in that order.
    const int16_t pair[2] = {upper, lower};
    std::memcpy(p + 4 + 4 * d, pair, 4);
  }
  return h;
}

// What an array holds: its bounds ("none" without a dimension) and its
// string elements.
struct Strings {
  std::string bounds;
  std::vector<std::string> items;
  // EXPECT_EQ compares the bounds and the items in one go through this, and prints both sides
  // through the operator below when they differ.
  bool operator==(const Strings&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Strings& s) {
  o << s.bounds << ":";
  for (const auto& i : s.items) o << " [" << i << "]";
  return o;
}

// Reads arrays of one dimension: the elements are taken from offset 8, right behind a single pair
// of bounds. Handle 0 and a block with 0 dimensions both give "none", so a test cannot tell these
// two kinds of empty array apart.
Strings ReadStrings(RunContext* c, WORD h) {
  if (h == 0) return {"none", {}};
  const uint8_t* p = StrHeapBase(c->hHeap) + h;
  if (Get16(p) == 0) return {"none", {}};
  auto upper = int16_t(Get16(p + 4));
  auto lower = int16_t(Get16(p + 6));
  Strings s{std::to_string(lower) + ".." + std::to_string(upper), {}};
  for (int i = 0; i <= upper - lower; ++i) {
    WORD e = Get16(p + 8 + 2 * i);
    const char* t = LockStringValue(c, e);
    // The length comes from the string value and not from a terminator, so an element holding a
    // NUL is read in full. The lock taken above is given back for each element before the next.
    s.items.emplace_back(t, StringValueLength(t));
    UnlockStringValue(c, e);
  }
  return s;
}

// Calls a list built-in on a fresh array (lower bound `lower`) and reads it.
Strings List(RunContext* c, uint16_t number, std::vector<Arg> rest, int16_t lower = 0,
             int16_t* error = nullptr, int arrayParam = 0) {
  // The array starts with three empty elements whatever the built-in will find, so bounds such as
  // 5..10 in a result show that it was dimensioned anew with its lower bound kept.
  WORD array = MakeArray(c, lower, int16_t(lower + 2), 2);
  std::vector<Arg> args = rest;
  // The array goes in among the other arguments: first for the file, directory and drive lists,
  // second for the INI names, which take section, array, file.
  args.insert(args.begin() + arrayParam, Handle(array));
  Outcome o = CallRuntimeBuiltin(c, number, args, false);
  // A caller that passes error wants to judge the code itself; without it, any error fails the
  // test here.
  if (error != nullptr) *error = o.error;
  EXPECT_TRUE(error != nullptr || o.error == 0) << o.error;
  // The handle is read back from the argument and not taken from array, since the built-in may
  // have put another one, or 0, in its place.
  return ReadStrings(c, o.Word(size_t(arrayParam)));
}

// ---- INI texts --------------------------------------------------------------------

TEST(RuntimeWindowsEnvironment, IniRoundTripsAndRefusals) {
  InRun([&](RunContext* c, const Image&) {
    const char kIni[] = "C:\\TEST.INI";
    EXPECT_EQ(Statement(c, kWriteIni, {Text("Main"), Text("Colour"), Text("blue"), Text(kIni)}), 0);
    EXPECT_EQ(Statement(c, kWriteIni, {Text("Main"), Text("Size"), Text("12"), Text(kIni)}), 0);
    EXPECT_EQ(Statement(c, kWriteIni, {Text("Other"), Text("Key"), Text("v"), Text(kIni)}), 0);
    // Section and key are written as Main and Colour and asked for in lower case: the lookup must
    // not depend on case.
    EXPECT_EQ(TextOf(c, kReadIni, {Text("main"), Text("colour"), Text(kIni)}), "blue");
    EXPECT_EQ(TextOf(c, kReadIni, {Text("Main"), Text("Missing"), Text(kIni)}), "");
    EXPECT_EQ(List(c, kIniNames, {Text("Main"), Text(kIni)}, 1, nullptr, 1),
              (Strings{"1..2", {"Colour", "Size"}}));
    // An empty section name lists nothing; so does a section without keys.
    EXPECT_EQ(List(c, kIniNames, {Text(""), Text(kIni)}, 0, nullptr, 1), (Strings{"none", {}}));
    EXPECT_EQ(List(c, kIniNames, {Text("Nowhere"), Text(kIni)}, 0, nullptr, 1),
              (Strings{"none", {}}));

    // An empty value removes the key, an empty key the section.
    EXPECT_EQ(Statement(c, kWriteIni, {Text("Main"), Text("Size"), Text(""), Text(kIni)}), 0);
    EXPECT_EQ(List(c, kIniNames, {Text("Main"), Text(kIni)}, 0, nullptr, 1),
              (Strings{"0..0", {"Colour"}}));
    EXPECT_EQ(Statement(c, kWriteIni, {Text("Other"), Text(""), Text(""), Text(kIni)}), 0);
    EXPECT_EQ(TextOf(c, kReadIni, {Text("Other"), Text("Key"), Text(kIni)}), "");

    // WIN.INI without a file argument.
    EXPECT_EQ(Statement(c, kWriteIni, {Text("Script"), Text("Done"), Text("yes")}), 0);
    EXPECT_EQ(TextOf(c, kReadIni, {Text("Script"), Text("Done")}), "yes");
    // Read through the Windows call and not through the built-in, so that a write and a read that
    // both went to the same wrong file would not pass.
    char direct[16] = {};
    GetProfileString("Script", "Done", "", direct, sizeof(direct));
    EXPECT_STREQ(direct, "yes");

    struct Case {
      const char* name;
      std::vector<Arg> args;
    };
    // The INI format is plain lines, so each of these would change its structure or cut it short:
    // a line break starts a new line, ] closes the section name early, = ends the key early, and a
    // NUL ends the text. The NUL case needs the explicit length 3, or the std::string would stop
    // after the a.
    const Case refused[] = {
        {"a line break in the value", {Text("Main"), Text("K"), Text("a\r\nb"), Text(kIni)}},
        {"a line break in the key", {Text("Main"), Text("K\nX"), Text("v"), Text(kIni)}},
        {"] in the section", {Text("Ma]in"), Text("K"), Text("v"), Text(kIni)}},
        {"= in the key", {Text("Main"), Text("K=X"), Text("v"), Text(kIni)}},
        {"a NUL in the value", {Text("Main"), Text("K"), Text(std::string("a\0b", 3)), Text(kIni)}},
    };
    for (const Case& k : refused) {
      SCOPED_TRACE(k.name);
      EXPECT_EQ(Statement(c, kWriteIni, k.args), 355);
    }
    // A failure reported by Windows and a read-only file give the same 355 as a refused text. The
    // two reads at the end show that K was not written by any of the attempts and that Colour is
    // still there.
    win16::InjectFailure("WritePrivateProfileString");
    EXPECT_EQ(Statement(c, kWriteIni, {Text("Main"), Text("K"), Text("v"), Text(kIni)}), 355);
    EXPECT_EQ(Statement(c, kSetFileAttributes, {Text(kIni), Int(_A_RDONLY)}), 0);
    EXPECT_EQ(Statement(c, kWriteIni, {Text("Main"), Text("K"), Text("v"), Text(kIni)}), 355);
    EXPECT_EQ(TextOf(c, kReadIni, {Text("Main"), Text("K"), Text(kIni)}), "");
    EXPECT_EQ(TextOf(c, kReadIni, {Text("Main"), Text("Colour"), Text(kIni)}), "blue");
  });
}

// ---- paths and files ---------------------------------------------------------------

TEST(RuntimeWindowsEnvironment, PathParts) {
  struct Case {
    const char* path;
    int16_t part;
    std::string expected;
  };
  const Case cases[] = {
      {"a:\\x\\y.txt", 0, "A:\\X\\Y.TXT"},
      {"a:\\x\\y.txt", 1, "A"},
      {"a:\\x\\y.txt", 2, "A:\\X"},
      {"a:\\x\\y.txt", 3, "Y.TXT"},
      {"a:\\x\\y.txt", 4, "Y"},
      {"a:\\x\\y.txt", 5, "TXT"},
      {"a:\\y.txt", 2, "A:\\"},
      {"a:\\x\\y", 5, ""},
      {"c:\\dir\\..\\f.txt", 0, "C:\\F.TXT"},
      {"notes.text", 0, "C:\\WINDOWS\\NOTES.TEX"},
      {"a:\\x\\y.txt", 6, "<310>"},
      {"a:\\x\\y.txt", -1, "<310>"},
  };
  InRun([&](RunContext* c, const Image&) {
    // The case notes.text has no directory and is completed from the current one, so this has to
    // be set before the loop.
    ASSERT_EQ(DosChangeDirectory("C:\\WINDOWS"), 0);
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.path) + " " + std::to_string(k.part));
      EXPECT_EQ(TextOf(c, kPathPart, {Text(k.path), Int(k.part)}), k.expected);
    }
    EXPECT_EQ(TextOf(c, kPathPart, {Text("a:\\x\\y.txt")}), "A:\\X\\Y.TXT") << "part 0 by default";
  });
}

TEST(RuntimeWindowsEnvironment, FileTests) {
  InRun([&](RunContext* c, const Image&) {
    // A minimal MZ header of 64 bytes. The field at 60 holds the offset of the newer header, here
    // 64, so the two letters appended below are found right behind it. Of the two programs, the
    // one with NE answers 2 and the one with PE answers 1, like a plain DOS program.
    std::string mz(64, '\0');
    mz[0] = 'M';
    mz[1] = 'Z';
    mz[60] = 64;  // the new header at 64
    PutFile("C:\\DOSPROG.EXE", mz + "PE");
    PutFile("C:\\WINPROG.EXE", mz + "NE");
    PutFile("C:\\RUN.BAT", "@echo off\r\n");
    PutFile("C:\\HIDDEN.TXT", "h");
    ASSERT_EQ(DosSetFileAttributes("C:\\HIDDEN.TXT", _A_HIDDEN), 0);
    struct Case {
      uint16_t number;
      std::string path;
      int value;
      int16_t error;
    };
    // 3 + 78 = 81 characters, too long a path for both built-ins, which answer 310.
    const std::string tooLong = "C:\\" + std::string(78, 'A');
    // The existence test answers -1 for true and takes wildcards. A hidden file counts as absent.
    // A missing file is the plain answer 0, while a missing directory is error 349; the program
    // type has no such plain answer, and a missing file gives 332.
    const Case cases[] = {
        {kProgramType, "C:\\DOSPROG.EXE", 1, 0},   {kProgramType, "c:\\winprog.exe", 2, 0},
        {kProgramType, "C:\\RUN.BAT", 3, 0},       {kProgramType, "C:\\NONE.EXE", 0, 332},
        {kProgramType, tooLong, 0, 310},           {kNormalFileExists, "C:\\RUN.BAT", -1, 0},
        {kNormalFileExists, "C:\\*.EXE", -1, 0},   {kNormalFileExists, "C:\\HIDDEN.TXT", 0, 0},
        {kNormalFileExists, "C:\\NONE.TXT", 0, 0}, {kNormalFileExists, "C:\\NODIR\\A.TXT", 0, 349},
        {kNormalFileExists, tooLong, 0, 310},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.path);
      Outcome o = CallRuntimeBuiltin(c, k.number, {Text(k.path)});
      EXPECT_EQ(o.error, k.error);
      // After an error the returned value means nothing, so it is compared for the cases without
      // one.
      if (k.error == 0) {
        EXPECT_EQ(o.Integer(), k.value);
      }
    }
  });
}

TEST(RuntimeWindowsEnvironment, FileDirectoryAndDriveLists) {
  InRun([&](RunContext* c, const Image&) {
    ASSERT_EQ(DosMakeDirectory("C:\\LIST"), 0);
    ASSERT_EQ(DosMakeDirectory("C:\\LIST\\SUB"), 0);
    for (const char* f : {"C:\\LIST\\A.TXT", "C:\\LIST\\B.DOC", "C:\\LIST\\HID.TXT",
                          "C:\\LIST\\SYS.TXT", "C:\\LIST\\RO.TXT"})
      PutFile(f, "x");
    // The attributes are set apart so that each mask can tell the files from one another: A.TXT
    // has none at all, RO.TXT has no archive bit, and B.DOC keeps what its creation gave it.
    ASSERT_EQ(DosSetFileAttributes("C:\\LIST\\HID.TXT", _A_HIDDEN | _A_ARCH), 0);
    ASSERT_EQ(DosSetFileAttributes("C:\\LIST\\SYS.TXT", _A_SYSTEM | _A_ARCH), 0);
    ASSERT_EQ(DosSetFileAttributes("C:\\LIST\\RO.TXT", _A_RDONLY), 0);
    ASSERT_EQ(DosSetFileAttributes("C:\\LIST\\A.TXT", 0), 0);

    struct Case {
      const char* name;
      uint16_t number;
      std::vector<Arg> rest;
      Strings expected;
    };
    // In the case with hidden, archive and normal, 0x40 brings in A.TXT, which has no attributes.
    // SYS.TXT stays out although its archive bit is in the mask, because its system bit is not;
    // RO.TXT stays out for its read-only bit. The default mask, in contrast, lets read-only files
    // and directories through.
    const Case cases[] = {
        {"the default mask leaves out hidden and system files",
         kFileList,
         {Text("C:\\LIST\\*.*")},
         {"5..10", {".", "..", "A.TXT", "B.DOC", "RO.TXT", "SUB"}}},
        {"mask 0 is the default",
         kFileList,
         {Text("c:\\list\\*.txt"), Int(0)},
         {"5..6", {"A.TXT", "RO.TXT"}}},
        {"mask 16 lists only directories",
         kFileList,
         {Text("C:\\LIST\\*.*"), Int(16)},
         {"5..7", {".", "..", "SUB"}}},
        {"hidden, archive and normal",
         kFileList,
         {Text("C:\\LIST\\*.*"), Int(_A_HIDDEN | _A_ARCH | 0x40)},
         {"5..7", {"A.TXT", "B.DOC", "HID.TXT"}}},
        {"nothing matches", kFileList, {Text("C:\\LIST\\*.BAK")}, {"none", {}}},
        {"directories without . and ..", kDirList, {Text("C:\\LIST\\*.*")}, {"5..5", {"SUB"}}},
        {"directories of the root", kDirList, {Text("C:\\L*.*")}, {"5..5", {"LIST"}}},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      // Each list starts at lower bound 5, a value no built-in would choose by itself: six names
      // must give 5..10 and one name 5..5.
      EXPECT_EQ(List(c, k.number, k.rest, 5), k.expected);
    }
    int16_t error = 0;
    List(c, kFileList, {Text("C:\\NODIR\\*.*")}, 0, &error);
    EXPECT_EQ(error, 349);
    // An array of two dimensions cannot take a list and is refused with 311, before any file name
    // is needed as an argument.
    WORD twoDims = MakeArray(c, 0, 1, 2, 2);
    EXPECT_EQ(Statement(c, kFileList, {Handle(twoDims)}), 311);
    EXPECT_EQ(List(c, kDriveList, {}, 1), (Strings{"1..1", {"C"}}));
  });
}

TEST(RuntimeWindowsEnvironment, Sorts) {
  InRun([&](RunContext* c, const Image&) {
    // Strings: byte order, a prefix before the longer text, upper case
    // before lower.
    const std::vector<std::string> texts = {"b", "B", "ab", "a", "", "abc", std::string("a\0", 2)};
    WORD s = MakeArray(c, 1, int16_t(texts.size()), 2);
    for (size_t i = 0; i < texts.size(); ++i) {
      WORD e = AllocStringValue(c, UINT(texts[i].size()));
      std::memcpy(LockStringValue(c, e), texts[i].data(), texts[i].size());
      UnlockStringValue(c, e);
      // The elements are the handles of the strings, two bytes each from offset 8, so a sort has
      // to move handles and not text.
      std::memcpy(StrHeapBase(c->hHeap) + s + 8 + 2 * i, &e, 2);
    }
    EXPECT_EQ(Statement(c, kSortStrings, {Handle(s)}), 0);
    EXPECT_EQ(ReadStrings(c, s).items,
              (std::vector<std::string>{"", "B", "a", std::string("a\0", 2), "ab", "abc", "b"}));

    // Works for each element type: sizeof(T) becomes the element width, and the values are copied
    // into the heap, sorted there and copied back over the lambda's own copy. The same handle is
    // read afterwards, so the sort must work in place. An empty vector does not fit, as its upper
    // bound would be -1.
    auto sorted = [&](uint16_t number, auto values) {
      using T = typename decltype(values)::value_type;
      WORD h = MakeArray(c, 0, int16_t(values.size() - 1), sizeof(T));
      std::memcpy(StrHeapBase(c->hHeap) + h + 8, values.data(), values.size() * sizeof(T));
      EXPECT_EQ(Statement(c, number, {Handle(h)}), 0);
      std::memcpy(values.data(), StrHeapBase(c->hHeap) + h + 8, values.size() * sizeof(T));
      return values;
    };
    // The extremes catch a comparison made by subtracting: 32767 - (-32768) is 65535, which is -1
    // in 16 bits and would turn the order round. INT32_MIN does the same for the longs, and 1e-300
    // beside 0 catches a difference cut to an integer.
    EXPECT_EQ(sorted(kSortIntegers, std::vector<int16_t>{3, -32768, 32767, 0, -1}),
              (std::vector<int16_t>{-32768, -1, 0, 3, 32767}));
    EXPECT_EQ(sorted(kSortLongs, std::vector<int32_t>{70000, -70000, 1, INT32_MIN}),
              (std::vector<int32_t>{INT32_MIN, -70000, 1, 70000}));
    EXPECT_EQ(sorted(kSortDoubles, std::vector<double>{2.5, -1e300, 0, 1e-300}),
              (std::vector<double>{-1e300, 0, 1e-300, 2.5}));
    EXPECT_EQ(sorted(kSortSingles, std::vector<float>{1.5f, -2.0f, 0.25f}),
              (std::vector<float>{-2.0f, 0.25f, 1.5f}));
    EXPECT_EQ(Statement(c, kSortIntegers, {Handle(0)}), 0) << "no array: nothing to sort";
    EXPECT_EQ(Statement(c, kSortLongs, {Handle(MakeArray(c, 0, 1, 4, 2))}), 311);
  });
}

// ---- versions and figures -----------------------------------------------------------------

TEST(RuntimeWindowsEnvironment, VersionsAndFigures) {
  InRun([&](RunContext* c, const Image&) {
    EXPECT_EQ(TextOf(c, kWindowsVersion), "3.10");
    // The low byte is the major version and the high byte the minor one, so 0x0003 reads as 3.00;
    // 0x0A03, used further down, is 3.10.
    win16::SetReportedWindows(0x0003, 0);
    EXPECT_EQ(TextOf(c, kWindowsVersion), "3.00");
    EXPECT_EQ(TextOf(c, kRuntimeVersion), "1.1a");
    EXPECT_EQ(TextOf(c, kWindowsDir), "C:\\WINDOWS");
    EXPECT_EQ(TextOf(c, kRuntimeDir), "C:\\QORVIN");
    // The session's clock stands at nine in the morning, 32400 seconds after midnight, so the
    // figure can be compared exactly.
    EXPECT_EQ(CallRuntimeBuiltin(c, kSecondsOfDay, {}).Long(), 9 * 3600);
    EXPECT_EQ(CallRuntimeBuiltin(c, kAlwaysZeroA, {}).Integer(), 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, kAlwaysZeroB, {}).Integer(), 0);
    EXPECT_EQ(DWORD(CallRuntimeBuiltin(c, kFreeMemory, {}).Long()), GetFreeSpace(0));
    DOSDISKFREE f{};
    // Drives are counted from 1 for A, so 3 is C. The product below starts from a DWORD and is
    // therefore worked out in 32 bits, as the three figures together pass 16.
    ASSERT_EQ(DosGetDiskFree(3, &f), 0);
    EXPECT_EQ(DWORD(CallRuntimeBuiltin(c, kDiskFree, {Text("c:")}).Long()),
              DWORD(f.freeClusters) * f.bytesPerSector * f.sectorsPerCluster);
    EXPECT_EQ(CallRuntimeBuiltin(c, kDiskFree, {}).Long(),
              CallRuntimeBuiltin(c, kDiskFree, {Text("C")}).Long());
    EXPECT_EQ(CallRuntimeBuiltin(c, kDiskFree, {Text("Q")}).error, 326);
    EXPECT_EQ(CallRuntimeBuiltin(c, kDiskFree, {Text("1")}).error, 326);
    EXPECT_EQ(Statement(c, kBeep, {}), 0);
    // Turning yielding off sets the countdown to 0 and turning it on again sets it to 1; the word
    // is read from the context to see that the switch really took effect.
    EXPECT_EQ(Statement(c, kSetNoYield, {Int(1)}), 0);
    EXPECT_EQ(CtxWord(c, kCtxPumpCountdown), 0);
    EXPECT_EQ(Statement(c, kSetNoYield, {Int(0)}), 0);
    EXPECT_EQ(CtxWord(c, kCtxPumpCountdown), 1);
  });
}

TEST(RuntimeWindowsEnvironment, UserNameAndFreeResources) {
  InRun([&](RunContext* c, const Image&) {
    EXPECT_EQ(TextOf(c, 1), "USER");
    win16::SetSessionUserName("Operator 7");
    EXPECT_EQ(TextOf(c, 1), "Operator 7");
    win16::InjectFailure("WNetGetUser");
    EXPECT_EQ(TextOf(c, 1), "<346>");
    EXPECT_EQ(CallRuntimeBuiltin(c, 139, {}).Integer(), 80);
    // Windows 3.0: the smaller free share of USER's and GDI's heaps.
    win16::SetReportedWindows(0x0003, 0);
    // 5241600 / 65520 is exactly 80, the same figure as above, so both ways of finding the free
    // share agree in this session.
    EXPECT_EQ(CallRuntimeBuiltin(c, 139, {}).Integer(), 52416 * 100 / 65520);
  });
}

// ---- colours and restart ----------------------------------------------------------

// A scheme sets only the colours it gives, in the scheme's element order;
// Windows 3.0 takes at most 13.
TEST(RuntimeWindowsEnvironment, ColorSchemes) {
  InRun([&](RunContext* c, const Image&) {
    std::string all;
    // Gives 001,002 up to 0022: 22 values for the 21 elements, so the last one has no colour to go
    // to. The digits are read as hexadecimal, which makes the tenth value 0x10 and not 10; the
    // expected values below are parsed with base 16 for the same reason.
    for (int i = 1; i <= 22; ++i) all += (i > 1 ? "," : "") + std::string("00") + std::to_string(i);
    ASSERT_TRUE(WritePrivateProfileString("color schemes", "All", all.c_str(), "CONTROL.INI"));
    ASSERT_TRUE(
        WritePrivateProfileString("color schemes", "Two", "0FF0000,abcdef12", "CONTROL.INI"));
    // The index is the position in the scheme, the value the system colour set from it. The second
    // value of a scheme thus goes to colour 12, as the test of Two shows.
    const int16_t order[21] = {1, 12, 5,  8,  4,  7,  2,  3,  9,  10, 11,
                               6, 0,  15, 16, 18, 17, 13, 14, 19, 20};
    COLORREF before[21];
    for (int i = 0; i < 21; ++i) before[i] = GetSysColor(order[i]);

    EXPECT_EQ(CallRuntimeBuiltin(c, 105, {Text("Two")}, false).error, 0);
    EXPECT_EQ(GetSysColor(1), 0xFF0000u);
    EXPECT_EQ(GetSysColor(12), 0xABCDEF12u);
    for (int i = 2; i < 21; ++i) EXPECT_EQ(GetSysColor(order[i]), before[i]) << order[i];
    // An unknown scheme is no error and leaves the colours as they are.
    EXPECT_EQ(CallRuntimeBuiltin(c, 105, {Text("Nowhere")}, false).error, 0);
    EXPECT_EQ(GetSysColor(1), 0xFF0000u);

    win16::SetReportedWindows(0x0003, 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, 105, {Text("All")}, false).error, 0);
    for (int i = 0; i < 13; ++i)
      EXPECT_EQ(GetSysColor(order[i]), COLORREF(std::stoul(std::to_string(i + 1), nullptr, 16)))
          << i;
    // Valid against before although Two was applied in between, because Two changed the first two
    // positions only.
    for (int i = 13; i < 21; ++i) EXPECT_EQ(GetSysColor(order[i]), before[i]) << i;
    win16::SetReportedWindows(0x0A03, 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, 105, {Text("All")}, false).error, 0);
    for (int i = 0; i < 21; ++i)
      EXPECT_EQ(GetSysColor(order[i]), COLORREF(std::stoul(std::to_string(i + 1), nullptr, 16)))
          << i;
  });
}

// RestartWindows asks for a restart (42h): it is logged and the session
// ends, never the test's process.
TEST(RuntimeWindowsEnvironment, RestartWindowsEndsTheSession) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    // The script does nothing but call the host and end. The checks sit in the host's callback so
    // that the built-in is called from within a live run.
    ScriptRun run("  bcall 290\n  end\n");
    run.block.lpfnBuiltin = [](RunContext* c, WORD, void*) {
      CallRuntimeBuiltin(c, 113, {}, false);
      ADD_FAILURE() << "the task goes on after the restart";
    };
    run.Execute();
  });
  std::vector<std::string> exits;
  // The log is read after the task is over, and comparing the whole list also rules out a second
  // restart.
  for (const auto& e : rs.s.Events())
    if (e.kind == "exitwindows") exits.push_back(e.detail);
  EXPECT_EQ(exits, (std::vector<std::string>{"0x42"}));
}

std::vector<std::string> EventsOf(const Session& s, const std::string& kind) {
  std::vector<std::string> out;
  for (const auto& e : s.Events())
    if (e.kind == kind) out.push_back(e.detail);
  return out;
}

// Mouse trails go to the screen DC's escape 39, then [windows] is
// announced; Windows 3.0 has none (309).
TEST(RuntimeWindowsEnvironment, MouseTrailsAndWallpaper) {
  RuntimeSession rs;
  // Static because the window procedure is a lambda turned into a plain function pointer and so
  // cannot capture anything.
  static std::vector<std::string> heard;
  rs.InTask([&](HINSTANCE hi) {
    WNDCLASS wc{};
    wc.hInstance = hi;
    wc.lpszClassName = "LISTENER";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_WININICHANGE) heard.push_back(l != 0 ? reinterpret_cast<const char*>(l) : "");
      return DefWindowProc(h, m, w, l);
    };
    RegisterClass(&wc);
    // A top-level window, since a broadcast message goes to those and not to child windows.
    HWND listener = CreateWindow("LISTENER", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, hi, nullptr);
    ScriptRun run("  bcall 290\n  end\n");
    run.block.lpfnBuiltin = [](RunContext* c, WORD, void*) {
      // A count of 5 is logged as -1 and 0 as 0. The call refused under Windows 3.0 further down
      // leaves neither a log entry nor an announcement.
      EXPECT_EQ(Statement(c, 69, {Int(5)}), 0);
      EXPECT_EQ(Statement(c, 69, {Int(0)}), 0);
      EXPECT_EQ(Statement(c, 107, {Text("C:\\WINDOWS\\ARCHES.BMP"), Int(1)}), 0);
      char value[64] = {};
      GetProfileString("desktop", "Wallpaper", "", value, sizeof(value));
      EXPECT_STREQ(value, "C:\\WINDOWS\\ARCHES.BMP");
      GetProfileString("desktop", "TileWallPaper", "", value, sizeof(value));
      EXPECT_STREQ(value, "1");
      // An empty name takes the wallpaper away, which is stored as the text (None) and not as an
      // empty entry.
      EXPECT_EQ(Statement(c, 107, {Text(""), Int(0)}), 0);
      GetProfileString("desktop", "Wallpaper", "", value, sizeof(value));
      EXPECT_STREQ(value, "(None)");

      win16::SetReportedWindows(0x0003, 0);
      EXPECT_EQ(Statement(c, 69, {Int(1)}), 309);
      EXPECT_EQ(Statement(c, 107, {Text("C:\\OLD.BMP"), Int(0)}), 0);
      GetProfileString("desktop", "Wallpaper", "", value, sizeof(value));
      EXPECT_STREQ(value, "C:\\OLD.BMP");
      GetProfileString("desktop", "TileWallPaper", "", value, sizeof(value));
      EXPECT_STREQ(value, "0");
    };
    EXPECT_EQ(run.Execute(), 0);
    DestroyWindow(listener);
  });
  EXPECT_EQ(EventsOf(rs.s, "mousetrails"), (std::vector<std::string>{"-1", "0"}));
  EXPECT_EQ(EventsOf(rs.s, "wallpaper"),
            (std::vector<std::string>{"C:\\WINDOWS\\ARCHES.BMP", "(None)", "C:\\OLD.BMP"}));
  // Three wallpaper changes succeed but two are announced as desktop, while both mouse trail calls
  // are announced.
  EXPECT_EQ(heard, (std::vector<std::string>{"windows", "windows", "desktop", "desktop"}));
}

// ---- the pause -----------------------------------------------------------------------------

// 100 seconds pass on the virtual clock through the polls of the pause;
// 0 and a negative wait return at once.
TEST(RuntimeWindowsEnvironment, PauseEndsOnTheVirtualClock) {
  RuntimeSession rs;
  rs.InTask(
      [&](HINSTANCE) {
        ScriptRun run("  bcall 290\n  end\n");
        run.block.lpfnBuiltin = [](RunContext* c, WORD, void*) {
          DWORD start = GetTickCount();
          EXPECT_EQ(Statement(c, kPause, {Long(0)}), 0);
          EXPECT_EQ(Statement(c, kPause, {Long(-5)}), 0);
          // Not a single tick may pass, which rules out even one poll for these two waits.
          EXPECT_EQ(GetTickCount(), start);
          EXPECT_EQ(Statement(c, kPause, {Long(100000)}), 0);
          EXPECT_GE(GetTickCount() - start, 100000u);
          // The pause notices its end at a poll, so it may run over a little; 10 ms are allowed.
          EXPECT_LE(GetTickCount() - start, 100010u);
        };
        EXPECT_EQ(run.Execute(), 0);
      },
      200000);
}

// Another task aborts the run: the pause ends without waiting for its end.
TEST(RuntimeWindowsEnvironment, PauseEndsEarlyOnAnAbort) {
  RuntimeSession rs;
  static DWORD waited;
  // Started before the run's task, so its timer is in place to fire while the pause polls. The
  // pause must let other tasks run, or this one would never get its message.
  rs.s.StartTask("ABORTER", "C:\\QORVIN\\ABORTER.EXE", [](HINSTANCE, HINSTANCE, char*, int) {
    UINT id = SetTimer(0, 0, 500, nullptr);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
      // A timer without a window posts its message to the task's own queue, with the id returned
      // by SetTimer in wParam.
      if (m.message == WM_TIMER && m.wParam == id) {
        ABORTTASK(1);
        break;
      }
    }
    return 0;
  });
  rs.InTask([&](HINSTANCE) {
    ScriptRun run("  bcall 290\n  movi result, 7\n  end\n");
    run.block.lpfnBuiltin = [](RunContext* c, WORD, void*) {
      DWORD start = GetTickCount();
      // The abort is not an error of the pause: it returns early with 0. The time is kept in a
      // static because this callback cannot capture.
      EXPECT_EQ(CallRuntimeBuiltin(c, kPause, {Long(100000)}, false).error, 0);
      waited = GetTickCount() - start;
    };
    run.Execute();
  });
  // The lower bound shows that the timer's abort ended the pause, the upper one that it was
  // noticed within half a second instead of after the full 100 seconds.
  EXPECT_GE(waited, 500u);
  EXPECT_LT(waited, 1000u);
}

}  // namespace
