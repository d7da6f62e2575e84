#include <gtest/gtest.h>

#include "kovdb7.h"

namespace {

TEST(KovDb, InitFillsAContextAndDoneClearsIt) {
  DWORD context = 0;
  EXPECT_TRUE(DBInit(&context));
  EXPECT_NE(context, 0u);
  DBDone(&context);
  EXPECT_EQ(context, 0u);
}

}  // namespace
