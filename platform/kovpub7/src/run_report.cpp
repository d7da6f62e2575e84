/*
 * Measures the error text, builds a dialog template around it in memory and runs it as a modal box
 * until the button or the abort message ends it. The text, run number and registered message
 * travel in a Report on ShowRunReport's stack, which holds because that call returns only once the
 * dialog is over. The dialog procedure gets its address with WM_INITDIALOG and keeps it in the
 * window's own data for later messages.
 */
#include "run_report.h"

#include <algorithm>
#include <string>

#include "win16/dialog_template.h"

namespace {

constexpr int kOkButton = 200;
constexpr int kTextItem = 102;
constexpr int kCaptionId = 1003;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

struct Report {
  LPCSTR text;
  WORD idRun;
  UINT abortMessage;
};

void CenterOnOwner(HWND dialog) {
  RECT box, over;
  GetWindowRect(dialog, &box);
  HWND owner = GetParent(dialog);
  if (owner != 0 && IsWindowVisible(owner)) {
    GetWindowRect(owner, &over);
  } else {
    over = RECT{0, 0, short(GetSystemMetrics(SM_CXSCREEN)), short(GetSystemMetrics(SM_CYSCREEN))};
  }
  int w = box.right - box.left, h = box.bottom - box.top;
  int x = (over.left + over.right - w) / 2, y = (over.top + over.bottom - h) / 2;
  // An owner close to the left or top edge would push the box off the screen; the limit of 0 keeps
  // its caption in reach.
  SetWindowPos(dialog, 0, std::max(0, x), std::max(0, y), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

BOOL ReportDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* r = reinterpret_cast<Report*>(GetWindowLong(dialog, DWL_USER));
  if (message == WM_INITDIALOG) {
    r = reinterpret_cast<Report*>(lParam);
    SetWindowLong(dialog, DWL_USER, lParam);
    // Takes away the Close command. Esc arrives as IDCANCEL, which no branch below handles.
    if (HMENU menu = GetSystemMenu(dialog, FALSE)) DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND);
    SetDlgItemText(dialog, kTextItem, r->text);
    CenterOnOwner(dialog);
    SetFocus(GetDlgItem(dialog, kOkButton));
    // FALSE tells the dialog manager to keep the focus just set.
    return FALSE;
  }
  // Messages sent before WM_INITDIALOG find no Report yet.
  if (r == nullptr) return FALSE;
  if (message == WM_COMMAND && wParam == kOkButton) {
    EndDialog(dialog, 1);
    return TRUE;
  }
  if (message == r->abortMessage && (wParam == 0xFFFF || wParam == r->idRun)) {
    EndDialog(dialog, 0);
    return TRUE;
  }
  return FALSE;
}

// The text's size in dialog units, wrapped at half the screen's width.
SIZE MeasureText(LPCSTR text) {
  RECT rc = {0, 0, short(GetSystemMetrics(SM_CXSCREEN) / 2), 0};
  HDC dc = GetDC(0);
  DrawText(dc, text, -1, &rc, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  ReleaseDC(0, dc);
  DWORD units = GetDialogBaseUnits();
  int ux = std::max(1, int(LOWORD(units))), uy = std::max(1, int(HIWORD(units)));
  // A dialog unit is a quarter of the base width and an eighth of the base height. With a base of
  // 8 by 16, 160 by 40 pixels give 81 by 21; the added 1 makes up for the division rounding down.
  return SIZE{short((rc.right - rc.left) * 4 / ux + 1), short((rc.bottom - rc.top) * 8 / uy + 1)};
}

}  // namespace

int ShowRunReport(HWND owner, LPCSTR text, WORD idRun) {
  char caption[128] = "Kovrant BASIC";
  if (HMODULE runtime = GetModuleHandle("KOVRUN7")) {
    char loaded[128];
    if (LoadString(runtime, kCaptionId, loaded, sizeof loaded) > 0) lstrcpy(caption, loaded);
  }
  SIZE t = MeasureText(text);
  const int icon = 20, gap = 4, margin = 8, button = 32;
  int width = std::max(2 * margin + icon + gap + int(t.cx), button + 2 * margin);
  int row = std::max(icon, int(t.cy));
  int height = row + gap + 14 + 2 * gap;
  win16::DialogTemplateBuilder b(kStyle, 0, 0, width, height, caption, 8, "Helv");
  b.Item(margin, gap + (row - icon) / 2, icon, icon, -1, SS_ICON, win16::kDlgStatic, "#32513");
  b.Item(margin + icon + gap, gap + (row - t.cy) / 2, t.cx, t.cy, kTextItem, SS_LEFT | SS_NOPREFIX,
         win16::kDlgStatic, "");
  b.Item((width - button) / 2, row + 2 * gap, button, 14, kOkButton, BS_DEFPUSHBUTTON | WS_TABSTOP,
         win16::kDlgButton, "OK");
  Report r{text, idRun, RegisterWindowMessage("TZABORT")};
  HINSTANCE self = GetModuleHandle("KOVPUB7");
  return DialogBoxIndirectParam(self, b.Data(), owner, ReportDlgProc, LPARAM(&r));
}
