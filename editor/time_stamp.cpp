// The time/date stamp: the session's date, a blank and its time, as the
// kernel stand-in formats them.
#include <cstring>

#include "wbedit.h"

void StampText(char* out, size_t outSize) {
  if (outSize == 0) return;
  out[0] = 0;
  KOVDATE date;
  KovKrnlGetDate(&date);
  KOVTIME time;
  KovKrnlGetTime(&time);
  char text[64];
  int16_t n = KovKrnlFormatDate(&date, text, sizeof(text));
  if (n <= 0) return;
  text[n++] = ' ';
  if (KovKrnlFormatTime(&time, text + n, int16_t(sizeof(text) - n), 0, 1) <= 0) text[n - 1] = 0;
  lstrcpyn(out, text, int(outSize));
}
