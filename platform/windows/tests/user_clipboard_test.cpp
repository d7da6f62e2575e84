// The clipboard: who may open, empty and set it, what becomes of the data
// it takes over, rendering on demand, and the harness's seed and read.
#include <gtest/gtest.h>

#include <cstring>

#include "user_fixture.h"

using usertest::g_log;
using usertest::InTask;
using win16::testing::Session;

namespace {

// A CF_TEXT block as a program makes one (moveable, owned by its task).
HGLOBAL TextBlock(const char* text) {
  // One byte more than the text, for the NUL. The caller owns the block until SetClipboardData
  // accepts it; from then on the clipboard frees it.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, DWORD(std::strlen(text) + 1));
  char* p = static_cast<char*>(GlobalLock(h));
  std::strcpy(p, text);
  GlobalUnlock(h);
  return h;
}

// CF_TEXT as a reader takes it: within the block, up to the NUL.
std::string ReadText() {
  HGLOBAL h = HGLOBAL(GetClipboardData(CF_TEXT));
  const char* p = h ? static_cast<const char*>(GlobalLock(h)) : nullptr;
  if (!p) return "<none>";
  std::string s(p, strnlen(p, GlobalSize(h)));
  GlobalUnlock(h);
  return s;
}

// Each comparison adds 0 or 1. The log is shared by the tests, so a test that counts here clears
// it first.
int DestroyClipboardsTo(HWND hwnd) {
  int n = 0;
  for (const auto& l : g_log) n += l.hwnd == hwnd && l.msg == WM_DESTROYCLIPBOARD;
  return n;
}

TEST(UserClipboard, RulesOfOpeningEmptyingAndSetting) {
  Session s;
  g_log.clear();
  InTask(s, "APP", [](HINSTANCE hi) {
    usertest::RegisterLogClass(hi, "Clip");
    HWND a = CreateWindow("Clip", "A", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, hi, nullptr);
    HWND b = CreateWindow("Clip", "B", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, hi, nullptr);
    // The first block the clipboard accepts, kept to see what becomes of it when the format is set
    // again.
    HGLOBAL first = 0;
    enum class Op { Open, Close, Empty, Set, Read };
    struct Row {
      const char* what;
      Op op;
      HWND by;           // Open: the window
      const char* text;  // Set: the text; Read: what is expected
      BOOL ok;           // Open/Close/Empty result, Set: data accepted
      HWND owner;        // GetClipboardOwner after the row
      int formats;       // CountClipboardFormats after the row
    };
    // The rows are one story, each starting from the state the last one left, so their order can't
    // be changed. Opening does not change the owner; emptying does, and the owner then stays
    // through the close. While A opens, the owner is still 0, and while B opens it is still A.
    const Row rows[] = {
        {"empty while closed", Op::Empty, 0, nullptr, FALSE, 0, 0},
        {"set while closed", Op::Set, 0, "x", FALSE, 0, 0},
        {"A opens", Op::Open, a, nullptr, TRUE, 0, 0},
        {"B cannot open while A has it", Op::Open, b, nullptr, FALSE, 0, 0},
        {"A opens again", Op::Open, a, nullptr, TRUE, 0, 0},
        {"empty makes A the owner", Op::Empty, 0, nullptr, TRUE, a, 0},
        {"set a text", Op::Set, 0, "first", TRUE, a, 1},
        {"a format replaced", Op::Set, 0, "second", TRUE, a, 1},
        {"read back", Op::Read, 0, "second", TRUE, a, 1},
        {"close", Op::Close, 0, nullptr, TRUE, a, 1},
        {"close again", Op::Close, 0, nullptr, FALSE, a, 1},
        {"read while closed", Op::Read, 0, "<none>", TRUE, a, 1},
        {"B opens", Op::Open, b, nullptr, TRUE, a, 1},
        {"B empties: the data goes, B owns", Op::Empty, 0, nullptr, TRUE, b, 0},
        {"B closes", Op::Close, 0, nullptr, TRUE, b, 0},
    };
    for (const Row& r : rows) {
      SCOPED_TRACE(r.what);
      switch (r.op) {
        case Op::Open:
          EXPECT_EQ(OpenClipboard(r.by), r.ok);
          break;
        case Op::Close:
          EXPECT_EQ(CloseClipboard(), r.ok);
          break;
        case Op::Empty:
          EXPECT_EQ(EmptyClipboard(), r.ok);
          break;
        case Op::Set: {
          HGLOBAL h = TextBlock(r.text);
          HANDLE got = SetClipboardData(CF_TEXT, h);
          EXPECT_EQ(got != 0, bool(r.ok));
          // A refused block is still the test's own and is freed here. An accepted one must not
          // be, as it now belongs to the clipboard.
          if (!got) GlobalFree(h);
          if (!first && got) first = h;
          break;
        }
        case Op::Read:
          EXPECT_EQ(ReadText(), r.text);
          break;
      }
      EXPECT_EQ(GetClipboardOwner(), r.owner);
      EXPECT_EQ(CountClipboardFormats(), r.formats);
      // The block a format held before is freed when it is replaced.
      if (r.op == Op::Set && std::strcmp(r.text, "second") == 0) {
        // A freed handle has size 0. By this row "first" has been replaced by "second".
        EXPECT_EQ(GlobalSize(first), 0u);
      }
    }
    // The first emptying found no owner to tell, and the second told A. Nothing was emptied after
    // B became the owner.
    EXPECT_EQ(DestroyClipboardsTo(a), 1) << "the previous owner hears of the emptying";
    EXPECT_EQ(DestroyClipboardsTo(b), 0);
    EXPECT_EQ(GetOpenClipboardWindow(), 0);
  });
  EXPECT_TRUE(s.Failures().empty());
}

TEST(UserClipboard, AnotherTaskCannotOpenItAndAnEndedOpenerReleasesIt) {
  Session s;
  HTASK holder = s.StartTask("HOLD", "C:\\HOLD.EXE", [](HINSTANCE, HINSTANCE, char*, int) {
    // Opened without a window, so the clipboard is held by the task alone.
    OpenClipboard(0);
    MSG m;
    GetMessage(&m, 0, 0, 0);  // ends on WM_QUIT with the clipboard open
    return 0;
  });
  // HOLD has to reach its wait with the clipboard open before the other task tries.
  s.RunUntilIdle();
  // Both start as the opposite of what is expected, so a task that did not run would fail the
  // test.
  BOOL whileHeld = TRUE, afterEnd = FALSE;
  InTask(s, "OTHER", [&](HINSTANCE) { whileHeld = OpenClipboard(0); });
  // Posted from within the holder, because WM_QUIT goes to the queue of the task that calls. The
  // run that follows lets the task end.
  s.RunInTask(holder, [] { PostQuitMessage(0); });
  s.RunUntilIdle();
  ASSERT_FALSE(s.TaskRunning(holder));
  InTask(s, "OTHER", [&](HINSTANCE) {
    afterEnd = OpenClipboard(0);
    // Closed again so that the opening is left balanced.
    CloseClipboard();
  });
  EXPECT_FALSE(whileHeld);
  EXPECT_TRUE(afterEnd);
  EXPECT_TRUE(s.Failures().empty());
}

TEST(UserClipboard, TextOutlivesTheTaskThatSetIt) {
  Session s;
  InTask(s, "WRITER", [](HINSTANCE hi) {
    usertest::RegisterLogClass(hi, "Clip");
    HWND w = CreateWindow("Clip", "W", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, hi, nullptr);
    ASSERT_TRUE(OpenClipboard(w));
    EmptyClipboard();
    // The block was allocated by this task and would end with it, had the clipboard not taken it
    // over.
    SetClipboardData(CF_TEXT, TextBlock("left behind"));
    CloseClipboard();
  });
  std::string read;
  // Starts as something other than 0, so that the 0 below is known to come from GetClipboardOwner.
  HWND owner = HWND(1);
  InTask(s, "READER", [&](HINSTANCE) {
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(0));
    read = ReadText();
    owner = GetClipboardOwner();
    CloseClipboard();
  });
  EXPECT_EQ(read, "left behind");
  EXPECT_EQ(owner, 0) << "the writer's window went with its task";
  // The harness reads the text with no task having the clipboard open.
  EXPECT_EQ(s.ClipboardText(), "left behind");
  EXPECT_TRUE(s.Failures().empty());
}

TEST(UserClipboard, BitmapBelongsToTheClipboardUntilTheNextEmpty) {
  Session s;
  InTask(s, "APP", [](HINSTANCE) {
    HBITMAP first = CreateBitmap(8, 8, 1, 1, nullptr);
    HBITMAP second = CreateBitmap(4, 4, 1, 1, nullptr);
    BITMAP bm;
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    EXPECT_EQ(SetClipboardData(CF_BITMAP, first), HANDLE(first));
    EXPECT_EQ(SetClipboardData(CF_BITMAP, second), HANDLE(second));
    // GetObject returns 0 for a handle that no longer names an object, which is how the test sees
    // the deletion.
    EXPECT_EQ(GetObject(first, sizeof bm, &bm), 0) << "the replaced bitmap is deleted";
    EXPECT_EQ(HBITMAP(GetClipboardData(CF_BITMAP)), second);
    EXPECT_NE(GetObject(second, sizeof bm, &bm), 0);
    // The test does not delete either bitmap itself: the replacement took the first, and this
    // takes the second.
    EmptyClipboard();
    EXPECT_EQ(GetObject(second, sizeof bm, &bm), 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    CloseClipboard();
  });
  EXPECT_TRUE(s.Failures().empty());
}

// One store per session: what a session leaves on the clipboard (left
// open, too) goes with it, and the next session of the process starts
// with an empty, closed clipboard.
TEST(UserClipboard, TheClipboardEndsWithItsSession) {
  // Declared outside the inner block so that the handles outlive the session and can be tried
  // after it.
  HGLOBAL text = 0;
  HBITMAP bitmap = 0;
  {
    Session s;
    InTask(s, "APP", [&](HINSTANCE) {
      ASSERT_TRUE(OpenClipboard(0));
      EmptyClipboard();
      text = TextBlock("left behind");
      bitmap = CreateBitmap(8, 8, 1, 1, nullptr);
      SetClipboardData(CF_TEXT, text);
      SetClipboardData(CF_BITMAP, bitmap);
      CloseClipboard();
    });
    EXPECT_EQ(s.ClipboardText(), "left behind");
    // This task is still in its message loop, with the clipboard open, when the session ends at
    // the closing brace.
    s.StartTask("OPENER", "C:\\OPENER.EXE", [](HINSTANCE, HINSTANCE, char*, int) {
      OpenClipboard(0);
      MSG m;
      while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
      return 0;
    });
    s.RunUntilIdle();
  }
  BITMAP bm;
  // Looked up before the next session starts, so that no new block or bitmap could have taken the
  // old handles.
  EXPECT_EQ(GlobalSize(text), 0u) << "the text block is freed";
  EXPECT_EQ(GetObject(bitmap, sizeof bm, &bm), 0) << "the bitmap is deleted";
  Session s;
  EXPECT_EQ(s.ClipboardText(), "");
  InTask(s, "APP", [](HINSTANCE) {
    EXPECT_EQ(CountClipboardFormats(), 0);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetOpenClipboardWindow(), 0);
    EXPECT_TRUE(OpenClipboard(0)) << "not left open by the ended session";
    EXPECT_EQ(GetClipboardData(CF_TEXT), HANDLE(0));
    CloseClipboard();
  });
}

TEST(UserClipboard, RegisteredFormatsShareTheMessageAtomsAndEnumerateInOrder) {
  Session s;
  InTask(s, "APP", [](HINSTANCE) {
    UINT csv = RegisterClipboardFormat("CSV");
    // Registered formats lie from 0xC000 up, clear of predefined ones such as CF_TEXT.
    EXPECT_GE(csv, 0xC000u);
    // Messages and formats draw on one table of names, compared without case, so "csv" finds the
    // number given to "CSV".
    EXPECT_EQ(RegisterWindowMessage("csv"), csv);
    char name[16] = "";
    EXPECT_EQ(GetClipboardFormatName(csv, name, sizeof name), 3);
    EXPECT_STREQ(name, "CSV");
    // A predefined format has no registered name, so the length is 0.
    EXPECT_EQ(GetClipboardFormatName(CF_TEXT, name, sizeof name), 0);
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    SetClipboardData(csv, TextBlock("a,b"));
    SetClipboardData(CF_TEXT, TextBlock("a b"));
    SetClipboardData(csv, TextBlock("c,d"));  // keeps its place
    std::vector<UINT> order;
    // Starts from 0 and passes each format back in to get the next; 0 also marks the end.
    for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) order.push_back(f);
    // The order is that of the first setting. By number CF_TEXT would come first, and by the last
    // setting csv would come second.
    EXPECT_EQ(order, (std::vector<UINT>{csv, CF_TEXT}));
    CloseClipboard();
    EXPECT_EQ(EnumClipboardFormats(0), 0u) << "enumeration needs the clipboard open";
  });
  EXPECT_TRUE(s.Failures().empty());
}

// An owner that promises CF_TEXT and renders it when asked.
LRESULT RenderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Logged before the answer, so that the test can count how often it was asked. For a single
  // format wParam says which one is wanted.
  g_log.push_back({hwnd, msg, wParam, lParam});
  if (msg == WM_RENDERFORMAT) SetClipboardData(UINT(wParam), TextBlock("rendered"));
  if (msg == WM_RENDERALLFORMATS) SetClipboardData(CF_TEXT, TextBlock("rendered at the end"));
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST(UserClipboard, PromisedDataIsRenderedByTheOwner) {
  Session s;
  g_log.clear();
  InTask(s, "APP", [](HINSTANCE hi) {
    usertest::RegisterLogClass(hi, "Render", 0, 0, RenderProc);
    HWND owner = CreateWindow("Render", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, hi, nullptr);
    OpenClipboard(owner);
    EmptyClipboard();
    // A null handle is a promise: the format counts as present at once, and the owner supplies the
    // data when somebody reads it.
    SetClipboardData(CF_TEXT, 0);
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    OpenClipboard(0);
    EXPECT_EQ(ReadText(), "rendered");
    // The first read left the rendered block on the clipboard, so this one does not ask the owner
    // again.
    EXPECT_EQ(ReadText(), "rendered") << "rendered once";
    CloseClipboard();
    // A promise still open when the owner goes is kept at its end.
    OpenClipboard(owner);
    // Drops the rendered text, so that the null handle below is a new promise.
    EmptyClipboard();
    SetClipboardData(CF_TEXT, 0);
    CloseClipboard();
    // The owner goes with its promise unkept, so it is sent WM_RENDERALLFORMATS and the text it
    // sets then stays behind.
    DestroyWindow(owner);
  });
  int renders = 0, renderAlls = 0;
  for (const auto& l : g_log) {
    renders += l.msg == WM_RENDERFORMAT;
    renderAlls += l.msg == WM_RENDERALLFORMATS;
  }
  // One render for two reads. The second promise was kept through the other message, so it does
  // not count here.
  EXPECT_EQ(renders, 1);
  EXPECT_EQ(renderAlls, 1);
  EXPECT_EQ(s.ClipboardText(), "rendered at the end");
  EXPECT_TRUE(s.Failures().empty());
}

TEST(UserClipboard, HarnessSeedsAndReadsText) {
  Session s;
  g_log.clear();
  HWND owner = 0;
  std::string seen;
  InTask(s, "APP", [&](HINSTANCE hi) {
    usertest::RegisterLogClass(hi, "Clip");
    owner = CreateWindow("Clip", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, hi, nullptr);
    OpenClipboard(owner);
    EmptyClipboard();
    // A full block with no NUL: the reader stops at its end.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    // Fills the block to its last byte, so a reader looking for a NUL would run past the end.
    std::memcpy(GlobalLock(h), "0123456789ABCDEF", 16);
    GlobalUnlock(h);
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
  });
  EXPECT_EQ(s.ClipboardText(), "0123456789ABCDEF");
  // The owner's task has ended; seed again with a live owner.
  HTASK t = s.StartTask("LIVE", "C:\\LIVE.EXE", [&](HINSTANCE hi, HINSTANCE, char*, int) {
    usertest::RegisterLogClass(hi, "Clip");
    owner = CreateWindow("Clip", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, hi, nullptr);
    OpenClipboard(owner);
    EmptyClipboard();
    // Closed but still the owner, which is the state the harness needs: it can seed, and there is
    // a window to tell.
    CloseClipboard();
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    return 0;
  });
  // LIVE must own the clipboard and be in its loop before the harness seeds.
  s.RunUntilIdle();
  EXPECT_TRUE(s.SetClipboardText("from the test"));
  // Seeding empties the clipboard first, as a program would, so the owner hears of it once.
  EXPECT_EQ(DestroyClipboardsTo(owner), 1);
  s.RunInTask(t, [&] {
    // Left open on purpose when the lambda ends, so that the next seeding is refused.
    OpenClipboard(0);
    seen = ReadText();
    // Text from the harness has no owner window.
    EXPECT_EQ(GetClipboardOwner(), 0);
  });
  EXPECT_EQ(seen, "from the test");
  EXPECT_FALSE(s.SetClipboardText("refused")) << "a task has it open";
  // Closed from the task that opened it. The text read after this is the first seed, so the
  // refused one changed nothing.
  s.RunInTask(t, [] { CloseClipboard(); });
  EXPECT_EQ(s.ClipboardText(), "from the test");
  EXPECT_TRUE(s.Failures().empty());
}

}  // namespace
