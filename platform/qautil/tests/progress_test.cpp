// QAUTIL's progress meter, driven by a caller's loop in a task, and the
// centering of windows.
#include <gtest/gtest.h>

#include "qautil.h"
#include "task_window.h"
#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;

// The owner: a caller's loop that lets messages through runs from its
// window procedure (Command), not inside Run.
class Owner : public qautiltest::TaskWindow {
 public:
  explicit Owner(Session& s) : TaskWindow(s, "OWNER", "QaOwner", {100, 80, 500, 380}) {}
};

POINT Centre(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return POINT{int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)};
}

TEST(QAutilProgress, ShowsTextBarAndCancelCenteredOnItsDisabledOwner) {
  Session s;
  Owner o(s);
  HWND meter = 0;
  o.Run([&] {
    meter =
        QAutilProgressOpen(o.window, "Creating backup copy of C:\\DATA\\A.DB", 1000, COLOR_WINDOW);
  });
  ASSERT_NE(meter, 0);
  o.Command([&] {
    EXPECT_TRUE(IsWindowVisible(meter));
    EXPECT_EQ(GetWindow(meter, GW_OWNER), o.window);
    EXPECT_FALSE(IsWindowEnabled(o.window));
    POINT a = Centre(meter), b = Centre(o.window);
    EXPECT_LE(abs(a.x - b.x), 1);
    EXPECT_LE(abs(a.y - b.y), 1);
    char text[80] = "";
    GetWindowText(GetDlgItem(meter, 100), text, sizeof text);
    EXPECT_STREQ(text, "Creating backup copy of C:\\DATA\\A.DB");
    GetWindowText(GetDlgItem(meter, IDCANCEL), text, sizeof text);
    EXPECT_STREQ(text, "Cancel");

    // Half done: the bar's left half is filled, its right half and the rest
    // of the window show the background colour given.
    EXPECT_TRUE(QAutilProgressUpdate(meter, 500));
    RECT client;
    GetClientRect(meter, &client);
    HDC dc = GetDC(meter);
    int y = 50 + 10;
    EXPECT_EQ(GetPixel(dc, 20, y), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetPixel(dc, client.right - 20, y), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(GetPixel(dc, 3, client.bottom - 3), GetSysColor(COLOR_WINDOW));
    // Past the full scale it stays full.
    EXPECT_TRUE(QAutilProgressUpdate(meter, 5000));
    EXPECT_EQ(GetPixel(dc, client.right - 20, y), GetSysColor(COLOR_HIGHLIGHT));
    ReleaseDC(meter, dc);

    QAutilProgressClose(meter);
    EXPECT_FALSE(IsWindow(meter));
    EXPECT_TRUE(IsWindowEnabled(o.window));
    EXPECT_FALSE(QAutilProgressUpdate(meter, 1));     // closed
    EXPECT_FALSE(QAutilProgressUpdate(o.window, 1));  // not a meter
    EXPECT_EQ(QAutilProgressOpen(HWND(0x7FF0), "x", 1, COLOR_WINDOW), 0);
  });
}

// The user cancels after the third block, with the mouse or the keyboard
// (the meter holds the focus on its Cancel button); the input waits in the
// queue until the next update lets it through.
TEST(QAutilProgress, CancelPressedDuringTheCallersLoopStopsIt) {
  struct Case {
    const char* how;
    UINT down, up;  // posted to the focus, or to Cancel for a click
    WPARAM key;
  } cases[] = {
      {"click", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
      {"Escape", WM_KEYDOWN, WM_KEYUP, VK_ESCAPE},
      {"Enter", WM_KEYDOWN, WM_KEYUP, VK_RETURN},
      {"Space", WM_KEYDOWN, WM_KEYUP, VK_SPACE},
  };
  Session s;
  Owner o(s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    int updates = 0;
    bool later = true;
    o.Command([&] {
      HWND meter = QAutilProgressOpen(o.window, "Copying", 4096 * 10, COLOR_WINDOW);
      HWND cancel = GetDlgItem(meter, IDCANCEL);
      EXPECT_EQ(GetFocus(), cancel);
      for (DWORD done = 4096; done <= 4096 * 10; done += 4096) {
        if (!QAutilProgressUpdate(meter, done)) break;
        if (++updates != 3) continue;
        if (c.down == WM_LBUTTONDOWN) {
          PostMessage(cancel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
          PostMessage(cancel, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        } else {
          PostMessage(GetFocus(), c.down, c.key, 1);
          PostMessage(GetFocus(), c.up, c.key, 0xC0000001);
        }
      }
      later = QAutilProgressUpdate(meter, 4096 * 10);  // cancelled stays cancelled
      QAutilProgressClose(meter);
    });
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(later);
  }
}

TEST(QAutilProgress, TheTestControlCancelsAtTheChosenUpdate) {
  Session s;
  Owner o(s);
  o.Command([&] {
    HWND meter = QAutilProgressOpen(o.window, "Copying", 10, COLOR_WINDOW);
    QAutilProgressCancelAtUpdate(3);
    EXPECT_TRUE(QAutilProgressUpdate(meter, 1));
    EXPECT_TRUE(QAutilProgressUpdate(meter, 2));
    EXPECT_FALSE(QAutilProgressUpdate(meter, 3));
    QAutilProgressClose(meter);

    meter = QAutilProgressOpen(o.window, "Copying", 10, COLOR_WINDOW);
    QAutilProgressCancelAtUpdate(1);
    QAutilProgressCancelAtUpdate(-1);  // cleared
    for (DWORD i = 1; i <= 10; ++i) EXPECT_TRUE(QAutilProgressUpdate(meter, i)) << i;
    QAutilProgressClose(meter);
  });
}

TEST(QAutilCenterWindow, CentersOnTheWindowGivenOrTheScreenAndStaysOnIt) {
  Session s;
  Owner o(s);
  o.Run([&] {
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    HWND w = CreateWindow("QaOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, o.window, 0,
                          HINSTANCE(GetWindowWord(o.window, GWW_HINSTANCE)), nullptr);
    struct Case {
      const char* name;
      RECT over;  // where the window to center on lies; empty: the screen
      int x, y;   // where the centered window's top left must land
    } cases[] = {
        {"inside", {100, 80, 500, 380}, 200, 180},
        {"the screen", {0, 0, 0, 0}, (sw - 200) / 2, (sh - 100) / 2},
        {"past the right and bottom edges",
         {int16_t(sw - 100), int16_t(sh - 50), int16_t(sw + 300), int16_t(sh + 250)},
         sw - 200,
         sh - 100},
        {"past the left and top edges", {-300, -200, 100, 60}, 0, 0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      HWND over = 0;
      if (c.over.right > c.over.left) {
        over = o.window;
        MoveWindow(over, c.over.left, c.over.top, c.over.right - c.over.left,
                   c.over.bottom - c.over.top, TRUE);
      }
      EXPECT_TRUE(QAutilCenterWindow(w, over));
      RECT r;
      GetWindowRect(w, &r);
      EXPECT_EQ(r.left, c.x);
      EXPECT_EQ(r.top, c.y);
      EXPECT_EQ(r.right - r.left, 200);  // size kept
    }
    EXPECT_FALSE(QAutilCenterWindow(HWND(0x7FF0), 0));
    EXPECT_FALSE(QAutilCenterWindow(w, HWND(0x7FF0)));
    DestroyWindow(w);
  });
}

}  // namespace
