// WNetGetCaps: the session reports a network unless a test takes it away.
// WNetGetUser: the session's user name, a buffer too small for it, an
// injected network failure, and the call found by name in USER.
#include <gtest/gtest.h>

#include <string>

#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

using win16::testing::Session;

namespace {

TEST(UserNetwork, NetworkTypeIsReportedUntilATestTakesTheNetworkAway) {
  win16::testing::Session s;
  EXPECT_NE(WNetGetCaps(WNNC_NET_TYPE), 0);
  EXPECT_EQ(WNetGetCaps(0x0004), 0);  // an index the session does not answer
  win16::SetReportedNetwork(false);
  EXPECT_EQ(WNetGetCaps(WNNC_NET_TYPE), 0);
  win16::SetReportedNetwork(true);
  EXPECT_EQ(WNetGetCaps(WNNC_NET_TYPE), WNNC_NET_MSNET);
}

TEST(UserNetwork, UserNameFromTheSessionSetting) {
  Session s;
  char name[32] = {};
  UINT size = sizeof(name);
  EXPECT_EQ(WNetGetUser(name, &size), UINT(WN_SUCCESS));
  EXPECT_STREQ(name, "USER");

  win16::SetSessionUserName("jsmith");
  char small[6] = "xxxxx";
  size = sizeof(small);
  EXPECT_EQ(WNetGetUser(small, &size), UINT(WN_MORE_DATA));
  EXPECT_EQ(size, 7u) << "the name and its NUL";
  EXPECT_STREQ(small, "xxxxx") << "nothing written";
  size = 7;
  EXPECT_EQ(WNetGetUser(name, &size), UINT(WN_SUCCESS));
  EXPECT_STREQ(name, "jsmith");
  EXPECT_EQ(WNetGetUser(name, nullptr), UINT(WN_BAD_POINTER));

  win16::InjectFailure("WNetGetUser");
  size = sizeof(name);
  EXPECT_EQ(WNetGetUser(name, &size), UINT(WN_NET_ERROR));
  EXPECT_EQ(WNetGetUser(name, &size), UINT(WN_SUCCESS));

  EXPECT_NE(GetProcAddress(GetModuleHandle("USER"), "WNetGetUser"), nullptr);
  EXPECT_NE(GetProcAddress(GetModuleHandle("USER"), "GetFreeSystemResources"), nullptr);
  EXPECT_NE(GetProcAddress(GetModuleHandle("KERNEL"), "GetHeapSpaces"), nullptr);
  EXPECT_EQ(GetHeapSpaces(GetModuleHandle("USER")), MAKELONG(52416, 65520));
  EXPECT_EQ(GetHeapSpaces(GetModuleHandle("GDI")), MAKELONG(52416, 65520));
  EXPECT_EQ(GetHeapSpaces(GetModuleHandle("KERNEL")), 0u);
}

}  // namespace
