// OEM conversion in edits and combos: typed text goes to the OEM set and
// back, so a character the OEM set lacks becomes its look-alike while one
// it holds stays; set text is left alone; a combo passes its style to its
// edit; the style set after creation takes effect.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;

class ResOemConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    task_ =
        s_.StartTask("OEMCONV", "C:\\OEMCONV.EXE", [this](HINSTANCE inst, HINSTANCE, char*, int) {
          WNDCLASS wc{};
          wc.lpfnWndProc = DefWindowProc;
          wc.hInstance = inst;
          wc.lpszClassName = "OemParent";
          RegisterClass(&wc);
          parent_ = CreateWindow("OemParent", "Oem", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                                 480, 0, 0, inst, nullptr);
          MSG m;
          while (GetMessage(&m, 0, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
          }
          return 0;
        });
    s_.RunUntilIdle();
    ASSERT_NE(parent_, 0);
  }
  void In(const std::function<void()>& fn) { s_.RunInTask(task_, fn); }
  HWND Make(const char* cls, DWORD style) {
    HWND w = 0;
    In([&] {
      w = CreateWindow(cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 400, 120, parent_, HMENU(1), 0,
                       nullptr);
    });
    return w;
  }
  // Types `text` into `target` (an edit, or the edit of a combo) and reads
  // back what it holds.
  std::string TypeInto(HWND target, const std::string& text) {
    In([&] { SetFocus(target); });
    s_.TypeText(text);
    s_.RunUntilIdle();
    char got[256] = {};
    In([&] { GetWindowText(target, got, sizeof(got)); });
    return got;
  }

  Session s_;
  HTASK task_ = 0;
  HWND parent_ = 0;
};

// "\xC3" (A tilde) and "\x8A" (S caron) have no OEM counterpart; "\xE9"
// (e acute) and "\xDF" (sharp s) have one.
const std::string kTyped = "x\xC3\xE9\x8A\xDF";
const std::string kConverted = "xA\xE9S\xDF";

struct Case {
  const char* name;
  const char* cls;
  DWORD style;
  std::string expected;
};

class Typing : public ResOemConvert, public ::testing::WithParamInterface<Case> {};

TEST_P(Typing, ConvertsOnlyUnderTheStyle) {
  const Case& c = GetParam();
  HWND w = Make(c.cls, c.style);
  ASSERT_NE(w, 0);
  HWND target = w;
  if (std::string(c.cls) == "COMBOBOX") In([&] { target = GetDlgItem(w, 1001); });
  char cls[16] = {};
  In([&] { GetClassName(target, cls, sizeof(cls)); });
  ASSERT_STREQ(cls, "EDIT");
  EXPECT_EQ(TypeInto(target, kTyped), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Typing,
    ::testing::Values(
        Case{"Edit", "EDIT", ES_AUTOHSCROLL, kTyped},
        Case{"EditOem", "EDIT", ES_AUTOHSCROLL | ES_OEMCONVERT, kConverted},
        Case{"EditOemUpper", "EDIT", ES_AUTOHSCROLL | ES_OEMCONVERT | ES_UPPERCASE, "XA\xC9S\xDF"},
        Case{"Combo", "COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL, kTyped},
        Case{"ComboOem", "COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_OEMCONVERT, kConverted}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResOemConvert, SetTextIsKeptAndReplaceSelConverts) {
  HWND e = Make("EDIT", ES_AUTOHSCROLL | ES_OEMCONVERT);
  char got[64] = {};
  In([&] {
    SetWindowText(e, kTyped.c_str());
    GetWindowText(e, got, sizeof(got));
  });
  EXPECT_EQ(std::string(got), kTyped);
  In([&] {
    SendMessage(e, EM_SETSEL, 0, MAKELONG(0, -1));
    SendMessage(e, EM_REPLACESEL, 0, LPARAM("\xC3\xE9"));
    GetWindowText(e, got, sizeof(got));
  });
  EXPECT_EQ(std::string(got), "A\xE9");
}

TEST_F(ResOemConvert, TheStyleSetLaterTakesEffect) {
  HWND e = Make("EDIT", ES_AUTOHSCROLL);
  EXPECT_EQ(TypeInto(e, "\xC3"), "\xC3");
  In([&] { SetWindowLong(e, GWL_STYLE, GetWindowLong(e, GWL_STYLE) | ES_OEMCONVERT); });
  EXPECT_EQ(TypeInto(e, "\xC3"),
            "\xC3"
            "A");
}

}  // namespace
