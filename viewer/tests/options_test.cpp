// The settings record in the configuration store and the options dialog:
// reading and writing selected fields, an old record ignored, the toolbar
// page's write-back and the viewer pages.
#include <cstring>

#include "kovgui7.h"
#include "kovkrnl7.h"
#include "viewer_fixture.h"
#include "win16/faults.h"

namespace {

using namespace vwrtest;
using Type = Session::Action::Type;

// A record with every byte set from `seed` on, as VWRCONFIGSET stores it
// (flags B has no bits above bit 4).
VWRCONFIGRECORD Patterned(BYTE seed) {
  VWRCONFIGRECORD r;
  auto* b = reinterpret_cast<BYTE*>(&r);
  for (size_t i = 0; i < sizeof r; ++i) b[i] = BYTE(seed + i);
  r.size = 184;
  r.version = 3;
  std::memcpy(r.signature, "VWR!MSTSM", 9);
  r.flagsB &= 0x1F;
  return r;
}

// Writes block 3008 as it is, behind the engine's back.
void StoreRaw(Host& h, const void* bytes, WORD size) {
  h.Run([&] {
    KOVCONFIGBLOCK b{3008, 0, size, const_cast<void*>(bytes), 0};
    ASSERT_EQ(KovKrnlConfigBlockWrite(&b), 0);
  });
}

TEST(ViewerSettings, GetZeroesTheWholeBufferAndFillsAtMost184Bytes) {
  KindViewer v;
  BYTE buffer[500];
  std::memset(buffer, 0xAA, sizeof buffer);
  WORD result = 0;
  v.h->Run([&] { result = VWRCONFIGGET(buffer, sizeof buffer); });
  EXPECT_EQ(result, KOVCFG_ERR_NOBLOCK) << "nothing stored: the store's code";
  for (BYTE b : buffer) ASSERT_EQ(b, 0);

  VWRCONFIGRECORD all = Patterned(1);
  v.h->Run([&] { EXPECT_EQ(VWRCONFIGSET(&all, 0xFFFF), 0); });
  std::memset(buffer, 0xAA, sizeof buffer);
  v.h->Run([&] { result = VWRCONFIGGET(buffer, sizeof buffer); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(std::memcmp(buffer, &all, 184), 0);
  for (size_t i = 184; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0) << i;
  // A small buffer gets the record's beginning.
  BYTE small[12] = {};
  v.h->Run([&] { VWRCONFIGGET(small, sizeof small); });
  EXPECT_EQ(std::memcmp(small, "\xB8\x00\x03VWR!MSTSM", 12), 0);
}

TEST(ViewerSettings, SetChangesOnlyTheSelectedFieldsAndBits) {
  const VWRCONFIGRECORD before = Patterned(1), given = Patterned(0x80);
  struct Case {
    DWORD flags;
    size_t offset, length;  // the bytes that change
    BYTE mask;              // of a flags byte; 0 = whole bytes
  } cases[] = {
      {0x0008, 182, 1, 0x80},  // Column Select only: bit 7 of flags A
      {0x0004, 182, 1, 0x40},  // Draft Mode
      {0x1000, 182, 1, 0x07},  // first toolbar choice
      {0x0200, 182, 1, 0x38},  // second toolbar choice
      {0x0400, 183, 1, 0x02},  // first toolbar switch
      {0x8000, 183, 1, 0x10},  // flags B bit 4
      {0x0001, 12, 50, 0},     // first font
      {0x0040, 116, 4, 0},     // value of the second font
      {0x4000, 174, 8, 0},     // the four values
      {0x10000, 0, 0, 0},      // only the low word counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    KindViewer v;
    v.h->Run([&] { VWRCONFIGSET(&before, 0xFFFF); });
    v.h->Run([&] { EXPECT_EQ(VWRCONFIGSET(&given, c.flags), 0); });
    VWRCONFIGRECORD expected = before;
    auto* e = reinterpret_cast<BYTE*>(&expected);
    const auto* g = reinterpret_cast<const BYTE*>(&given);
    for (size_t i = c.offset; i < c.offset + c.length; ++i)
      e[i] = c.mask ? BYTE((e[i] & ~c.mask) | (g[i] & c.mask)) : g[i];
    VWRCONFIGRECORD stored = v.Settings();
    EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0);
  }
}

TEST(ViewerSettings, AnOldOrShortRecordIsNeverTakenForVersion3) {
  struct Case {
    BYTE version;
    WORD sizeWord;
  } cases[] = {{2, 184}, {3, 100}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.version));
    KindViewer v;
    VWRCONFIGRECORD old = Patterned(7);
    old.version = c.version;
    old.size = c.sizeWord;
    StoreRaw(*v.h, &old, sizeof old);
    WORD result = 1;
    VWRCONFIGRECORD got = v.Settings(&result);
    EXPECT_EQ(result, 0) << "the block was read";
    VWRCONFIGRECORD zero{};
    EXPECT_EQ(std::memcmp(&got, &zero, sizeof got), 0) << "read as the zero default";
    // Writing one bit starts from zeros, not from the old record's bytes.
    VWRCONFIGRECORD bit{};
    bit.flagsA = 0x80;
    v.h->Run([&] { EXPECT_EQ(VWRCONFIGSET(&bit, 0x0008), 0); });
    VWRCONFIGRECORD expected{};
    expected.size = 184;
    expected.version = 3;
    std::memcpy(expected.signature, "VWR!MSTSM", 9);
    expected.flagsA = 0x80;
    got = v.Settings();
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
  }
}

TEST(ViewerSettings, AStoreThatCannotBeWrittenGivesItsCode) {
  KindViewer v;
  VWRCONFIGRECORD r = Patterned(1);
  v.h->Run([&] {
    win16::InjectFailure("KovKrnlConfigBlockWrite");
    EXPECT_EQ(VWRCONFIGSET(&r, 0xFFFF), KOVCFG_ERR_FILE);
  });
}

// The toolbar page: what the settings show and what its OK stores.
TEST(ViewerCustomize, TheToolbarPageWritesBackOnlyOnOk) {
  struct Case {
    BYTE flagsA, flagsB;  // stored before
    std::vector<Session::Action> actions;
    BYTE storedA, storedB;  // after
  } cases[] = {
      // A first choice of 5 shows as 3, a second of 0 as 1; both switches on.
      {0x40 | 5, 0x01, {{Type::Press, IDOK}}, 0x40 | (1 << 3) | 3, 0x01},
      {0x80 | (4 << 3) | 2, 0x02 | 0x04, {{Type::Press, IDOK}}, 0x80 | (4 << 3) | 2, 0x02 | 0x04},
      {0,
       0x10,
       {{Type::Check, 1012}, {Type::Check, 1022}, {Type::Uncheck, 1032}, {Type::Press, IDOK}},
       (2 << 3) | 2,
       0x10 | 0x04},
      {0, 0, {{Type::Check, 1014}, {Type::Check, 1024}, {Type::Press, IDOK}}, (4 << 3) | 3, 0x02},
      // Cancel stores nothing.
      {0x07, 0, {{Type::Check, 1011}, {Type::Press, IDCANCEL}}, 0x07, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.flagsA));
    KindViewer v("A.TXT");
    VWRCONFIGRECORD start = Patterned(1);
    start.flagsA = c.flagsA;
    start.flagsB = c.flagsB;
    v.h->Run([&] { VWRCONFIGSET(&start, 0xFFFF); });
    v.s.AddRule(DialogRule(24302, c.actions, 1));
    v.h->Run([&] { EXPECT_EQ(VWRCUSTOMIZE(v.h->frame, v.w, VWROPT_TOOLBAR), 0); });
    VWRCONFIGRECORD got = v.Settings(), expected = start;
    expected.flagsA = c.storedA;
    expected.flagsB = c.storedB;
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
        << std::hex << int(got.flagsA) << " " << int(got.flagsB);
    // The sheet: captioned "Customize", with the page's text.
    ASSERT_FALSE(v.s.ModalsSeen().empty());
    EXPECT_EQ(v.s.ModalsSeen().back().caption, "Customize");
    EXPECT_NE(v.s.ModalsSeen().back().text.find("Change the toolbar position and appearance."),
              std::string::npos);
    // The display windows hear of the dialog before and after.
    std::vector<std::string> heard;
    for (const std::string& e : EventsOf(v.s, "vwrdisplay"))
      if (e.find("customize") != std::string::npos) heard.push_back(e);
    EXPECT_EQ(heard, (std::vector<std::string>{"VTTEXT customize 1", "VTTEXT customize 0"}));
  }
}

TEST(ViewerCustomize, TheViewerPagesActAtOnceAndLeaveTheToolbarSettings) {
  KindViewer v("A.TXT");
  VWRCONFIGRECORD start = Patterned(3);
  v.h->Run([&] { VWRCONFIGSET(&start, 0xFFFF); });
  const VWRCONFIGRECORD stored = v.Settings();

  // The default viewer page alone, confirmed with OK.
  v.s.AddRule(DialogRule(24301, {{Type::Choose, 101, "Tables"}, {Type::Press, IDOK}}, 1));
  v.h->Run([&] { EXPECT_EQ(VWRCUSTOMIZE(v.h->frame, v.w, VWROPT_DEFAULTVIEWER), 0); });
  v.h->Run([&] {
    char value[40] = {};
    GetPrivateProfileString("Defaults", "DefaultViewer", "", value, sizeof value,
                            "C:\\WINDOWS\\KOVVWR7.INI");
    EXPECT_STREQ(value, "VTTABLP.PRS");
  });
  VWRCONFIGRECORD after = v.Settings();
  EXPECT_EQ(std::memcmp(&after, &stored, sizeof after), 0) << "the toolbar settings untouched";
  ASSERT_FALSE(v.s.ModalsSeen().empty());
  EXPECT_NE(v.s.ModalsSeen().back().text.find(
                "Specify the viewer to use if the file format or association is unknown."),
            std::string::npos);

  // The current viewer page changes the window's viewer.
  v.s.AddRule(DialogRule(24301, {{Type::Choose, 101, "Pictures"}, {Type::Press, IDOK}}, 1));
  v.h->Run([&] { EXPECT_EQ(VWRCUSTOMIZE(v.h->frame, v.w, VWROPT_CURRENTVIEWER), 0); });
  v.h->Run(
      [&] { EXPECT_STREQ(VWRFILEINFOGETNEW(v.w, VWRFILEINFO_SIZE)->parserName, "VTPICTP.PRS"); });

  // Three pages in one sheet: the rule turns from the first page to the
  // toolbar page, whose OK stores its settings and leaves the viewers.
  v.s.AddRule(DialogRule(24301, {{Type::Choose, KOVGUI_PAGELIST_ID, "Customize"}}, 1));
  v.s.AddRule(DialogRule(24302, {{Type::Check, 1013}, {Type::Press, IDOK}}, 1));
  v.h->Run([&] {
    EXPECT_EQ(
        VWRCUSTOMIZE(v.h->frame, v.w, VWROPT_TOOLBAR | VWROPT_DEFAULTVIEWER | VWROPT_CURRENTVIEWER),
        0);
  });
  after = v.Settings();
  // Stored: flags A 0xB9 (choice 1, second choice 7) and flags B 0x1A (the
  // first switch off); the page showed text and icons at the top.
  EXPECT_EQ(after.flagsA, 0x80 | (1 << 3) | 3);
  EXPECT_EQ(after.flagsB, 0x18);
  v.h->Run([&] {
    char value[40] = {};
    GetPrivateProfileString("Defaults", "DefaultViewer", "", value, sizeof value,
                            "C:\\WINDOWS\\KOVVWR7.INI");
    EXPECT_STREQ(value, "VTTABLP.PRS");
    EXPECT_STREQ(VWRFILEINFOGETNEW(v.w, VWRFILEINFO_SIZE)->parserName, "VTPICTP.PRS");
  });
}

TEST(ViewerCustomize, AnAllocationFailureIsReportedAndReturned) {
  KindViewer v("A.TXT");
  v.h->Run([&] {
    win16::InjectFailure("GlobalAlloc");
    EXPECT_EQ(VWRCUSTOMIZE(v.h->frame, v.w, VWROPT_TOOLBAR), 0xC218);
  });
  EXPECT_EQ(v.h->Boxes(), std::vector<std::string>{"Not enough memory for desired operation."});
  for (const auto& m : v.s.ModalsSeen()) EXPECT_EQ(m.kind, "messagebox");
}

TEST(ViewerCustomize, NoFlagsOrNoHostRunsNoDialog) {
  KindViewer v("A.TXT");
  v.h->Run([&] {
    EXPECT_EQ(VWRCUSTOMIZE(v.h->frame, v.w, 0), 0);
    EXPECT_EQ(VWRCUSTOMIZE(0, v.w, VWROPT_TOOLBAR), 0);
  });
  EXPECT_TRUE(v.s.ModalsSeen().empty());
}

}  // namespace
