// The broadcast to table windows: every table below a window, however
// deep, and nothing else.
#include "kovgui_fixture.h"

namespace {

using kovguitest::HostTask;
using win16::testing::Session;

// Sent where only the broadcast's returned count is checked; what a table does with it is not
// looked at.
constexpr UINT kProbe = WM_USER + 700;

// Hands back 0 when the window cannot be created; the test checks all its handles at once before
// it goes on.
HWND Child(const char* cls, HWND parent, HINSTANCE instance) {
  return CreateWindow(cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, parent, 0, instance, nullptr);
}

TEST(TableBroadcast, ReachesEveryTableBelowTheWindowAndNoOther) {
  Session s;
  HostTask host(s);
  host.Run([&] {
    ASSERT_TRUE(KovGuiRegisterControls());
    HINSTANCE inst = host.instance();
    HWND direct = Child(KOVGUI_TABLEWINDOW_CLASS, host.parent(), inst);
    HWND frame = Child("STATIC", host.parent(), inst);
    // Two plain windows deep, so a broadcast that looked only at direct children would miss the
    // table below it.
    HWND inner = Child("STATIC", frame, inst);
    HWND nested = Child(KOVGUI_TABLEWINDOW_CLASS, inner, inst);
    HWND button = Child("BUTTON", host.parent(), inst);
    HWND elsewhere = CreateWindow("KovHostParent", "Other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0,
                                  0, inst, nullptr);
    HWND outside = Child(KOVGUI_TABLEWINDOW_CLASS, elsewhere, inst);
    for (HWND w : {direct, frame, inner, nested, button, elsewhere, outside}) ASSERT_NE(w, 0);

    const DWORD styles = 0x00C80000;
    // The two are direct and nested; frame, inner and button lie below the parent as well but are
    // not counted.
    EXPECT_EQ(KovGuiBroadcastToTables(host.parent(), QGTBL_MSG_SETSTYLES, 0, LPARAM(styles)), 2);
    struct Expect {
      HWND table;
      // The styles read back show who got the message: outside is of the same class but hangs
      // below another top-level window, so it stays at 0.
      DWORD styles;
    } expected[] = {{direct, styles}, {nested, styles}, {outside, 0}};
    for (const Expect& e : expected) {
      KOVTABLELOOK look = {};
      ASSERT_TRUE(KovGuiTableGetLook(e.table, &look));
      EXPECT_EQ(look.styles, e.styles);
    }
    // The window itself is not one of those below it; nothing is below a
    // window that is gone.
    EXPECT_EQ(KovGuiBroadcastToTables(direct, kProbe, 0, 0), 0);
    // Started from frame, the walk passes inner and finds nested alone; direct is a sibling of
    // frame.
    EXPECT_EQ(KovGuiBroadcastToTables(frame, kProbe, 0, 0), 1);
    DestroyWindow(elsewhere);
    EXPECT_EQ(KovGuiBroadcastToTables(elsewhere, kProbe, 0, 0), 0);
  });
}

}  // namespace
