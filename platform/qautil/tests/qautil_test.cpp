// QAUTIL: window data kept apart on two windows and dropped with its window,
// and the list calls measuring through the owner and setting the extent.
#include "qautil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;

// What a window saw of its own data while it was being destroyed.
LPARAM g_atDestroy = -1;
// The owner's view of the measuring requests it got.
std::vector<MEASUREITEMSTRUCT> g_measured;

LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      g_atDestroy = QAutilGetWindowData(h);
      return 0;
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      g_measured.push_back(*mi);
      // An item request (CtlType -1) gets a width from the item's data; the
      // list's own height request only a height.
      if (mi->CtlType == UINT(-1))
        mi->itemWidth = UINT(mi->itemData * 3);
      else
        mi->itemHeight = 12;
      return TRUE;
    }
    default:
      return DefWindowProc(h, msg, wParam, lParam);
  }
}

class QAutil : public ::testing::Test {
 protected:
  void SetUp() override {
    g_atDestroy = -1;
    g_measured.clear();
    task_ = s_.StartTask("QATEST", "C:\\QATEST.EXE", [this](HINSTANCE inst, HINSTANCE, char*, int) {
      WNDCLASS wc{};
      wc.lpfnWndProc = OwnerProc;
      wc.hInstance = inst;
      wc.lpszClassName = "QaOwner";
      RegisterClass(&wc);
      inst_ = inst;
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      return 0;
    });
    s_.RunUntilIdle();
  }
  void TearDown() override { EXPECT_TRUE(s_.Failures().empty()); }
  void In(const std::function<void()>& fn) { s_.RunInTask(task_, fn); }
  HWND Window(HWND parent = 0) {
    HWND w = 0;
    In([&] {
      w = CreateWindow("QaOwner", "", parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW, 0, 0,
                       200, 150, parent, 0, inst_, nullptr);
    });
    return w;
  }

  Session s_;
  HTASK task_ = 0;
  HINSTANCE inst_ = 0;
};

TEST_F(QAutil, WindowDataIsKeptPerWindowAndGoesWithIt) {
  HWND a = Window(), b = Window();
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  int recordA = 0, recordB = 0;
  const LPARAM pa = LPARAM(&recordA), pb = LPARAM(&recordB);
  In([&] {
    EXPECT_EQ(QAutilGetWindowData(a), 0);  // none yet
    EXPECT_TRUE(QAutilSetWindowData(a, pa));
    EXPECT_TRUE(QAutilSetWindowData(b, pb));
    EXPECT_EQ(QAutilGetWindowData(a), pa);
    EXPECT_EQ(QAutilGetWindowData(b), pb);

    EXPECT_TRUE(QAutilSetWindowData(a, pb));  // replaced
    EXPECT_EQ(QAutilGetWindowData(a), pb);
    EXPECT_EQ(QAutilRemoveWindowData(a), pb);
    EXPECT_EQ(QAutilGetWindowData(a), 0);
    EXPECT_EQ(QAutilRemoveWindowData(a), 0);  // nothing left to detach
    EXPECT_EQ(QAutilGetWindowData(b), pb);    // the other window keeps its own

    // A handle that names no window keeps nothing.
    HWND gone = 0x7FF0;
    EXPECT_FALSE(QAutilSetWindowData(gone, pa));
    EXPECT_EQ(QAutilGetWindowData(gone), 0);

    // Destroyed: readable during WM_DESTROY, gone afterwards.
    DestroyWindow(b);
    EXPECT_EQ(g_atDestroy, pb);
    EXPECT_EQ(QAutilGetWindowData(b), 0);
    EXPECT_EQ(QAutilRemoveWindowData(b), 0);
    EXPECT_EQ(recordB, 0);  // what it pointed to is the caller's
    DestroyWindow(a);
  });
}

TEST_F(QAutil, ListItemsAreMeasuredByTheOwnerAndSetTheExtent) {
  HWND owner = Window();
  HWND list = 0, plain = 0;
  In([&] {
    list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | LBS_OWNERDRAWFIXED, 0,
                        0, 100, 80, owner, HMENU(123), inst_, nullptr);
    plain = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE, 0, 90, 100, 40, owner, HMENU(124),
                         inst_, nullptr);
    for (LPARAM d : {10, 70, 40}) SendMessage(list, LB_ADDSTRING, 0, d);
  });
  ASSERT_NE(list, 0);
  g_measured.clear();

  UINT widest = 0;
  In([&] {
    for (int16_t i = 0; i < 3; ++i) widest = std::max(widest, QAutilListMeasureItem(list, i));
  });
  EXPECT_EQ(widest, 210u);
  ASSERT_EQ(g_measured.size(), 3u);
  const MEASUREITEMSTRUCT& second = g_measured[1];
  EXPECT_EQ(second.CtlType, 0xFFFFu);
  EXPECT_EQ(second.CtlID, 123u);
  EXPECT_EQ(second.itemID, 1u);
  EXPECT_EQ(second.itemData, 70);
  EXPECT_EQ(second.itemHeight, 12u);  // the list's item height

  // Nothing to measure: no request goes out.
  g_measured.clear();
  In([&] {
    EXPECT_EQ(QAutilListMeasureItem(list, 3), 0u);
    EXPECT_EQ(QAutilListMeasureItem(list, -1), 0u);
    EXPECT_EQ(QAutilListMeasureItem(0x7FF0, 0), 0u);
  });
  EXPECT_TRUE(g_measured.empty());

  In([&] {
    EXPECT_TRUE(QAutilListSetExtent(list, int16_t(widest), 1));
    EXPECT_EQ(SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0), 210);
    // The list now scrolls across its widest item.
    RECT client;
    GetClientRect(list, &client);
    int16_t mn = 0, mx = 0;
    GetScrollRange(list, SB_HORZ, &mn, &mx);
    EXPECT_EQ(mx, 210 - client.right);

    EXPECT_TRUE(QAutilListSetExtent(plain, -5, 0));
    EXPECT_EQ(SendMessage(plain, LB_GETHORIZONTALEXTENT, 0, 0), 0);
    EXPECT_FALSE(QAutilListSetExtent(0x7FF0, 10, 1));
  });
}

}  // namespace
