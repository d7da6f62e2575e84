// Opening documents: New, by name, by the Open dialog, further windows on
// a buffer, the reuse of the start's Untitled window, Insert File and the
// recent-files list.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "editor_session.h"

namespace {

// Opens documents by name, by dialog and by drop, then compares the editor's list of views with
// what should be there. Windows copies the title, path and text of every view out of the session,
// so a test can check them after In has returned. A test starts a session, queues answers for the
// dialogs and message boxes to come, acts, and closes. Several results turn on initialUntitled,
// which marks the start's empty window as free to be taken over by the first file opened.
struct Window {
  std::string title;
  std::string path;
  std::string text;
};

// Views come in list order, which the tests index by: a newly opened one is last. A buffer with
// two views gives two entries with the same text.
std::vector<Window> Windows(EditorSession& e) {
  std::vector<Window> out;
  e.In([&] {
    for (VIEWRECORD* v = App().viewList; v; v = v->next) {
      char title[128] = {};
      GetWindowText(v->window, title, sizeof(title));
      out.push_back({title, v->buffer->path, LinesOf(v->buffer)});
    }
  });
  return out;
}

TEST(Open, ByTheOpenDialogIntoTheStartsUntitledWindow) {
  EditorSession e;
  e.Start();
  e.Write("C:\\B.TXT", "b1\r\nb2\r\n");
  e.ChooseInFileDialog("Open File", "c:\\b.txt");
  e.In([&] { open_file(); });
  std::vector<Window> w = Windows(e);
  ASSERT_EQ(w.size(), 1u);
  // The name was chosen in lower case; the title and the path show it in upper case.
  EXPECT_EQ(w[0].title, "C:\\B.TXT");
  EXPECT_EQ(w[0].path, "C:\\B.TXT");
  EXPECT_EQ(w[0].text, "b1|b2");
  e.In([&] {
    EXPECT_EQ(App().documentCount, 1);
    EXPECT_EQ(App().initialUntitled, 0);
    EXPECT_STREQ(App().lastOpenDir, "C:\\");
    EXPECT_STREQ(App().settings.recentFiles[0], "C:\\B.TXT");
  });
  // The dialog was asked with the mode's title; a cancelled one opens
  // nothing.
  e.s.AddRule(
      {-1, "Open File", "", false, {{win16::testing::Session::Action::Type::Press, IDCANCEL}}, 1});
  e.In([&] { open_file(); });
  EXPECT_EQ(Windows(e).size(), 1u);
  e.Close();
}

TEST(Open, TheDialogShowsTheModesFilterAndPatternWithHelp) {
  EditorSession e;
  e.Start();
  int filters = 0;
  std::string first, name;
  WORD context = 0;
  bool help = false;
  win16::testing::Session::Rule r;
  r.caption = "Open File";
  // The actions run in order while open_file is still inside the dialog, so the locals captured by
  // reference are alive: look at the controls, press Help, then cancel.
  r.actions = {{win16::testing::Session::Action::Type::Call, 0, "",
                [&](HWND dialog) {
                  HWND combo = GetDlgItem(dialog, 1136);
                  filters = int(SendMessage(combo, CB_GETCOUNT, 0, 0));
                  char text[128] = {};
                  SendMessage(combo, CB_GETLBTEXT, 0, LPARAM(text));
                  first = text;
                  GetDlgItemText(dialog, 1152, text, sizeof(text));
                  name = text;
                  help = IsWindowVisible(GetDlgItem(dialog, 1038)) != 0;
                  // Another context meanwhile: activation brings the
                  // dialog's back.
                  KovUtilHelpSetContext(7, 0);
                  SendMessage(dialog, WM_ACTIVATE, WA_ACTIVE, 0);
                  WORD second = 0;
                  context = KovUtilHelpGetCurrent(nullptr, 0, &second);
                }},
               {win16::testing::Session::Action::Type::Press, 1038},
               {win16::testing::Session::Action::Type::Press, IDCANCEL}};
  r.times = 1;
  e.s.AddRule(r);
  e.In([&] {
    // Starting from another context means HELP_OPEN can only have come from the dialog.
    KovUtilHelpSetContext(1, 0);
    EXPECT_EQ(open_file(), 0);
  });
  EXPECT_EQ(filters, 4);
  EXPECT_EQ(first, "Text Files (*.TXT)");
  EXPECT_EQ(name, "*.TXT");
  EXPECT_TRUE(help);
  EXPECT_EQ(context, HELP_OPEN);
  // Help asks the frame ("commdlg_help"), which shows the dialog's context.
  bool shown = false;
  for (const auto& ev : e.s.Events())
    if (ev.kind == "winhelp" && ev.detail.find(std::to_string(HELP_OPEN)) != std::string::npos)
      shown = true;
  EXPECT_TRUE(shown);
  e.In([&] { EXPECT_STREQ(App().lastOpenDir, "") << "cancelled: no directory kept"; });
  e.Close();
}

TEST(Open, UntitledWindowIsReusedOnlyWhileItIsItsBuffersOnlyUntouchedView) {
  // The windows field counts views once A.TXT is open: 1 when it takes over the Untitled window, 3
  // with both Untitled views kept, 2 with the typed text kept.
  struct Case {
    const char* name;
    bool secondView;
    bool typed;
    size_t windows;
  } cases[] = {
      {"untouched", false, false, 1},
      {"shown twice", true, false, 3},
      {"typed into", false, true, 2},
  };
  for (const Case& c : cases) {
    // The start's window can be taken over just once, so each case needs a fresh session.
    EditorSession e;
    e.Start();
    e.Write("C:\\A.TXT", "a\r\n");
    e.In([&] {
      if (c.secondView) new_window();
      if (c.typed) InsertChars("t", 1);
      EXPECT_EQ(OpenFileByName("C:\\A.TXT", 0, 0), 1);
    });
    std::vector<Window> w = Windows(e);
    ASSERT_EQ(w.size(), c.windows) << c.name;
    EXPECT_EQ(w.back().title, "C:\\A.TXT") << c.name;
    EXPECT_EQ(w.back().text, "a") << c.name;
    if (c.secondView) {
      // The two views of Untitled-1 keep their (live) buffer.
      EXPECT_EQ(w[0].title, "Untitled-1:1");
      EXPECT_EQ(w[1].title, "Untitled-1:2");
      EXPECT_EQ(w[0].text, "");
      e.In([&] { EXPECT_EQ(App().viewList->buffer->viewCount, 2); });
    }
    if (c.typed) {
      EXPECT_EQ(w[0].text, "t");
    }
    e.s.AnswerMessageBox("has been changed", IDNO);
    e.Close();
    if (HasFailure()) break;
  }
}

TEST(Open, AnOpenFileIsActivatedWhateverItsNameCase) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "a\r\n");
  e.Write("C:\\B.TXT", "b\r\n");
  e.In([&] {
    OpenOrActivate("c:\\a.txt");
    OpenOrActivate("C:\\B.TXT");
    // The same file by another spelling: the dot folder and the case are both evened out, so the
    // count stays at 2 and A.TXT comes back to the front.
    OpenOrActivate("c:\\.\\A.txt");
    EXPECT_EQ(App().documentCount, 2);
    // In 16-bit Windows the low word of the result is the active child; the high word tells
    // whether it is maximized.
    HWND active = HWND(LOWORD(SendMessage(App().mdiClient, WM_MDIGETACTIVE, 0, 0)));
    EXPECT_EQ(active, FindViewByNameNoCase("C:\\A.TXT"));
  });
  e.Close();
}

TEST(Open, DroppedFilesOpenInTheDropOrder) {
  EditorSession e;
  e.Start();
  for (const char* f : {"C:\\C.TXT", "C:\\A.TXT", "C:\\B.TXT"}) e.Write(f, "x\r\n");
  HWND frame = 0;
  e.In([&] { frame = App().frame; });
  // C, A, B is not alphabetical, so a sorted list would show up as a failure.
  ASSERT_TRUE(e.s.DropFiles(frame, {"C:\\C.TXT", "C:\\A.TXT", "C:\\B.TXT"}));
  e.s.RunUntilIdle();
  std::vector<Window> w = Windows(e);
  ASSERT_EQ(w.size(), 3u) << "the first reuses the Untitled window";
  EXPECT_EQ(w[0].title, "C:\\C.TXT");
  EXPECT_EQ(w[1].title, "C:\\A.TXT");
  EXPECT_EQ(w[2].title, "C:\\B.TXT");
  // Dropped again (on a document window): only activated.
  HWND first = 0;
  e.In([&] { first = App().viewList->window; });
  // B.TXT was opened last, so A.TXT becoming current shows that the drop activated its window.
  ASSERT_TRUE(e.s.DropFiles(first, {"C:\\A.TXT"}));
  e.s.RunUntilIdle();
  EXPECT_EQ(Windows(e).size(), 3u);
  e.In([&] { EXPECT_STREQ(App().currentBuffer->path, "C:\\A.TXT"); });
  e.Close();
}

TEST(Open, ADroppedNameLongerThanAPathIsRefusedNotCut) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "a\r\n");
  std::string longName = "C:\\" + std::string(90, 'L') + ".TXT";
  e.s.AnswerMessageBox("Unable to open", IDOK);
  e.In([&] {
    // A drop block as another program may make it: header, names, NUL.
    std::string names = longName + '\0' + "C:\\A.TXT" + '\0' + '\0';
    // The list holds each name with its NUL and one more NUL as its end; size() counts them all,
    // so the block has room for the embedded ones.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(DROPFILESHEADER) + names.size());
    auto* p = static_cast<char*>(GlobalLock(h));
    DROPFILESHEADER header{};
    header.namesOffset = sizeof(DROPFILESHEADER);
    std::memcpy(p, &header, sizeof(header));
    std::memcpy(p + sizeof(header), names.data(), names.size());
    GlobalUnlock(h);
    OpenDroppedFiles(HDROP(h));
  });
  // One refusal, and the name after it is still opened, into the Untitled window.
  EXPECT_EQ(e.MessageBoxesWith("Unable to open C:\\LLLL"), 1);
  std::vector<Window> w = Windows(e);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].title, "C:\\A.TXT");
  e.Close();
}

TEST(Open, FailuresCreateNothing) {
  EditorSession e;
  e.Start();
  e.Write("C:\\BIN.DAT", std::string(1000, 'x'));
  // A named pipe is refused, never waited on.
  ASSERT_EQ(mkfifo(e.s.HostPath("C:\\PIPE.TXT").c_str(), 0600), 0);
  e.s.AnswerMessageBox("Unable to open", IDOK);
  e.s.AnswerMessageBox("is not a text file", IDOK);
  e.In([&] {
    EXPECT_EQ(OpenFileByName("C:\\NOPE.TXT", 0, 0), 0);
    EXPECT_EQ(OpenFileByName("C:\\BIN.DAT", 0, 0), 0);
    EXPECT_EQ(OpenFileByName("C:\\PIPE.TXT", 0, 0), 0);
    EXPECT_EQ(App().documentCount, 1);
    // The list is walked to show that no refused file left a buffer behind; the one found belongs
    // to the start's window.
    int buffers = 0;
    for (BUFFERRECORD* b = App().bufferList; b; b = b->nextBuffer) ++buffers;
    EXPECT_EQ(buffers, 1);
    EXPECT_EQ(App().initialUntitled, 1) << "the Untitled window is still the start's";
  });
  EXPECT_EQ(e.MessageBoxesWith("Unable to open C:\\NOPE.TXT"), 1);
  EXPECT_EQ(e.MessageBoxesWith("Unable to open C:\\PIPE.TXT"), 1);
  EXPECT_EQ(e.MessageBoxesWith("C:\\BIN.DAT is not a text file."), 1);
  e.Close();
}

TEST(Open, LineAndColumnPlaceTheCursor) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "one\r\ntwo\r\nthree\r\n");
  e.In([&] {
    // Lines count from 0, so 2 is the third line; column 99 is cut to 5, the length of that line.
    ASSERT_EQ(OpenFileByName("C:\\A.TXT", 2, 99), 1);
    VIEWRECORD* v = App().currentView;
    EXPECT_EQ(std::string(v->cursorLine->text, v->cursorLine->textLength), "three");
    EXPECT_EQ(v->cursorColumn, 5) << "at most the line's length";
  });
  e.Close();
}

TEST(NewDocuments, NewFileAndNewWindowTitles) {
  EditorSession e;
  e.Start();
  e.Write("C:\\A.TXT", "a\r\n");
  e.In([&] {
    EXPECT_EQ(new_file(), 1);
    // After new_file the start's window is no longer up for reuse, so A.TXT gets its own: two
    // Untitled windows and two views of A.TXT make 4.
    EXPECT_EQ(App().initialUntitled, 0);
    EXPECT_EQ(OpenFileByName("C:\\A.TXT", 0, 0), 1);
    new_window();
  });
  std::vector<Window> w = Windows(e);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0].title, "Untitled-1");
  EXPECT_EQ(w[1].title, "Untitled-2");
  // The number after the colon appears once a buffer has a second view, on the first view's title
  // too.
  EXPECT_EQ(w[2].title, "C:\\A.TXT:1");
  EXPECT_EQ(w[3].title, "C:\\A.TXT:2");
  e.In([&] {
    EXPECT_EQ(App().viewList->next->next->buffer, App().currentBuffer);
    EXPECT_EQ(App().currentBuffer->viewCount, 2);
  });
  e.Close();
}

TEST(InsertFile, InsertsAtTheCursorAndEndsLinesAtLf) {
  EditorSession e;
  e.Start();
  // Mixes three endings: CR LF and a bare LF end a line, while the bare CR is dropped and leaves
  // "three" whole.
  e.Write("C:\\INS.TXT", "one\r\ntwo\nth\rree");
  e.ChooseInFileDialog("Insert File", "c:\\ins.txt");
  e.In([&] {
    InsertChars("<>", 2);
    // Puts the cursor between < and >, so the first inserted line joins < and the last is followed
    // by >.
    App().currentView->cursorColumn = 1;
    InsertFileDialog();
    BUFFERRECORD* b = App().currentBuffer;
    EXPECT_EQ(LinesOf(b), "<one|two|three>");
    EXPECT_NE(b->stateFlags & BUF_MODIFIED, 0);
    EXPECT_EQ(b->lineCount, 3u);
    EXPECT_EQ(App().currentView->cursorColumn, 5);
    // 3 + 1 + 3 + 1 + 5 = 13: the letters of the three lines and two LFs, with no CR counted.
    EXPECT_EQ(InsertFileText("C:\\INS.TXT"), 13u) << "characters and one per LF";
  });
  e.s.AnswerMessageBox("has been changed", IDNO);
  e.Close();
}

TEST(RecentFiles, MostRecentFirstFourKept) {
  struct Case {
    std::vector<const char*> added;
    std::vector<std::string> list;
  } cases[] = {
      {{"A"}, {"A", "", "", ""}},
      {{"A", "B", "C"}, {"C", "B", "A", ""}},
      {{"A", "B", "C", "D", "E"}, {"E", "D", "C", "B"}},
      {{"A", "B", "C", "B"}, {"B", "C", "A", ""}},  // again: moves to the front
      {{"A", "B", "a"}, {"a", "B", "A", ""}},       // compared exactly
  };
  EditorSession e;
  e.Start();
  for (const Case& c : cases) {
    e.In([&] {
      // The cases share one session, so the list is emptied before each.
      std::memset(App().settings.recentFiles, 0, sizeof(App().settings.recentFiles));
      // Each name goes in at the front: with A to E added, A falls off the end of the four slots.
      for (const char* p : c.added) AddRecentFile(p);
      std::vector<std::string> list(App().settings.recentFiles, App().settings.recentFiles + 4);
      EXPECT_EQ(list, c.list);
    });
  }
  e.Close();
}

}  // namespace
