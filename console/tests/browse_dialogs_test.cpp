// The console's small dialogs under modal rules: the about box with the
// banner's texts, Build List and the network browse sample ending with OK
// and Cancel, the browse sample's rows as data and as drawn, and the
// generic file browse: its start folder, the chosen path lower-cased into
// a control and a bounded buffer, and its network form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console.h"
#include "console_fixture.h"
#include "kovgui7.h"
#include "kovkrnl7.h"
#include "module_fixture.h"
#include "win16/testing.h"
#include "windows.h"

extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using win16::testing::BootOptions;
using win16::testing::Session;
using Type = Session::Action::Type;

// The order of the members matters: data_ is declared before s because the session's options are
// built from the folder's path, and members are initialised in order of declaration.
struct BrowseDialogsTest : ::testing::Test {
  static BootOptions Options(const std::string& data) {
    BootOptions o;
    // The temporary host folder serves as drive D:, and the share \\SERVER\DATA is mapped to that
    // same drive. The browse tests rely on this pair to turn network paths into drive paths and
    // back.
    o.extraDrives = {{'D', data}};
    o.shares = {{"\\\\SERVER\\DATA", 'D'}};
    return o;
  }
  std::string data_ = [] {
    // mkdtemp writes the unique name over the X characters, so the template has to be a writable
    // array and not a string literal.
    char tmpl[] = "/tmp/qcon_browse_XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  Session s{Options(data_)};
  ~BrowseDialogsTest() override { std::filesystem::remove_all(data_); }
  // Whatever a test checks itself, it also fails if the session has recorded a failure of its own.
  void TearDown() override { EXPECT_TRUE(s.Failures().empty()); }

  void InTask(const std::function<void(HINSTANCE)>& fn) {
    InLibraryTask(s, fn, win16_resources, win16_resources_size);
  }
  // The DOS path is turned into a host path and missing folders are made on the way, so a test can
  // name a file in a folder that doesn't exist yet.
  void PutFile(const std::string& dosPath) {
    std::filesystem::path host = s.HostPath(dosPath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host) << "x";
  }
};

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST_F(BrowseDialogsTest, AboutBoxShowsTheBannersDescriptorOverTheConsole) {
  HWND owner = 0, console = 0;
  // The actions run in order, so the owner has to be read before OK is pressed; after that the box
  // is gone.
  s.AddRule({-1,
             "",
             "Bolt42",
             false,
             {{Type::Call, 0, "", [&](HWND box) { owner = GetWindow(box, GW_OWNER); }},
              {Type::Press, IDOK}}});
  // Starts at -1 so that the expected 0 can only come from the call.
  int16_t result = -1;
  InTask([&](HINSTANCE instance) {
    console = MakeConsoleWindow(instance, nullptr);
    result = QCON_DLGABOUT(console);
  });
  EXPECT_EQ(result, 0);
  // An ASSERT, because the next statement takes element 0 and must not run on an empty list.
  ASSERT_EQ(s.ModalsSeen().size(), 1u);
  const auto& box = s.ModalsSeen()[0];
  EXPECT_TRUE(box.answered);
  EXPECT_EQ(box.caption, "About Qorvin Administrator for Networks");
  EXPECT_EQ(Trimmed(box.text),
            "Qorvin Administrator for Networks\n2.00\nNetwork administration console\nBolt42");
  EXPECT_EQ(owner, console);
}

TEST(ConsoleAboutCommand, HelpAboutShowsTheBoxOverTheFrame) {
  contest::Console con;
  HWND owner = 0;
  con.s.AddRule({-1,
                 "",
                 "Bolt42",
                 false,
                 {{Type::Call, 0, "", [&](HWND box) { owner = GetWindow(box, GW_OWNER); }},
                  {Type::Press, IDOK}}});
  con.Run([&] { PostMessage(con.frame(), WM_COMMAND, QCON_IDM_ABOUT, 0); });
  // Only answered boxes with the about caption are counted, so other boxes shown during the
  // console's run don't disturb the test.
  int shown = 0;
  for (const auto& m : con.s.ModalsSeen())
    shown += m.caption == "About Qorvin Administrator for Networks" && m.answered;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(owner, con.frame());
}

// Each case opens its dialog twice: once through DialogBox with the bare procedure, where OK gives
// 1 and Cancel 0, and once through the export, which returns 0 either way. That is why two more
// modals and two list counts are expected per case.
TEST_F(BrowseDialogsTest, SampleDialogsEndWithOkAndCancelOnly) {
  struct Case {
    const char* what;
    int dialogId;
    DLGPROC proc;
    std::vector<int> idle;  // buttons that do nothing
    int list;               // a list that stays as it is
    int press;
    int result;
    const char* caption;
  } cases[] = {
      {"Build List, OK",
       602,
       QCON_DLGBUILDLISTPROC,
       {103, 104, 101, 102},
       105,
       100,
       1,
       "Build List"},
      {"Build List, Cancel", 602, QCON_DLGBUILDLISTPROC, {103}, 106, IDCANCEL, 0, "Build List"},
      {"network browse, OK",
       608,
       QCON_NETBROWSEPROC,
       {110},
       111,
       100,
       1,
       "Standard Network Browse"},
      {"network browse, Cancel",
       608,
       QCON_NETBROWSEPROC,
       {110},
       111,
       IDCANCEL,
       0,
       "Standard Network Browse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the previous case's rule, which could otherwise answer this case's dialogs.
    s.ClearRules();
    std::vector<LRESULT> counts;
    Session::Rule rule{c.dialogId, "", "", false, {}};
    for (int id : c.idle) rule.actions.push_back({Type::Press, id});
    // The count is taken after the idle buttons were pressed and before the dialog closes, so a
    // button that added or removed a row would show up here.
    rule.actions.push_back({Type::Call, 0, "", [&](HWND d) {
                              counts.push_back(SendDlgItemMessage(d, c.list, LB_GETCOUNT, 0, 0));
                            }});
    rule.actions.push_back({Type::Press, c.press});
    s.AddRule(rule);
    size_t seenBefore = s.ModalsSeen().size();
    int direct = -1;
    int16_t exported = -1;
    InTask([&](HINSTANCE instance) {
      HWND owner = MakeConsoleWindow(instance, nullptr);
      direct = DialogBox(QCON_LIBINSTANCE(), MAKEINTRESOURCE(c.dialogId), owner, c.proc);
      exported = c.dialogId == 602 ? QCON_DLGBUILDLIST(owner, 7) : QCON_NETBROWSE(owner);
    });
    EXPECT_EQ(direct, c.result);
    EXPECT_EQ(exported, 0);
    ASSERT_EQ(s.ModalsSeen().size(), seenBefore + 2);
    for (size_t i = seenBefore; i < s.ModalsSeen().size(); ++i) {
      EXPECT_EQ(s.ModalsSeen()[i].caption, c.caption);
      EXPECT_TRUE(s.ModalsSeen()[i].answered);
    }
    // The network browse sample (608) fills its list with four rows, while the lists of Build List
    // (602) stay empty.
    LRESULT sampleRows = c.dialogId == 608 ? 4 : 0;
    EXPECT_EQ(counts, (std::vector<LRESULT>{sampleRows, sampleRows}));
  }
}

// The network browse list: four items whose data is row and level, the
// item height from the dialog font, and each row drawn as a tree entry.
TEST_F(BrowseDialogsTest, NetworkBrowseRowsCarryRowAndLevelAndDrawIndented) {
  struct Row {
    DWORD data;
    const char* shown;
  };
  // MAKELONG puts the row in the low word and the level in the high word, so "Users", row 2 at
  // level 1, carries 0x00010002.
  const Row rows[] = {{MAKELONG(0, 0), "Servers"},
                      {MAKELONG(1, 1), "Groups"},
                      {MAKELONG(2, 1), "Users"},
                      {MAKELONG(3, 1), "Workstations"}};
  std::vector<DWORD> data;
  int height = 0, fontHeight = 0;
  s.AddRule({608,
             "",
             "",
             false,
             {{Type::Call, 0, "",
               [&](HWND d) {
                 HWND list = GetDlgItem(d, 111);
                 // The loop runs to the list's own count and not to 4, so a missing or extra row
                 // makes the comparison with wantData fail.
                 for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i)
                   data.push_back(DWORD(SendMessage(list, LB_GETITEMDATA, WPARAM(i), 0)));
                 height = int(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
                 HFONT dialogFont = KovGuiGetDialogFont(d, nullptr, 400, 0);
                 HDC screen = GetDC(list);
                 HGDIOBJ was = SelectObject(screen, dialogFont);
                 TEXTMETRIC tm{};
                 GetTextMetrics(screen, &tm);
                 fontHeight = tm.tmHeight;
                 // The font must be selected out of the DC before it can be deleted, so the old
                 // object goes back first.
                 SelectObject(screen, was);
                 DeleteObject(dialogFont);

                 constexpr int kWidth = 200;
                 const int h = height;
                 HFONT listFont = HFONT(SendMessage(list, WM_GETFONT, 0, 0));
                 // One DC takes what the dialog draws, the other a picture made here by hand; the
                 // two are compared pixel by pixel.
                 HDC drawn = CreateCompatibleDC(screen), wanted = CreateCompatibleDC(screen);
                 // The bitmaps are made from the screen DC because a new memory DC holds a
                 // monochrome bitmap, and bitmaps compatible with that would lose the colours.
                 HBITMAP drawnBits = CreateCompatibleBitmap(screen, kWidth, h);
                 HBITMAP wantedBits = CreateCompatibleBitmap(screen, kWidth, h);
                 SelectObject(drawn, drawnBits);
                 SelectObject(wanted, wantedBits);
                 for (int i = 0; i < 4; ++i) {
                   for (bool selected : {false, true}) {
                     SCOPED_TRACE(std::string(rows[i].shown) + (selected ? " selected" : ""));
                     // The structure is filled by hand and sent straight to the dialog, so both
                     // states of each row are drawn into a known bitmap without going through the
                     // list's own painting.
                     DRAWITEMSTRUCT di{};
                     di.CtlType = ODT_LISTBOX;
                     di.CtlID = 111;
                     di.itemID = UINT(i);
                     di.itemAction = ODA_DRAWENTIRE;
                     di.itemState = selected ? ODS_SELECTED : 0;
                     di.hwndItem = list;
                     di.hDC = drawn;
                     di.rcItem = {0, 0, kWidth, int16_t(h)};
                     di.itemData = LPARAM(rows[i].data);
                     SendMessage(d, WM_DRAWITEM, 111, LPARAM(&di));
                     // The text alone, as it should stand from level * 30 on.
                     COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
                     COLORREF ink = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
                     RECT all{0, 0, kWidth, int16_t(h)};
                     HBRUSH brush = CreateSolidBrush(back);
                     FillRect(wanted, &all, brush);
                     DeleteObject(brush);
                     // The reference text uses the list's own font; with another one the glyphs
                     // would differ even if the row were drawn correctly. The font belongs to the
                     // list and isn't deleted here.
                     SelectObject(wanted, listFont);
                     SetTextColor(wanted, ink);
                     SetBkMode(wanted, TRANSPARENT);
                     int level = HIWORD(rows[i].data);
                     TextOut(wanted, level * 30, 0, rows[i].shown, int(strlen(rows[i].shown)));
                     // SetPixel returns the colour that was really stored, which may differ from
                     // the one asked for. These two values are what the tree's pixels are compared
                     // with. The background is set second, so the borrowed pixel ends up in that
                     // colour.
                     COLORREF inkPixel = SetPixel(wanted, 0, h - 1, ink);
                     COLORREF backPixel = SetPixel(wanted, 0, h - 1, back);
                     int textDiffers = 0;
                     // Only the part from the text's start is compared, x from 0 at level 0 and
                     // from 30 at level 1, since the reference picture has no tree lines.
                     for (int y = 0; y < h; ++y)
                       for (int x = level * 30; x < kWidth; ++x)
                         textDiffers += GetPixel(drawn, x, y) != GetPixel(wanted, x, y);
                     EXPECT_EQ(textDiffers, 0);
                     // A row at level 0 starts at the left edge, so it has no strip for a tree.
                     if (level == 0) continue;
                     // The tree: a line at 10 over the whole height, the
                     // branch at mid-height up to the text, nothing else.
                     int mid = h / 2, other = 0;
                     for (int y = 0; y < h; ++y)
                       for (int x = 0; x < level * 30; ++x) {
                         // With a row height of 14, mid is 7: the vertical line fills x = 10 for y
                         // from 0 to 13, and the branch covers x from 10 to 29 at y = 7. Every
                         // other pixel of the strip must be background.
                         bool line = x == 10 || (y == mid && x >= 10);
                         COLORREF got = GetPixel(drawn, x, y);
                         if (got != (line ? inkPixel : backPixel)) ++other;
                       }
                     EXPECT_EQ(other, 0);
                   }
                 }
                 // The DCs go first because a bitmap can't be deleted while it is selected into
                 // one.
                 DeleteDC(drawn);
                 DeleteDC(wanted);
                 DeleteObject(drawnBits);
                 DeleteObject(wantedBits);
                 ReleaseDC(list, screen);
               }},
              {Type::Press, IDCANCEL}}});
  InTask([&](HINSTANCE instance) { QCON_NETBROWSE(MakeConsoleWindow(instance, nullptr)); });
  std::vector<DWORD> wantData;
  for (const Row& r : rows) wantData.push_back(r.data);
  EXPECT_EQ(data, wantData);
  // Makes sure that the font was really measured, so that the next check can't pass on a height
  // left at 0.
  EXPECT_GT(fontHeight, 0);
  EXPECT_EQ(height, fontHeight + 1);
}

// A window standing for a module's dialog: owned by `console`, with an
// edit field 500 for the chosen path.
HWND BrowseOwner(HINSTANCE instance, HWND console) {
  WNDCLASS wc = {};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = "BrowseOwner";
  RegisterClass(&wc);
  // For a WS_POPUP window the parent argument sets the owner, which links this window to its
  // console.
  HWND owner = CreateWindow("BrowseOwner", "owner", WS_POPUP | WS_VISIBLE, 40, 40, 300, 200,
                            console, 0, instance, nullptr);
  // For a child window the menu argument is the control id, here 500.
  CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 4, 4, 280, 20, owner, HMENU(500),
               instance, nullptr);
  return owner;
}

// Pairs of label and pattern, each ended by a zero. The literal's own closing zero follows the
// last written one and gives the double zero that ends the list.
const char kFilter[] = "Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
constexpr WORD kTitleId = 344;  // "Select Data Directory"

// The open dialog answered with `name`; the folder it started in and
// whether the hook centred it over its owner.
struct BrowseAnswer {
  std::string startFolder;
  bool centred = false;
};
// The rule keeps the pointer `seen`, so the BrowseAnswer has to outlive the dialogs it answers.
// With `cancel` set, `name` isn't used.
Session::Rule AnswerBrowse(const char* name, BrowseAnswer* seen, bool cancel = false) {
  Session::Rule rule{-1, "Select Data Directory", "", false, {}};
  rule.actions.push_back({Type::Call, 0, "", [seen](HWND d) {
                            char folder[128] = "";
                            GetDlgItemText(d, 1088, folder, sizeof folder);
                            seen->startFolder = folder;
                            RECT box, owner;
                            GetWindowRect(d, &box);
                            GetWindowRect(GetWindow(d, GW_OWNER), &owner);
                            int w = box.right - box.left, h = box.bottom - box.top;
                            // For an owner from 40 to 340 and a box 200 wide, the centre is 190
                            // and the expected left edge 90.
                            int left = (owner.left + owner.right) / 2 - w / 2;
                            int top = (owner.top + owner.bottom) / 2 - h / 2;
                            // The expected corner is kept on the screen. The outer max wins, so a
                            // box larger than the screen is expected at 0.
                            left = std::max(0, std::min(left, GetSystemMetrics(SM_CXSCREEN) - w));
                            top = std::max(0, std::min(top, GetSystemMetrics(SM_CYSCREEN) - h));
                            seen->centred =
                                std::abs(box.left - left) <= 1 && std::abs(box.top - top) <= 1;
                          }});
  if (cancel) {
    rule.actions.push_back({Type::Press, IDCANCEL});
  } else {
    rule.actions.push_back({Type::SetText, 1152, name});
    rule.actions.push_back({Type::Press, IDOK});
  }
  return rule;
}

TEST_F(BrowseDialogsTest, GenericBrowseStartsInTheDataDirectoryOrTheCurrentOne) {
  PutFile("C:\\QORVIN\\DATA\\REPORT.TXT");
  PutFile("D:\\PKG\\SETUP.INI");
  PutFile("C:\\WORK\\NOTES.TXT");
  // This folder really exists, so a browse that took the wrong console's directory would open
  // there and be caught by the start folder check.
  std::filesystem::create_directories(s.HostPath("C:\\WRONG"));
  // A network path is expected to open on the drive its share is mapped to, D:, and one that no
  // drive maps falls back to the current directory, C:\WORK. Results are lower case except in
  // network form, which is upper case and is used only where a share covers the drive.
  struct Case {
    const char* what;
    const char* dataDir;  // of the dialog's console
    const char* name;     // typed into the dialog
    BOOL toUnc;
    const char* startFolder;
    const char* path;
  } cases[] = {
      {"a drive path", "C:\\QORVIN\\DATA", "REPORT.TXT", FALSE, "c:\\qorvin\\data",
       "c:\\qorvin\\data\\report.txt"},
      {"a mapped network path", "\\\\SERVER\\DATA\\PKG", "SETUP.INI", FALSE, "d:\\pkg",
       "d:\\pkg\\setup.ini"},
      {"the network form asked for", "\\\\SERVER\\DATA\\PKG", "SETUP.INI", TRUE, "d:\\pkg",
       "\\\\SERVER\\DATA\\PKG\\SETUP.INI"},
      {"a drive that no share maps, in network form", "C:\\WORK", "NOTES.TXT", TRUE, "c:\\work",
       "c:\\work\\notes.txt"},
      {"a server that no drive maps", "\\\\OTHER\\SHARE\\DIR", "NOTES.TXT", FALSE, "c:\\work",
       "c:\\work\\notes.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.ClearRules();
    BrowseAnswer seen;
    s.AddRule(AnswerBrowse(c.name, &seen));
    BOOL chosen = FALSE;
    char result[QCON_DIRBUFFER_SIZE] = "";
    std::string field;
    InTask([&](HINSTANCE instance) {
      HWND console = MakeConsoleWindow(instance, nullptr);
      HWND other = MakeConsoleWindow(instance, nullptr);  // the first console found
      EXPECT_EQ(QCON_DIRSETDATA(console, c.dataDir), 0);
      EXPECT_EQ(QCON_DIRSETDATA(other, "C:\\WRONG"), 0);
      KovKrnlSetCurrentDrive(2);
      // The current directory differs from each data directory that can be reached through another
      // path, so the fallback case can be told apart from the first three.
      EXPECT_EQ(KovKrnlSetCurrentDirectory("C:\\WORK"), 0);
      HWND owner = BrowseOwner(instance, console);
      chosen = QCON_GENERICBROWSE(instance, owner, 500, kTitleId, c.toUnc, result, sizeof result,
                                  kFilter);
      char text[QCON_DIRBUFFER_SIZE] = "";
      GetDlgItemText(owner, 500, text, sizeof text);
      field = text;
    });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(seen.startFolder, c.startFolder);
    EXPECT_TRUE(seen.centred);
    EXPECT_STREQ(result, c.path);
    // The control and the buffer must both receive the same final path, in network form too.
    EXPECT_EQ(field, c.path);
  }
}

TEST_F(BrowseDialogsTest, GenericBrowseCutsItsCopyToTheBuffersSize) {
  PutFile("C:\\QORVIN\\DATA\\REPORT.TXT");
  const std::string path = "c:\\qorvin\\data\\report.txt";
  // The path has 25 characters. A size of 25 therefore leaves room for 24 and the zero and loses
  // the last "t", 26 holds it whole, and 1 holds only the zero.
  const int length = int(path.size());
  struct Case {
    const char* what;
    int size;
    std::string copied;
  } cases[] = {
      {"exactly the path's length", length, path.substr(0, size_t(length - 1))},
      {"room for the zero", length + 1, path},
      {"one byte", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.ClearRules();
    BrowseAnswer seen;
    s.AddRule(AnswerBrowse("REPORT.TXT", &seen));
    char buffer[64];
    // The filler marks bytes that were never written; the loop below expects it from the given
    // size up to the end of the buffer.
    memset(buffer, '#', sizeof buffer);
    std::string field;
    InTask([&](HINSTANCE instance) {
      HWND console = MakeConsoleWindow(instance, nullptr);
      QCON_DIRSETDATA(console, "C:\\QORVIN\\DATA");
      HWND owner = BrowseOwner(instance, console);
      EXPECT_TRUE(QCON_GENERICBROWSE(instance, owner, 500, kTitleId, FALSE, buffer, int16_t(c.size),
                                     kFilter));
      char text[QCON_DIRBUFFER_SIZE] = "";
      GetDlgItemText(owner, 500, text, sizeof text);
      field = text;
    });
    EXPECT_EQ(std::string(buffer), c.copied);
    for (size_t i = size_t(c.size); i < sizeof buffer; ++i)
      ASSERT_EQ(buffer[i], '#') << "written past the size at " << i;
    EXPECT_EQ(field, path) << "the control takes the whole path";
  }

  // Cancel: FALSE, nothing written; no buffer and no control are fine.
  s.ClearRules();
  BrowseAnswer seen;
  Session::Rule cancel = AnswerBrowse("", &seen, true);
  // This rule answers one dialog only. The second browse in the same task then falls to the rule
  // added after it, which picks the file.
  cancel.times = 1;
  s.AddRule(cancel);
  s.AddRule(AnswerBrowse("REPORT.TXT", &seen));
  char buffer[8] = "keep";
  InTask([&](HINSTANCE instance) {
    HWND console = MakeConsoleWindow(instance, nullptr);
    QCON_DIRSETDATA(console, "C:\\QORVIN\\DATA");
    HWND owner = BrowseOwner(instance, console);
    SetDlgItemText(owner, 500, "before");
    EXPECT_FALSE(QCON_GENERICBROWSE(instance, owner, 500, kTitleId, FALSE, buffer,
                                    int16_t(sizeof buffer), kFilter));
    char text[32] = "";
    GetDlgItemText(owner, 500, text, sizeof text);
    EXPECT_STREQ(text, "before");
    // With control id 0 and no buffer the path has nowhere to go, yet the result is still TRUE
    // because a file was chosen.
    EXPECT_TRUE(QCON_GENERICBROWSE(instance, owner, 0, kTitleId, FALSE, nullptr, 0, kFilter));
  });
  EXPECT_STREQ(buffer, "keep");
}

}  // namespace
