// Date and time records on the session clock, and their display text.
#include <cstdio>
#include <cstring>

#include "qautil.h"

// Converts between the 3-byte date and time records, the session clock and text. A year is held in
// one byte as its distance from 1900, which limits dates to 1900 through 2155. The formatters put
// an empty string in the output before they check the record, so bad input leaves that. The
// parsers move one pointer through the text with Number and Blanks and store the fields only after
// the last check, so a failed parse changes nothing.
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
  // The day is checked against 31 whatever the month, so 31 February is printed here, while
  // QAutilFormatDate gives an empty string for it.
  bool valid = date->month >= 1 && date->month <= 12 && date->day >= 1 && date->day <= 31 &&
               time->hour < 24 && time->minute < 60 && time->second < 60;
  if (valid)
    snprintf(out, 17, "%02u/%02u/%04u %02u:%02u", unsigned(date->month), unsigned(date->day),
             1900u + date->year, unsigned(time->hour), unsigned(time->minute));
  return out;
}

namespace {

bool ValidDate(unsigned month, unsigned day, unsigned year) {
  static const unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested first because it guards the index into kDays; February has 29 there and is
  // corrected for common years below.
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  // 1900 divides by 100 but not by 400, so 29 February 1900 is refused; 2000 divides by 400 and
  // has the day.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return !(month == 2 && day == 29 && !leap);
}

// Reads up to `most` digits; false when there is none.
bool Number(const char*& p, unsigned most, unsigned* value, unsigned* digits = nullptr) {
  // Stops after `most` digits and leaves p on the next character: "123/" read with a limit of 2
  // gives 12, and the caller then finds '3' where it wants a separator.
  unsigned n = 0, v = 0;
  while (n < most && *p >= '0' && *p <= '9') v = v * 10 + unsigned(*p++ - '0'), ++n;
  *value = v;
  if (digits) *digits = n;
  return n > 0;
}

void Blanks(const char*& p) {
  while (*p == ' ') ++p;
}

}  // namespace

QAUTIL_API LPSTR QAutilFormatDate(const DATE_REC* date, LPSTR out) {
  if (!out) return out;
  out[0] = '\0';
  if (date && ValidDate(date->month, date->day, 1900u + date->year)) {
    char text[24];
    snprintf(text, sizeof text, "%02u/%02u/%04u", unsigned(date->month), unsigned(date->day),
             1900u + date->year);
    memcpy(out, text, 11);  // ten characters, the year at most 2155
  }
  return out;
}

QAUTIL_API LPSTR QAutilFormatTime(const TIME_REC* time, LPSTR out, int16_t seconds) {
  if (!out) return out;
  out[0] = '\0';
  if (time && time->hour < 24 && time->minute < 60 && time->second < 60) {
    if (seconds)
      snprintf(out, 9, "%02u:%02u:%02u", unsigned(time->hour), unsigned(time->minute),
               unsigned(time->second));
    else
      snprintf(out, 6, "%02u:%02u", unsigned(time->hour), unsigned(time->minute));
  }
  return out;
}

QAUTIL_API BOOL QAutilParseDate(LPCSTR text, DATE_REC* date) {
  if (!text || !date) return FALSE;
  const char* p = text;
  Blanks(p);
  unsigned month, day, year, digits;
  auto separator = [&p] {
    // Each separator is checked by itself, so "1/2-95" is accepted.
    if (*p != '/' && *p != '-' && *p != '.') return false;
    ++p;
    return true;
  };
  if (!Number(p, 2, &month) || !separator() || !Number(p, 2, &day) || !separator() ||
      !Number(p, 4, &year, &digits))
    return FALSE;
  Blanks(p);
  // Years of one or three digits are refused; a fifth digit is left unread and fails the
  // end-of-text test.
  if (*p || (digits != 2 && digits != 4)) return FALSE;
  if (digits == 2) year += 1900;
  if (year < 1900 || year > 1900 + 255 || !ValidDate(month, day, year)) return FALSE;
  date->month = BYTE(month);
  date->day = BYTE(day);
  date->year = BYTE(year - 1900);
  return TRUE;
}

QAUTIL_API BOOL QAutilParseTime(LPCSTR text, TIME_REC* time) {
  if (!text || !time) return FALSE;
  const char* p = text;
  Blanks(p);
  unsigned hour, minute, second = 0;
  if (!Number(p, 2, &hour) || (*p != ':' && *p != '.')) return FALSE;
  ++p;
  if (!Number(p, 2, &minute)) return FALSE;
  if (*p == ':' || *p == '.') {
    ++p;
    if (!Number(p, 2, &second)) return FALSE;
  }
  Blanks(p);
  char half = char(*p == 'a' || *p == 'A' ? 'a' : *p == 'p' || *p == 'P' ? 'p' : 0);
  if (half) {
    ++p;
    if (*p == 'm' || *p == 'M') ++p;
    if (hour < 1 || hour > 12) return FALSE;
    // The remainder turns 12 into 0 before the half day is added: 12 am gives 0, 12 pm gives 12
    // and 3 pm gives 15.
    hour = hour % 12 + (half == 'p' ? 12 : 0);
  }
  Blanks(p);
  if (*p || hour > 23 || minute > 59 || second > 59) return FALSE;
  time->hour = BYTE(hour);
  time->minute = BYTE(minute);
  time->second = BYTE(second);
  return TRUE;
}
