// The job status view's rows: its seven columns, the fill request, the
// sort, the enumeration callback and the loader procedures of
// "DST_LoghInt" (exported; the table loads the view itself by its filter).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kovnet7.h"
#include "qautil.h"
#include "qfd.h"

namespace {

// Turns job status records into table rows by two routes: an enumeration callback that sends each
// record to the table, and loader procedures that walk a view cursor. The open procedure positions
// the cursor on the job's first status, each read hands out the current one and steps on, and
// reset goes back to the start. Both routes use LOGHEADERRECORD, which the fill request formats
// into cells and the sort compares by date. Columns count from 1, so column 3 starts two cell
// sizes into the cell block.
LPSTR Cell(const QT_FILLRECORD* fill, int column) {
  return reinterpret_cast<LPSTR>(fill->cells + size_t(column - 1) * QT_CELL_SIZE +
                                 QT_CELL_TEXT_OFFSET);
}

bool DateSet(const DATE_REC& date) { return date.year != 0; }

// The cursor the open procedure puts in place of the window record.
QFD_VIEWCURSOR* CursorOf(DBINFO* info) { return static_cast<QFD_VIEWCURSOR*>(info->cursor); }

// Returns 0 whatever the find reports and gives a count of 0, so the end of the rows shows in the
// read procedure's null, not here.
LONG FirstStatus(QFD_VIEWCURSOR* cursor, DWORD* count) {
  if (count) *count = 0;
  LOGHEADERRECORD status = {};
  QDqStatusFind(cursor->queue, cursor->jobKey, &status);
  return 0;
}

}  // namespace

QT_COLUMN qfdStatusColumns[QFD_STATUS_COLUMNS] = {};

LRESULT QfdFillStatusRow(QT_FILLRECORD* fill) {
  if (!fill || !fill->row) return 0;
  // A row without cells is still accepted; there is just nowhere to write.
  if (!fill->cells) return 1;
  const auto* s = static_cast<const LOGHEADERRECORD*>(fill->row);
  lstrcpyn(Cell(fill, 1), s->loginName, sizeof s->loginName);
  KovNetFormatAddress(0, s->address, 1, Cell(fill, 2), QT_CELL_TEXT_SIZE, QCON_NETADDRESSFORMAT());
  // Bit 0x02 is tested before 0x01, so a state of 3 shows text 3104. A nonzero state with neither
  // bit, such as 4, leaves the cell as it was.
  if (s->state == 0)
    QFD_LOADSTRING(3103, Cell(fill, 3), 256);
  else if (s->state & 0x02)
    QFD_LOADSTRING(3104, Cell(fill, 3), 256);
  else if (s->state & 0x01)
    QFD_LOADSTRING(3105, Cell(fill, 3), 256);
  // A year of 0 marks a date not set, and its cell is left alone.
  if (DateSet(s->accessDate)) QAutilFormatDateTime(&s->accessDate, &s->accessTime, Cell(fill, 4));
  if (DateSet(s->completeDate))
    QAutilFormatDateTime(&s->completeDate, &s->completeTime, Cell(fill, 5));
  snprintf(Cell(fill, 6), QT_CELL_TEXT_SIZE, "%u", unsigned(s->errors));
  snprintf(Cell(fill, 7), QT_CELL_TEXT_SIZE, "%u", unsigned(s->refusals));
  return 1;
}

// Orders by columns 4 and 5, the two date columns. Other columns and missing rows compare as
// equal.
QFD_EXPORT int STATUSTABLESORT(HWND, const QT_FILLRECORD* a, const QT_FILLRECORD* b, DWORD column) {
  if (!a || !b || !a->row || !b->row || HIWORD(column)) return 0;
  const auto* sa = static_cast<const LOGHEADERRECORD*>(a->row);
  const auto* sb = static_cast<const LOGHEADERRECORD*>(b->row);
  // Copies: the packed fields are not aligned.
  DATE_REC da, db;
  TIME_REC ta, tb;
  switch (column) {
    case 4:
      da = sa->accessDate, ta = sa->accessTime, db = sb->accessDate, tb = sb->accessTime;
      break;
    case 5:
      da = sa->completeDate, ta = sa->completeTime, db = sb->completeDate, tb = sb->completeTime;
      break;
    default:
      return 0;
  }
  return QAutilCompareDateTime(&da, &ta, &db, &tb);
}

QFD_EXPORT LONG STATUSENUMCALLBACK(WORD, LPVOID record, WORD, LPARAM user) {
  auto* data = reinterpret_cast<QFDDATA*>(user);
  if (!record || !data) return 0xFFFF;
  ++data->rowCounter;
  // SendMessage returns after the table has handled the row, so the record need only stay valid
  // during this callback.
  SendMessage(data->table, QGTBL_MSG_ADDROW, 0, reinterpret_cast<LPARAM>(record));
  return 0;
}

QFD_EXPORT LONG STATUS_DBDOPENPROC(DBINFO* info, DWORD* count) {
  if (!info) return 0xFFFF;
  WORD error = 0;
  QFD_VIEWCURSOR* cursor = QfdOpenViewCursor(info, &error);
  if (!cursor) return 0xFFFF;
  // An old-format queue still yields a cursor, with the error set. The conversion runs after a
  // Yes, and the reopen after a conversion that returns 0; otherwise the error stands and the open
  // fails below.
  if (error == QDQ_ERR_OLDFORMAT && QAutilQuestionBox(qfdModule.instance, 1014, 1066) == IDYES &&
      QDQUPDATEHEADERFORMAT(info->path) == 0)
    error = QDqOpen(info->path, &cursor->queue);
  if (error) return QfdViewCursorFailed(info, error);
  return FirstStatus(cursor, count);
}

QFD_EXPORT LPVOID STATUS_DBDREADENTRYPROC(DBINFO* info, WORD* size) {
  QFD_VIEWCURSOR* cursor = info ? CursorOf(info) : nullptr;
  if (!cursor) return nullptr;
  LOGHEADERRECORD status = {};
  if (QDqStatusReadCurrent(cursor->queue, cursor->jobKey, &status) != 0) return nullptr;
  // The row is a heap copy handed to the caller. If the allocation fails, the cursor has not moved
  // and the entry is not skipped.
  auto* row = static_cast<LOGHEADERRECORD*>(malloc(sizeof(LOGHEADERRECORD)));
  if (!row) return nullptr;
  *row = status;
  if (size) *size = LOGHEADERRECORD_SIZE;
  // Steps on after the copy, because the call reuses status. Its result is ignored: the next read
  // finds out whether an entry is left.
  QDqStatusNext(cursor->queue, cursor->jobKey, &status);
  return row;
}

QFD_EXPORT LONG STATUS_DBDRESETPROC(DBINFO* info, DWORD* count) {
  QFD_VIEWCURSOR* cursor = info ? CursorOf(info) : nullptr;
  if (!cursor) return 0xFFFF;
  return FirstStatus(cursor, count);
}
