// KOVCHRT7: the registration calls land in the session's event log.
#include "kovchrt7.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win16/testing.h"

namespace {

using win16::testing::Session;

// Makes the registration calls inside one Session and compares the logged details, in order, with
// the calls made; DialogCallback only supplies a non-null address.
BOOL CALLBACK DialogCallback(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(KovChrt, CallsAreRecordedInOrder) {
  Session s;
  EXPECT_EQ(REGISTERFORDIALOGS(
                reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DialogCallback)), 4),
            1);
  // Must leave no trace: the expected list below holds a single REGISTERFORDIALOGS entry.
  EXPECT_EQ(REGISTERFORDIALOGS(nullptr, 4), 0);
  UNREGISTERFORDIALOGS();
  CLEANUP();
  std::vector<std::string> seen;
  for (const auto& e : s.Events())
    if (e.kind == "kovchrt7") seen.push_back(e.detail);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"REGISTERFORDIALOGS 4", "UNREGISTERFORDIALOGS", "CLEANUP"}));
}

}  // namespace
