// KOVNET7: the counted start and the network paths mapped to drive paths
// through the session's share table.
#include "kovnet7.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "win16/faults.h"
#include "win16/testing.h"

namespace {

using win16::testing::BootOptions;
using win16::testing::Session;

class KovNet : public ::testing::Test {
 protected:
  // A session whose drive D: is the test's own temporary directory, with one share mapped to D:
  // and another to C:. The path tests below rest on these two shares.
  static BootOptions Options(const std::string& data) {
    BootOptions o;
    o.extraDrives = {{'D', data}};
    o.shares = {{"\\\\SERVER\\DATA", 'D'}, {"\\\\SERVER\\APPS", 'C'}};
    return o;
  }
  // Declared before the session because members are initialised in that order and the session's
  // options need the path. mkdtemp writes into its argument, hence the array rather than a
  // literal.
  std::string data_ = [] {
    char tmpl[] = "/tmp/kovnet7_XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  Session s{Options(data_)};
  ~KovNet() override { std::filesystem::remove_all(data_); }
};

TEST_F(KovNet, StartsAreCountedAndKeepTheDataDirectory) {
  char dir[261];
  EXPECT_EQ(KovNetShutdown(0), -1);  // not started
  EXPECT_EQ(KovNetStartup(0, 0, 0, 0, 0, "D:\\QDATA"), 0);
  EXPECT_EQ(KovNetStartup(0, 0, 0, 0, 0, nullptr), 0);
  // A start that fails must neither count nor replace the directory: the count stays 2 and "X" is
  // not seen afterwards.
  win16::InjectFailure("KovNetStartup");
  EXPECT_NE(KovNetStartup(0, 0, 0, 0, 0, "X"), 0);
  EXPECT_EQ(KovNetStartupCount(), 2);
  KovNetGetDataDirectory(dir, sizeof dir);
  EXPECT_STREQ(dir, "");  // the last start's
  EXPECT_EQ(KovNetStartup(0, 0, 0, 0, 0, "D:\\QDATA"), 0);
  // The directory, unlike the paths in the tests below, is cut to fit: four bytes hold three
  // characters and the NUL.
  KovNetGetDataDirectory(dir, 4);
  EXPECT_STREQ(dir, "D:\\");
  // Two of the three starts are given back here. The directory lasts until the third is given back
  // too.
  EXPECT_EQ(KovNetShutdown(0), 0);
  EXPECT_EQ(KovNetShutdown(0), 0);
  KovNetGetDataDirectory(dir, sizeof dir);
  EXPECT_STREQ(dir, "D:\\QDATA");
  EXPECT_EQ(KovNetShutdown(0), 0);
  EXPECT_EQ(KovNetStartupCount(), 0);
  KovNetGetDataDirectory(dir, sizeof dir);
  EXPECT_STREQ(dir, "");
  EXPECT_EQ(KovNetShutdown(0), -1);
}

// The result is the length of the drive path, so "D:\QADMIN" gives 9, and 0 means that nothing was
// mapped. Shares match in either case and a mapped path comes out in capitals.
TEST_F(KovNet, NetworkPathsBecomeDrivePaths) {
  struct Case {
    const char* in;
    int16_t result;
    const char* out;
  } cases[] = {
      {"\\\\SERVER\\DATA\\QADMIN", 9, "D:\\QADMIN"},
      {"\\\\server\\apps\\qorvin\\qadmin.dat", 20, "C:\\QORVIN\\QADMIN.DAT"},
      {"\\\\SERVER\\DATA", 3, "D:\\"},
      // Not mapped: unchanged.
      {"\\\\OTHER\\DATA\\X", 0, "\\\\OTHER\\DATA\\X"},
      {"\\\\SERVER\\DATA\\..\\X", 0, "\\\\SERVER\\DATA\\..\\X"},
      {"D:\\QADMIN", 0, "D:\\QADMIN"},
      {"qadmin", 0, "qadmin"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    char out[261];
    // Filled with a letter so that the terminating NUL, even of an empty result, has to come from
    // the function.
    memset(out, 'Z', sizeof out);
    EXPECT_EQ(KovNetUncToDrivePath(0, c.in, out, sizeof out), c.result) << c.in;
    EXPECT_STREQ(out, c.out);
    // Input and output may be the same buffer, with the same result as for separate ones.
    char inPlace[261];
    strcpy(inPlace, c.in);
    EXPECT_EQ(KovNetUncToDrivePath(0, inPlace, inPlace, sizeof inPlace), c.result) << c.in;
    EXPECT_STREQ(inPlace, c.out);
  }
}

TEST_F(KovNet, AResultThatDoesNotFitIsNotCut) {
  char out[6] = "abcde";
  EXPECT_EQ(KovNetUncToDrivePath(0, "\\\\SERVER\\DATA\\QADMIN", out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  char path[20] = "\\\\SERVER\\DATA\\QADM";
  // "D:\QADM" needs eight bytes with its NUL and gets seven. When converting in place, a failure
  // leaves the input as it was instead of emptying it.
  EXPECT_EQ(KovNetUncToDrivePath(0, path, path, 7), 0);
  EXPECT_STREQ(path, "\\\\SERVER\\DATA\\QADM");
  // Exactly fitting with its NUL.
  char fits[10];
  EXPECT_EQ(KovNetUncToDrivePath(0, "\\\\SERVER\\DATA\\QADMIN", fits, sizeof fits), 9);
  EXPECT_STREQ(fits, "D:\\QADMIN");
  EXPECT_EQ(KovNetUncToDrivePath(0, nullptr, fits, sizeof fits), 0);
}

// Here an unmapped path is a success: it is copied and its length answered, where the conversion
// above answers 0. Zero is left for a result that does not fit, as with 20 characters in 20 bytes.
TEST_F(KovNet, PathsForAccessMapSharesAndKeepTheRest) {
  struct Case {
    const char* in;
    int16_t size;
    const char* out;
    int16_t result;
  };
  const Case cases[] = {
      {"\\\\SERVER\\DATA\\QADMIN.DST", 261, "D:\\QADMIN.DST", 13},
      {"C:\\QORVIN\\QADMIN.DST", 261, "C:\\QORVIN\\QADMIN.DST", 20},
      {"\\\\OTHER\\SHARE\\X", 261, "\\\\OTHER\\SHARE\\X", 15},
      {"C:\\QORVIN\\QADMIN.DST", 20, "", 0},  // one byte short: nothing cut
  };
  for (const Case& c : cases) {
    char out[261] = "junk";
    EXPECT_EQ(KovNetMapPathForAccess(0, c.in, out, c.size), c.result) << c.in;
    EXPECT_STREQ(out, c.out) << c.in;
  }
  char inPlace[261] = "\\\\SERVER\\APPS\\QANODE.EXE";
  EXPECT_EQ(KovNetMapPathForAccess(0, inPlace, inPlace, sizeof inPlace), 13);
  EXPECT_STREQ(inPlace, "C:\\QANODE.EXE");
}

TEST_F(KovNet, AddressesAreNetworkAndNodeEitherWayRound) {
  // The first four bytes are the network and the last six the node. In hex that makes 8 + 1 + 12 =
  // 21 characters; the last argument puts the node first.
  BYTE address[KOVNET_ADDRESS_SIZE] = {0x00, 0x00, 0x12, 0xAB, 0x00, 0x00, 0x1B, 0x2C, 0x3D, 0x4E};
  char out[40];
  EXPECT_EQ(KovNetFormatAddress(0, address, 1, out, sizeof out, FALSE), 21);
  EXPECT_STREQ(out, "000012AB:00001B2C3D4E");
  EXPECT_EQ(KovNetFormatAddress(0, address, 1, out, sizeof out, TRUE), 21);
  EXPECT_STREQ(out, "00001B2C3D4E:000012AB");
  // Room for 21 characters but not for the NUL, so the answer is 0 and the buffer is emptied.
  EXPECT_EQ(KovNetFormatAddress(0, address, 1, out, 21, FALSE), 0);  // never cut
  EXPECT_STREQ(out, "");
  EXPECT_EQ(KovNetFormatAddress(0, nullptr, 1, out, sizeof out, FALSE), 0);
}

// A drive path goes back through the share table, so D: becomes SERVER/DATA. A network path is
// only rewritten and needs no entry there, as SRV1 shows.
TEST_F(KovNet, PathsTakeTheirServerRelativeForm) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"D:\\QADMIN\\QADMIN.DST", "SERVER/DATA:QADMIN\\QADMIN.DST"},
      {"\\\\SRV1\\SYS\\PUBLIC", "SRV1/SYS:PUBLIC"},
      {"\\\\SRV1\\SYS", "SRV1/SYS:"},
      {"E:\\LOCAL", "E:\\LOCAL"},  // no share maps it: as it is
  };
  for (const Case& c : cases) {
    char out[80] = "junk";
    // The answer is the length of what was written, also for a path left as it is.
    EXPECT_EQ(KovNetPathToServerPath(0, c.in, out, sizeof out), int16_t(strlen(c.out))) << c.in;
    EXPECT_STREQ(out, c.out) << c.in;
  }
  char small[6] = "junk";
  EXPECT_EQ(KovNetPathToServerPath(0, "\\\\SRV1\\SYS\\PUBLIC", small, sizeof small), 0);
  EXPECT_STREQ(small, "");  // never cut
}

TEST_F(KovNet, TheCacheHoldsItsRowBitmapUntilItEnds) {
  // The record starts with its own size. Begin checks it, which is why the record starting with 20
  // below is refused.
  BYTE cache[KOVNET_CACHE_SIZE] = {KOVNET_CACHE_SIZE, 0};
  EXPECT_EQ(KovNetCacheBitmapHeight(cache), 0);
  ASSERT_TRUE(KovNetCacheBegin(cache));
  // The height is 16 only between Begin and End; before and after, it reads 0.
  EXPECT_EQ(KovNetCacheBitmapHeight(cache), 16);
  EXPECT_TRUE(KovNetCacheEnd(cache));
  EXPECT_EQ(KovNetCacheBitmapHeight(cache), 0);
  BYTE wrong[KOVNET_CACHE_SIZE] = {20, 0};
  EXPECT_FALSE(KovNetCacheBegin(wrong));
}

}  // namespace
