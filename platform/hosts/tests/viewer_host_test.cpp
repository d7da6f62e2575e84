// The viewer host end to end: VWRHOST.EXE and the engine as installed
// modules, a file shown through the INI file's map with the test modules,
// and the default viewer through the launcher as `./run viewer` runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;
using win16::testing::Session;

void Put(Session& s, const std::string& dosPath, const std::string& bytes) {
  fs::path host = s.HostPath(dosPath);
  fs::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

std::vector<std::string> EventsOf(Session& s, const std::string& kind) {
  std::vector<std::string> out;
  for (const auto& e : s.Events())
    if (e.kind == kind) out.push_back(e.detail);
  return out;
}

// The installed modules and the test viewer modules in the program folder.
void InstallViewer() {
  std::string why;
  ASSERT_TRUE(win16::InstallModules(WIN16_MODULE_DIR, "C:\\QORVIN", &why)) << why;
  ASSERT_TRUE(
      win16::InstallModules(std::string(WIN16_TEST_MODULE_DIR) + "/viewer", "C:\\QORVIN", &why))
      << why;
}

// Pixels of a window's client area that are not the window colour.
int InkIn(HWND w) {
  HDC dc = GetDC(w);
  RECT rc;
  GetClientRect(w, &rc);
  COLORREF paper = GetSysColor(COLOR_WINDOW);
  int ink = 0;
  for (int y = 0; y < rc.bottom; y += 1)
    for (int x = 0; x < rc.right; x += 1) ink += GetPixel(dc, x, y) != paper;
  ReleaseDC(w, dc);
  return ink;
}

TEST(ViewerHost, AFileShownThroughTheMapAndATemporaryOneDeletedOnClose) {
  Session s;
  InstallViewer();
  Put(s, "C:\\WINDOWS\\KOVVWR7.INI",
      "[Viewer-FileMap]\nTXT=VTREFUSE.PRS VTACCEPT.PRS\n"
      "[Viewer-Parsers]\nVTACCEPT.PRS=Accepting\nVTREFUSE.PRS=Refusing\n");
  Put(s, "C:\\DATA\\NOTE.TXT", "Shown by the test module\r\n");
  Put(s, "C:\\DATA\\LATER.TXT", "An ordinary file\r\n");
  Put(s, "C:\\DATA\\TEMP.TXT", "A temporary file\r\n");
  HTASK host = s.StartProgram("C:\\QORVIN\\VWRHOST.EXE", "C:\\DATA\\NOTE.TXT");
  ASSERT_NE(host, 0);
  s.RunUntilIdle();
  HWND display = 0;
  s.RunInTask(host, [&] {
    HWND frame = FindWindow("VwrHostFrame", nullptr);
    ASSERT_NE(frame, 0);
    display = GetWindow(frame, GW_CHILD);
    char cls[40] = {};
    GetClassName(display, cls, sizeof cls);
    ASSERT_STREQ(cls, "KovVwrDspClass:7:WIN");
  });
  s.RunUntilIdle();
  EXPECT_EQ(EventsOf(s, "vwrdisplay"),
            (std::vector<std::string>{
                "VTDISP open C:\\DATA\\NOTE.TXT size=469 text=Shown by the test module"}));
  // Commands reach the display module; it draws into the window.
  s.RunInTask(host, [&] {
    SendMessage(display, WM_COMMAND, 1012, 0);
    EXPECT_GT(InkIn(display), 50) << "the module's text";
  });
  fs::path shot = fs::temp_directory_path() / ("viewer-host-" + std::to_string(getpid()) + ".png");
  EXPECT_TRUE(s.Screenshot(shot.string()));
  EXPECT_GT(fs::file_size(shot), 0u);
  fs::remove(shot);
  // A temporary file (record form, style 0x20000) goes with the next open;
  // the ordinary file opened then stays when the host closes.
  s.RunInTask(host, [&] {
    struct {
      WORD size;
      DWORD style;
      ATOM path, extension;
      DWORD v1, v2;
      HWND notify, status;
      ATOM parser;
      const void* data;
      void* callback;
    } request{32,      0x00020000, GlobalAddAtom("C:\\DATA\\TEMP.TXT"), 0, 0, 0, 0, 0, 0,
              nullptr, nullptr};
    SendMessage(display, WM_USER + 1, 0, LPARAM(&request));
    SendMessage(display, WM_USER + 1, GlobalAddAtom("C:\\DATA\\LATER.TXT"), 0);
  });
  EXPECT_FALSE(fs::exists(s.HostPath("C:\\DATA\\TEMP.TXT")));
  s.RunInTask(host, [&] { DestroyWindow(GetParent(display)); });
  ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(host); }, 5000));
  EXPECT_TRUE(fs::exists(s.HostPath("C:\\DATA\\LATER.TXT")));
  EXPECT_TRUE(fs::exists(s.HostPath("C:\\DATA\\NOTE.TXT")));
}

TEST(ViewerHost, TheLauncherShowsAFileWithTheDefaultViewer) {
  fs::path work = fs::temp_directory_path() / ("viewer-main-job-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  fs::path file = work / "readme.txt", shot = work / "shot.png", err = work / "stderr.txt";
  std::ofstream(file) << "Hello from the viewer\r\nSecond line\r\n";
  std::string cmd = std::string("cd '") + work.string() + "' && '" + WINRUN_PATH + "' --root '" +
                    (work / "root").string() + "' --install '" + WIN16_MODULE_DIR +
                    "' --program 'C:\\QORVIN\\VWRHOST.EXE' --host-clock --screenshot '" +
                    shot.string() + "' -- readme.txt 2>'" + err.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream e(err);
  std::string text((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(text.empty()) << text;
  std::ifstream png(shot, std::ios::binary);
  char sig[8] = {};
  png.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  for (const char* module : {"VWRHOST.EXE", "KOVVWR7.DLL", "KOVDOC7.PRS", "KOVDOCV.DSP"})
    EXPECT_TRUE(fs::exists(work / "root" / "C" / "QORVIN" / module)) << module;
  fs::remove_all(work);
}

// The host's idle loop drives the engine's ticks: a module registered at
// open hears them on the virtual clock while the host only polls, also
// across a wrap of the tick counter.
TEST(ViewerHost, TheIdleLoopKeepsTicking) {
  struct Case {
    uint32_t startTick;
    const char* line;  // interval, one-shot, value
    std::vector<std::string> ticks;
  } cases[] = {
      {0, "100 0 5", {"5 at 101", "5 at 202", "5 at 303"}},
      // 100 ms before the counter wraps: the first tick comes after the wrap.
      {0xFFFFFF9Cu, "100 0 6", {"6 at 101", "6 at 202", "6 at 303"}},
      {0, "40 1 7", {"7 at 41"}},
  };
  for (const Case& c : cases) {
    win16::testing::BootOptions options;
    options.startTick = c.startTick;
    Session s(options);
    InstallViewer();
    Put(s, "C:\\WINDOWS\\KOVVWR7.INI",
        "[Viewer-FileMap]\nTIK=VTTICKP.PRS\n[Viewer-Parsers]\nVTTICKP.PRS=Ticking\n");
    Put(s, "C:\\DATA\\CLOCK.TIK", c.line);
    HTASK host = s.StartProgram("C:\\QORVIN\\VWRHOST.EXE", "C:\\DATA\\CLOCK.TIK");
    ASSERT_NE(host, 0);
    s.RunUntilIdle();
    ASSERT_EQ(EventsOf(s, "vwrtick"), (std::vector<std::string>{"register 1"})) << c.line;
    s.RunFor(330);
    std::vector<std::string> ticks = EventsOf(s, "vwrtick");
    ticks.erase(ticks.begin());
    // Ticks carry the tick count: print them from the start of the run.
    for (std::string& t : ticks) {
      size_t at = t.rfind(' ');
      uint32_t when = uint32_t(std::stoul(t.substr(at + 1))) - c.startTick;
      t = t.substr(0, at + 1) + std::to_string(when);
    }
    EXPECT_EQ(ticks, c.ticks) << c.line;
    s.RunInTask(host, [&] { PostQuitMessage(0); });
    EXPECT_TRUE(s.RunUntil([&] { return !s.TaskRunning(host); }, 5000));
  }
}

}  // namespace
