// The owning window: up from a control to its dialog or top-level window,
// stopping at a captioned child; 0 means the active window.
#include "run_fixture.h"

using namespace rtest;

namespace {

TEST(RuntimeWindowOwning, UpToTheWindowThatHoldsIt) {
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE hi) {
    HWND top = CreateWindow("STATIC", "Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0,
                            hi, nullptr);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a test for any one of its bits would
    // take this pane for a captioned window and stop there; both bits have to be set.
    HWND pane =
        CreateWindow("STATIC", "", WS_CHILD | WS_BORDER, 0, 0, 200, 100, top, 0, hi, nullptr);
    HWND edit = CreateWindow("EDIT", "", WS_CHILD, 0, 0, 50, 20, pane, 0, hi, nullptr);
    HWND captioned =
        CreateWindow("STATIC", "Inner", WS_CHILD | WS_CAPTION, 0, 0, 100, 80, top, 0, hi, nullptr);
    HWND inner = CreateWindow("EDIT", "", WS_CHILD, 0, 0, 50, 20, captioned, 0, hi, nullptr);
    SetActiveWindow(top);

    EXPECT_TRUE(IsOwningWindow(top));
    EXPECT_FALSE(IsOwningWindow(pane)) << "a border alone is no caption";
    EXPECT_TRUE(IsOwningWindow(captioned));
    EXPECT_EQ(FindOwningDialog(edit), top);
    EXPECT_EQ(FindOwningDialog(pane), top);
    EXPECT_EQ(FindOwningDialog(inner), captioned);
    EXPECT_EQ(FindOwningDialog(top), top);
    EXPECT_EQ(FindOwningDialog(0), GetActiveWindow());
    // Destroying top takes its children with it, so edit is now a stale handle. It has to give 0
    // and not the active window, which is the answer to a handle of 0.
    DestroyWindow(top);
    EXPECT_EQ(FindOwningDialog(edit), HWND(0)) << "a window that is gone";
  });
}

}  // namespace
