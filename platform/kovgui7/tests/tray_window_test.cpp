// The status tray: panes added from the console's records, texts set and
// read back by pane id, the panes drawn with their texts, and the menu help
// lines shown in its main pane.
#include <cstring>
#include <string>

#include "kovgui_fixture.h"

// The fixture creates the tray as a child of the host task's window and fills it with four panes,
// so each test starts from the same layout. Window calls are made inside host_.Run, and their
// results come back through captured variables. Send is the common path for the message helpers,
// while Ink judges the drawing by counting pixels.
extern "C" const unsigned char win16_resources[];
extern "C" const unsigned int win16_resources_size;

namespace {

using kovguitest::HostTask;
using win16::testing::Session;

class Tray : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.Run([&] {
      ASSERT_TRUE(KovGuiRegisterControls());
      tray_ = CreateWindow(KOVGUI_TRAY_CLASS, "", WS_CHILD | WS_VISIBLE, 0, 250, 500, 27,
                           host_.parent(), HMENU(300), host_.instance(), nullptr);
    });
    // A failed ASSERT inside the lambda leaves only the lambda, so this check is what stops SetUp
    // when registration or creation fails.
    ASSERT_NE(tray_, 0);
    // The console's four panes, right to left.
    struct {
      WORD id, kind;
      int16_t left, right;
    } panes[] = {{5004, 2, 385, 495}, {5003, 2, 275, 375}, {5002, 2, 205, 265}, {5001, 1, 5, 195}};
    LRESULT index = 0;
    // Adding answers with the pane's zero-based position in order of adding: 5004 gives 0 and 5001
    // gives 3.
    for (const auto& p : panes) EXPECT_EQ(Add(Pane(p.id, p.kind, p.left, p.right)), index++);
  }
  static KOVTRAYPANE Pane(WORD id, WORD kind, int16_t left, int16_t right) {
    KOVTRAYPANE p{};
    p.id = id;
    p.kind = kind;
    p.left = left;
    p.top = 5;
    p.right = right;
    p.bottom = 22;
    return p;
  }
  LRESULT Send(UINT msg, WPARAM w, LPARAM l) {
    LRESULT r = 0;
    host_.Run([&] { r = SendMessage(tray_, msg, w, l); });
    return r;
  }
  LRESULT Add(const KOVTRAYPANE& p) { return Send(KOVTRAY_ADDPANE, 0, LPARAM(&p)); }
  LRESULT Set(WORD id, const char* text) { return Send(KOVTRAY_SETTEXT, id, LPARAM(text)); }
  std::string Get(WORD id) {
    // Room for the 256 characters a pane keeps plus the NUL; the Z fill keeps an untouched buffer
    // from passing as an empty text.
    char buffer[257];
    memset(buffer, 'Z', sizeof buffer);
    return Send(KOVTRAY_GETTEXT, id, LPARAM(buffer)) ? buffer : "<refused>";
  }
  // Pixels of the pane between x0 and x1 that differ from its first one.
  int Ink(int x0, int x1) {
    int n = 0;
    host_.Run([&] {
      // Paints what is pending first, or the pixels read below could still show the previous text.
      UpdateWindow(tray_);
      HDC dc = GetDC(tray_);
      COLORREF ground = GetPixel(dc, x0, 8);
      // Rows 8 to 19 lie inside the panes' 5 to 22, which keeps the top and bottom edges out of
      // the count.
      for (int x = x0; x < x1; ++x)
        for (int y = 8; y < 20; ++y) n += GetPixel(dc, x, y) != ground;
      ReleaseDC(tray_, dc);
    });
    return n;
  }

  Session s_;
  // Declared after s_ because it is built from it, and so destroyed before it.
  HostTask host_{s_, kovguitest::ParentProc, win16_resources, win16_resources_size};
  HWND tray_ = 0;
};

TEST_F(Tray, TextsAreKeptPerPane) {
  char buffer[32] = "Ready";
  EXPECT_EQ(Set(5001, buffer), 1);
  strcpy(buffer, "reused");  // the tray keeps its own copy
  EXPECT_EQ(Set(5004, "06/15/1994 09:00"), 1);
  EXPECT_EQ(Get(5001), "Ready");
  EXPECT_EQ(Get(5004), "06/15/1994 09:00");
  EXPECT_EQ(Get(5002), "");
  EXPECT_EQ(Set(5001, nullptr), 1);  // null empties
  EXPECT_EQ(Get(5001), "");
  // A text that is too long is still accepted with 1, but cut to 256 characters.
  std::string longText(400, 'x');
  EXPECT_EQ(Set(5003, longText.c_str()), 1);
  EXPECT_EQ(Get(5003), std::string(256, 'x'));
}

TEST_F(Tray, UnknownPanesAndBadRecordsAreRefused) {
  EXPECT_EQ(Set(5005, "x"), -1);
  EXPECT_EQ(Get(5005), "<refused>");
  EXPECT_EQ(Send(KOVTRAY_GETTEXT, 5001, 0), FALSE);
  EXPECT_EQ(Add(Pane(5001, 1, 0, 10)), -1);  // the id is taken
  EXPECT_EQ(Send(KOVTRAY_ADDPANE, 0, 0), -1);
  // SetUp has taken four places, so this fills the tray to KOVTRAY_MAX_PANES and the add after it
  // finds no room.
  for (WORD id = 1; id <= KOVTRAY_MAX_PANES - 4; ++id) EXPECT_GE(Add(Pane(id, 2, 0, 1)), 0);
  EXPECT_EQ(Add(Pane(999, 2, 0, 1)), -1);
}

TEST_F(Tray, PanesAreDrawnWithTheirText) {
  Set(5002, "3 of 9");
  // Both ranges lie a few pixels inside their panes: 8 to 190 in 5001 (5 to 195), 208 to 262 in
  // 5002 (205 to 265).
  int empty = Ink(8, 190), other = Ink(208, 262);
  EXPECT_EQ(empty, 0);
  EXPECT_GT(other, 0);
  Set(5001, "Loading modules");
  EXPECT_GT(Ink(8, 190), 0);
  EXPECT_EQ(Ink(208, 262), other);  // the other pane keeps its text
  Set(5001, nullptr);
  EXPECT_EQ(Ink(8, 190), 0);
}

TEST_F(Tray, TheTrayComesAndGoesWithTheConsoleControls) {
  host_.Run([&] {
    // The window goes first, since a class cannot be unregistered while a window of it exists.
    DestroyWindow(tray_);
    EXPECT_TRUE(KovGuiUnregisterControls());
    WNDCLASS wc;
    EXPECT_FALSE(GetClassInfo(0, KOVGUI_TRAY_CLASS, &wc));
  });
}

// Pairs a menu id with a string id; no count is passed along, so the zero entry marks the end.
const KOVSTATUSENTRY table[] = {{1000, 800}, {1001, 801}, {1700, 870}, {1702, 999}, {}};

TEST_F(Tray, MenuHelpShowsTheTablesLineInThePane) {
  auto show = [&](WORD id, WORD flags, const KOVSTATUSENTRY* t = table, WORD pane = 5001) {
    BOOL r = FALSE;
    host_.Run([&] { r = KovGuiMenuHelpStatus(host_.instance(), tray_, pane, id, 0, flags, t); });
    return r;
  };
  struct Case {
    WORD id, flags;
    const char* line;
  } cases[] = {
      {1001, MF_HILITE, "Creates a new database"},
      {1700, MF_POPUP | MF_HILITE, "Get help and program information"},
      {1000, MF_POPUP | MF_HILITE,
       "Create open, save, export, print databases or quit Qorvin Administrator"},
      {1702, MF_HILITE, ""},  // its string is missing
      {1703, MF_HILITE, ""},  // not in the table
      {0, 0xFFFF, ""},        // the menu closed
  };
  for (const Case& c : cases) {
    // Without this reset, an empty line left by the case before could pass for a cleared pane.
    Set(5001, "stale");
    // The result is TRUE even when no help line is found; the pane is then emptied.
    EXPECT_TRUE(show(c.id, c.flags)) << c.id;
    EXPECT_EQ(Get(5001), c.line) << c.id;
  }
  Set(5001, "stale");
  EXPECT_TRUE(show(1001, MF_HILITE, nullptr));
  EXPECT_EQ(Get(5001), "");
  EXPECT_FALSE(show(1001, MF_HILITE, table, 5009));  // no such pane
  host_.Run([&] {
    EXPECT_FALSE(KovGuiMenuHelpStatus(host_.instance(), HWND(0x7FFF), 5001, 1001, 0, 0, table));
  });
}

}  // namespace
