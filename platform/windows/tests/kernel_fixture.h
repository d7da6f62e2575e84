// Helpers of the loader's tests: built test modules copied into a session,
// and code run inside a task of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "win16/testing.h"
#include "windows.h"

// Copies a built test module (a path under the test-module folder) into a
// DOS folder of the session under `name`.
inline void PutModule(win16::testing::Session& s, const std::string& built,
                      const std::string& dosFolder, const std::string& name) {
  namespace fs = std::filesystem;
  std::string host = s.HostPath(dosFolder);
  fs::create_directories(host);
  fs::copy_file(std::string(WIN16_TEST_MODULE_DIR) + "/" + built, host + "/" + name,
                fs::copy_options::overwrite_existing);
}

// Runs `fn` inside a task and waits until it has ended.
inline void InTask(win16::testing::Session& s, const std::function<void()>& fn) {
  HTASK t = s.StartTask("KTHOST", "C:\\QORVIN\\KTHOST.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    fn();
    return 0;
  });
  ASSERT_NE(t, 0);
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
}
