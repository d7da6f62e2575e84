// Date and time records on the session clock, and their display text.
#include <cstdio>

#include "qautil.h"

QAUTIL_API void QAutilGetDateTime(DATE_REC* date, TIME_REC* time) {
  if (date) {
    DOSDATE d;
    DosGetDate(&d);
    date->month = d.month;
    date->day = d.day;
    date->year = BYTE(d.year - 1900);
  }
  if (time) {
    DOSTIME t;
    DosGetTime(&t);
    time->hour = t.hour;
    time->minute = t.minute;
    time->second = t.second;
  }
}

QAUTIL_API LPSTR QAutilFormatDateTime(const DATE_REC* date, const TIME_REC* time, LPSTR out) {
  if (!out) return out;
  out[0] = '\0';
  if (!date || !time) return out;
  bool valid = date->month >= 1 && date->month <= 12 && date->day >= 1 && date->day <= 31 &&
               time->hour < 24 && time->minute < 60 && time->second < 60;
  if (valid)
    snprintf(out, 17, "%02u/%02u/%04u %02u:%02u", unsigned(date->month), unsigned(date->day),
             1900u + date->year, unsigned(time->hour), unsigned(time->minute));
  return out;
}
