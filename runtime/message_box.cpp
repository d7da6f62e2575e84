// The runtime's own message box: an in-memory dialog template, measured on
// a bold 8-point "Helv" and shown modally with DialogBoxIndirectParam.
// Buttons 200-202 end it with 1-3; "TZABORT" for its run ends it with 0.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime.h"
#include "win16/dialog_template.h"

namespace {

// Lays out and runs a modal box. MessageBoxBuilder gathers the labels, measures them and the text
// in the box's own font, converts pixels to dialog units, fills the template and then blocks until
// AnswerDlgProc ends the dialog. The record on the builder's stack carries the run, text and
// default button to that procedure; WM_INITDIALOG ties it to the window in g_boxes, where later
// messages find it until WM_DESTROY.
struct AnswerRecord {
  RunContext* run;
  int16_t defaultId;  // 200 + n - 1
  bool cancellable;
  const char* text;
};

// The boxes that are up, innermost last (a nested run can show its own).
std::vector<std::pair<HWND, AnswerRecord*>> g_boxes;

// Average character size of the measuring font in pixels: a horizontal dialog unit is a quarter of
// x, a vertical one an eighth of y. Both serve as divisors, so neither may be 0.
struct Units {
  int x = 1;
  int y = 1;
};

// Rounds away from zero, so a size never comes out too small: 33 pixels with factor 4 and base 7
// give (132 + 6) / 7 = 19, and -33 gives -19.
int PixelsToDlg(int pixels, int factor, int base) {
  int sign = pixels < 0 ? -1 : 1;
  int magnitude = pixels < 0 ? -pixels : pixels;
  return sign * ((magnitude * factor + base - 1) / base);
}

HFONT CreateMeasureFont(HDC dc) {
  // Eight points in pixels, rounded: at 96 dpi (768 + 36) / 72 = 11. The minus sign asks for
  // character height instead of cell height.
  int height = -((8 * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72);
  return CreateFont(height, 0, 0, 0, 700, 0, 0, 0, ANSI_CHARSET, 0, 0, PROOF_QUALITY, 0, "Helv");
}

// Text width and height in dialog units, measured in a hidden multi-line
// edit half the screen wide and three quarters of it high.
void MeasureText(RunContext* run, HDC dc, HFONT font, const Units& u, const char* text, int* tw,
                 int* th) {
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  int cx = GetSystemMetrics(SM_CXSCREEN) / 2;
  int cy = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
  HWND parent = run != nullptr ? run->parent : 0;
  DWORD style = ES_MULTILINE | (parent != 0 ? WS_CHILD : WS_POPUP);
  HWND edit =
      CreateWindow("EDIT", text, style, 0, 0, cx, cy, parent, 0, Library().instance, nullptr);
  int width = 0;
  int height = 0;
  if (edit != 0) {
    // The font must be set before the lines are counted, because it decides where the edit wraps.
    SendMessage(edit, WM_SETFONT, WPARAM(font), 0);
    int lines = int(SendMessage(edit, EM_GETLINECOUNT, 0, 0));
    height = std::min(cy, lines * tm.tmHeight);
    for (int i = 0; i < lines; ++i) {
      char line[256];
      // EM_GETLINE takes the buffer size from its first word, low byte first, here 254. It adds no
      // terminating zero, so only the returned count bounds the line.
      line[0] = 254;
      line[1] = 0;
      int n = int(SendMessage(edit, EM_GETLINE, WPARAM(i), LPARAM(line)));
      n = std::clamp(n, 0, 254);
      int w = LOWORD(GetTabbedTextExtent(dc, line, n, 0, nullptr));
      width = std::max(width, w);
    }
    DestroyWindow(edit);
  }
  *tw = PixelsToDlg(width, 4, u.x);
  *th = PixelsToDlg(height, 8, u.y);
}

BOOL AnswerDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* r = reinterpret_cast<AnswerRecord*>(lParam);
    g_boxes.push_back({hwnd, r});
    if (!r->cancellable) DeleteMenu(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND);
    SetFocus(GetDlgItem(hwnd, r->defaultId));
    SetDlgItemText(hwnd, 102, r->text);
    // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control.
    return FALSE;
  }
  auto it = std::find_if(g_boxes.begin(), g_boxes.end(),
                         [&](const std::pair<HWND, AnswerRecord*>& b) { return b.first == hwnd; });
  if (it == g_boxes.end()) return FALSE;
  AnswerRecord* r = it->second;
  if (message == WM_DESTROY) {
    g_boxes.erase(it);
    return FALSE;
  }
  if (message == WM_COMMAND) {
    if (wParam >= 200 && wParam <= 202) {
      EndDialog(hwnd, int(wParam) - 199);
      return TRUE;
    }
    if (wParam == IDCANCEL && r->cancellable) {
      EndDialog(hwnd, 0);
      return TRUE;
    }
    return FALSE;
  }
  // Without the test for 0, an abortMessage of 0 would match WM_NULL. A wParam of 0xFFFF ends the
  // box whatever its run; any other value must equal the run's id.
  if (message == Library().abortMessage && Library().abortMessage != 0) {
    if (wParam == 0xFFFF || (r->run != nullptr && wParam == r->run->idRun)) EndDialog(hwnd, 0);
    return TRUE;
  }
  return FALSE;
}

// "&Cancel", "cancel", ... make the box cancellable.
bool IsCancelText(const char* text) {
  std::string s;
  for (const char* p = text; *p != 0; ++p)
    if (*p != '&') s += *p;
  return lstrcmpi(s.c_str(), "Cancel") == 0;
}

}  // namespace

int MessageBoxBuilder(RunContext* run, const char* text, const char* caption,
                      const char* const buttons[3], DWORD icon, int defaultButton,
                      bool systemModal) {
  std::string texts[3];
  int count = 0;
  for (int i = 0; i < 3 && buttons != nullptr; ++i) {
    if (buttons[i] == nullptr) continue;
    // Null entries close up, so the result counts the buttons shown: with "A", null, "B" the last
    // one gets id 201 and returns 2.
    texts[count] = std::string(buttons[i]).substr(0, 19);
    ++count;
  }
  if (count == 0) {
    texts[0] = LibraryText(1001);
    texts[1] = LibraryText(1000);
    count = 2;
    defaultButton = 1;
  }
  if (defaultButton < 1 || defaultButton > count) defaultButton = 1;
  bool cancellable = false;
  for (int i = 0; i < count; ++i) cancellable = cancellable || IsCancelText(texts[i].c_str());

  HDC dc = GetDC(0);
  HFONT font = CreateMeasureFont(dc);
  HGDIOBJ old = SelectObject(dc, font);
  Units u;
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  u.x = std::max(1, int(LOWORD(GetTextExtent(dc, kLetters, 52))) / 52);
  u.y = std::max(1, int(tm.tmHeight));
  int tw = 0;
  int th = 0;
  MeasureText(run, dc, font, u, text, &tw, &th);
  int bw = 0;
  for (int i = 0; i < count; ++i) {
    int w = LOWORD(GetTextExtent(dc, texts[i].c_str(), int(texts[i].size())));
    bw = std::max(bw, PixelsToDlg(w, 4, u.x));
  }
  bw = std::max(bw + 10, 32);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(0, dc);

  int iw = icon != 0 ? PixelsToDlg(32, 4, u.x) : 0;
  int ih = icon != 0 ? PixelsToDlg(32, 8, u.y) : 0;
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  bool pumpingOff = run != nullptr && CtxWord(run, kCtxPumpCountdown) == 0;
  if (systemModal || pumpingOff) style |= DS_SYSMODAL;
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRect(&frame, style, FALSE);
  // Adjusting an empty rectangle leaves just the frame and caption, whose height is added to the
  // box and to each item's y.
  int c = PixelsToDlg(frame.bottom - frame.top, 8, u.y);
  int W = std::max(16 + (icon != 0 ? iw + 4 : 0) + tw, (bw + 8) * count + 8);
  int row = std::max(ih, th);
  // The buttons start at row + 8 + c and are 14 high, which leaves 4 units below them.
  int H = row + 4 + 14 + 4 + 4 + c;
  int x = 0;
  int y = 0;
  HWND parent = run != nullptr ? run->parent : 0;
  if (parent != 0) {
    RECT pr;
    GetClientRect(parent, &pr);
    x = PixelsToDlg(pr.right - pr.left, 4, u.x) / 2 - W / 2;
    y = PixelsToDlg(pr.bottom - pr.top, 8, u.y) / 2 - H / 2;
  }
  std::string title = caption != nullptr ? caption : LoadResText(1003);
  win16::DialogTemplateBuilder t(style, x, y, W, H, title, 8, "Helv");
  int textX = 8;
  if (icon != 0) {
    char name[16];
    wsprintf(name, "#%ld", LONG(icon));
    t.Item(8, 4 + c + (row - ih) / 2, iw, ih, -1, SS_ICON, win16::kDlgStatic, name);
    textX = 8 + iw + 4;
  }
  t.Item(textX, 4 + c + (row - th) / 2, tw, th, 102, SS_LEFT, win16::kDlgStatic, "");
  int rowWidth = count * bw + (count - 1) * 8;
  // Two buttons of width 32 take 72 units; in a box 88 wide they start at 8.
  int bx = (W - rowWidth) / 2;
  for (int i = 0; i < count; ++i) {
    DWORD bs = WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    t.Item(bx + i * (bw + 8), row + 4 + 4 + c, bw, 14, 200 + i, bs, win16::kDlgButton, texts[i]);
  }
  AnswerRecord record{run, int16_t(200 + defaultButton - 1), cancellable, text};
  int r =
      DialogBoxIndirectParam(Library().instance, t.Data(), parent, AnswerDlgProc, LPARAM(&record));
  return r < 0 ? -1 : r;
}

void ShowStopBox(RunContext* run, const char* text) {
  const char* ok[3] = {LibraryText(1001), nullptr, nullptr};
  MessageBoxBuilder(run, text, nullptr, ok, 32513, 1, false);
}
