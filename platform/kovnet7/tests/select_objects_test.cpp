// The object selection dialog: what it asks the caller's callback, the
// objects its masks offer, and the service's offer and take forms.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kovnet7.h"
#include "qconcmd.h"
#include "win16/testing.h"

namespace {

using win16::testing::Session;
using Act = Session::Action;

// Tells the callback what to offer and keeps what it heard and took. SetUp replaces it, so no test
// sees another's entries.
struct Caller {
  std::vector<WORD> kinds;
  std::vector<std::string> offer;  // OEM names offered at kind 4
  std::vector<std::string> taken;
  bool stopAfterFirstOffer = false;
};
// Global because the callback gets no pointer of the test's own.
Caller g_caller;

// Plays the calling program. It notes each kind before acting on it, so tests can check the order
// of the questions, and writes its answers straight into the object or buffer that `value` points
// to.
WORD Callback(HWND, WORD kind, LPARAM value, NETSELECTOBJECTS* request) {
  g_caller.kinds.push_back(kind);
  if (kind == NSO_CB_DESCRIBELOCATION)
    NsoDescribeLocation(reinterpret_cast<NSO_OBJECT*>(value), "SRV1/SYS:QADMIN");
  if (kind == NSO_CB_SITEID) NsoSetSiteId(reinterpret_cast<NSO_OBJECT*>(value), "HQ1");
  if (kind == NSO_CB_DATADIRECTORY)
    lstrcpyn(reinterpret_cast<char*>(value), "C:\\QORVIN\\DATA", 256);
  if (kind == NSO_CB_OFFERCHOSEN)
    for (const std::string& name : g_caller.offer) {
      NSO_OBJECT o = {};
      o.kind = 4;
      lstrcpyn(o.name, name.c_str(), sizeof o.name);
      // Ends at the first offer the service refuses, or after one when the test wants a caller
      // that stops early.
      if (!NsoOffer(request, &o) || g_caller.stopAfterFirstOffer) break;
    }
  if (kind == NSO_CB_TAKESELECTION) {
    NSO_OBJECT o;
    // The number taken is not known beforehand; the first index past the end answers 0 and ends
    // the loop.
    for (WORD i = 0; NsoTake(request, i, &o); ++i) g_caller.taken.push_back(o.name);
  }
  return 1;
}

class KovNetSelect : public ::testing::Test {
 protected:
  void SetUp() override {
    g_caller = Caller{};
    std::filesystem::create_directories(s.HostPath("C:\\WINDOWS"));
    // Covers short lines with only kind and name, a name with an ANSI letter outside ASCII, and a
    // line without a bar, which must be skipped.
    std::ofstream(s.HostPath(KOVNET_DIRECTORY_FILE))
        << "1|SRV1|SRV1/SYS:|HQ1\r\n2|ADMINS\r\n4|ANNA\r\n4|J\xFCRGEN\r\n7|WS-17\r\nbad line\r\n";
  }
  // Runs the selection with the masks; its result.
  int16_t Select(WORD mask1, WORD mask2) {
    // Neither 0 nor 1, so a task that never reaches the call cannot pass for a result.
    int16_t result = -1;
    HTASK t =
        s.StartTask("SEL", "C:\\QORVIN\\SEL.EXE", [&](HINSTANCE instance, HINSTANCE, char*, int) {
          NETSELECTOBJECTS r{};
          r.size = NETSELECTOBJECTS_SIZE;
          r.instance = instance;
          r.title = "Select Recipients";
          r.kindMask1 = mask1;
          r.kindMask2 = mask2;
          r.callback = Callback;
          result = KovNetSelectObjects(&r);
          EXPECT_EQ(r.service, nullptr);  // valid only during the call
          return 0;
        });
    EXPECT_NE(t, 0);
    // The task writes `result` through a reference, so it has to run to its end before this
    // function returns.
    s.RunUntilIdle();
    return result;
  }
  Session s;
};

// The first pair of masks together sets the bits of kinds 1, 2, 4 and 7, so every valid line is
// listed. 0x0223 has bits 0 and 1 but not 3 or 6, which leaves out the users and the workstation.
// The caller's location appears both times.
TEST_F(KovNetSelect, TheMasksChooseTheKindsOnOfferBesideTheCallersLocation) {
  struct Case {
    WORD mask1, mask2;
    std::vector<std::string> offered;
  } cases[] = {
      {0x06C0, 0x002B, {"ADMINS", "ANNA", "J\xFCRGEN", "SRV1", "SRV1/SYS:QADMIN", "WS-17"}},
      {0x0000, 0x0223, {"ADMINS", "SRV1", "SRV1/SYS:QADMIN"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> offered;
    // Drops the previous case's rule, whose lambda refers to that case's `offered`, now gone.
    s.ClearRules();
    s.AddRule({-1,
               "Select Recipients",
               "",
               false,
               {{Act::Type::Call, 0, "",
                 [&](HWND d) {
                   // 101 is the list of available objects. It sorts its rows, so the expected
                   // names are in sorted order, not in the file's.
                   HWND list = GetDlgItem(d, 101);
                   for (int i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
                     char text[80] = "";
                     SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
                     offered.push_back(text);
                   }
                 }},
                {Act::Type::Press, IDCANCEL}}});
    EXPECT_EQ(Select(c.mask1, c.mask2), 0);
    EXPECT_EQ(offered, c.offered);
  }
  // Location, data directory and site are asked first; Cancel takes nothing.
  EXPECT_EQ(g_caller.kinds, (std::vector<WORD>{9, 15, 16, 4, 9, 15, 16, 4}));
  // No take question was asked, so nothing reached the callback's list.
  EXPECT_TRUE(g_caller.taken.empty());
}

// The chosen list starts as BOB, CAROL from the offer. ANNA is added twice, BOB is removed and the
// last name is added at the end, which leaves four objects in that order.
TEST_F(KovNetSelect, OfferedObjectsAndTheAddedOnesAreTakenInOrder) {
  g_caller.offer = {"BOB", "CAROL"};
  s.AddRule({-1,
             "Select Recipients",
             "",
             false,
             {{Act::Type::Choose, 101, "ANNA"},
              {Act::Type::Press, 103},
              {Act::Type::Choose, 101, "ANNA"},
              {Act::Type::Press, 103},  // the same object twice
              {Act::Type::Choose, 102, "BOB"},
              {Act::Type::Press, 104},
              {Act::Type::Choose, 101, "J\xFCRGEN"},
              {Act::Type::Press, 103},
              {Act::Type::Press, IDOK}}});
  EXPECT_EQ(Select(0x06C0, 0x002B), 1);
  // The name was written to the file with the ANSI byte FC and is taken with the OEM byte 81,
  // because the directory's names are converted when read.
  EXPECT_EQ(g_caller.taken, (std::vector<std::string>{"CAROL", "ANNA", "ANNA", "J\x81RGEN"}));
  EXPECT_EQ(g_caller.kinds.back(), NSO_CB_TAKESELECTION);
}

TEST_F(KovNetSelect, AnOfferAnsweredZeroStopsTheCallerAndABadRequestOpensNothing) {
  g_caller.offer = {"BOB", "CAROL"};
  g_caller.stopAfterFirstOffer = true;
  s.AddRule({-1, "Select Recipients", "", false, {{Act::Type::Press, IDOK}}});
  EXPECT_EQ(Select(0x06C0, 0x002B), 1);
  EXPECT_EQ(g_caller.taken, (std::vector<std::string>{"BOB"}));
  // A record of the wrong size and a null one are both turned down before any callback or dialog,
  // so they need no task around them.
  NETSELECTOBJECTS bad{};
  bad.size = 40;
  EXPECT_EQ(KovNetSelectObjects(&bad), 0);
  EXPECT_EQ(KovNetSelectObjects(nullptr), 0);
}

}  // namespace
