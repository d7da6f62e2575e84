// The owner record: found through the owner library's module file, as the
// About box finds it, and read from hostile files without trusting them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kovutil7.h"
#include "win16/testing.h"

namespace {

using win16::testing::Session;

// Takes the path a running program would: finds the loaded module by name, asks for its file and
// reads the record from it.
TEST(KovUtilOwnerInfo, ReadFromTheOwnerLibrarysFile) {
  Session s;
  // The library is copied to where the session's C: drive will show it, because the record is read
  // from the file and not from the loaded module.
  std::filesystem::copy_file(std::string(WIN16_MODULE_DIR) + "/QWIN2.DLL",
                             s.HostPath("C:\\QORVIN") + "/QWIN2.DLL",
                             std::filesystem::copy_options::overwrite_existing);
  // Without this flag the test would pass even if the task, and the checks in it, never ran.
  bool ran = false;
  HTASK t = s.StartTask("ABOUT", "C:\\QORVIN\\ABOUT.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    // KOVUTIL7 imports the owner library, so it is there by name.
    HMODULE owner = GetModuleHandle("qwin2.dll");
    EXPECT_NE(owner, 0);
    char path[144];
    EXPECT_GT(GetModuleFileName(owner, path, sizeof(path)), 0);
    OemToAnsi(path, path);
    // A raw block read at fixed offsets checks the record's layout without relying on the
    // structure's field names. The texts lie 292 - 146 = 146 bytes apart, which is 145 characters
    // and a NUL.
    BYTE block[516];
    std::memset(block, 0xCC, sizeof(block));
    EXPECT_EQ(KovUtilReadOwnerInfo(path, reinterpret_cast<KOVOWNERINFO*>(block)), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 146), "Licensed User");
    EXPECT_STREQ(reinterpret_cast<const char*>(block + 292), "Licensed Organisation");
    ran = true;
    return 0;
  });
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  EXPECT_TRUE(ran);
}

// Builds the bytes of a tagged record. The size word is a parameter so that it can be wrong, and
// the user name is copied without a NUL: a fill of 0 ends it, while a fill of 'z' leaves every
// text unterminated.
std::string Stamp(WORD size, const char* user, char fill = 0) {
  KOVOWNERSTAMP stamp;
  std::memset(&stamp, fill, sizeof(stamp));
  std::memcpy(stamp.tag, KOVOWNERINFO_TAG, 8);
  stamp.info.size = size;
  stamp.info.version = 1;
  std::memcpy(stamp.info.userName, user, std::strlen(user));
  return std::string(reinterpret_cast<const char*>(&stamp), sizeof(stamp));
}

// Each case writes a file, reads it and checks the result and the user name. The cut record has
// 300 bytes from its tag on, fewer than the 8 of the tag and 516 of the record.
TEST(KovUtilOwnerInfo, HostileFiles) {
  Session s;
  const std::string noise(3000, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    int16_t result;
    std::string user;
  } cases[] = {
      {"one record amid other bytes", noise + Stamp(516, "Ann") + noise, 1, "Ann"},
      {"a tag with a wrong size word is passed over", Stamp(1000, "Wrong") + Stamp(516, "Right"), 1,
       "Right"},
      {"texts without their NUL are cut at their field's end", Stamp(516, "", 'z'), 1,
       std::string(145, 'z')},
      {"no tag", noise, 0, ""},
      {"a record cut short by the end of the file", noise + Stamp(516, "Cut").substr(0, 300), 0,
       ""},
      {"an empty file", "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(s.HostPath("C:\\OWNER.DLL"), std::ios::binary | std::ios::trunc) << c.bytes;
    KOVOWNERINFO info;
    // Filled with non-zero bytes so that anything the call fails to write shows up.
    std::memset(&info, 0xCC, sizeof(info));
    EXPECT_EQ(KovUtilReadOwnerInfo("C:\\OWNER.DLL", &info), c.result);
    EXPECT_EQ(std::string(info.userName), c.user);
    // The field's last byte is 0 either way: cut there on success, cleared on failure.
    EXPECT_EQ(info.companyName[145], 0);
    if (c.result == 0) {
      EXPECT_EQ(info.size, 0);  // zero-filled: the About box shows empty lines
    }
  }
  KOVOWNERINFO info;
  EXPECT_EQ(KovUtilReadOwnerInfo("C:\\NOSUCH.DLL", &info), 0);
  // The record was never initialised here, so this zero comes from the failed call.
  EXPECT_EQ(info.userName[0], 0);
  EXPECT_EQ(KovUtilReadOwnerInfo(nullptr, &info), 0);
  // The file still exists from the last case; the null record alone is the reason for the 0.
  EXPECT_EQ(KovUtilReadOwnerInfo("C:\\OWNER.DLL", nullptr), 0);
}

}  // namespace
