// Word wrap in multi-line edits: lines break at word boundaries to the
// client width, the line messages count the wrapped lines, the lines follow
// a new width or font, the caret keys and painting follow them, and a long
// report measured in a hidden edit (as the script runtime's boxes measure
// their text) stays inside the width without losing a character.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

namespace {

using win16::testing::Session;

constexpr int kCell = 8;  // Fixedsys: every character is 8 pixels wide

class ResEditWrap : public ::testing::Test {
 protected:
  // The task creates a parent window and then waits in its message loop, so it stays alive while
  // the tests create and question edits inside it.
  void SetUp() override {
    task_ =
        s_.StartTask("EDITWRAP", "C:\\EDITWRAP.EXE", [this](HINSTANCE inst, HINSTANCE, char*, int) {
          WNDCLASS wc{};
          wc.lpfnWndProc = DefWindowProc;
          wc.hInstance = inst;
          wc.lpszClassName = "WrapParent";
          RegisterClass(&wc);
          parent_ = CreateWindow("WrapParent", "Wrap", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                                 480, 0, 0, inst, nullptr);
          MSG m;
          while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
          return 0;
        });
    s_.RunUntilIdle();
    ASSERT_NE(parent_, 0);
  }
  // The window and drawing calls of the tests go through here, to run in the task that owns the
  // parent. Callers capture locals by reference and read them right after, so the function must
  // have finished when this returns.
  void In(const std::function<void()>& fn) { s_.RunInTask(task_, fn); }

  // A visible multi-line edit whose client area holds `cols` Fixedsys cells.
  HWND MakeEdit(int cols, DWORD style, const std::string& text) {
    HWND e = 0;
    In([&] {
      // The two extra pixels are room the edit keeps for itself beside the text. For 10 columns
      // the window is 82 pixels wide, which leaves 80 for ten cells.
      e = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | style, 0, 0,
                       cols * kCell + 2, 200, parent_, HMENU(1), 0, nullptr);
      SendMessage(e, WM_SETFONT, WPARAM(GetStockObject(SYSTEM_FIXED_FONT)), FALSE);
      SetWindowText(e, text.c_str());
    });
    return e;
  }
  LRESULT Send(HWND e, UINT msg, WPARAM w, LPARAM l) {
    LRESULT r = 0;
    In([&] { r = SendMessage(e, msg, w, l); });
    return r;
  }
  // The edit's lines as EM_GETLINE reads them.
  std::vector<std::string> Lines(HWND e) {
    std::vector<std::string> out;
    LRESULT n = Send(e, EM_GETLINECOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char buf[300];
      // The capacity goes into the first word of the buffer. The line comes back without a
      // terminating zero, so the string is built from the returned count.
      WORD size = sizeof buf;
      std::memcpy(buf, &size, sizeof size);
      LRESULT got = Send(e, EM_GETLINE, WPARAM(i), LPARAM(buf));
      out.emplace_back(buf, size_t(got));
    }
    return out;
  }

  Session s_;
  HTASK task_ = 0;
  HWND parent_ = 0;
};

TEST_F(ResEditWrap, LinesBreakAtWordBoundariesAndTheLineMessagesCountThem) {
  struct Case {
    const char* name;
    int cols;
    DWORD style;
    std::string text;
    // The expected lines include their trailing blanks, because the start of the next line is
    // worked out from their lengths.
    std::vector<std::string> lines;
  } const cases[] = {
      {"the blank the line breaks after stays on it",
       10,
       0,
       "the quick brown fox",
       {"the quick ", "brown fox"}},
      {"a word wider than the line is cut", 10, 0, "abcdefghijklmnop", {"abcdefghij", "klmnop"}},
      {"hard breaks and empty lines stay",
       8,
       0,
       "one two three four\r\n\r\nfive",
       {"one two ", "three ", "four", "", "five"}},
      {"blanks past the edge hang at the line's end",
       5,
       0,
       "ab          cd",
       {"ab          ", "cd"}},
      {"a line that fits exactly", 9, 0, "abc defgh", {"abc defgh"}},
      {"empty text is one empty line", 10, 0, "", {""}},
      {"ES_AUTOHSCROLL does not wrap",
       5,
       ES_AUTOHSCROLL,
       "the quick brown fox\r\njumps",
       {"the quick brown fox", "jumps"}},
      {"WS_HSCROLL does not wrap", 5, WS_HSCROLL, "the quick brown fox", {"the quick brown fox"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND e = MakeEdit(c.cols, c.style, c.text);
    ASSERT_NE(e, 0);
    EXPECT_EQ(Lines(e), c.lines);
    // Each line's start, as the text holds it: after its predecessor and
    // the CR LF of a hard break.
    size_t start = 0;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      EXPECT_EQ(Send(e, EM_LINEINDEX, WPARAM(i), 0), LRESULT(start));
      EXPECT_EQ(Send(e, EM_LINEFROMCHAR, WPARAM(start), 0), LRESULT(i));
      EXPECT_EQ(Send(e, EM_LINELENGTH, WPARAM(start), 0), LRESULT(c.lines[i].size()));
      // A wrapped line adds only its own length, while a hard break adds two more. In "one two
      // three four" with its breaks, the lines start at 0, 8, 14, 20 and 22.
      start += c.lines[i].size();
      // After the last line start equals the length of the text. compare accepts that position and
      // finds no match.
      if (c.text.compare(start, 2, "\r\n") == 0) start += 2;
    }
    // One line past the end has no start, which also confirms that there are no extra lines.
    EXPECT_EQ(Send(e, EM_LINEINDEX, WPARAM(c.lines.size()), 0), -1);
    In([&] { DestroyWindow(e); });
  }
}

TEST_F(ResEditWrap, LinesFollowTheWidthAndTheFont) {
  // "aaaa bbbb " takes up all 10 cells, so "cccc" has to wrap. At 20 cells the 14 characters fit
  // on one line. In the wider font 160 pixels hold 13 characters, one too few, so the text breaks
  // again.
  HWND e = MakeEdit(10, 0, "aaaa bbbb cccc");
  EXPECT_EQ(Lines(e), (std::vector<std::string>{"aaaa bbbb ", "cccc"}));
  In([&] { SetWindowPos(e, 0, 0, 0, 20 * kCell + 2, 200, SWP_NOMOVE | SWP_NOZORDER); });
  EXPECT_EQ(Lines(e), (std::vector<std::string>{"aaaa bbbb cccc"}));
  // Courier 15 pt: 12 pixels a character, so 13 of the 20 cells' width.
  HFONT wide = 0;
  In([&] {
    wide = CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Courier");
    SendMessage(e, WM_SETFONT, WPARAM(wide), FALSE);
  });
  EXPECT_EQ(Lines(e), (std::vector<std::string>{"aaaa bbbb ", "cccc"}));
  // The edit goes first, since it uses the font until it is destroyed.
  In([&] {
    DestroyWindow(e);
    DeleteObject(wide);
  });
}

TEST_F(ResEditWrap, CaretKeysAndPaintingFollowWrappedLines) {
  HWND e = MakeEdit(5, 0, "aaaa bbbb");
  ASSERT_EQ(Send(e, EM_GETLINECOUNT, 0, 0), 2);
  // The second line starts at 5. Down from index 2 keeps column 2 and gives 7, and Home then goes
  // to 5, the start of the wrapped line, not of the whole text.
  Send(e, EM_SETSEL, 0, MAKELPARAM(2, 2));
  Send(e, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Send(e, EM_GETSEL, 0, 0), MAKELRESULT(7, 7)) << "column 2 of the second line";
  Send(e, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(Send(e, EM_GETSEL, 0, 0), MAKELRESULT(5, 5));
  // A start of 0xFFFF drops the selection and leaves the caret at 5, where Home put it.
  Send(e, EM_SETSEL, 0, MAKELPARAM(0xFFFF, 0));
  EXPECT_EQ(Send(e, EM_LINEINDEX, 0xFFFF, 0), 5) << "the caret's line is the wrapped one";
  Send(e, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(Send(e, EM_GETSEL, 0, 0), MAKELRESULT(0, 0));

  // "bbbb" is painted on the second line, under "aaaa".
  bool secondLineInk = false, firstLineInkPastItsWord = false;
  In([&] {
    // Makes the edit paint now, since the pixels are read back straight away.
    UpdateWindow(e);
    HDC dc = GetDC(e);
    COLORREF bg = GetPixel(dc, 5 * kCell, 150);  // below the text
    // Rows 16 to 31 belong to the second line. The strip starts at the left edge, so ink here
    // means "bbbb" was moved down and to the left.
    for (int y = 16; y < 32; ++y)
      for (int x = 0; x < 4 * kCell + 1; ++x) secondLineInk |= GetPixel(dc, x, y) != bg;
    // Right of "aaaa" the first line has only its trailing blank, so this strip must show the
    // background.
    for (int y = 0; y < 16; ++y)
      for (int x = 4 * kCell + 1; x < 5 * kCell + 2; ++x)
        firstLineInkPastItsWord |= GetPixel(dc, x, y) != bg;
    ReleaseDC(e, dc);
  });
  EXPECT_TRUE(secondLineInk);
  EXPECT_FALSE(firstLineInkPastItsWord);
}

TEST_F(ResEditWrap, LongReportMeasuredInAHiddenEditKeepsEveryCharacterInsideTheWidth) {
  // How the runtime's boxes measure a 255-character report: a hidden edit
  // half the screen wide in a bold 8-point Helv.
  std::string text = "Error 201 in line 12: Overflow";
  while (text.size() < 255) text += " while adding counter values in a loop";
  text.resize(255);
  std::vector<std::string> lines;
  int width = 0;
  std::vector<int> extents;  // each line without its trailing blanks
  std::vector<int> withNextWord;
  In([&] {
    HWND e = CreateWindow("EDIT", "", WS_CHILD | ES_MULTILINE, 0, 0, 320, 360, parent_, HMENU(2), 0,
                          nullptr);
    HDC screen = GetDC(0);
    // Converts 8 points to pixels, with 36 added to round to the nearest: at 96 pixels per inch
    // 804 / 72 gives 11. The minus sign asks for a character height, not a cell height.
    HFONT f = CreateFont(-((8 * GetDeviceCaps(screen, LOGPIXELSY) + 36) / 72), 0, 0, 0, FW_BOLD, 0,
                         0, 0, ANSI_CHARSET, 0, 0, PROOF_QUALITY, 0, "Helv");
    SendMessage(e, WM_SETFONT, WPARAM(f), FALSE);
    SetWindowText(e, text.c_str());
    RECT rc;
    GetClientRect(e, &rc);
    // Takes off the same two pixels that MakeEdit adds.
    width = rc.right - rc.left - 2;
    // The lines are measured in the font the edit uses, or the extents could not be compared with
    // its width.
    HGDIOBJ old = SelectObject(screen, f);
    LRESULT n = SendMessage(e, EM_GETLINECOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      char buf[256];
      WORD size = 254;
      std::memcpy(buf, &size, sizeof size);
      LRESULT got = SendMessage(e, EM_GETLINE, WPARAM(i), LPARAM(buf));
      lines.emplace_back(buf, size_t(got));
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      // Blanks may hang past the edge and are not measured. For a line of blanks only, npos + 1 is
      // 0 and the result is empty.
      std::string shown = lines[i].substr(0, lines[i].find_last_not_of(' ') + 1);
      extents.push_back(
          LOWORD(GetTabbedTextExtent(screen, shown.c_str(), int(shown.size()), 0, nullptr)));
      if (i + 1 < lines.size()) {
        // Adds the first word of the next line, or all of that line if it has no blank. If this
        // still fitted, the edit broke the line too early.
        std::string more = lines[i] + lines[i + 1].substr(0, lines[i + 1].find(' '));
        withNextWord.push_back(
            LOWORD(GetTabbedTextExtent(screen, more.c_str(), int(more.size()), 0, nullptr)));
      }
    }
    // The old font has to be back in the device context before this one can be deleted.
    SelectObject(screen, old);
    ReleaseDC(0, screen);
    DestroyWindow(e);
    DeleteObject(f);
  });
  // With a single line there would be no break to check.
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (const std::string& l : lines) joined += l;
  EXPECT_EQ(joined, text) << "wrapping loses or adds nothing";
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i) + ": " + lines[i]);
    EXPECT_LE(extents[i], width);
    // The last line has no successor and so no entry here.
    if (i < withNextWord.size()) {
      EXPECT_GT(withNextWord[i], width) << "broke before it had to";
    }
  }
}

}  // namespace
