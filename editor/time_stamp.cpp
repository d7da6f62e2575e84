// The time/date stamp: the session's date, a blank and its time.
#include "wbedit.h"

void StampText(char* out, size_t outSize) {
  DOSDATE d;
  DosGetDate(&d);
  DOSTIME t;
  DosGetTime(&t);
  char text[64];
  wsprintf(text, "%02d/%02d/%04d %02d:%02d", int(d.month), int(d.day), int(d.year), int(t.hour),
           int(t.minute));
  lstrcpyn(out, text, int(outSize));
}
