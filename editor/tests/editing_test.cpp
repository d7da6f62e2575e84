// The editing primitives, blocks, wrap, the clipboard commands and undo,
// called inside the editor's task; each step ends as a document-window
// message does (one undo group, the update).
#include <functional>

#include "editor_session.h"
#include "win16/faults.h"

namespace {

using editor_test::SetLines;

// The constructor starts the editor, so a test body can call Step and In at once.
struct Ed : EditorSession {
  Ed() { Start(); }
  // Runs one command as a message would: its undo group, then the update.
  void Step(const std::function<void()>& fn) {
    // The group number moves on after `fn` has run, so the records one step makes share a number
    // and the next step's records get a new one. The buffer is looked up after `fn` too, because a
    // command may leave another buffer current, or none.
    In([&] {
      fn();
      EditorState& a = App();
      if (a.currentBuffer) a.currentBuffer->undoGroup = a.undoGroupCounter++;
      UpdateView();
    });
  }
  // LinesOf has to run inside the editor's task, so the text is copied out through a local.
  std::string Text() {
    std::string t;
    In([&] { t = LinesOf(App().currentBuffer); });
    return t;
  }
};

// Both helpers look the pointer up on each call, so they follow a change of window. Use them
// inside the editor's task.
VIEWRECORD* V() { return App().currentView; }
BUFFERRECORD* B() { return App().currentBuffer; }

// A block from (l1, c1) to the cursor at (l2, c2).
void Mark(uint32_t l1, uint16_t c1, uint32_t l2, uint16_t c2) {
  // The order matters: the mark starts where the cursor stands, and moving the cursor afterwards
  // spans the block. The column at the block's end is not part of it, so Mark(0, 0, 0, 2) on "abc"
  // covers "ab".
  CursorTo(l1, c1);
  StartBlockMark(V(), true);
  CursorTo(l2, c2);
}

// Calls the typing primitive directly, without key messages. A whole string typed within one step
// therefore falls into one undo group.
void Type(const std::string& text) {
  for (char c : text) TypeCharacter(c);
}

// One row of the table. `setup` may be empty; it runs after the lines are in place, so it can set
// the cursor, a mark or buffer options. In `before` and `after` a '|' stands for a line break, so
// the texts themselves can't contain one.
struct EditCase {
  const char* name;
  const char* before;  // lines joined with '|'
  std::function<void()> setup;
  std::vector<std::function<void()>> steps;  // one message each
  const char* after;
};

// Makes GoogleTest print the case's name instead of a dump of the struct's bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class Edits : public ::testing::TestWithParam<EditCase> {};

// Each case's steps give the expected text; undoing every group, one per
// step, gives back the original byte for byte and clears the modified
// flag; one more undo has nothing left.
TEST_P(Edits, GiveTheTextAndUndoBackToTheOriginal) {
  // The 100 undo levels are far above the steps of any row, so no group is trimmed before it can
  // be undone.
  const EditCase& c = GetParam();
  Ed e;
  e.In([&] {
    SetLines(SplitAtBars(c.before));
    App().settings.undoLevels = 100;
    if (c.setup) c.setup();
  });
  e.s.AnswerMessageBox("Save before closing", IDNO);
  for (const auto& step : c.steps) e.Step(step);
  EXPECT_EQ(e.Text(), c.after);
  // The count is taken before the loop, because undoing lowers `undoGroups` as it goes. Each undo
  // runs as a step of its own, as it would from a message.
  int groups = 0;
  e.In([&] { groups = B()->undoGroups; });
  EXPECT_GT(groups, 0);
  for (int i = 0; i < groups; ++i) e.Step([] { EXPECT_EQ(undo(), 1); });
  EXPECT_EQ(e.Text(), c.before);
  // The further undo returns 0 and reports on the status bar. The message's leading blank is part
  // of the expected text, since StatusBarText strips trailing blanks but not leading ones.
  e.In([&] {
    EXPECT_EQ(B()->stateFlags & BUF_MODIFIED, 0);
    EXPECT_EQ(B()->undoNewest, nullptr);
    EXPECT_EQ(B()->undoGroups, 0);
    EXPECT_EQ(undo(), 0);
    EXPECT_EQ(editor_test::StatusBarText(), " Nothing left to undo");
  });
}

// In "DeleteWordRightAndLeft" the cursor stands on the 'b' of "beta": the first step takes "beta"
// but not the comma, the second the blank before it. In "DeleteLineAndToTheEnd" the empty first
// line shows that delete_line leaves the cursor at column 0 of "two", or a 't' would remain.
// "CaseChangeOfABlock" goes through "Ab1 cD" and needs the block to stay marked between its steps.
// "CutBlockAndPasteElsewhere" leaves "aef" after the cut and then pastes "bc", a line break and
// "d" at its end.
const auto kCases = ::testing::Values(
    EditCase{
        "Typing", "ab", [] { CursorTo(0, 1); }, {[] { Type("x"); }, [] { Type("yz"); }}, "axyzb"},
    EditCase{"Overstrike", "abc", [] { App().overstrike = 1; }, {[] { Type("XY"); }}, "XYc"},
    EditCase{"OverstrikeOnATabInsertsInsideItsBlanks",
             "a\tb",
             [] {
               // The cursor stands on the tab. Replacing it would give "axb"; instead the 'x' goes
               // in front and the tab stays.
               App().overstrike = 1;
               CursorTo(0, 1);
             },
             {[] { Type("x"); }},
             "ax\tb"},
    EditCase{"EnterWithAutoIndentKeepsTheLeadingBlanks",
             "    x",
             [] {
               // The split at column 4 leaves the four blanks above, and the new line gets the
               // same four in front of 'x'.
               B()->autoIndent = 1;
               CursorTo(0, 4);
             },
             {[] { enter(); }},
             "    |    x"},
    EditCase{"EnterWithAutoIndentDropsTheBlanksAfterTheSplit",
             "  ab  cd",
             [] {
               // The split at column 4 would carry "  cd" down. Its two blanks are dropped and the
               // two of the indent put in, or the line would start with four. The typed 'q' then
               // shows that the cursor stands behind the indent, at column 2.
               B()->autoIndent = 1;
               CursorTo(0, 4);
             },
             {[] { enter(); }, [] { Type("q"); }},
             "  ab|  qcd"},
    EditCase{"BackspaceAtLineStartJoins",
             "one|two",
             [] { CursorTo(1, 0); },
             {[] { backspace(); }},
             "onetwo"},
    EditCase{"DeleteAtLineEndJoinsAndInsideDeletes",
             "one|two",
             [] { CursorTo(0, 3); },
             {[] { delete_char(); }, [] { delete_char(); }},
             "onewo"},
    EditCase{"TabExpandedToTheNextStop",
             "ab",
             [] {
               // From column 1 the next stop at width 4 is column 4, so three blanks go in.
               B()->optionFlags |= BUFOPT_EXPANDTABS;
               B()->tabWidth = 4;
               CursorTo(0, 1);
             },
             {[] { tab_right(); }},
             "a   b"},
    EditCase{"TabCharacter",
             "ab",
             [] {
               // With the option cleared, the same key stores one tab character, whatever the tab
               // width.
               B()->optionFlags &= uint16_t(~BUFOPT_EXPANDTABS);
               CursorTo(0, 1);
             },
             {[] { tab_right(); }},
             "a\tb"},
    EditCase{"SplitLineKeepsTheCursorAbove",
             "abcd",
             [] { CursorTo(0, 2); },
             {[] { split_line(); }, [] { Type("X"); }},
             "abX|cd"},
    EditCase{"DeleteWordRightAndLeft",
             "alpha beta, gamma",
             [] { CursorTo(0, 6); },
             {[] { delete_word_right(); }, [] { delete_word_left(); }},
             "alpha, gamma"},
    EditCase{"DeleteLineAndToTheEnd",
             "one|two|three",
             [] { CursorTo(0, 1); },
             {[] { delete_line(); }, [] { delete_to_eol(); }},
             "|three"},
    EditCase{"BlockDeleteAcrossLines",
             "abc|def|ghi",
             [] { Mark(0, 1, 2, 2); },
             {[] { DeleteBlock(); }},
             "ai"},
    EditCase{"CaseChangeOfABlock",
             "aB1 cD",
             [] { Mark(0, 0, 0, 3); },
             {[] { change_case(); }, [] { uppercase(); }},
             "AB1 cD"},
    EditCase{"CaseChangeAtTheCursor", "ab", [] { CursorTo(0, 1); }, {[] { uppercase(); }}, "aB"},
    EditCase{"WordWrapWhileTyping",
             "",
             [] {
               // The twelve characters pass the margin of 10, so the line breaks behind its blank,
               // which stays on the upper line. Typing and wrap are one step and so are undone
               // together.
               B()->optionFlags |= BUFOPT_WORDWRAP;
               B()->rightMargin = 10;
             },
             {[] { Type("abcd efghijk"); }},
             "abcd |efghijk"},
    EditCase{"ParagraphWrap",
             "aaa bbb|ccc ddd eee||next",
             [] {
               // Joined, the words are "aaa bbb ccc ddd eee". A third word would bring a line to
               // 11 characters, past the margin of 9, so each line takes two words and the blank
               // behind them. The empty line ends the paragraph, and "next" stays untouched.
               B()->optionFlags |= BUFOPT_WORDWRAP;
               B()->rightMargin = 9;
               CursorTo(0, 0);
             },
             {[] { wrap_para(); }},
             "aaa bbb |ccc ddd |eee||next"},
    EditCase{"CutLineWithNothingMarkedAndPasteBack",
             "one|two|three",
             [] {
               // With nothing marked, cut takes the whole line "two". Each paste puts it back as a
               // line of its own ahead of "three", although the cursor had been at column 1.
               App().settings.cutLineWhenNone = 1;
               CursorTo(1, 1);
             },
             {[] { cut(); }, [] { paste(); }, [] { paste(); }},
             "one|two|two|three"},
    EditCase{"CutBlockAndPasteElsewhere",
             "abc|def",
             [] { Mark(0, 1, 1, 1); },
             {[] { cut_block(); }, [] { end_of_line(); }, [] { paste(); }},
             "aefbc|d"});

// GoogleTest builds the test names from these, so every row needs a unique name of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Table, Edits, kCases, [](const ::testing::TestParamInfo<EditCase>& info) {
  return info.param.name;
});

TEST(Wrap, WordWrapLeavesTheCursorBehindTheTypedLetterAndNeverBreaksALongWord) {
  Ed e;
  e.s.AnswerMessageBox("Save before closing", IDNO);
  e.In([&] {
    SetLines({""});
    B()->optionFlags |= BUFOPT_WORDWRAP;
    B()->rightMargin = 10;
    Type("abcd efghijk");
    EXPECT_EQ(uint32_t(V()->cursorLine->index), 1u);
    EXPECT_EQ(V()->cursorColumn, 7);
    // SetLines replaces the text but not the buffer's options, so word wrap at 10 still holds
    // here. Fifteen letters without a blank offer no place to break and stay on one line.
    SetLines({""});
    Type("abcdefghijklmno");
    EXPECT_EQ(LinesOf(B()), "abcdefghijklmno");
    // Paragraph wrap ends on a word longer than the margin, and at column 0.
    SetLines({"abcdefghijklmnop qr", "s"});
    // The first word has 16 letters against a margin of 10, so it keeps a line to itself and
    // breaks behind its blank. The rest is joined with the next line to "qr s".
    CursorTo(0, 0);
    wrap_para();
    EXPECT_EQ(LinesOf(B()), "abcdefghijklmnop |qr s");
  });
}

TEST(Paste, BreaksAtCrLfOnceAtALoneCrAndAtALoneLf) {
  // `counted` is the count in the undo record, where a line break is one however many bytes it
  // had: "1\r\n2" is '1', a break and '2', so 3. In "1\n\r2" the LF and the CR are two separate
  // breaks, which makes 4 and leaves an empty line between.
  struct Case {
    const char* clip;
    const char* after;
    uint32_t counted;
  } cases[] = {{"1\r\n2", "a1|2b", 3},
               {"1\r2", "a1|2b", 3},
               {"1\n2", "a1|2b", 3},
               {"1\r\n\r\n2", "a1||2b", 4},
               {"1\n\r2", "a1||2b", 4}};
  for (const Case& c : cases) {
    Ed e;
    e.s.AnswerMessageBox("Save before closing", IDNO);
    ASSERT_TRUE(e.s.SetClipboardText(c.clip));
    e.In([&] {
      App().settings.undoLevels = 100;
      SetLines({"ab"});
      CursorTo(0, 1);
      paste();
      EXPECT_EQ(LinesOf(B()), c.after) << c.clip;
      // Guards the reads through the pointer below. A failed ASSERT leaves just this lambda, so
      // the loop goes on with the next case.
      ASSERT_NE(B()->undoNewest, nullptr);
      EXPECT_EQ(uint16_t(B()->undoNewest->kind), UNDO_INSERTED_TEXT);
      EXPECT_EQ(uint32_t(B()->undoNewest->count), c.counted) << c.clip;
      undo();
      EXPECT_EQ(LinesOf(B()), "ab") << c.clip;
    });
  }
}

// A change that would pass the longest line is refused before anything
// goes in, and leaves nothing to undo.
TEST(Limits, LongLinesRefuseTypingJoinAndPaste) {
  Ed e;
  e.s.AnswerMessageBox("Insufficient memory", IDOK);
  e.s.AnswerMessageBox("Save before closing", IDNO);
  // `full` is exactly at the limit, so one more letter is too many. Each `half` fits alone, but
  // two joined make 40,000 characters, which is over it.
  const std::string full(kMaxLineChars, 'x');
  const std::string half(20000, 'y');
  e.In([&] {
    App().settings.undoLevels = 100;
    SetLines({full});
    CursorTo(0, 5);
    TypeCharacter('a');
    EXPECT_EQ(uint16_t(V()->cursorLine->textLength), kMaxLineChars);
    EXPECT_EQ(B()->undoNewest, nullptr);
    EXPECT_EQ(B()->stateFlags & BUF_MODIFIED, 0);

    SetLines({half, half});
    // Column 20000 is the end of the first line, so deleting there means joining the next one to
    // it.
    CursorTo(0, 20000);
    delete_char();
    EXPECT_EQ(B()->firstLine->next != nullptr, true);
    EXPECT_EQ(uint16_t(B()->firstLine->textLength), 20000);
    EXPECT_EQ(B()->undoNewest, nullptr);
    CursorTo(1, 0);
    backspace();
    EXPECT_EQ(uint32_t(V()->cursorLine->index), 1u) << "the cursor goes back where it was";
    // A block deletion that would join the two halves is refused too.
    Mark(0, 19999, 1, 1);
    // The block covers the last 'y' of one line, the break and the first 'y' of the next. What
    // remains would be one line of 19,999 + 19,999 = 39,998 characters.
    EXPECT_EQ(DeleteBlock(), 0);
    EXPECT_EQ(B()->lineCount, 2u);
  });
  // One box for each refusal so far: typing, delete_char, backspace and DeleteBlock. The paste
  // below reports on the status bar instead.
  EXPECT_EQ(e.MessageBoxesWith("Insufficient memory"), 4);
  // Pasted at (1, 1), the last piece would join the 19,999 characters behind the cursor and reach
  // 39,999. At (0, 0) it meets just "ab" and makes 20,002, which fits; the break in the text turns
  // two lines into three.
  ASSERT_TRUE(e.s.SetClipboardText(std::string(10, 'p') + "\r\n" + std::string(20000, 'q')));
  e.In([&] {
    SetLines({"ab", half});
    CursorTo(1, 1);
    paste();
    EXPECT_EQ(editor_test::StatusBarText(), " Block too big");
    EXPECT_EQ(LinesOf(B()), "ab|" + half);
    // The same text at the start of a short line goes in.
    CursorTo(0, 0);
    paste();
    EXPECT_EQ(B()->lineCount, 3u);
  });
}

TEST(Undo, LevelsKeepOnlyTheNewestGroups) {
  Ed e;
  e.s.AnswerMessageBox("Save before closing", IDNO);
  e.In([&] {
    SetLines({""});
    App().settings.undoLevels = 1;
  });
  // With one level, the step that types 'b' pushes out the group of 'a'. One undo therefore goes
  // back to "a", and the next finds nothing and beeps.
  e.Step([] { TypeCharacter('a'); });
  e.Step([] { TypeCharacter('b'); });
  e.Step([] { undo(); });
  EXPECT_EQ(e.Text(), "a");
  e.In([&] {
    EXPECT_EQ(undo(), 0);
    EXPECT_EQ(editor_test::StatusBarText(), " Nothing left to undo");
  });
  EXPECT_GE(e.Events("beep"), 1);
  // Lowering the levels trims every buffer at once; 0 turns undo off.
  e.In([&] { App().settings.undoLevels = 100; });
  // The history is empty at this point, so four steps give exactly four groups.
  for (char c : std::string("cdef")) e.Step([&] { TypeCharacter(c); });
  e.In([&] {
    EXPECT_EQ(B()->undoGroups, 4);
    // SetUndoLevels trims at once, while the tests' direct writes to the setting trim nothing by
    // themselves. 301 is refused and leaves the 2 in place; after 0 the typed 'g' makes no record.
    SetUndoLevels(2);
    EXPECT_EQ(B()->undoGroups, 2);
    SetUndoLevels(301);
    EXPECT_EQ(App().settings.undoLevels, 2);
    SetUndoLevels(0);
    EXPECT_EQ(B()->undoNewest, nullptr);
    TypeCharacter('g');
    EXPECT_EQ(B()->undoNewest, nullptr);
  });
}

TEST(Undo, ARecordWithoutRoomClearsTheHistory) {
  Ed e;
  e.s.AnswerMessageBox("Save before closing", IDNO);
  e.In([&] {
    SetLines({"ab"});
    App().settings.undoLevels = 100;
  });
  e.Step([] { TypeCharacter('x'); });
  e.In([&] {
    BUFFERRECORD* b = B();
    ASSERT_NE(b->undoNewest, nullptr);
    // The newest block full, nothing free, and no new block to be had.
    b->freeList = nullptr;
    // Takes whatever room the first block in the chain has left, so the next record would need a
    // new block. The test on the sizes avoids a request for zero bytes.
    XALLOCBLOCK head;
    std::memcpy(&head, b->blockChain, sizeof(head));
    if (head.usable > head.used) xalloc(b, head.usable - head.used);
    win16::InjectFailure("GlobalAlloc", 1, 100);
    TypeCharacter('y');
    win16::ClearInjectedFailures();
    EXPECT_EQ(b->undoNewest, nullptr);
    EXPECT_EQ(b->undoOldest, nullptr);
    EXPECT_EQ(b->undoCount, 0);
    EXPECT_EQ(b->undoGroups, 0);
    EXPECT_EQ(LinesOf(b), "xyab");
  });
}

// A kept block text goes back to the sub-allocator when no record keeps
// it, with the size it was taken with: the next piece of that size reuses
// it.
TEST(Undo, KeptBlockTextIsGivenBackWithItsSize) {
  Ed e;
  e.s.AnswerMessageBox("Save before closing", IDNO);
  e.In([&] {
    // With undo off, no record holds on to the deleted text, so its piece must turn up on the free
    // list. The 40 characters were taken as a piece of 41 bytes, and that is the size looked for.
    App().settings.undoLevels = 0;
    SetLines({std::string(40, 'a')});
    Mark(0, 0, 0, 40);
    ASSERT_EQ(DeleteBlock(), 1);
    bool found = false;
    for (FREEPIECE* p = B()->freeList; p;) {
      FREEPIECE f;
      std::memcpy(&f, p, sizeof(f));
      found |= f.size == 41;
      p = f.next;
    }
    EXPECT_TRUE(found);
  });
}

// Cut counts as copied only when the clipboard took the text: with the
// clipboard held open by another window nothing is removed.
TEST(Clipboard, CutRemovesNothingTheClipboardDidNotTakeAndUndoMarksItAgain) {
  Ed e;
  e.s.AnswerMessageBox("Save before closing", IDNO);
  e.In([&] {
    SetLines({"abc"});
    Mark(0, 0, 0, 2);
    // The test holds the clipboard open itself, so the cut can't open it and must return 0. The
    // block stays marked, which is why the second cut_block works without a new Mark.
    ASSERT_TRUE(OpenClipboard(App().frame));
    EXPECT_EQ(cut_block(), 0);
    CloseClipboard();
    EXPECT_EQ(LinesOf(B()), "abc");
    EXPECT_EQ(cut_block(), 1);
    EXPECT_EQ(LinesOf(B()), "c");
    // Undoing the cut brings the text back and marks it again.
    ASSERT_NE(B()->undoNewest, nullptr);
    undo();
    EXPECT_EQ(LinesOf(B()), "abc");
    EXPECT_EQ(V()->blockMarked, 1);
    RefreshViewFields(V());
    EXPECT_EQ(V()->blockStartColumn, 0);
    EXPECT_EQ(V()->blockEndColumn, 2);
  });
  EXPECT_EQ(e.s.ClipboardText(), "ab");
  e.In([&] {
    // SetLines also clears the mark that the undo brought back, so copy really finds nothing
    // marked.
    SetLines({"x"});
    App().settings.cutLineWhenNone = 0;
    EXPECT_EQ(copy(), 0);
    EXPECT_EQ(editor_test::StatusBarText(), " No block marked");
    // Now copy takes the whole cursor line. It must leave the cursor's column alone and no block
    // marked behind it.
    App().settings.cutLineWhenNone = 1;
    SetLines({"one", "two"});
    CursorTo(1, 2);
    EXPECT_EQ(copy(), 1);
    EXPECT_EQ(V()->cursorColumn, 2);
    EXPECT_EQ(V()->blockMarked, 0);
  });
  EXPECT_EQ(e.s.ClipboardText(), "two");
}

TEST(Undo, AnotherProgramsTextIsOneInsertion) {
  Ed e;
  e.s.AnswerMessageBox("Save before closing", IDNO);
  e.In([&] {
    App().settings.undoLevels = 100;
    SetLines({"ab"});
    CursorTo(0, 1);
    // SendMessage returns after the window has handled the text, so the result can be checked on
    // the next line. A single undo has to take back both lines.
    SendMessage(V()->window, UM_EXTINSERT, 0, LPARAM("x\r\ny"));
    EXPECT_EQ(LinesOf(B()), "ax|yb");
    undo();
    EXPECT_EQ(LinesOf(B()), "ab");
  });
}

TEST(Undo, CaseChangeOfABlockIsRecordedAndModifies) {
  Ed e;
  e.s.AnswerMessageBox("Save before closing", IDNO);
  e.In([&] {
    App().settings.undoLevels = 100;
    SetLines({"aB1"});
    Mark(0, 0, 0, 3);
    change_case();
    EXPECT_EQ(LinesOf(B()), "Ab1");
    EXPECT_NE(B()->stateFlags & BUF_MODIFIED, 0);
    // There is one record for each letter that changed, 'a' and 'B'. The digit has no case and
    // leaves none.
    int overstruck = 0;
    for (UNDORECORD* r = B()->undoOldest; r; r = r->newer) overstruck += r->kind == UNDO_OVERSTRUCK;
    EXPECT_EQ(overstruck, 2);
  });
}

// Several views on one buffer: every other view's top, cursor and mark
// stay on lines that exist, at the place the change moved their text to.
TEST(Views, OtherViewsFollowDeletesJoinsSplitsAndBlockDeletes) {
  // A place in the other view, given as line index and column. `before` is set ahead of the
  // change, and `after` is where the same text should be found.
  struct Pos {
    uint32_t line;
    uint16_t column;
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    Pos before, after;
  } cases[] = {
      {"DeleteTheLastLine",
       [] {
         // The block runs from the end of "ccc" to the end of "ddd". The other view stood inside
         // it and falls back to its start, (2, 3).
         Mark(2, 3, 3, 3);
         DeleteBlock();
       },
       {3, 2},
       {2, 3}},
      {"JoinMovesTheNextLineBehind",
       [] {
         // "bbb" goes behind the three letters of "aaa", so column 2 becomes 3 + 2 = 5.
         CursorTo(0, 3);
         delete_char();
       },
       {1, 2},
       {0, 5}},
      {"SplitAtOrBeforeThePosition",
       [] {
         // The split is at column 1 and the position at 2, so it moves to the new line at 2 - 1 =
         // 1.
         CursorTo(1, 1);
         enter();
       },
       {1, 2},
       {2, 1}},
      {"SplitBehindThePosition",
       [] {
         // The position lies before the split, so it stays where it is.
         CursorTo(1, 2);
         enter();
       },
       {1, 1},
       {1, 1}},
      {"BlockDeleteBehindTheEndColumn",
       [] {
         Mark(0, 1, 2, 1);
         DeleteBlock();
       },
       {2, 3},
       {0, 3}},
      {"BlockDeleteInside",
       [] {
         // A position on a line inside the block has lost its text and goes to the block's start.
         Mark(0, 1, 2, 1);
         DeleteBlock();
       },
       {1, 2},
       {0, 1}},
      {"CharacterDeletedBefore",
       [] {
         // One character fewer in front moves column 2 to 1.
         CursorTo(2, 0);
         delete_char();
       },
       {2, 2},
       {2, 1}},
  };
  for (const Case& c : cases) {
    Ed e;
    e.s.AnswerMessageBox("Save before closing", IDNO);
    // new_window makes the new view the current one, so the first view is remembered by its window
    // and looked up again afterwards.
    HWND first = 0;
    e.In([&] {
      first = V()->window;
      new_window();
    });
    e.In([&] {
      SetLines({"aaa", "bbb", "ccc", "ddd"});
      VIEWRECORD* other = ViewOfWindow(first);
      ASSERT_NE(other, V());
      LINERECORD* l = LineByIndex(c.before.line);
      other->cursorLine = other->markLine = other->topLine = l;
      other->cursorColumn = other->markColumn = c.before.column;
      c.change();
      // The line indexes compared below are right only after renumbering, since the change may
      // have added or removed lines.
      RenumberLines();
      for (LINERECORD** p : {&other->cursorLine, &other->markLine, &other->topLine}) {
        // Looks for the pointer itself in the buffer's list, without reading through it, so a view
        // left on a removed line is noticed.
        bool found = false;
        for (LINERECORD* x = B()->firstLine; x; x = x->next) found |= x == *p;
        EXPECT_TRUE(found) << c.name;
      }
      EXPECT_EQ(uint32_t(other->cursorLine->index), c.after.line) << c.name;
      EXPECT_EQ(other->cursorColumn, c.after.column) << c.name;
      // Cursor and mark started at the same place, so the change has to move them alike.
      EXPECT_EQ(other->markLine, other->cursorLine) << c.name;
      EXPECT_EQ(other->markColumn, other->cursorColumn) << c.name;
      EXPECT_LE(other->markColumn, uint16_t(other->markLine->textLength)) << c.name;
    });
  }
}

}  // namespace
