// Closing the console: the exit question and NoPromptOnExit, a view that
// refuses to close, Close All, the session's end, and what the close
// sequence leaves behind.
#include <fstream>
#include <string>

#include "console_fixture.h"

namespace {

using contest::Console;
using contest::Views;
using contest::ViewSettings;

// Matches both caption and text, so other message boxes a test brings up do not count.
int ExitQuestions(Console& con) {
  int n = 0;
  for (const auto& m : con.s.ModalsSeen())
    if (m.kind == "messagebox" && m.caption == "Qorvin Administrator" &&
        m.text == "Exit Qorvin Administrator?")
      ++n;
  return n;
}

// Runs as the console's setup step, so the file is there before the console reads it. It replaces
// the whole file, and the temporary stream is closed, hence flushed, when the statement ends.
void SeedNoPrompt(contest::Session& s, int value) {
  std::ofstream(s.HostPath("C:\\QORVIN\\qadmin.cfg"))
      << "[Console]\r\nNoPromptOnExit=" << value << "\r\n";
}

TEST(ExitQuestion, YesClosesTheConsole) {
  Console con;
  // The answer has to be in place before Run, because the question is modal and comes up inside
  // it.
  con.s.AnswerMessageBox("Exit Qorvin Administrator?", IDYES);
  con.Run([&] { PostMessage(con.frame(), WM_COMMAND, QCON_IDM_EXIT, 0); });
  EXPECT_TRUE(con.Ended());
  EXPECT_EQ(ExitQuestions(con), 1);
  EXPECT_FALSE(IsWindow(con.frame()));
}

TEST(ExitQuestion, NoKeepsItRunning) {
  Console con;
  HWND view = con.View("A");
  con.s.AnswerMessageBox("Exit Qorvin Administrator?", IDNO);
  con.Run([&] { SendMessage(con.frame(), WM_CLOSE, 0, 0); });
  EXPECT_EQ(ExitQuestions(con), 1);
  EXPECT_TRUE(IsWindow(con.frame()));
  EXPECT_TRUE(IsWindow(view));
}

// No answer is prepared here: the setting alone must keep the question from coming up.
TEST(ExitQuestion, NoPromptOnExitClosesWithoutAsking) {
  Console con({}, true, [](contest::Session& s) { SeedNoPrompt(s, 1); });
  con.Run([&] { SendMessage(con.frame(), WM_CLOSE, 0, 0); });
  EXPECT_TRUE(con.Ended());
  EXPECT_EQ(ExitQuestions(con), 0);
}

// The key being present is not enough, its value counts: 0 behaves as if it were not set.
TEST(ExitQuestion, NoPromptOnExitZeroStillAsks) {
  Console con({}, true, [](contest::Session& s) { SeedNoPrompt(s, 0); });
  con.s.AnswerMessageBox("Exit Qorvin Administrator?", IDNO);
  con.Run([&] { SendMessage(con.frame(), WM_CLOSE, 0, 0); });
  EXPECT_EQ(ExitQuestions(con), 1);
  EXPECT_TRUE(IsWindow(con.frame()));
}

TEST(ExitQuestion, AHiddenFrameClosesWithoutAsking) {
  // The second argument is the frame's visibility. The setting is not seeded, so it is the hidden
  // frame that suppresses the question.
  Console con({}, false);
  con.Run([&] { SendMessage(con.frame(), WM_CLOSE, 0, 0); });
  EXPECT_TRUE(con.Ended());
  EXPECT_EQ(ExitQuestions(con), 0);
}

// The user's Yes is not the last word, as each view can still refuse. The willing view survives as
// well, so no view may be destroyed before all have agreed.
TEST(ExitQuestion, AViewRefusingToCloseCancelsTheClose) {
  Console con;
  ViewSettings stubborn;
  stubborn.allowClose = FALSE;
  HWND willing = con.View("A");
  HWND refusing = con.View("B", contest::kViewClass, 1, stubborn);
  con.s.AnswerMessageBox("Exit Qorvin Administrator?", IDYES);
  con.Run([&] { SendMessage(con.frame(), WM_CLOSE, 0, 0); });
  EXPECT_EQ(ExitQuestions(con), 1);
  EXPECT_TRUE(IsWindow(con.frame()));
  EXPECT_TRUE(IsWindow(willing));
  EXPECT_TRUE(IsWindow(refusing));
  // The session's end question gets the same answer.
  LRESULT agrees = 1;
  // The variable starts at 1, so the 0 checked below can only come from the frame's reply.
  con.Run([&] { agrees = SendMessage(con.frame(), WM_QUERYENDSESSION, 0, 0); });
  EXPECT_EQ(agrees, 0);
}

TEST(CloseAll, EveryViewGoesUnlessOneRefuses) {
  Console con;
  ViewSettings stubborn;
  stubborn.allowClose = FALSE;
  HWND a = con.View("A");
  HWND b = con.View("B", contest::kViewClass, 1, stubborn);
  con.Run([&] { SendMessage(con.frame(), WM_COMMAND, QCON_IDM_CLOSEALL, 0); });
  EXPECT_TRUE(IsWindow(a));
  EXPECT_TRUE(IsWindow(b));
  // Once B gives in, the same command closes both. The client must be visible afterwards and the
  // closing flag cleared, or the console would be left in its closing state.
  Views()[b].allowClose = TRUE;
  con.Run([&] { SendMessage(con.frame(), WM_COMMAND, QCON_IDM_CLOSEALL, 0); });
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(b));
  EXPECT_TRUE(IsWindowVisible(con.client()));
  EXPECT_EQ(QCON_PROPGETFLAGS(con.frame()) & QCON_FLAG_CLOSINGALL, 0u);
}

TEST(CloseAll, CtrlF4ClosesTheActiveView) {
  Console con;
  HWND a = con.View("A");
  // Made last and therefore active, so this is the view the command closes.
  HWND b = con.View("B");
  con.Run([&] { SendMessage(con.frame(), WM_COMMAND, QCON_IDM_CLOSECHILD, 0); });
  EXPECT_TRUE(IsWindow(a));
  EXPECT_FALSE(IsWindow(b));
}

TEST(CloseAll, ASecondClickOnAMaximizedViewsSystemBoxClosesIt) {
  Console con;
  ViewSettings boxed;
  boxed.hitTest = 13;
  HWND view = con.View("A", contest::kViewClass, 1, boxed);
  con.Run([&] {
    SendMessage(con.client(), WM_MDIMAXIMIZE, WPARAM(view), 0);
    // Set after the maximising and just before the click, so next to no time lies between the two
    // clicks.
    qconLibrary.lastSysBoxClick = GetTickCount();  // the first click, just now
    SendMessage(con.frame(), WM_SYSCOMMAND, SC_MOUSEMENU, MAKELPARAM(4, 4));
  });
  EXPECT_FALSE(IsWindow(view));
  EXPECT_TRUE(IsWindow(con.frame()));
}

// WM_ENDSESSION with FALSE means that the session goes on after all, so the frame must stay.
TEST(EndSession, OnlyAnEndingSessionDestroysTheConsole) {
  Console con;
  con.Run([&] { SendMessage(con.frame(), WM_ENDSESSION, FALSE, 0); });
  EXPECT_TRUE(IsWindow(con.frame()));
  con.Run([&] { SendMessage(con.frame(), WM_ENDSESSION, TRUE, 0); });
  EXPECT_TRUE(con.Ended());
}

TEST(CloseSequence, TheConsoleIsTakenApartAndTheStateWritten) {
  Console con({}, true, [](contest::Session& s) { SeedNoPrompt(s, 1); });
  HWND frame = con.frame();
  HWND client = con.client();
  HWND view = con.View("A");
  HWND bar, tray;
  {
    // The two handles are copied under the lock, which is released at the end of this block,
    // before the close takes the console's state apart.
    ConsoleLock lock(frame);
    bar = lock->buttonBar;
    tray = lock->statusTray;
  }
  con.Run([&] { SendMessage(frame, WM_CLOSE, 0, 0); });
  EXPECT_TRUE(con.Ended());
  for (HWND h : {frame, client, view, bar, tray}) EXPECT_FALSE(IsWindow(h)) << h;
  std::ifstream cfg(con.s.HostPath("C:\\QORVIN\\qadmin.cfg"));
  std::string text((std::istreambuf_iterator<char>(cfg)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Maximized=0"), std::string::npos) << text;
}

}  // namespace
