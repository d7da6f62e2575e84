// A console frame with QFD.QNL loaded from the session and a queue that the
// agent simulator filled: three jobs, each visited on three workstations.
// The module's exports are called through GetProcAddress inside the
// console task, as the console's own code reaches them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "agentsim.h"
#include "console.h"
#include "kovgui7.h"
#include "kovnet7.h"
#include "module_fixture.h"
#include "qdq.h"
#include "qfdrec.h"
#include "win16/faults.h"
#include "win16/testing.h"
#include "windows.h"

namespace qfdviews {

using win16::testing::Session;

constexpr char kQueue[] = "C:\\QORVIN\\DATA\\QADMIN.DST";
constexpr char kStatusClass[] = "QADMIN::JobStatusChildClass";
constexpr char kLogClass[] = "QADMIN::MachineLogChildClass";
constexpr WORD kStations = 3;
constexpr DWORD kEntries = 8;  // per visit: started, 5 file actions, execute or error, complete

class ViewsTest : public ::testing::Test {
 protected:
  Session s;
  HTASK task = 0;
  HWND frame = 0;
  HINSTANCE module = 0;
  std::vector<DWORD> jobs;  // "Job A", "Job B", "Job C"

  void SetUp() override {
    namespace fs = std::filesystem;
    std::string host = s.HostPath("C:\\QORVIN");
    fs::path built = fs::path(QFD_MODULE_PATH).parent_path();
    for (const char* name : {"QFD.QNL", "QDQ.DLL", "TABDATA2.DLL", "QEFSCAL7.DLL", "QEFMOD.DLL",
                             "PROGINV.DLL", "AGENTSIM.EXE"})
      fs::copy_file(built / name, host + "/" + name, fs::copy_options::overwrite_existing);
    fs::create_directories(s.HostPath("C:\\QORVIN\\DATA"));
    HANDLE q = 0;
    ASSERT_EQ(QDqCreate(kQueue, &q), 0);
    for (const char* title : {"Job A", "Job B", "Job C"}) {
      BYTE job[QDQ_JOBINFO_SIZE] = {};
      strcpy(reinterpret_cast<char*>(job + 35), title);
      ASSERT_EQ(QDqJobAdd(q, job), 0);
      DWORD key;
      memcpy(&key, job + 19, 4);
      jobs.push_back(key);
    }
    QDqClose(q);
    // The agents' visits, as the simulator program writes them.
    HTASK sim = s.StartProgram("C:\\QORVIN\\AGENTSIM.EXE", std::string(kQueue) + " 3 8");
    ASSERT_NE(sim, 0);
    ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(sim); }, 60000));
    ASSERT_EQ(s.ExitCode(sim), 0);
    task = s.StartTask("QADMIN", "C:\\QORVIN\\QADMIN.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
      WriteIni("C:\\QORVIN\\qadmin.cfg", "Console", "NoPromptOnExit", "1");
      GetModuleHandle(QCON_LIBRARY_FILENAME);
      QCON_APIINIT();
      QCON_CONSOLEAPIINIT();
      frame = QCON_CONSOLECREATE("Qorvin Administrator", 0, 0);
      QCON_DIRSETCONSOLE(frame, "C:\\QORVIN");
      QCON_DIRSETDATA(frame, "C:\\QORVIN\\DATA");
      EXPECT_EQ(QCON_LOAD(frame, "C:\\QORVIN\\QFD.QNL", &module), 0);
      ShowWindow(frame, SW_SHOWNORMAL);
      WORD result = QCON_CONSOLEMESSAGELOOP(frame);
      QCON_CONSOLEAPIDONE();
      QCON_APIDONE();
      return int(result);
    });
    ASSERT_NE(task, 0);
    s.RunUntilIdle();
    ASSERT_TRUE(IsWindow(frame));
    ASSERT_NE(module, 0);
  }

  void TearDown() override {
    if (s.TaskRunning(task)) {
      s.RunInTask(task, [&] { PostMessage(frame, WM_CLOSE, 0, 0); });
      s.RunUntil([&] { return !s.TaskRunning(task); }, 60000);
    }
    EXPECT_TRUE(s.Failures().empty());
  }

  // The beeps logged from `from` on ("48" exclamation, "16" stop).
  std::vector<std::string> Beeps(size_t from = 0) {
    std::vector<std::string> out;
    const auto& events = s.Events();
    for (size_t i = from; i < events.size(); ++i)
      if (events[i].kind == "beep") out.push_back(events[i].detail);
    return out;
  }

  // Runs `fn` in the console task, then lets the posted messages arrive.
  void Run(const std::function<void()>& fn) {
    s.RunInTask(task, fn);
    s.RunUntilIdle();
  }

  template <typename F>
  F Export(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  }

  HWND Client() { return QCON_CONSOLEGETCLIENTWINDOW(frame); }

  // The console's views of a class, in z-order.
  std::vector<HWND> Views(const char* cls) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(Client(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char name[64] = "";
      GetClassName(c, name, sizeof name);
      if (lstrcmpi(name, cls) == 0) out.push_back(c);
    }
    return out;
  }

  static HWND Table(HWND view) {
    for (HWND c = GetWindow(view, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char name[64] = "";
      GetClassName(c, name, sizeof name);
      if (lstrcmpi(name, KOVGUI_TABLEWINDOW_CLASS) == 0) return c;
    }
    return 0;
  }

  HWND OpenStatus(DWORD job, const char* title = "Job B") {
    size_t before = Views(kStatusClass).size();
    Run([&] {
      Export<void (*)(HWND, LPCSTR, LPCSTR, DWORD)>("JOBSTATUSOPEN")(frame, kQueue, title, job);
    });
    std::vector<HWND> views = Views(kStatusClass);
    return views.size() > before ? views.front() : 0;
  }

  // The status record of a job's station, from the store.
  LOGHEADERRECORD Status(DWORD job, WORD station) {
    LOGHEADERRECORD st = {};
    st.jobKey = job;
    AgentSimAddress(job, station, st.address);
    HANDLE q = 0;
    EXPECT_EQ(QDqOpen(kQueue, &q), 0);
    EXPECT_EQ(QDqLogHeaderFind(q, &st), 0);
    QDqClose(q);
    return st;
  }

  HWND OpenLog(DWORD job, WORD station, const std::string& title = "Log - Job B") {
    LOGHEADERRECORD st = Status(job, station);
    size_t before = Views(kLogClass).size();
    Run([&] {
      Export<void (*)(HWND, LPCSTR, LPCSTR, const LOGHEADERRECORD*)>("MACHINELOGOPEN")(
          frame, kQueue, title.c_str(), &st);
    });
    std::vector<HWND> views = Views(kLogClass);
    return views.size() > before ? views.front() : 0;
  }

  // The texts of a column, top to bottom.
  static std::vector<std::string> Column(HWND table, WORD column) {
    std::vector<std::string> out;
    LRESULT rows = SendMessage(table, LB_GETCOUNT, 0, 0);
    for (LRESULT r = 0; r < rows; ++r) {
      char text[260] = "";
      KovGuiTableGetCellText(table, DWORD(r), column, text, sizeof text);
      out.push_back(text);
    }
    return out;
  }

  template <typename Record>
  static std::vector<Record> Rows(HWND table) {
    std::vector<Record> out;
    LRESULT rows = SendMessage(table, LB_GETCOUNT, 0, 0);
    for (LRESULT r = 0; r < rows; ++r) {
      Record rec;
      memcpy(&rec, reinterpret_cast<void*>(SendMessage(table, LB_GETITEMDATA, WPARAM(r), 0)),
             sizeof rec);
      out.push_back(rec);
    }
    return out;
  }

  void Select(HWND table, WORD first, WORD last) {
    Run([&] { SendMessage(table, LB_SELITEMRANGE, TRUE, MAKELPARAM(first, last)); });
  }

  // Every entry of a job's station, in entry order, from the store.
  std::vector<LOGENTRYRECORD> Entries(DWORD job, WORD station) {
    std::vector<LOGENTRYRECORD> out;
    HANDLE q = 0;
    EXPECT_EQ(QDqOpen(kQueue, &q), 0);
    LOGENTRYRECORD e = {};
    e.jobKey = job;
    AgentSimAddress(job, station, e.address);
    if (QDqLogFind(q, &e) == 0)
      while (QDqLogReadCurrent(q, &e) == 0) {
        out.push_back(e);
        if (QDqLogNext(q, &e) != 0) break;
      }
    QDqClose(q);
    return out;
  }

  // The message boxes seen from `from` on: their texts.
  std::vector<std::string> Boxes(size_t from = 0) {
    std::vector<std::string> out;
    const auto& seen = s.ModalsSeen();
    for (size_t i = from; i < seen.size(); ++i)
      if (seen[i].kind == "messagebox") out.push_back(seen[i].text);
    return out;
  }

  // Saves the screen with `view` maximized in the frame, for a person to
  // look at, in the test's folder.
  bool Shot(HWND view, const std::string& name) {
    Run([&] {
      SendMessage(Client(), WM_MDIMAXIMIZE, WPARAM(view), 0);
      UpdateWindow(frame);
    });
    return s.Screenshot((std::filesystem::current_path() / name).string());
  }
};

}  // namespace qfdviews
