// WNetGetCaps: the session reports a network unless a test takes it away.
#include <gtest/gtest.h>

#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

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

}  // namespace
