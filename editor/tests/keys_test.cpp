// Scripted keys and the mouse through the editor's message loop, its
// accelerators, the key table and the document window.
#include <functional>

#include "editor_session.h"

namespace {

using editor_test::SetLines;

// Both helpers read the editor's state anew at each call, so they follow a change of view or
// buffer. The tests call them from code that runs through In.
VIEWRECORD* V() { return App().currentView; }
BUFFERRECORD* B() { return App().currentBuffer; }

struct Keys : EditorSession {
  Keys() {
    Start();
    s.AnswerMessageBox("Save before closing", IDNO);
  }
  // The text, the cursor, and the focus on the document window.
  void Setup(const std::string& text, uint32_t line, uint16_t column,
             const std::function<void()>& more = nullptr) {
    // A bar in the text separates lines, and line and column count from 0. The extra setup runs
    // after the text is in place, so it can change the options of the current buffer, and before
    // the window is sized and updated.
    In([&] {
      SetLines(SplitAtBars(text));
      CursorTo(line, column);
      if (more) more();
      // Fixed sizes keep the number of rows and columns independent of where the window would
      // otherwise open. The focus is needed for the keys to reach the document window.
      MoveWindow(App().frame, 0, 0, 600, 440, TRUE);
      MoveWindow(V()->window, 0, 0, 500, 300, TRUE);
      SetFocus(V()->window);
      UpdateView();
    });
  }
  // A key with modifiers held around it.
  void Press(uint16_t vk, std::initializer_list<uint16_t> mods = {}) {
    // Modifiers go down in the order given and come up in reverse, as when fingers hold them
    // around the key. The message loop then runs until idle, so the effect of the key can be
    // checked as soon as this returns.
    for (uint16_t m : mods) s.KeyDown(m);
    s.KeyDown(vk);
    s.KeyUp(vk);
    for (auto m = std::rbegin(mods); m != std::rend(mods); ++m) s.KeyUp(*m);
    s.RunUntilIdle();
  }
  void Type(const std::string& text) {
    s.TypeText(text);
    s.RunUntilIdle();
  }
  std::string Text() {
    std::string t;
    In([&] { t = LinesOf(B()); });
    return t;
  }
  // Screen point of a text cell of the current view.
  POINT Cell(int row, int column) {
    // The row counts from the top of the window and not from the start of the text, so after
    // scrolling row 0 is the top line. Text starts half a character height from the left edge, and
    // the extra pixel puts the point inside the cell and not on its border.
    POINT p{};
    In([&] {
      EditorState& a = App();
      p.x = int16_t(a.halfCharHeight + column * a.charWidth + 1);
      p.y = int16_t(row * a.charHeight + 1);
      ClientToScreen(V()->window, &p);
    });
    return p;
  }
};

// The texts before and after use bars between lines. The setup runs inside Setup's In call, while
// the keys run outside it, so a case that changes options between keys has to call In itself.
struct KeyCase {
  const char* name;
  const char* before;
  uint32_t line;
  uint16_t column;
  std::function<void()> setup;
  std::function<void(Keys&)> keys;
  const char* after;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ScriptedKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ScriptedKeys, GiveTheExpectedText) {
  const KeyCase& c = GetParam();
  Keys k;
  k.Setup(c.before, c.line, c.column, c.setup);
  c.keys(k);
  EXPECT_EQ(k.Text(), c.after);
}

// Gives the cases a common start whatever the default options are. Auto indent is held both in a
// field of its own and in an option bit, so both are cleared.
void NoIndent() {
  B()->autoIndent = 0;
  B()->optionFlags &= uint16_t(~(BUFOPT_AUTOINDENT | BUFOPT_EXPANDTABS | BUFOPT_WORDWRAP));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptedKeys,
    ::testing::Values(
        KeyCase{"Typing", "", 0, 0, NoIndent, [](Keys& k) { k.Type("Hi, there!"); }, "Hi, there!"},
        KeyCase{"EnterInTheMiddleWithAutoIndent", "  ab", 0, 3, [] { B()->autoIndent = 1; },
                [](Keys& k) { k.Press(VK_RETURN); }, "  a|  b"},
        KeyCase{"BackspaceAtLineStart", "one|two", 1, 0, NoIndent,
                [](Keys& k) { k.Press(VK_BACK); }, "onetwo"},
        KeyCase{"DeleteAtLineEnd", "one|two", 0, 3, NoIndent, [](Keys& k) { k.Press(VK_DELETE); },
                "onetwo"},
        KeyCase{"TabAndExpandedTab", "ab", 0, 1, NoIndent,
                [](Keys& k) {
                  // The first Tab is stored as a tab character and takes the cursor from column 1
                  // to 8. The second comes after the option is set and is stored as the 8 spaces
                  // that lead to column 16.
                  k.Press(VK_TAB);
                  k.In([] { B()->optionFlags |= BUFOPT_EXPANDTABS; });
                  k.Press(VK_TAB);
                },
                "a\t        b"},
        KeyCase{"WrapOfALongWord", "", 0, 0,
                [] {
                  // With the margin at 10, "abcd " takes 5 columns and "efghijk" would end at 12,
                  // so the word moves to the next line and the space stays behind. The last word
                  // has 12 letters, more than a line holds, and is kept whole.
                  NoIndent();
                  B()->optionFlags |= BUFOPT_WORDWRAP;
                  B()->rightMargin = 10;
                },
                [](Keys& k) { k.Type("abcd efghijk lmnopqrstuvw"); },
                "abcd |efghijk |lmnopqrstuvw"},
        KeyCase{"ParagraphWrapOnF12", "aaa bbb|ccc ddd eee||next", 0, 5,
                [] {
                  // The cursor is in the second line, yet the wrap starts at the first line of the
                  // paragraph. "aaa bbb ccc" has 11 columns and the margin is 9, so ccc moves
                  // down. The empty line ends the paragraph and leaves "next" alone.
                  NoIndent();
                  B()->optionFlags |= BUFOPT_WORDWRAP;
                  B()->rightMargin = 9;
                },
                [](Keys& k) { k.Press(VK_F12); }, "aaa bbb |ccc ddd |eee||next"},
        KeyCase{"CaseChangeOfABlock", "aB1 x", 0, 0,
                [] {
                  NoIndent();
                  for (KEYENTRY* e = KeyTable(); e->command; ++e)
                    if (e->command == 2220) e->function = KeyFunctionNumber(change_case);  // Ctrl+U
                },
                [](Keys& k) {
                  // Three steps mark "aB1". The letters swap their case, the digit stays, and the
                  // unmarked x is not touched.
                  k.Press(VK_RIGHT, {VK_SHIFT});
                  k.Press(VK_RIGHT, {VK_SHIFT});
                  k.Press(VK_RIGHT, {VK_SHIFT});
                  k.Press('U', {VK_CONTROL});
                },
                "Ab1 x"},
        KeyCase{"CutAndPasteAcrossLines", "abc|def|ghi", 0, 1, NoIndent,
                [](Keys& k) {
                  // Shift+Down marks from column 1 of the first line to column 1 of the second,
                  // which is "bc|d". Cutting it leaves "aef|ghi" with the cursor at column 1, and
                  // pasting one line lower splits "ghi" after the g.
                  k.Press(VK_DOWN, {VK_SHIFT});
                  k.Press(VK_DELETE, {VK_SHIFT});
                  k.Press(VK_DOWN);
                  k.Press(VK_INSERT, {VK_SHIFT});
                },
                "aef|gbc|dhi"},
        KeyCase{"UndoTakesBackOneKeyAtATime", "", 0, 0, NoIndent,
                [](Keys& k) {
                  // Two undo keys take back two of the three letters. The keypad star is bound to
                  // undo, so it must not type a star.
                  k.Type("abc");
                  k.Press('Z', {VK_CONTROL});
                  k.Press(VK_MULTIPLY);  // keypad *
                },
                "a"},
        KeyCase{"UnboundControlKeyTypesNothing", "", 0, 0, NoIndent,
                [](Keys& k) { k.Press('Q', {VK_CONTROL}); }, ""},
        KeyCase{"KeypadMinusCutsAndUnboundTypes", "ab", 0, 2,
                [] {
                  NoIndent();
                  for (KEYENTRY* e = KeyTable(); e->command; ++e)
                    if (e->command == 2493) e->function = 0;
                },
                [](Keys& k) { k.Press(VK_SUBTRACT); }, "ab-"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST(ScriptedPaste, BreaksLinesAtLfCrAndCrLf) {
  struct Case {
    const char* clip;
    const char* after;
  } cases[] = {{"1\n2\n", "x1|2|y"}, {"1\r2\r", "x1|2|y"}, {"1\r\n2\r\n", "x1|2|y"}};
  // Pasting between x and y must give the same three lines for the three kinds of line end. If CR
  // and LF were counted separately, the last case would have empty lines in it.
  for (const Case& c : cases) {
    Keys k;
    k.Setup("xy", 0, 1, NoIndent);
    ASSERT_TRUE(k.s.SetClipboardText(c.clip));
    k.Press('V', {VK_CONTROL});
    EXPECT_EQ(k.Text(), c.after) << c.clip;
  }
}

TEST(Mouse, ClickShiftClickAndDoubleClick) {
  Keys k;
  k.Setup("hello world|second line|third", 0, 0, NoIndent);
  POINT p = k.Cell(1, 2);
  k.s.MouseMove(p.x, p.y);
  k.s.MouseDown(p.x, p.y);
  k.s.MouseUp(p.x, p.y);
  k.s.RunUntilIdle();
  k.In([] {
    EXPECT_EQ(uint32_t(V()->cursorLine->index), 1u);
    EXPECT_EQ(V()->cursorColumn, 2);
    EXPECT_EQ(V()->blockMarked, 0);
  });
  // A click right of a line's end puts the cursor at its end.
  p = k.Cell(2, 40);
  k.s.MouseMove(p.x, p.y);
  k.s.KeyDown(VK_SHIFT);
  k.s.MouseDown(p.x, p.y);
  k.s.MouseUp(p.x, p.y);
  k.s.KeyUp(VK_SHIFT);
  k.s.RunUntilIdle();
  k.In([] {
    EXPECT_EQ(V()->blockMarked, 1);
    EXPECT_EQ(uint32_t(V()->markLine->index), 1u);
    EXPECT_EQ(V()->markColumn, 2);
    EXPECT_EQ(uint32_t(V()->cursorLine->index), 2u);
    EXPECT_EQ(V()->cursorColumn, 5);
  });
  EXPECT_FALSE(k.s.Caret().shown) << "hidden while a block is marked";
  // A double click on a word selects it.
  p = k.Cell(0, 7);
  k.s.MouseMove(p.x, p.y);
  // The second press follows with no time between, so it counts as a double click. Column 7 lies
  // in "world", which starts at column 6 and ends before column 11.
  for (int i = 0; i < 2; ++i) {
    k.s.MouseDown(p.x, p.y);
    k.s.MouseUp(p.x, p.y);
  }
  k.s.RunUntilIdle();
  k.In([] {
    ASSERT_EQ(V()->blockMarked, 1);
    RefreshViewFields(V());
    EXPECT_EQ(V()->blockStartColumn, 6);
    EXPECT_EQ(V()->blockEndColumn, 11);
  });
}

TEST(Mouse, DragBelowAndAboveTheWindowScrollsUntilTheButtonComesUp) {
  Keys k;
  std::string text;
  for (int i = 0; i < 60; ++i) text += (i ? "|line" : "line") + std::to_string(i);
  k.Setup(text, 0, 0, NoIndent);
  int rows = 0, height = 0;
  k.In([&] {
    // The number of rows depends on the font, so the expected positions are worked out from it and
    // not written as fixed numbers.
    rows = V()->rows;
    RECT r;
    GetClientRect(V()->window, &r);
    height = r.bottom;
  });
  ASSERT_GT(rows, 2);
  POINT p = k.Cell(0, 1);
  k.s.MouseMove(p.x, p.y);
  k.s.MouseDown(p.x, p.y);
  // The button stays down with the mouse 20 pixels or more below the window. No further mouse
  // moves are sent, so the scrolling during RunFor comes from the held button alone.
  k.s.MouseMove(p.x, p.y + height + 20);
  k.s.RunFor(10);
  k.s.MouseUp(p.x, p.y + height + 20);
  k.s.RunUntilIdle();
  uint32_t top = 0;
  k.In([&] {
    top = V()->topLine->index;
    EXPECT_GE(top, 10u);
    EXPECT_EQ(uint32_t(V()->cursorLine->index), top + uint32_t(rows - 1));
    EXPECT_EQ(V()->blockMarked, 1);
    EXPECT_EQ(uint32_t(V()->markLine->index), 0u);
  });
  p = k.Cell(1, 1);
  // This press starts a new block in the scrolled window. The mouse then goes three window heights
  // up, which is above the window, and the cursor must follow the top line as it scrolls back.
  k.s.MouseDown(p.x, p.y);
  k.s.MouseMove(p.x, p.y - 3 * height);
  k.s.RunFor(3);
  k.s.MouseUp(p.x, p.y - 3 * height);
  k.s.RunUntilIdle();
  k.In([&] {
    EXPECT_LT(uint32_t(V()->topLine->index), top);
    EXPECT_EQ(V()->cursorLine, V()->topLine);
    EXPECT_EQ(V()->blockMarked, 1);
  });
}

// The caret leaves the text area for a line outside the window and for a
// column beyond the offset limit plus the window's width.
TEST(Caret, OutsideTheTextAreaWhenTheCursorIsNotShown) {
  Keys k;
  std::string text;
  for (int i = 0; i < 100; ++i) text += (i ? "|" : "") + std::string(i == 1 ? 900 : 3, 'x');
  k.Setup(text, 0, 1, NoIndent);
  int inside = 0, columns = 0, charWidth = 0;
  k.In([&] {
    columns = V()->columns;
    charWidth = App().charWidth;
  });
  auto c = k.s.Caret();
  EXPECT_TRUE(c.shown);
  inside = c.x;
  EXPECT_LT(inside, columns * charWidth);
  // Scrolling with the scroll bar leaves the cursor on its line, which is now above the window.
  // The caret is then put two columns to the right of the text area.
  k.In([] { SendMessage(V()->window, WM_VSCROLL, SB_PAGEDOWN, 0); });
  EXPECT_EQ(k.s.Caret().x, (columns + 2) * charWidth);
  k.In([] {
    // The offset stops at its limit, and column 899 is still further right than the window reaches
    // from there, so the caret leaves the text area again. Two columns past the limit, as tried
    // below, it is visible.
    CursorTo(1, 899);
    UpdateView();
    EXPECT_EQ(V()->horizontalOffset, kMaxHorizontalOffset);
  });
  EXPECT_EQ(k.s.Caret().x, (columns + 2) * charWidth);
  k.In([] {
    CursorTo(1, uint16_t(kMaxHorizontalOffset + 2));
    UpdateView();
  });
  EXPECT_LT(k.s.Caret().x, columns * charWidth);
}

TEST(GotoLine, GoesToTheLineAndRefusesZeroLettersAndTooBig) {
  Keys k;
  k.Setup("a|b|c|d", 0, 1, NoIndent);
  // Adds a rule that fills in one line number and presses OK. It is good for one use, so several
  // rules answer in the order they were added.
  auto answer = [&](const std::string& text) {
    win16::testing::Session::Rule r;
    r.dialogId = IDD_GOTOLINE;
    r.actions = {{win16::testing::Session::Action::Type::SetText, IDC_GOTOLINE, text},
                 {win16::testing::Session::Action::Type::Press, IDOK}};
    r.times = 1;
    k.s.AddRule(r);
  };
  k.s.AnswerMessageBox("Invalid line number", IDOK);
  // One Ctrl+G uses up both answers: the bad number brings the message and then 3 is accepted.
  // Line numbers count from 1, so 3 is index 2. 65536 is one more than 16 bits can hold.
  for (const char* bad : {"0", "x", "65536"}) {
    answer(bad);
    answer("3");
    k.Press('G', {VK_CONTROL});
    k.In([] {
      EXPECT_EQ(uint32_t(V()->cursorLine->index), 2u);
      EXPECT_EQ(V()->cursorColumn, 0);
      EXPECT_EQ(App().gotoLineValue, 3);
      // Moves the cursor away again, so the next pass can't succeed just because the cursor is
      // already at the right line.
      CursorTo(0, 1);
    });
  }
  EXPECT_EQ(k.MessageBoxesWith("Invalid line number"), 3);
  // Beyond the last line: the last line.
  answer("99");
  k.Press('G', {VK_CONTROL});
  k.In([] { EXPECT_EQ(uint32_t(V()->cursorLine->index), 3u); });
}

}  // namespace

namespace {

TEST(MenuCommands, EditMenuReachesItsFunctions) {
  Keys k;
  k.Setup("abc", 0, 0, NoIndent);
  // Two steps mark "ab", which leaves "c" after the cut. Undo then takes back the paste alone and
  // not the cut before it.
  k.Press(VK_RIGHT, {VK_SHIFT});
  k.Press(VK_RIGHT, {VK_SHIFT});
  auto command = [&](UINT id) { k.In([&] { SendMessage(V()->window, WM_COMMAND, id, 0); }); };
  command(IDM_CUT);
  EXPECT_EQ(k.Text(), "c");
  command(IDM_PASTE);
  EXPECT_EQ(k.Text(), "abc");
  command(IDM_UNDO);
  EXPECT_EQ(k.Text(), "c");
  command(IDM_SELECTALL);
  command(IDM_DELETE);
  EXPECT_EQ(k.Text(), "");
  // NoIndent has cleared the word wrap bit, so finding it set shows that the command switched it
  // on.
  command(IDM_WORDWRAP);
  k.In([] { EXPECT_NE(B()->optionFlags & BUFOPT_WORDWRAP, 0); });
}

}  // namespace

namespace {

TEST(Motion, VerticalMovesKeepTheGoalColumnAndWordLeftStopsAtTheLineEnd) {
  Keys k;
  k.Setup("abcdef|ab|abcdef|x y", 0, 5, NoIndent);
  // The second line has only 2 letters, so the cursor stops at column 2, but the column aimed for
  // stays 5 and is used again on the third line.
  k.Press(VK_DOWN);
  k.In([] { EXPECT_EQ(V()->cursorColumn, 2); });
  k.Press(VK_DOWN);
  k.In([] {
    EXPECT_EQ(uint32_t(V()->cursorLine->index), 2u);
    EXPECT_EQ(V()->cursorColumn, 5);
    CursorTo(3, 0);
  });
  // From the start of a line, word left goes to the end of the line above, column 6 of "abcdef",
  // and not on to the start of its word.
  k.Press(VK_LEFT, {VK_CONTROL});
  k.In([] {
    EXPECT_EQ(uint32_t(V()->cursorLine->index), 2u);
    EXPECT_EQ(V()->cursorColumn, 6);
    CursorTo(3, 3);
  });
  k.Press(VK_LEFT, {VK_CONTROL});
  k.In([] { EXPECT_EQ(V()->cursorColumn, 2); });
  k.Press(VK_RIGHT, {VK_CONTROL});
  k.In([] { EXPECT_EQ(V()->cursorColumn, 3); });
  k.Press(VK_END, {VK_CONTROL});
  k.In([] {
    EXPECT_EQ(uint32_t(V()->cursorLine->index), 3u);
    EXPECT_EQ(V()->cursorColumn, 3);
  });
  k.Press(VK_HOME, {VK_CONTROL});
  k.In([] { EXPECT_EQ(uint32_t(V()->cursorLine->index), 0u); });
}

}  // namespace

namespace {

TEST(Motion, AHeldDownArrowScrollsOneLineThenTwoAndTheReleaseEndsIt) {
  Keys k;
  std::string text;
  for (int i = 0; i < 60; ++i) text += (i ? "|l" : "l") + std::to_string(i);
  k.Setup(text, 0, 0, NoIndent);
  int rows = 0;
  k.In([&] {
    rows = V()->rows;
    // Puts the cursor on the last visible row, so the first Down already has to scroll.
    CursorTo(uint32_t(rows - 1), 0);
    UpdateView();
  });
  ASSERT_GT(rows, 2);
  std::vector<uint32_t> tops;
  k.s.KeyDown(VK_DOWN);
  k.s.RunUntilIdle();
  k.In([&] { tops.push_back(V()->topLine->index); });
  for (int i = 0; i < 3; ++i) {
    // The second argument marks the key as a repeat, and no release is sent in between, so the
    // editor sees one key held down.
    k.s.KeyDown(VK_DOWN, true);
    k.s.RunUntilIdle();
    k.In([&] { tops.push_back(V()->topLine->index); });
  }
  // One line first, then two each time the cursor reaches the last row.
  EXPECT_EQ(tops, (std::vector<uint32_t>{1, 3, 3, 5}));
  k.s.KeyUp(VK_DOWN);
  k.s.RunUntilIdle();
  k.In([] {
    // The release must put the step back to 1, or the next single press would scroll by two lines.
    EXPECT_EQ(App().keyboardScrollStep, 1);
    EXPECT_EQ(App().scrollBarInUse, 0);
  });
}

}  // namespace

namespace {

TEST(Motion, PagesAndTheWindowsEdges) {
  Keys k;
  std::string text;
  for (int i = 0; i < 60; ++i) text += (i ? "|l" : "l") + std::to_string(i);
  k.Setup(text, 0, 0, NoIndent);
  int rows = 0;
  k.In([&] { rows = V()->rows; });
  ASSERT_GT(rows, 2);
  // Checks the top line and the cursor line together, since paging moves both while the Ctrl keys
  // move the cursor inside the window and leave the top line alone.
  auto at = [&](uint32_t top, uint32_t cursor) {
    k.In([&] {
      EXPECT_EQ(uint32_t(V()->topLine->index), top);
      EXPECT_EQ(uint32_t(V()->cursorLine->index), cursor);
    });
  };
  k.Press(VK_NEXT);
  at(uint32_t(rows), uint32_t(rows));
  k.Press(VK_NEXT, {VK_CONTROL});  // bottom of the window
  // The top line is at index rows, so the last visible row is rows + rows - 1.
  at(uint32_t(rows), uint32_t(2 * rows - 1));
  k.Press(VK_PRIOR, {VK_CONTROL});  // top of the window
  at(uint32_t(rows), uint32_t(rows));
  k.Press(VK_PRIOR);
  at(0, 0);
  // Fewer than a page below the top: the end of the buffer.
  k.In([] {
    CursorTo(58, 0);
    V()->dirty |= VIEW_SHOWCURSOR;
    UpdateView();
  });
  k.Press(VK_NEXT);
  k.In([] {
    EXPECT_EQ(uint32_t(V()->cursorLine->index), 59u);
    EXPECT_EQ(V()->cursorColumn, 3);
  });
}

}  // namespace
