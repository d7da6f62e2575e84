// A session with one queue at C:\DATA\QADMIN.DST and job records to store.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "qdq.h"
#include "win16/testing.h"

struct TestJob {
  BYTE bytes[QDQ_JOBINFO_SIZE] = {};
  DWORD Key() const {
    DWORD k;
    memcpy(&k, bytes + 19, 4);
    return k;
  }
  void SetKey(DWORD k) { memcpy(bytes + 19, &k, 4); }
  void SetHeld(bool held) {
    WORD h = held ? 0x8000 : 0;
    memcpy(bytes + 25, &h, 2);
  }
  void SetTitle(const std::string& t) {
    strncpy(reinterpret_cast<char*>(bytes + 35), t.c_str(), 64);
  }
  std::string Title() const { return reinterpret_cast<const char*>(bytes + 35); }
};

class QueueTest : public ::testing::Test {
 protected:
  static constexpr const char* kPath = "C:\\DATA\\QADMIN.DST";
  void SetUp() override {
    std::filesystem::create_directories(s.HostPath("C:\\DATA"));
    ASSERT_EQ(QDqCreate(kPath, &q), 0);
    ASSERT_NE(q, 0);
  }
  void TearDown() override {
    if (q) QDqClose(q);
  }
  // Adds a job of that title (on hold when asked); its key.
  DWORD Add(const std::string& title, bool held = false, HANDLE queue = 0) {
    TestJob j;
    j.SetTitle(title);
    j.SetHeld(held);
    EXPECT_EQ(QDqJobAdd(queue ? queue : q, j.bytes), 0);
    return j.Key();
  }
  win16::testing::Session s;
  HANDLE q = 0;
};
