/*
 * Checks that one module database update answers 0 and leaves exactly one "qefmod" event, with its
 * code in decimal.
 */
#include "qefmod.h"

#include <gtest/gtest.h>

#include "win16/testing.h"

namespace {

TEST(QefMod, TheUpdateIsRecordedAndAnswersZero) {
  win16::testing::Session s;
  EXPECT_EQ(QEFMOD_UPDATEMODULEDATABASE(4303), 0);
  std::vector<std::string> seen;
  for (const auto& e : s.Events())
    if (e.kind == "qefmod") seen.push_back(e.detail);
  EXPECT_EQ(seen, (std::vector<std::string>{"UPDATEMODULEDATABASE 4303"}));
}

}  // namespace
