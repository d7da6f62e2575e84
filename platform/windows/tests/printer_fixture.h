// A session (the harness installs the printer driver into
// C:\WINDOWS\SYSTEM at boot), and helpers to run code in a task and to
// read and write the session's files.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "win16/testing.h"
#include "windows.h"

class PrinterTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(s_.Failures().empty()); }

  // Runs `fn` in a task (of a module with the given resources) until it
  // ends.
  void InTask(const std::function<void()>& fn, const uint8_t* resources = nullptr,
              size_t size = 0) {
    HTASK t = s_.StartTask(
        "PRTEST", "C:\\QORVIN\\PRTEST.EXE",
        [&](HINSTANCE inst, HINSTANCE, char*, int) {
          instance_ = inst;
          fn();
          return 0;
        },
        "", SW_SHOWNORMAL, resources, size);
    ASSERT_NE(t, 0);
    s_.RunUntilIdle();
    EXPECT_FALSE(s_.TaskRunning(t));
  }
  std::string Read(const std::string& dosPath) {
    std::ifstream in(s_.HostPath(dosPath), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void Write(const std::string& dosPath, const std::string& text) {
    std::ofstream(s_.HostPath(dosPath), std::ios::binary) << text;
  }

  win16::testing::Session s_;
  HINSTANCE instance_ = 0;
};
