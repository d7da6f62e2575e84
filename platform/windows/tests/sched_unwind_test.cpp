// The script runtime's error unwind passing through the layer's frames: a
// raise inside a dialog procedure (also while it is created or destroyed), a
// message box (also one over a dialog) or a menu loop reaches the task's
// catcher with the owner enabled again and the modal window gone. Across
// tasks the unwind stays on the thread that raised: a receiver that unwinds
// while serving a send releases its sender with 0, and a sender that
// unwinds while it waits (serving a send back) leaves its receiver with 0.
// A raise from an extension library reaches its caller across the module
// boundary.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kernel_fixture.h"
#include "win16/dialog_template.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::RuntimeUnwind;
using win16::testing::Session;
using Action = Session::Action;
using Rule = Session::Rule;

constexpr int kRaiseButton = 300;
constexpr int kNestButton = 301;  // opens a message box over the dialog

// What the raising side and the catcher saw.
struct Seen {
  HWND dialog = 0;
  bool raiseInInit = false;
  bool raiseInDestroy = false;
  int destroyed = 0;  // WM_DESTROY calls of the dialog
  bool caught = false;
  RuntimeUnwind error{0, 0};
  HTASK catcherTask = 0;
  bool ownerEnabled = false;
  bool dialogAlive = true;
  int destroyedAtCatch = -1;
  bool menuWindowAlive = true;
  bool messageBoxAlive = true;
  HWND capture = 0;
  int after = 0;  // the result of a modal shown after the catch
};
Seen g;

// Stands for a host built-in that the script calls and that raises.
void RaisingBuiltin(int16_t error) { throw RuntimeUnwind{error, 1}; }

BOOL CALLBACK RaisingDialogProc(HWND d, UINT m, WPARAM w, LPARAM) {
  switch (m) {
    case WM_INITDIALOG:
      g.dialog = d;
      if (g.raiseInInit) RaisingBuiltin(11);
      return TRUE;
    case WM_COMMAND:
      if (w == kRaiseButton) RaisingBuiltin(201);
      if (w == kNestButton) MessageBox(d, "Inner", "Ask", MB_OK);
      if (w == IDOK || w == IDCANCEL) EndDialog(d, int(w));
      return TRUE;
    case WM_DESTROY:
      ++g.destroyed;
      if (g.raiseInDestroy) RaisingBuiltin(5);
      return FALSE;
  }
  return FALSE;
}

win16::DialogTemplateBuilder RaisingTemplate() {
  win16::DialogTemplateBuilder b(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 10, 10, 120, 60, "Raiser");
  b.Item(8, 8, 100, 10, -1, SS_LEFT, win16::kDlgStatic, "Script dialog");
  b.Item(8, 30, 40, 14, IDOK, BS_DEFPUSHBUTTON, win16::kDlgButton, "OK");
  b.Item(60, 30, 40, 14, kRaiseButton, BS_PUSHBUTTON, win16::kDlgButton, "Raise");
  return b;
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

HWND MakeWindow(HINSTANCE inst, const char* cls, WNDPROC proc) {
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = inst;
  wc.lpszClassName = cls;
  RegisterClass(&wc);
  HWND w = CreateWindow(cls, cls, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, inst, nullptr);
  ShowWindow(w, SW_SHOW);
  return w;
}

// Runs `modal` under a catcher, as the runtime's run loop does, and notes
// the state the layer left behind.
void CatchAround(HWND owner, const std::function<void()>& modal) {
  try {
    modal();
  } catch (const RuntimeUnwind& e) {
    g.caught = true;
    g.error = e;
    g.catcherTask = GetCurrentTask();
    g.ownerEnabled = IsWindowEnabled(owner) != FALSE;
    g.dialogAlive = g.dialog && IsWindow(g.dialog);
    g.destroyedAtCatch = g.destroyed;
    g.menuWindowAlive = FindWindow("#32768", nullptr) != 0;
    g.messageBoxAlive = FindWindow(nullptr, "Ask") != 0;
    g.capture = GetCapture();
  }
}

Action Raise(int16_t error) {
  return Action{Action::Type::Call, 0, "", [error](HWND) { RaisingBuiltin(error); }};
}

TEST(SchedUnwind, ModalLoopsReleaseTheirOwnerAndWindow) {
  struct Case {
    const char* name;
    std::vector<Rule> rules;  // the first appearance raises; later ones answer
    bool raiseInInit, raiseInDestroy;
    std::function<int(HINSTANCE, HWND)> show;
    int16_t expectedError;
    int destroys;  // WM_DESTROY calls the dialog heard by the catch
  };
  auto dialog = [](HINSTANCE inst, HWND owner) {
    win16::DialogTemplateBuilder t = RaisingTemplate();
    return DialogBoxIndirectParam(inst, t.Data(), owner, RaisingDialogProc, 0);
  };
  auto menu = [](HINSTANCE, HWND owner) {
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 40, "&Open");
    BOOL shown = TrackPopupMenu(m, 0, 10, 10, 0, owner, nullptr);
    DestroyMenu(m);
    return shown ? 1 : 0;
  };
  auto press = [](int id) { return Action{Action::Type::Press, id, ""}; };
  const Case cases[] = {
      {"button in the dialog calls a raising built-in",
       {Rule{-1, "Raiser", "", false, {press(kRaiseButton)}, 1},
        Rule{-1, "Raiser", "", false, {press(IDOK)}, 0}},
       false,
       false,
       dialog,
       201,
       1},
      {"raise in WM_INITDIALOG",
       {Rule{-1, "Raiser", "", false, {press(IDOK)}, 0}},
       true,
       false,
       dialog,
       11,
       1},
      {"raise again while the dialog is destroyed: the first raise goes on",
       {Rule{-1, "Raiser", "", false, {press(kRaiseButton)}, 1},
        Rule{-1, "Raiser", "", false, {press(IDOK)}, 0}},
       false,
       true,
       dialog,
       201,
       1},
      {"raise while an ended dialog is destroyed",
       {Rule{-1, "Raiser", "", false, {press(IDOK)}, 0}},
       false,
       true,
       dialog,
       5,
       1},
      {"host callback inside a message box over the dialog",
       {Rule{-1, "Raiser", "", false, {press(kNestButton)}, 1},
        Rule{-1, "Ask", "", true, {Raise(12)}, 1}, Rule{-1, "Raiser", "", false, {press(IDOK)}, 0}},
       false,
       false,
       dialog,
       12,
       1},
      {"host callback inside a message box",
       {Rule{-1, "Ask", "", true, {Raise(7)}, 1}, Rule{-1, "Ask", "", true, {press(IDYES)}, 0}},
       false,
       false,
       [](HINSTANCE, HWND owner) { return MessageBox(owner, "Go on?", "Ask", MB_YESNO); },
       7,
       0},
      {"host callback inside a pop-up menu",
       {Rule{-1, "", "", false, {Raise(9)}, 1},
        Rule{-1, "", "", false, {Action{Action::Type::Choose, 0, "Open"}}, 0}},
       false,
       false,
       menu,
       9,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g = Seen();
    g.raiseInInit = c.raiseInInit;
    g.raiseInDestroy = c.raiseInDestroy;
    Session s;
    for (const Rule& r : c.rules) s.AddRule(r);
    HTASK task =
        s.StartTask("UNWIND", "C:\\UNWIND.EXE", [&](HINSTANCE inst, HINSTANCE, char*, int) {
          HWND owner = MakeWindow(inst, "UnwindOwner", PlainProc);
          CatchAround(owner, [&] { c.show(inst, owner); });
          // The same kind of modal works again afterwards.
          g.raiseInInit = g.raiseInDestroy = false;
          g.after = c.show(inst, owner);
          return 0;
        });
    s.RunUntilIdle();
    EXPECT_FALSE(s.TaskRunning(task));
    EXPECT_TRUE(g.caught);
    EXPECT_EQ(g.error.error, c.expectedError);
    EXPECT_EQ(g.error.code, 1);
    EXPECT_EQ(g.catcherTask, task);
    EXPECT_TRUE(g.ownerEnabled);
    EXPECT_FALSE(g.dialogAlive);
    EXPECT_EQ(g.destroyedAtCatch, c.destroys);
    EXPECT_FALSE(g.menuWindowAlive);
    EXPECT_FALSE(g.messageBoxAlive);
    EXPECT_EQ(g.capture, 0);
    EXPECT_NE(g.after, 0);
    EXPECT_TRUE(s.Failures().empty());
  }
}

// A cross-task send: the receiver's procedure raises on kRaise and answers
// kAsk with 42; its catcher around the message loop notes the error and
// goes on serving. On kAskBack it sends kRaise back to the sender's own
// window while the sender waits for its answer, so the sender unwinds out
// of its wait.
constexpr UINT kRaise = WM_USER + 1;
constexpr UINT kAsk = WM_USER + 2;
constexpr UINT kAskBack = WM_USER + 3;

struct CrossSeen {
  HWND receiver = 0;
  HTASK receiverTask = 0;
  std::vector<LRESULT> answers;  // what the sender got, in order
  std::vector<int16_t> caught;   // errors the receiver caught
  HTASK catcherTask = 0;
  bool senderCaught = false;
  HWND senderWindow = 0;
  LRESULT backAnswer = -1;  // what the receiver's send back got
  int16_t senderCaughtBack = 0;
};
CrossSeen x;

LRESULT CALLBACK ReceiverProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kRaise) RaisingBuiltin(int16_t(w));
  if (m == kAsk) return 42;
  if (m == kAskBack) {
    x.backAnswer = SendMessage(x.senderWindow, kRaise, 33, 0);
    return 5;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(SchedUnwind, CrossTaskSendsThatUnwindReleaseTheOtherSideWithZero) {
  x = CrossSeen();
  Session s;
  s.StartTask("RECV", "C:\\RECV.EXE", [](HINSTANCE inst, HINSTANCE, char*, int) {
    x.receiver = MakeWindow(inst, "UnwindReceiver", ReceiverProc);
    x.receiverTask = GetCurrentTask();
    for (;;) {
      try {
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0)) {
          TranslateMessage(&msg);
          DispatchMessage(&msg);
        }
        return 0;
      } catch (const RuntimeUnwind& e) {
        x.caught.push_back(e.error);
        x.catcherTask = GetCurrentTask();
      }
    }
  });
  s.RunUntilIdle();
  ASSERT_NE(x.receiver, 0);
  HTASK sender = s.StartTask("SEND", "C:\\SEND.EXE", [](HINSTANCE inst, HINSTANCE, char*, int) {
    x.senderWindow = MakeWindow(inst, "UnwindSender", ReceiverProc);
    try {
      x.answers.push_back(SendMessage(x.receiver, kAsk, 0, 0));
      x.answers.push_back(SendMessage(x.receiver, kRaise, 201, 0));
      x.answers.push_back(SendMessage(x.receiver, kRaise, 6, 0));
      x.answers.push_back(SendMessage(x.receiver, kAsk, 0, 0));
    } catch (const RuntimeUnwind&) {
      x.senderCaught = true;
    }
    try {
      x.answers.push_back(SendMessage(x.receiver, kAskBack, 0, 0));
    } catch (const RuntimeUnwind& e) {
      x.senderCaughtBack = e.error;
    }
    x.answers.push_back(SendMessage(x.receiver, kAsk, 0, 0));
    PostMessage(x.receiver, WM_CLOSE, 0, 0);
    return 0;
  });
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(sender));
  EXPECT_FALSE(x.senderCaught) << "the unwind never leaves the receiver's thread";
  EXPECT_EQ(x.answers, (std::vector<LRESULT>{42, 0, 0, 42, 42}));
  EXPECT_EQ(x.senderCaughtBack, 33) << "raised in the sender's own frames while it waited";
  EXPECT_EQ(x.backAnswer, 0);
  EXPECT_EQ(x.caught, (std::vector<int16_t>{201, 6}));
  EXPECT_EQ(x.catcherTask, x.receiverTask);
  EXPECT_NE(x.catcherTask, 0);
  EXPECT_TRUE(s.Failures().empty());
}

TEST(SchedUnwind, RaiseFromAnExtensionLibraryCrossesTheModuleBoundary) {
  // The library's export is called directly, and its window procedure
  // through a send and through the pump's dispatch.
  Session s;
  PutModule(s, "KTRAISE.DLL", "C:\\QORVIN", "KTRAISE.DLL");
  std::vector<int> caught;
  InTask(s, [&] {
    HINSTANCE lib = LoadLibrary("KTRAISE");
    ASSERT_GE(lib, 32);
    auto raise = reinterpret_cast<void (*)(int)>(
        reinterpret_cast<void (*)()>(GetProcAddress(lib, "KtRaise")));
    auto proc =
        reinterpret_cast<WNDPROC>(reinterpret_cast<void (*)()>(GetProcAddress(lib, "KtRaiseProc")));
    ASSERT_TRUE(raise && proc);
    auto note = [&](const std::function<void()>& fn) {
      try {
        fn();
        caught.push_back(0);
      } catch (const RuntimeUnwind& e) {
        caught.push_back(e.error * 10 + e.code);
      }
    };
    note([&] { raise(201); });
    HWND w = MakeWindow(lib, "KtRaiseWindow", proc);
    note([&] { SendMessage(w, WM_USER, 11, 0); });
    PostMessage(w, WM_USER, 12, 0);
    note([&] {
      MSG msg;
      while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    });
    DestroyWindow(w);
    FreeLibrary(lib);
  });
  EXPECT_EQ(caught, (std::vector<int>{2011, 112, 122}));
  EXPECT_TRUE(s.Failures().empty());
}

}  // namespace
