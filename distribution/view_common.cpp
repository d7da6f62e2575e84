// What the module's three views share: the table checks, the selected
// range, repainting one row, the title, and the console's questions that
// every view answers alike.
#include <cstring>

#include "kovgui7.h"
#include "kovkrnl7.h"
#include "qautil.h"
#include "qfd.h"

QFDDATA* QfdRecord(HWND window) { return reinterpret_cast<QFDDATA*>(QAutilGetWindowData(window)); }

// Valid only for the lParam of WM_CREATE. For an MDI child, lpCreateParams points to the
// MDICREATESTRUCT, and its lParam carries the record the opener passed along.
QFDDATA* QfdCreateRecord(LPARAM createLParam) {
  auto* create = reinterpret_cast<CREATESTRUCT*>(createLParam);
  auto* mdi = create ? static_cast<MDICREATESTRUCT*>(create->lpCreateParams) : nullptr;
  return mdi ? reinterpret_cast<QFDDATA*>(mdi->lParam) : nullptr;
}

// Returns 0 unless the window is a table of the expected class that has a data source and at least
// one row. Callers can therefore treat 0 as "nothing to work on".
DWORD QfdTableSource(const QFDDATA* data) {
  if (!data || !IsWindow(data->table)) return 0;
  char name[31] = "";
  GetClassName(data->table, name, sizeof name);
  // The class is compared before the table's own messages are sent, as their numbers could mean
  // something else to another window class.
  if (lstrcmpi(name, KOVGUI_TABLEWINDOW_CLASS) != 0) return 0;
  if (!SendMessage(data->table, QGTBL_MSG_HASDATASOURCE, 0, 0)) return 0;
  DWORD source = DWORD(SendMessage(data->table, QGTBL_MSG_GETDATASOURCE, 0, 0));
  if (!source || !SendMessage(data->table, LB_GETCOUNT, 0, 0)) return 0;
  return source;
}

DWORD QfdTableValue(const QFDDATA* data, UINT message) {
  return DWORD(SendMessage(data->table, message, 0, 0));
}

// Both ends count: rows 4 to 6 give 6 - 4 + 1 = 3. The DWORD arithmetic wraps, so a last row one
// below the first gives 0, even when the first is 0.
DWORD QfdSelectedRange(const QFDDATA* data) {
  return QfdTableValue(data, QGTBL_MSG_GETRANGELAST) -
         QfdTableValue(data, QGTBL_MSG_GETRANGEFIRST) + 1;
}

// Finds the row by comparing item data with the record value. False means that no row holds it and
// nothing was repainted.
bool QfdRepaintRow(QFDDATA* data, LPARAM record) {
  LRESULT count = SendMessage(data->table, LB_GETCOUNT, 0, 0);
  // 0xFFFF is LB_ERR seen as an unsigned 16-bit value; without this test the loop would ask for
  // 65535 rows.
  if (count <= 0 || count == 0xFFFF) return false;
  for (LRESULT i = 0; i < count; ++i)
    if (SendMessage(data->table, LB_GETITEMDATA, WPARAM(i), 0) == record) {
      RECT rect;
      SendMessage(data->table, LB_GETITEMRECT, WPARAM(i), LPARAM(&rect));
      // The rectangle is invalidated in the window the table names as its grid, not in the table
      // window the messages went to.
      InvalidateRect(HWND(SendMessage(data->table, QGTBL_MSG_GETGRID, 0, 0)), &rect, TRUE);
      return true;
    }
  return false;
}

// A null record removes nothing, so rows whose item data is 0 are not hit by mistake. The search
// ends with the first match, because deleting shifts the later rows and makes `count` stale.
void QfdRemoveRow(QFDDATA* data, LPARAM record) {
  LRESULT count = SendMessage(data->table, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count && record; ++i)
    if (SendMessage(data->table, LB_GETITEMDATA, WPARAM(i), 0) == record) {
      SendMessage(data->table, LB_DELETESTRING, WPARAM(i), 0);
      return;
    }
}

// Each column is reset before it is filled, so a caller must set further members, such as sort and
// paint, after this call. Column numbers start at 1.
void QfdLoadColumns(QT_COLUMN* columns, const WORD* captions, int count) {
  for (int i = 0; i < count; ++i) {
    columns[i] = QT_COLUMN{};
    QFD_LOADSTRING(captions[i], columns[i].caption, QT_COLUMN_CAPTION_SIZE);
    columns[i].column = WORD(i + 1);
  }
}

// Switching off also empties the table, so it is more than a pause: the rows must be filled in
// again before switching on. The repaint then shows what changed while drawing was off.
void QfdRedraw(QFDDATA* data, bool on) {
  if (!data || !IsWindow(data->table)) return;
  if (on) {
    SendMessage(data->table, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(data->table, nullptr, TRUE);
  } else {
    SendMessage(data->table, LB_RESETCONTENT, 0, 0);
    SendMessage(data->table, WM_SETREDRAW, FALSE, 0);
  }
}

namespace {

constexpr size_t kTitleSize = 64;

// `out` must have room for kTitleSize bytes, as all of them are cleared even when the window has
// no record.
LRESULT Title(HWND window, LPSTR out) {
  QFDDATA* data = QfdRecord(window);
  if (!out) return 0;
  memset(out, 0, kTitleSize);
  if (!data) return 0;
  char name[QFD_TEXT_SIZE];
  KovKrnlGetFileName(data->path, name, sizeof name);
  // Size 61 lets through 60 characters at most; with the 3 of " - " and the closing zero that is
  // exactly 64.
  lstrcpyn(out, name, int(kTitleSize - 3));
  lstrcat(out, " - ");
  AnsiUpper(out);
  return LRESULT(lstrlen(out));
}

}  // namespace

// True means that `*result` is the final answer. False sends the caller on to its own handling and
// the default procedure, even where work was done here, as for WM_SIZE.
bool QfdViewMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                    const QFD_VIEWKIND& kind, LRESULT* result) {
  QFDDATA* data = QfdRecord(window);
  switch (message) {
    case WM_DESTROY:
      QfdDestroyView(window);
      return false;
    case QGTBL_MSG_FILLROW:
      if (!kind.fill) return false;
      *result = kind.fill(reinterpret_cast<QT_FILLRECORD*>(lParam)) ? 1 : 0;
      return true;
    case QGTBL_MSG_ENUMROWS:
      if (!kind.enumerate) return false;
      QfdEnumerateView(window, WORD(wParam), kind.enumerate);
      kind.buttons(window);
      return false;
    case WM_SIZE:
      // A minimized window is left out, so the table keeps its last real size.
      if (wParam != SIZE_MINIMIZED && data && IsWindow(data->table))
        MoveWindow(data->table, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return false;
    case WM_SETFOCUS:
      if (data && IsWindow(data->table)) SetFocus(data->table);
      *result = 0;
      return true;
    case 2028:  // the buttons
      kind.buttons(window);
      return false;
    case 2029:
      QfdRedraw(data, false);
      return false;
    case 2030:
      QfdRedraw(data, true);
      return false;
    case QCON_MSG_REFRESH:
    case QCON_MSG_ADD:
    case QCON_MSG_MODIFY:
    case QCON_MSG_DELETE:
      // This relies on the four message numbers following each other in the order refresh, add,
      // modify, delete. A 0 in the list means the view has no such command, and the message stays
      // unanswered.
      if (WORD command = kind.commands[message - QCON_MSG_REFRESH]) {
        SendMessage(window, WM_COMMAND, command, 0);
        *result = 1;
        return true;
      }
      return false;
    case QCON_MSG_SELECTALL:
      // Posted and not sent: the buttons depend on the selection, which the console changes only
      // after this answer.
      PostMessage(window, 2028, 0, 0);
      *result = 0;  // the console selects the rows itself
      return true;
    case QCON_MSG_ACTIVATE:
      QCON_HELPSETCONTEXT(QFD_HELP_FILENAME, qfdHelpContexts, window, kind.helpContext, 0);
      *result = 1;
      return true;
    case QCON_MSG_GETTITLE:
      *result = Title(window, reinterpret_cast<LPSTR>(lParam));
      return true;
    case QCON_MSG_GETCHILDMENU:
      if (auto* record = reinterpret_cast<CHILDMENURECORD*>(lParam)) {
        record->menu = qfdModule.menu;
        QFD_LOADSTRING(1047, record->text, 65);
      }
      *result = 1;
      return true;
    case QCON_MSG_GETSTATUSTABLE:
      if (auto* instance = reinterpret_cast<WORD*>(lParam)) *instance = qfdModule.instance;
      *result = reinterpret_cast<LRESULT>(qfdStatusTexts);
      return true;
    case QCON_MSG_GETHELPINFO:
      if (auto* help = reinterpret_cast<HELPINFO*>(lParam)) {
        lstrcpyn(help->helpFile, QFD_HELP_FILENAME, sizeof help->helpFile);
        help->contextTable = qfdHelpContexts;
      }
      *result = 1;
      return true;
    default:
      return false;
  }
}

// CS_GLOBALCLASS lets other modules create windows of the class, though this module registers it.
void QfdRegisterViewClass(LPCSTR name, WNDPROC procedure, LPCSTR icon) {
  WNDCLASS wc = {};
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = procedure;
  wc.cbWndExtra = 8;
  wc.hInstance = qfdModule.instance;
  wc.hIcon = LoadIcon(qfdModule.instance, icon);
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

// Captions and commands belong together by index, so both arrays need `count` entries in the same
// order.
void QfdLoadButtons(QFD_BUTTONRECORD* buttons, const WORD* captions, const WORD* commands,
                    int count) {
  for (int i = 0; i < count; ++i) {
    buttons[i] = QFD_BUTTONRECORD{};
    QFD_LOADSTRING(captions[i], buttons[i].caption, QFD_CAPTION_SIZE);
    buttons[i].command = commands[i];
    buttons[i].width = 70;
    buttons[i].height = 20;
  }
}
