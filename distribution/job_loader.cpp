// Reading the queue's jobs for the table-data loader: the loader record,
// its five procedures, and the enumeration that makes the rows.
#include <cstdlib>
#include <cstring>

#include "kovgui7.h"
#include "qautil.h"
#include "qfd.h"

namespace {

// Positions on the first job when there is one; the queue library's
// result of that (0 also for an empty queue).
LONG CountAndFirst(DBINFO* info, DWORD* count) {
  // The count goes out before the positioning, so the caller has it even when QDqJobFirst reports
  // an error.
  DWORD jobs = QDqJobCount(info->queue, 3);
  if (count) *count = jobs;
  return jobs ? LONG(QDqJobFirst(info->queue)) : 0;
}

}  // namespace

// Answers 0 once the queue is open, 0xFFFF otherwise. For a queue in the old format the user is
// asked first; a yes converts the header and opens a second time. If the user declines or the
// conversion fails, the first error stands and is shown like any other.
QFD_EXPORT LONG QFD_OPENPROC(DBINFO* info, DWORD* count) {
  if (!info) return 0xFFFF;
  // Cleared first, so a handle found after a failed open can only come from this call.
  info->queue = 0;
  WORD error = QDqOpen(info->path, &info->queue);
  if (error == QDQ_ERR_OLDFORMAT && QAutilQuestionBox(qfdModule.instance, 1014, 1066) == IDYES &&
      QDQUPDATEHEADERFORMAT(info->path) == 0)
    error = QDqOpen(info->path, &info->queue);
  if (error) {
    QfdQueueErrorBox(error, info->path);
    if (info->queue) QDqClose(info->queue);  // a failed open keeps nothing open
    info->queue = 0;
    return 0xFFFF;
  }
  CountAndFirst(info, count);
  return 0;
}

QFD_EXPORT LONG QFD_CLOSEPROC(DBINFO* info) {
  if (info && info->queue) QDqClose(info->queue);
  // With the handle zeroed, a second close does nothing.
  if (info) info->queue = 0;
  return 0;
}

// Hands out the current job and steps to the next, so repeated calls walk the queue from where
// QFD_OPENPROC or QFD_RESETPROC placed it. The row comes from malloc and has to go back through
// QFD_FREEPROC. Null means there was no job to read or no memory.
QFD_EXPORT LPVOID QFD_READENTRYPROC(DBINFO* info, WORD* size) {
  if (!info) return nullptr;
  JOBINFO job = {};
  if (QDqJobReadCurrent(info->queue, &job) != 0) return nullptr;
  auto* row = static_cast<JOBINFO*>(malloc(sizeof(JOBINFO)));
  if (!row) {
    QfdStopBox(3009);
    return nullptr;
  }
  *row = job;
  if (size) *size = JOBINFO_SIZE;
  // Stepping on comes last: when malloc fails, the queue still stands on the job that was not
  // delivered.
  QDqJobNext(info->queue);
  return row;
}

QFD_EXPORT LONG QFD_FREEPROC(WORD, LPVOID record, WORD) {
  free(record);  // a null record is ignored
  return 0;
}

QFD_EXPORT LONG QFD_RESETPROC(DBINFO* info, DWORD* count) {
  return info ? CountAndFirst(info, count) : 0;
}

// The answer is 0 in every case; what TabDataLoad returned reaches the caller only through
// dataSource.
QFD_EXPORT WORD QFD_LOADDATABASE(HWND view, LPCSTR path, WORD* dataSource, QFDDATA*) {
  if (dataSource) *dataSource = 0;
  DBINFO info = {};
  info.size = DBINFO_SIZEWORD;
  if (path) lstrcpyn(info.path, path, sizeof info.path);
  QFD_LOADSTRING(1001, info.caption, sizeof info.caption);
  QFD_LOADSTRING(1049, info.progress, sizeof info.progress);
  info.openProc = QFD_OPENPROC;
  info.closeProc = QFD_CLOSEPROC;
  info.readProc = QFD_READENTRYPROC;
  info.freeProc = QFD_FREEPROC;
  info.resetProc = QFD_RESETPROC;
  WORD source = TabDataLoad(view, &info);
  if (dataSource) *dataSource = source;
  return 0;
}

QFD_EXPORT void QFD_UNLOADDATABASE(HWND view, WORD dataSource) { TabDataUnload(view, dataSource); }

QFD_EXPORT void QFD_REFRESH(HWND view, WORD dataSource) { TabDataRefresh(view, dataSource); }

// Numbers the record in place before sending it, so the row already carries its number when the
// table receives it.
QFD_EXPORT LONG QFDENUMJOBSCALLBACK(WORD, LPVOID record, WORD, LPARAM user) {
  auto* data = reinterpret_cast<QFDDATA*>(user);
  if (!record || !data) return 0xFFFF;
  ++data->rowCounter;  // 32 bits: numbers never wrap
  static_cast<JOBINFO*>(record)->rowNumber = data->rowCounter;
  SendMessage(data->table, QGTBL_MSG_ADDROW, 0, reinterpret_cast<LPARAM>(record));
  return 0;
}

QFD_EXPORT WORD QFDENUMJOBS(HWND view, QFDDATA* data) {
  if (!data) return 0;
  HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
  // Drawing is off while the rows are replaced. Switching it on again repaints nothing by itself,
  // hence the InvalidateRect at the end.
  SendMessage(data->table, WM_SETREDRAW, FALSE, 0);
  SendMessage(data->table, LB_RESETCONTENT, 0, 0);
  // The callback counts up before it numbers, so the first row after this gets 1.
  data->rowCounter = 0;
  TabDataEnumerate(view, data->dataSource, QFDENUMJOBSCALLBACK, reinterpret_cast<LPARAM>(data));
  SendMessage(data->table, QGTBL_MSG_RESETCOLUMNS, 0, 0);
  SendMessage(data->table, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(data->table, nullptr, TRUE);
  SetCursor(previous);
  return 0;
}
