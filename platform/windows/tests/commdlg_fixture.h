// Shared pieces of the common dialog tests: a session with a few files, an
// owner window that logs the help message, and running a body in a task.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

namespace cdtest {

using win16::testing::Session;
using Action = Session::Action;
using Rule = Session::Rule;

// What hooks and the owner saw, in order.
inline std::vector<std::string> g_log;

inline LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m >= 0xC000 && m == RegisterWindowMessage(HELPMSGSTRING)) {
    g_log.push_back("owner help");
    return 1;
  }
  return DefWindowProc(h, m, w, l);
}

inline Rule Answer(const std::string& caption, std::vector<Action> actions, int dialogId = -1) {
  return Rule{dialogId, caption, "", false, std::move(actions), 1};
}

// A double-click on the selected item of list `id`, through the list.
inline Action DoubleClick(int id) {
  return Action{Action::Type::Call, 0, "", [id](HWND dlg) {
                  HWND list = GetDlgItem(dlg, id);
                  LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
                  RECT r{};
                  SendMessage(list, LB_GETITEMRECT, WPARAM(sel), LPARAM(&r));
                  SendMessage(list, WM_LBUTTONDBLCLK, 0, MAKELPARAM(r.left + 1, r.top + 1));
                }};
}

class CommdlgTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }

  // A host file under a DOS path of the session ("C:\\DATA\\A.TXT").
  void Put(const std::string& dosPath, const std::string& data = "x") {
    std::filesystem::path host = s_.HostPath(dosPath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << data;
  }

  // Runs `body` in a task that has a visible owner window, until it ends.
  void InTask(const std::function<void(HWND owner)>& body, const uint8_t* resources = nullptr,
              size_t size = 0) {
    HTASK t = s_.StartTask(
        "CDTEST", "C:\\CDTEST.EXE",
        [&](HINSTANCE inst, HINSTANCE, char*, int) {
          instance_ = inst;
          WNDCLASS wc{};
          wc.lpfnWndProc = OwnerProc;
          wc.hInstance = inst;
          wc.lpszClassName = "CdOwner";
          RegisterClass(&wc);
          HWND owner = CreateWindow("CdOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0,
                                    inst, nullptr);
          ShowWindow(owner, SW_SHOW);
          body(owner);
          DestroyWindow(owner);
          return 0;
        },
        "", SW_SHOWNORMAL, resources, size);
    ASSERT_GE(t, 32);
    s_.RunUntilIdle();
    EXPECT_FALSE(s_.TaskRunning(t));
  }

  // The kinds of the modal windows seen, in order.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> v;
    for (const Session::ModalSeen& m : s_.ModalsSeen()) v.push_back(m.kind);
    return v;
  }

  Session s_;
  HINSTANCE instance_ = 0;
};

// The texts of a list box, or of a combo box's list.
inline std::vector<std::string> ListItems(HWND dlg, int id, bool combo = false) {
  const UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT,
             len = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN,
             text = combo ? CB_GETLBTEXT : LB_GETTEXT;
  std::vector<std::string> out;
  LRESULT n = SendDlgItemMessage(dlg, id, count, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char buf[256] = "";
    if (SendDlgItemMessage(dlg, id, len, WPARAM(i), 0) < LRESULT(sizeof buf))
      SendDlgItemMessage(dlg, id, text, WPARAM(i), LPARAM(buf));
    out.push_back(buf);
  }
  return out;
}

inline std::string ItemText(HWND dlg, int id) {
  char buf[256] = "";
  GetDlgItemText(dlg, id, buf, sizeof buf);
  return buf;
}

}  // namespace cdtest
