// A host task for the viewer engine's tests: it loads KOVVWR7.DLL, keeps a
// frame window and runs its message loop; tests run code inside it. Every
// message box of the error service is answered with OK and can be read
// back from ModalsSeen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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

namespace vwrtest {

// The test viewer modules and the default viewer, in the program folder.
inline void PutViewerModules(Session& s) {
  namespace fs = std::filesystem;
  for (const auto& e : fs::directory_iterator(std::string(WIN16_TEST_MODULE_DIR) + "/viewer"))
    PutModule(s, e.path().string(), "C:\\QORVIN", e.path().filename().string());
  for (const char* name : {"KOVDOC7.PRS", "KOVDOCV.DSP"})
    PutModule(s, std::string(WIN16_MODULE_DIR) + "/" + name, "C:\\QORVIN", name);
}

inline void PutIni(Session& s, const std::string& text) {
  PutFile(s, "C:\\WINDOWS\\KOVVWR7.INI", text);
}

// Drops the engine's INI tables through a communication window, so that
// the next need loads them from the file again.
inline void ReloadTables(Host& h) {
  h.Run([&] {
    WNDCLASS wc{};
    wc.lpfnWndProc = VWRCOMMWNDPROC;
    wc.hInstance = h.engine;
    wc.lpszClassName = "VwrTestComm";
    RegisterClass(&wc);
    HWND comm = CreateWindow("VwrTestComm", "", WS_POPUP, 0, 0, 0, 0, 0, 0, h.engine, nullptr);
    SendMessage(comm, VWRM_CLOSECOMM, 0, 0);
    EXPECT_FALSE(IsWindow(comm));
  });
}

// A rule for a dialog (by template id, or by caption with id -1).
inline Session::Rule DialogRule(int id, std::vector<Session::Action> actions, int times = 0,
                                const std::string& caption = "") {
  Session::Rule r;
  r.dialogId = id;
  r.caption = caption;
  r.actions = std::move(actions);
  r.times = times;
  return r;
}

// What a display window holds after an open.
struct Opened {
  std::string parser, display;
  WORD size = 0, version = 0;
  bool message = false;  // a message text is shown
  LRESULT answer = 0;
};

inline Opened OpenFile(Host& h, HWND w, const std::string& path) {
  Opened o;
  h.Run([&] { o.answer = SendMessage(w, VWRM_OPENFILE, GlobalAddAtom(path.c_str()), 0); });
  h.Run([&] {
    VwrFILEINFO* r = VWRFILEINFOGETNEW(w, VWRFILEINFO_SIZE);
    if (GetWindowWord(w, VWRW_PARSERLOADED))
      o.parser = std::string(r->parserName, strnlen(r->parserName, 15));
    if (GetWindowWord(w, VWRW_DISPLAYLOADED))
      o.display = std::string(r->displayName, strnlen(r->displayName, 15));
    o.size = r->size;
    o.version = GetWindowWord(w, VWRW_VERSION);
    o.message = GetWindowWord(w, VWRW_MESSAGE) != 0;
  });
  return o;
}

inline void CloseFile(Host& h, HWND w) {
  h.Run([&] { SendMessage(w, VWRM_OPENFILE, 0, 0); });
}

// Details of the events of one kind, in order, from index `from` on.
inline std::vector<std::string> EventsOf(Session& s, const std::string& kind, size_t from = 0) {
  std::vector<std::string> out;
  const auto& events = s.Events();
  for (size_t i = from; i < events.size(); ++i)
    if (events[i].kind == kind) out.push_back(events[i].detail);
  return out;
}

// A display window showing one of the three kinds of test modules:
// C:\DATA\A.PIC through VTPICT.DSP (a picture), A.TXT through VTTEXT.DSP
// (a text), A.TBL through VTTABLE.DSP (a table), with `style` set.
struct KindViewer {
  Session s;
  std::unique_ptr<Host> h;
  HWND w = 0;
  explicit KindViewer(const std::string& file = "", DWORD style = 0) {
    PutViewerModules(s);
    PutIni(s,
           "[Viewer-FileMap]\nPIC=VTPICTP.PRS\nTXT=VTTEXTP.PRS\nTBL=VTTABLP.PRS\n"
           "[Viewer-Parsers]\nVTPICTP.PRS=Pictures\nVTTEXTP.PRS=Texts\nVTTABLP.PRS=Tables\n");
    for (const char* name : {"A.PIC", "A.TXT", "A.TBL"})
      PutFile(s, std::string("C:\\DATA\\") + name, "contents\r\n");
    h = std::make_unique<Host>(s);
    w = h->Display();
    if (file.empty()) return;
    OpenFile(*h, w, "C:\\DATA\\" + file);
    SetStyle(style);
  }
  void SetStyle(DWORD style) {
    h->Run([&] { SendMessage(w, VWRM_SETSTYLE, 0, LPARAM(style)); });
  }
  DWORD Style() {
    DWORD style = 0;
    h->Run([&] { style = DWORD(SendMessage(w, VWRM_GETSTYLE, 0, 0)); });
    return style;
  }
  // The stored settings (VWRCONFIGGET), and its result.
  VWRCONFIGRECORD Settings(WORD* result = nullptr) {
    VWRCONFIGRECORD r{};
    h->Run([&] {
      WORD got = VWRCONFIGGET(&r, sizeof r);
      if (result) *result = got;
    });
    return r;
  }
};

}  // namespace vwrtest
