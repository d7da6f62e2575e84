// File compare: stepping through two line arrays as the Compare window
// does (difference, match, difference ...), as a table of cases.
#include <memory>
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace {

// A chain of line records over `texts`, owned by the holder.
struct Lines {
  // Declared before records because members initialise in declaration order and records takes its
  // size from here. The records point into these strings and at each other, so neither vector may
  // change after construction, and a copy of the holder would still point into the original.
  std::vector<std::string> texts;
  std::vector<LINERECORD> records;
  explicit Lines(std::vector<std::string> t) : texts(std::move(t)), records(texts.size()) {
    for (size_t i = 0; i < texts.size(); ++i) {
      LINERECORD& r = records[i];
      r = {};
      r.index = uint32_t(i);
      r.text = texts[i].data();
      // The length excludes the terminator and is cut to 16 bits, so texts must stay below 65536
      // characters.
      r.textLength = uint16_t(texts[i].size());
      r.previous = i ? &records[i - 1] : nullptr;
      r.next = i + 1 < texts.size() ? &records[i + 1] : nullptr;
    }
  }
  // An index past the end gives a null line but keeps the index. An empty file starts this way:
  // At(0) on no texts yields {nullptr, 0}.
  COMPARESIDE At(uint32_t index) {
    return {index < records.size() ? &records[index] : nullptr, index};
  }
};

std::vector<std::string> Numbered(int n, const char* prefix = "line ") {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(prefix + std::to_string(i));
  return v;
}
std::vector<std::string> Inserted(std::vector<std::string> v, size_t at, int count) {
  v.insert(v.begin() + long(at), size_t(count), std::string());
  // The filler differs from the "line n" texts, so the inserted run cannot match the other file by
  // accident.
  for (int k = 0; k < count; ++k) v[at + size_t(k)] = "new " + std::to_string(k);
  return v;
}

// The steps of a whole comparison: "id:first:second" (the numbers of a
// difference or match), "54:n" for an end, or the bare id.
std::string Walk(Lines& a, Lines& b, uint32_t startA = 0, uint32_t startB = 0) {
  COMPARESIDE first = a.At(startA), second = b.At(startB);
  std::string out;
  // Only the opening search passes true; those in the loop pass false. The table expects 57 when
  // the opening search finds nothing, and 63 when a later one runs out after a match.
  COMPARESTEP step = NextDifferenceStep(&first, &second, true);
  // Stepping that never reaches an end stops after 100 rounds and fails as a wrong string instead
  // of hanging the test.
  for (int guard = 0; guard < 100; ++guard) {
    if (!out.empty()) out += ' ';
    out += std::to_string(step.messageId);
    // For an end of file, first holds the side that ran out, not a line number: three lines
    // against five give "54:1".
    if (step.messageId == IDS_END_OF_FILE) out += ":" + std::to_string(step.first);
    bool difference = step.messageId == IDS_DIFFER_AT || step.messageId == IDS_DIFFER_AT_BOTH;
    bool match = step.messageId == IDS_MATCH_AT || step.messageId == IDS_MATCH_AT_BOTH;
    // An id that is neither a difference nor a match ends the walk, since there is no position to
    // go on from.
    if (!difference && !match) break;
    out += ":" + std::to_string(step.first) + ":" + std::to_string(step.second);
    // Both sides are passed by address and carry the position from one step to the next, so the
    // two searches must work on the same pair throughout.
    step = difference ? NextMatchStep(&first, &second) : NextDifferenceStep(&first, &second, false);
  }
  return out;
}

struct StepCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // or underscores.
  const char* name;
  std::vector<std::string> a, b;
  // Zero-based, unlike the numbers in steps: starts 9 and 11 lead to a difference at indexes 14
  // and 16, written "56:15:17". Ids 55 and 59 go with equal numbers on both sides, 56 and 60 with
  // unequal ones.
  uint32_t startA, startB;
  const char* steps;
};

// `at` must be an existing index. The vector comes by value, so the caller's lines stay as they
// were.
std::vector<std::string> WithLine(std::vector<std::string> v, size_t at, const char* text) {
  v[at] = text;
  return v;
}

// The table is built on first use, so it is ready when the suite is instantiated during static
// initialisation. It pins the limits of a match: 49 inserted lines are bridged but 50 give 62, and
// one agreeing line at the end is not enough where two are.
const std::vector<StepCase>& Cases() {
  static const std::vector<StepCase> cases = {
      {"Identical", Numbered(5), Numbered(5), 0, 0, "57"},
      {"BothEmpty", {}, {}, 0, 0, "57"},
      {"FirstIsAPrefix", Numbered(3), Numbered(5), 0, 0, "54:1"},
      {"SecondIsAPrefix", Numbered(5), Numbered(3), 0, 0, "54:2"},
      {"ThreeLinesInserted", Numbered(10), Inserted(Numbered(10), 5, 3), 0, 0, "55:6:6 60:6:9 63"},
      {"FortyNineInsertedInTheSecond", Numbered(60), Inserted(Numbered(60), 5, 49), 0, 0,
       "55:6:6 60:6:55 63"},
      {"FortyNineInsertedInTheFirst", Inserted(Numbered(60), 5, 49), Numbered(60), 0, 0,
       "55:6:6 60:55:6 63"},
      {"FiftyInserted", Numbered(60), Inserted(Numbered(60), 5, 50), 0, 0, "55:6:6 62"},
      {"SixtyInserted", Numbered(70), Inserted(Numbered(70), 5, 60), 0, 0, "55:6:6 62"},
      {"TrailingBlankDiffers", {"a", "b "}, {"a", "b"}, 0, 0, "55:2:2 62"},
      {"CaseDiffers", {"Abc"}, {"abc"}, 0, 0, "55:1:1 62"},
      {"TabIsNotABlank", {"a\tb"}, {"a b"}, 0, 0, "55:1:1 62"},
      {"TwoChangesApart", WithLine(WithLine(Numbered(20), 3, "x"), 12, "y"), Numbered(20), 0, 0,
       "55:4:4 59:5:5 55:13:13 59:14:14 63"},
      {"StartLinesShowBothNumbers", WithLine(Numbered(20), 14, "X"),
       Inserted(WithLine(Numbered(20), 14, "Y"), 0, 2), 9, 11, "56:15:17 60:16:18 63"},
      {"AgreeOnlyInTheLastLine", {"a", "b", "z"}, {"c", "d", "z"}, 0, 0, "55:1:1 62"},
      {"AgreeInTheLastTwoLines", {"a", "y", "z"}, {"b", "y", "z"}, 0, 0, "55:1:1 59:2:2 63"},
      {"DifferenceThenEnd",
       {"a", "b", "c", "d"},
       {"a", "x", "c", "d", "e"},
       0,
       0,
       "55:2:2 59:3:3 54:1"},
  };
  return cases;
}

class Stepping : public ::testing::TestWithParam<StepCase> {};

TEST_P(Stepping, AlternatesDifferencesAndMatches) {
  const StepCase& c = GetParam();
  Lines a(c.a), b(c.b);
  EXPECT_EQ(Walk(a, b, c.startA, c.startB), c.steps);
}

INSTANTIATE_TEST_SUITE_P(Table, Stepping, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<StepCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- through the Compare dialog and window
using editor_test::Editor;
using Action = win16::testing::Session::Action;

// Builds file text rather than a vector, and counts from 1, so `at` is the line number the dialog
// shows. With `at` 0 no line is changed. The last line ends in CR LF too.
std::string Numbered(int n, const std::string& changed, int at) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += (i == at ? changed : "line " + std::to_string(i)) + "\r\n";
  return text;
}

// Must be called before compare(), which takes its file names from the dialog. The rule serves one
// dialog, so each comparison needs its own.
void AnswerCompare(Editor& e, const std::string& first, const std::string& second) {
  win16::testing::Session::Rule r;
  r.dialogId = IDD_COMPARE;
  r.actions = {Action{Action::Type::SetText, IDC_COMPARE_FILE1, first},
               Action{Action::Type::SetText, IDC_COMPARE_FILE2, second},
               Action{Action::Type::Press, IDOK}};
  r.times = 1;
  e.s.AddRule(r);
}

std::string DialogText(HWND dialog, int id) {
  // Zeroed, so a failed read gives an empty string.
  char text[128] = {};
  GetDlgItemText(dialog, id, text, sizeof(text));
  return text;
}

TEST(CompareWindow, StepsTwoFilesAndFollowsAnEditMadeWhileOpen) {
  Editor e;
  e.File("C:\\A.TXT", Numbered(10, "", 0));
  e.File("C:\\B.TXT", Numbered(10, "LINE 4", 4));
  e.Start();
  AnswerCompare(e, "c:\\a.txt", "c:\\b.txt");
  // Registered ahead of time because the box comes up inside the last button press below.
  e.s.AnswerMessageBox("No more differences", IDOK);
  e.In([] { EXPECT_EQ(compare(), 1); });
  HWND dialog = 0;
  e.In([&] {
    EditorState& a = App();
    dialog = a.modelessDialog;
    ASSERT_NE(dialog, HWND(0));
    EXPECT_EQ(DialogText(dialog, IDC_COMPARE_MESSAGE), "Files differ at line 4");
    EXPECT_EQ(DialogText(dialog, IDC_COMPARE_NEXT), "&Next Match");
    for (HWND w : a.compare.windows) {
      VIEWRECORD* v = ViewOfWindow(w);
      ASSERT_NE(v, nullptr);
      EXPECT_TRUE(v->blockMarked);
      EXPECT_EQ(int(v->markLine->textLength), 6);  // "line 4" / "LINE 4"
    }
    // A line typed at the top of the first file while Compare is open: the
    // sides keep their line numbers, so the search goes on from line 4 of
    // the edited text.
    VIEWRECORD* first = ViewOfWindow(a.compare.windows[0]);
    SetCurrentView(first);
    // The block marked by the difference is dropped first, so the typed line goes into a view
    // without a selection.
    DropBlock(first);
    first->cursorLine = first->buffer->firstLine;
    first->cursorColumn = 0;
    InsertText("new\r\n");
    SendMessage(dialog, WM_COMMAND, IDC_COMPARE_NEXT, 0);
    EXPECT_EQ(DialogText(dialog, IDC_COMPARE_MESSAGE), "Match found at line 6 (5)");
    EXPECT_EQ(DialogText(dialog, IDC_COMPARE_NEXT), "&Next Difference");
    // Everything below the match agrees, so this search shows the message box, closes the dialog
    // and clears the marks in every view.
    SendMessage(dialog, WM_COMMAND, IDC_COMPARE_NEXT, 0);
    EXPECT_EQ(a.modelessDialog, HWND(0));
    EXPECT_FALSE(IsWindow(dialog));
    for (VIEWRECORD* v = a.viewList; v; v = v->next) EXPECT_FALSE(v->blockMarked);
  });
  EXPECT_EQ(e.MessageBoxesWith("No more differences"), 1);
}

TEST(CompareWindow, MissingFileOpensNothingAndClosingADocumentClosesCompare) {
  Editor e;
  e.File("C:\\A.TXT", Numbered(5, "", 0));
  e.File("C:\\B.TXT", Numbered(5, "x", 2));
  e.Start();
  e.s.AnswerMessageBox("Unable to open", IDOK);
  AnswerCompare(e, "c:\\a.txt", "c:\\missing.txt");
  uint16_t before = 0;
  e.In([&] {
    before = App().documentCount;
    EXPECT_EQ(compare(), 0);
    // The first file exists, yet it must not stay open when the second cannot be opened.
    EXPECT_EQ(App().documentCount, before);
  });
  EXPECT_EQ(e.MessageBoxesWith("Unable to open"), 1);
  AnswerCompare(e, "c:\\a.txt", "c:\\b.txt");
  e.In([&] { EXPECT_EQ(compare(), 1); });
  e.In([&] {
    EditorState& a = App();
    ASSERT_NE(a.modelessDialog, HWND(0));
    HWND dialog = a.modelessDialog;
    // Closes the second document only; the first window's entry must be cleared as well.
    SendMessage(a.mdiClient, WM_MDIDESTROY, WPARAM(a.compare.windows[1]), 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(a.modelessDialog, HWND(0));
    EXPECT_EQ(a.compare.windows[0], HWND(0));
  });
}

}  // namespace
