// The time/date stamp: the session's date, a blank and its time, as the
// kernel stand-in formats them.
#include <cstring>

#include "wbedit.h"

// Leaves an empty string when formatting fails, writes nothing for size 0, and cuts longer text to
// fit.
void DateText(char* out, size_t outSize) {
  if (outSize == 0) return;
  out[0] = 0;
  KOVDATE date;
  KovKrnlGetDate(&date);
  char text[64];
  if (KovKrnlFormatDate(&date, text, sizeof(text)) > 0) lstrcpyn(out, text, int(outSize));
}

void TimeText(char* out, size_t outSize) {
  if (outSize == 0) return;
  out[0] = 0;
  KOVTIME time;
  KovKrnlGetTime(&time);
  char text[64];
  if (KovKrnlFormatTime(&time, text, sizeof(text), 0, 1) > 0) lstrcpyn(out, text, int(outSize));
}

// Without a date the stamp is empty even if there is a time; without a time the date stands alone,
// with no blank after it.
void StampText(char* out, size_t outSize) {
  if (outSize == 0) return;
  char date[64], time[64];
  DateText(date, sizeof(date));
  TimeText(time, sizeof(time));
  out[0] = 0;
  if (date[0] == 0) return;
  // Room for 63 + 1 + 63 characters and the terminator.
  char text[130];
  lstrcpyn(text, date, sizeof(text));
  if (time[0]) {
    size_t n = std::strlen(text);
    text[n] = ' ';
    lstrcpyn(text + n + 1, time, int(sizeof(text) - n - 1));
  }
  lstrcpyn(out, text, int(outSize));
}
