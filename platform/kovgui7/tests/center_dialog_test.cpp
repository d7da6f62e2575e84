// KovGuiCenterDialog over an owner, over the screen, and kept on it.
#include "kovgui_fixture.h"

namespace {

using kovguitest::InTask;
using win16::testing::Session;

TEST(KovGuiCenterDialog, OverTheOwnerOrTheScreen) {
  Session s;
  InTask(s, [](HINSTANCE inst) {
    struct Case {
      const char* what;
      RECT owner;  // left, top, right, bottom; empty: no owner
      bool iconic;
      int wantX, wantY;  // the dialog's new top left (it is 100 x 50)
    } cases[] = {
        {"over the owner", {20, 20, 520, 320}, false, 220, 145},
        {"no owner: the screen", {0, 0, 0, 0}, false, 270, 215},
        {"iconic owner: the screen", {20, 20, 520, 320}, true, 270, 215},
        {"kept on the screen", {560, 440, 640, 480}, false, 540, 430},
    };
    for (const Case& c : cases) {
      HWND owner = 0;
      if (c.owner.right) {
        owner = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, c.owner.left, c.owner.top,
                             c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, 0, 0, inst,
                             nullptr);
        if (c.iconic) ShowWindow(owner, SW_MINIMIZE);
      }
      HWND dlg = CreateWindow("STATIC", "", WS_POPUP, 3, 4, 100, 50, owner, 0, inst, nullptr);
      EXPECT_TRUE(KovGuiCenterDialog(dlg, 0)) << c.what;
      RECT r;
      GetWindowRect(dlg, &r);
      EXPECT_EQ(int(r.left), c.wantX) << c.what;
      EXPECT_EQ(int(r.top), c.wantY) << c.what;
      EXPECT_EQ(r.right - r.left, 100) << c.what;
      DestroyWindow(dlg);
      if (owner) DestroyWindow(owner);
    }
    // A child (a page of a sheet) stays where its parent put it.
    HWND parent = CreateWindow("STATIC", "", WS_POPUP, 10, 10, 300, 200, 0, 0, inst, nullptr);
    HWND child = CreateWindow("STATIC", "", WS_CHILD, 5, 6, 50, 20, parent, 0, inst, nullptr);
    EXPECT_TRUE(KovGuiCenterDialog(child, 0));
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(int(r.left), 15);
    EXPECT_EQ(int(r.top), 16);
    DestroyWindow(parent);
    EXPECT_FALSE(KovGuiCenterDialog(child, 0));
  });
}

}  // namespace
