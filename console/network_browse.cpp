// The network browse sample (dialog 608): a fixed tree of four rows in an
// owner-drawn list. Each item's data holds its row (low word) and its
// indent level (high word); a row's text begins with a letter naming its
// kind, which is not shown.
#include <cstring>

#include "console.h"
#include "kovgui7.h"

namespace {

constexpr WORD kIdTree = 111;
constexpr int kIndent = 30;  // pixels per level
const char* const kRows[] = {"XServers", "GGroups", "UUsers", "WWorkstations"};
constexpr WORD kLevels[] = {0, 1, 1, 1};
constexpr WORD kRowCount = WORD(sizeof kRows / sizeof kRows[0]);

// The kind letter of list item `index`, 0 past the end or for a row that
// is not in the table.
char KindOf(HWND list, int index) {
  LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
  if (index < 0 || index >= count) return 0;
  WORD row = LOWORD(SendMessage(list, LB_GETITEMDATA, WPARAM(index), 0));
  return row < kRowCount ? kRows[row][0] : 0;
}

int DialogFontHeight(HWND dialog) {
  HFONT font = KovGuiGetDialogFont(dialog, nullptr, 400, 0);
  HDC dc = GetDC(dialog);
  if (!dc) {
    if (font) DeleteObject(font);
    return 0;
  }
  HGDIOBJ old = font ? SelectObject(dc, font) : 0;
  TEXTMETRIC tm = {};
  GetTextMetrics(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  if (font) DeleteObject(font);
  return tm.tmHeight;
}

void DrawRow(const DRAWITEMSTRUCT* d) {
  if (!d || d->CtlID != kIdTree || d->itemID == UINT(-1)) return;
  if (!(d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
  WORD row = LOWORD(d->itemData), level = HIWORD(d->itemData);
  if (row >= kRowCount) return;
  const char* text = kRows[row] + 1;
  bool selected = (d->itemState & ODS_SELECTED) != 0;
  COLORREF ink = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  HDC dc = d->hDC;
  const RECT& rc = d->rcItem;
  HFONT font = HFONT(SendMessage(d->hwndItem, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : 0;
  COLORREF oldText = SetTextColor(dc, ink);
  COLORREF oldBack = SetBkColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  int textX = rc.left + level * kIndent;
  ExtTextOut(dc, textX, rc.top, ETO_OPAQUE, &rc, text, UINT(strlen(text)), nullptr);
  if (level >= 1) {
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : 0;
    int mid = (rc.top + rc.bottom) / 2, branch = textX - 20;
    MoveTo(dc, rc.left + 10, rc.top);
    LineTo(dc, rc.left + 10, rc.bottom);
    // The branch stops at the middle under the last row of its kind.
    char next = KindOf(d->hwndItem, int(d->itemID) + 1);
    MoveTo(dc, branch, rc.top);
    LineTo(dc, branch, next != kRows[row][0] ? mid : rc.bottom);
    MoveTo(dc, branch, mid);
    LineTo(dc, textX, mid);
    if (oldPen) SelectObject(dc, oldPen);
    if (pen) DeleteObject(pen);
  }
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  if (oldFont) SelectObject(dc, oldFont);
}

}  // namespace

int16_t QCON_NETBROWSE(HWND owner) {
  DialogBox(qconLibrary.instance, MAKEINTRESOURCE(QCON_DLG_NETBROWSE), owner, QCON_NETBROWSEPROC);
  return 0;
}

BOOL QCON_NETBROWSEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      KovGuiCenterDialog(dialog, 2);
      for (WORD row = 0; row < kRowCount; ++row)
        SendDlgItemMessage(dialog, kIdTree, LB_ADDSTRING, 0, MAKELONG(row, kLevels[row]));
      return TRUE;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (!m || m->CtlID != kIdTree) return FALSE;
      m->itemHeight = UINT(DialogFontHeight(dialog) + 1);
      return TRUE;
    }
    case WM_DRAWITEM:
      if (wParam != kIdTree) return FALSE;
      DrawRow(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      return QconEndOnOkOrCancel(dialog, wParam);
  }
  return FALSE;
}
