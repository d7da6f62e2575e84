// KOVKRNL7 date and time: "now" on the session clock and its display text.
#include <cstdio>
#include <cstring>

#include "kovkrnl7.h"

namespace {

// Copies `text` into out[outSize] when it fits whole; its length, else 0
// with `out` empty.
int16_t Put(const char* text, LPSTR out, int16_t outSize) {
  // The length must stay below outSize to leave room for the terminator: "09:05" needs 6 bytes.
  // Callers have already ruled out a null `out` and a size below 1, which the cast and out[0] rely
  // on.
  size_t n = std::strlen(text);
  if (n >= size_t(outSize)) {
    out[0] = 0;
    return 0;
  }
  std::memcpy(out, text, n + 1);
  return int16_t(n);
}

}  // namespace

KOVKRNL7_API void KovKrnlGetDate(KOVDATE* out) {
  if (out == nullptr) return;
  DOSDATE d;
  DosGetDate(&d);
  *out = KOVDATE{WORD(d.year), d.month, d.day, d.dayOfWeek, 0};
}

KOVKRNL7_API void KovKrnlGetTime(KOVTIME* out) {
  if (out == nullptr) return;
  DOSTIME t;
  DosGetTime(&t);
  *out = KOVTIME{t.hour, t.minute, t.second, t.hundredths};
}

KOVKRNL7_API int16_t KovKrnlFormatDate(const KOVDATE* date, LPSTR out, int16_t outSize) {
  if (out == nullptr || outSize < 1) return 0;
  // Emptied before the fields are checked, so a rejected date leaves an empty string, not old
  // text.
  out[0] = 0;
  if (date == nullptr || date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31 ||
      date->year > 9999)
    return 0;
  char text[16];
  // Month 3, day 7, year 1996 gives "03/07/1996". The checks above keep the text at 10 characters,
  // so outSize must be at least 11.
  std::snprintf(text, sizeof(text), "%02u/%02u/%04u", unsigned(date->month), unsigned(date->day),
                unsigned(date->year));
  return Put(text, out, outSize);
}

KOVKRNL7_API int16_t KovKrnlFormatTime(const KOVTIME* time, LPSTR out, int16_t outSize,
                                       WORD withSeconds, WORD twelveHour) {
  if (out == nullptr || outSize < 1) return 0;
  out[0] = 0;
  if (time == nullptr || time->hour > 23 || time->minute > 59 || time->second > 59) return 0;
  char text[16];
  int n;
  if (twelveHour) {
    // Hours 0 and 12 both show as 12, and 13 shows as 1. The hour is not padded here, unlike in
    // the 24-hour form.
    unsigned hour = time->hour % 12 == 0 ? 12u : time->hour % 12u;
    n = std::snprintf(text, sizeof(text), "%u:%02u", hour, unsigned(time->minute));
  } else {
    n = std::snprintf(text, sizeof(text), "%02u:%02u", unsigned(time->hour),
                      unsigned(time->minute));
  }
  // `n` is the length so far, so each part is appended over the previous terminator. The longest
  // result, "12:59:59 PM", has 11 characters and fits in `text`.
  if (withSeconds)
    n += std::snprintf(text + n, sizeof(text) - size_t(n), ":%02u", unsigned(time->second));
  if (twelveHour)
    std::snprintf(text + n, sizeof(text) - size_t(n), " %s", time->hour < 12 ? "AM" : "PM");
  return Put(text, out, outSize);
}

KOVKRNL7_API WORD KovKrnlIsDbcsEnabled() { return 0; }
