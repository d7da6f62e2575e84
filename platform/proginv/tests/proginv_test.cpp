// The product choice: a chosen product's selection, Cancel writing nothing.
#include "proginv.h"

#include <gtest/gtest.h>

#include <cstring>

#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;
using Act = Session::Action;

// Runs the product dialog inside a test session, with a scripted rule acting as the user, and
// checks the record it leaves. Choose starts a task that calls ProgInvSelectProduct and runs the
// session until it is idle, so a test adds its rule before calling it. Both tests prefill the
// record with 0xEE to tell written bytes from untouched ones.
int16_t Choose(Session& s, PROGINV_SELECTION* sel) {
  // Neither answer of the dialog is -1, so a task that never got its result shows up as a failure.
  int16_t result = -1;
  HTASK t = s.StartTask("PICK", "C:\\QORVIN\\PICK.EXE", [&](HINSTANCE, HINSTANCE, char*, int) {
    result = ProgInvSelectProduct(0, sel, 1);
    return 0;
  });
  EXPECT_NE(t, 0);
  s.RunUntilIdle();
  return result;
}

TEST(ProgInv, AChosenProductFillsTheSelectionWithItsOemTexts) {
  Session s;
  char title[65];
  // Fetched first because the rule below picks the row by this text.
  ASSERT_TRUE(ProgInvProductTitle(2, title, sizeof title));
  EXPECT_STREQ(title, "B\xFCrotext 2");  // ANSI in the list
  s.AddRule({-1,
             "Select Product",
             "",
             false,
             {{Act::Type::Choose, PROGINV_IDC_LIST, title}, {Act::Type::Press, IDOK}}});
  PROGINV_SELECTION sel;
  memset(&sel, 0xEE, sizeof sel);
  EXPECT_EQ(Choose(s, &sel), 1);
  EXPECT_EQ(WORD(sel.product), 2);
  EXPECT_STREQ(sel.title, "B\x81rotext 2");  // OEM in the record
  EXPECT_STREQ(sel.fileName, "BTEXT.EXE");
  EXPECT_EQ(sel.searchBits, 0x21);
  EXPECT_EQ(sel.matchKind, 2);
  EXPECT_EQ(DWORD(sel.smallestSize), 220160u);
  EXPECT_EQ(DWORD(sel.largestSize), 220160u);
  EXPECT_EQ(DWORD(sel.checksum), 0x00C0FFEEu);
  EXPECT_EQ(sel.reserved1[0], 0);  // zero-padded, not left as it was
  EXPECT_EQ(sel.title[64], 0);
  EXPECT_FALSE(ProgInvProductTitle(0, title, sizeof title));
  EXPECT_FALSE(ProgInvProductTitle(PROGINV_PRODUCTS + 1, title, sizeof title));
}

TEST(ProgInv, CancelWritesNothing) {
  Session s;
  s.AddRule({-1, "Select Product", "", false, {{Act::Type::Press, IDCANCEL}}});
  PROGINV_SELECTION sel;
  memset(&sel, 0xEE, sizeof sel);
  EXPECT_EQ(Choose(s, &sel), 0);
  // Two untouched 0xEE bytes read as one WORD.
  EXPECT_EQ(WORD(sel.product), 0xEEEE);
}

}  // namespace
