// The class names the callers create, and the counted registration of the
// console's controls shared with the single-class calls.
#include "kovgui_fixture.h"
#include "win16/faults.h"

namespace {

using kovguitest::InTask;
using win16::testing::Session;

bool Registered(const char* name) {
  WNDCLASS wc;
  return GetClassInfo(0, name, &wc) != 0;
}

TEST(KovGuiClasses, SingleCallsRegisterTheNamesCallersCreate) {
  Session s;
  InTask(s, [](HINSTANCE) {
    EXPECT_TRUE(KovGuiRegisterStatusBarClass());
    EXPECT_TRUE(KovGuiRegisterButtonBarClass());
    EXPECT_TRUE(KovGuiRegisterTunnelControls());
    EXPECT_TRUE(KovGuiRegisterTunnelControls());  // a repeat succeeds
    for (const char* name :
         {"QGStatus:7:WIN", "QGButtonBar:7:WIN", "QGTunnelButton:7:WIN", "QGTunnelTunneler:7:WIN"})
      EXPECT_TRUE(Registered(name)) << name;
    for (const char* name : {"QGStatusBar:7:WIN", "QGTunnel:7:WIN", "QGTunnelFrame:7:WIN"})
      EXPECT_FALSE(Registered(name)) << name;
  });
  // The classes outlive the task that asked for them.
  InTask(s, [](HINSTANCE inst) {
    HWND w = CreateWindow("QGStatus:7:WIN", "", WS_POPUP, 0, 0, 10, 10, 0, 0, inst, nullptr);
    EXPECT_NE(w, 0);
    DestroyWindow(w);
  });
}

TEST(KovGuiClasses, ControlsStayUntilTheLastUserUnregisters) {
  Session s;
  // Two consoles in two tasks; the first to leave must not take the
  // classes from the second.
  InTask(s, [](HINSTANCE) { EXPECT_TRUE(KovGuiRegisterControls()); });
  InTask(s, [](HINSTANCE) { EXPECT_TRUE(KovGuiRegisterControls()); });
  InTask(s, [](HINSTANCE inst) {
    EXPECT_TRUE(KovGuiUnregisterControls());
    EXPECT_TRUE(Registered(KOVGUI_BUTTONBAR_CLASS));
    EXPECT_TRUE(Registered(KOVGUI_TUNNELBUTTON_CLASS));
    HWND bar =
        CreateWindow(KOVGUI_BUTTONBAR_CLASS, "", WS_POPUP, 0, 0, 50, 20, 0, 0, inst, nullptr);
    EXPECT_NE(bar, 0);
    DestroyWindow(bar);
    EXPECT_TRUE(KovGuiUnregisterControls());
    EXPECT_FALSE(Registered(KOVGUI_BUTTONBAR_CLASS));
    EXPECT_FALSE(Registered(KOVGUI_TUNNELBUTTON_CLASS));
    EXPECT_FALSE(KovGuiUnregisterControls());  // no user left
  });
}

TEST(KovGuiClasses, OneRegistrationPerClassSharedWithTheSingleCalls) {
  Session s;
  InTask(s, [](HINSTANCE inst) {
    // The editor keeps the button bar; the console's last unregistration
    // takes only the tunnel button.
    ASSERT_TRUE(KovGuiRegisterControls());
    ASSERT_TRUE(KovGuiRegisterButtonBarClass());
    ASSERT_TRUE(KovGuiUnregisterControls());
    EXPECT_TRUE(Registered(KOVGUI_BUTTONBAR_CLASS));
    EXPECT_FALSE(Registered(KOVGUI_TUNNELBUTTON_CLASS));

    // A class whose window still exists stays, and is used again.
    ASSERT_TRUE(KovGuiRegisterControls());
    HWND t =
        CreateWindow(KOVGUI_TUNNELBUTTON_CLASS, "", WS_POPUP, 0, 0, 80, 20, 0, 0, inst, nullptr);
    ASSERT_NE(t, 0);
    ASSERT_TRUE(KovGuiUnregisterControls());
    EXPECT_TRUE(Registered(KOVGUI_TUNNELBUTTON_CLASS));
    EXPECT_TRUE(KovGuiRegisterControls());
    DestroyWindow(t);
    EXPECT_TRUE(KovGuiUnregisterControls());
    EXPECT_FALSE(Registered(KOVGUI_TUNNELBUTTON_CLASS));
  });
}

TEST(KovGuiClasses, AFailedRegistrationCountsNoUserAndLeavesNothing) {
  Session s;
  InTask(s, [](HINSTANCE) {
    win16::InjectFailure("RegisterClass", 2);  // the second class
    EXPECT_FALSE(KovGuiRegisterControls());
    EXPECT_FALSE(Registered(KOVGUI_BUTTONBAR_CLASS));
    EXPECT_FALSE(Registered(KOVGUI_TUNNELBUTTON_CLASS));
    EXPECT_FALSE(KovGuiUnregisterControls());
    EXPECT_TRUE(KovGuiRegisterControls());
    EXPECT_TRUE(Registered(KOVGUI_TUNNELBUTTON_CLASS));
  });
}

}  // namespace
