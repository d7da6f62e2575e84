// The engine's default viewer commands: what a display module leaves alone
// reaches it as the engine's messages (notification codes 0 and 6 only),
// the style toggles are stored in the settings, and the table dialogs run
// only when the scan library is loaded.
#include <cstring>

#include "qefscal7.h"
#include "viewer_fixture.h"

namespace {

using namespace vwrtest;
using Type = Session::Action::Type;

// The module's events after `from` that are not its own "command" logs.
std::vector<std::string> Heard(Session& s, size_t from) {
  std::vector<std::string> out;
  // The spaces on both sides matter: "VTTEXT command 1006" is dropped, while "VTTEXT
  // modulecommand" is kept.
  for (const std::string& e : EventsOf(s, "vwrdisplay", from))
    if (e.find(" command ") == std::string::npos) out.push_back(e);
  return out;
}

// Sends the command as a 16-bit WM_COMMAND: the id in wParam and the notification code in the high
// word of lParam. SendMessage returns after the handling, so callers can check the events at once.
void Command(KindViewer& v, WORD id, WORD code = 0) {
  v.h->Run([&] { SendMessage(v.w, WM_COMMAND, id, MAKELONG(0, code)); });
}

TEST(ViewerDefaultCommands, CommandsBecomeTheEnginesMessagesForCodes0And6Only) {
  struct Case {
    WORD id;
    const char* message;
  } cases[] = {
      {1003, "copy"},         {1006, "modulecommand"}, {1009, "find"},
      {1010, "findnext"},     {1011, "findprev"},      {1012, "goto"},
      {1020, "imagetoframe"}, {1021, "frametoimage"},  {1025, "tableoptions"},
  };
  KindViewer v("A.TXT");
  for (const Case& c : cases) {
    // Codes 0 and 6 must produce the engine's message; 1 and 5 stand for the codes that must not.
    for (WORD code : {0, 6, 1, 5}) {
      SCOPED_TRACE(std::to_string(c.id) + " code " + std::to_string(code));
      // Marks the end of the log so far, so the checks below see only what this command adds.
      size_t from = v.s.Events().size();
      Command(v, c.id, code);
      std::vector<std::string> expected;
      if (code == 0 || code == 6) expected.push_back(std::string("VTTEXT ") + c.message);
      EXPECT_EQ(Heard(v.s, from), expected);
      // Checked for all four codes: the module gets the command even when the engine then ignores
      // it.
      EXPECT_EQ(EventsOf(v.s, "vwrdisplay", from).front(), "VTTEXT command " + std::to_string(c.id))
          << "the module hears the command first";
    }
  }
  EXPECT_TRUE(v.s.ModalsSeen().empty());
}

// A command the module answers itself (the table's own options) gets no
// default.
TEST(ViewerDefaultCommands, ACommandTheModuleAnswersGetsNoDefault) {
  KindViewer t("A.TBL");
  size_t from = t.s.Events().size();
  Command(t, 1025);
  // Compares the unfiltered log: the module's own entry must be the only one, with no
  // "tableoptions" after it as there was for the text module.
  EXPECT_EQ(EventsOf(t.s, "vwrdisplay", from), std::vector<std::string>{"VTTABLE command 1025"});
}

TEST(ViewerDefaultCommands, TogglesSetTheStyleAndStoreTheirBits) {
  struct Case {
    WORD id;
    DWORD bit;
    size_t offset;  // in the settings record
    BYTE mask;
  } cases[] = {
      {1016, 0x8, 182, 0x40},  // Draft Mode
      {1004, 0x4, 182, 0x80},  // Column Select Mode
      {1013, 0x2, 183, 0x01},  // option 1013
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A new viewer for each case, so that no bit set by an earlier case shows up in the style or
    // the stored bytes.
    KindViewer v("A.TXT", 0x10);
    // The same command is sent twice: for 1016 the style goes from 0x10 to 0x18 and back to 0x10.
    for (bool on : {true, false}) {
      size_t from = v.s.Events().size();
      Command(v, c.id);
      EXPECT_EQ(v.Style(), 0x10 | (on ? c.bit : 0));
      char expected[40];
      std::snprintf(expected, sizeof expected, "VTTEXT setstyle %X",
                    unsigned(0x10 | (on ? c.bit : 0)));
      EXPECT_EQ(Heard(v.s, from), std::vector<std::string>{expected});
      VWRCONFIGRECORD stored = v.Settings();
      const auto* b = reinterpret_cast<const BYTE*>(&stored);
      EXPECT_EQ(b[c.offset], on ? c.mask : 0) << "only this bit is stored";
      // The toggles' bits lie in two neighbouring bytes; the one this case does not use must stay
      // zero.
      EXPECT_EQ(b[c.offset == 182 ? 183 : 182], 0);
      EXPECT_EQ(stored.version, 3);
    }
  }
}

TEST(ViewerDefaultCommands, TheViewerDialogsOpen) {
  KindViewer v("A.TXT");
  std::vector<std::string> captions;
  // Records the caption before the dialog is cancelled; the order of the captions then shows which
  // command opened which dialog.
  Session::Action caption{Type::Call, 0, "", [&](HWND dialog) {
                            char text[60] = {};
                            GetWindowText(dialog, text, sizeof text);
                            captions.push_back(text);
                          }};
  // Both viewer dialogs have the same id, so this one rule answers both.
  v.s.AddRule(DialogRule(24300, {caption, {Type::Press, IDCANCEL}}));
  Command(v, 1007);
  Command(v, 1008);
  EXPECT_EQ(captions, (std::vector<std::string>{"Set Current Viewer", "Set Default Viewer"}));
  // Font opens the font dialog (the module hears of it first).
  v.s.AddRule(DialogRule(-1, {{Type::Press, IDCANCEL}}, 1, "Font"));
  size_t from = v.s.Events().size();
  Command(v, 1014);
  EXPECT_EQ(Heard(v.s, from), std::vector<std::string>{"VTTEXT beforefontdialog"});
  // Two viewer dialogs and the font dialog.
  ASSERT_EQ(v.s.ModalsSeen().size(), 3u);
  EXPECT_EQ(v.s.ModalsSeen().back().kind, "commondialog");
}

// The table dialogs: nothing without the scan library.
TEST(ViewerTableCommands, DoNothingWhileTheScanLibraryIsNotLoaded) {
  // The same file and style bits as in Scan below, so the missing library is the only difference.
  KindViewer v("A.TBL", 0x00080000 | 0x04000000 | 0x08000000);
  size_t from = v.s.Events().size();
  for (WORD id : {1026, 1027, 1028}) Command(v, id);
  EXPECT_TRUE(Heard(v.s, from).empty());
  EXPECT_TRUE(v.s.ModalsSeen().empty());
  // A value below 32 is no module handle, so the three commands have not loaded the library
  // themselves.
  v.h->Run([&] { EXPECT_LT(GetModuleHandle("QEFSCAL7"), 32) << "the engine never loads it"; });
}

// A table viewer with the scan library already loaded, which the table dialogs need. Both modules
// are put in place before the load.
struct Scan : KindViewer {
  Scan() : KindViewer("A.TBL", 0x00080000 | 0x04000000 | 0x08000000) {
    for (const char* name : {"QEFSCAL7.DLL", "TABDATA2.DLL"})
      PutModule(s, std::string(WIN16_MODULE_DIR) + "/" + name, "C:\\QORVIN", name);
    // 16-bit LoadLibrary reports failure by a value below 32.
    h->Run([&] { ASSERT_GE(LoadLibrary("QEFSCAL7.DLL"), 32); });
  }
  // What the rule's Call read from an edit or list of the dialog.
  static std::string TextOf(HWND dialog, int id) {
    char text[200] = {};
    HWND c = GetDlgItem(dialog, id);
    // Control 102 is a list box, so its selected entry is read instead of its window text. With no
    // selection LB_GETCURSEL is negative and the result stays empty.
    if (id == 102) {
      LRESULT at = SendMessage(c, LB_GETCURSEL, 0, 0);
      if (at >= 0) SendMessage(c, LB_GETTEXT, WPARAM(at), LPARAM(text));
    } else {
      GetWindowText(c, text, sizeof text);
    }
    return text;
  }
};

TEST(ViewerTableCommands, FieldsHandTheChosenListToTheModule) {
  Scan v;
  std::string shown;
  // The actions run in order: the call must read the edit before SetText replaces its content.
  v.s.AddRule(DialogRule(7100,
                         {{Type::Call, 0, "", [&](HWND d) { shown = Scan::TextOf(d, 101); }},
                          {Type::SetText, 101, "DATE,NAME"},
                          {Type::Press, IDOK}},
                         1));
  size_t from = v.s.Events().size();
  Command(v, 1026);
  EXPECT_EQ(shown, "NAME,SIZE,DATE") << "the current list";
  EXPECT_EQ(Heard(v.s, from), std::vector<std::string>{"VTTABLE setfields DATE,NAME"});
  // Cancel hands nothing over.
  v.s.AddRule(DialogRule(7100, {{Type::Press, IDCANCEL}}, 1));
  from = v.s.Events().size();
  Command(v, 1026);
  EXPECT_TRUE(Heard(v.s, from).empty());

  // A module's list longer than the 1024-byte buffer is cut to fit it.
  std::string longList(3000, 'F');
  // The table information keeps only a pointer to the text, so longList must outlive the command
  // below.
  v.h->Run([&] {
    auto* table = reinterpret_cast<QSTABLEINFO*>(SendMessage(v.w, VWRM_GETTABLEINFO, 0, 0));
    ASSERT_NE(table, nullptr);
    table->fields = longList.c_str();
  });
  // Starts at a length no edit can have, so a dialog that never opened fails the check.
  int length = -1;
  v.s.AddRule(DialogRule(
      7100,
      {{Type::Call, 0, "", [&](HWND d) { length = GetWindowTextLength(GetDlgItem(d, 101)); }},
       {Type::Press, IDCANCEL}},
      1));
  Command(v, 1026);
  // 1024 bytes less the terminating zero.
  EXPECT_EQ(length, 1023);
}

TEST(ViewerTableCommands, QueryAppliesTheDialogsTextAndFreesItsBlock) {
  Scan v;
  std::string shown;
  v.s.AddRule(DialogRule(7200,
                         {{Type::Call, 0, "", [&](HWND d) { shown = Scan::TextOf(d, 101); }},
                          {Type::SetText, 101, "DATE<1994"},
                          {Type::Press, IDOK}},
                         1));
  size_t from = v.s.Events().size();
  Command(v, 1027);
  EXPECT_EQ(shown, "SIZE>10") << "the module's current query";
  std::vector<std::string> heard = Heard(v.s, from);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0], "VTTABLE querybegin");
  // The block's size counts the terminating zero: nine characters of "DATE<1994" and one more make
  // 10.
  EXPECT_EQ(heard[1], "VTTABLE queryapply DATE<1994 block=DATE<1994 size=10");
  // The dialog's block was a global block, freed once the module had it.
  HGLOBAL block = HGLOBAL(std::stoi(heard[2].substr(heard[2].rfind(' ') + 1)));
  // Rules out a null handle, for which the size check below would pass without any block having
  // existed.
  EXPECT_GE(block, 32);
  // GlobalSize gives 0 for a handle that has been freed.
  v.h->Run([&] { EXPECT_EQ(GlobalSize(block), 0u); });
  v.s.AddRule(DialogRule(7200, {{Type::Press, IDCANCEL}}, 1));
  from = v.s.Events().size();
  Command(v, 1027);
  // The module is still asked to begin the query, but Cancel applies nothing and passes no block.
  EXPECT_EQ(Heard(v.s, from), std::vector<std::string>{"VTTABLE querybegin"});
}

TEST(ViewerTableCommands, SortStartsFromTheModulesKeyAndSetsTheChosenOne) {
  Scan v;
  // The cases share one viewer and depend on their order: each finds the key the one before it
  // left. SIZE is set first, survives the cancelled choice of DATE, and is then replaced by
  // "(None)". In the keys, SIZE is field 1 of NAME,SIZE,DATE and the checked box adds the top bit,
  // giving 80000001; NAME unchecked is plain 0, so "(None)" needs a value of its own, 40000000.
  struct Case {
    std::vector<Session::Action> actions;
    const char* shownField;  // selected when the dialog opened
    const char* heard;       // null: nothing
  } cases[] = {
      {{{Type::Choose, 102, "SIZE"}, {Type::Check, 103}, {Type::Press, IDOK}},
       "(None)",
       "VTTABLE setsort 80000001"},
      {{{Type::Choose, 102, "DATE"}, {Type::Press, IDCANCEL}}, "SIZE", nullptr},
      {{{Type::Choose, 102, "(None)"}, {Type::Uncheck, 103}, {Type::Press, IDOK}},
       "SIZE",
       "VTTABLE setsort 40000000"},
      {{{Type::Choose, 102, "NAME"}, {Type::Press, IDOK}}, "(None)", "VTTABLE setsort 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownField);
    std::string shown;
    // The reading call goes in front of the case's actions, so it sees the selection the dialog
    // opened with.
    std::vector<Session::Action> actions = {
        {Type::Call, 0, "", [&](HWND d) { shown = Scan::TextOf(d, 102); }}};
    actions.insert(actions.end(), c.actions.begin(), c.actions.end());
    v.s.AddRule(DialogRule(7300, actions, 1));
    size_t from = v.s.Events().size();
    Command(v, 1028);
    EXPECT_EQ(shown, c.shownField);
    std::vector<std::string> expected;
    // A null heard leaves the list empty, so the cancelled case must produce no event at all.
    if (c.heard) expected.push_back(c.heard);
    EXPECT_EQ(Heard(v.s, from), expected);
  }
}

}  // namespace
