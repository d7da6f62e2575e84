// A new action: the type list (709) and the display-message dialog (710),
// with the record they make compared byte for byte.
#include "action_fixture.h"

namespace {

using namespace qfdtest;
using Type = Act::Type;

// Runs the type list over an editor window holding `block`; its result
// and the record made (empty when none).
struct Made {
  // Starts at -1, so a dialog that was never run cannot pass for a cancel, which returns 0.
  int16_t result = -1;
  std::vector<BYTE> image;
};
// Calls the type list as the job editor would, from a window that carries an editor block. The
// action it makes belongs to the caller, so its bytes are copied out, as many as its own size
// field says, and the action is freed.
Made NewAction(ModuleTask& m, int16_t withPackages) {
  Made made;
  m.AsEditor([&](HWND editor) {
    ACTION_GENERIC* action = nullptr;
    made.result = QFD_ACTIONLIST(editor, &action, withPackages);
    if (action) {
      const BYTE* b = reinterpret_cast<const BYTE*>(action);
      made.image.assign(b, b + action->size);
      QfdActionFree(action);
    }
  });
  return made;
}

// Sets the spin by message and not by typing. The position is captured by value because the action
// runs later, inside the dialog.
Act SpinTo(int position) {
  return {Type::Call, 0, "", [position](HWND dialog) {
            SendDlgItemMessage(dialog, 192, KOVSPIN_SETPOS, WPARAM(position), 0);
          }};
}

// Each case fills the dialog through rules and compares the whole record. Spin positions count
// from 0 and periods from 1, so position 9 stores 10, and 80 is held to the last position, 59, and
// stores 60. In the options, 148 gives bit 1, the wait button bit 2 and the period button bit 4: 1
// + 4 is 0x0005, and wait with 148 unchecked is 0x0002.
TEST(QfdActionTypes, DisplayMessageStoresWhatTheDialogHolds) {
  struct Case {
    std::string typed;
    int radio;     // 190 wait or 191 period
    int spin;      // position set in the spin
    bool showOff;  // 148 unchecked
    std::string storedText;
    WORD options, period;
  };
  const std::string full(248, 'x'), over(249, 'y');
  const Case cases[] = {
      {"Hello", 190, 9, false, "Hello", 0x0003, 10},
      {"Line one\r\nline two", 191, 0, false, "Line one\r\nline two", 0x0005, 1},
      {"Wait", 191, 59, false, "Wait", 0x0005, 60},
      {"Over", 191, 80, false, "Over", 0x0005, 60},  // clamped to the range
      {full, 190, 9, false, full, 0x0003, 10},       // 248 characters stored whole
      {over, 190, 9, false, over.substr(0, 248), 0x0003, 10},
      {"Quiet", 190, 9, true, "Quiet", 0x0002, 10},
  };
  for (const Case& c : cases) {
    // A new session per case, so rules left from one case cannot answer the next one's dialogs.
    Session s;
    ModuleTask m(s);
    s.AddRule({709, "", "", false, {{Type::Choose, 194, "Display Message"}, {Type::Press, IDOK}}});
    // The spin is set for the wait button too, because the record stores the period either way:
    // the first case expects 10 with wait chosen.
    std::vector<Act> fill = {{Type::SetText, 125, c.typed}, {Type::Check, c.radio}, SpinTo(c.spin)};
    if (c.showOff) fill.push_back({Type::Uncheck, 148});
    // Added last, since pressing OK closes the dialog and later actions would have no target.
    fill.push_back({Type::Press, IDOK});
    s.AddRule({710, "", "", false, fill});
    Made made;
    m.Run([&] { made = NewAction(m, 1); });
    EXPECT_EQ(made.result, 1) << c.typed;
    // Starts from a zeroed image, so stray bytes behind the text also fail the comparison.
    std::vector<BYTE> expected =
        Image(ACTION_TYPE_DISPLAYMESSAGE, ACTION_DISPLAYMESSAGE_SIZE, c.options);
    Put(expected, 13, c.period);
    PutText(expected, 15, c.storedText.c_str());
    EXPECT_EQ(made.image, expected) << c.typed.substr(0, 20);
  }
}

TEST(QfdActionTypes, CancelledDialogsReturnToTheTypeListAndCreateNothing) {
  // Display Message cancelled in its dialog; Distribute Package has no list
  // yet, so it creates nothing either.
  for (const char* type : {"Display Message", "Distribute Package"}) {
    Session s;
    ModuleTask m(s);
    // The limit of 1 uses this rule up on the list's first showing. When the list comes back, the
    // last rule cancels it, and that gives the result of 0.
    s.AddRule({709, "", "", false, {{Type::Choose, 194, type}, {Type::Press, IDOK}}, 1});
    s.AddRule({710, "", "", false, {{Type::Press, IDCANCEL}}});
    s.AddRule({709, "", "", false, {{Type::Press, IDCANCEL}}});
    Made made;
    m.Run([&] { made = NewAction(m, 1); });
    EXPECT_EQ(made.result, 0) << type;
    EXPECT_TRUE(made.image.empty()) << type;
  }
}

// A server install drops "Display Message" and a withPackages of 0 drops "Distribute Package"; the
// other six stay in alphabetical order in both cases.
TEST(QfdActionTypes, TheListLeavesOutWhatTheEditorCannotUse) {
  struct Case {
    BOOL serverInstall;
    int16_t withPackages;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {FALSE,
       1,
       {"Copy/Replace File", "Delete File", "Display Message", "Distribute Package",
        "Edit .INI File", "Edit Text File", "Execute File"}},
      {TRUE,
       1,
       {"Copy/Replace File", "Delete File", "Distribute Package", "Edit .INI File",
        "Edit Text File", "Execute File"}},
      {FALSE,
       0,
       {"Copy/Replace File", "Delete File", "Display Message", "Edit .INI File", "Edit Text File",
        "Execute File"}},
  };
  for (const Case& c : cases) {
    Session s;
    ModuleTask m(s);
    std::vector<std::string> listed;
    bool okEnabled = false;
    // The entries are collected while the dialog is open, as its list is gone once NewAction
    // returns. The lambda writes to locals that outlive the run.
    s.AddRule({709,
               "",
               "",
               false,
               {{Type::Call, 0, "",
                 [&](HWND dialog) {
                   HWND list = GetDlgItem(dialog, 194);
                   for (int i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
                     char text[64] = "";
                     SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
                     listed.push_back(text);
                   }
                   okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
                 }},
                {Type::Press, IDCANCEL}}});
    m.Run([&] {
      // Set before the dialog opens and put back afterwards, because this global outlives the
      // session and would change later cases.
      qfdServerInstall = c.serverInstall;
      NewAction(m, c.withPackages);
      qfdServerInstall = FALSE;
    });
    EXPECT_EQ(listed, c.listed);
    EXPECT_TRUE(okEnabled);  // the first entry is selected
  }
}

}  // namespace
