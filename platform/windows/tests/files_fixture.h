// A session root in a fresh temporary folder, booted by the files area
// alone (no tasks): the calls run on the harness thread's DOS state.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "internal/hooks.h"
#include "win16/faults.h"
#include "windows.h"

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/files_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ASSERT_TRUE(win16::files::Boot(root_, {}));
    c_ = root_ + "/C";
  }
  void TearDown() override {
    win16::files::Shutdown();
    std::filesystem::remove_all(root_);
  }
  // Host file under drive C: (relative host path, '/' separated).
  void Put(const std::string& rel, const std::string& data = "x") {
    std::filesystem::create_directories(std::filesystem::path(c_ + "/" + rel).parent_path());
    std::ofstream(c_ + "/" + rel, std::ios::binary) << data;
  }
  std::string Read(const std::string& rel) {
    std::ifstream in(c_ + "/" + rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool HostExists(const std::string& rel) {
    struct stat st;
    return lstat((c_ + "/" + rel).c_str(), &st) == 0;
  }
  void Reboot() {
    win16::files::Shutdown();
    ASSERT_TRUE(win16::files::Boot(root_, {}));
  }

  std::string root_, c_;
};
