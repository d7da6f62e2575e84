// KOVUTIL7's owned lists: nodes of offset + size bytes in append order, a
// failed allocation that leaves the list as it was, and unknown handles.
#include <gtest/gtest.h>

#include <vector>

#include <cstring>

#include "kovutil7.h"
#include "win16/faults.h"
#include "win16/testing.h"

namespace {

// Follows one list through adding, reading, a failed add and its destruction.
TEST(KovUtilLists, NodesHoldTheirPayloadAfterTheOffsetWord) {
  win16::testing::Session s;
  DWORD list = KovUtilListCreate(0);
  ASSERT_NE(list, 0u);
  auto* first = static_cast<BYTE*>(KovUtilListAddItem(list, 5));
  // A size of 0 still makes a node, which holds just the offset word.
  auto* second = static_cast<BYTE*>(KovUtilListAddItem(list, 0));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  WORD offset;
  memcpy(&offset, first, 2);
  EXPECT_EQ(offset, KOVLIST_PAYLOAD_OFFSET);
  // A new payload is zero-filled.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(first[offset + i], 0);
  memset(first + offset, 'x', 5);  // the whole payload is the caller's
  EXPECT_EQ(KovUtilListCount(list), 2);
  EXPECT_EQ(KovUtilListGetItem(list, 0), first);
  EXPECT_EQ(KovUtilListGetItem(list, 1), second);
  // With two nodes, index 2 is the first one out of range.
  EXPECT_EQ(KovUtilListGetItem(list, 2), nullptr);

  // Makes the next add fail as if memory had run out; the count of 2 then shows that no half-made
  // node was kept.
  win16::InjectFailure("KovUtilListAddItem");
  EXPECT_EQ(KovUtilListAddItem(list, 8), nullptr);
  EXPECT_EQ(KovUtilListCount(list), 2);

  EXPECT_TRUE(KovUtilListDestroy(list));
  // No list is created after the destroy, so the old handle cannot name a new one and each call
  // must refuse it.
  EXPECT_EQ(KovUtilListCount(list), -1);
  EXPECT_EQ(KovUtilListAddItem(list, 1), nullptr);
  EXPECT_FALSE(KovUtilListDestroy(list));
  EXPECT_EQ(KovUtilListAddItem(0, 1), nullptr);
}

// Nodes are compared by address, so both the order and the identity of each node are checked.
TEST(KovUtilLists, AWalkVisitsTheNodesInTheOrderAppended) {
  win16::testing::Session s;
  DWORD list = KovUtilListCreate(0);
  std::vector<LPVOID> added;
  for (int i = 0; i < 3; ++i) added.push_back(KovUtilListAddItem(list, 8));
  std::vector<LPVOID> walked;
  // The null after the last node ends the loop.
  for (LPVOID n = KovUtilListNextItem(list, nullptr); n; n = KovUtilListNextItem(list, n))
    walked.push_back(n);
  EXPECT_EQ(walked, added);
  int other = 0;
  EXPECT_EQ(KovUtilListNextItem(list, &other), nullptr);  // not one of its nodes
  EXPECT_EQ(KovUtilListNextItem(0, nullptr), nullptr);
  // Created while the first list still exists, so it gets a slot of its own.
  DWORD empty = KovUtilListCreate(0);
  EXPECT_EQ(KovUtilListNextItem(empty, nullptr), nullptr);
  // The table outlives a test, so the lists are given back here.
  KovUtilListDestroy(list);
  KovUtilListDestroy(empty);
}

}  // namespace
