// The colour box: its messages, the notice of a choice by the user (and
// none for a choice by message), and cells painted in their colours with
// the selection framed.
#include "kovgui_fixture.h"

// The resource data compiled into the test program. The fixture hands it to its host task, because
// the page test creates dialog template 122 from that task's instance.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using kovguitest::Command;
using kovguitest::g_commands;
using kovguitest::HostTask;
using kovguitest::OnScreen;
using win16::testing::Session;

// The id the fixture gives its box. The box in template 122 has to carry the same id, since the
// page test finds it with GetDlgItem(page, kId).
constexpr WORD kId = 372;
constexpr int kCell = 20;  // a 160 x 80 box: 8 x 4 cells of 20 pixels

// Cells 16 to 31 take these in order, so entry i is read back as colour 16 + i. Entry 2 repeats
// the white of cell 15, which lets the search step show that the lowest of two equal cells wins.
const COLORREF kCustom[16] = {
    RGB(1, 2, 3),    RGB(10, 20, 30), RGB(255, 255, 255), RGB(40, 50, 60),
    RGB(70, 80, 90), RGB(100, 0, 0),  RGB(0, 100, 0),     RGB(0, 0, 100),
    RGB(11, 12, 13), RGB(21, 22, 23), RGB(31, 32, 33),    RGB(41, 42, 43),
    RGB(51, 52, 53), RGB(61, 62, 63), RGB(71, 72, 73),    RGB(200, 201, 202)};

// Each test gets its own session and box. Messages go through the host task with Send, while Click
// and Key feed the session's input and run it until idle, so that a notice has reached g_commands
// before the test looks there.
class ColorBox : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.Run([this] {
      ASSERT_TRUE(KovGuiRegisterControls());
      box_ =
          CreateWindow(KOVGUI_COLORBOX_CLASS, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10,
                       8 * kCell, 4 * kCell, host_.parent(), HMENU(kId), host_.instance(), nullptr);
    });
    // A failed ASSERT inside the lambda returns only from the lambda, so this check is what stops
    // SetUp itself; box_ is still 0 when the registration failed.
    ASSERT_NE(box_, 0);
  }
  LRESULT Send(UINT msg, WPARAM w, LPARAM l) {
    LRESULT r = 0;
    host_.Run([&] { r = SendMessage(box_, msg, w, l); });
    return r;
  }
  // The column is index % 8 and the row index / 8. Cell 10 is column 2, row 1, so its centre is
  // client point (50, 30), which OnScreen turns into the screen position the mouse calls take.
  POINT CellCentre(int index) {
    return OnScreen(box_, (index % 8) * kCell + kCell / 2, (index / 8) * kCell + kCell / 2);
  }
  void Click(int index) {
    POINT p = CellCentre(index);
    s_.MouseDown(p.x, p.y);
    s_.MouseUp(p.x, p.y);
    s_.RunUntilIdle();
  }
  void Key(uint16_t vk) {
    s_.KeyDown(vk);
    s_.KeyUp(vk);
    s_.RunUntilIdle();
  }
  Session s_;
  // Must stay below s_: the host is built from the session and its destructor still uses it, and
  // members are destroyed in reverse order.
  HostTask host_{s_, kovguitest::ParentProc, win16_resources, win16_resources_size};
  HWND box_ = 0;
};

TEST_F(ColorBox, MessagesSelectReadAndFindColours) {
  // A null table is refused and answered with FALSE.
  EXPECT_EQ(Send(KOVCOLOR_SETCUSTOM, 0, 0), FALSE);
  EXPECT_EQ(Send(KOVCOLOR_SETCUSTOM, 0, reinterpret_cast<LPARAM>(kCustom)), TRUE);
  // In order: each step may change what the next one reads.
  struct Step {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
  } steps[] = {
      {KOVCOLOR_GETSEL, 0, 0, 0},
      {KOVCOLOR_SETSEL, 9, 0, 9},
      {KOVCOLOR_GETSEL, 0, 0, 9},
      {KOVCOLOR_SETSEL, 32, 0, -1},  // out of range: the selection stays
      {KOVCOLOR_SETSEL, WPARAM(0xFFFF), 0, -1},
      {KOVCOLOR_GETSEL, 0, 0, 9},
      {KOVCOLOR_GETCOLOR, 0, 0, LRESULT(RGB(0, 0, 0))},
      {KOVCOLOR_GETCOLOR, 9, 0, LRESULT(RGB(255, 0, 0))},
      {KOVCOLOR_GETCOLOR, 15, 0, LRESULT(RGB(255, 255, 255))},
      {KOVCOLOR_GETCOLOR, 16, 0, LRESULT(kCustom[0])},
      {KOVCOLOR_GETCOLOR, 31, 0, LRESULT(kCustom[15])},
      {KOVCOLOR_GETCOLOR, 32, 0, 0},
      {KOVCOLOR_FIND, 0, LPARAM(RGB(0, 0, 255)), 12},
      {KOVCOLOR_FIND, 0, LPARAM(kCustom[1]), 17},
      {KOVCOLOR_FIND, 0, LPARAM(kCustom[15]), 31},
      {KOVCOLOR_FIND, 0, LPARAM(RGB(255, 255, 255)), 15},  // also custom 2: the lowest
      {KOVCOLOR_FIND, 0, LPARAM(RGB(9, 9, 9)), -1},
      {KOVCOLOR_SETSEL, 31, 0, 31},
      {KOVCOLOR_GETCOLOR, WPARAM(Send(KOVCOLOR_FIND, 0, LPARAM(kCustom[7]))), 0,
       LRESULT(kCustom[7])},
  };
  // The last step's nested KOVCOLOR_FIND is sent while the table is being built, before this loop
  // starts. The custom colours are already set by then, so it finds custom colour 7 at index 23
  // (16 + 7).
  for (const Step& st : steps)
    EXPECT_EQ(Send(st.msg, st.wParam, st.lParam), st.result)
        << st.msg << " " << st.wParam << " " << std::hex << st.lParam;
  EXPECT_TRUE(g_commands.empty());  // a selection by message tells nobody
}

TEST_F(ColorBox, TheUsersNewChoiceNotifiesTheParentOnce) {
  Send(KOVCOLOR_SETSEL, 0, 0);
  struct Case {
    const char* action;
    int cell;      // a click on it, or -1
    uint16_t key;  // else this key
    LRESULT selected;
    bool notified;
  } cases[] = {
      {"click", 10, 0, 10, true},
      {"same cell", 10, 0, 10, false},
      {"right", -1, VK_RIGHT, 11, true},
      {"down", -1, VK_DOWN, 19, true},
      {"up", -1, VK_UP, 11, true},
      {"left", -1, VK_LEFT, 10, true},
      {"home", -1, VK_HOME, 0, true},
      {"left at 0", -1, VK_LEFT, 0, false},
      {"up at top", -1, VK_UP, 0, false},
      {"end", -1, VK_END, 31, true},
      {"down at bottom", -1, VK_DOWN, 31, false},
      {"right at end", -1, VK_RIGHT, 31, false},
  };
  // Each case starts from the selection the one before it left: the click selects 10, right gives
  // 11, down adds a row of 8 for 19, up returns to 11. At an edge an arrow neither moves nor
  // wraps, and an unchanged selection sends no notice.
  for (const Case& c : cases) {
    // Emptied for each case, so that the count below covers this one action.
    g_commands.clear();
    if (c.cell >= 0)
      Click(c.cell);
    else
      Key(c.key);
    EXPECT_EQ(Send(KOVCOLOR_GETSEL, 0, 0), c.selected) << c.action;
    if (!c.notified) {
      EXPECT_TRUE(g_commands.empty()) << c.action;
      continue;
    }
    ASSERT_EQ(g_commands.size(), 1u) << c.action;
    EXPECT_EQ(g_commands[0].id, kId);
    EXPECT_EQ(g_commands[0].code, KOVCOLOR_NOTIFY_SELECT);
    EXPECT_EQ(g_commands[0].from, box_);
  }
  g_commands.clear();
  Send(KOVCOLOR_SETSEL, 5, 0);
  EXPECT_TRUE(g_commands.empty());
}

// Kept apart from g_commands, which ParentProc fills, so an entry here shows that the page
// received the notice and not the host window.
std::vector<Command> g_dialogCommands;

// Logs a command but still returns FALSE, which leaves the message to the dialog manager. The
// 16-bit WM_COMMAND has the id in wParam, the control's window in the low word of lParam and the
// notice code in the high word.
BOOL PageProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) g_dialogCommands.push_back({wParam, HIWORD(lParam), HWND(LOWORD(lParam))});
  return FALSE;
}

// On a page the arrow keys reach the box (which selects with them) instead
// of moving the focus, and its notice goes to the page.
TEST_F(ColorBox, OnAPageTheArrowKeysChooseAndThePageHearsIt) {
  g_dialogCommands.clear();
  host_.Run([&] {
    HWND page = CreateDialog(host_.instance(), MAKEINTRESOURCE(122), host_.parent(), PageProc);
    ASSERT_NE(page, 0);
    HWND box = GetDlgItem(page, kId);
    ASSERT_NE(box, 0);
    SetFocus(box);
    // From cell 0, right gives 1 and down adds 8, hence the 9 expected below. IsDialogMessage
    // moves the focus on an arrow key unless the control asks for the arrows, so the focus has to
    // be checked along with the selection.
    for (WPARAM key : {WPARAM(VK_RIGHT), WPARAM(VK_DOWN)}) {
      MSG m = {box, WM_KEYDOWN, key, 0, 0, {0, 0}};
      EXPECT_TRUE(IsDialogMessage(page, &m));
    }
    EXPECT_EQ(GetFocus(), box);
    EXPECT_EQ(SendMessage(box, KOVCOLOR_GETSEL, 0, 0), 9);
    DestroyWindow(page);
  });
  ASSERT_EQ(g_dialogCommands.size(), 2u);
  EXPECT_EQ(g_dialogCommands[1].id, kId);
  EXPECT_EQ(g_dialogCommands[1].code, KOVCOLOR_NOTIFY_SELECT);
}

// Colours the 16-colour screen shows as they are.
TEST_F(ColorBox, CellsArePaintedInTheirColoursWithTheSelectionFramed) {
  COLORREF custom[16];
  for (COLORREF& c : custom) c = RGB(0, 0, 255);
  custom[5] = RGB(255, 255, 0);
  custom[15] = RGB(0, 255, 255);
  Send(KOVCOLOR_SETCUSTOM, 0, reinterpret_cast<LPARAM>(custom));
  // Cell 21 is custom colour 5 (16 + 5), the yellow one, in column 5 of row 2.
  Send(KOVCOLOR_SETSEL, 21, 0);
  struct Pixel {
    int x, y;
    COLORREF colour;
  };
  std::vector<Pixel> seen;
  host_.Run([&] {
    // Paints what is still pending, since GetPixel reads what has already been drawn.
    UpdateWindow(box_);
    HDC dc = GetDC(box_);
    // Two pixels per cell: the centre for its colour and the left edge at half height for the
    // frame. Cell 21 starts at (100, 40), so it is read at (110, 50) and (100, 50).
    for (int index : {1, 9, 16, 21, 31}) {
      int x = (index % 8) * kCell, y = (index / 8) * kCell;
      seen.push_back({x + kCell / 2, y + kCell / 2, GetPixel(dc, x + kCell / 2, y + kCell / 2)});
      seen.push_back({x, y + kCell / 2, GetPixel(dc, x, y + kCell / 2)});  // the frame's place
    }
    ReleaseDC(box_, dc);
  });
  // The expected values come in pairs, centre then edge, in the order of the index list above.
  // Black is expected at the edge of cell 21 alone; the other edges show the button face.
  const COLORREF face = GetSysColor(COLOR_BTNFACE), black = RGB(0, 0, 0);
  const COLORREF expected[] = {RGB(128, 0, 0), face,      RGB(255, 0, 0), face,       custom[0],
                               face,           custom[5], black,          custom[15], face};
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i].colour, expected[i]) << seen[i].x << "," << seen[i].y;
}

}  // namespace
