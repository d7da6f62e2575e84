// wsprintf, atoms, registered messages, version and the environment.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "win16/faults.h"
#include "windows.h"

namespace {

// Exercises text and settings calls directly, without starting a task: formatting, the atom
// tables, registered names, the reported version and equipment, and the environment block. Many
// checks depend on the ones before them, as the atom counts, error mode and environment are state
// that each call changes. The formatting helper passes its arguments on to wvsprintf and also
// checks that the returned length matches the text. Its buffer is larger than the 1024 bytes that
// one call can write.
std::string Fmt(const char* format, ...) {
  char buf[1100];
  va_list args;
  va_start(args, format);
  int n = wvsprintf(buf, format, args);
  va_end(args);
  EXPECT_EQ(n, int(std::strlen(buf)));
  return buf;
}

TEST(KernelWsprintf, Formats) {
  // Integers are 16 bits wide unless the format has an l: 40000 - 65536 gives -25536. Zero padding
  // goes after the sign, so -42 in five places is -0042. The # prefix is dropped for zero, and an
  // unknown letter such as %q is copied as it stands.
  struct Case {
    std::string got;
    const char* want;
  } cases[] = {
      {Fmt("%d", -5), "-5"},
      {Fmt("%d", 40000), "-25536"},  // 16-bit int
      {Fmt("%u", -1), "65535"},
      {Fmt("%i|%5d|%-5d|%05d", 7, 42, 42, -42), "7|   42|42   |-0042"},
      {Fmt("%x %X %#x %#X %#x", 0xBEEF, 0xbeef, 255, 255, 0), "beef BEEF 0xff 0XFF 0"},
      {Fmt("%ld %li", int32_t(-100000), int32_t(2147483647)), "-100000 2147483647"},
      {Fmt("%lu %lx %lX", uint32_t(4000000000u), uint32_t(0x12345678), uint32_t(0xABCDEF01)),
       "4000000000 12345678 ABCDEF01"},
      {Fmt("%08lX", uint32_t(0xABC)), "00000ABC"},
      {Fmt("%c%c", 'o', 'k'), "ok"},
      {Fmt("[%s] [%.3s] [%6s] [%-6s] [%6.2s]", "text", "abcdef", "ab", "ab", "xyz"),
       "[text] [abc] [    ab] [ab    ] [    xy]"},
      {Fmt("%s", static_cast<const char*>(nullptr)), "(null)"},
      {Fmt("100%% %q", 1), "100% %q"},
      {Fmt("%.4d", 7), "0007"},
      {Fmt("trailing %"), "trailing %"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(KernelWsprintf, OutputStopsAt1024Bytes) {
  std::string big(2000, 'x');
  char buf[2100];
  // The filler makes a write past the limit visible: 1023 characters and the null fill bytes 0 to
  // 1023, and byte 1024 must still be a #.
  std::memset(buf, '#', sizeof buf);
  int n = wsprintf(buf, "%s%s", big.c_str(), big.c_str());
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(buf[1023], '\0');
  EXPECT_EQ(buf[1024], '#');
}

TEST(KernelAtoms, GlobalAtomsAreCaseInsensitiveAndCounted) {
  ATOM a = GlobalAddAtom("Qorvin Link");
  ASSERT_GE(a, 0xC000);
  // The second add finds the same atom and raises its count to 2, so two deletes are needed
  // further down. The name keeps the spelling of the first add.
  EXPECT_EQ(GlobalAddAtom("QORVIN LINK"), a);
  EXPECT_EQ(GlobalFindAtom("qorvin link"), a);
  char name[64];
  EXPECT_EQ(GlobalGetAtomName(a, name, sizeof name), 11u);
  EXPECT_STREQ(name, "Qorvin Link");
  // The size includes the null, so a buffer of 4 takes three characters.
  EXPECT_EQ(GlobalGetAtomName(a, name, 4), 3u);
  EXPECT_STREQ(name, "Qor");
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("Qorvin Link"), a) << "one reference left";
  EXPECT_EQ(GlobalDeleteAtom(a), 0);
  EXPECT_EQ(GlobalFindAtom("Qorvin Link"), 0);
  // GlobalDeleteAtom returns 0 on success and the atom itself on failure.
  EXPECT_EQ(GlobalDeleteAtom(a), a) << "already gone";
  EXPECT_EQ(GlobalAddAtom(""), 0);
  // Atom names hold at most 255 characters, so 256 are refused.
  EXPECT_EQ(GlobalAddAtom(std::string(256, 'n').c_str()), 0);
}

TEST(KernelAtoms, IntegerAtomsAndLocalTableApart) {
  // Integer atoms run from 1 to 0xBFFF and stand for their own number. 49152 is 0xC000, where
  // string atoms begin, so it is refused in both spellings, as are 0 and a # name that is not all
  // digits.
  struct Case {
    LPCSTR name;
    ATOM want;
  } cases[] = {{"#123", 123}, {MAKEINTATOM(77), 77}, {"#0", 0},
               {"#49152", 0}, {"#12x", 0},           {MAKEINTATOM(0xC000), 0}};
  for (const Case& c : cases) EXPECT_EQ(AddAtom(c.name), c.want);
  char name[16];
  EXPECT_EQ(GetAtomName(123, name, sizeof name), 4u);
  EXPECT_STREQ(name, "#123");
  ATOM local = AddAtom("Shared Name");
  EXPECT_GE(local, 0xC000);
  EXPECT_EQ(GlobalFindAtom("Shared Name"), 0) << "local and global tables are apart";
  EXPECT_EQ(FindAtom("SHARED NAME"), local);
}

TEST(KernelAtoms, RegisteredMessagesAreStable) {
  UINT m = RegisterWindowMessage("QorvinCommand");
  ASSERT_GE(m, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("qorvincommand"), m);
  EXPECT_NE(RegisterWindowMessage("OtherMessage"), m);
  // Messages and clipboard formats share one set of names, so the same name gives the same number
  // through either call.
  EXPECT_EQ(RegisterClipboardFormat("QORVINCOMMAND"), m);
  GlobalDeleteAtom(ATOM(m));
  EXPECT_EQ(RegisterWindowMessage("QorvinCommand"), m) << "deleting the atom keeps the number";
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST(KernelVersion, ReportsSettings) {
  // The low byte is the major version and the high byte the minor one: 0x0A03 is 3.10, and 0x0003
  // below is 3.0.
  EXPECT_EQ(LOWORD(GetVersion()), 0x0A03);
  win16::SetReportedWindows(0x0003, WF_PMODE | WF_STANDARD);
  EXPECT_EQ(LOWORD(GetVersion()), 0x0003);
  EXPECT_EQ(GetWinFlags(), DWORD(WF_PMODE | WF_STANDARD));
  // SetErrorMode returns the mode it replaces, so the second call shows what the first one set.
  EXPECT_EQ(SetErrorMode(SEM_FAILCRITICALERRORS), 0u);
  EXPECT_EQ(SetErrorMode(0), UINT(SEM_FAILCRITICALERRORS));
  // The answer is the number of handles granted, capped at 255.
  EXPECT_EQ(SetHandleCount(1000), 255u);
  EXPECT_EQ(SetHandleCount(60), 60u);
}

TEST(KernelVersion, EquipmentWordReportsTheDisketteDrives) {
  // No diskette drive unless a test gives the machine some; a DOS program
  // reads the count as bit 0, then bits 6-7 plus one.
  EXPECT_EQ(win16::BiosEquipmentWord(), 0x0020);
  struct Case {
    int drives;
    uint16_t word;
  } const cases[] = {{1, 0x0021}, {2, 0x0061}, {4, 0x00E1}, {7, 0x00E1}, {-1, 0x0020}, {0, 0x0020}};
  // Two drives give bit 0 plus (2 - 1) << 6, which is 0x41, and with the base value 0x20 the word
  // is 0x61. The two-bit field holds at most four drives, so 7 reads like 4, and a negative count
  // reads like none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drives);
    win16::SetReportedDisketteDrives(c.drives);
    EXPECT_EQ(win16::BiosEquipmentWord(), c.word);
  }
}

TEST(KernelEnvironment, SessionBlockNotTheHost) {
  std::string block;
  auto read = [&] {
    block.clear();
    // The block is a run of null-terminated strings closed by an empty one, so the walk steps over
    // each string and its null until it meets that empty string.
    for (const char* p = GetDOSEnvironment(); *p; p += std::strlen(p) + 1)
      block += std::string(p) + "\n";
  };
  read();
  EXPECT_EQ(block,
            "PATH=C:\\WINDOWS;C:\\WINDOWS\\SYSTEM;C:\\QORVIN\nTEMP=C:\\WINDOWS\\TEMP\n"
            "COMSPEC=C:\\COMMAND.COM\n");
  // Names are stored in upper case and new ones go to the end, while an empty value removes the
  // variable.
  win16::SetSessionEnvironment("qdata", "D:\\DATA");
  win16::SetSessionEnvironment("TEMP", "");
  read();
  EXPECT_EQ(block,
            "PATH=C:\\WINDOWS;C:\\WINDOWS\\SYSTEM;C:\\QORVIN\nCOMSPEC=C:\\COMMAND.COM\n"
            "QDATA=D:\\DATA\n");
  EXPECT_EQ(win16::SessionEnvironment("QData"), "D:\\DATA");
}

}  // namespace
