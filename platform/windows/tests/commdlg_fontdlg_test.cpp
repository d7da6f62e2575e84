// The font dialog driven by rules: starting from the caller's LOGFONT and
// writing it back, the flags that limit sizes and faces, the effects and
// style name, and the errors of a bad record.
#include <cstring>
#include <deque>

#include "commdlg_fixture.h"

namespace {

using namespace cdtest;

// Scripted rules fill in the font dialog inside a task, and the tests compare the LOGFONT and
// record that come back. A Call owns both structures, and its Run stores the result and the
// extended error. Hook keeps a snapshot of the controls at each OK, before the dialog judges the
// input, so refused tries are recorded as well. Dialogs here share the title "Font", so the order
// in which rules are queued decides which dialog gets which.
constexpr int kFace = 1136, kStyle = 1137, kSize = 1138, kColor = 1139, kUnderline = 1041;

// What the hook saw when OK was pressed.
struct Snapshot {
  std::string face, style, size;
  std::vector<std::string> faces, sizes;
};
std::vector<Snapshot> g_snaps;
// Set anew by each dialog, so after several calls it points at the record of the last one.
const CHOOSEFONT* g_initRecord = nullptr;

// Returns 0 throughout: it watches and never takes a message from the dialog.
UINT Hook(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    g_initRecord = reinterpret_cast<const CHOOSEFONT*>(lParam);
    g_log.push_back("init " + std::to_string(g_initRecord->lCustData));
  }
  if (msg == WM_COMMAND && wParam == IDOK)
    g_snaps.push_back({ItemText(dlg, kFace), ItemText(dlg, kStyle), ItemText(dlg, kSize),
                       ListItems(dlg, kFace, true), ListItems(dlg, kSize, true)});
  return 0;
}

// The record points at the lf beside it, so a Call must not be moved or copied; tests keep several
// in a deque for that reason.
struct Call {
  CHOOSEFONT cf{};
  LOGFONT lf{};
  // Not connected to the record here. A test that uses CF_USESTYLE points lpszStyle at it.
  char style[LF_FACESIZE] = "";
  BOOL result = -1;
  DWORD error = 0xDEAD;

  explicit Call(DWORD flags) {
    cf.lStructSize = CHOOSEFONT_SIZE;
    cf.lpLogFont = &lf;
    // The hook is enabled for every Call, so a record without a hook function is an error in
    // itself.
    cf.Flags = flags | CF_ENABLEHOOK;
    cf.lpfnHook = Hook;
  }
  void Run(HWND owner) {
    cf.hwndOwner = owner;
    result = ChooseFont(&cf);
    error = CommDlgExtendedError();
  }
};

std::string Face(const LOGFONT& lf) {
  // The length is bounded because a face that fills all 32 characters may have no closing zero.
  return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, 32));
}

class FontDialog : public CommdlgTest {
 protected:
  void SetUp() override {
    CommdlgTest::SetUp();
    g_snaps.clear();
    g_initRecord = nullptr;
  }
};

// The flags the callers pass: screen fonts, the hook and a start from the
// LOGFONT; OK at once writes the same font back in full.
TEST_F(FontDialog, StartsFromTheLogFontAndWritesItBack) {
  s_.AddRule(Answer("Font", {{Action::Type::Press, IDOK, ""}}));
  s_.AddRule(Answer("Font", {{Action::Type::Choose, kFace, "Courier New"},
                             {Action::Type::Choose, kStyle, "Italic"},
                             {Action::Type::SetText, kSize, "12"},
                             {Action::Type::Press, IDOK, ""}}));
  std::deque<Call> calls;
  for (int i = 0; i < 2; ++i) {
    Call& c = calls.emplace_back(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT);
    // 0x01 for screen fonts, 0x08 for the hook and 0x40 for the start from the LOGFONT.
    ASSERT_EQ(c.cf.Flags, 0x49u);
    c.cf.lCustData = 5 + i;
    // 11 pixels at 96 per inch are 8.25 points. The box shows "8" and 80 comes back in tenths of a
    // point, while the height itself returns as -11.
    c.lf.lfHeight = -11;
    c.lf.lfWeight = FW_BOLD;
    c.lf.lfPitchAndFamily = 0x22;
    std::strcpy(c.lf.lfFaceName, "MS Sans Serif");
  }
  InTask([&](HWND owner) {
    for (Call& c : calls) c.Run(owner);
  });
  EXPECT_EQ(g_log, (std::vector<std::string>{"init 5", "init 6"}));
  // The address of the second record: the hook gets the caller's structure, not a copy.
  EXPECT_EQ(g_initRecord, &calls[1].cf);
  ASSERT_EQ(g_snaps.size(), 2u);
  EXPECT_EQ(g_snaps[0].face, "MS Sans Serif");
  EXPECT_EQ(g_snaps[0].style, "Bold");
  EXPECT_EQ(g_snaps[0].size, "8");

  struct Expected {
    int16_t height, weight;
    BYTE italic, pitchAndFamily;
    const char* face;
    // In tenths of a point. The 12 typed in the second dialog gives 120 and a height of 12 * 96 /
    // 72 = 16 pixels, negative because it is a character height.
    int16_t points;
    UINT type;
  } const expected[] = {
      {-11, FW_BOLD, 0, 0x22, "MS Sans Serif", 80, BOLD_FONTTYPE | SCREEN_FONTTYPE},
      {-16, FW_NORMAL, 1, FIXED_PITCH | FF_MODERN, "Courier New", 120,
       ITALIC_FONTTYPE | SCREEN_FONTTYPE},
  };
  for (size_t i = 0; i < 2; ++i) {
    const Call& c = calls[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.face);
    EXPECT_TRUE(c.result);
    EXPECT_EQ(c.error, 0u);
    EXPECT_EQ(c.lf.lfHeight, e.height);
    EXPECT_EQ(c.lf.lfWidth, 0);
    EXPECT_EQ(c.lf.lfWeight, e.weight);
    EXPECT_EQ(c.lf.lfItalic, e.italic);
    EXPECT_EQ(c.lf.lfCharSet, ANSI_CHARSET);
    // The LOGFONT began as zeros apart from the fields set above, so these values show that the
    // dialog fills in the whole structure.
    EXPECT_EQ(c.lf.lfOutPrecision, 1);
    EXPECT_EQ(c.lf.lfClipPrecision, 2);
    EXPECT_EQ(c.lf.lfQuality, 1);
    EXPECT_EQ(c.lf.lfPitchAndFamily, e.pitchAndFamily);
    EXPECT_EQ(Face(c.lf), e.face);
    EXPECT_EQ(c.cf.iPointSize, e.points);
    EXPECT_EQ(c.cf.nFontType, e.type);
  }
  EXPECT_EQ(Kinds(), (std::vector<std::string>{"commondialog", "commondialog"}));
  EXPECT_EQ(s_.ModalsSeen()[0].caption, "Font");
}

// Each case types a face and a size; a refused one shows the message while
// the dialog stays, and the second try is taken.
TEST_F(FontDialog, FlagsLimitSizesAndFaces) {
  using V = std::vector<std::string>;
  struct Try {
    const char* face;
    const char* size;
  };
  struct Case {
    DWORD flags;
    // Looked at only with CF_LIMITSIZE. Both ends are allowed: 6 and 41 are refused for 8 to 40,
    // while 8 and 40 pass.
    int16_t min, max;
    Try first;
    const char* refusal;  // null: the first try is taken
    Try second;
    const char* face;
    // Height in pixels at 96 per inch, rounded: 10 points give 13, 40 give 53. The size may have a
    // fraction, so "10.5" gives 105 tenths and a height of -14.
    int16_t height, points;
    V faces, sizes;  // the lists at the last OK (empty: not checked)
  };
  const Case cases[] = {
      {CF_LIMITSIZE,
       8,
       40,
       {"Arial", "6"},
       "between 8 and 40",
       {"Arial", "40"},
       "Arial",
       -53,
       400,
       {},
       {}},
      {CF_LIMITSIZE,
       8,
       40,
       {"Arial", "41"},
       "between 8 and 40",
       {"Arial", "8"},
       "Arial",
       -11,
       80,
       {},
       {}},
      {CF_LIMITSIZE,
       8,
       12,
       {"MS Sans Serif", "12"},
       nullptr,
       {},
       "MS Sans Serif",
       -16,
       120,
       {},
       {"8", "10", "12"}},
      {CF_FIXEDPITCHONLY | CF_FORCEFONTEXIST,
       0,
       0,
       {"Arial", "10"},
       "no font with that name",
       {"Courier New", "10"},
       "Courier New",
       -13,
       100,
       {"Courier", "Courier New", "Fixedsys", "Terminal"},
       {}},
      {CF_FORCEFONTEXIST,
       0,
       0,
       {"Nonexistent", "10"},
       "no font with that name",
       {"Times New Roman", "10"},
       "Times New Roman",
       -13,
       100,
       {},
       {}},
      {0, 0, 0, {"Nonexistent", "10"}, nullptr, {}, "Nonexistent", -13, 100, {}, {}},
      {0, 0, 0, {"Arial", "abc"}, "must be a number", {"Arial", "10.5"}, "Arial", -14, 105, {}, {}},
  };
  // Three answers serve five refusals, so an answer is not used up by its first box.
  for (const char* text : {"between 8 and 40", "no font with that name", "must be a number"})
    s_.AnswerMessageBox(text, IDOK);
  auto typing = [](const Try& t) {
    return std::vector<Action>{{Action::Type::SetText, kFace, t.face},
                               {Action::Type::SetText, kSize, t.size},
                               {Action::Type::Press, IDOK, ""}};
  };
  std::deque<Call> calls;
  for (const Case& c : cases) {
    s_.AddRule(Answer("Font", typing(c.first)));
    // Queued only after a refusal. Otherwise the rule would be left over and the next case's
    // dialog, having the same title, would take it.
    if (c.refusal) s_.AddRule(Answer("Font", typing(c.second)));
    Call& call = calls.emplace_back(CF_SCREENFONTS | c.flags);
    call.cf.nSizeMin = c.min;
    call.cf.nSizeMax = c.max;
  }
  InTask([&](HWND owner) {
    for (Call& c : calls) c.Run(owner);
  });
  // Positions in the two recordings. An accepted case uses one modal window and one snapshot, a
  // refused one two of each. The first two cases are both refused, so the third starts at 4 in
  // both.
  size_t modal = 0, snap = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const Call& call = calls[i];
    SCOPED_TRACE(i);
    EXPECT_TRUE(call.result);
    EXPECT_EQ(Face(call.lf), c.face);
    EXPECT_EQ(call.lf.lfHeight, c.height);
    EXPECT_EQ(call.cf.iPointSize, c.points);
    ASSERT_LT(modal, s_.ModalsSeen().size());
    EXPECT_EQ(s_.ModalsSeen()[modal++].kind, "commondialog");
    if (c.refusal) {
      ASSERT_LT(modal, s_.ModalsSeen().size());
      const Session::ModalSeen& box = s_.ModalsSeen()[modal++];
      EXPECT_EQ(box.kind, "messagebox");
      EXPECT_NE(box.text.find(c.refusal), std::string::npos) << box.text;
      // Steps over the snapshot of the refused OK, so the lists are compared at the OK that was
      // taken.
      ++snap;
    }
    ASSERT_LT(snap, g_snaps.size());
    if (!c.faces.empty()) {
      EXPECT_EQ(g_snaps[snap].faces, c.faces);
    }
    if (!c.sizes.empty()) {
      EXPECT_EQ(g_snaps[snap].sizes, c.sizes);
    }
    ++snap;
  }
  // Every recorded window has been matched, so no case showed an extra box.
  EXPECT_EQ(modal, s_.ModalsSeen().size());
}

// The LOGFONT is all zeros and CF_INITTOLOGFONTSTRUCT is not given, so weight and italic can come
// only from the style name. Its buffer is read at the start and holds the name again after OK.
TEST_F(FontDialog, EffectsAndTheStyleName) {
  s_.AddRule(Answer("Font", {{Action::Type::Check, kUnderline, ""},
                             {Action::Type::Choose, kColor, "Red"},
                             {Action::Type::Press, IDOK, ""}}));
  Call call(CF_SCREENFONTS | CF_EFFECTS | CF_USESTYLE);
  std::strcpy(call.style, "Bold Italic");
  call.cf.lpszStyle = call.style;
  InTask([&](HWND owner) { call.Run(owner); });
  EXPECT_TRUE(call.result);
  ASSERT_EQ(g_snaps.size(), 1u);
  EXPECT_EQ(g_snaps[0].style, "Bold Italic");
  EXPECT_STREQ(call.style, "Bold Italic");
  EXPECT_EQ(call.lf.lfWeight, FW_BOLD);
  EXPECT_EQ(call.lf.lfItalic, 1);
  EXPECT_EQ(call.lf.lfUnderline, 1);
  EXPECT_EQ(call.lf.lfStrikeOut, 0);
  // rgbColors starts at 0, so the value comes from choosing "Red" in the list.
  EXPECT_EQ(call.cf.rgbColors, RGB(255, 0, 0));
}

// 46 is the size that passes and 48 is refused. Flags of 0 ask for no kind of font at all, and a
// minimum of 40 over a maximum of 8 leaves no size to pick. Each record has a single thing wrong,
// so the error can be tied to it.
TEST_F(FontDialog, BadRecordsFailWithoutADialog) {
  struct Case {
    DWORD size, flags;
    bool hook, logFont;
    int16_t min, max;
    DWORD error;
  } const cases[] = {
      {48, CF_SCREENFONTS, true, true, 0, 0, CDERR_STRUCTSIZE},
      {46, CF_SCREENFONTS, true, false, 0, 0, CDERR_INITIALIZATION},
      {46, 0, true, true, 0, 0, CFERR_NOFONTS},
      {46, CF_SCREENFONTS | CF_LIMITSIZE, true, true, 40, 8, CFERR_MAXLESSTHANMIN},
      {46, CF_SCREENFONTS, false, true, 0, 0, CDERR_NOHOOK},
  };
  InTask([&](HWND owner) {
    for (const Case& c : cases) {
      Call call(c.flags);
      call.cf.lStructSize = c.size;
      if (!c.hook) call.cf.lpfnHook = nullptr;
      if (!c.logFont) call.cf.lpLogFont = nullptr;
      call.cf.nSizeMin = c.min;
      call.cf.nSizeMax = c.max;
      call.Run(owner);
      EXPECT_FALSE(call.result);
      EXPECT_EQ(call.error, c.error);
    }
  });
  // The records are turned down before a window appears, so no rules are needed.
  EXPECT_TRUE(s_.ModalsSeen().empty());
}

}  // namespace
