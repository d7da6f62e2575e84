// The page dialog: pages from two instances, the start page, switching by
// the page list, page data, ending from a page, and KovGuiEndPageDialog on a
// dialog that is not a page.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "kovgui_fixture.h"

// Resources of the test program, given to the tasks that run the dialogs. Templates 28 and 24302
// are taken from the task's own instance, template 318 from KGPAGES.DLL.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

namespace fs = std::filesystem;
using kovguitest::InTask;
using win16::testing::Session;
using Action = Session::Action;
using Rule = Session::Rule;

// What a page sees at WM_INITDIALOG, logged so that the tests can check it after the run, when the
// page windows no longer exist.
struct Init {
  HWND page;
  LPARAM param;
  void** data;
  bool child;
};
std::vector<Init> g_inits;
std::vector<HWND> g_pages;  // every page's window, in creation order
bool g_firstPageHiddenAtOk = false;

BOOL PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      // lParam is the page's data pointer, while KovGuiGetPageData returns the address of the
      // field in the KOVPAGE record that holds this pointer.
      g_inits.push_back({hwnd, lParam, KovGuiGetPageData(hwnd), false});
      g_pages.push_back(hwnd);
      KovGuiCenterDialog(hwnd, 0);
      return TRUE;
    case WM_COMMAND:
      if (wParam == IDOK) {
        // Has to be noted here, since after the run both windows are gone. The page made first
        // must still exist but be hidden while OK is pressed on the second. With one page made,
        // the size test keeps the flag false.
        g_firstPageHiddenAtOk =
            IsWindow(g_pages.front()) && !IsWindowVisible(g_pages.front()) && g_pages.size() == 2;
        // OK ends the sheet with 7 and Cancel with 0, so a test can tell from the result which
        // button a page handled.
        KovGuiEndPageDialog(hwnd, 7);
        return TRUE;
      }
      if (wParam == IDCANCEL) {
        KovGuiEndPageDialog(hwnd, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Runs a sheet of two pages in a task of its own. SetUp provides the DLL, Fill builds a valid
// header, the test changes the fields it is about, and session rules added before Run press the
// buttons while the modal call is open.
class PageDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    g_inits.clear();
    g_pages.clear();
    // The DLL is put in the session directory that the task's program path also names, so
    // LoadLibrary can be given the bare file name.
    std::string host = s_.HostPath("C:\\QORVIN");
    fs::copy_file(std::string(WIN16_TEST_MODULE_DIR) + "/KGPAGES.DLL", host + "/KGPAGES.DLL",
                  fs::copy_options::overwrite_existing);
  }
  // The editor's page (template 28 of the test) and the console's page
  // (template 318 of KGPAGES.DLL).
  void Fill(HINSTANCE task, HINSTANCE other) {
    // An instance of 0 makes the page use the header's instance, here the task's. The second page
    // names the DLL's instance for its template.
    pages_[0] = KOVPAGE{42, 0, 0, PageProc, 0, 0, 0, 28, 224, 188, 0, &dataA_, 0, {}};
    pages_[1] = KOVPAGE{42, 0, 0, PageProc, other, 0, 0, 318, 316, 317, 0, &dataB_, 0, {}};
    header_ = KOVPAGEHEADER{};
    header_.instance = task;
    header_.listLabelId = 192;
    header_.listWidth = 112;
    header_.pageCount = 2;
    header_.pages = pages_;
    header_.listRows = 3;
  }
  int Run(const std::function<void(HINSTANCE task, HINSTANCE other)>& fill) {
    // No test expects -99, so a run that stops at the ASSERT below cannot pass for a real result.
    int result = -99;
    InTask(
        s_,
        [&](HINSTANCE inst) {
          HINSTANCE other = LoadLibrary("KGPAGES.DLL");
          ASSERT_GE(other, 32);
          Fill(inst, other);
          // Called after Fill, so a test can overwrite single fields and rely on valid values in
          // the others.
          fill(inst, other);
          result = KovGuiRunPageDialog(&header_, 0, 0);
          // Freed only after the sheet has closed, because the second page's template comes from
          // this module.
          FreeLibrary(other);
        },
        win16_resources, win16_resources_size);
    return result;
  }
  Session s_;
  KOVPAGE pages_[2]{};
  KOVPAGEHEADER header_{};
  // Only the addresses of these are compared, to tell which page received which data.
  int dataA_ = 1, dataB_ = 2;
};

TEST_F(PageDialog, StartsAtTheStartPageAndSwitchesByThePageList) {
  // The sheet opens on the console's page; the rule switches to the
  // editor's page by its list item and presses its OK.
  Rule r;
  // The sheet's caption is the title of the page shown, so this rule matches a sheet that has
  // opened on page 1. One that opened on page 0 would be called "Customize".
  r.caption = "General Configuration";
  r.actions = {Action{Action::Type::Choose, KOVGUI_PAGELIST_ID, "Editor"},
               Action{Action::Type::Press, IDOK, ""}};
  s_.AddRule(r);
  int result = Run([&](HINSTANCE, HINSTANCE) { header_.startPage = 1; });
  EXPECT_EQ(result, 7);
  EXPECT_TRUE(s_.Failures().empty());
  ASSERT_EQ(g_inits.size(), 2u);
  // Made when first shown: the start page first, each with its data.
  EXPECT_EQ(g_inits[0].param, reinterpret_cast<LPARAM>(&dataB_));
  // The address must lie in the caller's own array, not in a copy of the page record.
  EXPECT_EQ(g_inits[0].data, &pages_[1].data);
  EXPECT_EQ(g_inits[1].param, reinterpret_cast<LPARAM>(&dataA_));
  EXPECT_EQ(g_inits[1].data, &pages_[0].data);
  // The page left was hidden, not destroyed; the run remembers the last page.
  EXPECT_TRUE(g_firstPageHiddenAtOk);
  // The run began with 1 and wrote back 0, the page shown when it ended.
  EXPECT_EQ(header_.startPage, 0);
  for (HWND p : g_pages) EXPECT_FALSE(IsWindow(p));
  ASSERT_EQ(s_.ModalsSeen().size(), 1u);
  EXPECT_TRUE(s_.ModalsSeen()[0].answered);
}

TEST_F(PageDialog, PagesAreChildrenOfTheSheetWithTheirOwnTemplates) {
  // From inside the run: each page is a child of the sheet that holds its
  // template's controls, the sheet's caption is the shown page's title.
  struct Look {
    bool child;
    bool hasControl;
    std::string sheetCaption;
    std::string listItem;
  };
  // The page procedure must be a plain function pointer, so the lambda cannot capture and its log
  // has to be static. It is emptied first because a static outlives the test.
  static std::vector<Look> looks;
  looks.clear();
  static BOOL (*look)(HWND, UINT, WPARAM, LPARAM) = [](HWND h, UINT m, WPARAM w, LPARAM l) -> BOOL {
    // A nonzero wParam means the page is being shown. The number of looks so far serves as the
    // list index: page 0 opens the sheet and page 1 is chosen next, so the two agree.
    if (m == WM_SHOWWINDOW && w) {
      HWND sheet = GetParent(h);
      char caption[64] = {0}, item[64] = {0};
      GetWindowText(sheet, caption, sizeof caption);
      SendDlgItemMessage(sheet, KOVGUI_PAGELIST_ID, LB_GETTEXT, WPARAM(looks.size()),
                         reinterpret_cast<LPARAM>(item));
      // Control 1693 is on the editor's page and 392 on the console's, so finding either shows
      // that the page was built from its own template.
      bool hasControl = GetDlgItem(h, 1693) || GetDlgItem(h, 392);
      looks.push_back({(GetWindowLong(h, GWL_STYLE) & WS_CHILD) != 0 && IsChild(sheet, h),
                       hasControl, caption, item});
    }
    // The message still goes on to PageProc, which logs the page and ends the sheet.
    return PageProc(h, m, w, l);
  };
  Rule r;
  r.caption = "Customize";
  r.actions = {Action{Action::Type::Choose, KOVGUI_PAGELIST_ID, "General"},
               Action{Action::Type::Press, IDCANCEL, ""}};
  s_.AddRule(r);
  int result = Run([&](HINSTANCE, HINSTANCE) {
    pages_[0].proc = look;
    pages_[1].proc = look;
  });
  EXPECT_EQ(result, 0);
  ASSERT_EQ(looks.size(), 2u);
  EXPECT_TRUE(looks[0].child);  // the caption template became a child
  EXPECT_TRUE(looks[1].child);
  EXPECT_TRUE(looks[0].hasControl);
  EXPECT_TRUE(looks[1].hasControl);
  EXPECT_EQ(looks[0].sheetCaption, "Customize");
  EXPECT_EQ(looks[0].listItem, "Editor");  // short names in the list
  EXPECT_EQ(looks[1].listItem, "General");
  // The last page shown is remembered even when the sheet was cancelled.
  EXPECT_EQ(header_.startPage, 1);
}

TEST_F(PageDialog, OneRulePerPageByItsTemplateAndALeftPageKeepsItsState) {
  std::string kept;
  Rule console;
  // The rules match by the template of the page shown instead of by caption. The first types a
  // text and switches pages, and the second takes over on the editor's page.
  console.dialogId = 318;
  console.actions = {Action{Action::Type::SetText, 392, "Site A"},
                     Action{Action::Type::Choose, KOVGUI_PAGELIST_ID, "Editor"}};
  Rule editor;
  editor.dialogId = 28;
  editor.actions = {Action{Action::Type::Call, 0, "",
                           [&](HWND) {
                             char buf[32] = {0};
                             // The sheet starts on page 1, so the front of g_pages is the
                             // console's page. It is hidden by now, and its edit field must still
                             // hold the text typed before the switch.
                             GetDlgItemText(g_pages.front(), 392, buf, sizeof buf);
                             kept = buf;
                           }},
                    Action{Action::Type::Press, IDOK}};
  s_.AddRule(console);
  s_.AddRule(editor);
  EXPECT_EQ(Run([&](HINSTANCE, HINSTANCE) { header_.startPage = 1; }), 7);
  EXPECT_EQ(kept, "Site A");
  EXPECT_TRUE(s_.Failures().empty());
}

TEST_F(PageDialog, EnterAndEscapeGoToTheShownPage) {
  const std::pair<WORD, int> cases[] = {{VK_RETURN, 7}, {VK_ESCAPE, 0}};
  for (auto [key, want] : cases) {
    // Both keys use the same session, so the first key's rule must go before the second key's is
    // added.
    s_.ClearRules();
    Rule r;
    r.caption = "Customize";
    r.times = 1;
    r.actions = {Action{Action::Type::Call, 0, "", [key = key](HWND sheet) {
                          // Keys typed into the page's edit field.
                          HWND edit = GetDlgItem(g_pages.back(), 1693);
                          // The log is not emptied between the two runs, so the newest page is at
                          // the back; in the second run the front is a window already destroyed.
                          EXPECT_NE(edit, 0);
                          SetFocus(edit);
                          // Posted so that the key passes through the sheet's message loop, where
                          // dialog key handling turns Enter into OK and Escape into Cancel. A sent
                          // message would go straight to the edit field.
                          PostMessage(edit, WM_KEYDOWN, key, 0);
                          (void)sheet;
                        }}};
    s_.AddRule(r);
    EXPECT_EQ(Run([](HINSTANCE, HINSTANCE) {}), want) << key;
    EXPECT_TRUE(s_.Failures().empty()) << key;
  }
}

TEST_F(PageDialog, RefusedHeadersAndPagesThatCannotBeMade) {
  struct Case {
    const char* what;
    std::function<void(KOVPAGEHEADER&, KOVPAGE*)> spoil;
    int result;
  } cases[] = {
      {"no pages", [](KOVPAGEHEADER& h, KOVPAGE*) { h.pageCount = 0; }, -1},
      {"no page array", [](KOVPAGEHEADER& h, KOVPAGE*) { h.pages = nullptr; }, -1},
      {"start page template missing", [](KOVPAGEHEADER&, KOVPAGE* p) { p[0].templateId = 999; },
       -1},
  };
  for (const Case& c : cases) {
    // Run fills the header and pages anew each time, so what one case spoils does not reach the
    // next.
    int result = Run([&](HINSTANCE, HINSTANCE) { c.spoil(header_, pages_); });
    EXPECT_EQ(result, c.result) << c.what;
  }
  EXPECT_EQ(KovGuiRunPageDialog(nullptr, 0, 0), -1);
  EXPECT_TRUE(s_.Failures().empty());
}

TEST_F(PageDialog, AStartPageOutOfRangeOpensTheFirst) {
  Rule r;
  r.caption = "Customize";
  r.actions = {Action{Action::Type::Press, IDOK, ""}};
  s_.AddRule(r);
  EXPECT_EQ(Run([&](HINSTANCE, HINSTANCE) { header_.startPage = 5; }), 7);
  // With two pages the valid numbers are 0 and 1. The 5 opens page 0, and that number replaces it
  // in the header.
  EXPECT_EQ(header_.startPage, 0);
}

BOOL PlainDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && wParam == IDOK) {
    // Null is the answer for a dialog that is not a page of a sheet; the ending call below still
    // works on it.
    EXPECT_EQ(KovGuiGetPageData(hwnd), nullptr);
    EXPECT_TRUE(KovGuiEndPageDialog(hwnd, 42));
    return TRUE;
  }
  return msg == WM_INITDIALOG;
}

TEST(PageDialogOutsideASheet, EndPageDialogEndsTheDialogsOwnModalCall) {
  Session s;
  Rule r;
  r.dialogId = 28;
  r.actions = {Action{Action::Type::Press, IDOK, ""}};
  s.AddRule(r);
  int result = 0;
  InTask(
      s,
      [&](HINSTANCE inst) {
        result = DialogBoxParam(inst, MAKEINTRESOURCE(28), 0, PlainDialogProc, 0);
        // Without a window there is nothing to end, and the call says so with FALSE.
        EXPECT_FALSE(KovGuiEndPageDialog(0, 1));
      },
      win16_resources, win16_resources_size);
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(s.Failures().empty());
}

// A page without a procedure whose data is a toolbar record: the service
// shows the record on the template's controls and, on OK only, reads them
// back and sets the page's OK word.
TEST(ToolbarPage, TheServiceRunsItFromItsData) {
  using T = Action::Type;
  struct Case {
    KOVTOOLBARPAGE in;
    std::vector<Action> actions;
    int result;
    // The record expected afterwards. Choosing icons and right in a toolbar that was off gives 1,
    // 2, 4: toolbar on, look 2, side 4. Checking "no toolbar" clears the first of these and leaves
    // the look at 1. Cancel changes nothing.
    KOVTOOLBARPAGE out;
    WORD okWord;
  } cases[] = {
      {{14, 0, 1, 2, 3, 1, 0}, {{T::Press, IDOK}}, IDOK, {14, 0, 1, 2, 3, 1, 0}, 1},
      // Out-of-range choices show as text and icons, at the top.
      {{14, 0, 1, 5, 0, 0, 0}, {{T::Press, IDOK}}, IDOK, {14, 0, 1, 3, 1, 0, 0}, 1},
      // The toolbar off: "no toolbar" is checked and the look kept.
      {{14, 0, 0, 2, 4, 1, 0}, {{T::Press, IDOK}}, IDOK, {14, 0, 0, 2, 4, 1, 0}, 1},
      {{14, 0, 1, 1, 1, 1, 0},
       {{T::Check, KOVTB_NONE},
        {T::Check, KOVTB_BOTTOM},
        {T::Uncheck, KOVTB_STATUSBAR},
        {T::Press, IDOK}},
       IDOK,
       {14, 0, 0, 1, 2, 0, 0},
       1},
      {{14, 0, 0, 1, 1, 0, 0},
       {{T::Check, KOVTB_ICONS},
        {T::Check, KOVTB_RIGHT},
        {T::Check, KOVTB_STATUSBAR},
        {T::Press, IDOK}},
       IDOK,
       {14, 0, 1, 2, 4, 1, 0},
       1},
      {{14, 0, 1, 1, 1, 1, 0},
       {{T::Check, KOVTB_TEXTICONS}, {T::Check, KOVTB_LEFT}, {T::Press, IDCANCEL}},
       IDCANCEL,
       {14, 0, 1, 1, 1, 1, 0},
       0},
  };
  for (const Case& c : cases) {
    Session s;
    Rule r;
    r.dialogId = 24302;
    r.actions = c.actions;
    s.AddRule(r);
    KOVTOOLBARPAGE data = c.in;
    // The null procedure leaves the page to the service, which works on data through the pointer.
    // The last pair fills userWords; its 1000 is checked after the run.
    KOVPAGE page{42, 0, 0, nullptr, 0, 0, 0, 24302, 224, 0, 0, &data, 0, {0, 1000}};
    KOVPAGEHEADER header{};
    header.size = 48;
    header.pageCount = 1;
    header.pages = &page;
    int result = -99;
    InTask(
        s,
        [&](HINSTANCE inst) {
          // The page's own instance is 0, so its template is looked up in this one, which is known
          // only once the task runs.
          header.instance = inst;
          result = KovGuiRunPageDialog(&header, 0, 0);
        },
        win16_resources, win16_resources_size);
    SCOPED_TRACE(c.actions.size());
    EXPECT_EQ(result, c.result);
    // Compares the whole record, so the fields without a control on the page must come through
    // unchanged too.
    EXPECT_EQ(std::memcmp(&data, &c.out, sizeof data), 0)
        << data.switch1 << " " << data.choice1 << " " << data.choice2 << " " << data.switch2;
    // The word starts at 0 and becomes 1 only when the page is left with OK.
    EXPECT_EQ(page.okWord, c.okWord);
    EXPECT_EQ(page.userWords[1], 1000) << "the caller's words are left alone";
    EXPECT_TRUE(s.Failures().empty());
  }
}

}  // namespace

TEST_F(PageDialog, TheShownPageHearsTheSheetsActivation) {
  // Pages set their help context on activation: the first page hears the
  // sheet's own activation, a page chosen later hears it when shown.
  static std::vector<std::pair<int, WPARAM>> heard;  // template id, state
  heard.clear();
  static BOOL (*listen)(HWND, UINT, WPARAM, LPARAM) = [](HWND h, UINT m, WPARAM w,
                                                         LPARAM l) -> BOOL {
    // Both pages share this procedure, so the page is recognised by control 392, which is on the
    // console's template. The state in wParam is kept because deactivations arrive here as well.
    if (m == WM_ACTIVATE) heard.push_back({GetDlgItem(h, 392) ? 318 : 28, w});
    return PageProc(h, m, w, l);
  };
  Rule r;
  r.caption = "Customize";
  r.actions = {Action{Action::Type::Choose, KOVGUI_PAGELIST_ID, "General"},
               Action{Action::Type::Press, IDOK, ""}};
  s_.AddRule(r);
  EXPECT_EQ(Run([&](HINSTANCE, HINSTANCE) {
              pages_[0].proc = listen;
              pages_[1].proc = listen;
            }),
            7);
  EXPECT_TRUE(s_.Failures().empty());
  // Asks only whether a page heard at least one activation, so repeated messages and deactivations
  // do not affect the result.
  auto active = [](int id) {
    return std::any_of(heard.begin(), heard.end(),
                       [id](const auto& h) { return h.first == id && h.second != WA_INACTIVE; });
  };
  EXPECT_TRUE(active(28));
  EXPECT_TRUE(active(318));
}
