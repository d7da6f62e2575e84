// The queue view's rows: the eight column records, the fill request that
// gives a row's cell texts, and the sort callback.
#include <cstdio>
#include <cstring>

#include "kovgui7.h"
#include "qautil.h"
#include "qfd.h"

// The module's column and fill records are the table window's, field for
// field; the columns are handed over as they are.
static_assert(sizeof(QT_COLUMN) == sizeof(KOVTABLECOLUMN) &&
              offsetof(QT_COLUMN, column) == offsetof(KOVTABLECOLUMN, column) &&
              offsetof(QT_COLUMN, width) == offsetof(KOVTABLECOLUMN, width) &&
              offsetof(QT_COLUMN, sort) == offsetof(KOVTABLECOLUMN, sort) &&
              offsetof(QT_COLUMN, paint) == offsetof(KOVTABLECOLUMN, paint));
static_assert(sizeof(QT_FILLRECORD) == sizeof(KOVTABLEFILL) &&
              offsetof(QT_FILLRECORD, cells) == offsetof(KOVTABLEFILL, cells));

namespace {

constexpr WORD kCaptionIds[QFD_JOB_COLUMNS] = {3079, 3080, 3081, 3029, 3030, 3082, 3083, 3084};
constexpr size_t kCompareTextSize = 256;

LPSTR Cell(const QT_FILLRECORD* fill, int column) {
  return reinterpret_cast<LPSTR>(fill->cells + size_t(column - 1) * QT_CELL_SIZE +
                                 QT_CELL_TEXT_OFFSET);
}

// The 32 bits the Status column sorts by: the two flag bytes and the hold
// word, the hold word highest so that held jobs sort together.
DWORD StatusKey(const JOBINFO* job) {
  return DWORD(job->hold) << 16 | DWORD(job->flags2) << 8 | job->flags1;
}

int Unsigned(DWORD a, DWORD b) { return a < b ? -1 : 1; }

void NextEvent(const JOBINFO* job, DATE_REC* date, TIME_REC* time) {
  *date = job->startDate;
  *time = job->startTime;
  QAutilNextOccurrence(job->frequency, date, time, nullptr, nullptr);
}

}  // namespace

QT_COLUMN qfdJobColumns[QFD_JOB_COLUMNS] = {};

void QfdLoadJobColumns() {
  QfdLoadColumns(qfdJobColumns, kCaptionIds, QFD_JOB_COLUMNS);
  for (QT_COLUMN& c : qfdJobColumns) c.sort = MAINTABLESORT;
  qfdJobColumns[1].width = 100;
  // How the table window gets them: registered under the table's name.
  KovGuiRegisterTableColumns(QFD_TABLE_JOBS, reinterpret_cast<const KOVTABLECOLUMN*>(qfdJobColumns),
                             QFD_JOB_COLUMNS);
}

LRESULT QfdFillJobRow(QT_FILLRECORD* fill) {
  if (!fill || !fill->row) return 0;
  if (!fill->cells) return 1;
  const auto* job = static_cast<const JOBINFO*>(fill->row);
  snprintf(Cell(fill, 1), QT_CELL_TEXT_SIZE, "%03lu", static_cast<unsigned long>(job->rowNumber));
  lstrcpyn(Cell(fill, 2), job->title, JOB_TITLE_SIZE);
  QFD_LOADSTRING((job->hold & JOBHOLD_ONHOLD) ? 3089 : 3091, Cell(fill, 3), 256);
  QFD_JOBPRIORITYTOSTRING(job->priority, 80, Cell(fill, 4));
  QFD_JOBFREQUENCYTOSTRING(job->frequency, 80, Cell(fill, 5));
  QAutilFormatDateTime(&job->startDate, &job->startTime, Cell(fill, 6));
  QFD_JOBFILLEVENTTEXT(job->frequency, &job->startDate, &job->startTime, Cell(fill, 7));
  // The whole 32-bit count: a text made from its low word would wrap.
  snprintf(Cell(fill, 8), QT_CELL_TEXT_SIZE, "%lu",
           static_cast<unsigned long>(job->recipientCount));
  return 1;
}

QFD_EXPORT int MAINTABLESORT(HWND, const QT_FILLRECORD* a, const QT_FILLRECORD* b, DWORD column) {
  if (!a || !b || !a->row || !b->row || HIWORD(column) || column < 1 || column > QFD_JOB_COLUMNS)
    return 0;
  const auto* ja = static_cast<const JOBINFO*>(a->row);
  const auto* jb = static_cast<const JOBINFO*>(b->row);
  char ta[kCompareTextSize], tb[kCompareTextSize];
  switch (column) {
    case 1:
      return Unsigned(ja->rowNumber, jb->rowNumber);
    case 2:
      return lstrcmp(ja->title, jb->title);
    case 3:
      return Unsigned(StatusKey(ja), StatusKey(jb));
    case 4:
      QFD_JOBPRIORITYTOSTRING(ja->priority, sizeof ta, ta);
      QFD_JOBPRIORITYTOSTRING(jb->priority, sizeof tb, tb);
      return lstrcmp(ta, tb);
    case 5:
      QFD_JOBFREQUENCYTOSTRING(ja->frequency, sizeof ta, ta);
      QFD_JOBFREQUENCYTOSTRING(jb->frequency, sizeof tb, tb);
      return lstrcmp(ta, tb);
    case 6:
      return QAutilCompareDateTime(&ja->startDate, &ja->startTime, &jb->startDate, &jb->startTime);
    case 7: {
      if (ja->frequency > JOB_FREQ_ALWAYS && jb->frequency > JOB_FREQ_ALWAYS) {
        DATE_REC da, db;
        TIME_REC tma, tmb;
        NextEvent(ja, &da, &tma);
        NextEvent(jb, &db, &tmb);
        return QAutilCompareDateTime(&da, &tma, &db, &tmb);
      }
      return jb->frequency > ja->frequency ? -1 : 1;
    }
    default:
      return Unsigned(ja->recipientCount, jb->recipientCount);
  }
}
