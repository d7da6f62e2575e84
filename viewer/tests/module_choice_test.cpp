// Choosing the modules of a file: the file map in order, refusals, the
// default viewer, version words and their match, broken entries and
// names, and loading and freeing the modules.
#include <cstring>

#include "viewer_fixture.h"

namespace {

using namespace vwrtest;

// Descriptions of the parsers, appended to a case's file map. A mapped parser that has no
// description is reported when the tables are loaded, as the test of broken tables shows.
constexpr const char* kParsers =
    "[Viewer-Parsers]\n"
    "VTACCEPT.PRS=Accepting\nVTREFUSE.PRS=Refusing\nVTSECOND.PRS=Second\nVTBUILD0.PRS=Build 0\n"
    "VTOLD.PRS=Old\nVTSIX.PRS=Six\nVTORD.PRS=Ordinals\nVTNOENT.PRS=No entry\nVTFAIL.PRS=Fails\n"
    "VTNONUL.PRS=No NUL\nVTCTRL.PRS=Control\nVTNODSP.PRS=No display\nVTNULL.PRS=Empty\n"
    "VTTOB0.PRS=To build 0\n";

TEST(ViewerModuleChoice, TheFileMapDecidesInOrderAndTheDefaultViewerCatchesTheRest) {
  struct Case {
    const char* name;
    const char* ini;  // null: no INI file
    const char* file;
    // The names left in the window's record after the open. Empty means that the engine took the
    // module back or never loaded it, so a failure late in the choice clears both.
    const char* parser;
    const char* display;
    std::vector<std::string> checks;  // parsers asked, in order
    std::vector<std::string> boxes;
    // The size is that of the record the display module was handed: 469 bytes, or 449 for a module
    // of build 0, which goes without the last 20. It is compared only when a display module was
    // chosen, hence the 0 in the failing rows.
    WORD size, version;
    // True in the rows where a check fails or a module cannot be loaded. Versions that do not
    // match show their box but leave this false.
    bool message;
  } cases[] = {
      {"first accepting wins",
       "[Viewer-FileMap]\nTXT=VTREFUSE.PRS  VTACCEPT.PRS VTSECOND.PRS\n",
       "C:\\DATA\\A.TXT",
       "VTACCEPT.PRS",
       "VTDISP.DSP",
       {"VTREFUSE", "VTACCEPT"},
       {},
       469,
       7,
       false},
      {"every refusal falls to the default viewer, which is used though it refuses",
       "[Defaults]\nDefaultViewer=vtrefuse.prs\n[Viewer-FileMap]\nTXT=VTREFUSE.PRS\n",
       "C:\\DATA\\A.TXT",
       "VTREFUSE.PRS",
       "VTDISP.DSP",
       {"VTREFUSE", "VTREFUSE"},
       {},
       469,
       7,
       false},
      {"an unmapped extension goes to the default viewer",
       "[Viewer-FileMap]\nTXT=VTACCEPT.PRS\n",
       "C:\\DATA\\A.DAT",
       "KOVDOC7.PRS",
       "KOVDOCV.DSP",
       {},
       {},
       469,
       7,
       false},
      {"no INI file",
       nullptr,
       "C:\\DATA\\A.TXT",
       "KOVDOC7.PRS",
       "KOVDOCV.DSP",
       {},
       {},
       469,
       7,
       false},
      {"entries by ordinal only",
       "[Viewer-FileMap]\nTXT=VTORD.PRS\n",
       "C:\\DATA\\A.TXT",
       "VTORD.PRS",
       "VTDISP.DSP",
       {"VTORD"},
       {},
       469,
       7,
       false},
      {"a display module of build 0 gets the record without the VIOX",
       "[Viewer-FileMap]\nTXT=VTTOB0.PRS\n",
       "C:\\DATA\\A.TXT",
       "VTTOB0.PRS",
       "VTDISP0.DSP",
       {"VTTOB0"},
       {},
       449,
       7,
       false},
      {"a check that fails stops the choice",
       "[Viewer-FileMap]\nTXT=VTFAIL.PRS VTACCEPT.PRS\n",
       "C:\\DATA\\A.TXT",
       "",
       "",
       {"VTFAIL"},
       {},
       0,
       7,
       true},
      {"a missing entry",
       "[Viewer-FileMap]\nTXT=VTNOENT.PRS\n",
       "C:\\DATA\\A.TXT",
       "",
       "",
       {},
       {"Unable to load DLL VTNOENT.PRS."},
       0,
       7,
       true},
      {"a display name without a NUL",
       "[Viewer-FileMap]\nTXT=VTNONUL.PRS\n",
       "C:\\DATA\\A.TXT",
       "",
       "",
       {"VTNONUL"},
       {"Unable to load DLL ABCDEFGHIJKLMNO."},
       0,
       7,
       true},
      {"a display name with a control character",
       "[Viewer-FileMap]\nTXT=VTCTRL.PRS\n",
       "C:\\DATA\\A.TXT",
       "",
       "",
       {"VTCTRL"},
       {"Unable to load DLL VT."},
       0,
       7,
       true},
      {"an empty display name",
       "[Viewer-FileMap]\nTXT=VTNULL.PRS\n",
       "C:\\DATA\\A.TXT",
       "",
       "",
       {"VTNULL"},
       {"Unable to load DLL ."},
       0,
       7,
       true},
      // The parser stays until the next unload when its display module is
      // not there at all.
      {"a display module that is not there",
       "[Viewer-FileMap]\nTXT=VTNODSP.PRS\n",
       "C:\\DATA\\A.TXT",
       "VTNODSP.PRS",
       "",
       {"VTNODSP"},
       {"Unable to load DLL VTNONE.DSP."},
       0,
       7,
       true},
      {"product majors that differ",
       "[Viewer-FileMap]\nTXT=VTSIX.PRS\n",
       "C:\\DATA\\A.TXT",
       "",
       "",
       {"VTSIX"},
       {"The versions of VTSIX.PRS and VTDISP.DSP do not appear to be compatible."},
       0,
       7,
       false},
      {"a parser without a version",
       "[Viewer-FileMap]\nTXT=VTOLD.PRS\n",
       "C:\\DATA\\A.TXT",
       "",
       "",
       {"VTOLD"},
       {"The versions of VTOLD.PRS and VTDISP.DSP do not appear to be compatible."},
       0,
       7,
       false},
      // Version resources that do not hold give both words 0.
      {"a version resource cut short",
       "[Viewer-FileMap]\nTXT=VTCUT.PRS\n",
       "C:\\DATA\\A.TXT",
       "",
       "",
       {"VTCUT"},
       {"The versions of VTCUT.PRS and VTDISP.DSP do not appear to be compatible."},
       0,
       7,
       false},
      {"a version resource without the signature",
       "[Viewer-FileMap]\nTXT=VTNOSIG.PRS\n",
       "C:\\DATA\\A.TXT",
       "",
       "",
       {"VTNOSIG"},
       {"The versions of VTNOSIG.PRS and VTDISP.DSP do not appear to be compatible."},
       0,
       7,
       false},
  };
  // One session and one host serve all the cases, so each case has to undo what the one before
  // left: the INI file, the tables in memory and the open file.
  Session s;
  PutViewerModules(s);
  PutFile(s, "C:\\DATA\\A.TXT", "text\r\n");
  PutFile(s, "C:\\DATA\\A.DAT", "data\r\n");
  Host h(s);
  HWND w = h.Display();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case with a null ini must find no file at all, not the one written for the case before it.
    std::filesystem::remove(s.HostPath("C:\\WINDOWS\\KOVVWR7.INI"));
    if (c.ini) PutIni(s, std::string(c.ini) + kParsers);
    // The engine keeps its tables across opens. Without a reload every case would be decided by
    // the first case's file map.
    ReloadTables(h);
    // A first open loads the tables (which stay); the second is measured.
    OpenFile(h, w, c.file);
    CloseFile(h, w);
    // The log and the list of boxes only grow, so their lengths are noted here and just the tail
    // is compared. Boxes about the tables themselves fall in the first open and are not counted.
    size_t events = s.Events().size(), boxes = h.Boxes().size();
    DWORD freeBefore = 0;
    // Measured after the first open and close, so the blocks of the tables are counted both before
    // and after and cancel out.
    h.Run([&] { freeBefore = GetFreeSpace(0); });
    Opened o = OpenFile(h, w, c.file);
    EXPECT_EQ(o.parser, c.parser);
    EXPECT_EQ(o.display, c.display);
    if (!o.display.empty()) {
      EXPECT_EQ(o.size, c.size);
      EXPECT_EQ(o.answer, 1) << "the display module's answer";
    }
    EXPECT_EQ(o.version, c.version);
    EXPECT_EQ(o.message, c.message);
    std::vector<std::string> checks;
    // The module's name is the text before the first space: "VTACCEPT check C:\DATA\A.TXT ..."
    // gives "VTACCEPT". Events other than checks are passed over, while the order and repeats of
    // the checks are kept.
    for (const std::string& e : EventsOf(s, "vwrparser", events))
      if (e.find(" check ") != std::string::npos) checks.push_back(e.substr(0, e.find(' ')));
    EXPECT_EQ(checks, c.checks);
    std::vector<std::string> seen = h.Boxes();
    EXPECT_EQ(std::vector<std::string>(seen.begin() + boxes, seen.end()), c.boxes);
    CloseFile(h, w);
    h.Run([&] {
      // A handle of 0 means that the module is no longer loaded. This holds for VTNODSP too, whose
      // parser was still in the record after the failed open and goes with the close.
      for (const char* m : {"VTACCEPT", "VTREFUSE", "VTNODSP", "VTDISP", "VTSIX", "KOVDOC7"})
        EXPECT_EQ(GetModuleHandle(m), 0) << m << " is freed";
      // Nothing is left behind: no block and no atom of the path.
      EXPECT_EQ(GetFreeSpace(0), freeBefore);
      EXPECT_EQ(GlobalFindAtom(c.file), 0);
    });
  }
}

// A parser of build 0 starts its check with an accept word of 0 and a zero name, the others with
// FFFF and the VIOX. A parser that leaves the word alone would therefore give a different answer
// by its build.
TEST(ViewerModuleChoice, TheCheckIsPresetByThePartsVersion) {
  Session s;
  PutViewerModules(s);
  PutFile(s, "C:\\DATA\\A.TXT", "text");
  // VTACCEPT stands second in the map. That it logs no check shows that VTBUILD0 was accepted and
  // ended the search.
  PutIni(s, std::string("[Viewer-FileMap]\nTXT=VTBUILD0.PRS VTACCEPT.PRS\n") + kParsers);
  Host h(s);
  HWND w = h.Display();
  OpenFile(h, w, "C:\\DATA\\A.TXT");
  EXPECT_EQ(EventsOf(s, "vwrparser"),
            (std::vector<std::string>{"VTBUILD0 check C:\\DATA\\A.TXT accept=0000 name=zero"}));
  CloseFile(h, w);
  std::filesystem::remove(s.HostPath("C:\\WINDOWS\\KOVVWR7.INI"));
  PutIni(s, std::string("[Viewer-FileMap]\nTXT=VTACCEPT.PRS\n") + kParsers);
  ReloadTables(h);
  // Taken after the reload, so the check of the first half of the test is not compared again.
  size_t from = s.Events().size();
  OpenFile(h, w, "C:\\DATA\\A.TXT");
  EXPECT_EQ(EventsOf(s, "vwrparser", from),
            (std::vector<std::string>{"VTACCEPT check C:\\DATA\\A.TXT accept=FFFF name=viox"}));
}

// The pair used here, VTSIX and VTDISP, is refused when versions can be read. Without the library
// both sides read as 0, which counts as a match, so the open succeeds.
TEST(ViewerModuleChoice, WithoutTheVersionLibraryBothVersionWordsAreZero) {
  Session s;
  PutViewerModules(s);
  // Removed before the host starts, so the engine has no chance to load the library first.
  std::filesystem::remove(s.HostPath("C:\\WINDOWS\\SYSTEM\\VER.DLL"));
  PutFile(s, "C:\\DATA\\A.TXT", "text");
  PutIni(s, std::string("[Viewer-FileMap]\nTXT=VTSIX.PRS\n") + kParsers);
  Host h(s);
  HWND w = h.Display();
  Opened o = OpenFile(h, w, "C:\\DATA\\A.TXT");
  EXPECT_EQ(o.parser, "VTSIX.PRS") << "0 and 0 match";
  EXPECT_EQ(o.display, "VTDISP.DSP");
  EXPECT_EQ(o.version, 0);
  // The lost versions change the preset of the parser's check, but the display module still gets
  // the full record of 469 bytes.
  EXPECT_EQ(o.size, 469);
  EXPECT_EQ(EventsOf(s, "vwrparser"),
            (std::vector<std::string>{"VTSIX check C:\\DATA\\A.TXT accept=0000 name=zero"}));
}

// Follows one pair of modules from the open to the end of the window: loaded with a single
// reference each, entered in the record, told of the end, then freed.
TEST(ViewerModuleChoice, ModulesAreLoadedOnceAndFreedWithNotice) {
  Session s;
  PutViewerModules(s);
  PutFile(s, "C:\\DATA\\A.TXT", "hello\r\n");
  PutIni(s, std::string("[Viewer-FileMap]\nTXT=VTACCEPT.PRS\n") + kParsers);
  Host h(s);
  HWND w = h.Display();
  OpenFile(h, w, "C:\\DATA\\A.TXT");
  h.Run([&] {
    HMODULE parser = GetModuleHandle("VTACCEPT"), display = GetModuleHandle("VTDISP");
    ASSERT_NE(parser, 0);
    ASSERT_NE(display, 0);
    // A count of 1 means that one FreeLibrary is enough to unload the module. A second load
    // without a matching free would keep it in memory after the window is gone.
    EXPECT_EQ(GetModuleUsage(parser), 1);
    EXPECT_EQ(GetModuleUsage(display), 1);
    VwrFILEINFO* r = VWRFILEINFOGETNEW(w, VWRFILEINFO_SIZE);
    // The unary plus hands the macro a plain value instead of a reference to the record's field.
    EXPECT_EQ(+r->parserInstance, parser);
    EXPECT_EQ(+r->displayInstance, display);
    EXPECT_NE(+r->parserProc, 0u);
    EXPECT_NE(+r->displayProc, 0u);
  });
  EXPECT_EQ(EventsOf(s, "vwrdisplay"),
            (std::vector<std::string>{"VTDISP open C:\\DATA\\A.TXT size=469 text=hello"}));
  size_t from = s.Events().size();
  // No CloseFile comes first: destroying the window alone must release both modules. Each module
  // gets its unload notice before its exit procedure runs. The two lists are compared apart, so
  // the order between display and parser is not fixed here.
  h.Run([&] { DestroyWindow(w); });
  EXPECT_EQ(EventsOf(s, "vwrdisplay", from),
            (std::vector<std::string>{"VTDISP destroy", "VTDISP unload", "VTDISP wep"}));
  EXPECT_EQ(EventsOf(s, "vwrparser", from),
            (std::vector<std::string>{"VTACCEPT unload", "VTACCEPT wep"}));
  h.Run([&] {
    EXPECT_EQ(GetModuleHandle("VTACCEPT"), 0);
    EXPECT_EQ(GetModuleHandle("VTDISP"), 0);
  });
}

TEST(ViewerModuleChoice, BrokenTablesAreReportedAndLeaveTheDefaultViewer) {
  // 40 extensions with 7 parsers each make 280 pairs, all naming a parser that has a description,
  // so only the amount can be at fault.
  std::string big = "[Viewer-FileMap]\n";
  for (int i = 0; i < 40; ++i) {
    big += "E" + std::to_string(i) + "=";
    for (int j = 0; j < 7; ++j) big += "VTACCEPT.PRS ";
    big += "\n";
  }
  struct Case {
    const char* name;
    std::string ini;
    std::string box;
    // The parser that opens the file after the report. KOVDOC7.PRS shows that the file map was
    // dropped, since no case names a default viewer.
    const char* parser;
  } cases[] = {
      {"an empty value", "[Viewer-FileMap]\nTXT=  \n",
       "The C:\\WINDOWS\\KOVVWR7.INI file has an invalid \"TXT=..\" entry under section "
       "[Viewer-FileMap].",
       "KOVDOC7.PRS"},
      // Only the parser list goes; the file map still chooses.
      {"a parser without a description", "[Viewer-FileMap]\nTXT=VTSECOND.PRS\n",
       "The C:\\WINDOWS\\KOVVWR7.INI file has an invalid \"VTSECOND.PRS=..\" entry under "
       "section [Viewer-Parsers].",
       "VTSECOND.PRS"},
      {"more pairs than the block holds", big, "Not enough memory for desired operation.",
       "KOVDOC7.PRS"},
      {"no key", "[Viewer-FileMap]\n",
       "The [Viewer-FileMap] section of your C:\\WINDOWS\\KOVVWR7.INI file appears to be "
       "corrupt.  Please consult your Kovvwr.Txt file for more information.",
       "KOVDOC7.PRS"},
  };
  Session s;
  PutViewerModules(s);
  PutFile(s, "C:\\DATA\\A.TXT", "text");
  Host h(s);
  HWND w = h.Display();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The short list is deliberate: kParsers describes VTSECOND.PRS, and with it the second case
    // would have nothing to report.
    PutIni(s, c.ini + "[Viewer-Parsers]\nVTACCEPT.PRS=Accepting\n");
    ReloadTables(h);
    // There is no unmeasured first open here, unlike in the test of the file map, because the
    // report comes from the open that loads the tables. Exactly one box is expected.
    size_t boxes = h.Boxes().size();
    Opened o = OpenFile(h, w, "C:\\DATA\\A.TXT");
    EXPECT_EQ(o.parser, c.parser);
    std::vector<std::string> seen = h.Boxes();
    EXPECT_EQ(std::vector<std::string>(seen.begin() + boxes, seen.end()),
              std::vector<std::string>{c.box});
    CloseFile(h, w);
  }
}

// The tables live in blocks of the engine: a second host uses what the
// first one loaded after the first has ended.
TEST(ViewerModuleChoice, TheTablesOutliveTheHostThatLoadedThem) {
  Session s;
  PutViewerModules(s);
  PutFile(s, "C:\\DATA\\A.TXT", "text");
  PutIni(s, std::string("[Viewer-FileMap]\nTXT=VTACCEPT.PRS\n") + kParsers);
  {
    // The scope ends the first host completely before the second one starts, so nothing of its
    // task can help the second open.
    Host first(s, "FIRST");
    HWND w = first.Display();
    EXPECT_EQ(OpenFile(first, w, "C:\\DATA\\A.TXT").parser, "VTACCEPT.PRS");
    first.Quit();
  }
  PutIni(s, "");  // only the tables in memory still say VTACCEPT
  Host second(s, "SECOND");
  HWND w = second.Display();
  // ReloadTables must not be called before this open. It would read the emptied INI file, and the
  // map that names VTACCEPT.PRS would be lost.
  EXPECT_EQ(OpenFile(second, w, "C:\\DATA\\A.TXT").parser, "VTACCEPT.PRS");
}

}  // namespace
