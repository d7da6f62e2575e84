// Drawing through window DCs in a session: clipping by overlapping windows,
// non-client painting, and PNG screenshots read back.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "win16/testing.h"
#include "windows.h"

namespace {

// Each test runs a body inside a simulated task, draws or repaints through window and screen DCs,
// and then checks the resulting pixels against expected colours. InTask starts that task,
// registers the shared window class and runs the session until idle, so a body has finished by the
// time InTask returns. Bodies create windows, call Pump to get pending paints done, and read the
// screen back in screen coordinates. The screenshot test instead writes PNG files from inside the
// task and decodes them after it has ended.
LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The body is captured by reference, which holds because RunUntilIdle runs the task to its end
// before this function returns. An ASSERT that fails in the body leaves only the body, so the task
// still ends normally.
void InTask(win16::testing::Session& s, const std::function<void(HINSTANCE)>& body) {
  HTASK t = s.StartTask("GDITEST", "C:\\GDITEST.EXE", [&](HINSTANCE hi, HINSTANCE, char*, int) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = hi;
    // A class background may be a system colour index plus one; the offset keeps index 0 distinct
    // from a null brush.
    wc.hbrBackground = COLOR_WINDOW + 1;
    wc.lpszClassName = "GdiTest";
    RegisterClass(&wc);
    body(hi);
    return 0;
  });
  // Values below 32 are error codes by Win16 convention, not handles.
  ASSERT_GE(t, 32);
  s.RunUntilIdle();
  EXPECT_FALSE(s.TaskRunning(t));
}

// PM_REMOVE does not take WM_PAINT off the queue. The loop ends because DefWindowProc validates
// the window when the message is dispatched. PM_NOYIELD keeps other tasks from running meanwhile.
void Pump() {
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) DispatchMessage(&m);
}

COLORREF ScreenPixel(int x, int y) {
  HDC dc = GetDC(0);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(0, dc);
  return c;
}

COLORREF Sys(int color) {
  HDC dc = GetDC(0);
  // GetPixel reports a colour the device can show, so the system colour is mapped the same way
  // before the two are compared.
  COLORREF c = GetNearestColor(dc, GetSysColor(color));
  ReleaseDC(0, dc);
  return c;
}

TEST(GdiWindow, WindowDCIsClippedByAnOverlappingWindow) {
  win16::testing::Session s;
  InTask(s, [](HINSTANCE hi) {
    // The lower window covers x 50 to 290 and y 40 to 220. The upper one starts at (150, 120), so
    // they overlap in x 150 to 290 and y 120 to 220.
    HWND lower = CreateWindow("GdiTest", "Lower", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 240,
                              180, 0, 0, hi, nullptr);
    HWND upper = CreateWindow("GdiTest", "Upper", WS_POPUP | WS_BORDER | WS_VISIBLE, 150, 120, 200,
                              150, 0, 0, hi, nullptr);
    ASSERT_GE(lower, 32);
    ASSERT_GE(upper, 32);
    Pump();
    HDC dc = GetDC(lower);
    ASSERT_GE(dc, 32);
    RECT client;
    GetClientRect(lower, &client);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &client, red);
    // Client coordinates: (0, 0) is the client's top-left corner on screen.
    SetPixel(dc, 0, 0, RGB(0, 0, 255));
    ReleaseDC(lower, dc);
    DeleteObject(red);
    POINT origin{0, 0};
    ClientToScreen(lower, &origin);
    EXPECT_EQ(ScreenPixel(origin.x, origin.y), RGB(0, 0, 255));
    EXPECT_EQ(ScreenPixel(origin.x + 10, origin.y + 10), RGB(255, 0, 0));
    // Ten pixels up and left of the popup's corner, so still uncovered client area of the lower
    // window.
    EXPECT_EQ(ScreenPixel(140, 110), RGB(255, 0, 0));
    // Under the popup the lower window's drawing does not show.
    EXPECT_NE(ScreenPixel(160, 130), RGB(255, 0, 0));
    EXPECT_NE(ScreenPixel(200, 200), RGB(255, 0, 0));
    // Nor outside its client area (the frame and caption stay).
    EXPECT_NE(ScreenPixel(origin.x - 1, origin.y + 10), RGB(255, 0, 0));
    // PtVisible agrees.
    dc = GetDC(lower);
    EXPECT_TRUE(PtVisible(dc, 10, 10));
    // PtVisible takes client coordinates, so the covered screen point (160, 130) is shifted by the
    // client origin.
    EXPECT_FALSE(PtVisible(dc, 160 - origin.x, 130 - origin.y));
    ReleaseDC(lower, dc);
    DestroyWindow(upper);
    DestroyWindow(lower);
  });
  EXPECT_TRUE(s.Failures().empty());
}

TEST(GdiWindow, NonClientAreaHasCaptionFrameAndScrollBars) {
  win16::testing::Session s;
  InTask(s, [](HINSTANCE hi) {
    HWND w =
        CreateWindow("GdiTest", "T", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 20,
                     20, 300, 200, 0, 0, hi, nullptr);
    ASSERT_GE(w, 32);
    Pump();
    // SendMessage repaints the frame before it returns, so the pixels can be read at once.
    SendMessage(w, WM_NCPAINT, 0, 0);
    RECT wr;
    GetWindowRect(w, &wr);
    POINT c{0, 0};
    ClientToScreen(w, &c);
    RECT cr;
    GetClientRect(w, &cr);
    // Border and caption colours depend on activation, so the expectations follow the actual
    // state.
    bool active = GetActiveWindow() == w;
    // The frame outline, the border band, and the caption.
    EXPECT_EQ(ScreenPixel(wr.left, wr.top + 60), Sys(COLOR_WINDOWFRAME));
    EXPECT_EQ(ScreenPixel(wr.left + 2, wr.top + 60),
              Sys(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
    EXPECT_EQ(ScreenPixel(wr.left + 40, c.y - 5),
              Sys(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    EXPECT_EQ(ScreenPixel(wr.left + 40, c.y - 1), Sys(COLOR_WINDOWFRAME));  // line under it
    // The vertical bar right of the client area: arrows at the ends, a
    // thumb at the top (position 0), the gray shaft below it.
    int sx = c.x + cr.right + 8;
    // 25 pixels above the bottom is 8 pixels beyond the 17-pixel arrow, which is shaft while the
    // thumb is at the top.
    EXPECT_EQ(ScreenPixel(sx, c.y + cr.bottom - 25), Sys(COLOR_SCROLLBAR));
    EXPECT_EQ(ScreenPixel(sx, c.y + 17 + 8), Sys(COLOR_BTNFACE));  // thumb
    // A standard scroll bar's range is 0 to 100 by default, so 100 moves the thumb to the far end.
    // The two pixels sampled before then swap colours.
    SetScrollPos(w, SB_VERT, 100, TRUE);
    SendMessage(w, WM_NCPAINT, 0, 0);
    EXPECT_EQ(ScreenPixel(sx, c.y + 17 + 8), Sys(COLOR_SCROLLBAR));
    EXPECT_EQ(ScreenPixel(sx, c.y + cr.bottom - 17 - 8), Sys(COLOR_BTNFACE));
    // The size box where the bars meet.
    EXPECT_EQ(ScreenPixel(c.x + cr.right + 8, c.y + cr.bottom + 8), Sys(COLOR_BTNFACE));
    DestroyWindow(w);
  });
  EXPECT_TRUE(s.Failures().empty());
}

// The caption starts below the frame's inner line: that line stays the
// frame colour above it, with and without a sizing border.
TEST(GdiWindow, CaptionKeepsTheFrameLineAboveIt) {
  win16::testing::Session s;
  InTask(s, [](HINSTANCE hi) {
    struct Case {
      DWORD style;
      // Frame thickness in pixels. Counted from the window's top, row frame - 1 is the inner line
      // and row frame is the first caption row; with a thickness of 4 these are rows 3 and 4.
      int frame;
    } cases[] = {{WS_OVERLAPPEDWINDOW, GetSystemMetrics(SM_CXFRAME)},
                 {WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, GetSystemMetrics(SM_CXBORDER)}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.style);
      HWND w =
          CreateWindow("GdiTest", "", c.style | WS_VISIBLE, 20, 20, 300, 200, 0, 0, hi, nullptr);
      ASSERT_GE(w, 32);
      Pump();
      SendMessage(w, WM_NCPAINT, 0, 0);
      RECT wr;
      GetWindowRect(w, &wr);
      bool active = GetActiveWindow() == w;
      EXPECT_EQ(ScreenPixel(wr.left + 60, wr.top + c.frame - 1), Sys(COLOR_WINDOWFRAME));
      EXPECT_EQ(ScreenPixel(wr.left + 60, wr.top + c.frame),
                Sys(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
      DestroyWindow(w);
    }
  });
  EXPECT_TRUE(s.Failures().empty());
}

// libpng is loaded with the session library; its reader is looked up there.
template <typename F>
F Png(const char* name) {
  // Gives null when no loaded library exports the name, so callers test the pointer before use.
  return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// Each row holds three bytes per pixel, so pixel x starts at byte 3 * x.
struct PngImage {
  unsigned width = 0, height = 0;
  int depth = 0, type = 0;
  std::vector<std::vector<uint8_t>> rows;
};

bool ReadPng(const std::string& path, PngImage* img) {
  auto create = Png<decltype(&png_create_read_struct)>("png_create_read_struct");
  auto info = Png<decltype(&png_create_info_struct)>("png_create_info_struct");
  auto initIo = Png<decltype(&png_init_io)>("png_init_io");
  auto readPng = Png<decltype(&png_read_png)>("png_read_png");
  auto getRows = Png<decltype(&png_get_rows)>("png_get_rows");
  auto width = Png<decltype(&png_get_image_width)>("png_get_image_width");
  auto height = Png<decltype(&png_get_image_height)>("png_get_image_height");
  auto depth = Png<decltype(&png_get_bit_depth)>("png_get_bit_depth");
  auto type = Png<decltype(&png_get_color_type)>("png_get_color_type");
  auto destroy = Png<decltype(&png_destroy_read_struct)>("png_destroy_read_struct");
  if (!create || !info || !initIo || !readPng || !getRows || !destroy) return false;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = create(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop in = info(png);
  initIo(png, f);
  // Reads header and pixels in one call, so the getters below must come after it. The identity
  // transform leaves samples as stored, letting depth and type describe the file itself.
  readPng(png, in, PNG_TRANSFORM_IDENTITY, nullptr);
  img->width = width(png, in);
  img->height = height(png, in);
  img->depth = depth(png, in);
  img->type = type(png, in);
  // These row pointers belong to the libpng structures, so the rows are copied before destroy
  // frees them.
  png_bytepp rows = getRows(png, in);
  for (unsigned y = 0; y < img->height; ++y)
    img->rows.emplace_back(rows[y], rows[y] + img->width * 3);
  destroy(&png, &in, nullptr);
  std::fclose(f);
  return true;
}

TEST(GdiWindow, ScreenshotsAreRgbPngs) {
  win16::testing::Session s;
  std::string whole = s.Root() + "/screen.png", part = s.Root() + "/window.png";
  HWND w = 0;
  InTask(s, [&](HINSTANCE hi) {
    HDC dc = GetDC(0);
    // (3, 2) lies outside the window created next at (100, 50), so the window cannot cover this
    // pixel.
    SetPixel(dc, 3, 2, RGB(255, 0, 0));
    ReleaseDC(0, dc);
    w = CreateWindow("GdiTest", "Shot", WS_POPUP | WS_VISIBLE, 100, 50, 64, 32, 0, 0, hi, nullptr);
    Pump();
    HDC wdc = GetDC(w);
    SetPixel(wdc, 5, 6, RGB(0, 255, 0));
    ReleaseDC(w, wdc);
    // Both shots are taken inside the task, while the window still exists.
    EXPECT_TRUE(s.Screenshot(whole));
    EXPECT_TRUE(s.Screenshot(part, w));
  });
  PngImage img;
  ASSERT_TRUE(ReadPng(whole, &img));
  EXPECT_EQ(img.width, 640u);
  EXPECT_EQ(img.height, 480u);
  EXPECT_EQ(img.depth, 8);
  EXPECT_EQ(img.type, PNG_COLOR_TYPE_RGB);
  // Row 2, byte 9 is the red of pixel (3, 2); green and blue follow.
  const uint8_t* p = &img.rows[2][3 * 3];
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  PngImage win;
  ASSERT_TRUE(ReadPng(part, &win));
  EXPECT_EQ(win.width, 64u);
  EXPECT_EQ(win.height, 32u);
  // The window image starts at the window's own corner. The popup has no border, so client pixel
  // (5, 6) is row 6, byte 15 here, though it sits at (105, 56) on screen.
  const uint8_t* q = &win.rows[6][5 * 3];
  EXPECT_EQ(q[0], 0);
  EXPECT_EQ(q[1], 255);
  EXPECT_EQ(q[2], 0);
}

}  // namespace
