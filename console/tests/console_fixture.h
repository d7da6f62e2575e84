// Shared pieces of the console frame tests: a console task that creates the
// frame and runs its loop, modules driven through the module table from
// the test, and a view class whose windows log the console's messages.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console_frame.h"
#include "win16/testing.h"
#include "windows.h"

extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace contest {

using win16::testing::Session;

// ---- modules ---------------------------------------------------------------
// A module answering the command protocol from its settings; it logs every
// command it gets. An item text "-" is a separator, "" an item to skip.
struct Button {
  WORD command;
  std::string text;
};
struct FakeModule {
  HINSTANCE instance = 0;  // 0: the console task's own, so its strings load
  WORD id = 0;
  std::vector<std::pair<WORD, std::string>> tools, configure;  // command id, text
  std::vector<Button> buttons;
  WORD buttonAnswer = 1;  // answer to QNL_CMD_COMMAND
  const STATUSTABLE* statusTable = nullptr;
  WORD helpContext = 0;
  std::string helpFile;
  std::vector<std::pair<WORD, WORD>> log;  // command, wParam
};

inline std::map<HINSTANCE, FakeModule>& Modules() {
  static std::map<HINSTANCE, FakeModule> m;
  return m;
}

inline LRESULT FakeCommandProc(FakeModule& m, WORD command, WORD wParam, LPARAM lParam) {
  m.log.push_back({command, wParam});
  auto item = [&](const std::vector<std::pair<WORD, std::string>>& items) -> LRESULT {
    if (wParam >= items.size()) return 0;
    const auto& it = items[wParam];
    if (it.second == "-") return QNL_MENUITEM_SEPARATOR;
    if (it.second.empty()) return 0;
    lstrcpyn(reinterpret_cast<char*>(lParam), it.second.c_str(), QCON_MENUTEXT_SIZE);
    return it.first;
  };
  switch (command) {
    case QNL_CMD_TOOLSCOUNT:
      return LRESULT(m.tools.size());
    case QNL_CMD_GETTOOLSITEM:
      return item(m.tools);
    case QNL_CMD_CONFIGCOUNT:
      return LRESULT(m.configure.size());
    case QNL_CMD_GETCONFIGITEM:
      return item(m.configure);
    case QNL_CMD_BUTTONCOUNT:
      return LRESULT(m.buttons.size());
    case QNL_CMD_GETBUTTON: {
      auto* r = reinterpret_cast<BUTTONRECORD*>(lParam);
      r->command = m.buttons[wParam].command;
      r->style = QCON_BUTTON_STYLE_PICTURETEXT;
      lstrcpyn(r->text, m.buttons[wParam].text.c_str(), QCON_BUTTONTEXT_SIZE);
      return 1;
    }
    case QNL_CMD_COMMAND:
      return m.buttonAnswer;
    case QNL_CMD_GETSTATUSTABLE:
      *reinterpret_cast<WORD*>(lParam) = m.instance;
      return LRESULT(m.statusTable);
    case QNL_CMD_GETMENUHELP: {
      auto* h = reinterpret_cast<HELPINFO*>(lParam);
      if (!m.helpFile.empty()) lstrcpyn(h->helpFile, m.helpFile.c_str(), sizeof h->helpFile);
      return m.helpContext;
    }
    default:
      return 0;
  }
}

// ---- views -------------------------------------------------------------------
// What a test view answers, and the console messages it got.
struct ViewSettings {
  HMENU popup = 0;  // its popup, 0 for none
  std::string popupText = "&Thing";
  BOOL answerChildMenu = TRUE;
  WORD enableMask = 0;
  BOOL allowClose = TRUE;
  LRESULT hitTest = 0;  // answer to WM_NCHITTEST, 0 for the default
  const STATUSTABLE* statusTable = nullptr;
  WORD helpContext = 0;
  std::vector<uint32_t> log;  // console messages (3026-3058); WM_COMMAND ids + 100000
};

inline std::map<HWND, ViewSettings>& Views() {
  static std::map<HWND, ViewSettings> v;
  return v;
}
inline ViewSettings& NextView() {
  static ViewSettings s;
  return s;
}

inline LRESULT ViewProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_NCCREATE) Views()[h] = NextView();
  auto it = Views().find(h);
  if (it != Views().end()) {
    ViewSettings& v = it->second;
    if (m >= 3026 && m <= 3058) v.log.push_back(m);
    switch (m) {
      case QCON_MSG_GETCHILDMENU: {
        auto* r = reinterpret_cast<CHILDMENURECORD*>(l);
        r->menu = v.popup;
        lstrcpyn(r->text, v.popupText.c_str(), sizeof r->text);
        return v.answerChildMenu;
      }
      case QCON_MSG_GETENABLEMASK:
        return v.enableMask;
      case QCON_MSG_GETSTATUSTABLE:
        *reinterpret_cast<WORD*>(l) = QCON_LIBINSTANCE();
        return LRESULT(v.statusTable);
      case QCON_MSG_GETHELPINFO:
        return v.helpContext;
      case WM_COMMAND:
        v.log.push_back(100000u + w);
        return 0;
      case WM_QUERYENDSESSION:
        return v.allowClose;
      case WM_NCHITTEST:
        if (v.hitTest) return v.hitTest;
        break;
    }
  }
  return QCON_CHILDDEFWNDPROC(h, m, w, l);
}

inline const char kViewClass[] = "ConTestView";
inline const char kOtherViewClass[] = "ConTestOther";

// ---- the console -----------------------------------------------------------
void AddModule(HWND frame, FakeModule module);

class Console {
 public:
  Session s;

  // Starts the console task: the frame, given modules, then the loop.
  // `seed` runs first, to lay files into the session.
  explicit Console(std::vector<FakeModule> modules = {}, bool show = true,
                   const std::function<void(Session&)>& seed = nullptr);
  ~Console();

  void Run(const std::function<void()>& fn) {
    s.RunInTask(task_, fn);
    s.RunUntilIdle();
  }
  HWND frame() const { return frame_; }
  HWND client() const { return QCON_CONSOLEGETCLIENTWINDOW(frame_); }
  HTASK task() const { return task_; }
  bool Ended() {
    return s.RunUntil([&] { return !s.TaskRunning(task_); }, 60000);
  }

  // A numbered view (style 1) of the test class, made in the console task.
  HWND View(const std::string& title, const char* cls = kViewClass, DWORD style = 1,
            ViewSettings settings = {});
  FakeModule& Module(HINSTANCE instance) { return Modules()[instance]; }
  std::string Title(HWND h) {
    char t[256] = {};
    GetWindowText(h, t, sizeof t);
    return t;
  }
  std::string PaneText(WORD pane) {
    char t[QCON_PANE_TEXT_SIZE] = {};
    QCON_GETSTATUSTRAY(frame_, pane, t, sizeof t);
    return t;
  }
  // Popup texts of the menu bar, in order.
  std::vector<std::string> BarTexts();
  // The items of a menu: "Text=id" per item, "-" for a separator.
  std::vector<std::string> Items(HMENU menu);
  std::vector<std::string> EventsOf(const std::string& kind);

 private:
  HTASK task_ = 0;
  HWND frame_ = 0;
};

}  // namespace contest
