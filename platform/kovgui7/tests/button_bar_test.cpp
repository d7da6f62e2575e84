// The button bar with the editor's and the console's records: what each
// message answers, a click's WM_COMMAND, and a screenshot of both kinds in
// each style for a person to look at.
#include <filesystem>

#include "kovgui_fixture.h"

namespace {

using kovguitest::g_commands;
using kovguitest::HostTask;
using kovguitest::OnScreen;
using win16::testing::Session;

// The editor's TOOLBUTTON rows and the console's BUTTONRECORD rows.
KOVBUTTONRECORD Editor(WORD command, WORD image, const char* label) {
  return {command, 0x230, image, image, label, 0};
}
KOVBUTTONRECORD Console(WORD command, HBITMAP bitmap, const char* label) {
  return {command, 18, bitmap, 0, label, 0};
}
const KOVBUTTONRECORD kSeparator = {0, 8, 0, 0, nullptr, 0};

class ButtonBar : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.Run([this] {
      ASSERT_TRUE(KovGuiRegisterButtonBarClass());
      bar_ = CreateWindow(KOVGUI_BUTTONBAR_CLASS, "", WS_CHILD | WS_VISIBLE | WS_BORDER | 0x40, 0,
                          0, 480, 50, host_.parent(), HMENU(3), host_.instance(), nullptr);
    });
    ASSERT_NE(bar_, 0);
  }
  LRESULT Send(UINT msg, WPARAM w, LPARAM l) {
    LRESULT r = 0;
    host_.Run([&] { r = SendMessage(bar_, msg, w, l); });
    return r;
  }
  LRESULT Add(const KOVBUTTONRECORD& rec) {
    return Send(KOVBAR_ADDBUTTON, 0, reinterpret_cast<LPARAM>(&rec));
  }
  // Presses at (x, y) of the bar and releases at (x2, y2).
  void Click(int x, int y, int x2 = -1, int y2 = -1) {
    POINT down, up;
    host_.Run([&] {
      down = OnScreen(bar_, x, y);
      up = OnScreen(bar_, x2 < 0 ? x : x2, y2 < 0 ? y : y2);
    });
    s_.MouseDown(down.x, down.y);
    s_.MouseMove(up.x, up.y);
    s_.MouseUp(up.x, up.y);
    s_.RunUntilIdle();
  }
  Session s_;
  HostTask host_{s_};
  HWND bar_ = 0;
};

TEST_F(ButtonBar, AddsBothRecordKindsAndAnswersItsMessages) {
  EXPECT_EQ(Send(KOVBAR_CLEAR, 0, 0), 0);
  EXPECT_EQ(Add(Editor(4096, 128, "New")), 0);
  EXPECT_EQ(Add(kSeparator), 1);
  EXPECT_EQ(Add(Console(1005, 0, "Print")), 2);
  EXPECT_EQ(Send(KOVBAR_ADDBUTTON, 0, 0), -1);  // no record

  // Enabling by position and by command; a separator or a missing button is
  // not found.
  EXPECT_TRUE(Send(KOVBAR_ENABLEBUTTON, 0, 2));
  EXPECT_FALSE(Send(KOVBAR_ENABLEBUTTON, 0, 1));
  EXPECT_FALSE(Send(KOVBAR_ENABLEBUTTON, 0, 3));
  EXPECT_TRUE(Send(KOVBAR_ENABLECOMMAND, 1, 1005));
  EXPECT_FALSE(Send(KOVBAR_ENABLECOMMAND, 1, 4711));

  // Data attached by index is read back by the command the bar reports.
  EXPECT_TRUE(Send(KOVBAR_SETDATA, 2, MAKELPARAM(0x1234, 7)));
  EXPECT_FALSE(Send(KOVBAR_SETDATA, 1, 5));
  EXPECT_EQ(Send(KOVBAR_GETDATA, 1005, 0), MAKELPARAM(0x1234, 7));
  EXPECT_EQ(Send(KOVBAR_GETDATA, 4096, 0), 0);

  // The style word and the metric.
  EXPECT_EQ(Send(KOVBAR_GETSTYLE, 0, 0), KOVBAR_STYLE_PICTURE);
  EXPECT_EQ(Send(KOVBAR_SETSTYLE, 0x0300, 0), KOVBAR_STYLE_PICTURE);
  EXPECT_EQ(Send(KOVBAR_GETSTYLE, 0, 0), 0x0300);
  EXPECT_EQ(Send(KOVBAR_GETMETRIC, 0, 0), KOVBAR_DEFAULT_METRIC);
  Send(KOVBAR_SETMETRIC, 12, 0);
  EXPECT_EQ(Send(KOVBAR_GETMETRIC, 0, 0), 12);
  Send(KOVBAR_SETMETRIC, 0, 0);
  EXPECT_EQ(Send(KOVBAR_GETMETRIC, 0, 0), KOVBAR_DEFAULT_METRIC);
  EXPECT_TRUE(Send(KOVBAR_SETBUTTONSIZE, 1, MAKELPARAM(45, 20)));
  EXPECT_FALSE(Send(KOVBAR_SETBUTTONSIZE, 0, MAKELPARAM(0, 20)));

  // Clearing starts the positions again.
  Send(KOVBAR_CLEAR, 0, 0);
  EXPECT_EQ(Send(KOVBAR_GETDATA, 1005, 0), 0);
  EXPECT_EQ(Add(Console(1206, 0, "Chart")), 0);
}

TEST_F(ButtonBar, AClickSendsTheCommandWithTheBarAndSix) {
  Send(KOVBAR_SETBUTTONSIZE, 0, MAKELPARAM(40, 30));
  Add(Editor(4096, 128, "New"));  // x 2..42
  Add(kSeparator);                // 42..50
  Add(Console(1702, 0, "Help"));  // 50..90
  Add(Editor(4110, 72, "Exit"));  // 90..130
  Send(KOVBAR_ENABLECOMMAND, 0, 4110);

  struct Case {
    const char* what;
    int x, y, x2, y2;
    std::vector<WORD> commands;
  } cases[] = {
      {"first button", 20, 15, -1, -1, {4096}}, {"after the separator", 60, 15, -1, -1, {1702}},
      {"on the separator", 45, 15, -1, -1, {}}, {"released off the button", 20, 15, 70, 15, {}},
      {"disabled button", 110, 15, -1, -1, {}},
  };
  for (const Case& c : cases) {
    g_commands.clear();
    Click(c.x, c.y, c.x2, c.y2);
    std::vector<WORD> got;
    for (const auto& cmd : g_commands) {
      EXPECT_EQ(cmd.from, bar_) << c.what;
      EXPECT_EQ(cmd.code, KOVBAR_NOTIFY) << c.what;
      got.push_back(cmd.id);
    }
    EXPECT_EQ(got, c.commands) << c.what;
  }
}

// The editor's toolbar is exactly as thick as its buttons, border included.
TEST_F(ButtonBar, ABarNoThickerThanItsButtonsGivesThemItsWholeThickness) {
  Send(KOVBAR_SETBUTTONSIZE, 0, MAKELPARAM(40, 20));
  Add(Editor(4096, 128, "New"));
  for (bool vertical : {false, true}) {
    host_.Run([&] { MoveWindow(bar_, 0, 0, vertical ? 40 : 480, vertical ? 200 : 20, TRUE); });
    RECT rc{};
    host_.Run([&] { GetClientRect(bar_, &rc); });
    const int thickness = vertical ? 38 : 18;
    ASSERT_EQ(vertical ? rc.right : rc.bottom, thickness);
    // The first and last pixel across the bar belong to the button.
    for (int at : {0, thickness - 1}) {
      g_commands.clear();
      Click(vertical ? at : 20, vertical ? 10 : at);
      ASSERT_EQ(g_commands.size(), 1u) << vertical << " " << at;
      EXPECT_EQ(g_commands[0].id, 4096);
    }
  }
}

TEST_F(ButtonBar, LabelsAreCopiedAndShownWithoutMnemonics) {
  // The console writes every module's label into one buffer; each button
  // must keep its own.
  char buffer[256] = "Jobs";
  Add(Console(1, 0, buffer));
  lstrcpy(buffer, "Queues");
  Add(Console(2, 0, buffer));
  lstrcpy(buffer, "xxxxxxxx");
  Add(Console(3, 0, "&Print"));
  Add(Console(4, 0, "Print"));
  Send(KOVBAR_SETSTYLE, KOVBAR_STYLE_TEXT, 0);
  Send(KOVBAR_SETBUTTONSIZE, 0, MAKELPARAM(60, 20));
  host_.Run([&] { UpdateWindow(bar_); });
  // Pixels of button a that differ from those of button b.
  auto differing = [&](int a, int b) {
    int n = 0;
    host_.Run([&] {
      HDC dc = GetDC(bar_);
      for (int x = 4; x < 58; ++x)
        for (int y = 4; y < 18; ++y)
          n += GetPixel(dc, 2 + 60 * a + x, y) != GetPixel(dc, 2 + 60 * b + x, y);
      ReleaseDC(bar_, dc);
    });
    return n;
  };
  EXPECT_GT(differing(0, 1), 0);
  EXPECT_EQ(differing(2, 3), 0);
}

TEST_F(ButtonBar, ScreenshotOfBothRecordKindsInEachStyle) {
  HBITMAP bitmap = 0;
  host_.Run([&] {
    MoveWindow(bar_, 0, 0, 480, 160, TRUE);
    HDC screen = GetDC(0);
    bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bitmap);
    RECT all = {0, 0, 16, 16}, inner = {3, 3, 13, 13};
    FillRect(mem, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    FillRect(mem, &inner, HBRUSH(GetStockObject(BLACK_BRUSH)));
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(0, screen);
  });
  ASSERT_NE(bitmap, 0);
  Send(KOVBAR_SETBUTTONSIZE, 1, MAKELPARAM(45, 44));
  Send(KOVBAR_SETSTYLE, KOVBAR_STYLE_TEXT | KOVBAR_STYLE_PICTURE, 0);
  for (WORD image : {128, 132, 156, 22, 138}) Add(Editor(4096 + image, image, "Edit"));
  Add(kSeparator);
  Add(Console(1005, bitmap, "Print"));
  Add(Console(1206, bitmap, "Chart"));
  Send(KOVBAR_ENABLEBUTTON, 0, 1);
  namespace fs = std::filesystem;
  fs::path dir = fs::path(WIN16_MODULE_DIR).parent_path() / "screenshots";
  fs::create_directories(dir);
  const std::pair<WORD, const char*> styles[] = {{KOVBAR_STYLE_TEXT | KOVBAR_STYLE_PICTURE, "both"},
                                                 {KOVBAR_STYLE_PICTURE, "pictures"},
                                                 {KOVBAR_STYLE_TEXT, "text"}};
  for (auto [style, name] : styles) {
    Send(KOVBAR_SETSTYLE, style, 0);
    host_.Run([&] { UpdateWindow(bar_); });
    fs::path shot = dir / (std::string("kovgui7_button_bar_") + name + ".png");
    EXPECT_TRUE(s_.Screenshot(shot.string(), bar_)) << name;
    EXPECT_GT(fs::file_size(shot), 0u) << name;
  }
  host_.Run([&] { DeleteObject(bitmap); });
}

}  // namespace
