// DOS dates and times against the 8-byte file time of OLE 2 and the
// suite's kernel library. Both are local times of the session, so the
// conversion goes through the session's own DOS time arithmetic.

#include <cstdint>

#include "files/internal.h"
#include "win16/files.h"

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01, the base of the session's times.
constexpr int64_t kSeconds1601To1970 = 11'644'473'600;

// DOS dates run from 1980-01-01 00:00:00 to 2107-12-31 23:59:58.
constexpr WORD kLastDate = WORD((127 << 9) | (12 << 5) | 31);
constexpr WORD kLastTime = WORD((23 << 11) | (59 << 5) | 29);

}  // namespace

BOOL win16::DosDateTimeToFileTime(WORD date, WORD time, FILETIME* out) {
  if (!out) return FALSE;
  *out = FILETIME{};
  int64_t seconds = files::FromDosDateTime(date, time);
  // A field out of its range does not come back as it went in.
  WORD d = 0, t = 0;
  files::ToDosDateTime(seconds, &d, &t);
  if (d != date || t != time) return FALSE;
  auto ticks = uint64_t((seconds + kSeconds1601To1970) * kTicksPerSecond);
  out->dwLowDateTime = DWORD(ticks);
  out->dwHighDateTime = DWORD(ticks >> 32);
  return TRUE;
}

BOOL win16::FileTimeToDosDateTime(const FILETIME* in, WORD* date, WORD* time) {
  WORD d = 0, t = 0;
  BOOL ok = FALSE;
  if (in) {
    const uint64_t ticks = (uint64_t(in->dwHighDateTime) << 32) | in->dwLowDateTime;
    const int64_t seconds = int64_t(ticks / kTicksPerSecond) - kSeconds1601To1970;
    if (seconds >= files::FromDosDateTime(0x21, 0) &&
        seconds <= files::FromDosDateTime(kLastDate, kLastTime) + 1) {
      files::ToDosDateTime(seconds, &d, &t);
      ok = TRUE;
    }
  }
  if (date) *date = d;
  if (time) *time = t;
  return ok;
}
