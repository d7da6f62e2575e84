// Find and replace through their dialogs (answered by rules) and the
// modeless Confirm Replacement window (driven by its buttons).
#include "editor_fixture.h"

namespace {

using editor_test::Editor;
using editor_test::SetLines;
using Action = win16::testing::Session::Action;
using Type = Action::Type;

using editor_test::Answer;
using editor_test::Flag;
using editor_test::Press;
using editor_test::Set;

// Sets up the reply before `replace()` opens its dialog, so each caller runs this first. The
// fields are filled in order and OK is pressed last. With `all` false the replacement doesn't
// finish in the dialog: `replace()` returns with the confirm window open in
// `App().modelessDialog`.
void AnswerReplace(Editor& e, const std::string& search, const std::string& with, bool patterns,
                   bool all, bool matchCase = false) {
  Answer(e, IDD_REPLACE,
         {Set(IDC_FIND_TEXT, search), Set(IDC_REPLACE_TEXT, with), Flag(IDC_FIND_CASE, matchCase),
          Flag(IDC_FIND_PATTERNS, patterns), Flag(IDC_REPLACE_ALL, all), Press(IDOK)});
}

// Copies the current buffer by following the line links from `firstLine`. It reads editor state,
// so callers use it inside `e.In`.
std::vector<std::string> Lines() {
  std::vector<std::string> out;
  // The length comes from `textLength`, not from a terminator, so a zero byte within a line would
  // be kept in the copy.
  for (LINERECORD* l = App().currentBuffer->firstLine; l; l = l->next)
    out.push_back(std::string(static_cast<const char*>(l->text), size_t(l->textLength)));
  return out;
}

// The status bar's message, without the blank it is drawn after.
std::string Status() {
  std::string text = App().bars.statusText;
  // For an empty or all-blank text `find_first_not_of` gives `npos`; the `min` turns that into the
  // size, so `substr` returns an empty string instead of throwing.
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// One Replace All run: the buffer before, the dialog's fields, then the buffer and status text
// expected after.
struct ReplaceCase {
  const char* name;
  std::vector<std::string> lines;
  const char* search;
  const char* with;
  bool patterns;
  std::vector<std::string> after;
  const char* status;
};

const std::vector<ReplaceCase>& ReplaceCases() {
  // The rows pin where the next search starts. "aaa" with "a" to "aa" gives six letters and a
  // count of 3, since inserted text is not searched again. "$" changes only "ab", as the last line
  // has no line end to match. "x@" matches nothing at columns 0 and 1 of "ab", giving "-a-b" and
  // no match after the "b". "*" gives two replacements on the first line but one on the last.
  static const std::vector<ReplaceCase> cases = {
      {"EachSearchStartsAfterTheInsertedText",
       {"aaa"},
       "a",
       "aa",
       false,
       {"aaaaaa"},
       "3 occurrences changed"},
      {"PlainIsCaseBlindForAToZ",
       {"Abc abc \xC9"},
       "ABC",
       "x",
       false,
       {"x x \xC9"},
       "2 occurrences changed"},
      {"LineEndEndsAtTheLastLine",
       {"ab", "cd"},
       "$",
       "!",
       true,
       {"ab!", "cd"},
       "1 occurrence changed"},
      {"EmptyRepeatSteppedOver", {"ab"}, "x@", "-", true, {"-a-b"}, "2 occurrences changed"},
      {"StarEnds", {"abc", "de"}, "*", "R", true, {"RR", "R"}, "3 occurrences changed"},
      {"EscapesInTheReplacement", {"a b"}, " ", "\\t", true, {"a\tb"}, "1 occurrence changed"},
      {"NothingFound", {"abc"}, "q", "x", false, {"abc"}, "Pattern not found"},
  };
  return cases;
}

class ReplaceAll : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAll, ReplacesEveryOccurrenceEndsAndUndoesInOneStep) {
  const ReplaceCase& c = GetParam();
  Editor e;
  e.Start();
  e.In([&] { SetLines(c.lines); });
  AnswerReplace(e, c.search, c.with, c.patterns, true);
  e.In([&] {
    replace();
    EXPECT_EQ(Lines(), c.after);
    EXPECT_EQ(Status(), c.status);
    VIEWRECORD* v = App().currentView;
    // Whatever the row replaced, the cursor ends at the start of the buffer and no block stays
    // marked.
    EXPECT_EQ(v->cursorLine, App().currentBuffer->firstLine);
    EXPECT_EQ(v->cursorColumn, 0);
    EXPECT_FALSE(v->blockMarked);
  });
  // The row that finds nothing leaves the lines equal, so it has no replacement to undo. For the
  // others a single `undo()` must bring back the whole text, however many occurrences were
  // changed.
  if (c.after != c.lines) {
    e.In([&] { undo(); });
    e.In([&] { EXPECT_EQ(Lines(), c.lines); });
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ReplaceAll, ::testing::ValuesIn(ReplaceCases()),
                         [](const ::testing::TestParamInfo<ReplaceCase>& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, which the rows' `name` fields have to respect.
                           return std::string(info.param.name);
                         });

TEST(Replace, ABadPatternShowsOneMessageAndChangesNothing) {
  Editor e;
  e.Start();
  e.s.AnswerMessageBox("Invalid pattern", IDOK);
  e.In([] { SetLines({"a[b"}); });
  // The set is never closed, so it is invalid as a pattern. With patterns off, the same "[b" would
  // be plain text and would match in "a[b".
  AnswerReplace(e, "[b", "x", true, true);
  e.In([] {
    replace();
    EXPECT_EQ(Lines(), std::vector<std::string>{"a[b"});
  });
  EXPECT_EQ(e.MessageBoxesWith("Invalid pattern"), 1);
}

TEST(Replace, ARefusedInsertLosesNothing) {
  Editor e;
  e.Start();
  e.s.AnswerMessageBox("", IDOK);
  // Exactly `kMaxLineChars` characters with the "a" last, so putting "bbb" in its place would need
  // two more than the limit.
  std::string longLine = std::string(kMaxLineChars - 1, 'x') + "a";
  e.In([&] { SetLines({longLine, "a"}); });
  AnswerReplace(e, "a", "bbb", false, true);
  e.In([&] {
    replace();
    // The long line keeps its "a"; the search stopped there.
    EXPECT_EQ(Lines(), (std::vector<std::string>{longLine, "a"}));
  });
}

// The occurrences stand at columns 0, 2, 4 and 6. Yes changes column 0, No skips column 2, and the
// final Yes changes 4 and 6, giving "b a b b" and a count of 3.
TEST(Confirm, YesNoAndReplaceAllStepThroughTheOccurrences) {
  Editor e;
  e.Start();
  e.In([] { SetLines({"a a a a"}); });
  AnswerReplace(e, "a", "b", false, false);
  HWND dialog = 0;
  e.In([&] {
    replace();
    dialog = App().modelessDialog;
    ASSERT_NE(dialog, HWND(0));
    char text[64] = {};
    GetDlgItemText(dialog, IDC_CONFIRM_TEXT, text, sizeof(text));
    EXPECT_STREQ(text, "Replace this occurrence?");
    SendMessage(dialog, WM_COMMAND, IDYES, 0);
    EXPECT_EQ(Lines(), std::vector<std::string>{"b a a a"});
    SendMessage(dialog, WM_COMMAND, IDNO, 0);
    EXPECT_EQ(App().currentView->markColumn, 4);  // the third "a" is shown
    // `CheckDlgButton` sets the box without notifying the dialog, so the command is sent
    // separately to make the prompt change.
    CheckDlgButton(dialog, IDC_REPLACE_ALL, 1);
    SendMessage(dialog, WM_COMMAND, IDC_REPLACE_ALL, 0);
    GetDlgItemText(dialog, IDC_CONFIRM_TEXT, text, sizeof(text));
    EXPECT_STREQ(text, "Replace all?");
    // Yes with Replace All takes the shown occurrence too.
    SendMessage(dialog, WM_COMMAND, IDYES, 0);
    EXPECT_EQ(Lines(), std::vector<std::string>{"b a b b"});
    EXPECT_EQ(Status(), "3 occurrences changed");
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(App().modelessDialog, HWND(0));
    EXPECT_FALSE(App().find.replacing);
  });
}

TEST(Confirm, NoToEveryOccurrenceEndsWithNoMoreAndCancelCloses) {
  Editor e;
  e.Start();
  e.In([] { SetLines({"a a"}); });
  AnswerReplace(e, "a", "b", false, false);
  e.In([&] {
    replace();
    HWND dialog = App().modelessDialog;
    ASSERT_NE(dialog, HWND(0));
    SendMessage(dialog, WM_COMMAND, IDNO, 0);
    // The second No passes the last "a"; with nothing left to show, the window closes by itself.
    SendMessage(dialog, WM_COMMAND, IDNO, 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(Status(), "No more occurrences");
    EXPECT_EQ(Lines(), std::vector<std::string>{"a a"});
  });
  AnswerReplace(e, "a", "b", false, false);
  e.In([&] {
    // Starts the second run at column 0 instead of wherever the first one left the cursor.
    App().currentView->cursorColumn = 0;
    replace();
    HWND dialog = App().modelessDialog;
    ASSERT_NE(dialog, HWND(0));
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(Lines(), std::vector<std::string>{"a a"});
    EXPECT_FALSE(App().currentView->blockMarked);
  });
}

TEST(Find, SearchMenuCommandsAndAMenuClosingConfirm) {
  Editor e;
  e.Start();
  e.In([] { SetLines({"a a"}); });
  Answer(e, IDD_FIND, {Press(IDCANCEL)});
  AnswerReplace(e, "a", "b", false, false);
  // The commands are posted to the view window, so both dialog answers have to be set up
  // beforehand.
  e.In([] { PostMessage(App().currentView->window, WM_COMMAND, IDM_FIND, 0); });
  e.In([] { PostMessage(App().currentView->window, WM_COMMAND, IDM_REPLACE, 0); });
  int finds = 0, replaces = 0;
  for (const auto& m : e.s.ModalsSeen()) {
    finds += m.templateId == IDD_FIND;
    replaces += m.templateId == IDD_REPLACE;
  }
  EXPECT_EQ(finds, 1);
  EXPECT_EQ(replaces, 1);
  e.In([] {
    HWND dialog = App().modelessDialog;
    ASSERT_NE(dialog, HWND(0));
    // Windows sends this message when a menu is about to become active; sending it directly stands
    // in for opening the menu.
    SendMessage(App().frame, WM_INITMENU, WPARAM(GetMenu(App().frame)), 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(App().modelessDialog, HWND(0));
  });
}

TEST(Confirm, OpeningCompareClosesItAndReplaceClosesCompare) {
  Editor e;
  e.File("C:\\A.TXT", "one\r\ntwo\r\n");
  e.File("C:\\B.TXT", "one\r\nTWO\r\n");
  e.Start();
  e.In([] { SetLines({"a a"}); });
  AnswerReplace(e, "a", "b", false, false);
  Answer(e, IDD_COMPARE,
         {Set(IDC_COMPARE_FILE1, "c:\\a.txt"), Set(IDC_COMPARE_FILE2, "c:\\b.txt"), Press(IDOK)});
  e.In([] {
    replace();
    HWND confirm = App().modelessDialog;
    ASSERT_NE(confirm, HWND(0));
    // Both features keep their window in `App().modelessDialog`, so opening the compare window
    // must first close the confirm window and end the replacement.
    EXPECT_EQ(compare(), 1);
    EXPECT_FALSE(IsWindow(confirm));
    EXPECT_FALSE(App().find.replacing);
    HWND compareWindow = App().modelessDialog;
    EXPECT_NE(compareWindow, HWND(0));
    EXPECT_NE(compareWindow, confirm);
  });
  // Replace is cancelled here, which shows that the compare window is closed even when no
  // replacement follows.
  Answer(e, IDD_REPLACE, {Press(IDCANCEL)});
  e.In([] {
    // The handle is saved first because `replace()` clears the slot.
    HWND compareWindow = App().modelessDialog;
    replace();
    EXPECT_FALSE(IsWindow(compareWindow));
    EXPECT_EQ(App().modelessDialog, HWND(0));
    EXPECT_EQ(App().compare.windows[0], HWND(0));
  });
}

TEST(Find, OffersAOneLineSelectionElseTheLastSearch) {
  Editor e;
  e.Start();
  e.In([] {
    SetLines({"hello world", "next"});
    // `history[2]` holds the search texts; this entry is what the dialog should offer when the
    // selection can't be used.
    AddHistoryEntry(App().history[2], "last");
  });
  std::string offered;
  // Runs while the dialog is open, before Cancel, and copies out the text it was filled with.
  auto read = [&](HWND dialog) {
    char text[256] = {};
    GetDlgItemText(dialog, IDC_FIND_TEXT, text, sizeof(text));
    offered = text;
  };
  struct {
    uint32_t markLine;
    uint16_t markColumn, cursorColumn;
    bool cursorOnNext;
    const char* expected;
  } cases[] = {
      {0, 0, 5, false, "hello"}, {0, 6, 2, true, "last"},  // over two lines
  };
  for (const auto& c : cases) {
    Answer(e, IDD_FIND, {Action{Type::Call, 0, "", read}, Press(IDCANCEL)});
    e.In([&] {
      VIEWRECORD* v = App().currentView;
      v->markLine = LineByIndex(c.markLine);
      v->markColumn = c.markColumn;
      // The block runs from the mark to the cursor. Columns 0 to 5 of the first line give "hello";
      // a cursor on the next line makes it span two lines, so "last" is expected.
      v->cursorLine = c.cursorOnNext ? v->markLine->next : v->markLine;
      v->cursorColumn = c.cursorColumn;
      v->blockMarked = 1;
      find();
    });
    EXPECT_EQ(offered, c.expected);
  }
}

TEST(Find, PreviousWalksUpAndAnEmptyTextStaysOutOfTheHistory) {
  Editor e;
  e.Start();
  e.In([] {
    SetLines({"x1", "x2", "x3"});
    VIEWRECORD* v = App().currentView;
    v->cursorLine = v->cursorLine->next->next;
    v->cursorColumn = 2;
  });
  for (uint32_t expected : {2u, 1u, 0u}) {
    Answer(e, IDD_FIND, {Set(IDC_FIND_TEXT, "x"), Press(IDC_FIND_PREVIOUS)});
    e.In([&] {
      EXPECT_EQ(find(), 1);
      // The cast makes a copy, because `EXPECT_EQ` takes its arguments by reference and `index` is
      // a packed field.
      EXPECT_EQ(uint32_t(App().currentView->cursorLine->index), expected);
    });
  }
  Answer(e, IDD_FIND, {Set(IDC_FIND_TEXT, ""), Press(IDOK)});
  e.In([&] {
    EXPECT_EQ(find(), 0);
    EXPECT_EQ(Status(), "No pattern specified");
    // The newest entry is still "x", so the empty search added nothing.
    EXPECT_STREQ(HistoryEntry(App().history[2], 0), "x");
    // Find Again forwards finds the next, overlapping by all but one.
    SetLines({"aaa"});
    // `find_again()` opens no dialog and uses the stored text and direction, so both are set by
    // hand; the searches above ran backwards.
    lstrcpyn(App().find.searchText, "aa", 256);
    App().find.backwards = 0;
    EXPECT_EQ(find_again(), 1);
    // From column 0 the search starts one further on and finds "aa" at column 1. A match at column
    // 2 would need a fourth "a", so the next call fails and leaves the mark where it was.
    EXPECT_EQ(App().currentView->markColumn, 1);
    EXPECT_EQ(find_again(), 0);
    EXPECT_EQ(Status(), "Pattern not found");
    EXPECT_EQ(App().currentView->markColumn, 1);
  });
}

// Under the OEM screen font the two combos keep only what the OEM set
// holds: A tilde has no OEM counterpart and is typed as A, e acute stays.
TEST(Replace, TheCombosConvertTypedTextUnderTheOemFont) {
  Editor e;
  e.Start();
  for (uint16_t font : {uint16_t(0), uint16_t(2)}) {
    std::string typed[2];
    auto type = [&](HWND dialog) {
      const int ids[2] = {IDC_FIND_TEXT, IDC_REPLACE_TEXT};
      for (int k = 0; k < 2; ++k) {
        // 1001 is the ID Windows gives the edit control inside a combo box. Typing must go to that
        // child, not to the combo.
        HWND edit = GetDlgItem(GetDlgItem(dialog, ids[k]), 1001);
        ASSERT_NE(edit, HWND(0));
        SetWindowText(edit, "");
        // Without the cast a signed `char` such as 0xC3 would be sign-extended and reach the
        // control as a different character code.
        for (char c : std::string("\xC3\xE9")) SendMessage(edit, WM_CHAR, uint8_t(c), 0);
        char text[16] = {};
        GetDlgItemText(dialog, ids[k], text, sizeof(text));
        typed[k] = text;
      }
    };
    Answer(e, IDD_REPLACE, {Action{Type::Call, 0, "", type}, Press(IDCANCEL)});
    e.In([&] {
      EditorState& a = App();
      // The setting and the font handle are changed together, before `replace()` creates the
      // dialog whose combos depend on them.
      a.settings.screenFont = font;
      a.editorFont = HFONT(GetStockObject(font == 2 ? OEM_FIXED_FONT : SYSTEM_FIXED_FONT));
      replace();
    });
    const char* expected = font == 2 ? "A\xE9" : "\xC3\xE9";
    EXPECT_EQ(typed[0], expected) << "font " << font;
    EXPECT_EQ(typed[1], expected) << "font " << font;
  }
}

}  // namespace
