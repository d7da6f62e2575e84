// Long properties: pointer-sized values kept per window and name, and
// dropped with their window.
#include <string>

#include "kovgui_fixture.h"

namespace {

using kovguitest::HostTask;
using win16::testing::Session;

constexpr const char* kSaved = "QCONAPI::StatusInfoSaved";

TEST(KovGuiLongProps, ValuesAreKeptPerWindowAndName) {
  Session s;
  HostTask host(s);
  host.Run([&] {
    HWND a = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 5, 5, host.parent(), 0, 0, nullptr);
    HWND b = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 5, 5, host.parent(), 0, 0, nullptr);
    static int record;  // a native pointer does not fit 32 bits
    LPARAM pointer = LPARAM(&record);
    EXPECT_TRUE(KovGuiSetLongProp(a, kSaved, pointer));
    EXPECT_TRUE(KovGuiSetLongProp(b, kSaved, 7));
    EXPECT_TRUE(KovGuiSetLongProp(a, "Other", 9));
    EXPECT_EQ(KovGuiGetLongProp(a, kSaved), pointer);
    EXPECT_EQ(KovGuiGetLongProp(a, "qconapi::statusinfosaved"), pointer);  // any case
    EXPECT_EQ(KovGuiGetLongProp(b, kSaved), 7);
    EXPECT_EQ(KovGuiGetLongProp(a, "Other"), 9);
    EXPECT_EQ(KovGuiGetLongProp(b, "Other"), 0);
    EXPECT_TRUE(KovGuiSetLongProp(b, kSaved, 8));  // replaced
    EXPECT_EQ(KovGuiRemoveLongProp(b, kSaved), 8);
    EXPECT_EQ(KovGuiGetLongProp(b, kSaved), 0);
    EXPECT_EQ(KovGuiRemoveLongProp(b, kSaved), 0);
    EXPECT_EQ(KovGuiGetLongProp(a, kSaved), pointer);

    // Refused: no window, no name, a name too long.
    EXPECT_FALSE(KovGuiSetLongProp(HWND(0x7FFF), kSaved, 1));
    EXPECT_FALSE(KovGuiSetLongProp(a, nullptr, 1));
    EXPECT_FALSE(KovGuiSetLongProp(a, "", 1));
    EXPECT_FALSE(KovGuiSetLongProp(a, std::string(201, 'N').c_str(), 1));
    EXPECT_EQ(KovGuiGetLongProp(a, nullptr), 0);

    // A destroyed window's values go with it.
    DestroyWindow(a);
    EXPECT_EQ(KovGuiGetLongProp(a, kSaved), 0);
    EXPECT_EQ(KovGuiRemoveLongProp(a, "Other"), 0);
    DestroyWindow(b);
  });
}

}  // namespace
