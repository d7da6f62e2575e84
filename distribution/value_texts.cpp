// The texts shown for a job's priority, frequency and next event.
#include "qautil.h"
#include "qfd.h"

namespace {
// Priorities count from 1, hence the - 1 below: 1 gives 1100 and 3 gives 1102. Frequencies count
// from 0 and are added as they stand, so 10 gives 1113.
constexpr WORD kPriorityBase = 1100;   // 1100 High .. 1102 Low
constexpr WORD kFrequencyBase = 1103;  // 1103 Once .. 1113 Annually
constexpr BYTE kLastFrequency = JOB_FREQ_ANNUALLY;
}  // namespace

QFD_EXPORT void QFD_JOBPRIORITYTOSTRING(BYTE priority, WORD size, LPSTR out) {
  if (!out || size == 0) return;
  out[0] = '\0';
  if (priority >= JOB_PRIORITY_HIGH && priority <= JOB_PRIORITY_LOW)
    QFD_LOADSTRING(WORD(kPriorityBase + priority - 1), out, size);
}

// A frequency above the last one leaves an empty text, since its sum would name some other string.
QFD_EXPORT void QFD_JOBFREQUENCYTOSTRING(BYTE frequency, WORD size, LPSTR out) {
  if (!out || size == 0) return;
  out[0] = '\0';
  if (frequency <= kLastFrequency) QFD_LOADSTRING(WORD(kFrequencyBase + frequency), out, size);
}

QFD_EXPORT void QFD_JOBFILLEVENTTEXT(BYTE frequency, const DATE_REC* date, const TIME_REC* time,
                                     LPSTR out) {
  if (!out) return;
  out[0] = '\0';
  if (frequency == JOB_FREQ_ONCE || frequency == JOB_FREQ_ALWAYS || !date || !time) return;
  // Copies, because moving on to the next occurrence must not change the caller's records.
  DATE_REC next = *date;
  TIME_REC at = *time;
  DATE_REC nowDate;
  TIME_REC nowTime;
  QAutilGetDateTime(&nowDate, &nowTime);
  // Only an event already past is moved on; one due now or later is shown as stored.
  if (QAutilCompareDateTime(&next, &at, &nowDate, &nowTime) == -1)
    QAutilNextOccurrence(frequency, &next, &at, nullptr, nullptr);
  QAutilFormatDateTime(&next, &at, out);
}
