// Comparing date and time records and the next occurrence of a schedule.
#include <cstdint>

#include "qautil.h"

namespace {

// Days since 1 March 0000 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as the end of the previous year, which puts the leap day last.
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // Day of the year counted from 1 March: 15 June gives (153 * 3 + 2) / 5 + 14 = 92 + 14 = 106.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

void CivilFromDays(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  // The divisions take the leap days out of the day count, so that 365 then divides it into whole
  // years.
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

int DaysInMonth(int64_t y, int64_t m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

int64_t Seconds(const DATE_REC* d, const TIME_REC* t) {
  // A zero month or day counts as 1. A null date contributes nothing, so it sorts before any real
  // date.
  int64_t days =
      d ? DaysFromCivil(1900 + d->year, d->month ? d->month : 1, d->day ? d->day : 1) : 0;
  int64_t secs = t ? t->hour * 3600 + t->minute * 60 + t->second : 0;
  return (d ? days * 86400 : 0) + secs;
}

// Seconds of a fixed-period schedule, 0 for the monthly ones and the rest.
int64_t PeriodSeconds(BYTE frequency) {
  switch (frequency) {
    case 2:
      return 3600;
    case 3:
      return 86400;
    case 4:
      return 7 * 86400;
    case 5:
      return 14 * 86400;
    default:
      return 0;
  }
}

int MonthStep(BYTE frequency) {
  switch (frequency) {
    case 6:
      return 1;
    case 7:
      return 2;
    case 8:
      return 3;
    case 9:
      return 6;
    case 10:
      return 12;
    default:
      return 0;
  }
}

// Writes nothing when the year does not fit the record's byte, that is outside 1900 to 2155.
bool Store(int64_t when, DATE_REC* date, TIME_REC* time) {
  int64_t days = when / 86400, secs = when % 86400;
  int64_t y, m, d;
  CivilFromDays(days, &y, &m, &d);
  if (y < 1900 || y > 1900 + 255) return false;
  date->year = BYTE(y - 1900);
  date->month = BYTE(m);
  date->day = BYTE(d);
  time->hour = BYTE(secs / 3600);
  time->minute = BYTE(secs / 60 % 60);
  time->second = BYTE(secs % 60);
  return true;
}

// The start moved on by `months`, its day clamped to the month's length.
int64_t AddMonths(const DATE_REC* date, const TIME_REC* time, int64_t months) {
  // Months are counted from zero so that the year carries: November 1994 plus 3 is 23941, giving
  // 1995 and month 2.
  int64_t index = int64_t(1900 + date->year) * 12 + (date->month - 1) + months;
  int64_t y = index / 12, m = index % 12 + 1;
  int64_t d = date->day;
  if (d > DaysInMonth(y, m)) d = DaysInMonth(y, m);
  return DaysFromCivil(y, m, d) * 86400 + Seconds(nullptr, time);
}

}  // namespace

QAUTIL_API int16_t QAutilCompareDateTime(const DATE_REC* dateA, const TIME_REC* timeA,
                                         const DATE_REC* dateB, const TIME_REC* timeB) {
  int64_t a = Seconds(dateA, timeA), b = Seconds(dateB, timeB);
  return a < b ? -1 : a > b ? 1 : 0;
}

// Moves date and time on to the first occurrence strictly after now and returns 1. On 0 both are
// left as they were: the start is not yet past, the date is invalid, the frequency is unknown or
// the result is out of range.
QAUTIL_API int16_t QAutilNextOccurrence(BYTE frequency, DATE_REC* date, TIME_REC* time,
                                        const DATE_REC* nowDate, const TIME_REC* nowTime) {
  if (!date || !time || date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31)
    return 0;
  DATE_REC clockDate;
  TIME_REC clockTime;
  QAutilGetDateTime(&clockDate, &clockTime);
  // The clock stands in separately for whichever of the two is null.
  int64_t now = Seconds(nowDate ? nowDate : &clockDate, nowTime ? nowTime : &clockTime);
  int64_t start = Seconds(date, time);
  if (start >= now) return 0;
  int64_t next;
  if (int64_t period = PeriodSeconds(frequency)) {
    // Hourly from 8:00 with now at 10:30: 9000 / 3600 + 1 = 3 periods, so 11:00. At exactly 10:00
    // it is also 11:00.
    next = start + ((now - start) / period + 1) * period;
  } else if (int step = MonthStep(frequency)) {
    const DATE_REC& n = nowDate ? *nowDate : clockDate;
    int64_t months = (int64_t(n.year) - date->year) * 12 + (int64_t(n.month) - date->month);
    // Rounded down to whole steps. Quarterly from 31 January with now at 15 May: 4 months give k =
    // 3, 30 April has passed, so k = 6 gives 31 July.
    int64_t k = months / step * step;
    next = AddMonths(date, time, k);
    // The occurrence in (or before) now's month may still lie before now;
    // the one after it lies in a later month.
    if (next <= now) next = AddMonths(date, time, k + step);
  } else {
    return 0;
  }
  // Store fills copies, so a failure cannot leave the caller's records half changed.
  DATE_REC d = *date;
  TIME_REC t = *time;
  if (!Store(next, &d, &t)) return 0;
  *date = d;
  *time = t;
  return 1;
}
