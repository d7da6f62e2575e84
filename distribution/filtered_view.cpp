// What the job status and workstation log views share: their opening on
// a filtered table, their end, the enumeration, the loop over the selected
// rows and the texts of queue open errors.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kovgui7.h"
#include "kovutil7.h"
#include "qautil.h"
#include "qfd.h"

void QfdQueueOpenError(WORD error, LPCSTR path) {
  // 21 is a queue of a newer version; every other code without its own
  // text gets the unknown-error text.
  WORD text = error == 17 ? 1037 : error == 20 ? 1038 : error == 21 ? 1039 : 1036;
  QAutilErrorBox(qfdModule.instance, 1, 1014, text, path ? path : "");
}

QFD_VIEWCURSOR* QfdOpenViewCursor(DBINFO* info, WORD* error) {
  const auto* data = static_cast<const QFDDATA*>(info->cursor);
  auto* cursor = static_cast<QFD_VIEWCURSOR*>(calloc(1, sizeof(QFD_VIEWCURSOR)));
  if (!cursor) return nullptr;
  if (data) {
    cursor->jobKey = data->jobKey;
    cursor->status = data->status;
  }
  info->cursor = cursor;
  *error = QDqOpen(info->path, &cursor->queue);
  return cursor;
}

LONG QfdViewCursorFailed(DBINFO* info, WORD error) {
  QfdQueueOpenError(error, info->path);
  auto* cursor = static_cast<QFD_VIEWCURSOR*>(info->cursor);
  // A cursor that opened nothing is of no use to anyone: it goes here.
  if (cursor && cursor->queue) QDqClose(cursor->queue);
  free(cursor);
  info->cursor = nullptr;
  return 0xFFFF;
}

void QfdKeyFilter(KOVTABLEFILTER* filter, LPCSTR table, LPCSTR low, LPCSTR high) {
  memset(filter, 0, 2 * sizeof *filter);
  for (int i = 0; i < 2; ++i) {
    KOVTABLEFILTER& c = filter[i];
    c.connector = i == 0 ? 0 : KOVFILTER_AND;
    c.op = i == 0 ? KOVFILTER_ATLEAST : KOVFILTER_ATMOST;
    lstrcpyn(c.field, "szKey", sizeof c.field);
    lstrcpyn(c.value, i == 0 ? low : high, sizeof c.value);
    lstrcpyn(c.table, table, sizeof c.table);
    c.end1 = c.end2 = 0xFFFF;
  }
}

namespace {

// Before the record is attached nothing else owns it: its queue handle is
// closed and it is freed here, once.
void Abandon(HWND child, QFDDATA* data, bool report) {
  if (IsWindow(child)) DestroyWindow(child);
  if (data->queue) QDqClose(data->queue);
  free(data);
  if (report) QfdStopBox(3011);
}

}  // namespace

void QfdOpenFilteredView(HWND console, LPCSTR className, LPCSTR title, QFDDATA* data, LPCSTR table,
                         const KOVTABLEFILTER* filter, WORD rows) {
  HWND child = QCON_CHILDCREATE(console, className, title, QCON_VIEW_STYLE, data);
  // WM_CREATE made the table, unless the queue path was empty (it said so).
  if (!IsWindow(data->table)) return Abandon(child, data, child == 0 || data->path[0]);
  HWND frame = QCON_CONSOLEFROMCHILD(data->table);
  BOOL opened = KovGuiTableViewOpenFiltered(
      data->table, data->path, table, nullptr, filter, 2, frame,
      reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(QCON_SETSTATUSTEXT)),
      QCON_GETDATADEFAULTFONT(console), QCON_GETTITLEDEFAULTFONT(console), 0, rows,
      QCON_GETVWRTBLSTYLE());
  if (!opened || !IsWindow(data->table)) return Abandon(child, data, true);
  QAutilSetWindowData(child, reinterpret_cast<LPARAM>(data));
  ShowWindow(child, SW_SHOWNORMAL);
}

void QfdDestroyView(HWND window) {
  QFDDATA* data = QfdRecord(window);
  if (!data) return;  // not attached yet: the opener owns it
  QAutilRemoveWindowData(window);
  if (IsWindow(data->table)) DestroyWindow(data->table);
  if (data->queue) QDqClose(data->queue);
  free(data);
}

void QfdFillTable(HWND view, QFDDATA* data, QT_ENUMPROC callback) {
  SendMessage(data->table, WM_SETREDRAW, FALSE, 0);
  SendMessage(data->table, LB_RESETCONTENT, 0, 0);
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  data->rowCounter = 0;
  TabDataEnumerate(view, data->dataSource, callback, reinterpret_cast<LPARAM>(data));
  SendMessage(data->table, QGTBL_MSG_RESETCOLUMNS, 0, 0);
  SendMessage(data->table, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(data->table, nullptr, TRUE);
  SetCursor(previous);
}

void QfdEnumerateView(HWND window, WORD dataSource, QT_ENUMPROC callback) {
  QFDDATA* data = QfdRecord(window);
  if (!data) return;
  if (dataSource) data->dataSource = dataSource;
  QfdFillTable(window, data, callback);
  if (IsWindow(data->table)) SetFocus(data->table);
  QFD_UTILUPDATESTATUS(window);
}

bool QfdForSelectedRows(QFDDATA* data, const std::function<bool(DWORD, DWORD)>& row) {
  DWORD source = QfdTableSource(data);
  if (!source) return false;
  if (QfdSelectedRange(data) == 0) return true;  // nothing selected
  DWORD first = QfdTableValue(data, QGTBL_MSG_GETRANGEFIRST);
  DWORD last = QfdTableValue(data, QGTBL_MSG_GETRANGELAST);
  // Only rows that are there: a range is never walked past the table.
  DWORD count = QfdTableValue(data, LB_GETCOUNT);
  last = std::min(last, count - 1);
  for (DWORD r = first; r <= last; ++r)
    if (!row(source, r)) break;
  return true;
}
