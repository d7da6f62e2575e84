// The settings sheet: the three page lists and QCON_CPLADD, the five
// built-in pages, and each page run in the sheet under modal rules, with
// what it writes to the configuration file.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

using contest::Console;
using contest::FakeModule;
using contest::Session;
using Type = Session::Action::Type;

const char kConfig[] = "C:\\QORVIN\\qadmin.cfg";
// Passed as the default of the lookup, so a key that is absent reads back as this string. That
// tells "nothing was written" from a key written with an empty value.
const char kMissing[] = "\x01";

// Reads through the profile API, as a program would, so the tests compare the value and not the
// file's layout. Values are cut at 299 characters.
std::string ReadConfig(Console& con, const char* section, const char* key) {
  char text[300] = {};
  con.Run([&] { GetPrivateProfileString(section, key, kMissing, text, sizeof text, kConfig); });
  return text;
}

void WriteConfig(Console& con, const char* section, const char* key, const char* value) {
  con.Run([&] { WritePrivateProfileString(section, key, value, kConfig); });
}

// A copy of a page list: its block and records.
struct PageList {
  // Kept as a bare handle, so that a test can ask after the close whether the block was freed.
  HGLOBAL block = 0;
  // Copies of the records, which stay readable after the locks are released and after the list has
  // changed.
  std::vector<CONFIGPAGE> pages;
};
// Types count from 1 and the array from 0, so type 1 reads pageLists[0]. A window without a
// console block, or a list without a block yet, gives an empty result.
PageList ListOf(HWND frame, int type) {
  PageList out;
  ConsoleLock lock(frame);
  if (!lock) return out;
  const QCONPAGELIST& list = lock->pageLists[type - 1];
  out.block = list.pages;
  auto* array = list.pages ? static_cast<const CONFIGPAGE*>(GlobalLock(list.pages)) : nullptr;
  if (array) out.pages.assign(array, array + list.count);
  // Balances the GlobalLock above. A lock left behind would pin the block and keep the list from
  // growing, as AFailedGrowKeepsTheListAsItWas shows.
  if (array) GlobalUnlock(list.pages);
  return out;
}

CONFIGPAGE TestPage(WORD dialogId, void* parameter) {
  CONFIGPAGE p;
  // Clears the fields not set below, and any padding, since SamePage compares the raw bytes of two
  // records.
  memset(&p, 0, sizeof p);
  p.size = QCON_CONFIGPAGE_SIZE;
  p.proc = QCON_CONFIGFONTSPROC;
  p.dialogId = dialogId;
  p.titleId = 316;
  p.parameter = parameter;
  p.reserved30[5] = 0xBEEF;  // copied with the rest
  return p;
}

// Compares whole records byte by byte, reserved fields included, so a copy that left out or
// shifted a field would show.
bool SamePage(const CONFIGPAGE& a, const CONFIGPAGE& b) { return !memcmp(&a, &b, sizeof a); }

// The page of the sheet that holds `controlId`.
HWND PageWith(HWND sheet, int controlId) {
  // The pages are child windows of the sheet, and GetDlgItem looks at direct children only, so
  // each page is asked in turn. A test names a page by one of its controls, and gets 0 if no page
  // has it.
  for (HWND child = GetWindow(sheet, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetDlgItem(child, controlId)) return child;
  return 0;
}

// Returns the entries in the list's own order, which the tests compare as the order of the pages.
std::vector<std::string> ListTexts(HWND list) {
  std::vector<std::string> out;
  int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[128] = {};
    SendMessage(list, LB_GETTEXT, i, LPARAM(text));
    out.push_back(text);
  }
  return out;
}

// Runs Configure Console as the menu does; the rules answer the sheet.
void ConfigureConsole(Console& con) {
  // The sheet is modal, so this returns after the sheet has closed. Rules have to be added before
  // the call, and what a test wants to see of the open sheet is recorded by a rule's action.
  con.Run([&] { SendMessage(con.frame(), WM_COMMAND, QCON_IDM_CONFIGCONSOLE, 0); });
}

// A rule on the General page (the sheet's first) that moves on to `page`.
Session::Rule ChoosePage(const char* page) {
  // A test for another page adds this rule and then one keyed to that page's dialog id, which
  // holds the real actions.
  return {QCON_PAGE_GENERAL, "", "", false, {{Type::Choose, KOVGUI_PAGELIST_ID, page}}};
}

// ---- page lists --------------------------------------------------------------------------

TEST(ConfigurationPages, FrameCreationAddsTheFiveBuiltInPagesWithTheConsoleFontSet) {
  Console con;
  PageList builtIn = ListOf(con.frame(), 1);
  struct Expected {
    DLGPROC proc;
    WORD dialogId, titleId, shortNameId;
  };
  // The order matters as much as the values: it is the order in which the sheet lists the pages.
  const Expected expected[] = {
      {QCON_CONFIGGENERALPROC, 318, 316, 317},     {QCON_CONFIGBUTTONBARPROC, 120, 123, 124},
      {QCONPRINTSETUPFONTSDLGPROC, 260, 261, 262}, {QCON_CONFIGCOLORSPROC, 122, 127, 128},
      {QCON_CONFIGDISPLAYPROC, 382, 383, 384},
  };
  // Stops the test on a different count, as the loop below indexes the records by the expected
  // table.
  ASSERT_EQ(builtIn.pages.size(), std::size(expected));
  HGLOBAL fontSet;
  {
    ConsoleLock lock(con.frame());
    fontSet = lock->fontSet;
  }
  ASSERT_NE(fontSet, 0);
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const CONFIGPAGE& p = builtIn.pages[i];
    EXPECT_EQ(p.size, QCON_CONFIGPAGE_SIZE);
    EXPECT_EQ(p.proc, expected[i].proc);
    EXPECT_EQ(p.dialogId, expected[i].dialogId);
    EXPECT_EQ(p.titleId, expected[i].titleId);
    EXPECT_EQ(p.shortNameId, expected[i].shortNameId);
    EXPECT_EQ(p.instance, QCON_LIBINSTANCE());
    EXPECT_NE(p.icon, 0);
    if (p.dialogId == QCON_PAGE_FONTS) {
      // The console's set, locked for the console's life, marked as its own.
      EXPECT_GE(GlobalFlags(fontSet) & GMEM_LOCKCOUNT, 1u);
      // Locking a block that is already locked gives the same address, so the result can be
      // compared with the pointer in the page record. The unlock below restores the count.
      auto* set = static_cast<FONTSET*>(GlobalLock(fontSet));
      EXPECT_EQ(p.parameter, set);
      EXPECT_TRUE(set->flags & QCON_FONTSET_CONSOLE);
      GlobalUnlock(fontSet);
    } else {
      EXPECT_EQ(p.parameter, nullptr);
    }
  }
  EXPECT_TRUE(ListOf(con.frame(), 2).pages.empty());
  EXPECT_TRUE(ListOf(con.frame(), 3).pages.empty());

  // The close sequence frees the three lists and the font set.
  PageList other;
  con.Run([&] {
    CONFIGPAGE page = TestPage(318, nullptr);
    EXPECT_EQ(QCON_CPLADD(con.frame(), 1, &page, 2), 0);
    // Taken while the console still exists. Once the session's end has been handled there is no
    // state left to read the handle from.
    other = ListOf(con.frame(), 2);
    SendMessage(con.frame(), WM_ENDSESSION, TRUE, 0);
  });
  EXPECT_TRUE(con.Ended());
  EXPECT_EQ(GlobalFlags(builtIn.block), 0u);
  // GlobalSize gives 0 for a handle that is no longer valid, which is how the handles saved
  // earlier prove that the blocks were freed.
  EXPECT_EQ(GlobalSize(builtIn.block), 0u);
  EXPECT_EQ(GlobalSize(other.block), 0u);
  EXPECT_EQ(GlobalSize(fontSet), 0u);
}

TEST(ConfigurationPages, ASecondInitAddsThePagesAgainAndTheSetIsStillFreedAtClose) {
  Console con;
  HGLOBAL fontSet;
  {
    ConsoleLock lock(con.frame());
    fontSet = lock->fontSet;
  }
  ASSERT_NE(fontSet, 0);
  // Remembered to show that a second init adds no lock of its own, which the close would then have
  // to undo as well.
  const UINT locks = GlobalFlags(fontSet) & GMEM_LOCKCOUNT;
  con.Run([&] { EXPECT_EQ(QCON_CPLINITINTERNALS(con.frame()), 0); });
  PageList pages = ListOf(con.frame(), 1);
  // Five pages from the frame's creation and five more from the second call. Fonts is at index 2
  // in the first group and at 5 + 2 = 7 in the second, and both must point to the same font set.
  ASSERT_EQ(pages.pages.size(), 10u);
  EXPECT_EQ(pages.pages[7].parameter, pages.pages[2].parameter);
  EXPECT_EQ(GlobalFlags(fontSet) & GMEM_LOCKCOUNT, locks);
  con.Run([&] { SendMessage(con.frame(), WM_ENDSESSION, TRUE, 0); });
  EXPECT_TRUE(con.Ended());
  EXPECT_EQ(GlobalSize(fontSet), 0u);
}

TEST(ConfigurationPages, AddAppendsCopiesOfTheRecordsToTheirTypesList) {
  Console con;
  int parameter = 0;
  const CONFIGPAGE two[] = {TestPage(700, &parameter), TestPage(701, nullptr)};
  struct Case {
    const char* name;
    bool console;
    bool pages;
    WORD count;
    WORD type;
    int16_t result;
    size_t sizes[3];  // the three lists afterwards
  };
  // The rows build on one another: they run on one console, and the sizes are running totals. Type
  // 9 falls back to list 1 and takes it from 5 to 7, type 0 takes it to 8. Moving or adding a row
  // changes the totals after it.
  const Case cases[] = {
      {"no console block", false, true, 1, 1, -1, {5, 0, 0}},
      {"null array", true, false, 1, 1, -1, {5, 0, 0}},
      {"count 0", true, true, 0, 2, -1, {5, 0, 0}},
      {"type 2 gets its first block", true, true, 2, 2, 0, {5, 2, 0}},
      {"type 3", true, true, 1, 3, 0, {5, 2, 1}},
      {"type 2 grows", true, true, 1, 2, 0, {5, 3, 1}},
      {"another type counts as 1", true, true, 2, 9, 0, {7, 3, 1}},
      {"type 0 too", true, true, 1, 0, 0, {8, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    con.Run([&] {
      // The desktop window stands for a window that has no console block, which the call has to
      // turn down with -1.
      HWND console = c.console ? con.frame() : GetDesktopWindow();
      EXPECT_EQ(QCON_CPLADD(console, c.count, c.pages ? two : nullptr, c.type), c.result);
    });
    for (int type = 1; type <= 3; ++type)
      EXPECT_EQ(ListOf(con.frame(), type).pages.size(), c.sizes[type - 1]) << type;
  }
  // Whole records of their real size, in order, after what was there.
  PageList list2 = ListOf(con.frame(), 2);
  // The first call for type 2 passed both records and the later one a count of 1, so the list
  // holds the first, the second and the first again.
  ASSERT_EQ(list2.pages.size(), 3u);
  EXPECT_TRUE(SamePage(list2.pages[0], two[0]));
  EXPECT_TRUE(SamePage(list2.pages[1], two[1]));
  EXPECT_TRUE(SamePage(list2.pages[2], two[0]));
  EXPECT_EQ(list2.pages[0].parameter, &parameter);
  PageList list1 = ListOf(con.frame(), 1);
  EXPECT_EQ(list1.pages[4].dialogId, QCON_PAGE_DISPLAY);
  // Index 4 is the last built-in page. The type 9 call filled 5 and 6, and the type 0 call 7, so 5
  // and 7 both hold the first test record.
  EXPECT_TRUE(SamePage(list1.pages[5], two[0]));
  EXPECT_TRUE(SamePage(list1.pages[7], two[0]));
}

TEST(ConfigurationPages, AFailedGrowKeepsTheListAsItWas) {
  Console con;
  PageList before = ListOf(con.frame(), 1);
  ASSERT_EQ(before.pages.size(), 5u);
  // A locked block cannot move, so it cannot grow past its size.
  ASSERT_NE(GlobalLock(before.block), nullptr);
  // Forty records on top of five, so that the list needs far more room than its present block
  // gives.
  std::vector<CONFIGPAGE> many(40, TestPage(700, nullptr));
  con.Run([&] { EXPECT_EQ(QCON_CPLADD(con.frame(), WORD(many.size()), many.data(), 1), -1); });
  GlobalUnlock(before.block);
  PageList after = ListOf(con.frame(), 1);
  // The same handle, count and contents are required: a failed call may neither free the old block
  // nor count records it could not store.
  EXPECT_EQ(after.block, before.block);
  ASSERT_EQ(after.pages.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(SamePage(after.pages[i], before.pages[i])) << i;
  // Unlocked, the same call succeeds.
  con.Run([&] { EXPECT_EQ(QCON_CPLADD(con.frame(), WORD(many.size()), many.data(), 1), 0); });
  // 5 + 40 = 45, so the failed attempt before left nothing behind.
  EXPECT_EQ(ListOf(con.frame(), 1).pages.size(), 45u);
}

// ---- the sheet -----------------------------------------------------------------------------

TEST(ConfigurationSheet, ConfigureConsoleShowsTheBuiltInPagesUnderCategories) {
  Console con;
  std::vector<std::string> items, statics;
  std::string caption;
  con.s.AddRule({QCON_PAGE_GENERAL,
                 "",
                 "",
                 false,
                 {{Type::Call, 0, "",
                   [&](HWND sheet) {
                     // Read inside the action, as the list box and the caption exist only while
                     // the sheet is open. The strings outlive it for the checks below.
                     items = ListTexts(GetDlgItem(sheet, KOVGUI_PAGELIST_ID));
                     char text[128] = {};
                     GetWindowText(sheet, text, sizeof text);
                     caption = text;
                     EXPECT_EQ(GetParent(sheet), con.frame());
                   }},
                  {Type::Press, IDCANCEL}}});
  ConfigureConsole(con);
  EXPECT_EQ(items, (std::vector<std::string>{"General", "Toolbar", "Fonts", "Colors", "Display"}));
  EXPECT_EQ(caption, "General Configuration");
  // One modal window stands for the whole sheet, however many pages it has. The same count after
  // the second call shows that an empty list is answered with -1 and nothing is shown.
  ASSERT_EQ(con.s.ModalsSeen().size(), 1u);
  EXPECT_NE(con.s.ModalsSeen()[0].text.find("Categories"), std::string::npos);

  // A type without pages shows no sheet.
  con.Run([&] { EXPECT_EQ(QCON_CONFIGSETTINGS(con.frame(), 2), -1); });
  EXPECT_EQ(con.s.ModalsSeen().size(), 1u);
  EXPECT_TRUE(con.s.Failures().empty());
}

TEST(ConfigurationSheet, AModulesPagesRunInTheirOwnSheetWithTheirParameter) {
  Console con;
  // Static because Own::Proc is a plain function and cannot capture a local. It receives the page
  // record's parameter from WM_INITDIALOG.
  static LPARAM seen;
  struct Own {
    static BOOL Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
      if (message == WM_INITDIALOG) seen = lParam;
      // The 7 is an arbitrary result, followed from here through the end of the page to the return
      // value of QCON_CONFIGSETTINGS.
      if (message == WM_COMMAND && wParam == IDOK) KovGuiEndPageDialog(page, 7);
      return FALSE;
    }
  };
  int parameter = 0;
  // Borrows the General page's dialog template from the library, which is why the instance is set
  // to the library's too. The procedure is the test's own, so General's code does not run.
  CONFIGPAGE page = TestPage(QCON_PAGE_GENERAL, &parameter);
  page.proc = Own::Proc;
  page.instance = QCON_LIBINSTANCE();
  con.s.AddRule({QCON_PAGE_GENERAL, "", "", false, {{Type::Press, IDOK}}});
  con.Run([&] {
    EXPECT_EQ(QCON_CPLADD(con.frame(), 1, &page, 3), 0);
    EXPECT_EQ(QCON_CONFIGSETTINGS(con.frame(), 3), 7);
  });
  EXPECT_EQ(seen, LPARAM(&parameter));
  EXPECT_TRUE(con.s.Failures().empty());
}

// ---- General ---------------------------------------------------------------------------------

TEST(GeneralPage, ShowsTheSiteAndStoresAChangedDataSourceOnOk) {
  struct Case {
    const char* name;
    const char* typed;  // null: left as shown
    bool browse;        // the field's browse button, "C:\PICKED" chosen
    int button;
    const char* written;  // [Data] DefDataDir afterwards
    const char* inUse;    // the data directory afterwards
    bool modulesHeard;    // command 24
  };
  // The page shows the source in lower case, and a difference in case alone is no change:
  // "C:\QORVIN\DATA" writes nothing and leaves the directory in use spelt as before. A real change
  // is written, put to use and announced to the modules, while Cancel does none of these.
  const Case cases[] = {
      {"OK with a new source", "c:\\newdata", false, IDOK, "c:\\newdata", "c:\\newdata", true},
      {"OK unchanged", nullptr, false, IDOK, kMissing, "C:\\Qorvin\\Data", false},
      {"OK with the same source in capitals", "C:\\QORVIN\\DATA", false, IDOK, kMissing,
       "C:\\Qorvin\\Data", false},
      {"Cancel", "c:\\newdata", false, IDCANCEL, kMissing, "C:\\Qorvin\\Data", false},
      {"a browsed source, lower-cased", nullptr, true, IDOK, "c:\\picked", "c:\\picked", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeModule m;
    m.instance = 0x7100;
    Console con({m}, true,
                [](Session& s) { std::filesystem::create_directories(s.HostPath("C:\\PICKED")); });
    con.Run([&] {
      QCON_DIRSETDATA(con.frame(), "C:\\Qorvin\\Data");
      QCON_SETSITEID(con.frame(), "ABC");
      QCON_SETSITENAME(con.frame(), "Head Office");
    });
    std::string shownId, shownName, shownSource;
    // This first action records what the page shows before the case's own actions change it. The
    // actions run in the order they are added.
    std::vector<Session::Action> actions = {
        {Type::Call, 0, "", [&](HWND sheet) {
           HWND page = PageWith(sheet, QCON_IDC_SITEIDTEXT);
           char text[300] = {};
           GetDlgItemText(page, QCON_IDC_SITEIDTEXT, text, sizeof text);
           shownId = text;
           GetDlgItemText(page, QCON_IDC_SITENAMETEXT, text, sizeof text);
           shownName = text;
           GetDlgItemText(page, QCON_IDC_DATASOURCE, text, sizeof text);
           shownSource = text;
         }}};
    if (c.typed) actions.push_back({Type::SetText, QCON_IDC_DATASOURCE, c.typed});
    if (c.browse) {
      actions.push_back({Type::Call, 0, "", [](HWND sheet) {
                           // Plays the browse button by sending the field's notification to the
                           // page. The directory dialog opens inside this call, so the rule that
                           // answers it is added before the sheet runs.
                           HWND page = PageWith(sheet, QCON_IDC_DATASOURCE);
                           HWND field = GetDlgItem(page, QCON_IDC_DATASOURCE);
                           SendMessage(page, WM_COMMAND, QCON_IDC_DATASOURCE,
                                       MAKELPARAM(field, KOVTUNNEL_BROWSE));
                         }});
      con.s.AddRule({-1,
                     "Select Data Directory",
                     "",
                     false,
                     {{Type::SetText, 4200, "C:\\PICKED"}, {Type::Press, IDOK}}});
    }
    actions.push_back({Type::Press, c.button});
    con.s.AddRule({QCON_PAGE_GENERAL, "", "", false, actions});
    ConfigureConsole(con);
    EXPECT_EQ(shownId, "ABC");
    EXPECT_EQ(shownName, "Head Office");
    // Set as "C:\Qorvin\Data" above and shown in lower case, whichever way the case goes on.
    EXPECT_EQ(shownSource, "c:\\qorvin\\data");
    EXPECT_EQ(ReadConfig(con, "Data", "DefDataDir"), c.written);
    char inUse[QCON_DIRBUFFER_SIZE] = {};
    QCON_GETCOMMONDIREX(con.frame(), sizeof inUse, inUse, 0, 0);
    EXPECT_STREQ(inUse, c.inUse);
    bool heard = false;
    // Scans the whole log for the command, wherever it stands among the others. It has to be there
    // exactly when the directory changed.
    for (auto e : con.Module(0x7100).log) heard |= e.first == QNL_CMD_SITECHANGED;
    EXPECT_EQ(heard, c.modulesHeard);
    EXPECT_TRUE(con.s.Failures().empty());
  }
}

// ---- Toolbar -------------------------------------------------------------------------------

TEST(ToolbarPage, ShowsTheSettingsAndWritesWhatIsCheckedOnOk) {
  struct Case {
    const char* name;
    const char* pos;   // ToolbarPos before, null: none
    const char* size;  // ToolbarSize before
    std::vector<int> checkedAtStart;
    std::vector<Session::Action> actions;
    const char* written[4];  // Toolbar, ToolbarSize, ToolbarPos, Statusbar
  };
  // Control ids against written values: 115 gives position 4, 117 position 3 and 116 position 2,
  // while 118 gives size 1 and 119 size 2. Control 113 is the toolbar's own switch and 112 the
  // status bar's. With no position set, or 7, the page starts on 114.
  const Case cases[] = {
      {"defaults, bottom without text",
       nullptr,
       nullptr,
       {113, 114, 119, 112},
       {{Type::Check, 115}, {Type::Check, 118}, {Type::Press, IDOK}},
       {"1", "1", "4", "1"}},
      {"right without text kept, status bar off",
       "3",
       "1",
       {113, 117, 118, 112},
       {{Type::Uncheck, 112}, {Type::Press, IDOK}},
       {"1", "1", "3", "0"}},
      {"left, normal",
       "7",
       "2",
       {113, 114, 119, 112},
       {{Type::Check, 116}, {Type::Press, IDOK}},
       {"1", "2", "2", "1"}},
      {"Cancel writes nothing",
       "4",
       nullptr,
       {113, 115, 119, 112},
       {{Type::Check, 116}, {Type::Uncheck, 113}, {Type::Press, IDCANCEL}},
       {kMissing, kMissing, "4", kMissing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console con;
    // A null leaves the key out of the file, so that the page's default is tested and not a value
    // that happens to equal it.
    if (c.pos) WriteConfig(con, "Console", "ToolbarPos", c.pos);
    if (c.size) WriteConfig(con, "Console", "ToolbarSize", c.size);
    std::vector<int> checked;
    std::vector<Session::Action> actions = {
        {Type::Call, 0, "", [&](HWND sheet) {
           HWND page = PageWith(sheet, 113);
           for (int id : {112, 113, 114, 115, 116, 117, 118, 119})
             if (IsDlgButtonChecked(page, id)) checked.push_back(id);
         }}};
    // The recording action stays first, so the checks it notes are those the page opened with.
    actions.insert(actions.end(), c.actions.begin(), c.actions.end());
    con.s.AddRule(ChoosePage("Toolbar"));
    con.s.AddRule({QCON_PAGE_TOOLBAR, "", "", false, actions});
    ConfigureConsole(con);
    std::vector<int> expected = c.checkedAtStart;
    // The table groups the ids by meaning, while the page was scanned in rising order, so the
    // expected ids are sorted before the comparison.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(checked, expected);
    const char* keys[] = {"Toolbar", "ToolbarSize", "ToolbarPos", "Statusbar"};
    // After Cancel the position still reads "4", which the test itself wrote, and the other three
    // keys are still absent.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadConfig(con, "Console", keys[i]), c.written[i]) << i;
    EXPECT_TRUE(con.s.Failures().empty());
  }
}

// The greying must be in place when the page opens, not just after a click. The toolbar switch 113
// and the status bar switch 112 stay usable, otherwise the bar could not be turned on again.
TEST(ToolbarPage, AHiddenToolbarShowsItsButtonsGreyedFromTheStart) {
  Console con;
  WriteConfig(con, "Console", "Toolbar", "0");
  std::vector<int> enabled;
  con.s.AddRule(ChoosePage("Toolbar"));
  con.s.AddRule({QCON_PAGE_TOOLBAR,
                 "",
                 "",
                 false,
                 {{Type::Call, 0, "",
                   [&](HWND sheet) {
                     HWND page = PageWith(sheet, 113);
                     EXPECT_FALSE(IsDlgButtonChecked(page, 113));
                     for (int id = 112; id <= 119; ++id)
                       if (IsWindowEnabled(GetDlgItem(page, id))) enabled.push_back(id);
                   }},
                  {Type::Press, IDCANCEL}}});
  ConfigureConsole(con);
  EXPECT_EQ(enabled, (std::vector<int>{112, 113}));
  EXPECT_TRUE(con.s.Failures().empty());
}

TEST(ToolbarPage, UncheckingTheToolbarGreysItsButtonsAndOkGivesTheClientItsRoom) {
  Console con;
  HWND bar;
  {
    ConsoleLock lock(con.frame());
    bar = lock->buttonBar;
  }
  ASSERT_TRUE(IsWindowVisible(bar));
  RECT client;
  GetWindowRect(con.client(), &client);
  POINT topLeft{client.left, client.top};
  // GetWindowRect gives screen coordinates. Turned into the frame's own, a top above 0 shows that
  // the bar takes up room there.
  ScreenToClient(con.frame(), &topLeft);
  ASSERT_GT(topLeft.y, 0);  // below the bar

  std::vector<int> enabledBefore, enabledAfter;
  // Looks at the controls that depend on the toolbar switch, 114 to 119. It runs before and after
  // the switch is cleared, with the sheet still open.
  auto enabled = [](HWND sheet, std::vector<int>* out) {
    HWND page = PageWith(sheet, 113);
    for (int id = 114; id <= 119; ++id)
      if (IsWindowEnabled(GetDlgItem(page, id))) out->push_back(id);
  };
  con.s.AddRule(ChoosePage("Toolbar"));
  con.s.AddRule({QCON_PAGE_TOOLBAR,
                 "",
                 "",
                 false,
                 {{Type::Call, 0, "", [&](HWND sheet) { enabled(sheet, &enabledBefore); }},
                  {Type::Uncheck, 113},
                  {Type::Call, 0, "", [&](HWND sheet) { enabled(sheet, &enabledAfter); }},
                  {Type::Press, IDOK}}});
  ConfigureConsole(con);
  EXPECT_EQ(enabledBefore, (std::vector<int>{114, 115, 116, 117, 118, 119}));
  EXPECT_TRUE(enabledAfter.empty());
  EXPECT_EQ(ReadConfig(con, "Console", "Toolbar"), "0");
  EXPECT_FALSE(IsWindowVisible(bar));
  RECT frame;
  GetClientRect(con.frame(), &frame);
  GetWindowRect(con.client(), &client);
  // Measured again after OK: the client now starts at the frame's top left corner, so the bar's
  // room was given back at once and not at the next start.
  topLeft = {client.left, client.top};
  ScreenToClient(con.frame(), &topLeft);
  EXPECT_EQ(topLeft.y, 0);
  EXPECT_EQ(topLeft.x, 0);
  EXPECT_EQ(client.right - client.left, frame.right);
  // The client's height is the frame's inner height less the 28 pixels of the status tray, which
  // clearing the toolbar switch must leave alone.
  EXPECT_EQ(client.bottom - client.top, frame.bottom - 28);  // the tray stays
  EXPECT_TRUE(con.s.Failures().empty());
}

// ---- Colors --------------------------------------------------------------------------------

const COLORREF kDefaultColours[QCON_MESSAGE_COLOURS] = {0x000000, 0xFF0000, 0x0000FF, 0x800080};

// A selection by the user in the colour box: the index, then its
// notification.
void PickInBox(HWND sheet, int index) {
  HWND page = PageWith(sheet, 372);
  HWND box = GetDlgItem(page, 372);
  // Setting the selection by message is followed by a hand-made notification, so that the page
  // hears of the choice as it would after a click.
  SendMessage(box, KOVCOLOR_SETSEL, WPARAM(index), 0);
  SendMessage(page, WM_COMMAND, 372, MAKELPARAM(box, KOVCOLOR_NOTIFY_SELECT));
}

LRESULT BoxSelection(HWND sheet) {
  return SendDlgItemMessage(PageWith(sheet, 372), 372, KOVCOLOR_GETSEL, 0, 0);
}

TEST(ColorsPage, ChangedColoursTakeEffectOnOkAndCancelLeavesThoseInUse) {
  struct Case {
    int button;
    COLORREF inUse[QCON_MESSAGE_COLOURS];  // afterwards
    const char* written[QCON_MESSAGE_COLOURS];
  };
  // OK writes the four colours, changed or not, as decimal numbers: 0x00FF00 is 65280 and 0xFFFF00
  // is 16776960. A COLORREF holds blue above green above red, so 0x0000FF is red and 0xFFFF00
  // cyan.
  const Case cases[] = {
      {IDOK,
       {0x00FF00, 0xFF0000, 0xFFFF00, 0x800080},
       {"65280", "16711680", "16776960", "8388736"}},
      {IDCANCEL,
       {0x000000, 0xFF0000, 0x0000FF, 0x800080},
       {kMissing, kMissing, kMissing, kMissing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Console con;
    con.Run([&] {
      // The colours live in a library-wide object, so each case sets its four starting values and
      // does not depend on what an earlier one stored there.
      for (int i = 0; i < QCON_MESSAGE_COLOURS; ++i)
        qconLibrary.colours[QCON_CUSTOM_COLOURS + i] = kDefaultColours[i];
    });
    // This and the values below start as something the checks do not accept, so an action that
    // never ran would make the test fail.
    LRESULT startSelection = -2, criticalSelection = -2;
    COLORREF sampleBack = 0, brushColour = 0;
    WORD border = 1;
    LRESULT otherAnswer = 0;
    con.s.AddRule(ChoosePage("Colors"));
    con.s.AddRule({QCON_PAGE_COLOURS,
                   "",
                   "",
                   false,
                   {{Type::Call, 0, "",
                     [&](HWND sheet) {
                       EXPECT_TRUE(IsDlgButtonChecked(PageWith(sheet, 372), 263));
                       startSelection = BoxSelection(sheet);
                       PickInBox(sheet, 10);  // green for the informational class
                       // The sample is painted in the checked class's working colour.
                       HWND page = PageWith(sheet, 372);
                       HWND sample = GetDlgItem(page, 259);
                       HDC dc = GetDC(sample);
                       // Asks the page for the sample's brush the way the sample would when it is
                       // painted. The low word of the last argument is the control and the high
                       // word its kind.
                       auto brush = HBRUSH(SendMessage(page, WM_CTLCOLOR, WPARAM(dc),
                                                       MAKELPARAM(sample, CTLCOLOR_STATIC)));
                       // The page answers in two ways that must agree: the background colour set
                       // in the device context, read here before it is released, and the brush
                       // returned, read through GetObject.
                       sampleBack = GetBkColor(dc);
                       LOGBRUSH lb{};
                       GetObject(brush, sizeof lb, &lb);
                       brushColour = lb.lbColor;
                       ReleaseDC(sample, dc);
                       // Other controls get the dialog look's answer; the look's border
                       // question is answered "none".
                       HWND radio = GetDlgItem(page, 264);
                       dc = GetDC(radio);
                       otherAnswer = SendMessage(page, WM_CTLCOLOR, WPARAM(dc),
                                                 MAKELPARAM(radio, CTLCOLOR_BTN));
                       ReleaseDC(radio, dc);
                       SendMessage(page, KOVDLG3D_BORDERQUERY, 0, LPARAM(&border));
                     }},
                    {Type::Check, 265},
                    {Type::Call, 0, "",
                     [&](HWND sheet) {
                       // Read after the critical class is checked and before a colour is picked,
                       // so it shows that the box follows the class and starts from that class's
                       // colour.
                       criticalSelection = BoxSelection(sheet);
                       PickInBox(sheet, 14);  // cyan for the critical class
                     }},
                    {Type::Press, c.button}}});
    ConfigureConsole(con);
    EXPECT_EQ(startSelection, 0);     // black, the informational default
    EXPECT_EQ(criticalSelection, 9);  // red
    // Green already shows in the sample before OK or Cancel is pressed, so the page paints from
    // its working copy. The colours in use are checked separately below.
    EXPECT_EQ(sampleBack, COLORREF(0x00FF00));
    EXPECT_EQ(brushColour, COLORREF(0x00FF00));
    EXPECT_NE(otherAnswer, 0);
    EXPECT_EQ(border, 0);
    for (WORD i = 0; i < QCON_MESSAGE_COLOURS; ++i) {
      EXPECT_EQ(QCON_GETCOLORREF(i), c.inUse[i]) << i;
      // Keys run from Color0 to Color3, the index being the message class. Section names are
      // matched without regard to case.
      EXPECT_EQ(ReadConfig(con, "console", ("Color" + std::to_string(i)).c_str()), c.written[i])
          << i;
    }
    EXPECT_TRUE(con.s.Failures().empty());
  }
}

// ---- Display --------------------------------------------------------------------------------

// A window below the console holding a table window: what the parent
// heard of 1565.
int parentHeardStyles;
// Counts the styles message and leaves the handling of all messages to the default procedure. The
// counter is global because a window procedure has no test object to reach.
LRESULT TableParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QGTBL_MSG_SETSTYLES) ++parentHeardStyles;
  return DefWindowProc(window, message, wParam, lParam);
}

TEST(DisplayPage, OkWritesTheSettingsAndHandsTheStylesToTheTables) {
  struct Case {
    const char* name;
    const char* styles;  // TableViewStyles before; null: none
    const char* reverse;
    const char* useUnc;
    std::vector<int> checkedAtStart;
    std::vector<Session::Action> actions;
    const char* written[3];  // NetAddressFormat, UseUNC, TableViewStyles
    // The table's look afterwards: styles, row numbers, grid, spreadsheet, marks.
    DWORD tableStyles;
    BOOL look[4];
  };
  // Control 381 is the UNC setting, 385 and 386 the two address formats, 407 the spreadsheet look,
  // 408 the row numbers, 409 the grid and 411 the marks. The written bit sits in the upper word:
  // 8912896 is 0x00880000, which has 0x0008 there, while 0x40400000 lacks it and is ignored.
  const Case cases[] = {
      // Never written: the table's own defaults are shown, and OK keeps
      // the tables as they were.
      {"no styles, OK unchanged",
       nullptr,
       nullptr,
       nullptr,
       {381, 385, 407, 408, 409},
       {{Type::Press, IDOK}},
       {"0", "1", "8912896"},
       0x00880000,
       {TRUE, TRUE, TRUE, FALSE}},
      {"styles 0, OK unchanged",
       "0",
       nullptr,
       nullptr,
       {381, 385, 407, 408, 409},
       {{Type::Press, IDOK}},
       {"0", "1", "8912896"},
       0x00880000,
       {TRUE, TRUE, TRUE, FALSE}},
      // Bits without 0x0008 count for nothing.
      {"bits without the written bit",
       "1077936128",  // 0x40400000
       nullptr,
       nullptr,
       {381, 385, 407, 408, 409},
       {{Type::Press, IDOK}},
       {"0", "1", "8912896"},
       0x00880000,
       {TRUE, TRUE, TRUE, FALSE}},
      {"written styles shown and kept",
       "566755328",  // 0x21C80000: no row numbers, no grid, marks
       "1",
       "0",
       {386, 407, 411},
       {{Type::Press, IDOK}},
       {"1", "0", "566755328"},
       0x21C80000,
       {FALSE, FALSE, TRUE, TRUE}},
      {"changes",
       nullptr,
       "2",  // counts as standard
       nullptr,
       {381, 385, 407, 408, 409},
       {{Type::Uncheck, 408},
        {Type::Uncheck, 407},
        {Type::Check, 411},
        {Type::Check, 386},
        {Type::Uncheck, 381},
        {Type::Press, IDOK}},
       {"1", "0", "2697461760"},  // 0xA0C80000
       0xA0C80000,
       {FALSE, TRUE, FALSE, TRUE}},
      {"Cancel after changes",
       nullptr,
       nullptr,
       nullptr,
       {381, 385, 407, 408, 409},
       {{Type::Uncheck, 409}, {Type::Check, 386}, {Type::Press, IDCANCEL}},
       {kMissing, kMissing, kMissing},
       0,
       {TRUE, TRUE, TRUE, FALSE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console con;
    // Written before the sheet opens, so the page meets these values as stored settings. A null
    // leaves the key absent.
    if (c.styles) WriteConfig(con, "Display", "TableViewStyles", c.styles);
    if (c.reverse) WriteConfig(con, "Display", "NetAddressFormat", c.reverse);
    if (c.useUnc) WriteConfig(con, "Data", "UseUNC", c.useUnc);
    HWND holder = 0, table = 0;
    // The counter outlives a case, so it is reset before the next parent window is made.
    parentHeardStyles = 0;
    con.Run([&] {
      WNDCLASS wc{};
      wc.lpfnWndProc = TableParentProc;
      wc.hInstance = QCON_LIBINSTANCE();
      wc.lpszClassName = "ConTestTableParent";
      RegisterClass(&wc);
      holder = CreateWindow("ConTestTableParent", "", WS_CHILD, 0, 0, 200, 100, con.client(), 0,
                            QCON_LIBINSTANCE(), nullptr);
      // The table lies two levels below the client, inside the holder, so the styles have to reach
      // tables that are not direct children.
      table = KovGuiCreateTableWindow(holder, 0, 0, 77, 0, nullptr);
    });
    ASSERT_NE(table, 0);
    std::vector<int> checked;
    std::vector<Session::Action> actions = {{Type::Call, 0, "", [&](HWND sheet) {
                                               HWND page = PageWith(sheet, 385);
                                               for (int id : {381, 385, 386, 407, 408, 409, 411})
                                                 if (IsDlgButtonChecked(page, id))
                                                   checked.push_back(id);
                                             }}};
    actions.insert(actions.end(), c.actions.begin(), c.actions.end());
    con.s.AddRule(ChoosePage("Display"));
    con.s.AddRule({QCON_PAGE_DISPLAY, "", "", false, actions});
    ConfigureConsole(con);
    // No sorting is needed here, as both the scan and the table list the ids in rising order.
    EXPECT_EQ(checked, c.checkedAtStart);
    EXPECT_EQ(ReadConfig(con, "Display", "NetAddressFormat"), c.written[0]);
    EXPECT_EQ(ReadConfig(con, "Data", "UseUNC"), c.written[1]);
    EXPECT_EQ(ReadConfig(con, "Display", "TableViewStyles"), c.written[2]);
    KOVTABLELOOK look{};
    ASSERT_TRUE(KovGuiTableGetLook(table, &look));
    // 0 after Cancel means that no styles were sent at all. OK sends them even when nothing was
    // changed, which is why the first row expects 0x00880000.
    EXPECT_EQ(look.styles, c.tableStyles);
    EXPECT_EQ(look.rowNumbers, c.look[0]);
    EXPECT_EQ(look.gridLines, c.look[1]);
    EXPECT_EQ(look.spreadsheet, c.look[2]);
    EXPECT_EQ(look.markIndexed, c.look[3]);
    // The styles must go to the table itself and not to every window on the way down, since its
    // parent would take the same number for another request.
    EXPECT_EQ(parentHeardStyles, 0);  // 1565 is the fill request there
    EXPECT_TRUE(con.s.Failures().empty());
  }
}

// ---- help on every page ----------------------------------------------------------------------

TEST(ConfigurationSheet, HelpOnEachPageShowsItsContext) {
  struct Case {
    const char* page;
    int dialogId;
    const char* help;
  };
  const Case cases[] = {
      {"General", QCON_PAGE_GENERAL, "QADMIN.HLP HELP_CONTEXT 20129"},
      {"Toolbar", QCON_PAGE_TOOLBAR, "QADMIN.HLP HELP_CONTEXT 20130"},
      {"Fonts", QCON_PAGE_FONTS, "QADMIN.HLP HELP_CONTEXT 20131"},
      {"Colors", QCON_PAGE_COLOURS, "QADMIN.HLP HELP_CONTEXT 20132"},
      {"Display", QCON_PAGE_DISPLAY, "QADMIN.HLP HELP_CONTEXT 20400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    Console con;
    // The sheet opens on General, so that page needs no rule to move there. Its own rule below
    // acts on the first page directly.
    if (c.dialogId != QCON_PAGE_GENERAL) con.s.AddRule(ChoosePage(c.page));
    // Help leaves the sheet open, so Cancel is still needed to end it.
    con.s.AddRule(
        {c.dialogId, "", "", false, {{Type::Press, QCON_IDC_HELP}, {Type::Press, IDCANCEL}}});
    ConfigureConsole(con);
    // Comparing the whole list shows that one press asks for help once, with the context of the
    // page on view.
    EXPECT_EQ(con.EventsOf("winhelp"), (std::vector<std::string>{c.help}));
    EXPECT_TRUE(con.s.Failures().empty());
  }
}

}  // namespace
