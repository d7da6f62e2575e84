// A host task for the viewer engine's tests: it loads KOVVWR7.DLL, keeps a
// frame window and runs its message loop; tests run code inside it. Every
// message box of the error service is answered with OK and can be read
// back from ModalsSeen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kovvwr7.h"
#include "win16/testing.h"
#include "windows.h"

namespace vwrtest {

using win16::testing::Session;

inline LRESULT FrameProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(w, msg, wp, lp);
}

struct Host {
  Session& s;
  HTASK task = 0;
  HWND frame = 0;
  HINSTANCE engine = 0;

  explicit Host(Session& session, const std::string& name = "VWRTEST") : s(session) {
    Session::Rule ok;
    ok.messageBoxOnly = true;
    ok.actions = {{Session::Action::Type::Press, IDOK}};
    s.AddRule(ok);
    task = s.StartTask(
        name, "C:\\QORVIN\\" + name + ".EXE", [this](HINSTANCE hi, HINSTANCE, char*, int) {
          engine = LoadLibrary("KOVVWR7.DLL");
          WNDCLASS wc{};
          wc.lpfnWndProc = FrameProc;
          wc.hInstance = hi;
          wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
          wc.lpszClassName = "VwrTestFrame";
          RegisterClass(&wc);
          frame = CreateWindow("VwrTestFrame", "Viewer test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                               0, 400, 300, 0, 0, hi, nullptr);
          MSG m;
          while (GetMessage(&m, 0, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
          }
          if (engine >= 32) FreeLibrary(engine);
          return 0;
        });
    s.RunUntilIdle();
  }

  // Runs `fn` inside the host task, then lets the session settle.
  void Run(const std::function<void()>& fn) {
    s.RunInTask(task, fn);
    s.RunUntilIdle();
  }

  // A display window in the frame.
  HWND Display() {
    HWND display = 0;
    Run([&] { EXPECT_EQ(VWRCREATE(frame, &display, 7, 0, 0, 300, 200), 0); });
    return display;
  }

  void Quit() {
    Run([&] { DestroyWindow(frame); });
    EXPECT_TRUE(s.RunUntil([&] { return !s.TaskRunning(task); }, 5000));
  }

  // Texts of the message boxes seen so far.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& m : s.ModalsSeen())
      if (m.kind == "messagebox") out.push_back(m.text);
    return out;
  }
};

// Writes a host file at a DOS path of the session.
inline void PutFile(Session& s, const std::string& dosPath, const std::string& bytes) {
  std::string host = s.HostPath(dosPath);
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

inline bool FileExists(Session& s, const std::string& dosPath) {
  return std::filesystem::exists(s.HostPath(dosPath));
}

// Copies a built module into a DOS folder of the session.
inline void PutModule(Session& s, const std::string& built, const std::string& dosFolder,
                      const std::string& name) {
  namespace fs = std::filesystem;
  std::string host = s.HostPath(dosFolder);
  fs::create_directories(host);
  fs::copy_file(built, host + "/" + name, fs::copy_options::overwrite_existing);
}

}  // namespace vwrtest
