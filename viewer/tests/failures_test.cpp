// Failures of the calls the engine makes: each is reported with its code's
// text, and leaves no module loaded.
#include <functional>

#include "viewer_fixture.h"
#include "win16/faults.h"

namespace {

using namespace vwrtest;

TEST(ViewerFailures, EachFailedCallIsReportedAndLeavesNothingLoaded) {
  Session s;
  PutViewerModules(s);
  PutIni(s, "[Viewer-FileMap]\nTXT=VTACCEPT.PRS\n[Viewer-Parsers]\nVTACCEPT.PRS=Accepting\n");
  PutFile(s, "C:\\DATA\\A.TXT", "text\r\n");
  Host h(s);
  HWND w = h.Display();
  OpenFile(h, w, "C:\\DATA\\A.TXT");  // the tables are loaded
  CloseFile(h, w);
  struct Case {
    const char* call;
    bool reloadTables;
    std::function<void()> act;  // runs in the host task
    std::vector<std::string> boxes;
  } cases[] = {
      {"GlobalAlloc",
       false,
       [&] { EXPECT_EQ(VWRFILEINFOCREATE(h.frame), 0xC006); },
       {"Viewer:  Unable to creating file viewing information."}},
      // The memory probe before a module is loaded.
      {"GlobalAlloc",
       false,
       [&] { SendMessage(w, VWRM_OPENFILE, GlobalAddAtom("C:\\DATA\\A.TXT"), 0); },
       {"Unable to load DLL VTACCEPT.PRS."}},
      // The file map's block: the default viewer takes the file.
      {"GlobalAlloc",
       true,
       [&] {
         SendMessage(w, VWRM_OPENFILE, GlobalAddAtom("C:\\DATA\\A.TXT"), 0);
         EXPECT_STREQ(VWRFILEINFOGETNEW(w, 469)->parserName, "KOVDOC7.PRS");
         SendMessage(w, VWRM_OPENFILE, 0, 0);
       },
       {"Not enough memory for desired operation."}},
      {"LoadLibrary",
       false,
       [&] { SendMessage(w, VWRM_OPENFILE, GlobalAddAtom("C:\\DATA\\A.TXT"), 0); },
       {"Unable to load DLL VTACCEPT.PRS."}},
      {"CreateWindow:KOVVWRDSPCLASS:7:WIN",
       false,
       [&] {
         HWND other = 0;
         EXPECT_EQ(VWRCREATE(h.frame, &other, 9, 0, 0, 10, 10), 0xC220);
         EXPECT_EQ(other, 0);
       },
       {"Unable to create window."}},
      // A window without its parser window still comes up, showing why.
      {"CreateWindow:KOVVWRPRSCLASS:7:WIN",
       false,
       [&] {
         HWND other = 0;
         EXPECT_EQ(VWRCREATE(h.frame, &other, 9, 0, 0, 10, 10), 0);
         EXPECT_TRUE(IsWindow(other));
         DestroyWindow(other);
       },
       {"Unable to create window."}},
      {"VWRCREATE",
       false,
       [&] { EXPECT_EQ(VWRCREATE(HWND(0x7777), nullptr, 9, 0, 0, 10, 10), 0xC221); },
       {"Invalid parent window found."}},
      // A failed open is not reported (only a sharing violation is).
      {"OpenFile",
       false,
       [&] {
         OFSTRUCT of{};
         EXPECT_EQ(VWRFILEOPEN(nullptr, "C:\\DATA\\A.TXT", &of, OF_READ), HFILE_ERROR);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    if (c.reloadTables) ReloadTables(h);
    size_t boxes = h.Boxes().size();
    h.Run([&] {
      win16::InjectFailure(c.call);
      c.act();
      win16::ClearInjectedFailures();
    });
    std::vector<std::string> seen = h.Boxes();
    EXPECT_EQ(std::vector<std::string>(seen.begin() + boxes, seen.end()), c.boxes);
    h.Run([&] {
      EXPECT_EQ(GetWindowWord(w, VWRW_PARSERLOADED), 0);
      EXPECT_EQ(GetModuleHandle("VTACCEPT"), 0);
      EXPECT_EQ(GetModuleHandle("VTDISP"), 0);
    });
  }
}

}  // namespace
