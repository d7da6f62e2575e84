// Window classes: registration rules per module and session, class info,
// class extra bytes and the cleanup when a module's last instance ends.
#include <cstring>

#include "user_fixture.h"

using namespace usertest;
using win16::testing::Session;

namespace {

// Behaves like the default procedure. It exists to have another address than LogProc, so that
// class info shows which of two registrations was found.
LRESULT OtherProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(UserClass, SameModuleTwiceFailsOtherModuleMaySucceed) {
  Session s;
  // ALPHA stays alive (waiting for messages) while BETA runs.
  s.StartTask("ALPHA", "C:\\ALPHA.EXE", [](HINSTANCE hi, HINSTANCE, char*, int) {
    EXPECT_NE(RegisterLogClass(hi, "Doc"), 0);
    EXPECT_EQ(RegisterLogClass(hi, "DOC"), 0) << "names compare without case";
    // The two names differ in the case of an accented letter, E9 against C9 in the ANSI set, which
    // an ASCII-only comparison would take as different.
    EXPECT_NE(RegisterLogClass(hi, "Caf\xE9"), 0);
    EXPECT_EQ(RegisterLogClass(hi, "CAF\xC9"), 0) << "ANSI letters too";
    EXPECT_NE(RegisterLogClass(hi, "Shared", 0, 0, LogProc, CS_GLOBALCLASS), 0);
    MSG m;
    // Blocks for as long as no message comes. If ALPHA ended here, its classes would go with it
    // and BETA could register "Shared".
    GetMessage(&m, 0, 0, 0);
    return 0;
  });
  // Lets ALPHA get as far as its wait, so that its classes exist before BETA starts.
  s.RunUntilIdle();
  // A second module registers its own local "Doc" but not a second
  // global "Shared".
  InTask(s, "BETA", [](HINSTANCE hi) {
    EXPECT_NE(RegisterLogClass(hi, "Doc", 0, 0, OtherProc), 0);
    // A global name is taken for the whole session, while a local one is taken just within its
    // module.
    EXPECT_EQ(RegisterLogClass(hi, "Shared", 0, 0, OtherProc, CS_GLOBALCLASS), 0);
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(hi, "Doc", &wc));
    EXPECT_EQ(wc.lpfnWndProc, OtherProc) << "a local class wins over another module's";
    ASSERT_TRUE(GetClassInfo(hi, "shared", &wc));
    EXPECT_EQ(wc.lpfnWndProc, LogProc) << "global classes are seen from every module";
    EXPECT_TRUE(GetClassInfo(hi, "MDICLIENT", &wc)) << "system class";
    EXPECT_EQ(wc.hInstance, 0);
  });
}

TEST(UserClass, ClassInfoAndClassWordsRoundTrip) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = LogProc;
    // Six bytes set the limits tested below: a long at 2 ends at 6 and fits, a long at 4 would end
    // at 8 and reads as 0, and a word at 6 starts past the end.
    wc.cbClsExtra = 6;
    wc.cbWndExtra = 10;
    wc.hInstance = hi;
    wc.hCursor = 77;
    // Class brushes given as system colours are stored plus one, so that colour 0 is not mistaken
    // for no brush.
    wc.hbrBackground = COLOR_APPWORKSPACE + 1;
    wc.lpszMenuName = "MainMenu";
    wc.lpszClassName = "Frame";
    ATOM atom = RegisterClass(&wc);
    ASSERT_NE(atom, 0);
    WNDCLASS got{};
    // Looked up in lower case, but the name that comes back below is spelled as it was registered.
    ASSERT_TRUE(GetClassInfo(hi, "frame", &got));
    EXPECT_EQ(got.style, wc.style);
    EXPECT_EQ(got.cbClsExtra, 6);
    EXPECT_EQ(got.cbWndExtra, 10);
    EXPECT_EQ(got.hCursor, 77);
    EXPECT_STREQ(got.lpszMenuName, "MainMenu");
    EXPECT_STREQ(got.lpszClassName, "Frame");
    EXPECT_FALSE(GetClassInfo(hi, "Nothing", &got));

    HWND w = CreateWindow("Frame", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, hi, nullptr);
    ASSERT_NE(w, 0);
    char name[16];
    EXPECT_EQ(GetClassName(w, name, sizeof name), 5);
    EXPECT_STREQ(name, "Frame");
    // A buffer of 3 holds two letters and the NUL. The count returned leaves out the NUL, as the 5
    // for "Frame" does.
    EXPECT_EQ(GetClassName(w, name, 3), 2) << "cut to the buffer";
    EXPECT_STREQ(name, "Fr");
    EXPECT_EQ(GetClassWord(w, GCW_ATOM), atom);
    EXPECT_EQ(GetClassWord(w, GCW_CBWNDEXTRA), 10);
    // The setter returns the old value, here the 77 from registration.
    EXPECT_EQ(SetClassWord(w, GCW_HCURSOR, 88), 77);
    EXPECT_EQ(GetClassWord(w, GCW_HCURSOR), 88);

    // Class extra bytes: a pointer in a long slot, the word view of its bytes.
    static int anchor;
    LPARAM ptr = LPARAM(&anchor);
    // The old value is 0 because class extra bytes start cleared.
    EXPECT_EQ(SetClassLong(w, 2, ptr), 0);
    EXPECT_EQ(GetClassLong(w, 2), ptr);
    // The word at the same offset is the low half of the long, since the low bytes come first.
    EXPECT_EQ(GetClassWord(w, 2), WORD(uintptr_t(ptr) & 0xFFFF));
    EXPECT_EQ(GetClassLong(w, 4), 0) << "a long slot must fit in the extra bytes";
    EXPECT_EQ(GetClassWord(w, 6), 0);
    DestroyWindow(w);
  });
}

TEST(UserClass, UnregisterFailsWhileWindowsExist) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "Doc"), 0);
    HWND w = CreateWindow("Doc", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, hi, nullptr);
    ASSERT_NE(w, 0);
    EXPECT_FALSE(UnregisterClass("Doc", hi));
    DestroyWindow(w);
    // The same call that failed now succeeds, with the last window gone. After it the name is
    // unknown: it can't be unregistered again, nor can a window be made from it.
    EXPECT_TRUE(UnregisterClass("Doc", hi));
    EXPECT_FALSE(UnregisterClass("Doc", hi));
    EXPECT_EQ(CreateWindow("Doc", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, hi, nullptr), 0);
  });
}

TEST(UserClass, InjectedFailure) {
  Session s;
  InTask(s, "APP", [](HINSTANCE hi) {
    // The failure is used up by one call, so the second registration goes through.
    win16::InjectFailure("RegisterClass");
    EXPECT_EQ(RegisterLogClass(hi, "Doc"), 0);
    EXPECT_NE(RegisterLogClass(hi, "Doc"), 0);
  });
}

TEST(UserClass, LastInstanceTakesTheModuleClassesAndWindows) {
  Session s;
  // Kept outside the task so that the handle can be tested after the task has ended.
  HWND left = 0;
  InTask(s, "APP", [&](HINSTANCE hi) {
    ASSERT_NE(RegisterLogClass(hi, "Doc"), 0);
    left = CreateWindow("Doc", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, hi, nullptr);
    ASSERT_NE(left, 0);
  });
  EXPECT_FALSE(IsWindow(left)) << "a task's windows end with it";
  InTask(s, "APP", [](HINSTANCE hi) {
    EXPECT_FALSE(GetClassInfo(hi, "Doc", nullptr));
    // Would fail if the first run's class were still there, since a module can't register a name
    // twice.
    EXPECT_NE(RegisterLogClass(hi, "Doc"), 0);
  });
}

}  // namespace
