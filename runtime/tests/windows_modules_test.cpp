// The Windows environment built-ins that go through a session module: the
// default printer's orientation through its driver, media commands through
// MMSYSTEM.DLL, printing and program start through the shell, the total
// memory from TOOLHELP's walk, and the screen capture onto the clipboard.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "builtin_fixture.h"
#include "win16/faults.h"
#include "win16/mmsystem.h"

using namespace rtest;
namespace fs = std::filesystem;

namespace {

// The numbers by which CallRuntimeBuiltin and Statement pick a built-in. A wrong value still
// compiles and simply runs another built-in.
enum : uint16_t {
  kRunProgram = 54,
  kSetPrinterOrientation = 72,
  kPrinterOrientation = 73,
  kCaptureScreen = 102,
  kTotalMemory = 104,
  kPrintFile = 111,
  kMediaCommand = 177,
};

// Keeps the order in which the session logged the events. The tests compare the whole list, so an
// extra, missing or reordered event fails them.
std::vector<std::string> EventsOf(const Session& s, const std::string& kind) {
  std::vector<std::string> out;
  for (const auto& e : s.Events())
    if (e.kind == kind) out.push_back(e.detail);
  return out;
}

// Reads through the session's own profile call. A missing key comes back as "", so an expected ""
// means that nothing was stored. Values longer than 63 characters are cut.
std::string Profile(const char* section, const char* key) {
  char value[64] = {};
  GetProfileString(section, key, "", value, sizeof(value));
  return value;
}

// ---- printer orientation ---------------------------------------------------------------

TEST(RuntimeWindowsModules, PrinterOrientationThroughTheDriver) {
  InRun([&](RunContext* c, const Image&) {
    EXPECT_EQ(CallRuntimeBuiltin(c, kPrinterOrientation, {}).Integer(), DMORIENT_PORTRAIT);
    // The record comes from the driver first, so its size word passes the
    // driver's check and the setting is stored, alone.
    EXPECT_EQ(Statement(c, kSetPrinterOrientation, {Int(DMORIENT_LANDSCAPE)}), 0);
    // The setting is stored as decimal text: DMORIENT_LANDSCAPE is 2.
    EXPECT_EQ(Profile("PDF Printer,LPT1:", "Orientation"), "2");
    EXPECT_EQ(Profile("PDF Printer,LPT1:", "Copies"), "");
    EXPECT_EQ(CallRuntimeBuiltin(c, kPrinterOrientation, {}).Integer(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(Statement(c, kSetPrinterOrientation, {Int(DMORIENT_PORTRAIT)}), 0);
    EXPECT_EQ(CallRuntimeBuiltin(c, kPrinterOrientation, {}).Integer(), DMORIENT_PORTRAIT);
    // A module handle stays valid while its use count is above 0, so one missed release in any of
    // the five calls above would show here.
    EXPECT_EQ(GetModuleHandle("PDFPRN"), 0) << "the driver is freed after each call";

    // Only 1 and 2 are orientations: 0 and 3 are the neighbours of that range, and -1 covers the
    // sign.
    for (int16_t bad : {0, 3, -1}) {
      SCOPED_TRACE(bad);
      EXPECT_EQ(Statement(c, kSetPrinterOrientation, {Int(bad)}), 310);
    }
    // No memory for the record: 301, not trappable, and the driver freed.
    win16::InjectFailure("GlobalAlloc");
    Outcome o = CallRuntimeBuiltin(c, kPrinterOrientation, {});
    EXPECT_EQ(o.error, 301);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(GetModuleHandle("PDFPRN"), 0);

    // A driver without the device-mode entry: the query answers 0 and the
    // setter does nothing.
    ASSERT_TRUE(WriteProfileString("windows", "device", "Other,VER.DLL,LPT2:"));
    // The device entry reads name, driver, port. It is looked up anew by each call, so replacing
    // it in mid-run is enough to switch drivers. The entry is not restored, which is why the
    // checks on the PDF printer come first.
    EXPECT_EQ(CallRuntimeBuiltin(c, kPrinterOrientation, {}).Integer(), 0);
    EXPECT_EQ(Statement(c, kSetPrinterOrientation, {Int(DMORIENT_LANDSCAPE)}), 0);
    // A driver that does not load, and no device entry at all (",,").
    ASSERT_TRUE(WriteProfileString("windows", "device", "Gone,NOPRN,LPT1:"));
    EXPECT_EQ(CallRuntimeBuiltin(c, kPrinterOrientation, {}).error, 340);
    // A null value deletes the key itself.
    ASSERT_TRUE(WriteProfileString("windows", "device", nullptr));
    EXPECT_EQ(CallRuntimeBuiltin(c, kPrinterOrientation, {}).error, 340);
    EXPECT_EQ(Statement(c, kSetPrinterOrientation, {Int(DMORIENT_PORTRAIT)}), 340);
  });
}

// ---- media commands ----------------------------------------------------------------------

TEST(RuntimeWindowsModules, MediaCommandsAndTheirReplies) {
  // The replies are registered in lower case while the script sends "Status CDAudio Mode", so the
  // match must ignore case. The log checked at the end still has the script's spelling.
  win16::SetMciReply("status cdaudio mode", "stopped", 0);
  win16::SetMciReply("play nowhere", "", MCIERR_INVALID_DEVICE_NAME);
  RuntimeSession rs;
  rs.InTask([&](HINSTANCE) {
    ScriptRun run("  bcall 290\n  end\n");
    // The callback is a plain function pointer, so the lambda can capture nothing. It either
    // checks its results on the spot or passes them out through statics, as the shell test does.
    run.block.lpfnBuiltin = [](RunContext* c, WORD, void*) {
      // Arguments 2 and 3 are outputs. They start with stale texts to prove that both are
      // overwritten: a success must also clear the old error text.
      Outcome ok = CallRuntimeBuiltin(
          c, kMediaCommand, {Text("Status CDAudio Mode"), Text("old reply"), Text("old error")});
      EXPECT_EQ(ok.error, 0);
      EXPECT_EQ(ok.Integer(), 0);
      EXPECT_EQ(ok.Text(2), "stopped");
      EXPECT_EQ(ok.Text(3), "");

      Outcome bad =
          CallRuntimeBuiltin(c, kMediaCommand, {Text("play nowhere"), Text(""), Text("")});
      EXPECT_EQ(bad.error, 0) << "an MCI error is the result, not a script error";
      EXPECT_EQ(bad.Integer(), MCIERR_INVALID_DEVICE_NAME);
      EXPECT_EQ(bad.Text(2), "");
      EXPECT_EQ(bad.Text(3), "There is no device of this name, or it is not open.");

      // With one argument there is nowhere to put the reply or the error text, and the command
      // must still be sent.
      Outcome alone = CallRuntimeBuiltin(c, kMediaCommand, {Text("close all")});
      EXPECT_EQ(alone.error, 0);
      EXPECT_EQ(alone.Integer(), 0);
      EXPECT_EQ(GetModuleHandle("MMSYSTEM"), 0) << "the library is freed after each command";

      // The flags are read first and passed back unchanged, so that only the version differs. In
      // GetVersion's layout the low byte is the major number: 0x0003 is 3.0 and 0x0A03 is 3.10.
      DWORD flags = GetWinFlags();
      win16::SetReportedWindows(0x0003, flags);
      EXPECT_EQ(CallRuntimeBuiltin(c, kMediaCommand, {Text("close all")}).error, 309);
      win16::SetReportedWindows(0x0A03, flags);
    };
    EXPECT_EQ(run.Execute(), 0);
  });
  // Four commands were given but three are logged: the one refused with 309 never reached MCI.
  EXPECT_EQ(EventsOf(rs.s, "mci"),
            (std::vector<std::string>{"Status CDAudio Mode", "play nowhere", "close all"}));
}

TEST(RuntimeWindowsModules, MediaCommandWithoutTheLibrary) {
  RuntimeSession rs;
  // The file has to go before the task runs, so that the load inside the built-in fails.
  fs::remove(rs.s.HostPath("C:\\WINDOWS\\SYSTEM\\MMSYSTEM.DLL"));
  rs.InTask([&](HINSTANCE) {
    ScriptRun run("  bcall 290\n  end\n");
    run.block.lpfnBuiltin = [](RunContext* c, WORD, void*) {
      Outcome o = CallRuntimeBuiltin(c, kMediaCommand, {Text("open cdaudio")});
      EXPECT_EQ(o.error, 7);
      EXPECT_EQ(o.code, 7);
    };
    EXPECT_EQ(run.Execute(), 0);
  });
  EXPECT_TRUE(EventsOf(rs.s, "mci").empty());
}

// ---- the shell and the memory figure ----------------------------------------------------

void PutProgram(Session& s) {
  fs::create_directories(s.HostPath("C:\\APPS"));
  fs::copy_file(std::string(WIN16_TEST_MODULE_DIR) + "/KTSHELL.EXE",
                s.HostPath("C:\\APPS\\KTSHELL.EXE"), fs::copy_options::overwrite_existing);
  fs::create_directories(s.HostPath("C:\\DOCS"));
  // The unnamed stream closes at the end of the statement, so the text is on disk before the
  // session looks for it.
  std::ofstream(s.HostPath("C:\\DOCS\\README.TXT")) << "read me";
  // This file exists but its extension is given no program, which separates SE_ERR_NOASSOC from
  // SE_ERR_FNF.
  std::ofstream(s.HostPath("C:\\DOCS\\DATA.XYZ")) << "no program";
}

// PrintFile asks the shell to print the file's full path from its own
// directory; RunProgram now goes through the shell too. Both start
// session programs (KTSHELL logs its command line and directory).
TEST(RuntimeWindowsModules, PrintFileAndRunProgramThroughTheShell) {
  RuntimeSession rs;
  PutProgram(rs.s);
  static int16_t printed, missing, unassociated, started, opened;
  rs.InTask([&](HINSTANCE) {
    // The document's path takes the place of ^.txt, as the expected command lines below show.
    ASSERT_TRUE(WriteProfileString("extensions", "txt", "C:\\APPS\\KTSHELL.EXE ^.txt"));
    ScriptRun run("  bcall 290\n  end\n");
    run.block.lpfnBuiltin = [](RunContext* c, WORD, void*) {
      printed = CallRuntimeBuiltin(c, kPrintFile, {Text("c:\\docs\\readme.txt")}).Integer();
      Outcome gone = CallRuntimeBuiltin(c, kPrintFile, {Text("C:\\DOCS\\GONE.TXT")});
      EXPECT_EQ(gone.error, 0) << "the shell's result, never an error";
      missing = gone.Integer();
      unassociated = CallRuntimeBuiltin(c, kPrintFile, {Text("C:\\DOCS\\DATA.XYZ")}).Integer();
      // Both runs below depend on this directory: "readme.txt" is relative, and the started
      // programs are expected to report dir=C:\DOCS.
      ASSERT_EQ(DosChangeDirectory("C:\\DOCS"), 0);
      started = CallRuntimeBuiltin(c, kRunProgram,
                                   {Text("C:\\APPS\\KTSHELL.EXE  one two"), Int(SW_SHOWMINIMIZED)})
                    .Integer();
      opened = CallRuntimeBuiltin(c, kRunProgram, {Text("readme.txt")}).Integer();
      // The same file made PrintFile return the shell's code as its result; RunProgram raises an
      // error instead.
      Outcome none = CallRuntimeBuiltin(c, kRunProgram, {Text("C:\\DOCS\\DATA.XYZ")});
      EXPECT_EQ(none.error, 302);
    };
    EXPECT_EQ(run.Execute(), 0);
  });
  // The started programs write their log lines when they run themselves, so they must finish
  // before the events are read.
  rs.s.RunUntilIdle();
  EXPECT_GE(printed, 32);
  EXPECT_EQ(missing, SE_ERR_FNF);
  EXPECT_EQ(unassociated, SE_ERR_NOASSOC);
  EXPECT_GE(started, 32);
  EXPECT_GE(opened, 32);
  // The extension entry holds only an open command, so /p is what marks the print request. The
  // last line has show=1 because that call passed no show argument.
  EXPECT_EQ(EventsOf(rs.s, "ktshell"),
            (std::vector<std::string>{"cmd=/p C:\\DOCS\\README.TXT dir=C:\\DOCS show=7",
                                      "cmd=one two dir=C:\\DOCS show=2",
                                      "cmd=C:\\DOCS\\README.TXT dir=C:\\DOCS show=1"}));
  std::vector<std::string> calls = EventsOf(rs.s, "shellexecute");
  // Three prints and three runs, failed ones included, so index 3 is the first RunProgram. The
  // size is asserted because the lines below index into the list.
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0], "print C:\\DOCS\\README.TXT");
  EXPECT_EQ(calls[3], "open C:\\APPS\\KTSHELL.EXE one two");
}

TEST(RuntimeWindowsModules, TotalMemoryIsTheHeapWalkAndTheFreeSpace) {
  InRun([&](RunContext* c, const Image&) {
    DWORD before = DWORD(CallRuntimeBuiltin(c, kTotalMemory, {}).Long());
    EXPECT_EQ(before, 12u * 1024 * 1024);
    // If the walk missed this block, the sum would drop by about 100000 bytes; if it were counted
    // twice, the sum would rise.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 100000);
    EXPECT_EQ(DWORD(CallRuntimeBuiltin(c, kTotalMemory, {}).Long()), before)
        << "a new block moves memory from free to used";
    GlobalFree(block);
  });
}

// ---- the screen capture -------------------------------------------------------------------

// A window that paints its client area in one colour.
LRESULT CALLBACK PaintRed(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint validates the update region. Without it WM_PAINT would be sent again and again.
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// When error is not 0 the other fields keep their zeros, since no bitmap was read.
struct Captured {
  int16_t error = 0;
  int16_t width = 0, height = 0;
  COLORREF centre = 0;
};

// Runs the capture, then measures the bitmap it left on the clipboard. A failed capture returns
// before the clipboard is opened, so its contents are not examined.
Captured Capture(RunContext* c, std::vector<Arg> args) {
  Captured out;
  out.error = CallRuntimeBuiltin(c, kCaptureScreen, args, false).error;
  if (out.error != 0) return out;
  EXPECT_TRUE(OpenClipboard(0));
  // The clipboard owns this bitmap. It must not be deleted here, and all reading is done before
  // CloseClipboard.
  auto bitmap = HBITMAP(GetClipboardData(CF_BITMAP));
  BITMAP b{};
  EXPECT_NE(GetObject(bitmap, sizeof(b), &b), 0);
  out.width = b.bmWidth;
  out.height = b.bmHeight;
  HDC dc = CreateCompatibleDC(0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  out.centre = GetPixel(dc, b.bmWidth / 2, b.bmHeight / 2);
  // The bitmap is taken out of the device context before that is deleted, so the clipboard's copy
  // is not left selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  CloseClipboard();
  return out;
}

TEST(RuntimeWindowsModules, CaptureScreenAreas) {
  RuntimeSession rs;
  static HWND frame, dialog, edit;
  static HWND holder;
  rs.InTask([&](HINSTANCE hi) {
    WNDCLASS wc{};
    wc.hInstance = hi;
    wc.lpszClassName = "REDPAINT";
    wc.lpfnWndProc = PaintRed;
    RegisterClass(&wc);
    frame = CreateWindow("REDPAINT", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400, 300, 0,
                         0, hi, nullptr);
    // A captioned child holds the edit: the dialog of areas 3 and 4.
    dialog = CreateWindow("REDPAINT", "Inner", WS_CHILD | WS_CAPTION | WS_VISIBLE, 10, 10, 200, 150,
                          frame, 0, hi, nullptr);
    edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 5, 5, 60, 20, dialog, 0, hi,
                        nullptr);
    // Never shown; it exists only to hold the clipboard open in the 345 case.
    holder = CreateWindow("REDPAINT", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, hi, nullptr);
    ScriptRun run("  bcall 290\n  end\n");
    run.block.lpfnBuiltin = [](RunContext* c, WORD, void*) {
      // The windows paint before the copy, though no message was read.
      SetFocus(edit);
      // The edit covers roughly x 5 to 65 and y 5 to 25 of a client area nearly 200 wide, so the
      // centre pixel belongs to the red parent.
      EXPECT_EQ(Capture(c, {Int(3)}).centre, RGB(255, 0, 0));

      // No window holds the focus: the areas of a window are 318.
      SetFocus(0);
      EXPECT_EQ(Capture(c, {Int(1)}).error, 318);
      EXPECT_EQ(Capture(c, {Int(4)}).error, 318);
      Captured screen = Capture(c, {});
      EXPECT_EQ(screen.error, 0);
      EXPECT_EQ(screen.width, GetSystemMetrics(SM_CXSCREEN));
      EXPECT_EQ(screen.height, GetSystemMetrics(SM_CYSCREEN));

      // The areas are found from the focus window: 1 and 2 give the top-level frame around the
      // edit, 3 and 4 its captioned parent.
      SetFocus(edit);
      RECT client, whole, inner, innerWhole;
      GetClientRect(frame, &client);
      GetWindowRect(frame, &whole);
      GetClientRect(dialog, &inner);
      GetWindowRect(dialog, &innerWhole);
      struct Case {
        int16_t area;
        int width, height;
      };
      // A client rectangle starts at 0,0, so right and bottom are already its size. A window
      // rectangle is in screen coordinates and needs the subtraction.
      const Case cases[] = {
          {1, client.right, client.bottom},
          {2, whole.right - whole.left, whole.bottom - whole.top},
          {3, inner.right, inner.bottom},
          {4, innerWhole.right - innerWhole.left, innerWhole.bottom - innerWhole.top},
      };
      for (const Case& k : cases) {
        SCOPED_TRACE(k.area);
        Captured got = Capture(c, {Int(k.area)});
        EXPECT_EQ(got.error, 0);
        EXPECT_EQ(got.width, k.width);
        EXPECT_EQ(got.height, k.height);
      }
      for (int16_t bad : {-1, 5}) EXPECT_EQ(Capture(c, {Int(bad)}).error, 310);
      // Another window holds the clipboard open: 345, the clipboard as it was.
      ASSERT_TRUE(OpenClipboard(holder));
      EXPECT_EQ(CallRuntimeBuiltin(c, kCaptureScreen, {Int(0)}, false).error, 345);
      // Capture opens the clipboard itself, so it has to be released before the next call, which
      // shows that the failure left nothing locked.
      CloseClipboard();
      EXPECT_EQ(Capture(c, {Int(3)}).width, inner.right);
    };
    EXPECT_EQ(run.Execute(), 0);
    DestroyWindow(holder);
    // Destroying the frame also destroys its children, the dialog and the edit. The holder has no
    // parent and needs its own call.
    DestroyWindow(frame);
  });
}

}  // namespace
