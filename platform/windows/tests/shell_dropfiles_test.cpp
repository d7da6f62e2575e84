// Dropped files: which window hears the drop, what the drop block holds and
// how its reader bounds every name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "user_fixture.h"

using win16::testing::Session;

namespace {

// What the accepting window read from the last drop it got.
struct Heard {
  HWND hwnd = 0;
  int drops = 0;
  UINT count = 0;
  std::vector<std::string> names;
  std::vector<UINT> lengths;  // DragQueryFile with a null buffer
  POINT point{};
  BOOL inClient = FALSE;
};
Heard g_heard;

LRESULT DropProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DROPFILES) {
    HDROP drop = HDROP(wParam);
    g_heard.hwnd = hwnd;
    ++g_heard.drops;
    g_heard.count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
    g_heard.names.clear();
    g_heard.lengths.clear();
    for (UINT i = 0; i < g_heard.count; ++i) {
      char name[81];
      DragQueryFile(drop, i, name, sizeof(name));
      g_heard.names.push_back(name);
      g_heard.lengths.push_back(DragQueryFile(drop, i, nullptr, 0));
    }
    g_heard.inClient = DragQueryPoint(drop, &g_heard.point);
    DragFinish(drop);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A frame that accepts files, with a child and a grandchild, and a second
// top-level window that does not; the task runs its loop until WM_QUIT.
struct DropFixture : ::testing::Test {
  Session s;
  HTASK task = 0;
  HWND frame = 0, child = 0, grandchild = 0, other = 0;

  void SetUp() override {
    g_heard = Heard{};
    task = s.StartTask("DROP", "C:\\DROP.EXE", [this](HINSTANCE hi, HINSTANCE, char*, int) {
      usertest::RegisterLogClass(hi, "DropFrame", 0, 0, DropProc);
      frame = CreateWindow("DropFrame", "F", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0,
                           hi, nullptr);
      DragAcceptFiles(frame, TRUE);
      child = CreateWindow("DropFrame", "", WS_CHILD | WS_VISIBLE, 100, 50, 100, 60, frame, 0, hi,
                           nullptr);
      grandchild = CreateWindow("DropFrame", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, child, 0,
                                hi, nullptr);
      other = CreateWindow("DropFrame", "O", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 0, 100, 100, 0,
                           0, hi, nullptr);
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      return 0;
    });
    s.RunUntilIdle();
  }
  void TearDown() override {
    s.RunInTask(task, [] { PostQuitMessage(0); });
    s.RunUntilIdle();
  }
};

TEST_F(DropFixture, TheNearestAcceptingWindowHearsTheNamesInOrder) {
  ASSERT_TRUE(s.DropFiles(grandchild, {"C:\\DATA\\ONE.TXT", "c:\\data\\two.txt", "C:\\A.WB"}));
  s.RunUntilIdle();
  EXPECT_EQ(g_heard.drops, 1);
  EXPECT_EQ(g_heard.hwnd, frame);
  EXPECT_EQ(g_heard.count, 3u);
  EXPECT_EQ(g_heard.names,
            (std::vector<std::string>{"C:\\DATA\\ONE.TXT", "C:\\DATA\\TWO.TXT", "C:\\A.WB"}));
  EXPECT_EQ(g_heard.lengths, (std::vector<UINT>{15, 15, 7}));
  // The grandchild's middle, (20,20) in the frame's child at (100,50),
  // in the frame's client coordinates.
  EXPECT_EQ(g_heard.point.x, 120);
  EXPECT_EQ(g_heard.point.y, 70);
  EXPECT_TRUE(g_heard.inClient);
}

TEST_F(DropFixture, NamesComeInAnsi) {
  // e-acute is 0x82 in the OEM form of a DOS path and 0xE9 in ANSI.
  ASSERT_TRUE(s.DropFiles(frame, {"C:\\DATA\\CAF\x82.TXT"}));
  s.RunUntilIdle();
  ASSERT_EQ(g_heard.names.size(), 1u);
  EXPECT_EQ(g_heard.names[0], "C:\\DATA\\CAF\xC9.TXT");  // DOS upper case, then ANSI
}

TEST_F(DropFixture, NoDropWithoutAnAcceptingWindowOrWithABadPath) {
  EXPECT_FALSE(s.DropFiles(other, {"C:\\A.TXT"}));
  EXPECT_FALSE(s.DropFiles(frame, {}));
  EXPECT_FALSE(s.DropFiles(frame, {"Q:\\NODRIVE.TXT"}));
  EXPECT_FALSE(s.DropFiles(frame, {"C:\\OK.TXT", "C:\\..\\ABOVE.TXT"}));
  EXPECT_FALSE(s.DropFiles(0, {"C:\\A.TXT"}));
  s.RunInTask(task, [this] { DragAcceptFiles(frame, FALSE); });
  EXPECT_EQ(GetWindowLong(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
  EXPECT_FALSE(s.DropFiles(child, {"C:\\A.TXT"}));
  s.RunInTask(task, [this] { DragAcceptFiles(child, TRUE); });
  EXPECT_TRUE(s.DropFiles(grandchild, {"C:\\A.TXT"}));
  s.RunUntilIdle();
  EXPECT_EQ(g_heard.drops, 1);
  EXPECT_EQ(g_heard.hwnd, child);
}

// A drop block made by hand, as a hostile sender could post one.
HDROP Block(const std::string& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(bytes.size()));
  std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

std::string Header(WORD namesOffset, int16_t x = 3, int16_t y = 4, BOOL nonClient = FALSE) {
  DROPFILESHEADER h{namesOffset, {x, y}, nonClient};
  return std::string(reinterpret_cast<const char*>(&h), sizeof(h));
}

TEST(ShellDropBlock, ReadersAreBoundedByTheBlock) {
  Session s;
  usertest::InTask(s, "READ", [](HINSTANCE) {
    const std::string names = std::string("C:\\LONGNAME.TXT\0B\0\0", 20);
    HDROP drop = Block(Header(8) + names);
    char buf[8] = "junk";
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFile(drop, 0, buf, sizeof(buf)), 7u);  // cut to the buffer
    EXPECT_STREQ(buf, "C:\\LONG");
    EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), 15u);
    EXPECT_EQ(DragQueryFile(drop, 1, buf, sizeof(buf)), 1u);
    EXPECT_STREQ(buf, "B");
    EXPECT_EQ(DragQueryFile(drop, 2, buf, sizeof(buf)), 0u);
    EXPECT_EQ(DragQueryFile(drop, 0, buf, 0), 0u);
    POINT pt{};
    EXPECT_TRUE(DragQueryPoint(drop, &pt));
    EXPECT_EQ(pt.x, 3);
    EXPECT_EQ(pt.y, 4);
    DragFinish(drop);
    EXPECT_EQ(GlobalSize(drop), 0u);  // freed

    drop = Block(Header(8, 0, 0, TRUE) + "A\0\0");
    EXPECT_FALSE(DragQueryPoint(drop, &pt));  // outside the client area
    DragFinish(drop);

    // The last name runs to the block's end without its NUL: it ends there.
    drop = Block(Header(8) + "C:\\X" + std::string("\0C:\\UNENDED", 11));
    EXPECT_EQ(DragQueryFile(drop, 0xFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFile(drop, 1, nullptr, 0), 10u);
    DragFinish(drop);

    // No block, a block shorter than the header, names past the end.
    const HDROP bad[] = {0, Block("ab"), Block(Header(200) + "A\0\0"), Block(Header(2) + "A\0")};
    for (HDROP b : bad) {
      EXPECT_EQ(DragQueryFile(b, 0xFFFF, nullptr, 0), 0u);
      EXPECT_EQ(DragQueryFile(b, 0, buf, sizeof(buf)), 0u);
      pt = POINT{9, 9};
      EXPECT_FALSE(DragQueryPoint(b, &pt));
      EXPECT_EQ(pt.x, 0);
      if (b) DragFinish(b);
    }
  });
}

}  // namespace
