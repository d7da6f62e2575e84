// Helpers of the console tests that load real modules: a stand-in console
// window with a console block, test modules copied into the session, and
// the commands the test modules heard (their "debug" events).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console.h"
#include "win16/testing.h"
#include "windows.h"

// Copies a built test module into a DOS folder of the session under `name`.
inline void PutTestModule(win16::testing::Session& s, const std::string& built,
                          const std::string& dosFolder, const std::string& name) {
  namespace fs = std::filesystem;
  std::string host = s.HostPath(dosFolder);
  fs::create_directories(host);
  fs::copy_file(std::string(WIN16_TEST_MODULE_DIR) + "/" + built, host + "/" + name,
                fs::copy_options::overwrite_existing);
}

// A window of the console's class name with a console block whose console
// directory is `directory`: what the configuration and module exports need,
// without the frame's own behaviour.
inline HWND MakeConsoleWindow(HINSTANCE instance, LPCSTR directory) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = QCON_FRAME_CLASS;
  RegisterClass(&wc);
  HWND console = CreateWindow(QCON_FRAME_CLASS, "console", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0,
                              0, wc.hInstance, nullptr);
  EXPECT_NE(console, 0);
  EXPECT_EQ(QCON_PROPCREATE(console), 0);
  if (directory) {
    EXPECT_EQ(QCON_DIRSETCONSOLE(console, directory), 0);
  }
  return console;
}

// Runs `fn` inside a task and waits until it has ended; with `forMs` the
// virtual clock runs (timers fire) for at most that long.
inline void InConsoleTask(win16::testing::Session& s, const std::function<void(HINSTANCE)>& fn,
                          const uint8_t* resources = nullptr, size_t resourceSize = 0,
                          uint32_t forMs = 0) {
  HTASK t = s.StartTask(
      "QCTEST", "C:\\QORVIN\\QCTEST.EXE",
      [&](HINSTANCE instance, HINSTANCE, char*, int) {
        fn(instance);
        return 0;
      },
      "", SW_SHOWNORMAL, resources, resourceSize);
  ASSERT_NE(t, 0);
  if (forMs)
    s.RunUntil([&] { return !s.TaskRunning(t); }, forMs);
  else
    s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
}

// As InConsoleTask, with the console library started on the task's own
// instance, so that the library's resources (linked into the test) load.
inline void InLibraryTask(win16::testing::Session& s, const std::function<void(HINSTANCE)>& fn,
                          const uint8_t* resources, size_t resourceSize) {
  InConsoleTask(
      s,
      [&](HINSTANCE instance) {
        LIBMAIN(instance, 0, 0, nullptr);
        fn(instance);
      },
      resources, resourceSize);
}

// The lines the test modules logged ("<MODULE> <command> <wParam>", ...),
// from the `from`-th event on.
inline std::vector<std::string> ModuleTrace(const win16::testing::Session& s, size_t from = 0) {
  std::vector<std::string> lines;
  const auto& events = s.Events();
  for (size_t i = from; i < events.size(); ++i)
    if (events[i].kind == "debug" && events[i].detail.rfind("QNL", 0) == 0)
      lines.push_back(events[i].detail);
  return lines;
}

inline void WriteIni(LPCSTR file, LPCSTR section, LPCSTR key, LPCSTR value) {
  EXPECT_TRUE(WritePrivateProfileString(section, key, value, file)) << file << " " << key;
}

// Starts a console task as the console program runs one: frame, console
// directory C:\QCON (no exit question), data directory C:\DATA, the
// modules `paths` loaded in order (their instances into `instances`), then
// the loop. `settings` runs first in the task. Returns once the session is
// idle, with the frame in `frame`.
inline HTASK StartModuleConsole(win16::testing::Session& s, const std::vector<std::string>& paths,
                                const std::function<void()>& settings, HWND* frame,
                                std::vector<HINSTANCE>* instances = nullptr) {
  HTASK task =
      s.StartTask("QCTEST", "C:\\QORVIN\\QCTEST.EXE", [=](HINSTANCE, HINSTANCE, char*, int) {
        if (settings) settings();
        WriteIni("C:\\QCON\\qadmin.cfg", "Console", "NoPromptOnExit", "1");
        GetModuleHandle(QCON_LIBRARY_FILENAME);
        QCON_APIINIT();
        QCON_CONSOLEAPIINIT();
        *frame = QCON_CONSOLECREATE("Qorvin Administrator", 0, 0);
        QCON_DIRSETCONSOLE(*frame, "C:\\QCON");
        QCON_DIRSETDATA(*frame, "C:\\DATA");
        for (const std::string& path : paths) {
          HINSTANCE instance = 0;
          EXPECT_EQ(QCON_LOAD(*frame, path.c_str(), &instance), 0) << path;
          if (instances) instances->push_back(instance);
        }
        ShowWindow(*frame, SW_SHOWNORMAL);
        WORD result = QCON_CONSOLEMESSAGELOOP(*frame);
        QCON_CONSOLEAPIDONE();
        QCON_APIDONE();
        return int(result);
      });
  EXPECT_NE(task, 0);
  s.RunUntilIdle();
  return task;
}
