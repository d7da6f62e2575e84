// Display and parser windows: the library entry, the open request and its
// record form, temporary files, messages, style and font, the change of
// viewer and the Current View dialog, and the broadcast.
#include <cstring>

#include "viewer_fixture.h"
#include "win16/faults.h"

namespace {

using namespace vwrtest;

// Each window test drives a display window inside a scripted session: it opens a file, sends an
// engine message or makes an engine call, and then checks the file record, the window words, the
// message text or the events logged by the test modules. The Viewer fixture sets up the session in
// the order the engine needs and owns the host. Work on windows, atoms and the record runs in the
// host task through Run. Dialog rules are added before the message that opens the dialog. With
// this INI text a TXT file goes to VTACCEPT.PRS and a LOG file to VTSECOND.PRS.
constexpr const char* kIni =
    "[Viewer-FileMap]\nTXT=VTACCEPT.PRS\nLOG=VTSECOND.PRS\n"
    "[Viewer-Parsers]\nVTACCEPT.PRS=Accepting\nVTSECOND.PRS=Second\n";

struct Viewer {
  Session s;
  Host* h = nullptr;
  HWND w = 0;
  // The modules, the INI file and the data files are put in place before the host is made, so the
  // engine finds them whenever it first looks.
  Viewer() {
    PutViewerModules(s);
    PutIni(s, kIni);
    PutFile(s, "C:\\DATA\\A.TXT", "first file\r\n");
    PutFile(s, "C:\\DATA\\B.TXT", "second file\r\n");
    // Allocated here rather than held as a plain member, because a member would be constructed
    // before this body had filled the session.
    h = new Host(s);
    w = h->Display();
  }
  // The host was built on the session, so it goes first; s is destroyed only after this body.
  ~Viewer() { delete h; }
  // An open request of the record form.
  LRESULT OpenRecord(const std::string& path, DWORD style, const void* data = nullptr,
                     HWND status = 0, VWRSTATUSPROC callback = nullptr) {
    LRESULT answer = 0;
    h->Run([&] {
      // Fields not set below stay zero, so no parser is forced and no window is notified.
      VWROPENINFO info{};
      info.size = 32;
      info.style = style;
      info.path = GlobalAddAtom(path.c_str());
      info.hostValue1 = 0x11111111;
      info.hostValue2 = 0x22222222;
      info.statusWindow = status;
      info.dataBlock = data;
      info.statusCallback = callback;
      // SendMessage returns only when the window has answered, so info and the caller's data need
      // to live no longer than this call.
      answer = SendMessage(w, VWRM_OPENFILE, 0, LPARAM(&info));
    });
    return answer;
  }
  // Asks for the full size on purpose: a smaller request would lower the record's size word. The
  // tests call it inside Run.
  VwrFILEINFO* Rec() { return VWRFILEINFOGETNEW(w, VWRFILEINFO_SIZE); }
  std::string MessageText() {
    std::string text;
    h->Run([&] {
      char b[100] = {};
      // A zero word means no message is shown; b then stays empty and the result is an empty
      // string.
      if (ATOM a = GetWindowWord(w, VWRW_MESSAGE)) GlobalGetAtomName(a, b, sizeof b);
      text = b;
    });
    return text;
  }
};

TEST(ViewerLibrary, AFailedClassRegistrationFailsTheLoad) {
  Session s;
  HINSTANCE first = 0, second = 0;
  HTASK t =
      s.StartTask("VWRTEST", "C:\\QORVIN\\VWRTEST.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
        // The failure is used up by the first load, which is why the second load in the same task
        // can succeed.
        win16::InjectFailure("RegisterClass");
        first = LoadLibrary("KOVVWR7.DLL");
        second = LoadLibrary("KOVVWR7.DLL");
        return 0;
      });
  // The failed load puts up a modal box and cannot return until it is answered, so the answer is
  // arranged before the session is run to the task's end.
  s.AnswerMessageBox("", IDOK);
  ASSERT_TRUE(s.RunUntil([&] { return !s.TaskRunning(t); }, 5000));
  // LoadLibrary gives an error code below 32 on failure and an instance handle from 32 up on
  // success.
  EXPECT_LT(first, 32);
  EXPECT_GE(second, 32) << "a new load tries again";
  ASSERT_FALSE(s.ModalsSeen().empty());
  EXPECT_EQ(s.ModalsSeen()[0].text, "Unable to register window.");
}

TEST(ViewerWindow, OpenRoutesToTheModulesAndCloseClearsTheView) {
  Viewer v;
  // The path is given in lower case, while the record and the module's open event are expected in
  // upper case.
  Opened o = OpenFile(*v.h, v.w, "c:\\data\\a.txt");
  EXPECT_EQ(o.parser, "VTACCEPT.PRS");
  v.h->Run([&] {
    EXPECT_STREQ(v.Rec()->path, "C:\\DATA\\A.TXT");
    EXPECT_STREQ(v.Rec()->fileName, "A.TXT");
    EXPECT_STREQ(v.Rec()->extension, "TXT");
    // Commands and keys go to the module, which answers for itself; the
    // command it leaves alone (0) comes back as the engine's Find.
    SendMessage(v.w, WM_COMMAND, 1009, 0);
    SendMessage(v.w, WM_KEYDOWN, VK_DOWN, 0);
    // The answer is a global atom, not a string; it is deleted below once its name has been read.
    ATOM parser = ATOM(SendMessage(v.w, VWRM_GETPARSER, 0, 0));
    char name[20] = {};
    GlobalGetAtomName(parser, name, sizeof name);
    EXPECT_STREQ(name, "VTACCEPT.PRS");
    GlobalDeleteAtom(parser);
  });
  CloseFile(*v.h, v.w);
  // The order matters: command 1009 reaches the module first and only then returns as a find, and
  // on closing the module unloads before its library's exit routine runs. VK_DOWN is logged as
  // decimal 40.
  EXPECT_EQ(EventsOf(v.s, "vwrdisplay"),
            (std::vector<std::string>{"VTDISP open C:\\DATA\\A.TXT size=469 text=first file",
                                      "VTDISP command 1009", "VTDISP find", "VTDISP keydown 40",
                                      "VTDISP unload", "VTDISP wep"}));
  // Closing empties the record but does not take it away: Rec still gives a pointer, and its path
  // is an empty string.
  v.h->Run([&] {
    EXPECT_EQ(GetWindowWord(v.w, VWRW_DISPLAYLOADED), 0);
    EXPECT_EQ(GetWindowWord(v.w, VWRW_PARSERLOADED), 0);
    EXPECT_EQ(SendMessage(v.w, VWRM_GETPARSER, 0, 0), 0);
    EXPECT_EQ(v.Rec()->path[0], 0);
  });
}

TEST(ViewerWindow, TheRecordFormCarriesStyleHostValuesStatusAndDataBlock) {
  Viewer v;
  // Static because the status callback is a plain function pointer, so the lambda passed for it
  // cannot capture a local.
  static std::vector<std::string> statuses;
  HWND status = 0;
  v.h->Run([&] {
    status = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 10, 10, v.h->frame, 0, 0, nullptr);
  });
  // The first two bytes are the length word, low byte first, and it counts itself: 6 is two length
  // bytes plus four of data.
  BYTE block[6] = {6, 0, 'a', 'b', 'c', 'd'};
  v.OpenRecord("C:\\DATA\\A.TXT", 0x00120034, block, status);
  HGLOBAL firstCopy = 0;
  v.h->Run([&] {
    VwrFILEINFO* r = v.Rec();
    // The low word of 0x00120034 goes to style and the whole value to styleLong. The unary plus
    // passes a copy of the value, so the macro binds no reference to the field.
    EXPECT_EQ(+r->style, 0x0034);
    EXPECT_EQ(+r->styleLong, 0x00120034u);
    EXPECT_EQ(SendMessage(v.w, VWRM_GETSTYLE, 0, 0), 0x00120034);
    EXPECT_EQ(+r->vioxRecord.hostValue1, 0x11111111u);
    EXPECT_EQ(+r->statusWindow, status);
    // The record holds a far value, which has to be turned into a pointer before the six bytes can
    // be compared with the caller's block.
    auto* copy = static_cast<BYTE*>(PointerFromFar(r->vioxRecord.dataBlock, 6));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy, block, 6), 0);
    // Kept so that the next open can be shown to free this copy; the pointer itself is useless by
    // then.
    firstCopy = GlobalPtrHandle(copy);
    char text[80] = {};
    GetWindowText(status, text, sizeof text);
    EXPECT_STREQ(text, "Loading C:\\DATA\\A.TXT...");
  });
  // The status callback, when given, takes the text instead; the old copy
  // of the data block goes.
  v.OpenRecord("C:\\DATA\\B.TXT", 0, nullptr, status,
               [](HWND, HWND, LPCSTR text) { statuses.push_back(text); });
  EXPECT_EQ(statuses, std::vector<std::string>{"Loading C:\\DATA\\B.TXT..."});
  v.h->Run([&] {
    // GlobalSize gives 0 for a handle that has been freed.
    EXPECT_EQ(GlobalSize(firstCopy), 0u);
    EXPECT_EQ(+v.Rec()->vioxRecord.dataBlock, 0u);
    EXPECT_NE(+v.Rec()->statusCallback, 0u);
    // The atom form clears what the record form brought.
    SendMessage(v.w, VWRM_OPENFILE, GlobalAddAtom("C:\\DATA\\A.TXT"), 0);
    EXPECT_EQ(+v.Rec()->vioxRecord.hostValue1, 0u);
    EXPECT_EQ(+v.Rec()->statusWindow, 0);
    EXPECT_EQ(+v.Rec()->statusCallback, 0u);
  });
  // A data block whose length word is below 2 is refused, and nothing is
  // loaded.
  BYTE bad[2] = {1, 0};
  v.OpenRecord("C:\\DATA\\A.TXT", 0, bad);
  v.h->Run([&] {
    // The file shown before is gone as well: a refused open does not leave the old parser in
    // place.
    EXPECT_EQ(GetWindowWord(v.w, VWRW_PARSERLOADED), 0);
    EXPECT_EQ(+v.Rec()->vioxRecord.dataBlock, 0u);
  });
  EXPECT_EQ(v.MessageText(), "The file cannot be displayed.");
}

TEST(ViewerWindow, SetStyleNeedsAModuleAndKeepsTheHighWord) {
  Viewer v;
  // Sent before a file is opened, so there is no module; the style read back next is still 0.
  v.h->Run([&] { SendMessage(v.w, VWRM_SETSTYLE, 0, 0x00080001); });
  v.h->Run([&] { EXPECT_EQ(SendMessage(v.w, VWRM_GETSTYLE, 0, 0), 0); });
  OpenFile(*v.h, v.w, "C:\\DATA\\A.TXT");
  v.h->Run([&] {
    SendMessage(v.w, VWRM_SETSTYLE, 0, 0x00080001);
    EXPECT_EQ(SendMessage(v.w, VWRM_GETSTYLE, 0, 0), 0x00080001);
    EXPECT_EQ(+v.Rec()->style, 0x0001);
    // Unlike an open by record, this message leaves only the high word in styleLong. VWRM_GETSTYLE
    // joins the halves again: 0x00080000 and 0x0001 give 0x00080001.
    EXPECT_EQ(+v.Rec()->styleLong, 0x00080000u);
  });
  // The module gets the whole style, logged in hexadecimal without leading zeros.
  EXPECT_EQ(EventsOf(v.s, "vwrdisplay").back(), "VTDISP setstyle 80001");
}

TEST(ViewerWindow, ErrorsShowTheMessageOnlyForErrorCodes) {
  // In these cases the top bit decides: 0xC209 and 0x8005 have it set and show the text, while
  // 0x403A and 0x0218 do not and leave the window without a message.
  struct Case {
    WORD code;
    const char* text;
  } cases[] = {{0x403A, ""},
               {0x0218, ""},
               {0xC209, "The file cannot be displayed."},
               {0x8005, "The file cannot be displayed."}};
  Viewer v;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A zero atom clears the message. Without this the last case could pass on the text left by
    // the one before it, since both expect the same words.
    v.h->Run([&] { SendMessage(v.w, VWRM_SHOWMESSAGE, 0, 0); });
    v.h->Run([&] { SendMessage(v.w, VWRM_ERROR, c.code, 0); });
    EXPECT_EQ(v.MessageText(), c.text);
  }
  // The parser window's errors reach the display window as its message.
  v.h->Run([&] { SendMessage(v.w, VWRM_SHOWMESSAGE, 0, 0); });
  v.h->Run([&] { SendMessage(HWND(GetWindowWord(v.w, VWRW_PARSER)), VWRM_ERROR, 0xC209, 0); });
  EXPECT_EQ(v.MessageText(), "The file cannot be displayed.");
}

TEST(ViewerWindow, TemporaryFilesGoWhenTheViewClosesAndLaterFilesStay) {
  Viewer v;
  PutFile(v.s, "C:\\DATA\\TEMP1.TXT", "temporary\r\n");
  PutFile(v.s, "C:\\DATA\\TEMP2.TXT", "temporary\r\n");
  // The style flag marks the file as temporary; the file has to survive the open itself and go
  // only when the view is done with it.
  v.OpenRecord("C:\\DATA\\TEMP1.TXT", VWRS_TEMPFILE);
  EXPECT_TRUE(FileExists(v.s, "C:\\DATA\\TEMP1.TXT"));
  // Another file in the same window deletes it, and the ordinary file
  // opened then is not taken for a temporary one.
  OpenFile(*v.h, v.w, "C:\\DATA\\A.TXT");
  EXPECT_FALSE(FileExists(v.s, "C:\\DATA\\TEMP1.TXT"));
  // The temporary flag went with the old file. Had it stayed in the style, A.TXT would be deleted
  // by the next open.
  v.h->Run([&] { EXPECT_EQ(SendMessage(v.w, VWRM_GETSTYLE, 0, 0), 0); });
  // One ordinary file is replaced and the other is showing when the window is destroyed, so both
  // ways of ending a view are tried.
  v.OpenRecord("C:\\DATA\\B.TXT", 0);
  v.h->Run([&] { DestroyWindow(v.w); });
  EXPECT_TRUE(FileExists(v.s, "C:\\DATA\\A.TXT"));
  EXPECT_TRUE(FileExists(v.s, "C:\\DATA\\B.TXT"));
  // Destroying the window deletes a temporary file it shows.
  HWND w2 = v.h->Display();
  // OpenRecord sends to w, and the first window no longer exists.
  v.w = w2;
  v.OpenRecord("C:\\DATA\\TEMP2.TXT", VWRS_TEMPFILE);
  v.h->Run([&] { DestroyWindow(w2); });
  EXPECT_FALSE(FileExists(v.s, "C:\\DATA\\TEMP2.TXT"));
}

TEST(ViewerWindow, TemporaryDirectoriesAreRemovedOnlyBelowTheTemporaryDirectory) {
  Viewer v;
  PutFile(v.s, "C:\\WINDOWS\\TEMP\\VW1\\VW2\\F.TXT", "in temp\r\n");
  PutFile(v.s, "C:\\DATA\\SUB\\G.TXT", "outside\r\n");
  // Sets a known current directory, so that the last check can tell whether removing directories
  // left it as it was.
  v.h->Run([&] { ASSERT_EQ(DosChangeDirectory("C:\\DATA"), 0); });
  v.OpenRecord("C:\\WINDOWS\\TEMP\\VW1\\VW2\\F.TXT", VWRS_TEMPDIRECTORY);
  CloseFile(*v.h, v.w);
  // Both levels made for the file, VW1 and VW2, are gone, but the removal stops at TEMP.
  EXPECT_FALSE(FileExists(v.s, "C:\\WINDOWS\\TEMP\\VW1"));
  EXPECT_TRUE(FileExists(v.s, "C:\\WINDOWS\\TEMP"));
  v.OpenRecord("C:\\DATA\\SUB\\G.TXT", VWRS_TEMPDIRECTORY);
  CloseFile(*v.h, v.w);
  EXPECT_TRUE(FileExists(v.s, "C:\\DATA\\SUB\\G.TXT")) << "nothing outside is removed";
  v.h->Run([&] {
    char cwd[80] = {};
    // Drive 3 is C:. DOS gives the path without the drive and the leading backslash, hence DATA
    // alone.
    DosGetCurrentDirectory(3, cwd);
    EXPECT_STREQ(cwd, "DATA") << "the current directory is put back";
  });
}

TEST(ViewerWindow, FontsFollowTheModulesCapabilities) {
  Viewer v;
  OpenFile(*v.h, v.w, "C:\\DATA\\A.TXT");
  v.s.AddRule(DialogRule(-1, {{Session::Action::Type::Press, IDCANCEL}}, 0, "Font"));
  // Marks the end of the events so far, so the comparison below leaves out those of the open.
  size_t from = v.s.Events().size();
  v.h->Run([&] {
    LOGFONT font{};
    font.lfHeight = 20;
    font.lfPitchAndFamily = 0x22;  // variable pitch: the module takes fixed pitch only
    std::strcpy(font.lfFaceName, "Arial");
    SendMessage(v.w, VWRM_SETFONT, 0, LPARAM(&font));
    // The variable pitch font is refused and the record keeps the font it was created with.
    EXPECT_STREQ(v.Rec()->font.lfFaceName, "Courier");
    // Fixed pitch with the modern family, which the module accepts.
    font.lfPitchAndFamily = 0x31;
    std::strcpy(font.lfFaceName, "Courier New");
    SendMessage(v.w, VWRM_SETFONT, 0, LPARAM(&font));
    EXPECT_STREQ(v.Rec()->font.lfFaceName, "Courier New");
    LOGFONT out{};
    EXPECT_EQ(SendMessage(v.w, VWRM_GETFONT, 0, LPARAM(&out)), 0x4000);
    EXPECT_EQ(out.lfHeight, 20);
    // The dialog, cancelled, changes nothing and tells nobody.
    SendMessage(v.w, VWRM_SETFONT, 0, 0);
    EXPECT_STREQ(v.Rec()->font.lfFaceName, "Courier New");
  });
  // The single setfont belongs to the accepted font: neither the refused one nor the cancelled
  // dialog adds another. The module hears of the dialog before it opens, whatever the user then
  // does.
  EXPECT_EQ(EventsOf(v.s, "vwrdisplay", from),
            (std::vector<std::string>{"VTDISP setfont", "VTDISP beforefontdialog"}));
  ASSERT_FALSE(v.s.ModalsSeen().empty());
  EXPECT_EQ(v.s.ModalsSeen().back().kind, "commondialog");
}

TEST(ViewerWindow, TheCurrentViewDialogChangesTheViewerOrTheDefault) {
  Viewer v;
  OpenFile(*v.h, v.w, "C:\\DATA\\A.TXT");
  std::vector<std::string> captions;
  // Runs while the dialog is open and notes its caption, the only thing here that tells the
  // current viewer dialog from the default viewer dialog.
  Session::Action caption{Session::Action::Type::Call, 0, "", [&](HWND dialog) {
                            char text[60] = {};
                            GetWindowText(dialog, text, sizeof text);
                            captions.push_back(text);
                          }};
  // The entry is chosen by its display name from the parsers section; Second stands for
  // VTSECOND.PRS, and that file name is what reaches the record.
  v.s.AddRule(DialogRule(24300,
                         {caption,
                          {Session::Action::Type::Choose, 101, "Second"},
                          {Session::Action::Type::Press, IDOK}},
                         1));
  v.h->Run([&] { SendMessage(v.w, VWRM_CURRENTVIEWERDLG, 0, 0); });
  v.h->Run([&] { EXPECT_STREQ(v.Rec()->parserName, "VTSECOND.PRS"); });
  // The right button of a window with no module asks too; Cancel keeps it.
  CloseFile(*v.h, v.w);
  v.s.AddRule(DialogRule(24300, {caption, {Session::Action::Type::Press, IDCANCEL}}, 1));
  v.h->Run([&] { SendMessage(v.w, WM_RBUTTONDOWN, 0, MAKELONG(5, 5)); });
  // The default viewer, chosen, goes into the INI file.
  v.s.AddRule(DialogRule(24300,
                         {caption,
                          {Session::Action::Type::Choose, 101, "Accepting"},
                          {Session::Action::Type::Press, IDOK}},
                         1));
  v.h->Run([&] { EXPECT_EQ(VWRSETDEFAULTPRS(v.h->frame), 0); });
  EXPECT_EQ(captions, (std::vector<std::string>{"Set Current Viewer", "Set Current Viewer",
                                                "Set Default Viewer"}));
  v.h->Run([&] {
    char value[40] = {};
    // Read straight from the file, so the choice is known to be stored and not just held in
    // memory. The value is the parser's file name, not the display name that was chosen.
    GetPrivateProfileString("Defaults", "DefaultViewer", "", value, sizeof value,
                            "C:\\WINDOWS\\KOVVWR7.INI");
    EXPECT_STREQ(value, "VTACCEPT.PRS");
  });
}

TEST(ViewerWindow, TheBroadcastReachesNestedDisplayWindowsOfBothClassNames) {
  Viewer v;
  // Static because a window procedure is a plain function pointer and the lambda below cannot
  // capture.
  static int oldClassHeard = 0;
  HWND nested = 0;
  v.h->Run([&] {
    // An ordinary window between the frame and the display windows, so that a broadcast looking
    // only at the frame's direct children would miss them.
    HWND middle = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 10, 10, v.h->frame, 0, 0, nullptr);
    ASSERT_EQ(VWRCREATE(middle, &nested, 8, 0, 0, 10, 10), 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == VWRM_SETSTYLE) ++oldClassHeard;
      return DefWindowProc(w, m, wp, lp);
    };
    wc.lpszClassName = VWR_DISPLAY_CLASS_OLD;
    RegisterClass(&wc);
    CreateWindow(VWR_DISPLAY_CLASS_OLD, "", WS_CHILD, 0, 0, 5, 5, middle, 0, 0, nullptr);
  });
  OpenFile(*v.h, v.w, "C:\\DATA\\A.TXT");
  // Both windows need a file open, because the style message does nothing in a window without a
  // module.
  OpenFile(*v.h, nested, "C:\\DATA\\B.TXT");
  size_t from = v.s.Events().size();
  v.h->Run([&] { EXPECT_EQ(VWRBROADCASTMSG(v.h->frame, VWRM_SETSTYLE, 0, 0x10), 0); });
  // One event comes from each of the two engine windows; the window of the old class has no module
  // and is counted by its own procedure.
  EXPECT_EQ(EventsOf(v.s, "vwrdisplay", from),
            (std::vector<std::string>{"VTDISP setstyle 10", "VTDISP setstyle 10"}));
  EXPECT_EQ(oldClassHeard, 1);
}

TEST(ViewerWindow, ChangingTheViewerAndForcingAParser) {
  Viewer v;
  // kIni ends inside the parsers section, so the added line becomes another parser entry.
  PutIni(v.s, std::string(kIni) + "VTOLD.PRS=Old\n");
  OpenFile(*v.h, v.w, "C:\\DATA\\A.TXT");
  size_t boxes = v.h->Boxes().size();
  v.h->Run([&] {
    VwrFILEINFO* r = v.Rec();
    // A flag and a font name are planted in the record by hand, so that their disappearance shows
    // the change of viewer resetting them.
    r->style |= VWRS_DRAFTAVAILABLE;
    std::strcpy(r->font.lfFaceName, "Other");
    SendMessage(v.w, VWRM_CHANGEVIEWER, GlobalAddAtom("VTORD.PRS"), 0);
    r = v.Rec();
    EXPECT_STREQ(r->parserName, "VTORD.PRS");
    EXPECT_STREQ(r->font.lfFaceName, "Courier") << "the default font again";
    EXPECT_EQ(r->style & VWRS_DRAFTAVAILABLE, 0);
    EXPECT_EQ(GlobalFindAtom("VTORD.PRS"), 0) << "the message's atom is deleted";
    // A parser without a version is refused here, without a report.
    EXPECT_EQ(SendMessage(v.w, VWRM_CHANGEVIEWER, GlobalAddAtom("VTOLD.PRS"), 0), 0x403A);
    // The refused change does not go back to VTORD.PRS: the window ends up with neither module
    // loaded.
    EXPECT_EQ(GetWindowWord(v.w, VWRW_PARSERLOADED), 0);
    EXPECT_EQ(GetWindowWord(v.w, VWRW_DISPLAYLOADED), 0);
  });
  std::vector<std::string> seen = v.h->Boxes();
  EXPECT_EQ(seen.size(), boxes);
  // A parser forced by the host is used without looking at its accept word.
  v.h->Run([&] {
    VWROPENINFO info{};
    info.path = GlobalAddAtom("C:\\DATA\\A.TXT");
    // The file map would give VTACCEPT.PRS for this file, so finding VTREFUSE.PRS in the record
    // shows the map was passed over. The host deletes this atom itself afterwards.
    info.parser = GlobalAddAtom("VTREFUSE.PRS");
    SendMessage(v.w, VWRM_OPENFILE, 0, LPARAM(&info));
    EXPECT_STREQ(v.Rec()->parserName, "VTREFUSE.PRS");
    GlobalDeleteAtom(info.parser);
  });
}

TEST(ViewerWindow, FocusParserMessagesAndTheEnginesProcedure) {
  Viewer v;
  // Static, since the window procedure that fills it cannot capture.
  static std::vector<std::pair<WPARAM, LPARAM>> commands;
  HWND notify = 0;
  v.h->Run([&] {
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m == WM_COMMAND) commands.push_back({wp, lp});
      return DefWindowProc(w, m, wp, lp);
    };
    wc.hInstance = 0;
    wc.lpszClassName = "VwrTestNotify";
    RegisterClass(&wc);
    notify = CreateWindow("VwrTestNotify", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    VWROPENINFO info{};
    info.path = GlobalAddAtom("C:\\DATA\\A.TXT");
    info.notifyWindow = notify;
    SendMessage(v.w, VWRM_OPENFILE, 0, LPARAM(&info));
    SetFocus(v.w);
  });
  v.h->Run([&] { SetFocus(v.h->frame); });
  // Fatal, because the next two lines index the list.
  ASSERT_GE(commands.size(), 2u);
  // The low word of lParam is the display window and the high word the notice: 4 when the focus
  // arrives, 5 when it leaves.
  EXPECT_EQ(commands[0], (std::pair<WPARAM, LPARAM>{7, MAKELONG(v.w, 4)}));
  EXPECT_EQ(commands[1], (std::pair<WPARAM, LPARAM>{7, MAKELONG(v.w, 5)}));
  v.h->Run([&] {
    // This answer makes a dialog manager leave the arrow keys to the window.
    EXPECT_EQ(SendMessage(v.w, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
    // The parser window hands its messages to the parser, unless a message
    // text hides the file.
    HWND parser = HWND(GetWindowWord(v.w, VWRW_PARSER));
    // 77 is the test parser's own answer; the 0 further down shows that the message no longer gets
    // to it.
    EXPECT_EQ(SendMessage(parser, WM_USER + 300, 0, 0), 77);
    SendMessage(v.w, VWRM_SHOWMESSAGE, GlobalAddAtom("Hidden"), 0);
    EXPECT_EQ(SendMessage(parser, WM_USER + 300, 0, 0), 0);
    // The engine's procedure put back for a while, and the host's again.
    WNDPROC host = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      // Only forwards to the engine's procedure: the window behaves the same, but the address
      // differs and can be told apart.
      return VWRDSPWNDPROC(w, m, wp, lp);
    };
    SetWindowLong(v.w, GWL_WNDPROC, LPARAM(host));
    // A null argument puts the engine's procedure back and returns the one it replaced. Called
    // again with nothing to replace, it returns 0.
    EXPECT_EQ(VWRSUBCLASSOLDVWR(v.w, nullptr), LPARAM(host));
    EXPECT_EQ(GetWindowLong(v.w, GWL_WNDPROC), LPARAM(&VWRDSPWNDPROC));
    EXPECT_EQ(VWRSUBCLASSOLDVWR(v.w, nullptr), 0);
    // With a procedure given, that one is installed and returned.
    EXPECT_EQ(VWRSUBCLASSOLDVWR(v.w, host), LPARAM(host));
    EXPECT_EQ(GetWindowLong(v.w, GWL_WNDPROC), LPARAM(host));
  });
}

TEST(ViewerWindow, TheCurrentViewDialogWithoutAChangeOrWithoutAFileMap) {
  Viewer v;
  OpenFile(*v.h, v.w, "C:\\DATA\\A.TXT");
  // The parser already shown, chosen again, changes nothing.
  v.s.AddRule(DialogRule(
      24300,
      {{Session::Action::Type::Choose, 101, "Accepting"}, {Session::Action::Type::Press, IDOK}},
      1));
  size_t from = v.s.Events().size();
  v.h->Run([&] { EXPECT_EQ(SendMessage(v.w, VWRM_CURRENTVIEWERDLG, 0, 0), 0); });
  // No unload, open or other event: the module was not reloaded for the same choice.
  EXPECT_TRUE(EventsOf(v.s, "vwrdisplay", from).empty());
  // Without a file map there is nothing to choose from.
  std::filesystem::remove(v.s.HostPath("C:\\WINDOWS\\KOVVWR7.INI"));
  // The tables were read when the file was opened, so removing the INI file has no effect until
  // they are read again.
  ReloadTables(*v.h);
  size_t boxes = v.h->Boxes().size();
  v.h->Run([&] { EXPECT_EQ(VWRSETDEFAULTPRS(v.h->frame), 0x4029); });
  std::vector<std::string> seen = v.h->Boxes();
  // Exactly one report is added, and the call gives its code instead of opening a dialog.
  ASSERT_EQ(seen.size(), boxes + 1);
  EXPECT_EQ(seen.back(),
            "The [Viewer-FileMap] section of your KOVVWR7.INI file appears to be corrupt.  Please "
            "consult your Kovvwr.Txt file for more information.");
}

// Names longer than their fields (a host's path need not be 8.3) are cut
// to fit, never written past them.
TEST(ViewerWindow, NameAndExtensionFieldsAreFilledBounded) {
  Viewer v;
  v.h->Run([&] {
    // No such file was put in the session, yet the name fields of the record are filled.
    SendMessage(v.w, VWRM_OPENFILE, GlobalAddAtom("c:\\data\\averylongfilename.extensions"), 0);
    VwrFILEINFO* r = v.Rec();
    EXPECT_STREQ(r->path, "C:\\DATA\\AVERYLONGFILENAME.EXTENSIONS");
    // The name is cut to 14 characters, which drops even its dot. The extension is still found, so
    // it comes from the full name and not from this shortened one, and is itself cut to 8.
    EXPECT_STREQ(r->fileName, "AVERYLONGFILEN");
    EXPECT_STREQ(r->extension, "EXTENSIO");
    EXPECT_EQ(+r->style, 0) << "the field after the extension is untouched";
  });
}

}  // namespace
