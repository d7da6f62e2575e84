// Document windows and views, closing them, the window-menu commands, the
// switch between the two menu bars, menu enabling and scrolling.
#include <filesystem>

#include "editor_fixture.h"

namespace {

using editor_test::Editor;
using editor_test::SetLines;
using editor_test::Title;

// Begins with a blank because it follows the document's title directly. Tests put the title in
// front of it when they need to know which document asked.
constexpr const char* kSaveQuestion = " has been changed.  Save before closing?";

// Compares addresses only and doesn't read through the argument, so it can be given a pointer to a
// view that has been freed.
bool ViewIsListed(const VIEWRECORD* view) {
  for (VIEWRECORD* v = App().viewList; v; v = v->next)
    if (v == view) return true;
  return false;
}

// Sets the flag without editing, so the text stays as it was. A buffer must be current, since the
// pointer is not checked.
void MarkModified() { App().currentBuffer->stateFlags |= BUF_MODIFIED; }

// Gives 0 when no view is current, so it can be called after the last window has closed.
HWND CurrentWindow() { return App().currentView ? App().currentView->window : 0; }

// Two views share one buffer here. The ":1" and ":2" in the titles last only while both are open,
// and the save question is tied to the buffer's last view.
TEST(Views, SecondWindowOnABufferNumbersTheTitlesAndClosesWithoutAsking) {
  Editor e;
  e.Start();
  HWND first = 0, second = 0;
  e.In([&] {
    first = CurrentWindow();
    new_window();
    second = CurrentWindow();
  });
  e.In([&] {
    EditorState& a = App();
    // Inside a lambda a failed ASSERT returns from the lambda alone; the rest of the test body
    // still runs.
    ASSERT_NE(first, second);
    EXPECT_EQ(a.documentCount, 2);
    EXPECT_EQ(ViewOfWindow(first)->buffer, ViewOfWindow(second)->buffer);
    EXPECT_EQ(a.currentBuffer->viewCount, 2);
    EXPECT_EQ(Title(first), "Untitled-1:1");
    EXPECT_EQ(Title(second), "Untitled-1:2");
    // The buffer is modified before the second view closes. A missing question then shows that the
    // other view still holds the text, not that there was nothing to save.
    MarkModified();
    close_window(second);
  });
  e.In([&] {
    EditorState& a = App();
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(a.documentCount, 1);
    EXPECT_EQ(Title(first), "Untitled-1");
    ASSERT_NE(a.currentView, nullptr);
    EXPECT_EQ(a.currentView->window, first);
    EXPECT_EQ(a.currentBuffer->viewCount, 1);
  });
  // Closing the second view asked nothing; the last one asks.
  EXPECT_EQ(e.MessageBoxesWith(kSaveQuestion), 0);
  // The answer has to be registered before the close, because the box comes up while close_window
  // is running.
  e.s.AnswerMessageBox(kSaveQuestion, IDNO);
  e.In([&] { close_window(first); });
  // Title and question are joined with nothing between them, so a ":1" left over in the title
  // would make this count 0.
  EXPECT_EQ(e.MessageBoxesWith("Untitled-1" + std::string(kSaveQuestion)), 1);
  e.In([&] {
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(App().currentView, nullptr);
    EXPECT_EQ(App().currentBuffer, nullptr);
  });
}

TEST(Views, FocusMakesTheViewCurrentWithItsCursorInsideTheLine) {
  Editor e;
  e.Start();
  HWND first = 0, second = 0;
  e.In([&] {
    first = CurrentWindow();
    SetLines({"abcdef"});
    new_window();
    second = CurrentWindow();
  });
  e.In([&] {
    // The first view's cursor stands past a text that another view
    // shortened.
    VIEWRECORD* v = ViewOfWindow(first);
    // Column 6 is the end of "abcdef". With the length then cut to 2 it lies four columns past the
    // text, and taking the focus must bring it back to 2.
    v->cursorColumn = 6;
    v->cursorLine->textLength = 2;
    SetFocus(first);
  });
  e.In([&] {
    EXPECT_EQ(App().currentView, ViewOfWindow(first));
    EXPECT_EQ(App().currentView->cursorColumn, 2);
    // Cursor and caret columns are separate fields, so both are checked after the clamp.
    EXPECT_EQ(App().currentView->caretColumn, 2);
    SetFocus(second);
  });
  e.In([&] { EXPECT_EQ(App().currentView, ViewOfWindow(second)); });
}

// One row per answer to the save question: the button pressed, and whether the window is gone
// afterwards.
struct CloseCase {
  const char* name;
  int button;
  bool closes;
};

// GoogleTest finds this overload through the argument's namespace and prints the name instead of
// the raw bytes, so it must stay in the same namespace as CloseCase.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

// Its table runs as suite Table/CloseQuery. The plain TESTs that are also called CloseQuery form a
// suite of their own and don't use this class.
class CloseQuery : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseQuery, ModifiedBufferAsksYesNoCancel) {
  const CloseCase& c = GetParam();
  Editor e;
  e.File("C:\\A.TXT");
  // The path is given in lower case, while the question is expected to name the file in capitals.
  e.Start("c:\\a.txt");
  e.s.AnswerMessageBox(kSaveQuestion, c.button);
  HWND w = 0;
  e.In([&] {
    w = CurrentWindow();
    MarkModified();
    // SendMessage returns only when the window has dealt with the message, so the box has been
    // shown and answered by the time the checks below run.
    SendMessage(w, WM_CLOSE, 0, 0);
  });
  ASSERT_EQ(e.MessageBoxesWith(std::string("C:\\A.TXT") + kSaveQuestion), 1);
  for (const auto& m : e.s.ModalsSeen())
    if (m.text.find(kSaveQuestion) != std::string::npos) {
      EXPECT_EQ(m.caption, "Texavant Editor");
      // The two masks keep just the button set and the icon, so a default-button or modality bit
      // would not fail the comparison.
      EXPECT_EQ(m.style & (MB_TYPEMASK | MB_ICONMASK), UINT(MB_YESNOCANCEL | MB_ICONQUESTION));
    }
  e.In([&] {
    EXPECT_EQ(IsWindow(w) != 0, !c.closes);
    EXPECT_EQ(App().documentCount, c.closes ? 0 : 1);
    if (!c.closes) {
      // If Cancel cleared the flag, the next close would drop the changes without a question.
      EXPECT_TRUE(App().currentBuffer->stateFlags & BUF_MODIFIED);
    }
  });
}

// The last argument turns the row's name into the end of the test's name, as in
// ModifiedBufferAsksYesNoCancel/NoCloses. Such names must be unique and may hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, CloseQuery,
                         ::testing::Values(CloseCase{"YesSavesAndCloses", IDYES, true},
                                           CloseCase{"NoCloses", IDNO, true},
                                           CloseCase{"CancelKeepsIt", IDCANCEL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing the frame goes through the buffers before any window is closed: a No for the first file
// must not take effect when the second is cancelled.
TEST(CloseQuery, FrameAsksForEachModifiedBufferInOrderAndCancelKeepsAll) {
  Editor e;
  e.File("C:\\A.TXT");
  e.File("C:\\B.TXT");
  e.Start("c:\\a.txt c:\\b.txt");
  // Each answer carries its file's path, so the two boxes can be answered differently.
  e.s.AnswerMessageBox(std::string("C:\\A.TXT") + kSaveQuestion, IDNO);
  e.s.AnswerMessageBox(std::string("C:\\B.TXT") + kSaveQuestion, IDCANCEL);
  HWND frame = 0;
  e.In([&] {
    frame = App().frame;
    // MarkModified reaches only the current buffer, so the flag is set along the whole list.
    for (BUFFERRECORD* b = App().bufferList; b; b = b->nextBuffer) b->stateFlags |= BUF_MODIFIED;
    SendMessage(frame, WM_CLOSE, 0, 0);
  });
  std::vector<std::string> asked;
  for (const auto& m : e.s.ModalsSeen())
    if (m.text.find(kSaveQuestion) != std::string::npos) asked.push_back(m.text);
  // Comparing whole vectors checks the order of the questions and also that neither file was asked
  // about twice.
  EXPECT_EQ(asked, (std::vector<std::string>{std::string("C:\\A.TXT") + kSaveQuestion,
                                             std::string("C:\\B.TXT") + kSaveQuestion}));
  e.In([&] {
    EXPECT_TRUE(IsWindow(frame));
    // Still 2 and not 1: A.TXT was answered with No, yet stays open because B.TXT was cancelled.
    EXPECT_EQ(App().documentCount, 2);
  });
  EXPECT_TRUE(e.s.TaskRunning(e.task));
}

// A row holds the answer, the command to run as a plain function pointer, and how many
// "exitwindows" events must follow.
struct ExitCase {
  const char* name;
  int button;
  int (*command)();
  int exitEvents;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitWindowsAfterClose : public ::testing::TestWithParam<ExitCase> {};

// Windows may be ended only after the editor has agreed to close, so a cancelled question must
// leave no "exitwindows" event at all.
TEST_P(ExitWindowsAfterClose, OnlyWhenTheEditorClosed) {
  const ExitCase& c = GetParam();
  Editor e;
  e.Start();
  e.s.AnswerMessageBox(kSaveQuestion, c.button);
  e.In([&] { MarkModified(); });
  // With IDNO this command ends the editor's own task. That is why the code after it asks the
  // session and the fixture and runs nothing more inside the editor.
  e.s.RunInTask(e.task, [&] { c.command(); });
  e.s.RunUntilIdle();
  EXPECT_EQ(e.MessageBoxesWith(kSaveQuestion), 1);
  EXPECT_EQ(e.Events("exitwindows"), c.exitEvents);
  // The expected event count also picks the end state: 0 means that the editor still runs, 1 that
  // it has ended.
  if (c.exitEvents == 0) {
    EXPECT_TRUE(e.s.TaskRunning(e.task));
  } else {
    EXPECT_TRUE(e.Ended());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ExitWindowsAfterClose,
                         ::testing::Values(ExitCase{"CancelledStaysOpen", IDCANCEL, exit_windows,
                                                    0},
                                           ExitCase{"NotSavedEndsWindows", IDNO, exit_windows, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Here a second program ends the session, so the editor is asked by Windows and not through a
// command of its own.
TEST(CloseQuery, EndOfTheSessionAsksAndCancelKeepsTheEditor) {
  for (int button : {IDCANCEL, IDNO}) {
    Editor e;
    e.Start();
    e.s.AnswerMessageBox(kSaveQuestion, button);
    e.In([&] { MarkModified(); });
    HTASK other = e.s.StartTask("OTHER", "C:\\OTHER.EXE", [](HINSTANCE, HINSTANCE, char*, int) {
      return int(ExitWindows(0, 0));
    });
    e.s.RunUntilIdle();
    EXPECT_EQ(e.MessageBoxesWith(kSaveQuestion), 1) << button;
    // The event stands for the request, so it is 1 even when the editor refuses. In the test above
    // it is 0 on Cancel because the editor did not get as far as asking.
    EXPECT_EQ(e.Events("exitwindows"), 1) << button;
    if (button == IDCANCEL) {
      EXPECT_TRUE(e.s.TaskRunning(e.task));
      // The refused ExitWindows returns to its caller, whose main function then returns, so the
      // other task ends while the editor goes on.
      EXPECT_FALSE(e.s.TaskRunning(other));
      e.In([&] { EXPECT_EQ(App().documentCount, 1); });
    } else {
      EXPECT_TRUE(e.Ended());
    }
  }
}

// Closes two documents through the frame's command and checks after each close that the current
// view and buffer are either live or null.
TEST(Views, ClosingTheCurrentViewLeavesNoFreedCurrentView) {
  Editor e;
  e.File("C:\\A.TXT");
  e.File("C:\\B.TXT");
  e.Start("c:\\a.txt c:\\b.txt");
  // Kept for its address alone; once the view is closed it may be compared but not read through.
  const VIEWRECORD* closed = nullptr;
  e.In([&] {
    ASSERT_EQ(App().documentCount, 2);
    closed = App().currentView;
    // The frame hands the command to the active window; its tail and the
    // frame's timer run after the window has gone.
    SendMessage(App().frame, WM_COMMAND, IDM_CLOSE, 0);
  });
  e.In([&] {
    EditorState& a = App();
    EXPECT_EQ(a.documentCount, 1);
    ASSERT_NE(a.currentView, nullptr);
    EXPECT_NE(a.currentView, closed);
    EXPECT_TRUE(ViewIsListed(a.currentView));
    // The current view and the current buffer are stored separately and must change together.
    EXPECT_EQ(a.currentBuffer, a.currentView->buffer);
    // The timer and both window commands run with a single document left, where next and previous
    // have no other window to go to.
    SendMessage(a.frame, WM_TIMER, 1, 0);
    next_window();
    prev_window();
    SendMessage(a.frame, WM_COMMAND, IDM_CLOSE, 0);
  });
  e.In([&] {
    EditorState& a = App();
    EXPECT_EQ(a.documentCount, 0);
    EXPECT_EQ(a.currentView, nullptr);
    EXPECT_EQ(a.currentBuffer, nullptr);
    EXPECT_EQ(a.viewList, nullptr);
    // With no document open the timer and next_window meet null pointers for both view and buffer;
    // next_window answers 0.
    SendMessage(a.frame, WM_TIMER, 1, 0);
    EXPECT_EQ(next_window(), 0);
    EXPECT_EQ(GetMenu(a.frame), a.noDocumentMenu);
  });
}

// Handles are collected in list order, so the indexes 0 to 2 below stand for positions in the view
// list. Later steps depend on the window that earlier ones left current.
TEST(WindowCommands, CascadeTileZoomRestoreAndNextWindow) {
  Editor e;
  e.File("C:\\A.TXT");
  e.File("C:\\B.TXT");
  e.File("C:\\C.TXT");
  e.Start("c:\\a.txt c:\\b.txt c:\\c.txt");
  std::vector<HWND> w;
  e.In([&] {
    for (VIEWRECORD* v = App().viewList; v; v = v->next) w.push_back(v->window);
    ASSERT_EQ(w.size(), 3u);
    // The first window the command line opened has the focus.
    ASSERT_EQ(CurrentWindow(), w[0]);
  });
  // Next window goes in list order, skipping a minimised window, and after
  // the last comes the first; previous goes back.
  auto current = [&] {
    HWND h = 0;
    e.In([&] { h = CurrentWindow(); });
    return h;
  };
  e.In([&] { SendMessage(App().frame, WM_COMMAND, IDM_NEXTWINDOW, 0); });
  EXPECT_EQ(current(), w[1]);
  // Minimised without being activated. The next step then makes w[0] current, so that going
  // forward must pass over w[1] and reach w[2].
  e.In([&] { ShowWindow(w[1], SW_SHOWMINNOACTIVE); });
  e.In([&] { SendMessage(App().mdiClient, WM_MDIACTIVATE, w[0], 0); });
  ASSERT_TRUE(IsIconic(w[1]));
  // The system menu's code arrives here as WM_COMMAND and must act like IDM_NEXTWINDOW above.
  e.In([&] { SendMessage(App().frame, WM_COMMAND, SC_NEXTWINDOW, 0); });
  EXPECT_EQ(current(), w[2]);
  // w[2] is the last in the list, so this wraps round to w[0].
  e.In([&] { next_window(); });
  EXPECT_EQ(current(), w[0]);
  e.In([&] { prev_window(); });
  EXPECT_EQ(current(), w[2]);
  // Going back from w[2] passes over the minimised w[1] too and lands on w[0].
  e.In([&] { prev_window(); });
  EXPECT_EQ(current(), w[0]);

  e.In([&] { SendMessage(App().frame, WM_COMMAND, SC_MAXIMIZE, 0); });
  e.In([&] {
    EXPECT_TRUE(IsZoomed(w[0]));
    EXPECT_EQ(App().documentMaximised, 1);
  });
  e.In([&] { SendMessage(App().frame, WM_COMMAND, SC_RESTORE, 0); });
  e.In([&] {
    EXPECT_FALSE(IsZoomed(w[0]));
    EXPECT_EQ(App().documentMaximised, 0);
    zoom_window();
  });
  for (UINT command : {IDM_CASCADE, IDM_TILE}) {
    e.In([&] {
      // Set by hand for both commands: the first pass starts with a window that is really
      // maximised, but by the second it has been restored, and the flag must be cleared there as
      // well.
      App().documentMaximised = 1;
      SendMessage(App().frame, WM_COMMAND, command, 0);
    });
    e.In([&] {
      EXPECT_EQ(App().documentMaximised, 0) << command;
      EXPECT_FALSE(IsZoomed(w[0])) << command;
    });
  }
}

// Compares the whole item text, so "&Window" and "Window" are different names. Gives 0 when no
// item matches and also when the matching item opens no pop-up.
HMENU PopupNamed(HMENU bar, const char* text) {
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    char item[64] = {};
    GetMenuString(bar, UINT(i), item, sizeof(item), MF_BYPOSITION);
    if (std::strcmp(item, text) == 0) return GetSubMenu(bar, i);
  }
  return 0;
}

// The frame's bar depends on whether a document window is shown, not on whether one exists: with
// its only window minimised the frame has the no-document bar.
TEST(MenuSwitching, MinimisedOnlyWindowShowsWindowMenuWithArrangeIcons) {
  Editor e;
  e.Start();
  HWND w = 0;
  e.In([&] {
    EditorState& a = App();
    w = CurrentWindow();
    EXPECT_EQ(GetMenu(a.frame), a.documentMenu);
    // The plain editor's document bar has no Options and Tools menus.
    EXPECT_EQ(GetMenuItemCount(a.documentMenu), 5);
    EXPECT_EQ(PopupNamed(a.documentMenu, "&Window"), a.documentWindowMenu);
    // Absent at the start, so finding it after the minimise shows that it was added for the icon.
    EXPECT_EQ(PopupNamed(a.noDocumentMenu, "&Window"), 0);
    SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  });
  e.In([&] {
    EditorState& a = App();
    ASSERT_TRUE(IsIconic(w));
    EXPECT_EQ(GetMenu(a.frame), a.noDocumentMenu);
    HMENU window = PopupNamed(a.noDocumentMenu, "&Window");
    ASSERT_NE(window, 0);
    EXPECT_EQ(GetMenuItemCount(window) >= 1, true);
    EXPECT_EQ(GetMenuItemID(window, 0), UINT(IDM_ARRANGE));
    // It sits before Help.
    int count = GetMenuItemCount(a.noDocumentMenu);
    // Help is at count - 1, which puts the Window pop-up at count - 2.
    EXPECT_EQ(GetSubMenu(a.noDocumentMenu, count - 2), window);
    // Commands are the frame's own while no window is shown.
    SendMessage(a.frame, WM_COMMAND, IDM_ARRANGE, 0);
    SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  });
  e.In([&] {
    EditorState& a = App();
    EXPECT_FALSE(IsIconic(w));
    EXPECT_EQ(GetMenu(a.frame), a.documentMenu);
    close_window(w);
  });
  e.In([&] {
    EditorState& a = App();
    EXPECT_EQ(GetMenu(a.frame), a.noDocumentMenu);
    // The same bar as in the minimised state, but the Window pop-up must have been taken out again
    // now that no window is left.
    EXPECT_EQ(PopupNamed(a.noDocumentMenu, "&Window"), 0);
    // New from the no-document menus makes a window and the document bar.
    SendMessage(a.frame, WM_COMMAND, IDM_NEW, 0);
  });
  e.In([&] {
    EXPECT_EQ(App().documentCount, 1);
    EXPECT_EQ(GetMenu(App().frame), App().documentMenu);
    // Numbering goes on after a close: Untitled-1 is gone, yet its number is not used again.
    EXPECT_EQ(Title(CurrentWindow()), "Untitled-2");
  });
}

TEST(MenuSwitching, MenusWithoutMnemonicsAreTheOtherTwoBars) {
  Editor e;
  e.Start();
  e.In([&] {
    EditorState& a = App();
    HMENU withMnemonics = a.documentMenu;
    a.settings.menuAccelerators = 0;
    // Loading again after the setting changed must switch the frame's bar at once as well as the
    // stored handles.
    LoadMenus();
    EXPECT_NE(a.documentMenu, withMnemonics);
    EXPECT_EQ(GetMenu(a.frame), a.documentMenu);
    char text[32] = {};
    GetMenuString(a.documentMenu, 0, text, sizeof(text), MF_BYPOSITION);
    EXPECT_STREQ(text, "File");
    // The Window pop-up belongs to its bar, so its stored handle has to change along with
    // documentMenu.
    EXPECT_EQ(PopupNamed(a.documentMenu, "Window"), a.documentWindowMenu);
    // Each bar is loaded once: back to the first one.
    a.settings.menuAccelerators = 1;
    LoadMenus();
    EXPECT_EQ(a.documentMenu, withMnemonics);
    EXPECT_EQ(GetMenu(a.frame), withMnemonics);
  });
}

// A maximised child's system menu box sits at the left end of the frame's menu bar, so the frame
// receives the double click and has to decide from the x position whether the box was hit.
TEST(WindowCommands, DoubleClickOnTheMaximisedWindowsMenuBoxClosesIt) {
  Editor e;
  e.Start();
  HWND w = 0;
  e.In([&] {
    w = CurrentWindow();
    zoom_window();
  });
  e.In([&] {
    HWND frame = App().frame;
    // A client y of -2 lies just above the client area, in the menu bar. The message carries
    // screen coordinates, hence the conversion.
    POINT pt = {2, -2};
    ClientToScreen(frame, &pt);
    // Beyond the box's width nothing closes.
    POINT far = {int16_t(GetSystemMetrics(SM_CXSIZE) + 4), -2};
    ClientToScreen(frame, &far);
    // The miss is sent first, while there is still a window for it to leave open. Both messages
    // carry HTMENU, so only x tells them apart.
    SendMessage(frame, WM_NCLBUTTONDBLCLK, HTMENU, MAKELONG(far.x, far.y));
    EXPECT_TRUE(IsWindow(w));
    SendMessage(frame, WM_NCLBUTTONDBLCLK, HTMENU, MAKELONG(pt.x, pt.y));
  });
  e.In([&] {
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(App().documentCount, 0);
  });
}

// Windows opened while the frame is an icon are laid out when it is first opened, and
// startedMinimised marks that this is still to be done.
TEST(WindowCommands, FirstRestoreOfAMinimisedStartLaysTheWindowsOut) {
  Editor e;
  e.File("C:\\A.TXT");
  e.File("C:\\B.TXT");
  e.Start("c:\\a.txt c:\\b.txt", SW_SHOWMINIMIZED);
  e.In([&] {
    EditorState& a = App();
    ASSERT_EQ(a.startedMinimised, 1);
    // The answer 1 lets Windows open the icon. Handling the message also clears the flag, so the
    // layout belongs to the first restore only.
    EXPECT_EQ(SendMessage(a.frame, WM_QUERYOPEN, 0, 0), 1);
    EXPECT_EQ(a.startedMinimised, 0);
    ShowWindow(a.frame, SW_RESTORE);
  });
  e.In([&] {
    EditorState& a = App();
    // Cascaded, the active window in front: below and right of the other.
    RECT r0, r1;
    GetWindowRect(a.viewList->window, &r0);
    GetWindowRect(a.viewList->next->window, &r1);
    ASSERT_NE(a.currentView, nullptr);
    EXPECT_EQ(a.currentView, a.viewList);
    // A cascade steps right and down from back to front, so the active window has the larger left
    // and top, while the widths stay equal.
    EXPECT_GT(r0.left, r1.left);
    EXPECT_GT(r0.top, r1.top);
    EXPECT_EQ(r0.right - r0.left, r1.right - r1.left);
  });
}

// Items get their state when the pop-up is about to open, so the message goes out before the state
// is read. Check marks are masked off and 0 means enabled. A missing item gives both bits, which
// equals neither expected value.
UINT StateAfterInit(HMENU popup, UINT id) {
  SendMessage(App().frame, WM_INITMENUPOPUP, popup, MAKELONG(0, 0));
  return GetMenuState(popup, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
}

TEST(MenuEnabling, ItemsFollowTheWindowBufferAndClipboard) {
  Editor e;
  e.Start();
  HMENU file = 0, edit = 0;
  e.In([&] {
    file = GetSubMenu(App().documentMenu, 0);
    edit = GetSubMenu(App().documentMenu, 1);
    EXPECT_EQ(StateAfterInit(file, IDM_REVERT), UINT(MF_GRAYED));
    MarkModified();
    EXPECT_EQ(StateAfterInit(file, IDM_REVERT), 0u);
    EXPECT_EQ(StateAfterInit(file, IDM_WRITEBLOCK), UINT(MF_GRAYED));
    EXPECT_EQ(StateAfterInit(edit, IDM_CUT), UINT(MF_GRAYED));
    // With this setting Cut needs no marked block and is enabled, whereas Delete still waits for
    // one.
    App().settings.cutLineWhenNone = 1;
    EXPECT_EQ(StateAfterInit(edit, IDM_CUT), 0u);
    EXPECT_EQ(StateAfterInit(edit, IDM_DELETE), UINT(MF_GRAYED));
    App().currentView->blockMarked = 1;
    EXPECT_EQ(StateAfterInit(edit, IDM_DELETE), 0u);
    // The block is unmarked again, so that Paste is checked with only the clipboard in question.
    App().currentView->blockMarked = 0;
    EXPECT_EQ(StateAfterInit(edit, IDM_PASTE), UINT(MF_GRAYED));
  });
  ASSERT_TRUE(e.s.SetClipboardText("pasted"));
  e.In([&] { EXPECT_EQ(StateAfterInit(edit, IDM_PASTE), 0u); });
}

TEST(MenuEnabling, SystemMenuOfTheMaximisedWindowAndNextWindow) {
  Editor e;
  e.Start();
  HWND first = 0;
  e.In([&] {
    first = CurrentWindow();
    zoom_window();
  });
  e.In([&] {
    EditorState& a = App();
    ASSERT_TRUE(IsZoomed(first));
    // The maximised child's system menu is the bar's first pop-up.
    HMENU sys = GetSubMenu(GetMenu(a.frame), 0);
    ASSERT_NE(sys, 0);
    EXPECT_EQ(StateAfterInit(sys, SC_RESTORE), 0u);
    EXPECT_EQ(StateAfterInit(sys, SC_MAXIMIZE), UINT(MF_GRAYED));
    // With one document there is no next window to go to; opening a second one below enables the
    // item.
    EXPECT_EQ(StateAfterInit(sys, SC_NEXTWINDOW), UINT(MF_GRAYED));
    new_window();
  });
  e.In([&] {
    // Fetched again and not kept from before, since every child window has its own system menu.
    HMENU sys = GetSubMenu(GetMenu(App().frame), 0);
    EXPECT_EQ(StateAfterInit(sys, SC_NEXTWINDOW), 0u);
    restore_window();
  });
  e.In([&] {
    // Once restored, the child no longer has its system menu in the frame's bar, so it is taken
    // from the window itself. Restore and Maximise have now swapped states.
    HMENU sys = GetSystemMenu(CurrentWindow(), FALSE);
    ASSERT_NE(sys, 0);
    EXPECT_EQ(StateAfterInit(sys, SC_RESTORE), UINT(MF_GRAYED));
    EXPECT_EQ(StateAfterInit(sys, SC_MAXIMIZE), 0u);
  });
}

// Joins each item's id and text with a blank, so one comparison covers both. A separator has id 0
// and no text and comes out as "0 ".
std::vector<std::string> MenuTexts(HMENU menu) {
  std::vector<std::string> texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char item[128] = {};
    GetMenuString(menu, UINT(i), item, sizeof(item), MF_BYPOSITION);
    texts.push_back(std::to_string(GetMenuItemID(menu, i)) + " " + item);
  }
  return texts;
}

TEST(RecentFiles, FileMenuListsTheEntriesOnceAndKeepsThemCurrent) {
  Editor e;
  e.Start();
  HMENU fileMenu = 0;
  e.In([&] {
    EditorState& a = App();
    // The entries are written straight into the settings; the menu picks them up the next time the
    // pop-up opens.
    lstrcpy(a.settings.recentFiles[0], "C:\\B.TXT");
    lstrcpy(a.settings.recentFiles[1], "C:\\A.TXT");
    HMENU file = GetSubMenu(a.documentMenu, 0);
    fileMenu = file;
    int before = GetMenuItemCount(file);
    SendMessage(a.frame, WM_INITMENUPOPUP, file, 0);
    std::vector<std::string> texts = MenuTexts(file);
    // Three more items: a separator and the two files. Ids count up from 115 and the mnemonic
    // digits from 1.
    ASSERT_EQ(int(texts.size()), before + 3);
    EXPECT_EQ(texts[size_t(before)], "0 ");
    EXPECT_EQ(texts[size_t(before) + 1], "115 &1 C:\\B.TXT");
    EXPECT_EQ(texts[size_t(before) + 2], "116 &2 C:\\A.TXT");
    // Another pop-up is left alone; the File menu again changes the
    // entries in place.
    HMENU edit = GetSubMenu(a.documentMenu, 1);
    int editCount = GetMenuItemCount(edit);
    SendMessage(a.frame, WM_INITMENUPOPUP, edit, 1);
    EXPECT_EQ(GetMenuItemCount(edit), editCount);
    lstrcpy(a.settings.recentFiles[0], "C:\\C.TXT");
    SendMessage(a.frame, WM_INITMENUPOPUP, file, 0);
    texts = MenuTexts(file);
    // The total is the same as after the first opening, so neither a second separator nor a second
    // set of entries was added.
    ASSERT_EQ(int(texts.size()), before + 3);
    EXPECT_EQ(texts[size_t(before) + 1], "115 &1 C:\\C.TXT");
    zoom_window();
  });
  // With the window maximised its system menu comes first: File is the
  // bar's second pop-up, and the system menu gets no entries.
  e.In([&] {
    EditorState& a = App();
    HMENU bar = GetMenu(a.frame);
    HMENU sys = GetSubMenu(bar, 0);
    ASSERT_NE(sys, fileMenu);
    ASSERT_EQ(GetSubMenu(bar, 1), fileMenu);
    int sysCount = GetMenuItemCount(sys);
    SendMessage(a.frame, WM_INITMENUPOPUP, sys, 0);
    EXPECT_EQ(GetMenuItemCount(sys), sysCount);
    lstrcpy(a.settings.recentFiles[2], "C:\\D.TXT");
    // The low word is the pop-up's position in the bar, which for File is 1 while the system menu
    // takes 0. The third entry continues with id 117 and digit 3.
    SendMessage(a.frame, WM_INITMENUPOPUP, fileMenu, 1);
    EXPECT_EQ(MenuTexts(fileMenu).back(), "117 &3 C:\\D.TXT");
  });
}

TEST(Scrolling, HeldArrowSpeedsUpAndThumbReachesItsLine) {
  Editor e;
  e.Start();
  HWND w = 0;
  e.In([&] {
    w = CurrentWindow();
    std::vector<std::string> lines;
    // More lines than a signed 16-bit scroll position can count (32,767), so the bar has to work
    // with a scaled range.
    for (int i = 0; i < 40000; ++i) lines.push_back("line " + std::to_string(i));
    SetLines(lines);
    UpdateView();
  });
  auto top = [&] {
    uint32_t index = 0;
    e.In([&] { index = ViewOfWindow(w)->topLine->index; });
    return index;
  };
  // Holding the down arrow: 1, 2, then 3 lines per step; end scroll goes
  // back to 1.
  std::vector<uint32_t> tops;
  for (int i = 0; i < 4; ++i) {
    e.In([&] { SendMessage(w, WM_VSCROLL, SB_LINEDOWN, 0); });
    tops.push_back(top());
  }
  // The steps add up as 1, 1 + 2 = 3, 3 + 3 = 6 and 6 + 3 = 9: the speed stops growing at three
  // lines.
  EXPECT_EQ(tops, (std::vector<uint32_t>{1, 3, 6, 9}));
  e.In([&] { SendMessage(w, WM_VSCROLL, SB_ENDSCROLL, 0); });
  e.In([&] { SendMessage(w, WM_VSCROLL, SB_LINEUP, 0); });
  // Had the step stayed at 3, the line up would have reached 6; after the end of scrolling it is 9
  // - 1 = 8.
  EXPECT_EQ(top(), 8u);
  // 40,000 lines give a range of 20,000: position 10,000 is line 20,000.
  e.In([&] {
    int16_t minimum = 0, maximum = 0;
    GetScrollRange(w, SB_VERT, &minimum, &maximum);
    EXPECT_EQ(maximum, 20000);
    SendMessage(w, WM_VSCROLL, SB_THUMBTRACK, MAKELONG(10000, 0));
  });
  EXPECT_EQ(top(), 20000u);
  e.In([&] { SendMessage(w, WM_VSCROLL, SB_PAGEUP, 0); });
  uint32_t rows = 0;
  e.In([&] { rows = uint32_t(ViewOfWindow(w)->rows); });
  EXPECT_GT(rows, 0u);
  EXPECT_EQ(top(), 20000u - rows);
  // Columns: line right, page right, thumb; kept within 0 to 512.
  int16_t offset = 0;
  e.In([&] {
    SendMessage(w, WM_HSCROLL, SB_LINEDOWN, 0);
    SendMessage(w, WM_HSCROLL, SB_PAGEDOWN, 0);
    offset = ViewOfWindow(w)->horizontalOffset;
  });
  // One line step and one page step together move the text 17 columns.
  EXPECT_EQ(offset, 17);
  e.In([&] {
    SendMessage(w, WM_HSCROLL, SB_THUMBPOSITION, MAKELONG(600, 0));
    offset = ViewOfWindow(w)->horizontalOffset;
  });
  // The thumb asked for 600, which is cut back to the upper limit.
  EXPECT_EQ(offset, 512);
}

// Uses mouse input on the real scroll bar instead of sent messages, so the repeat timing and the
// thumb tracking are exercised too.
TEST(Scrolling, HoldingTheWindowsDownArrowAndDraggingTheThumb) {
  Editor e;
  e.Start();
  HWND w = 0;
  RECT client{};
  e.In([&] {
    w = CurrentWindow();
    SetLines(std::vector<std::string>(100, "row"));
    UpdateView();
    GetClientRect(w, &client);
    POINT corner = {client.right, client.bottom};
    ClientToScreen(w, &corner);
    POINT origin = {client.left, client.top};
    ClientToScreen(w, &origin);
    // From here on the rectangle is in screen coordinates, which the mouse positions below are
    // worked out from.
    client = RECT{origin.x, origin.y, corner.x, corner.y};
  });
  auto top = [&] {
    uint32_t index = 0;
    e.In([&] { index = ViewOfWindow(w)->topLine->index; });
    return index;
  };
  const int bar = GetSystemMetrics(SM_CXVSCROLL), arrow = GetSystemMetrics(SM_CYVSCROLL);
  // The bar lies just outside the client area: half its width past the right edge and half an
  // arrow above the bottom is the middle of the down arrow.
  const int x = client.right + bar / 2, y = client.bottom - arrow / 2;
  // Held: one line at once, then 2 and 3 per repeat; the release ends it.
  e.s.MouseDown(x, y);
  e.s.RunUntilIdle();
  std::vector<uint32_t> tops{top()};
  // The first wait is longer, as a held button pauses before it begins to repeat; after that 50 ms
  // bring one repeat.
  for (uint32_t ms : {200u, 50u, 50u}) {
    e.s.Advance(ms);
    tops.push_back(top());
  }
  e.s.MouseUp(x, y);
  e.s.RunUntilIdle();
  EXPECT_EQ(tops, (std::vector<uint32_t>{1, 3, 6, 9}));
  e.In([&] {
    EXPECT_EQ(App().lineScrollStep, 1);
    EXPECT_EQ(App().scrollBarInUse, 0);
  });
  // A single click after the release (not taken for a double click) is
  // one line again.
  e.s.Advance(1000);
  e.s.MouseDown(x, y);
  e.s.RunUntilIdle();
  e.s.MouseUp(x, y);
  e.s.RunUntilIdle();
  EXPECT_EQ(top(), 10u);
  // The thumb dragged down the bar brings the line of its position up.
  const int thumb = GetSystemMetrics(SM_CYVTHUMB);
  int16_t position = 0;
  e.In([&] { position = int16_t(GetScrollPos(w, SB_VERT)); });
  // The distance the thumb can travel: the bar's height less both arrows and the thumb itself.
  const int room = client.bottom - client.top - 2 * arrow - thumb;
  // Finds the thumb's middle. At position 10 of 100 it has moved a tenth of the room down from the
  // upper arrow.
  const int thumbY = client.top + arrow + thumb / 2 + room * position / 100;
  e.s.Advance(1000);
  e.s.MouseDown(x, thumbY);
  e.s.MouseMove(x, thumbY + room / 2);
  e.s.RunUntilIdle();
  // Read while the button is still down, which shows that the text follows the drag. The release
  // must then leave it where it is.
  uint32_t tracked = top();
  e.s.MouseUp(x, thumbY + room / 2);
  e.s.RunUntilIdle();
  // Half the room is worth about 50 of 100 lines on top of the start position; 40 leaves a margin
  // for rounding to pixels.
  EXPECT_GT(tracked, 40u);
  EXPECT_EQ(top(), tracked);
  e.In([&] { EXPECT_EQ(GetScrollPos(w, SB_VERT), int(tracked)); });
}

// Each selected item must set the context that help would open with. Item 210 expects 0, no
// context.
TEST(FrameHelp, MenuSelectionSetsTheItemsHelpContext) {
  Editor e;
  e.Start();
  struct Case {
    UINT item;
    WORD context;
  } cases[] = {{100, 10801},   {114, 10814}, {128, 10823}, {165, 10831}, {223, 10839},
               {15364, 10845}, {237, 10846}, {210, 0},     {999, 10870}};
  e.In([&] {
    for (const Case& c : cases) {
      // The low word holds the menu flags, 0 for an ordinary item, and the high word holds the
      // menu's handle.
      SendMessage(App().frame, WM_MENUSELECT, c.item, MAKELONG(0, App().documentMenu));
      WORD second = 0;
      char file[64];
      EXPECT_EQ(KovUtilHelpGetCurrent(file, sizeof(file), &second), c.context) << c.item;
      EXPECT_EQ(App().helpInfo.tail.menu.itemId, c.item);
    }
    SendMessage(App().frame, WM_COMMAND, IDM_HELP_CONTENTS, 0);
  });
  bool contents = false;
  for (const auto& ev : e.s.Events())
    if (ev.kind == "winhelp" && ev.detail.find("texavant.hlp") != std::string::npos &&
        ev.detail.find("10871") != std::string::npos)
      contents = true;
  EXPECT_TRUE(contents);
}

// Each pass has its own Editor, and the owner library is copied in before Start so that it is in
// place when the editor runs.
TEST(AboutBox, ShowsTitleVersionNoticeAndTheOwnerLines) {
  // Without the owner library's file the owner lines stay empty.
  for (bool ownerFile : {true, false}) {
    Editor e;
    if (ownerFile)
      std::filesystem::copy_file(std::string(WIN16_MODULE_DIR) + "/QWIN2.DLL",
                                 e.s.HostPath("C:\\QORVIN") + "/QWIN2.DLL",
                                 std::filesystem::copy_options::overwrite_existing);
    e.Start();
    // The rule presses OK. It must exist before the command is sent, because the box is modal and
    // SendMessage does not return until it closes.
    win16::testing::Session::Rule rule;
    rule.caption = "About Texavant Editor";
    rule.actions = {{win16::testing::Session::Action::Type::Press, IDOK}};
    e.s.AddRule(rule);
    e.In([&] { SendMessage(App().frame, WM_COMMAND, IDM_ABOUT, 0); });
    int seen = 0;
    for (const auto& m : e.s.ModalsSeen()) {
      if (m.caption != "About Texavant Editor") continue;
      ++seen;
      EXPECT_TRUE(m.answered);
      std::string lines =
          "Texavant Editor\n7.00.0.0\nCopyright \xA9 1994 Texavant. All rights reserved.";
      if (ownerFile) lines += "\nLicensed User\nLicensed Organisation";
      EXPECT_EQ(m.text, lines);
    }
    // Without this count the loop would pass unnoticed if no About box had appeared.
    EXPECT_EQ(seen, 1);
  }
}

}  // namespace
