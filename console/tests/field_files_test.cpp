// Field-definition files read and written byte for byte, their failures,
// and the check of a selection against real provider modules.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console.h"
#include "module_fixture.h"
#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

// Checks loading, saving and verifying of field definitions against exact bytes, return values and
// message boxes. Record, Header and Bytes build raw contents, Put and Get carry them to and from
// files on the session's drive, and Block wraps records in the global memory handle that save and
// verify take. Library calls run inside InLibrary, which sets the library up in a console task
// first. Boxes counts from the start of a test, so expected numbers add up from one failure to the
// next.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using win16::testing::Session;

const char kReadError[] = "Error reading Field Definition File";
const char kWriteError[] = "Error writing Field Definition File";

// The fill covers the whole record first and the two names are then cleared, so a nonzero fill
// survives only outside them. A test can thus tell whether the other bytes pass through unchanged.
// Longer names are cut to leave room for the NUL.
FIELDDEFRECORD Record(const char* category, const char* field, BYTE fill = 0) {
  FIELDDEFRECORD r;
  memset(&r, fill, sizeof r);  // reserved bytes are carried as they are
  memset(r.field, 0, sizeof r.field);
  memset(r.category, 0, sizeof r.category);
  lstrcpyn(r.field, field, sizeof r.field);
  lstrcpyn(r.category, category, sizeof r.category);
  return r;
}

// Builds the 198-byte header: text from 0, the tag at 128, the version at 132 with its low byte
// first, zeros elsewhere. Version 0x0100 is stored as 00 01. Text must stay within 128 bytes, or
// the tag overwrites it.
std::string Header(const char* tag = "QFLD", WORD version = 0x0100, const char* text = "any") {
  std::string h(198, '\0');
  memcpy(&h[0], text, strlen(text));
  memcpy(&h[128], tag, 4);
  h[132] = char(version & 0xFF);
  h[133] = char(version >> 8);
  return h;
}

// Relies on a record taking exactly 150 bytes in memory as in the file; two records give 300
// bytes.
std::string Bytes(const std::vector<FIELDDEFRECORD>& records) {
  return std::string(reinterpret_cast<const char*>(records.data()), records.size() * 150);
}

// The caller owns the returned handle and frees it with GlobalFree.
HGLOBAL Block(const std::vector<FIELDDEFRECORD>& records) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(records.size() * 150));
  memcpy(GlobalLock(h), records.data(), records.size() * 150);
  GlobalUnlock(h);
  return h;
}

struct FieldFilesTest : ::testing::Test {
  Session s;
  void SetUp() override {
    std::filesystem::create_directories(s.HostPath("C:\\FLD"));
    // Both error texts contain these words, so one rule answers read and write errors alike.
    s.AnswerMessageBox("Field Definition File", IDOK);
  }
  void Put(const std::string& dos, const std::string& bytes) {
    // Binary mode keeps CR, LF and 0x1A as they are. The temporary stream closes at the end of the
    // statement, so the file is complete before the library opens it.
    std::ofstream(s.HostPath(dos), std::ios::binary) << bytes;
  }
  // A missing file also gives an empty string, so tests for absence use Exists.
  std::string Get(const std::string& dos) {
    std::ifstream in(s.HostPath(dos), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool Exists(const std::string& dos) { return std::filesystem::exists(s.HostPath(dos)); }
  // Message boxes seen with the given text since the start.
  int Boxes(const char* text) {
    int n = 0;
    for (const auto& m : s.ModalsSeen())
      if (m.kind == "messagebox" && m.text.find(text) != std::string::npos) {
        // The caption is checked while counting, so each call also checks the boxes already
        // counted earlier.
        EXPECT_EQ(m.caption, "Fatal Error");
        ++n;
      }
    return n;
  }
  void InLibrary(const std::function<void()>& fn) {
    InConsoleTask(
        s,
        [&](HINSTANCE instance) {
          // LIBMAIN comes first so that the library has its instance before fn calls an export.
          LIBMAIN(instance, 0, 0, nullptr);
          fn();
        },
        win16_resources, win16_resources_size);
  }
};

TEST_F(FieldFilesTest, LoadTakesWholeRecordsAfterAValidHeader) {
  std::vector<FIELDDEFRECORD> two = {Record("Users", "Name", 0xAB), Record("Disks", "Volume")};
  std::string tail(40, 'T');
  // The expected count is the bytes after the header divided by 150, rounded down: 300 + 40 bytes
  // give 2 records, 40 bytes give 0, and 65,535 give 436 with 135 left over. A header with nothing
  // after it fails, while a lone tail succeeds with a count of 0.
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    WORD count;
  } cases[] = {
      {"records and a partial tail", Header() + Bytes(two) + tail, 0, 2},
      {"any header text", Header("QFLD", 0x0100, "not the usual title\x1A") + Bytes(two), 0, 2},
      {"a tail alone", Header() + tail, 0, 0},
      {"the largest file: 65,535 bytes after the header", Header() + std::string(65535, 'R'), 0,
       436},
      {"no records", Header(), -1, 0},
      {"65,536 bytes after the header", Header() + std::string(65536, 'R'), -1, 0},
      {"version 0x0101", Header("QFLD", 0x0101) + Bytes(two), -1, 0},
      {"another tag", Header("QFLE") + Bytes(two), -1, 0},
      {"a short header", Header().substr(0, 197), -1, 0},
      {"empty", "", -1, 0},
  };
  InLibrary([&] {
    int errors = 0;
    for (const Case& c : cases) {
      Put("C:\\FLD\\CASE.FLD", c.bytes);
      HGLOBAL block = 0;
      // A value no good case expects, which shows that a failed load leaves the count untouched.
      WORD count = 0xFFFF;
      ASSERT_EQ(QCON_FIELDLOADFILE("C:\\FLD\\CASE.FLD", &block, &count), c.result) << c.name;
      if (c.result != 0) {
        ++errors;
        EXPECT_EQ(block, 0) << c.name;
        EXPECT_EQ(count, 0xFFFF) << c.name;
        // Each failed load must add exactly one box.
        EXPECT_EQ(Boxes(kReadError), errors) << c.name;
        continue;
      }
      EXPECT_EQ(count, c.count) << c.name;
      // The block carries the partial tail too, although the count leaves it out: the first case
      // has 340 bytes for 2 records. GlobalSize may report more than was asked for, hence the
      // lower bound.
      std::string rest = c.bytes.substr(198);
      ASSERT_GE(GlobalSize(block), rest.size()) << c.name;
      EXPECT_EQ(memcmp(GlobalLock(block), rest.data(), rest.size()), 0) << c.name;
      GlobalUnlock(block);
      GlobalFree(block);
    }
    // The count pointer may be null; a missing file is reported.
    HGLOBAL block = 0;
    Put("C:\\FLD\\TWO.FLD", Header() + Bytes(two));
    EXPECT_EQ(QCON_FIELDLOADFILE("C:\\FLD\\TWO.FLD", &block, nullptr), 0);
    GlobalFree(block);
    EXPECT_EQ(QCON_FIELDLOADFILE("C:\\FLD\\NONE.FLD", &block, nullptr), -1);
    // Six cases fail above, so the missing file makes the seventh box; the load with a null count
    // adds none.
    EXPECT_EQ(Boxes(kReadError), errors + 1);
  });
}

TEST_F(FieldFilesTest, AnOversizedFileIsRefusedBeforeAnyAllocation) {
  InLibrary([&] {
    // The file is 70,000 bytes in all, which leaves 69,802 after the header, above the limit of
    // 65,535.
    Put("C:\\FLD\\BIG.FLD", Header() + std::string(70000 - 198, 'R'));
    HGLOBAL block = 0;
    WORD count = 0;
    win16::InjectFailure("GlobalAlloc");
    EXPECT_EQ(QCON_FIELDLOADFILE("C:\\FLD\\BIG.FLD", &block, &count), -1);
    EXPECT_EQ(block, 0);
    // The armed failure is still waiting: the load never asked for memory.
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 16), 0);
    EXPECT_EQ(Boxes(kReadError), 1);
    // A failed allocation of a good file is reported and leaves no block.
    Put("C:\\FLD\\ONE.FLD", Header() + Bytes({Record("Users", "Name")}));
    // The direct GlobalAlloc above used up the earlier failure, so a new one is armed for this
    // load.
    win16::InjectFailure("GlobalAlloc");
    EXPECT_EQ(QCON_FIELDLOADFILE("C:\\FLD\\ONE.FLD", &block, &count), -1);
    EXPECT_EQ(block, 0);
    // A read that fails frees the block and clears the handle.
    win16::InjectFailure("_lread", 2);
    // The first read passes and the second fails, at a point where a block already exists.
    EXPECT_EQ(QCON_FIELDLOADFILE("C:\\FLD\\ONE.FLD", &block, &count), -1);
    EXPECT_EQ(block, 0);
    // One box each for the oversized file, the failed allocation and the failed read.
    EXPECT_EQ(Boxes(kReadError), 3);
  });
}

TEST_F(FieldFilesTest, SaveWritesTheHeaderAndRecordsAndReadsBack) {
  std::vector<FIELDDEFRECORD> three = {Record("Users", "Name", 0x11), Record("Users", "Full Name"),
                                       Record("Disks", "Free Space", 0xEE)};
  InLibrary([&] {
    HGLOBAL block = Block(three);
    ASSERT_EQ(QCON_FIELDSAVEFILE("C:\\FLD\\OUT.FLD", block, 3), 0);
    std::string file = Get("C:\\FLD\\OUT.FLD");
    // The header of 198 bytes plus three records of 150 makes 648.
    ASSERT_EQ(file.size(), 198u + 450u);
    std::string title = "QADMIN Field Definition File\r\n";
    EXPECT_EQ(file.substr(0, title.size()), title);
    size_t eof = file.find('\x1A');
    // The text ends with 0x1A, and zeros fill the space from there up to the tag at 128. The next
    // two checks pin both ends of that run of zeros.
    ASSERT_LT(eof, 127u);
    EXPECT_EQ(file.find('\0'), eof + 1);
    EXPECT_EQ(file.find_first_not_of('\0', eof + 1), 128u);
    // The length is given because the literal contains a NUL, which would otherwise end the string
    // after the tag.
    EXPECT_EQ(file.substr(128, 6), std::string("QFLD\x00\x01", 6));
    EXPECT_EQ(file.substr(134, 64), std::string(64, '\0'));
    EXPECT_EQ(file.substr(198), Bytes(three));
    HGLOBAL back = 0;
    WORD count = 0;
    ASSERT_EQ(QCON_FIELDLOADFILE("C:\\FLD\\OUT.FLD", &back, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(memcmp(GlobalLock(back), three.data(), 450), 0);
    GlobalUnlock(back);
    GlobalFree(back);
    EXPECT_EQ(Boxes(kWriteError), 0);

    // Failures delete what was written.
    struct Case {
      const char* name;
      HGLOBAL block;
      WORD count;
      // Names the call to fail, and nth says which one: the header is the first _lwrite, the
      // records the second. Null injects nothing, as the arguments alone make the save fail.
      const char* inject;
      int nth;
    } cases[] = {
        {"no block", 0, 3, nullptr, 0},
        {"more records than the block holds", block, 4, nullptr, 0},
        {"the header write failing", block, 3, "_lwrite", 1},
        {"the record write failing", block, 3, "_lwrite", 2},
    };
    int errors = 0;
    for (const Case& c : cases) {
      // An existing file is laid down each time, so the test sees that a failed save removes it
      // even when there is no block to write.
      Put("C:\\FLD\\OLD.FLD", "old contents");
      if (c.inject) win16::InjectFailure(c.inject, c.nth);
      EXPECT_EQ(QCON_FIELDSAVEFILE("C:\\FLD\\OLD.FLD", c.block, c.count), -1) << c.name;
      EXPECT_FALSE(Exists("C:\\FLD\\OLD.FLD")) << c.name;
      EXPECT_EQ(Boxes(kWriteError), ++errors) << c.name;
    }
    win16::InjectFailure("_lcreat");
    EXPECT_EQ(QCON_FIELDSAVEFILE("C:\\FLD\\NEW.FLD", block, 3), -1);
    EXPECT_FALSE(Exists("C:\\FLD\\NEW.FLD"));
    // The four cases above and the failed create make five boxes.
    EXPECT_EQ(Boxes(kWriteError), errors + 1);
    GlobalFree(block);
  });
}

TEST_F(FieldFilesTest, VerifyFindsEachRecordUnderItsFirstCategory) {
  PutTestModule(s, "FLDPROVA.QNL", "C:\\QORVIN", "FLDPROVA.QNL");
  PutTestModule(s, "FLDPROVB.QNL", "C:\\QORVIN", "FLDPROVB.QNL");
  // The test provider offers its categories only for this pair of values; the checks further down
  // change each by one.
  const DWORD context = 0x00C0FFEE;
  const WORD parameter = 7;
  struct Case {
    const char* name;
    std::vector<FIELDDEFRECORD> records;
    // TRUE needs a match for every record, so a single missing one makes the whole block FALSE.
    BOOL found;
  } cases[] = {
      {"every record offered",
       {Record("Users", "Name"), Record("Disks", "Free Space"), Record("Users", "Last Login")},
       TRUE},
      {"names that differ only in case", {Record("users", "FULL NAME")}, TRUE},
      {"a field of the repeated category's second entry", {Record("Users", "Groups")}, FALSE},
      {"a field under another category", {Record("Disks", "Name")}, FALSE},
      {"one record of several missing", {Record("Users", "Name"), Record("Users", "Age")}, FALSE},
      {"an unknown category", {Record("Printers", "Name")}, FALSE},
      {"reserved bytes do not matter", {Record("Disks", "Volume", 0x5A)}, TRUE},
  };
  InLibrary([&] {
    HINSTANCE a = LoadLibrary("C:\\QORVIN\\FLDPROVA.QNL");
    HINSTANCE b = LoadLibrary("C:\\QORVIN\\FLDPROVB.QNL");
    HINSTANCE none = GetModuleHandle("USER");  // a module without the two names
    // LoadLibrary returns an error code below 32 when it fails.
    ASSERT_GE(a, HINSTANCE(32));
    ASSERT_GE(b, HINSTANCE(32));
    ASSERT_GE(none, HINSTANCE(32));
    for (const Case& c : cases) {
      HGLOBAL block = Block(c.records);
      WORD n = WORD(c.records.size());
      // Bound by name: the module with other functions at 10 and 11 answers alike.
      EXPECT_EQ(QCON_FIELDVERIFYFIELDS(context, parameter, a, block, n), c.found) << c.name;
      EXPECT_EQ(QCON_FIELDVERIFYFIELDS(context, parameter, b, block, n), c.found) << c.name;
      GlobalFree(block);
    }
    HGLOBAL block = Block({Record("Users", "Name")});
    // The provider sees the context and parameter as given; a wrong one
    // offers no category.
    EXPECT_FALSE(QCON_FIELDVERIFYFIELDS(context + 1, parameter, a, block, 1));
    EXPECT_FALSE(QCON_FIELDVERIFYFIELDS(context, parameter + 1, a, block, 1));
    EXPECT_FALSE(QCON_FIELDVERIFYFIELDS(context, parameter, none, block, 1));  // lacks the names
    EXPECT_FALSE(QCON_FIELDVERIFYFIELDS(context, parameter, 0, block, 1));
    // No block and a count of zero both answer FALSE, not an empty success.
    EXPECT_FALSE(QCON_FIELDVERIFYFIELDS(context, parameter, a, 0, 1));
    EXPECT_FALSE(QCON_FIELDVERIFYFIELDS(context, parameter, a, block, 0));
    // A count past the block's records is not read beyond it.
    EXPECT_FALSE(QCON_FIELDVERIFYFIELDS(context, parameter, a, block, 2));
    GlobalFree(block);
    // Names without their NUL in the record, and a provider writing more
    // than 63 characters, stay within their bounds.
    FIELDDEFRECORD wild = Record("Users", "Name");
    // Fills each name to its last byte, leaving no NUL inside it.
    memset(wild.field, 'F', sizeof wild.field);
    memset(wild.category, 'C', sizeof wild.category);
    // The first record is one the provider offers, so the FALSE must come from the unterminated
    // one.
    block = Block({Record("Users", "Name"), wild});
    EXPECT_FALSE(QCON_FIELDVERIFYFIELDS(context, parameter, a, block, 2));
    GlobalFree(block);
    // Only the two LoadLibrary calls are balanced; GetModuleHandle took no reference on the third
    // module.
    FreeLibrary(a);
    FreeLibrary(b);
  });
}

}  // namespace
